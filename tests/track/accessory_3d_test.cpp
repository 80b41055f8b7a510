/** Tests of the accessory 3D objects, their materials and textures. */
#include "track/accessory_3d.h"

#include <cmath>

#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

#include "platform/paths.h"
#include "platform/scene3d/scene_solids.h"
#include "tests/track/sample_scene_3d.h"
#include "track/accessory_materials.h"
#include "tests/track/build_context_test.h"

namespace Accessory3DTest {

using namespace Scene3DTest;

// The first point places the object, and what the later ones mean depends on the shape: for a
// sphere the second point's X is the radius, so {3, 0} becomes 0.03 scene units at 0.01 per
// millimetre.
TRailAccessory Record(uint8_t shape, const TCoords &points)
{
    TRailAccessory r;
    InitRailAccessory(r);
    r.Shape = shape;
    r.Enabled = 1;
    r.Points = points;
    return r;
}

// The globals are reset before and after each test. TearDown runs before the fixture's members are
// destroyed, so the destructors of Piece and Root must not need what the reset clears.
class Accessory3D : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetScene3DGlobals();
        Piece = std::make_unique<TStraightRail>(QStringLiteral("S"), QStringLiteral("1"), H0(), J(0, 0, 0), 100.0, false);
    }
    void TearDown() override { ResetScene3DGlobals(); }

    // Builds the piece's accessories and returns the first group cube.
    TSceneObject *Build()
    {
        // The 0.05 is the base height; it shows up as the group cube's y when the group does not
        // follow the grade.
        BuildAccessories3D(Ctx3D(), *Piece, &Root, 0.05f);
        return Root.ChildCount() > 0 ? Root.Child(0) : nullptr;
    }

    std::unique_ptr<TStraightRail> Piece;
    TSceneDummyCube Root;
};

