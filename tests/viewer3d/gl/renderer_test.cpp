/** @file renderer_test.cpp Draws a small scene with the OpenGL renderer into an offscreen
 *  framebuffer and checks the picture against the scene tree and CPU picking. */
#include <cmath>
#include <functional>
#include <iostream>
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>

#include "platform/scene3d/scene_shapes.h"
#include "platform/scene3d/scene_solids.h"
#include "platform/scene3d/scene_tree.h"
#include "tests/test_support.h"
#include "tests/track/sample_scene_3d.h"
#include "viewer3d/ui/scene_renderer.h"

namespace RendererTest {

const QSize ViewSize(640, 480);
const QColor SleeperColor(255, 128, 0); // sleepers are lit by emission only: exactly this colour

// The test scene: a baseboard, a piece with a red block and sleepers, a cylinder, an extrusion with
// a hole, a helical revolution solid, a transparent block, a textured block and a wire-frame sphere.
struct TTestScene {
    TSceneDummyCube Root;
    TSceneMaterialLibrary Library;
    TSceneCube *Block = nullptr;
    TSceneCube *Glass = nullptr;
    TSceneCube *Textured = nullptr;

    TTestScene()
    {
        auto *baseboard = Root.AddNewChild<TSceneCube>();
        baseboard->CubeWidth = 8, baseboard->CubeHeight = 0.1f, baseboard->CubeDepth = 8;
        baseboard->Position = QVector3D(0, -0.05f, 0);
        baseboard->Mat().Front.Diffuse = QVector4D(0.45f, 0.6f, 0.35f, 1);

        auto *piece = Root.AddNewChild<TSceneDummyCube>();
        Block = piece->AddNewChild<TSceneCube>();
        Block->Position = QVector3D(0, 0.5f, 0);
        Block->Mat().Front.Diffuse = QVector4D(0.9f, 0.1f, 0.1f, 1);
        for (int i = 0; i < 6; ++i) {
            auto *sleeper = piece->AddNewChild<TSceneCube>();
            sleeper->Hint = QStringLiteral("Tie3D");
            sleeper->CubeWidth = 0.15f, sleeper->CubeHeight = 0.05f, sleeper->CubeDepth = 0.8f;
            sleeper->Position = QVector3D(-1.5f + 0.5f * i, 0.025f, 2.6f);
            TSceneFaceProperties &face = sleeper->Mat().Front;
            face.Diffuse = QVector4D(0, 0, 0, 1);
            face.Ambient = QVector4D(0, 0, 0, 1);
            face.Emission = QVector4D(SleeperColor.redF(), SleeperColor.greenF(), SleeperColor.blueF(), 1);
        }

        auto *cylinder = Root.AddNewChild<TSceneCylinder>();
        cylinder->Position = QVector3D(2.6f, 0.75f, -1.2f);
        cylinder->BottomRadius = cylinder->TopRadius = 0.4f;
        cylinder->Height = 1.5f;
        cylinder->SetSlices(32);
        cylinder->Mat().Front.Diffuse = QVector4D(0.2f, 0.3f, 0.9f, 1);

        // A square frame lying flat: extruded along its local Z, pitched so that Z points up.
        auto *frame = Root.AddNewChild<TSceneExtrusionSolid>();
        TContour2D &outer = frame->AddContour();
        outer = {{-0.7, -0.7}, {0.7, -0.7}, {0.7, 0.7}, {-0.7, 0.7}};
        TContour2D &hole = frame->AddContour();
        hole = {{-0.35, -0.35}, {0.35, -0.35}, {0.35, 0.35}, {-0.35, 0.35}};
        frame->Height = 0.4f;
        frame->Parts = espOutside | espStartPolygon | espStopPolygon;
        frame->Normals = nsFlat;
        frame->SetPitchAngle(90);
        frame->Position = QVector3D(-2.4f, 0, -1.6f);
        frame->Mat().Front.Diffuse = QVector4D(0.95f, 0.85f, 0.1f, 1);

        // One and a half turns of a helical ramp of rectangular section.
        auto *helix = Root.AddNewChild<TSceneRevolutionSolid>();
        helix->Nodes = {{0.45, 0}, {0.45, 0.1}, {0.8, 0.1}, {0.8, 0}, {0.45, 0}};
        helix->StartAngle = 0;
        helix->StopAngle = 540;
        helix->YOffsetPerTurn = 0.6f;
        helix->Parts = rspOutside | rspStartPolygon | rspStopPolygon;
        helix->SetSlices(64);
        helix->Position = QVector3D(2.4f, 0, 1.6f);
        helix->Mat().Front.Diffuse = QVector4D(0.75f, 0.2f, 0.75f, 1);

        Glass = Root.AddNewChild<TSceneCube>();
        Glass->Position = QVector3D(-1.2f, 0.5f, 0.9f);
        Glass->Scale = QVector3D(0.8f, 1, 0.8f);
        Glass->Mat().Front.Diffuse = QVector4D(0.1f, 0.8f, 0.9f, 0.4f);
        Glass->Mat().BlendingMode = bmTransparency;

        TSceneMaterial *checker = Library.AddMaterial(QStringLiteral("Checker"));
        QImage image(64, 64, QImage::Format_RGBA8888);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                image.setPixelColor(x, y, ((x / 8 + y / 8) % 2) ? QColor(240, 240, 240) : QColor(20, 20, 20));
        checker->Texture.SetImage(image);
        checker->Texture.Disabled = false;
        checker->Texture.MappingMode = tmmObjectLinear;
        checker->Texture.MappingSCoordinates = QVector4D(1, 0, 0, 0);
        checker->Texture.MappingTCoordinates = QVector4D(0, 1, 0, 0);
        checker->Texture.TextureScale = QVector3D(1, 1, 1);
        checker->Texture.TextureMode = tmModulate;
        checker->Front.Diffuse = QVector4D(1, 1, 1, 1);
        Textured = Root.AddNewChild<TSceneCube>();
        Textured->Position = QVector3D(0, 0.6f, -2.4f);
        Textured->CubeWidth = Textured->CubeHeight = Textured->CubeDepth = 1.2f;
        Textured->Mat().MaterialLibrary = &Library;
        Textured->Mat().LibMaterialName = QStringLiteral("Checker");

        auto *wire = Root.AddNewChild<TSceneSphere>();
        wire->Radius = 0.6f;
        wire->Position = QVector3D(-2.6f, 0.6f, 1.8f);
        wire->Mat().Front.Diffuse = QVector4D(1, 1, 1, 1);
        wire->Mat().Front.Ambient = QVector4D(1, 1, 1, 1);
        wire->Mat().PolygonMode = pmLines;
    }
};

TRenderView MakeView(TRenderCamera &camera)
{
    camera.Position = QVector3D(6, 5, 8);
    camera.Target = QVector3D(0, 0.5f, 0);
    TRenderView view;
    view.ViewMatrix = camera.ViewMatrix();
    view.ProjectionMatrix = camera.ProjectionMatrix(float(ViewSize.width()) / ViewSize.height());
    view.Background = QVector4D(0.55f, 0.7f, 0.9f, 1);
    TRenderLight light; // omni, white, at (25, 50, 25)
    view.Lights.push_back(light);
    return view;
}

QPoint Project(const TRenderView &view, const QVector3D &p)
{
    const QVector3D ndc = (view.ProjectionMatrix * view.ViewMatrix).map(p);
    return QPoint(int((ndc.x() + 1) / 2 * ViewSize.width()), int((1 - ndc.y()) / 2 * ViewSize.height()));
}

int CountColor(const QImage &image, const QColor &color, int tolerance)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += std::abs(c.red() - color.red()) <= tolerance &&
                     std::abs(c.green() - color.green()) <= tolerance &&
                     std::abs(c.blue() - color.blue()) <= tolerance;
        }
    return count;
}

