// Tests of the roof figure: the geometry it derives from its numbers for each roof type the chooser
// makes (ridge, half hips, hip feet), its faces and walls in 3D, its line written and read back, and
// what every figure does (moving, turning, mirroring, copying, outline, bounds, drawing).
#include "figures/fig_roof.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "figures/fig_group.h"
#include "figures/roof_chooser.h"
#include "foundation/numbers.h"
#include "layout/railway.h"
#include "platform/recording_canvas.h"
#include "platform/scene3d/scene_shapes.h"
#include "tests/figures/figure_test_support.h"

namespace FigRoofTest {

using namespace FigureTest;

// FacesOf sorts faces by colour, testing roof, then underside, then gable. This colour must
// therefore differ from ChooserRoofColor and RoofUndersideColor, or the walls would be counted
// under one of those.
constexpr TColor BoxColor = 0x00C000;

// A box 100 long and 60 wide at (200, 100) on elevation 0, 30 high; with the default overhang 8 its
// roofs' footprint is 116 × 76 (L', W'), the eaves at 30.
TFigRect Box(double angle = 0)
{
    // Every expected coordinate below is worked out from these numbers: half the box is 50 × 30,
    // half the footprint 58 × 38, so the unturned eaves run from (142, 62) to (258, 138).
    return TFigRect(200, 100, 0, BoxColor, angle, 100, 60, 30);
}

// Goes through the chooser with its default settings, so the expected heights, ridges and overhang
// change if those defaults do. The roof takes the angle of the box.
std::unique_ptr<TRoof> RoofOfType(TRoofType type, double angle = 0)
{
    return MakeRoofOnBox(type, Box(angle), TRoofDefaults{});
}

// The faces of a built roof by their colour.
struct TFaces {
    // The counts can outlive the scene, but All only borrows pointers to the group's children. Use
    // it while the root object that Build3D filled is still alive.
    int Roof = 0, Underside = 0, Walls = 0;
    std::vector<const TScenePolygon *> All;
};

TFaces FacesOf(const TSceneObject &group, TColor roof, TColor gable)
{
    TFaces faces;
    for (int i = 0; i < group.ChildCount(); ++i) {
        const auto *p = dynamic_cast<const TScenePolygon *>(group.Child(i));
        // An EXPECT and not an ASSERT, because a fatal gtest assertion cannot be used in a
        // function that returns a value. The check after it then keeps a null pointer out of the
        // list.
        EXPECT_NE(p, nullptr) << "every face is a scene polygon";
        if (!p)
            continue;
        faces.All.push_back(p);
        const QVector4D diffuse = p->Mat().Front.Diffuse;
        if (diffuse == WinColorToVector(roof))
            ++faces.Roof;
        else if (diffuse == WinColorToVector(RoofUndersideColor))
            ++faces.Underside;
        else if (diffuse == WinColorToVector(gable))
            ++faces.Walls;
        else
            ADD_FAILURE() << "a face of another colour";
    }
    return faces;
}

// Whether any face of the list has a node at the plan point (x, y), height z.
bool HasNode(const std::vector<const TScenePolygon *> &faces, double x, double y, double z)
{
    // Walls, underside and roof slopes are searched alike, so a hit shows that some face has the
    // node, not which kind of face it is.
    for (const TScenePolygon *face : faces) {
        for (const QVector3D &p : SceneVertices(*face)) {
            // The scene is in hundredths of plan units with its Y axis upwards, so plan Y is
            // compared with scene Z: (150, 62) at height 30 is looked for at (1.5, 0.30, 0.62).
            // The tolerance of 1e-4 is 0.01 plan units.
            if (std::abs(p.x() - x * 0.01) < 1e-4 && std::abs(p.y() - z * 0.01) < 1e-4 &&
                std::abs(p.z() - y * 0.01) < 1e-4)
                return true;
        }
    }
    return false;
}

TEST(TRoof, EachChooserTypeGivesItsRidgeHeightAndHalfHips)
{
    // The half hip takes a sixth of the width, 12.67, off each end of the ridge, so the ridge is
    // 116 − 25.33 = 90.67 long.
    const double third = 76.0 / 3;
    // The rows follow from the footprint of 116 × 76, except that the mansard gable's ridge width,
    // 60 / 1.75, comes from the box's own width. The hip's ridge is 116 − 76 = 40 and its height
    // 76 / 2 = 38, which makes 45 degrees. The mansard hip's ridge lies 7.5 inside each edge: 101
    // × 61.
    struct Case {
        TRoofType type;
        const char *name;
        float ridgeLength, ridgeWidth, height;
        bool halfHips;
        int roofFaces, walls, underside;
    } cases[] = {
        {TRoofType::Gable, "gable", 116, 0, 25, false, 2, 2, 1},
        {TRoofType::HalfHip, "half hip", float(116 - third), 0, 38, true, 4, 4, 1},
        {TRoofType::Hip, "hip", 40, 0, 38, false, 4, 4, 1},
        {TRoofType::Pyramid, "pyramid", 0, 0, 24, false, 4, 0, 1},
        {TRoofType::MansardGable, "mansard gable", 116, float(60 / 1.75), 20, false, 3, 2, 1},
        {TRoofType::MansardHip, "mansard hip", 101, 61, 20, false, 5, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<TRoof> roof = RoofOfType(c.type);
        EXPECT_FLOAT_EQ(roof->Length, 116);
        EXPECT_FLOAT_EQ(roof->Width, 76);
        EXPECT_FLOAT_EQ(roof->WallTop, 30);
        EXPECT_FLOAT_EQ(roof->Overhang, 8);
        EXPECT_FLOAT_EQ(roof->RidgeLength, c.ridgeLength);
        EXPECT_FLOAT_EQ(roof->RidgeWidth, c.ridgeWidth);
        EXPECT_FLOAT_EQ(float(roof->GetHeight()), c.height);
        EXPECT_EQ(roof->HalfHipBack, c.halfHips);
        EXPECT_EQ(roof->HalfHipFront, c.halfHips);
        EXPECT_EQ(roof->Color, ChooserRoofColor);
        EXPECT_EQ(roof->GableColor, BoxColor);
        ExpectPoint(roof->RidgePosition, TCoord{200, 100});
        // Corner0 is the centre less half the footprint, (200 − 58, 100 − 38), and Corner2 lies
        // diagonally opposite. Checking these two fixes the whole unturned rectangle.
        ExpectPoint(roof->Corner0, TCoord{142, 62});
        ExpectPoint(roof->Corner2, TCoord{258, 138});
        // End 1 lies towards smaller X while the roof is unturned; for the hip it is 200 − 40 / 2
        // = 180. The ridge corner adds half the ridge width across, which gives (149.5, 130.5) for
        // the mansard hip.
        ExpectPoint(roof->RidgeEnd1, TCoord{200 - c.ridgeLength / 2.0, 100}, 1e-5);
        ExpectPoint(roof->RidgeCorner1, TCoord{200 - c.ridgeLength / 2.0, 100 + c.ridgeWidth / 2.0}, 1e-5);

        TSceneDummyCube root;
        roof->Build3D(Ctx3D(), &root);
        // Fatal, because the next line takes child 0 and would have nothing to refer to in an
        // empty scene.
        ASSERT_EQ(root.ChildCount(), 1) << "one group per roof";
        const TSceneObject &group = *root.Child(0);
        EXPECT_EQ(group.Kind(), TSceneKind::DummyCube);
        const TFaces faces = FacesOf(group, ChooserRoofColor, BoxColor);
        EXPECT_EQ(faces.Roof, c.roofFaces);
        EXPECT_EQ(faces.Walls, c.walls);
        EXPECT_EQ(faces.Underside, c.underside);
        // The whole roof lies between the eaves and the ridge, within the footprint.
        TSceneBounds box;
        // The box grows over the nodes of all faces, and both its corners must be met exactly. A
        // face below the eaves or outside the footprint fails here, and so does a roof that stops
        // short of its ridge height.
        for (const TScenePolygon *f : faces.All)
            for (const QVector3D &p : SceneVertices(*f))
                box.Include(p);
        ExpectScenePoint(box.Min, 142, 62, 30);
        ExpectScenePoint(box.Max, 258, 138, 30 + c.height);
    }
}

TEST(TRoof, HalfHipFeetLieASixthOfTheWidthBesideTheEndCentres)
{
    // The quarter turn swaps the roles of X and Y, so a foot set off along the wrong axis or with
    // the wrong sign cannot pass both rounds.
    for (double angle : {0.0, 90.0}) {
        SCOPED_TRACE(angle);
        const std::unique_ptr<TRoof> roof = RoofOfType(TRoofType::HalfHip, angle);
        const double sixth = 76.0 / 6;
        const TCoord along{std::cos(angle * M_PI / 180), std::sin(angle * M_PI / 180)};
        const TCoord across{-along.Y, along.X};
        // Turns roof coordinates into plan coordinates: a runs along the ridge, b across it, both
        // from the centre. At 90 degrees along is (0, 1) and across is (−1, 0), so at(−58, −12.67)
        // gives (212.67, 42).
        const auto at = [&](double a, double b) {
            return TCoord{200 + a * along.X + b * across.X, 100 + a * along.Y + b * across.Y};
        };
        // The feet are numbered round the outline: 0 and 1 on the back end, 2 and 3 on the front
        // end, with the side changing between 1 and 2 not at all and the end changing there.
        ExpectPoint(roof->HipFoot0, at(-58, -sixth), 1e-4);
        ExpectPoint(roof->HipFoot1, at(-58, sixth), 1e-4);
        ExpectPoint(roof->HipFoot2, at(58, sixth), 1e-4);
        ExpectPoint(roof->HipFoot3, at(58, -sixth), 1e-4);

        // In 3D the feet stand a sixth of the width below the ridge; the gable wall under each half hip
        // is set back by the overhang and reaches up to the roof's underside there.
        TSceneDummyCube root;
        roof->Build3D(Ctx3D(), &root);
        const TFaces faces = FacesOf(*root.Child(0), ChooserRoofColor, BoxColor);
        // The ridge is at 30 + 38 = 68, and at 45 degrees going 12.67 sideways also means going
        // 12.67 down, so a foot stands at 55.33.
        const double foot = 68 - sixth;
        const TCoord f0 = at(-58, -sixth), f2 = at(58, sixth);
        EXPECT_TRUE(HasNode(faces.All, f0.X, f0.Y, foot));
        EXPECT_TRUE(HasNode(faces.All, f2.X, f2.Y, foot));
        // The wall stands 8 in from the end at 58, so at 50. There the half hip has risen by 8 to
        // 63.33, and the main slope has that height 4.67 from the ridge line, which is a sixth of
        // the width less 8.
        const TCoord wallTop = at(-50, sixth - 8);
        EXPECT_TRUE(HasNode(faces.All, wallTop.X, wallTop.Y, foot + 8));
    }
}

TEST(TRoof, HipsOfAHipRoofReachTheCornersAndTheWallsFillTheEaves)
{
    const std::unique_ptr<TRoof> roof = RoofOfType(TRoofType::Hip);
    // The hip run equals half the width: no half hips, the hips run from the ridge to the corners.
    EXPECT_FALSE(roof->HalfHipBack);
    TRecordingCanvas canvas;
    // The default view maps plan units to equal pixels without an offset, so the points below can
    // be read as plan coordinates.
    TPlanView view;
    roof->Draw(TDrawContext{canvas, view, 0});
    std::vector<std::pair<TPoint, TPoint>> lines;
    for (const TCanvasCall &call : canvas.CallsOf(TCanvasPrimitive::Line))
        lines.emplace_back(call.Points[0], call.Points[1]);
    const std::vector<std::pair<TPoint, TPoint>> hips = {
        {{180, 100}, {142, 62}}, {{180, 100}, {142, 138}}, {{220, 100}, {258, 138}}, {{220, 100}, {258, 62}}};
    // Order and direction count as well: each line starts at its ridge end and goes out to a
    // corner, the back end's two first.
    EXPECT_EQ(lines, hips);

    // 45 degrees with an overhang: side strips of the overhang's height under the eaves.
    TSceneDummyCube root;
    roof->Build3D(Ctx3D(), &root);
    const TFaces faces = FacesOf(*root.Child(0), ChooserRoofColor, BoxColor);
    // The box's corner is 8 in from both eaves. At 45 degrees the roof is 8 higher there, so the
    // strip reaches from the eaves at 30 up to 38.
    EXPECT_TRUE(HasNode(faces.All, 150, 70, 38)) << "strip corner over the box's corner";
    EXPECT_TRUE(HasNode(faces.All, 250, 130, 30));
}

TEST(TRoof, GableEndsAreWallsSetBackByTheOverhang)
{
    const std::unique_ptr<TRoof> roof = RoofOfType(TRoofType::Gable);
    TSceneDummyCube root;
    roof->Build3D(Ctx3D(), &root);
    const TFaces faces = FacesOf(*root.Child(0), ChooserRoofColor, BoxColor);
    // The triangular gable walls stand 8 in from the eaves' ends, apex under the ridge.
    EXPECT_TRUE(HasNode(faces.All, 150, 62, 30));
    // The apex is the eaves' 30 plus the gable roof's height of 25. The wall's foot spans the full
    // footprint width, 62 to 138; only its position along the ridge is set back.
    EXPECT_TRUE(HasNode(faces.All, 150, 100, 55));
    EXPECT_TRUE(HasNode(faces.All, 250, 138, 30));
    // In 2D the ends show no line beyond the outline: the ridge corners lie on the end lines.
    ExpectPoint(roof->RidgeCorner0, roof->End1);
    // The ridge is as long as the footprint and has no width, so its corners fall together with
    // the middles of the two end lines.
    ExpectPoint(roof->RidgeCorner2, roof->End2);
}

TEST(TRoof, AlmostFortyFiveDegreesMakesHalfHipsButNoWallStrips)
{
    // A height beyond the second decimal from half the width still rounds to 45 degrees for the half
    // hips, but the 3D walls ask for it exactly.
    const TCoord c{0, 0};
    // The numbers are length 116, width 76, eaves 30, ridge length 90, ridge width 0, height,
    // overhang 8 and angle. With this ridge the hip run is 13, well short of half the width, so
    // the slope alone decides about the half hips.
    const TRoof exact(c, c, 116, 76, 30, 90, 0, 38, 8, 0, ChooserRoofColor, BoxColor);
    // 38.004 rounds to 38.00 at two decimals and still counts as half of 76, while 38.01 on the
    // next line does not.
    const TRoof almost(c, c, 116, 76, 30, 90, 0, 38.004f, 8, 0, ChooserRoofColor, BoxColor);
    const TRoof off(c, c, 116, 76, 30, 90, 0, 38.01f, 8, 0, ChooserRoofColor, BoxColor);
    EXPECT_TRUE(exact.HalfHipBack);
    EXPECT_TRUE(almost.HalfHipBack);
    EXPECT_FALSE(off.HalfHipBack);
    // Hands out only the count: the scene is local to the lambda, so the face pointers must not
    // leave it.
    const auto walls = [](const TRoof &roof) {
        TSceneDummyCube root;
        roof.Build3D(Ctx3D(), &root);
        return FacesOf(*root.Child(0), ChooserRoofColor, BoxColor).Walls;
    };
    EXPECT_EQ(walls(exact), 4) << "two end walls and two strips";
    EXPECT_EQ(walls(almost), 2) << "the end walls only";
}

TEST(TRoof, LineIsWrittenAndReadBack)
{
    const QStringList lines[] = {
        {QStringLiteral("TFigRoof||||500;300|500;300|420|260|80|420|0|114.5|11.1|0|128|16777215")},
        {QStringLiteral("TFigRoof||||-12.3456;7.5|-10;9.25|116|76|30.5|90.6667|0|68.5|8|-390|128|536870911")},
    };
    // Starts from the text and not from a roof, so each field has to survive reading and writing
    // unchanged, including the angle of −390, which must not be reduced to a single turn.
    for (const QStringList &line : lines) {
        SCOPED_TRACE(line.front().toStdString());
        const std::unique_ptr<TFigure> read = ReadLines(line);
        ASSERT_NE(dynamic_cast<const TRoof *>(read.get()), nullptr);
        EXPECT_EQ(LinesOf(*read), line);
    }
    // Values come back rounded to four decimals; the copy compares equal to what was read.
    TRoof roof({1.23456789, 2}, {1.23456789, 2}, 100.123456f, 50, 10, 100.123456f, 0, 20, 3, 12.345678, 0x000080,
               BoxColor);
    const std::unique_ptr<TFigure> back = ReadBack(roof);
    EXPECT_EQ(LinesOf(*back), LinesOf(roof));
    // Section 4 is the centre, after the class name and three empty fields. 1.23456789 is cut to
    // four decimals, and the whole number 2 is written without any.
    EXPECT_EQ(LinesOf(roof).front().section(QLatin1Char('|'), 4, 4), QStringLiteral("1.2346;2"));
    const auto &r = static_cast<const TRoof &>(*back);
    // The ridge top is not a field of the line: it is worked out on reading from the eaves at 10
    // and the height of 20. The underside colour is not written either and comes back as the
    // constant.
    EXPECT_FLOAT_EQ(r.RidgeTop, 30);
    EXPECT_EQ(r.UndersideColor, RoofUndersideColor);
}

TEST(TRoof, GroundFlagsAndTransparencyAreNeverWritten)
{
    const std::unique_ptr<TRoof> roof = RoofOfType(TRoofType::Gable);
    // Taken before the flags are set, so the later comparison shows that none of them leaves a
    // trace in the text. A roof read from it therefore starts ungrounded and opaque.
    const QStringList plain = LinesOf(*roof);
    roof->SetGrounded(true);
    roof->SetGroundInside(true);
    roof->GroundShapeTerrain = true;
    roof->SetTransparency(40);
    EXPECT_EQ(LinesOf(*roof), plain);
    const std::unique_ptr<TFigure> back = ReadLines(plain);
    EXPECT_FALSE(back->Grounded);
    EXPECT_EQ(back->Transparency, 0);
}

TEST(TRoof, RoofsInAGroupAreReadAsRoofs)
{
    const std::unique_ptr<TRoof> roof = RoofOfType(TRoofType::Hip, 30);
    const TFigRect box = Box(30);
    const TFigGroup inner({roof.get(), &box});
    const TFigGroup outer({&inner, roof.get()});
    const QStringList lines = LinesOf(outer);
    // One line each for the outer group, the inner group, its roof and its box, and the second
    // roof. The inner roof is two levels down, hence the four blanks before its name.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("    TFigRoof||||")));
    const std::unique_ptr<TFigure> back = ReadLines(lines);
    ASSERT_TRUE(back->IsGroup());
    EXPECT_EQ(back->LeafCount(), 3);
    EXPECT_EQ(back->GetChild(1).FigureClass(), TFigureClass::Roof);
    EXPECT_TRUE(back->GetChild(0).GetChild(0).SameAs(inner.GetChild(0)));
    EXPECT_EQ(LinesOf(*back), lines);
}

TEST(TRoof, ALineThatIsCutShortIsNotARoof)
{
    // The first line stops after the width; the second has all its fields but no number for the
    // width. Both end in an exception and not in a roof with zeros filled in.
    EXPECT_THROW(ReadFigureRecord({QStringLiteral("TFigRoof||||500;300|500;300|420|260")}, TFigureRecordOptions{}),
                 EConvertError);
    EXPECT_THROW(ReadFigureRecord({QStringLiteral("TFigRoof||||500;300|500;300|420|x|80|420|0|114.5|11.1|0|128|1")},
                                  TFigureRecordOptions{}),
                 EConvertError);
}

TEST(TRoof, MovingTurningAndHeightsKeepTheShape)
{
    std::unique_ptr<TRoof> roof = RoofOfType(TRoofType::Hip);
    roof->Move(10, -5);
    ExpectPoint(roof->Center, TCoord{210, 95});
    ExpectPoint(roof->RidgeCenter, TCoord{210, 95});
    ExpectPoint(roof->RidgeEnd1, TCoord{190, 95});

    roof->Rotate(0);
    EXPECT_EQ(roof->Angle, 0);
    roof->SetAngle(300);
    roof->Rotate(90);
    EXPECT_EQ(roof->Angle, 390) << "turning is never reduced";
    // The angle of 390 stays as it is, yet the geometry is that of 30 degrees: half the ridge is
    // 20, so the end lies at about (227.32, 105).
    ExpectPoint(roof->RidgeEnd2, TCoord{210 + 20 * std::cos(M_PI / 6), 95 + 20 * std::sin(M_PI / 6)}, 1e-9);

    // Turning about a far point moves the centre on its circle and turns the roof.
    roof->SetAngle(0);
    // The centre is 100 to the right of the turning point, and a quarter turn takes it 100 towards
    // larger Y, to (110, 195). The ridge end then lies 20 further on, at Y = 215.
    roof->RotateAround(TCoord{110, 95}, 90);
    ExpectPoint(roof->Center, TCoord{110, 195}, 1e-4);
    EXPECT_EQ(roof->Angle, 90);
    ExpectPoint(roof->RidgeEnd2, TCoord{110, 215}, 1e-4);
    roof->RotateAround(TCoord{0, 0}, 0);
    ExpectPoint(roof->Center, TCoord{110, 195}, 1e-4);

    // Raising keeps the roof's height; a new height keeps the eaves.
    roof->SetElevation(50);
    // The height of 38 is kept, so the ridge moves up with the eaves to 50 + 38 = 88. SetHeight
    // below works the other way round and puts the ridge at 50 + 10 = 60.
    EXPECT_FLOAT_EQ(roof->WallTop, 50);
    EXPECT_FLOAT_EQ(roof->RidgeTop, 88);
    EXPECT_TRUE(roof->HalfHipBack == false);
    roof->SetHeight(10);
    EXPECT_FLOAT_EQ(roof->WallTop, 50);
    EXPECT_FLOAT_EQ(roof->RidgeTop, 60);
    EXPECT_FLOAT_EQ(roof->GetPerimeter(), 2 * (116 + 76));
}

TEST(TRoof, MirroringGivesTheMirrorImageAlsoWithAnOffCentreRidge)
{
    struct Case {
        const char *name;
        bool flipX;
        TCoord ridge;
    } cases[] = {
        {"about X = 50, centred ridge", true, {200, 100}},
        {"about Y = 50, centred ridge", false, {200, 100}},
        {"about X = 50, ridge off centre", true, {215, 104}},
        {"about Y = 50, ridge off centre", false, {215, 104}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TRoof roof({200, 100}, c.ridge, 116, 76, 30, 40, 10, 20, 8, 30, ChooserRoofColor, BoxColor);
        // Mirror changes the roof in place, so a second roof built from the same numbers keeps the
        // state before it.
        const TRoof before({200, 100}, c.ridge, 116, 76, 30, 40, 10, 20, 8, 30, ChooserRoofColor, BoxColor);
        roof.Mirror(c.flipX, 50);
        const auto mirrored = [&](const TCoord &p) {
            // Mirroring about 50 takes a coordinate to 2 × 50 less itself, so the centre's X of
            // 200 becomes −100, or its Y of 100 becomes 0.
            return c.flipX ? TCoord{100 - p.X, p.Y} : TCoord{p.X, 100 - p.Y};
        };
        ExpectPoint(roof.Center, mirrored(before.Center));
        if (c.ridge == TCoord{200, 100})
            ExpectPoint(roof.RidgePosition, mirrored(before.RidgePosition), 1e-9);
        // The outline is the mirror image, whatever order the corners now come in.
        for (const TCoord &corner : {before.Corner0, before.Corner1, before.Corner2, before.Corner3}) {
            const TCoord m = mirrored(corner);
            // Mirroring reverses the sense in which the corners go round, so each one is searched
            // for among all the points and not compared by index.
            const bool found = std::any_of(roof.Points.begin(), roof.Points.end(), [&](const TCoord &p) {
                return std::abs(p.X - m.X) < 1e-9 && std::abs(p.Y - m.Y) < 1e-9;
            });
            EXPECT_TRUE(found) << m.X << ";" << m.Y;
        }
    }
}

TEST(TRoof, CopyKeepsEverythingAndOffersNoHandles)
{
    std::unique_ptr<TRoof> roof = RoofOfType(TRoofType::MansardHip, 15);
    roof->SetLayer(2);
    roof->SetSelected(true);
    roof->SetShowPoints(true);
    EXPECT_FALSE(roof->ShowPoints) << "a roof never shows handles";
    // The count of handles is 0 although Points holds four corners, so code that walks the handles
    // has to use PointCount and not the size of Points.
    EXPECT_EQ(roof->PointCount(), 0);
    EXPECT_EQ(roof->Points.size(), 4u) << "the corners are kept for the outline";
    const TCoord before = roof->Corner1;
    roof->SetPoint(1, TCoord{0, 0});
    ExpectPoint(roof->Corner1, before);

    const std::unique_ptr<TFigure> copy = roof->CreateCopy();
    EXPECT_TRUE(copy->SameAs(*roof));
    EXPECT_EQ(copy->Layer, 2);
    EXPECT_TRUE(copy->Selected);
    EXPECT_EQ(LinesOf(*copy), LinesOf(*roof));
    // Moving the copy must leave the original alone, which would fail if the two shared their
    // geometry.
    copy->Move(5, 5);
    EXPECT_FALSE(copy->SameAs(*roof)) << "the copy is its own";
    EXPECT_EQ(roof->FigureClass(), TFigureClass::Roof);
}

TEST(TRoof, OutlineBoundsAndHitTestFollowTheFootprint)
{
    const std::unique_ptr<TRoof> roof = RoofOfType(TRoofType::Gable, 90);
    double x1, y1, x2, y2;
    roof->GetBounds(x1, y1, x2, y2);
    // A quarter turn swaps the half sizes: 38 to each side in X, 58 in Y, about (200, 100).
    EXPECT_NEAR(x1, 162, 1e-9);
    EXPECT_NEAR(y1, 42, 1e-9);
    EXPECT_NEAR(x2, 238, 1e-9);
    EXPECT_NEAR(y2, 158, 1e-9);
    // This rectangle meets the footprint only in the corner (238, 42), so touching counts as
    // meeting. The next one stays a unit away in both directions.
    EXPECT_TRUE(roof->IntersectsRect(TRect{238, 0, 300, 42}));
    EXPECT_FALSE(roof->IntersectsRect(TRect{239, 0, 300, 41}));

    TRegions mm;
    roof->GetScreenRegion(nullptr, mm);
    ASSERT_EQ(mm.size(), 1u);
    EXPECT_EQ(mm[0], (TPoints{{238, 42}, {162, 42}, {162, 158}, {238, 158}}));
    TPlanView view;
    view.Zoom = 2;
    view.OffsetX = -100;
    TRegions screen;
    roof->GetScreenRegion(&view, screen);
    // The offset is added before the zoom: (238 − 100) × 2 = 276, and 42 × 2 = 84 as Y has no
    // offset.
    EXPECT_EQ(screen[0], (TPoints{{276, 84}, {124, 84}, {124, 316}, {276, 316}}));
    TRegions terrain;
    roof->GetTerrainRegion(terrain, 10);
    EXPECT_TRUE(terrain.empty());

    // The plan finds it under a point of its footprint, and not beside it.
    TRailway plan;
    plan.AddFigure(RoofOfType(TRoofType::Gable, 90), true);
    // Screen (200, 200) goes back to plan (200, 100), the centre. On the next line, 120 becomes
    // 120 / 2 + 100 = 160, which is 2 short of the footprint's edge at 162.
    EXPECT_EQ(plan.FigureAt(view, 200, 200), 0);
    EXPECT_EQ(plan.FigureAt(view, 120, 200), -1);
}

TEST(TRoof, DrawingFillsTheFootprintAndRidgeWithTheRoofsBrush)
{
    struct Case {
        const char *name;
        TColor color, pen;
        bool clearBrush;
        TBrushStyle style;
        TColor brush;
    } cases[] = {
        {"plain", 0x000080, clBlack, false, bsSolid, 0x000080},
        {"selected: the clear brush turns solid", 0x000080, clRed, true, bsSolid, 0x000080},
        {"pen in the roof's colour: silver", 0x0000FF, clRed, false, bsSolid, 0xC0C0C0},
        {"no colour: outline", clNone, clBlack, false, bsClear, clWhite},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TRoof roof({100, 100}, {100, 100}, 80, 40, 0, 80, 0, 20, 5, 0, c.color, BoxColor);
        TRecordingCanvas canvas;
        // Draw works from the pen and brush it finds on the canvas, so each row sets them first,
        // as the caller does for a selected figure with a red pen and a clear brush.
        canvas.Pen.Color = c.pen;
        if (c.clearBrush)
            canvas.Brush.SetStyle(bsClear);
        TPlanView view;
        roof.Draw(TDrawContext{canvas, view, 0});
        const std::vector<TCanvasCall> polygons = canvas.CallsOf(TCanvasPrimitive::Polygon);
        ASSERT_EQ(polygons.size(), 2u) << canvas.Dump().toStdString();
        EXPECT_EQ(polygons[0].Points, (TPoints{{60, 80}, {60, 120}, {140, 120}, {140, 80}}));
        // A ridge without width is still drawn as a polygon, with its corners doubled, so there
        // are two polygons whether or not the roof has a flat top.
        EXPECT_EQ(polygons[1].Points, (TPoints{{60, 100}, {60, 100}, {140, 100}, {140, 100}})) << "the ridge line";
        EXPECT_EQ(polygons[0].Brush.Style(), c.style);
        // A clear brush paints nothing, so its colour is compared only for the filled rows.
        if (c.style != bsClear) {
            EXPECT_EQ(polygons[0].Brush.Color(), c.brush);
        }
        EXPECT_EQ(canvas.CallsOf(TCanvasPrimitive::Line).size(), 4u);
        EXPECT_EQ(canvas.Pen.Color, c.pen) << "the pen is given back";
        EXPECT_EQ(canvas.Brush.Style(), c.clearBrush ? bsClear : bsSolid) << "the brush is given back";
    }
}

TEST(TRoof, ARidgeReachingPastAnEndFillsThatEndsTriangles)
{
    // The ridge sticks out 10 past the front end: the two front triangles are filled in the roof's
    // colour, with black pixels left at the two front corners.
    TRoof roof({100, 100}, {110, 100}, 80, 40, 0, 80, 0, 15, 5, 0, 0x000080, BoxColor);
    TRecordingCanvas canvas;
    TPlanView view;
    roof.Draw(TDrawContext{canvas, view, 0});
    const std::vector<TCanvasCall> polygons = canvas.CallsOf(TCanvasPrimitive::Polygon);
    // The footprint and the ridge make two polygons as before; the overshoot adds one triangle for
    // each side. The ridge runs from 70 to 150 while the front end is at 140.
    ASSERT_EQ(polygons.size(), 4u) << canvas.Dump().toStdString();
    EXPECT_EQ(polygons[1].Points, (TPoints{{150, 100}, {140, 120}, {140, 100}}));
    // The triangles' edges are drawn in the roof's colour too, so they would cover the outline
    // where they touch it; the single pixels below mark the corners again.
    EXPECT_EQ(polygons[1].Pen.Color, 0x000080);
    EXPECT_EQ(polygons[2].Points, (TPoints{{150, 100}, {140, 80}, {140, 100}}));
    const std::vector<TCanvasCall> pixels = canvas.CallsOf(TCanvasPrimitive::Pixel);
    ASSERT_EQ(pixels.size(), 2u);
    EXPECT_EQ(pixels[0].Points, (TPoints{{140, 120}}));
    EXPECT_EQ(pixels[1].Points, (TPoints{{140, 80}}));
    EXPECT_EQ(canvas.CallsOf(TCanvasPrimitive::Line).back().Pen.Color, clBlack) << "lines in the caller's pen";
}

TEST(TRoof, Built3DIsPlacedAtTheCentreAndTurned)
{
    const std::unique_ptr<TRoof> roof = RoofOfType(TRoofType::Hip, 90);
    TSceneDummyCube root;
    roof->Build3D(Ctx3D(), &root);
    const TSceneObject &group = *root.Child(0);
    // Plan (200, 100) becomes scene X 2 and Z 1. The group itself stays at height 0, so the eaves'
    // 30 is in the faces, and the plan's turn of 90 becomes −90 in the scene.
    EXPECT_EQ(group.Position, QVector3D(2.0f, 0, 1.0f));
    EXPECT_FLOAT_EQ(group.TurnAngle(), -90);
    const TFaces faces = FacesOf(group, ChooserRoofColor, BoxColor);
    // Turned by 90°, the ridge runs along plan Y.
    EXPECT_TRUE(HasNode(faces.All, 200, 80, 68));
    EXPECT_TRUE(HasNode(faces.All, 200, 120, 68));
    EXPECT_TRUE(HasNode(faces.All, 162, 42, 30));
}

} // namespace FigRoofTest
