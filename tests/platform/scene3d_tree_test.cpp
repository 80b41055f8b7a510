/*
 * Builds tiny trees of cubes whose results can be worked out by hand, then checks ray picking,
 * switching by hint, hiding by distance, bounds, child ownership and change counting against them.
 * The picking tests share a fixture that is set up afresh for each test, so they may hide its
 * objects freely; the other tests build a root of their own. Children are made through their
 * parent, which owns them, and the tests keep plain pointers that hold only while the tree does.
 * Expected positions are in scene space, so the parents' offsets and turns count. The change
 * counter belongs to no tree and is compared before and after each step.
 */
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "platform/scene3d/scene_shapes.h"
#include "platform/scene3d/scene_tree.h"

namespace Scene3dTreeTest {

// Adds nothing to its base; having a type of its own lets a dynamic_cast show that a picked object
// leads back to its owner.
class TOwner : public TSceneTagObject {};

// Two unit cubes on the +Z axis at 5 and 10, one inside a group at 10 that is turned and lifted
// back onto the axis, and a sleeper-like cube at 20.
class PickScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        Near = Root.AddNewChild<TSceneCube>();
        Near->Position = QVector3D(0, 0, 5);
        Group = Root.AddNewChild<TSceneDummyCube>();
        Group->Position = QVector3D(0, 1, 10);
        Group->SetTurnAngle(90);
        Far = Group->AddNewChild<TSceneCube>();
        // The group's lift of 1 and this -1 cancel out, and the turn leaves Y alone, so the cube's
        // centre lands at (0, 0, 10), on the picking ray.
        Far->Position = QVector3D(0, -1, 0);
        Far->CubeDepth = 4; // runs along scene X after the group's turn
        Far->TagObject = &Owner;
        Sleeper = Root.AddNewChild<TSceneCube>();
        Sleeper->Position = QVector3D(0, 0, 20);
        Sleeper->Hint = QStringLiteral("Tie3D");
    }
    TScenePick Pick(const TPickFilter &filter = {})
    {
        return PickObject(Root, QVector3D(0, 0, 0), QVector3D(0, 0, 1), filter);
    }

    // Declared before Root and so destroyed after it, because Far keeps a plain pointer to it in
    // TagObject.
    TOwner Owner;
    TSceneDummyCube Root;
    TSceneCube *Near = nullptr;
    TSceneDummyCube *Group = nullptr;
    TSceneCube *Far = nullptr;
    TSceneCube *Sleeper = nullptr;
};


TEST_F(PickScene, NearestVisibleObjectAlongTheRay)
{
    // Near is centred at 5 with a half depth of 0.5, so the ray enters it at 5 - 0.5 = 4.5.
    TScenePick pick = Pick();
    EXPECT_EQ(pick.Object, Near);
    EXPECT_FLOAT_EQ(pick.Distance, 4.5f);
    EXPECT_FLOAT_EQ(pick.Point.z(), 4.5f);

    Near->Visible = false;
    pick = Pick();
    EXPECT_EQ(pick.Object, Far);
    EXPECT_FLOAT_EQ(pick.Distance, 9.5f); // the turned cube is 1 wide along scene Z
    EXPECT_EQ(dynamic_cast<TOwner *>(pick.Object->TagObject), &Owner);

    Group->Visible = false; // hides its subtree
    // Far's own flag is still true, but its hidden parent takes it out, which leaves the cube at
    // 20.
    EXPECT_EQ(Pick().Object, Sleeper);

    EXPECT_EQ(PickObject(Root, QVector3D(0, 0, 0), QVector3D(0, 0, -1)).Object, nullptr);
    // At x = 3 the ray misses even the widest cube: Far's depth of 4 reaches only from -2 to 2
    // along scene X.
    EXPECT_EQ(PickObject(Root, QVector3D(3, 0, 0), QVector3D(0, 0, 1)).Object, nullptr);
}