// Counts the pixels where two pictures of one size differ by more than `tolerance` in some channel.
int DifferentPixels(const QImage &first, const QImage &second, int tolerance)
{
    int different = 0;
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x) {
            const QColor a = first.pixelColor(x, y), b = second.pixelColor(x, y);
            different += std::abs(a.red() - b.red()) > tolerance || std::abs(a.green() - b.green()) > tolerance ||
                         std::abs(a.blue() - b.blue()) > tolerance;
        }
    return different;
}

class TSceneRendererTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FSurface.setFormat(CoreFormat());
        FSurface.create();
        if (!OpenContext())
            GTEST_SKIP() << "no OpenGL 3.3 core context opens here (run under Xvfb with QT_QPA_PLATFORM=xcb)";
        FView = MakeView(FCamera);
        FRenderer.SetScene(&FScene.Root);
    }

    void TearDown() override
    {
        if (FContext)
            FContext->doneCurrent();
    }

    static QSurfaceFormat CoreFormat()
    {
        QSurfaceFormat format;
        format.setVersion(3, 3);
        format.setProfile(QSurfaceFormat::CoreProfile);
        format.setDepthBufferSize(24);
        return format;
    }

    bool OpenContext()
    {
        FContext = std::make_unique<QOpenGLContext>();
        FContext->setFormat(CoreFormat());
        if (!FSurface.isValid() || !FContext->create() || !FContext->makeCurrent(&FSurface) ||
            FContext->format().version() < qMakePair(3, 3)) {
            FContext.reset();
            return false;
        }
        return true;
    }

    QImage Render()
    {
        if (!FRenderer.IsInitialized()) {
            EXPECT_TRUE(FRenderer.Initialize()) << FRenderer.LastError().toStdString();
        }
        QOpenGLFramebufferObjectFormat format;
        format.setAttachment(QOpenGLFramebufferObject::Depth);
        format.setSamples(4);
        QOpenGLFramebufferObject fbo(ViewSize, format);
        EXPECT_TRUE(fbo.bind());
        FRenderer.Render(FView, ViewSize);
        fbo.release();
        return fbo.toImage().convertToFormat(QImage::Format_RGB32);
    }

    QOffscreenSurface FSurface;
    std::unique_ptr<QOpenGLContext> FContext;
    TTestScene FScene;
    TRenderCamera FCamera;
    TRenderView FView;
    TSceneRenderer FRenderer;
};

} // namespace RendererTest