// A contour is a start point followed by relative steps, so it is closed when the steps add up to
// zero. In the open square they sum to (0, 10), and the appended (0, -10) makes the fifth entry.
// The result tells whether the order of the steps was turned round.
TEST(OrientAccessoryContour, ClosesAndOrientsOutlines)
{
    const struct {
        const char *Name;
        TCoords Points;
        std::size_t Size;
        bool Reversed;
    } cases[] = {
        {"closed counter-clockwise", {{5, 5}, {10, 0}, {0, 10}, {-10, 0}, {0, -10}}, 5, false},
        {"open: closed by one step", {{5, 5}, {10, 0}, {0, 10}, {-10, 0}}, 5, false},
        {"clockwise: reversed", {{5, 5}, {0, 10}, {10, 0}, {0, -10}, {-10, 0}}, 5, true},
        {"a point without steps", {{5, 5}}, 1, false},
        {"one step: closed, then flat and turned round", {{5, 5}, {10, 0}}, 3, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TCoords p = c.Points;
        EXPECT_EQ(OrientAccessoryContour(p), c.Reversed);
        ASSERT_EQ(p.size(), c.Size);
        double sx = 0, sy = 0;
        for (std::size_t i = 1; i < p.size(); ++i) {
            sx += p[i].X;
            sy += p[i].Y;
        }
        EXPECT_EQ(sx, 0);
        EXPECT_EQ(sy, 0);
        EXPECT_EQ(p[0], c.Points[0]);
        // A reversed contour begins with the old last step, sign unchanged: (-10, 0) for the
        // clockwise square. Where a closing step was appended, the input's last entry is not the
        // contour's last, so this comparison needs equal sizes.
        if (c.Reversed && c.Points.size() == c.Size) {
            EXPECT_EQ(p[1], c.Points.back());
        }
    }
}

// The first record places the cube and passes its DetailDistance to the cube's TagFloat even when
// Show3D is 0. The single child is then the second record's sphere: a radius of 0.05 would mean
// that the hidden record had been built.
TEST_F(Accessory3D, DisabledGroupBuildsNothingAndHiddenFirstRecordOnlyItsCube)
{
    TRailAccessory off = Record(asSphere, {{0, 0}, {5, 0}});
    off.Enabled = 0;
    Piece->AddAccessoryGroup(off, false);
    EXPECT_EQ(Build(), nullptr);

    Piece->Accessories.clear();
    TRailAccessory first = Record(asSphere, {{10, 20}, {5, 0}});
    first.Show3D = 0;
    first.DetailDistance = 7;
    Piece->AddAccessoryGroup(first, false);
    Piece->AppendAccessory(Record(asSphere, {{10, 30}, {3, 0}}), false);
    TSceneObject *cube = Build();
    ASSERT_NE(cube, nullptr);
    EXPECT_FLOAT_EQ(cube->TagFloat, 7);
    ASSERT_EQ(cube->ChildCount(), 1);
    EXPECT_FLOAT_EQ(static_cast<TSceneSphere *>(cube->Child(0))->Radius, 0.03f);
    // Point 0 is measured sideways and back from the start joint, along the piece's running direction.
    EXPECT_NEAR(cube->Position.x(), -0.20, 1e-6);
    EXPECT_NEAR(cube->Position.z(), 0.10, 1e-6);
    EXPECT_FLOAT_EQ(cube->Position.y(), 0.05f);
}

// All nine records share one group, and the children come in the order in which the records were
// added; the indices below depend on that order.
TEST_F(Accessory3D, EachShapeMakesItsObject)
{
    TRailAccessory prism = Record(asPolygon, {{0, 0}, {10, 0}, {0, 10}, {-10, 0}});
    prism.Height = 20;
    Piece->AddAccessoryGroup(prism, false);
    // A circle's second point holds the outer and inner radius and its third the start and end
    // angle: {90, 180} must give a quarter of the disc, so the 180 is an end and not a sweep.
    TRailAccessory disc = Record(asCircle, {{0, 0}, {10, 0}});
    TRailAccessory ring = Record(asCircle, {{0, 0}, {10, 4}});
    TRailAccessory sector = Record(asCircle, {{0, 0}, {10, 0}, {90, 180}});
    TRailAccessory cone = Record(asCone, {{5, 0}, {6, 2}, {12, 3}});
    cone.Height = 8;
    cone.Elevation = 1;
    TRailAccessory upright = cone;
    upright.Upright = 1;
    // The two counts of the third point are judged singly (10 is taken, 2 is not), while the
    // angles 200 and 100 are dropped as a pair; the limits -30 and 60 after them still apply.
    TRailAccessory sphere = Record(asSphere, {{0, 0}, {4, 0}, {10, 2}, {200, 100}, {-30, 60}});
    TRailAccessory torus = Record(asRevolution, {{0, 0}, {10, 2}, {0, 360}});
    // With a second point of zero the profile is given by steps from the fifth point on; their
    // running sums (5, 0), (5, 5), (0, 5) are the three nodes expected below.
    TRailAccessory spin = Record(asRevolution, {{0, 0}, {0, 0}, {0, 180}, {24, 0}, {5, 0}, {0, 5}, {-5, 0}});
    for (const TRailAccessory &r : {disc, ring, sector, cone, upright, sphere, torus, spin})
        Piece->AppendAccessory(r, false);
    TSceneObject *cube = Build();
    ASSERT_NE(cube, nullptr);
    ASSERT_EQ(cube->ChildCount(), 9);
    const TSceneKind kinds[] = {TSceneKind::ExtrusionSolid, TSceneKind::ExtrusionSolid, TSceneKind::ExtrusionSolid,
                                TSceneKind::ExtrusionSolid, TSceneKind::Cylinder,       TSceneKind::DummyCube,
                                TSceneKind::Sphere,         TSceneKind::RevolutionSolid, TSceneKind::RevolutionSolid};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(cube->Child(i)->Kind(), kinds[i]) << i;

    const auto *p = static_cast<TSceneExtrusionSolid *>(cube->Child(0));
    ASSERT_EQ(p->Contours[0].size(), 4u); // closed by one more step back to the origin
    EXPECT_EQ(p->Contours[0].back(), QPointF(0, 0));
    EXPECT_FLOAT_EQ(p->Height, 0.2f);
    EXPECT_FLOAT_EQ(p->Position.y(), 0.2f);
    EXPECT_FLOAT_EQ(p->PitchAngle(), -90);
    EXPECT_EQ(p->Normals, nsFlat);

    const auto *d = static_cast<TSceneExtrusionSolid *>(cube->Child(1));
    EXPECT_EQ(d->Normals, nsNone); // a full disc
    EXPECT_NEAR(std::abs(ContourArea(d->Contours[0])), M_PI * 0.01, 0.001);
    const auto *rg = static_cast<TSceneExtrusionSolid *>(cube->Child(2));
    // The hole is part of this one contour, whose area is already the ring's: the radii 0.10 and
    // 0.04 give the squares 0.01 and 0.0016. The tolerance covers the polygon's deviation from a
    // true circle.
    EXPECT_NEAR(std::abs(ContourArea(rg->Contours[0])), M_PI * (0.01 - 0.0016), 0.001);
    const auto *sc = static_cast<TSceneExtrusionSolid *>(cube->Child(3));
    EXPECT_EQ(sc->Contours[0].front(), QPointF(0, 0)); // a sector includes the centre
    EXPECT_NEAR(std::abs(ContourArea(sc->Contours[0])), M_PI * 0.01 / 4, 0.001);
    EXPECT_EQ(sc->Normals, nsSmooth);

    const auto *cy = static_cast<TSceneCylinder *>(cube->Child(4));
    EXPECT_FLOAT_EQ(cy->BottomRadius, 0.06f);
    EXPECT_FLOAT_EQ(cy->TopRadius, 0.02f);
    EXPECT_EQ(cy->Slices(), 12);
    EXPECT_EQ(cy->Stacks(), 3);
    // The centre lies half the height of 8 mm above the elevation of 1 mm, giving 0.05. The
    // upright variant splits the same sum: its wrapper carries the 0.01 and the child the 0.04.
    EXPECT_NEAR(cy->Position.y(), 0.04 + 0.01, 1e-6);
    EXPECT_NEAR(cy->Position.z(), -0.05, 1e-6);
    const TSceneObject *wrapper = cube->Child(5);
    ASSERT_EQ(wrapper->ChildCount(), 1);
    EXPECT_NEAR(wrapper->Position.y(), 0.01, 1e-6);
    EXPECT_NEAR(wrapper->Child(0)->Position.y(), 0.04, 1e-6);

    const auto *sp = static_cast<TSceneSphere *>(cube->Child(6));
    EXPECT_EQ(sp->Slices(), 10);
    EXPECT_EQ(sp->Stacks(), 16);     // 2 is below 3: kept
    EXPECT_FLOAT_EQ(sp->Start, 0);   // 200 > 100: the pair is ignored
    EXPECT_FLOAT_EQ(sp->Bottom, -30);
    EXPECT_FLOAT_EQ(sp->Top, 60);

    const auto *to = static_cast<TSceneRevolutionSolid *>(cube->Child(7));
    EXPECT_GT(to->Nodes.size(), 60u);
    EXPECT_NEAR(to->Nodes.front().x(), 0.10, 1e-9);
    EXPECT_NEAR(to->Nodes.front().y(), 0.02, 1e-9);
    EXPECT_FLOAT_EQ(to->StopAngle, 360);
    const auto *sn = static_cast<TSceneRevolutionSolid *>(cube->Child(8));
    ASSERT_EQ(sn->Nodes.size(), 3u);
    EXPECT_EQ(sn->Nodes[2], QPointF(0, 0.05));
    EXPECT_FLOAT_EQ(sn->TurnAngle(), -90);
}

// The continuing circle makes no object of its own: the solid before it gets a second contour and
// keeps its own material, so the circle's red must not appear.
TEST_F(Accessory3D, ContinueRecordAddsAContourToThePreviousSolid)
{
    Piece->AddAccessoryGroup(Record(asPolygon, {{0, 0}, {20, 0}, {0, 20}, {-20, 0}}), false);
    TRailAccessory hole = Record(asCircle, {{0, 0}, {3, 0}});
    hole.Continue = 1;
    hole.Colour3D = QStringLiteral("CLRED");
    Piece->AppendAccessory(hole, false);
    TSceneObject *cube = Build();
    ASSERT_EQ(cube->ChildCount(), 1);
    const auto *p = static_cast<TSceneExtrusionSolid *>(cube->Child(0));
    EXPECT_EQ(p->Contours.size(), 2u);
    EXPECT_NE(p->Mat().Front.Diffuse, QVector4D(1, 0, 0, 1));
}

// The special record takes the specular colour from ColourText2D and the shininess from Rotation,
// where 300 is cut to 128. It still builds a sphere, which is shiny already; the sphere before it
// keeps black and 0, so the order of records matters.
TEST_F(Accessory3D, ShineAppliesToLaterObjectsAcrossGroups)
{
    Piece->AddAccessoryGroup(Record(asSphere, {{0, 0}, {1, 0}}), false);
    TRailAccessory shine = Record(asSphere, {{0, 0}, {1, 0}});
    shine.Name = QStringLiteral("<GLOB>");
    shine.Kind = QStringLiteral("<SHINE>");
    shine.ColourText2D = QStringLiteral("CLWHITE");
    shine.Rotation = 300;
    Piece->AppendAccessory(shine, false);
    Piece->AddAccessoryGroup(Record(asSphere, {{0, 0}, {1, 0}}), false);
    Build();
    ASSERT_EQ(Root.ChildCount(), 2);
    const auto *before = static_cast<TSceneSolid *>(Root.Child(0)->Child(0));
    const auto *own = static_cast<TSceneSolid *>(Root.Child(0)->Child(1));
    const auto *later = static_cast<TSceneSolid *>(Root.Child(1)->Child(0));
    EXPECT_EQ(before->Mat().Front.Shininess, 0);
    EXPECT_EQ(before->Mat().Front.Specular, QVector4D(0, 0, 0, 1));
    EXPECT_EQ(own->Mat().Front.Shininess, 128);
    EXPECT_EQ(later->Mat().Front.Shininess, 128);
    EXPECT_EQ(later->Mat().Front.Specular, QVector4D(1, 1, 1, 1));
}

// EmissionText serves two purposes: %40 means 40 percent transparency, hence alpha 0.6 and no
// glow, while a colour name becomes the emission.
TEST_F(Accessory3D, MaterialColoursTransparencyAndLights)
{
    TRailAccessory glass = Record(asSphere, {{0, 0}, {1, 0}});
    glass.Colour3D = QStringLiteral("CLRED");
    glass.EmissionText = QStringLiteral("%40");
    glass.LightKind = 1;
    glass.DetailDistance = -3;
    Piece->AddAccessoryGroup(glass, false);
    TRailAccessory lamp = Record(asSphere, {{0, 0}, {1, 0}});
    lamp.EmissionText = QStringLiteral("CLYELLOW");
    lamp.Colour3D = QStringLiteral("CLPATH");
    Piece->AppendAccessory(lamp, false);
    TSceneObject *cube = Build();
    const auto *g = static_cast<TSceneSolid *>(cube->Child(0));
    EXPECT_EQ(g->Mat().Front.Diffuse, QVector4D(1, 0, 0, 0.6f));
    EXPECT_EQ(g->Mat().Front.Ambient, g->Mat().Front.Diffuse);
    EXPECT_EQ(g->Mat().BlendingMode, bmTransparency);
    EXPECT_EQ(g->Mat().Front.Emission, QVector4D(0, 0, 0, 1));
    EXPECT_EQ(g->Hint, QStringLiteral("[LTF]"));
    EXPECT_FLOAT_EQ(g->TagFloat, -3);
    const auto *l = static_cast<TSceneSolid *>(cube->Child(1));
    EXPECT_EQ(l->Mat().Front.Emission, QVector4D(1, 1, 0, 1));
    // "CLPATH" on a track piece is an unknown name like any other.
    EXPECT_EQ(l->Mat().Front.Diffuse, WinColorToVector(clNone));

    // On a path piece without a colour of its own it is the default path colour.
    TSceneDummyCube root;
    Piece->Metrics.IsPath = 1;
    BuildAccessories3D(Ctx3D(), *Piece, &root, 0);
    EXPECT_EQ(static_cast<TSceneSolid *>(root.Child(0)->Child(1))->Mat().Front.Diffuse, WinColorToVector(0x605050));
}

// A material's name is the texture name, or the part after '>', joined to the record's scale by an
// underscore. Four objects thus need three materials: a and b share Brick_1, c with scale 2.5 has
// its own and d gets Named_1.
TEST_F(Accessory3D, TextureMaterialsAreSharedByNameAndScale)
{
    QImage brick(8, 8, QImage::Format_RGB32);
    brick.fill(Qt::red);
    SetTexturePicture(QStringLiteral("Brick"), brick);
    TRailAccessory a = Record(asPolygon, {{0, 0}, {10, 0}, {0, 10}});
    a.Texture.Name = QStringLiteral("Brick");
    a.Texture.TextureScale = {2, 3, 1};
    TRailAccessory b = a;
    b.Texture.TextureOffset = {5, 5, 5}; // asks for the same material: gets the first one's settings
    TRailAccessory c = a;
    c.Scale = 2.5;
    TRailAccessory d = Record(asSphere, {{0, 0}, {4, 0}});
    d.Texture.Name = QStringLiteral("Missing>Named");
    d.TexScale2 = 0;
    Piece->AddAccessoryGroup(a, false);
    for (const TRailAccessory &r : {b, c, d})
        Piece->AppendAccessory(r, false);
    // Changes the stored first record. Only d, whose own factor is 0, falls back on this 4;
    // Brick_1 still expects 2 × 0.01.
    Piece->GetAccessoryGroup(0).front().TexScale2 = 4;
    TSceneObject *cube = Build();
    ASSERT_EQ(cube->ChildCount(), 4);
    EXPECT_EQ(ObjMatLib.Count(), 3);
    const TSceneMaterial *m1 = ObjMatLib.Find(QStringLiteral("Brick_1"));
    const TSceneMaterial *m2 = ObjMatLib.Find(QStringLiteral("Brick_2.5"));
    const TSceneMaterial *m3 = ObjMatLib.Find(QStringLiteral("Named_1"));
    ASSERT_TRUE(m1 && m2 && m3);
    EXPECT_FALSE(m1->Texture.Disabled);
    EXPECT_EQ(m1->Texture.TextureOffset, QVector3D(0, 0, 0));
    EXPECT_NEAR(m1->Texture.TextureScale.x(), 0.02, 1e-7);
    EXPECT_NEAR(m2->Texture.TextureScale.y(), 3 * 2.5 * 0.01, 1e-7);
    EXPECT_NEAR(m3->Texture.TextureScale.x(), 4 * 0.01, 1e-7); // the group's first record's factor
    EXPECT_TRUE(m3->Texture.Disabled); // no such picture
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(static_cast<TSceneSolid *>(cube->Child(i))->Mat().LibMaterialName, QStringLiteral("Brick_1"));
}

TEST_F(Accessory3D, TextureFilesComeOnlyFromTextureFolders)
{
    const QString folder = DataFolder() + TextureFolderName() + QStringLiteral("/");
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("sub")));
    QImage wood(4, 4, QImage::Format_RGB32);
    wood.fill(Qt::yellow);
    ASSERT_TRUE(wood.save(folder + QStringLiteral("sub/wood.png")));
    // QFile::link does not replace an existing file, so a link left by an earlier run has to go
    // first.
    QFile::remove(folder + QStringLiteral("link.png"));
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("sub/wood.png"), folder + QStringLiteral("link.png")));
    // A backslash counts as a separator. Both paths with ".." are refused, even the one that leads
    // back into the folder, and so is a link whose target lies inside it.
    const struct {
        const char *Source;
        bool Found;
    } cases[] = {
        {"sub/wood.png", true},
        {"sub\\wood.png", true},
        {"../Textures/sub/wood.png", false},
        {"sub/../sub/wood.png", false},
        {"/etc/passwd.png", false},
        {"C:/textures/wood.png", false},
        {"link.png", false},
        {"sub", false},
        {"nothing.png", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Source);
        EXPECT_EQ(!LoadTextureFile(QString::fromUtf8(c.Source)).isNull(), c.Found);
    }
    // Removes the texture folder with everything in it, so DataFolder() has to be one the tests
    // may empty. A failing ASSERT above skips this step.
    QDir(folder).removeRecursively();
}

TEST_F(Accessory3D, GroupFollowsTheGradeAndVehicleScaleList)
{
    Piece->Joints[1].Z = 10;
    TRailAccessory first = Record(asSphere, {{0, 20}, {1, 0}});
    first.FollowPitch = 1;
    first.ScaleList = QStringLiteral("87/100;160/100");
    Piece->AddAccessoryGroup(first, false);
    Piece->PropFlags |= TRailProp::VehiclePart;
    TSceneObject *cube = Build();
    // 20 mm back from joint 0 on the level start of the ramp: height 0 + gauge / 4 + 1.
    EXPECT_NEAR(cube->Position.y(), (16.5 / 4 + 1 + 0) * 0.01, 1e-6);
    EXPECT_NEAR(std::abs(cube->PitchAngle()), 5.7106, 1e-3);
    ASSERT_EQ(Piece->Accessory3DCount(), 1);
    EXPECT_EQ(Piece->Accessories3D[0], cube);
    EXPECT_NEAR(cube->Scale.z(), 0.87, 1e-6);
}

} // namespace Accessory3DTest