TEST_F(PickScene, FilterRules)
{
    // With both hidden, a filter that changes nothing would pick Sleeper, so a result of Near or
    // Far shows that a rule took effect.
    Near->Visible = false;
    Group->Visible = false;
    struct Case {
        const char *name;
        TPickFilter filter;
        TSceneObject *expected;
    } const cases[] = {
        {"hidden near cube forced visible",
         [this](const TSceneObject &o) { return &o == Near ? TPickRule::ForceVisible : TPickRule::Default; }, Near},
        {"hidden group forced visible, its child follows its own visibility",
         [this](const TSceneObject &o) { return &o == Group ? TPickRule::ForceVisible : TPickRule::Default; }, Far},
        {"sleepers skipped", [](const TSceneObject &o) {
             return o.Hint == QStringLiteral("Tie3D") ? TPickRule::Skip : TPickRule::Default; }, nullptr},
        {"objects without an owner pass the ray through",
         [this](const TSceneObject &o) {
             // Group has no owner either, so it must be caught before the owner check; otherwise
             // it would get PassThrough instead of being forced visible.
             if (&o == Group)
                 return TPickRule::ForceVisible;
             return o.TagObject ? TPickRule::Default : TPickRule::PassThrough;
         }, Far},
        {"an object that passes the ray through still hides nothing behind it",
         [this](const TSceneObject &o) { return &o == Sleeper ? TPickRule::PassThrough : TPickRule::Default; }, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Pick(c.filter).Object, c.expected);
    }
}

// Matched objects are set and not searched further; unmatched ones are searched; root is not tested.
TEST(SceneTreeHelpers, VisibleAndHighlightByHint)
{
    TSceneDummyCube root;
    // The root carries the searched hint too, so its unchanged flag below shows that it is left
    // out of the match.
    root.Hint = QStringLiteral("Tie3D");
    auto *a = root.AddNewChild<TSceneCube>();
    a->Hint = QStringLiteral("Tie3D");
    auto *belowMatch = a->AddNewChild<TSceneCube>();
    belowMatch->Hint = QStringLiteral("Tie3D");
    auto *group = root.AddNewChild<TSceneDummyCube>();
    auto *deep = group->AddNewChild<TSceneCube>();
    deep->Hint = QStringLiteral("Tie3D");
    auto *other = group->AddNewChild<TSceneCube>();
    other->Hint = QStringLiteral("Sep3D");

    SetVisibleByHint(root, QStringLiteral("Tie3D"), false);
    EXPECT_TRUE(root.Visible);
    EXPECT_FALSE(a->Visible);
    // Has the same hint as its parent, yet stays visible because the search stops at the matched
    // parent.
    EXPECT_TRUE(belowMatch->Visible);
    EXPECT_FALSE(deep->Visible);
    EXPECT_TRUE(other->Visible);
    EXPECT_TRUE(group->Visible);

    deep->Hint = QStringLiteral("[LTF]");
    deep->Mat().Front.Diffuse = QVector4D(1, 0.5f, 0, 1);
    SetHighlightByHint(root, QStringLiteral("[LTF]"), true);
    // Highlighting copies the diffuse colour into the emission; switching it off writes opaque
    // black, the value the untouched cube has.
    EXPECT_EQ(deep->Mat().Front.Emission, QVector4D(1, 0.5f, 0, 1));
    EXPECT_EQ(other->Mat().Front.Emission, QVector4D(0, 0, 0, 1));
    SetHighlightByHint(root, QStringLiteral("[LTF]"), false);
    EXPECT_EQ(deep->Mat().Front.Emission, QVector4D(0, 0, 0, 1));
}

// Detail distance: positive shows only nearer than t, negative only at |t| or farther; an object
// with a distance is not looked into; one without is.
TEST(SceneTreeHelpers, DetailVisibilityByCameraDistance)
{
    struct Case {
        float tagFloat;
        // The object is exactly 5 away, so 5 hides it (5 is not nearer than 5) and -5 shows it (5
        // is far enough); the 0.001 steps check the other side of each limit.
        bool visible;
    } const cases[] = {{5, false}, {5.001f, true}, {-5, true}, {-5.001f, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tagFloat);
        TSceneDummyCube root;
        root.Position = QVector3D(1, 0, 0);
        auto *group = root.AddNewChild<TSceneDummyCube>();
        group->Position = QVector3D(2, 0, 0);
        auto *object = group->AddNewChild<TSceneCube>(); // at scene (3, 4, 0): 5 from the origin
        object->Position = QVector3D(0, 4, 0);
        object->TagFloat = c.tagFloat;
        auto *inside = object->AddNewChild<TSceneCube>();
        // At 5 units a limit of 1 would hide this cube if it were visited, so its staying visible
        // shows that the walk stopped above it.
        inside->TagFloat = 1;
        inside->Visible = true;
        UpdateDetailVisibility(root, QVector3D(0, 0, 0));
        EXPECT_EQ(object->Visible, c.visible);
        EXPECT_TRUE(group->Visible);
        EXPECT_TRUE(inside->Visible); // not visited below an object with a distance
    }
}