using RendererTest::TSceneRendererTest;
using RendererTest::ViewSize;

// The whole picture: saved for a look, not empty, and the centre pixel shows the object the CPU
// pick of the centre ray finds.
TEST_F(TSceneRendererTest, DrawsTheSceneAndAgreesWithPicking)
{
    const QImage image = Render();
    const QString path = KavroTest::OutputDir(QStringLiteral("viewer3d")) + QStringLiteral("/primitives.png");
    EXPECT_TRUE(image.save(path));
    std::cout << "picture: " << path.toStdString() << "; " << FRenderer.Batches().TriangleCount()
              << " triangles in " << FRenderer.Stats().Batches << " batches, "
              << FRenderer.Stats().DrawCalls << " draw calls; " << CurrentContextRendererName().toStdString() << "\n";
    EXPECT_TRUE(CurrentContextRendererName().endsWith(QLatin1Char(')')));

    std::set<int> colours;
    const QColor background = QColor::fromRgbF(0.55f, 0.7f, 0.9f);
    int backgroundPixels = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            colours.insert((c.red() >> 4) << 8 | (c.green() >> 4) << 4 | (c.blue() >> 4));
            backgroundPixels += std::abs(c.red() - background.red()) <= 1 &&
                                std::abs(c.green() - background.green()) <= 1 &&
                                std::abs(c.blue() - background.blue()) <= 1;
        }
    EXPECT_GE(colours.size(), 20u);
    EXPECT_GT(backgroundPixels, 0);
    EXPECT_LT(backgroundPixels, image.width() * image.height() * 3 / 4);

    const QPointF centre(ViewSize.width() / 2.0, ViewSize.height() / 2.0);
    const TPickRay ray = PickRayAt(FView.ViewMatrix, FView.ProjectionMatrix, ViewSize, centre);
    const TScenePick pick = PickObject(FScene.Root, ray.Origin, ray.Direction);
    EXPECT_EQ(pick.Object, FScene.Block);
    const QColor pixel = image.pixelColor(int(centre.x()), int(centre.y()));
    EXPECT_GT(pixel.red(), pixel.green() + 60);
    EXPECT_GT(pixel.red(), pixel.blue() + 60);
}

