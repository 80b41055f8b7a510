#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/scene3d/scene_shapes.h"
#include "platform/scene3d/scene_tree.h"

namespace Scene3dDetailTest {

// A small layout: the root moved off the origin, a turned group holding a near and a far-only
// object, a detail object with another one inside it (never looked at), a hidden group whose detail
// object is still updated, and an object without a distance that keeps its flag.
struct TDetailScene {
    TSceneDummyCube Root;
    std::vector<TSceneObject *> All;
    std::unique_ptr<TSceneObject> Taken; // a child taken out stays alive with the scene

    TDetailScene()
    {
        Root.Position = QVector3D(1, 0, 0);
        auto *group = Add(Root, QVector3D(2, 0, 0), 0);
        group->SetTurnAngle(90); // local +Z now runs along scene +X
        Add(*group, QVector3D(0, 0, 3), 4);   // scene (6, 0, 0)
        Add(*group, QVector3D(0, 2, 0), -6);  // scene (3, 2, 0)
        auto *outer = Add(Root, QVector3D(0, 0, 8), 5);
        Add(*outer, QVector3D(0, 0, 0), 1)->Visible = false;
        auto *hidden = Add(Root, QVector3D(-4, 0, 0), 0);
        hidden->Visible = false;
        Add(*hidden, QVector3D(0, 1, 0), 3);
        Add(Root, QVector3D(0, 0, -2), 0)->Visible = false;
    }
    TSceneObject *Add(TSceneObject &parent, const QVector3D &position, float distance)
    {
        auto *object = parent.AddNewChild<TSceneCube>();
        object->Position = position;
        object->TagFloat = distance;
        All.push_back(object);
        return object;
    }
    std::vector<bool> Flags() const
    {
        std::vector<bool> flags;
        for (const TSceneObject *object : All)
            flags.push_back(object->Visible);
        return flags;
    }
};

// The kept list shows and hides exactly what the full walk does, frame after frame, while the
// camera moves so that objects flip both ways.
TEST(SceneDetailVisibility, MatchesTheFullWalkAsTheCameraMoves)
{
    TDetailScene walked, listed;
    TSceneDetailVisibility detail;
    const QVector3D cameras[] = {{0, 0, 0},  {6, 0, 1},   {6, 0, 1},  {3, 2, 5},  {-3, 1, 0},
                                 {1, 0, 8},  {20, 0, 20}, {3, 2, 0},  {6, 0, 0},  {0, 0, 0}};
    std::vector<bool> seen;
    for (const QVector3D &camera : cameras) {
        SCOPED_TRACE(testing::Message() << camera.x() << "," << camera.y() << "," << camera.z());
        UpdateDetailVisibility(walked.Root, camera);
        detail.Update(listed.Root, camera);
        EXPECT_EQ(listed.Flags(), walked.Flags());
        seen.push_back(walked.All[1]->Visible);
    }
    EXPECT_EQ(detail.Builds(), 1);
    EXPECT_EQ(detail.Count(), 4);
    // The camera path does show and hide the near object.
    EXPECT_NE(std::count(seen.begin(), seen.end(), true), 0);
    EXPECT_NE(std::count(seen.begin(), seen.end(), false), 0);
}

// Anything that moves an object, changes the tree or a detail distance builds the list again on the
// next frame; frames in between only measure.
TEST(SceneDetailVisibility, BuildsAgainAfterTheTreeOrAPlacementChanged)
{
    struct Case {
        const char *name;
        std::function<void(TDetailScene &)> change;
        bool rebuilt;
    };
    const Case cases[] = {
        {"nothing", [](TDetailScene &) {}, false},
        {"shown or hidden", [](TDetailScene &s) { s.All[0]->Visible = false; }, false},
        {"hint", [](TDetailScene &s) { s.All[1]->Hint = QStringLiteral("Tie3D"); }, false},
        {"position", [](TDetailScene &s) { s.All[1]->Position = QVector3D(0, 0, 30); }, true},
        {"one coordinate", [](TDetailScene &s) { s.All[0]->Position.setX(5); }, true},
        {"moved by", [](TDetailScene &s) { s.Root.Position += QVector3D(0, 0, 1); }, true},
        {"scale", [](TDetailScene &s) { s.All[0]->Scale.setZ(2); }, true},
        {"turn", [](TDetailScene &s) { s.All[0]->SetTurnAngle(0); }, true},
        {"same turn", [](TDetailScene &s) { s.All[0]->SetTurnAngle(90); }, false},
        {"direction", [](TDetailScene &s) { s.Root.SetDirectionUp(QVector3D(1, 0, 0), QVector3D(0, 1, 0)); }, true},
        {"distance", [](TDetailScene &s) { s.All[4]->TagFloat = 0; }, true},
        {"child added", [](TDetailScene &s) { s.Add(*s.All[0], QVector3D(), 2); }, true},
        {"child taken", [](TDetailScene &s) { s.Taken = s.All[0]->TakeChild(s.All[1]); }, true},
        {"children deleted", [](TDetailScene &s) { s.All.clear(); s.Root.DeleteChildren(); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TDetailScene walked, listed;
        TSceneDetailVisibility detail;
        const QVector3D camera(5, 0, 1);
        detail.Update(listed.Root, camera);
        c.change(walked);
        c.change(listed);
        detail.Update(listed.Root, camera);
        detail.Update(listed.Root, camera);
        UpdateDetailVisibility(walked.Root, camera);
        EXPECT_EQ(detail.Builds(), c.rebuilt ? 2 : 1);
        EXPECT_EQ(listed.Flags(), walked.Flags());
    }
}

// A visibility set by someone else (a hint switch) is overwritten on the next frame, as the full walk
// overwrites it, even though the camera did not move.
TEST(SceneDetailVisibility, OverwritesVisibilitySetElsewhere)
{
    TDetailScene scene;
    TSceneObject *near = scene.All[1];
    near->Hint = QStringLiteral("Signal");
    TSceneDetailVisibility detail;
    const QVector3D camera(6, 0, 1);
    detail.Update(scene.Root, camera);
    ASSERT_TRUE(near->Visible);
    SetVisibleByHint(scene.Root, QStringLiteral("Signal"), false);
    detail.Update(scene.Root, camera);
    EXPECT_TRUE(near->Visible);
    near->Visible = false;
    detail.Update(scene.Root, camera);
    EXPECT_TRUE(near->Visible);
}

// Another root, a reset, or a tree destroyed and built again at the same place is never measured
// with a list of the old one.
TEST(SceneDetailVisibility, AnotherOrRebuiltRootGetsItsOwnList)
{
    TSceneDetailVisibility detail;
    {
        TDetailScene first;
        detail.Update(first.Root, QVector3D());
        TDetailScene second;
        second.All[1]->TagFloat = 0;
        detail.Update(second.Root, QVector3D());
        EXPECT_EQ(detail.Builds(), 2);
        EXPECT_EQ(detail.Count(), 3);
    }
    auto scene = std::make_unique<TDetailScene>();
    detail.Update(scene->Root, QVector3D());
    EXPECT_EQ(detail.Builds(), 3);
    detail.Reset();
    detail.Update(scene->Root, QVector3D());
    EXPECT_EQ(detail.Builds(), 4);
    scene->Root.DeleteChildren();
    scene->All.clear();
    detail.Update(scene->Root, QVector3D());
    EXPECT_EQ(detail.Count(), 0);
}

} // namespace Scene3dDetailTest