TEST(SceneTreeHelpers, OwnershipAndRecursiveBounds)
{
    TSceneDummyCube root;
    auto *a = root.AddNewChild<TSceneCube>();
    a->Position = QVector3D(-2, 0, 0);
    auto *b = root.AddNewChild<TSceneCube>();
    b->Position = QVector3D(3, 0, 0);
    // This cube's centre is at scene (3, 5, 0), so it alone raises the top of the bounds to 5.5.
    b->AddNewChild<TSceneCube>()->Position = QVector3D(0, 5, 0);
    EXPECT_EQ(root.ChildCount(), 2);
    EXPECT_EQ(b->Child(0)->Parent(), b);

    TSceneBounds all = AbsoluteBoundsRecursive(root);
    EXPECT_EQ(all.Min, QVector3D(-2.5f, -0.5f, -0.5f));
    EXPECT_EQ(all.Max, QVector3D(3.5f, 5.5f, 0.5f));
    // With the visible-only argument, hiding b drops its child as well, and only a is left, from
    // -2.5 to -1.5 along X. The root sits at 0, so a maximum of -1.5 also shows that it adds no
    // extent of its own.
    b->Visible = false;
    all = AbsoluteBoundsRecursive(root, true);
    EXPECT_EQ(all.Max, QVector3D(-1.5f, 0.5f, 0.5f));

    // Ownership moves out to the caller and the parent link is cleared; a second take finds no
    // such child and gives null.
    std::unique_ptr<TSceneObject> taken = root.TakeChild(a);
    ASSERT_EQ(taken.get(), a);
    EXPECT_EQ(a->Parent(), nullptr);
    EXPECT_EQ(root.ChildCount(), 1);
    EXPECT_EQ(root.TakeChild(a), nullptr);
    b->AddChild(std::move(taken));
    EXPECT_EQ(a->Parent(), b);
    // By now a belongs to b, so both go with this call and neither pointer may be used afterwards.
    root.DeleteChildren();
    EXPECT_EQ(root.ChildCount(), 0);
}

} // namespace Scene3dTreeTest

// The scene layer counts changes of what a frame shows: a flag set to another value and a highlight
// switched count once each; setting the value an object already has, or a highlight it already shows,
// does not count.
TEST(SceneTreeHelpers, StateGenerationCountsRealChangesOnly)
{
    TSceneDummyCube root;
    auto *tie = root.AddNewChild<TSceneCube>();
    tie->Hint = QStringLiteral("Tie3D");
    // The highlight takes this red as its emission, which differs from the unlit black, so
    // switching it is a real change.
    tie->Mat().Front.Diffuse = QVector4D(1, 0, 0, 1);
    struct Case {
        const char *name;
        std::function<void()> change;
        uint64_t counted;
    };
    // The steps run in order on one tree and each relies on the state left by those before it, so
    // they can't be reordered. For example, the copied flag counts 0 because the step that shows
    // the object by hint has made both flags true again.
    const Case cases[] = {
        {"hide", [&] { tie->Visible = false; }, 1},
        {"hide again", [&] { tie->Visible = false; }, 0},
        {"by hint, already hidden", [&] { SetVisibleByHint(root, QStringLiteral("Tie3D"), false); }, 0},
        {"by hint, shown", [&] { SetVisibleByHint(root, QStringLiteral("Tie3D"), true); }, 1},
        {"highlight on", [&] { SetHighlightByHint(root, QStringLiteral("Tie3D"), true); }, 1},
        {"highlight on again", [&] { SetHighlightByHint(root, QStringLiteral("Tie3D"), true); }, 0},
        {"highlight off", [&] { SetHighlightByHint(root, QStringLiteral("Tie3D"), false); }, 1},
        {"copied flag", [&] { root.Visible = tie->Visible; }, 0},
        {"announced", [] { NoteSceneStateChanged(); }, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Only the difference is checked, as the counter is shared and building the tree may
        // already have moved it.
        const uint64_t before = SceneStateGeneration();
        c.change();
        EXPECT_EQ(SceneStateGeneration() - before, c.counted);
    }
}