// Sleepers hidden by their hint leave the picture without a rebuild of the batches.
TEST_F(TSceneRendererTest, HidingByHintRemovesPixels)
{
    EXPECT_GT(RendererTest::CountColor(Render(), RendererTest::SleeperColor, 2), 100);
    const int rebuilds = FRenderer.Stats().Rebuilds;
    SetVisibleByHint(FScene.Root, QStringLiteral("Tie3D"), false);
    EXPECT_EQ(RendererTest::CountColor(Render(), RendererTest::SleeperColor, 40), 0);
    EXPECT_EQ(FRenderer.Stats().Rebuilds, rebuilds);
    SetVisibleByHint(FScene.Root, QStringLiteral("Tie3D"), true);
    EXPECT_GT(RendererTest::CountColor(Render(), RendererTest::SleeperColor, 2), 100);
}

// The textured block shows its checker pattern: dark and light pixels on its front face.
TEST_F(TSceneRendererTest, TexturedFaceShowsTheImage)
{
    const QImage image = Render();
    const QPoint at = RendererTest::Project(FView, FScene.Textured->Position + QVector3D(0, 0, 0.6f));
    int dark = 0, light = 0;
    for (int y = at.y() - 12; y <= at.y() + 12; ++y)
        for (int x = at.x() - 12; x <= at.x() + 12; ++x) {
            const int grey = qGray(image.pixel(x, y));
            dark += grey < 40;
            light += grey > 90;
        }
    EXPECT_GT(dark, 30);
    EXPECT_GT(light, 30);
}

// A blended object mixes with what lies behind it; changing a unit root's blending, announced to the
// scene layer, is seen without a rebuild.
TEST_F(TSceneRendererTest, TransparencyMixesWithTheBackground)
{
    const QPoint at = RendererTest::Project(FView, FScene.Glass->Position + QVector3D(0, 0.3f, 0));
    const QColor blended = Render().pixelColor(at);
    FScene.Glass->Mat().BlendingMode = bmOpaque;
    NoteSceneStateChanged();
    const QColor opaque = Render().pixelColor(at);
    FScene.Glass->Visible = false;
    const QColor behind = Render().pixelColor(at);
    EXPECT_EQ(FRenderer.Stats().Rebuilds, 1);
    const auto distance = [](const QColor &a, const QColor &b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    EXPECT_GT(distance(blended, opaque), 30);
    EXPECT_GT(distance(blended, behind), 30);
}

// A new context builds everything again from the tree and draws the same picture; the old
// context's going frees the renderer's objects first.
TEST_F(TSceneRendererTest, NewContextDrawsTheSamePicture)
{
    const QImage first = Render();
    FContext->doneCurrent();
    FContext.reset(); // emits aboutToBeDestroyed
    EXPECT_FALSE(FRenderer.IsInitialized());
    ASSERT_TRUE(OpenContext());
    const QImage second = Render();
    ASSERT_EQ(first.size(), second.size());
    EXPECT_LE(RendererTest::DifferentPixels(first, second, 3), first.width() * first.height() / 1000);
    EXPECT_EQ(FRenderer.Stats().Rebuilds, 2);
}

// Object-linear coordinates travel with the object, eye-linear ones stay in the scene frame: moving
// the block and the camera together by one check keeps the object-linear picture and turns the
// eye-linear checker round.
TEST_F(TSceneRendererTest, LinearTextureCoordinatesFollowTheirFrame)
{
    const struct {
        TTextureMappingMode Mode;
        bool Changes;
    } cases[] = {{tmmObjectLinear, false}, {tmmEyeLinear, true}};
    TSceneTexture &texture = FScene.Library.Find(QStringLiteral("Checker"))->Texture;
    const QPoint at = RendererTest::Project(FView, FScene.Textured->Position + QVector3D(0, 0, 0.6f));
    const QVector3D start = FScene.Textured->Position;
    const QVector3D shift(0.125f, 0, 0); // one check: 8 of the image's 64 pixels at scale 1
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.Mode));
        texture.MappingMode = c.Mode;
        FScene.Textured->Position = start;
        FView = RendererTest::MakeView(FCamera);
        const QImage before = Render();
        FScene.Textured->Position = start + shift;
        FCamera.Position += shift;
        FCamera.Target += shift;
        FView.ViewMatrix = FCamera.ViewMatrix();
        const QImage after = Render();
        double difference = 0;
        for (int y = at.y() - 10; y <= at.y() + 10; ++y)
            for (int x = at.x() - 10; x <= at.x() + 10; ++x)
                difference += std::abs(qGray(before.pixel(x, y)) - qGray(after.pixel(x, y)));
        difference /= 21 * 21;
        if (c.Changes)
            EXPECT_GT(difference, 30);
        else
            EXPECT_LT(difference, 8);
    }
    EXPECT_EQ(FRenderer.Stats().Rebuilds, 1);
}

// A small plan built by the piece builders: a straight with a textured accessory, a curve on a grade,
// a buffer stop, a bridge on supports and a tunnel with portals. The picture is saved for a look; the
// centre ray, aimed at the bridge deck, is picked on the CPU and lands on the bridge where the
// picture shows track, not sky.
TEST_F(TSceneRendererTest, DrawsTheSamplePlanAndPicksTheBridge)
{
    Scene3DTest::ResetScene3DGlobals();
    TSceneDummyCube root;
    const Scene3DTest::TSampleScene3D plan = Scene3DTest::BuildSampleScene3D(root);
    FRenderer.SetScene(&root);
    FCamera.Position = QVector3D(2.2f, 3.6f, -3.0f); // from beyond the first row, over it
    FCamera.Target = QVector3D(1.0f, 0.5f, 2.0f); // the middle of the bridge deck, 50 mm up
    FView.ViewMatrix = FCamera.ViewMatrix();
    FView.ProjectionMatrix = FCamera.ProjectionMatrix(float(ViewSize.width()) / ViewSize.height());

    const QImage image = Render();
    const QString path = KavroTest::OutputDir(QStringLiteral("viewer3d")) + QStringLiteral("/scene.png");
    EXPECT_TRUE(image.save(path));
    std::cout << "sample plan: " << path.toStdString() << "; " << FRenderer.Batches().TriangleCount()
              << " triangles in " << FRenderer.Stats().Batches << " batches, " << FRenderer.Stats().DrawCalls
              << " draw calls\n";

    std::set<int> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            colours.insert((c.red() >> 4) << 8 | (c.green() >> 4) << 4 | (c.blue() >> 4));
        }
    EXPECT_GE(colours.size(), 10u);

    const QPointF centre(ViewSize.width() / 2.0, ViewSize.height() / 2.0);
    const TPickRay ray = PickRayAt(FView.ViewMatrix, FView.ProjectionMatrix, ViewSize, centre);
    const TScenePick pick = PickObject(root, ray.Origin, ray.Direction);
    ASSERT_NE(pick.Object, nullptr);
    EXPECT_NEAR(pick.Point.z(), 2.0f, 0.25f);   // across the bridge: plan Y 200 mm ± the track width
    EXPECT_NEAR(pick.Point.y(), 0.5f, 0.1f);    // on the deck, 50 mm up
    EXPECT_GE(pick.Point.x(), 0.0f);
    EXPECT_LE(pick.Point.x(), 2.0f);
    const QColor pixel = image.pixelColor(int(centre.x()), int(centre.y()));
    const QColor sky = QColor::fromRgbF(0.55f, 0.7f, 0.9f);
    EXPECT_GT(std::abs(pixel.red() - sky.red()) + std::abs(pixel.green() - sky.green()) +
                  std::abs(pixel.blue() - sky.blue()),
              30);
    FRenderer.SetScene(&FScene.Root);
    Scene3DTest::ResetScene3DGlobals();
}

// The list of draws is collected again only when the scene layer counted a change: a frame from a moved
// camera reuses it, hiding sleepers or switching a highlight collects once, and setting a flag to the
// value it has changes nothing.
TEST_F(TSceneRendererTest, CollectsDrawsOnlyAfterAChange)
{
    Render();
    const int first = FRenderer.Stats().Collections;
    struct Case {
        const char *name;
        std::function<void()> change;
        int collections; // added by the change
    };
    const Case cases[] = {
        {"camera moved", [this] { FCamera.Position += QVector3D(1, 0, 0); FView.ViewMatrix = FCamera.ViewMatrix(); }, 0},
        {"sleepers hidden", [this] { SetVisibleByHint(FScene.Root, QStringLiteral("Tie3D"), false); }, 1},
        {"hidden again", [this] { SetVisibleByHint(FScene.Root, QStringLiteral("Tie3D"), false); }, 0},
        {"block hidden", [this] { FScene.Block->Visible = false; }, 1},
        {"highlight on", [this] { SetHighlightByHint(FScene.Root, QStringLiteral("Tie3D"), true); }, 1},
        {"scene rebuilt", [this] { FRenderer.SceneChanged(); }, 1},
    };
    int expected = first;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        Render();
        expected += c.collections;
        EXPECT_EQ(FRenderer.Stats().Collections, expected);
    }
}

// A unit of more than 65,536 vertices keeps 32-bit corners while the small ones take 16-bit corners
// counted from their first vertex: both kinds draw, each where it belongs.
TEST_F(TSceneRendererTest, LargeAndSmallBatchesBothDraw)
{
    // A flat square of 300 × 300 cells lying above the block, lit by emission only: 90,601 vertices.
    const QColor gridColor(0, 200, 255);
    auto *grid = FScene.Root.AddNewChild<TSceneMesh>();
    grid->Position = QVector3D(0, 2.5f, 0);
    const int cells = 300;
    const auto corner = [&](int i, int j) {
        grid->Data.AddVertex(QVector3D(float(i) / cells - 0.5f, 0, float(j) / cells - 0.5f), QVector3D(0, 1, 0),
                             QVector2D());
    };
    for (int i = 0; i < cells; ++i)
        for (int j = 0; j < cells; ++j) {
            corner(i, j), corner(i, j + 1), corner(i + 1, j + 1);
            corner(i, j), corner(i + 1, j + 1), corner(i + 1, j);
        }
    TSceneFaceProperties &face = grid->Mat().Front;
    face.Diffuse = face.Ambient = QVector4D(0, 0, 0, 1);
    face.Emission = QVector4D(gridColor.redF(), gridColor.greenF(), gridColor.blueF(), 1);
    FScene.Block->Position = QVector3D(0, 0.5f, 1.5f); // out from under the square

    const QImage image = Render();
    const TRenderBatchSet &set = FRenderer.Batches();
    int wide = 0, narrow = 0;
    for (const TRenderBatch &batch : set.Batches) {
        if (!batch.Plain)
            continue;
        (batch.ShortIndices ? narrow : wide)++;
        if (!batch.ShortIndices) {
            EXPECT_EQ(batch.Count, uint32_t(6 * cells * cells));
        }
    }
    EXPECT_EQ(wide, 1);
    EXPECT_GT(narrow, 3);
    const QColor top = image.pixelColor(RendererTest::Project(FView, grid->Position));
    EXPECT_LE(std::abs(top.red() - gridColor.red()) + std::abs(top.green() - gridColor.green()) +
                  std::abs(top.blue() - gridColor.blue()),
              3)
        << top.name().toStdString();
    const QColor block = image.pixelColor(RendererTest::Project(FView, FScene.Block->Position + QVector3D(0, 0.5f, 0)));
    EXPECT_GT(block.red(), block.green() + 60);
    EXPECT_GT(block.red(), block.blue() + 60);
}

// Each number of lights draws with a program of its own: lights that add nothing leave the picture as
// it was with one light wherever that one stands among eight, and without lights only emission and
// the scene's ambient light remain.
TEST_F(TSceneRendererTest, EveryNumberOfLightsLightsTheSame)
{
    const QImage one = Render();
    TRenderLight dark;
    dark.Diffuse = dark.Specular = QVector4D(0, 0, 0, 1);
    const TRenderLight light = FView.Lights.at(0);
    for (const int at : {0, 3, MaxRenderLights - 1}) {
        SCOPED_TRACE(at);
        FView.Lights.assign(MaxRenderLights, dark);
        for (int i = 0; i < MaxRenderLights; ++i)
            FView.Lights[i].Position = QVector3D(float(i), 10, 0);
        FView.Lights[at] = light;
        EXPECT_EQ(RendererTest::DifferentPixels(one, Render(), 1), 0);
    }
    FView.Lights.resize(2);
    FView.Lights[0] = light;
    EXPECT_EQ(RendererTest::DifferentPixels(one, Render(), 1), 0);

    FView.Lights.clear();
    const QImage unlit = Render();
    EXPECT_GT(RendererTest::CountColor(unlit, RendererTest::SleeperColor, 2), 100);
    const QPoint block = RendererTest::Project(FView, FScene.Block->Position + QVector3D(0, 0.5f, 0));
    EXPECT_LT(unlit.pixelColor(block).red() + 40, one.pixelColor(block).red());
    EXPECT_EQ(FRenderer.Stats().Rebuilds, 1);
}
