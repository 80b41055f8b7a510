/** @file scene_tree.cpp Hint, detail and bounds walks over the scene tree, and CPU ray picking. */
#include "platform/scene3d/scene_tree.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace SceneTreeImpl {

// Calls found(object, scene-frame origin) for every object the detail rule looks at.
template <class Found>
void DetailWalk(TSceneObject &parent, const QMatrix4x4 &parentMatrix, const Found &found)
{
    // A child with its own detail distance ends the descent, so detail objects nested below it are
    // not reported. Position is in the parent's frame, hence it is mapped by the parent's matrix
    // and not the child's.
    for (const auto &child : parent.Children()) {
        if (child->TagFloat != 0)
            found(*child, parentMatrix.map(child->Position));
        else if (child->ChildCount() > 0)
            DetailWalk(*child, parentMatrix * child->LocalMatrix(), found);
    }
}

// Whether an object at p with detail distance t is shown from the camera.
inline bool DetailShown(float px, float py, float pz, float t, const QVector3D &camera)
{
    const double dx = double(px) - camera.x(), dy = double(py) - camera.y(), dz = double(pz) - camera.z();
    const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
    // With t = 50 an object shows at 49.9 and hides at 50; with t = -50 it hides at 49.9 and shows
    // at 50. Two objects at one origin with opposite distances therefore swap without a gap or an
    // overlap.
    return t > 0 ? d < t : d >= -double(t);
}

// The matrix passed in already takes the object's own frame to the target frame, so each step down
// multiplies only the child's local matrix onto it.
void BoundsWalk(const TSceneObject &object, const QMatrix4x4 &matrix, bool visibleOnly, TSceneBounds &bounds)
{
    if (visibleOnly && !object.Visible)
        return;
    bounds.Include(object.LocalBounds().Transformed(matrix));
    for (const auto &child : object.Children())
        BoundsWalk(*child, matrix * child->LocalMatrix(), visibleOnly, bounds);
}

// Shared by the whole walk: BestT starts at infinity and only shrinks, so later objects are tested
// against the nearest hit so far. Distance and Point in Best stay unset until PickObject fills
// them in.
struct TPickState {
    QVector3D Origin;
    QVector3D Direction;
    const TPickFilter *Filter;
    TScenePick Best;
    float BestT = std::numeric_limits<float>::infinity();
};

// Slab test of a ray against a box (grown a little so that flat boxes can be hit): whether the ray
// passes through it between parameter 0 and maxT.
bool RayHitsBox(const QVector3D &o, const QVector3D &d, const TSceneBounds &box, float maxT)
{
    // Starting at 0 drops boxes behind the origin, and starting at maxT drops boxes beyond the
    // nearest hit already found.
    float tNear = 0, tFar = maxT;
    for (int axis = 0; axis < 3; ++axis) {
        const float lo = box.Min[axis] - 1e-5f, hi = box.Max[axis] + 1e-5f;
        // A ray parallel to this slab has no usable crossing parameters; it either lies between
        // the two planes all along or misses the box.
        if (std::abs(d[axis]) < 1e-12f) {
            if (o[axis] < lo || o[axis] > hi)
                return false;
            continue;
        }
        float t0 = (lo - o[axis]) / d[axis], t1 = (hi - o[axis]) / d[axis];
        if (t0 > t1)
            std::swap(t0, t1);
        tNear = std::max(tNear, t0);
        tFar = std::min(tFar, t1);
        // The ray must be inside all slabs at once: if x gives 2..5 and y gives 6..8, tNear is 6
        // and tFar is 5, a miss.
        if (tNear > tFar)
            return false;
    }
    return true;
}

// Möller–Trumbore, both faces; returns the ray parameter or a negative value.
float RayTriangle(const QVector3D &o, const QVector3D &d, const QVector3D &a, const QVector3D &b, const QVector3D &c)
{
    const QVector3D e1 = b - a, e2 = c - a;
    const QVector3D p = QVector3D::crossProduct(d, e2);
    const float det = QVector3D::dotProduct(e1, p);
    // The ray runs parallel to the triangle's plane, or the triangle has no area. Testing the
    // absolute value lets both facings through.
    if (std::abs(det) < 1e-14f)
        return -1;
    const float inv = 1.0f / det;
    const QVector3D s = o - a;
    const float u = QVector3D::dotProduct(s, p) * inv;
    if (u < 0 || u > 1)
        return -1;
    const QVector3D q = QVector3D::crossProduct(s, e1);
    const float v = QVector3D::dotProduct(d, q) * inv;
    if (v < 0 || u + v > 1)
        return -1;
    // This is negative when the triangle lies behind the origin, so the caller's t >= 0 test drops
    // such hits together with the -1 misses.
    return QVector3D::dotProduct(e2, q) * inv;
}

void TestObject(TSceneObject &object, const QMatrix4x4 &matrix, TPickState &state)
{
    const TSceneBounds bounds = object.LocalBounds();
    // An object with empty bounds cannot be hit, and its mesh is not built. LocalBounds must
    // enclose what BuildMesh produces, or hits are lost.
    if (!bounds.Valid)
        return;
    bool invertible = false;
    const QMatrix4x4 inverse = matrix.inverted(&invertible);
    if (!invertible)
        return;
    // An affine map keeps the ray parameter: origin + t·direction maps to localOrigin + t·localDirection.
    const QVector3D o = inverse.map(state.Origin);
    // The local direction must stay unnormalised, or parameters from differently scaled objects
    // could not be compared. Under a scale of 2, direction (0, 0, 1) becomes (0, 0, 0.5): a
    // surface at scene z = 10 is at local z = 5, and t is 10 in both frames.
    const QVector3D d = inverse.mapVector(state.Direction);
    if (!RayHitsBox(o, d, bounds, state.BestT))
        return;
    TMeshData mesh;
    object.BuildMesh(mesh);
    for (std::size_t i = 0; i + 2 < mesh.Positions.size(); i += 3) {
        const float t = RayTriangle(o, d, mesh.Positions[i], mesh.Positions[i + 1], mesh.Positions[i + 2]);
        // The strict comparison keeps the first object in walk order when two are hit at the same
        // distance.
        if (t >= 0 && t < state.BestT) {
            state.BestT = t;
            state.Best.Object = &object;
        }
    }
}

void PickWalk(TSceneObject &object, const QMatrix4x4 &matrix, TPickState &state)
{
    // An empty std::function tests false, so a pick without a filter treats every object as
    // Default.
    const TPickRule rule = *state.Filter ? (*state.Filter)(object) : TPickRule::Default;
    if (rule == TPickRule::Skip)
        return;
    // PassThrough does not override visibility: a hidden object with that rule still ends the walk
    // into its subtree.
    if (rule != TPickRule::ForceVisible && !object.Visible)
        return;
    if (rule != TPickRule::PassThrough)
        TestObject(object, matrix, state);
    for (const auto &child : object.Children())
        PickWalk(*child, matrix * child->LocalMatrix(), state);
}

} // namespace SceneTreeImpl

void SetVisibleByHint(TSceneObject &root, const QString &hint, bool visible)
{
    for (const auto &child : root.Children()) {
        if (child->Hint == hint)
            child->Visible = visible;
        else if (child->ChildCount() > 0)
            SetVisibleByHint(*child, hint, visible);
    }
}

void SetHighlightByHint(TSceneObject &root, const QString &hint, bool on)
{
    for (const auto &child : root.Children()) {
        TSceneObjectMaterial *material = child->Material();
        // An object without a material goes to the other branch even when its hint matches, so its
        // children are still searched.
        if (material && child->Hint == hint) {
            const QVector4D emission = on ? material->Front.Diffuse : QVector4D(0, 0, 0, 1);
            // Writing and notifying only on a real difference keeps repeated calls from advancing
            // the scene state for nothing.
            if (material->Front.Emission != emission) {
                material->Front.Emission = emission;
                NoteSceneStateChanged();
            }
        }
        else if (child->ChildCount() > 0)
            SetHighlightByHint(*child, hint, on);
    }
}

void UpdateDetailVisibility(TSceneObject &root, const QVector3D &cameraPosition)
{
    SceneTreeImpl::DetailWalk(root, root.AbsoluteMatrix(), [&](TSceneObject &object, const QVector3D &p) {
        object.Visible = SceneTreeImpl::DetailShown(p.x(), p.y(), p.z(), object.TagFloat, cameraPosition);
    });
}

// Clearing FValid is enough to force a rebuild; FBuilds is kept, so the count runs on across
// resets.
void TSceneDetailVisibility::Reset()
{
    FValid = false;
    FShownKnown = false;
    FRoot = nullptr;
    FEntries.clear();
    FObjects.clear();
    FShown.clear();
}

void TSceneDetailVisibility::Build(TSceneObject &root)
{
    FEntries.clear();
    FObjects.clear();
    FStructure = SceneStructureGeneration();
    SceneTreeImpl::DetailWalk(root, root.AbsoluteMatrix(), [this](TSceneObject &object, const QVector3D &p) {
        FEntries.push_back({p.x(), p.y(), p.z(), object.TagFloat});
        FObjects.push_back(&object);
    });
    // The zeros are placeholders, not known visibility. FShownKnown = false makes the next Update
    // write every object before the flags are compared.
    FShown.assign(FEntries.size(), 0);
    FRoot = &root;
    FValid = true;
    FShownKnown = false;
    ++FBuilds;
}

void TSceneDetailVisibility::Update(TSceneObject &root, const QVector3D &cameraPosition)
{
    // This has to come before any use of FObjects, which holds plain pointers: removing a child
    // moves the structure generation on, so the list is replaced before a stale entry is reached.
    if (!FValid || FRoot != &root || FStructure != SceneStructureGeneration())
        Build(root);
    // Visibility changed by anyone else since the last update: every object is written once more,
    // as the full walk would, and the flags remembered from then on.
    if (FShownKnown && FState != SceneStateGeneration())
        FShownKnown = false;
    const std::size_t n = FEntries.size();
    const TEntry *entries = FEntries.data();
    uint8_t *shown = FShown.data();
    if (FShownKnown) {
        for (std::size_t i = 0; i < n; ++i) {
            const TEntry &e = entries[i];
            const uint8_t visible = SceneTreeImpl::DetailShown(e.X, e.Y, e.Z, e.Distance, cameraPosition);
            if (visible != shown[i]) {
                shown[i] = visible;
                FObjects[i]->Visible = visible != 0;
            }
        }
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            const TEntry &e = entries[i];
            shown[i] = SceneTreeImpl::DetailShown(e.X, e.Y, e.Z, e.Distance, cameraPosition);
            FObjects[i]->Visible = shown[i] != 0;
        }
        FShownKnown = true;
    }
    // Read after the writes above, so that any change of state they cause is not taken for someone
    // else's on the next call.
    FState = SceneStateGeneration();
}

TSceneBounds AbsoluteBounds(const TSceneObject &object)
{
    return object.LocalBounds().Transformed(object.AbsoluteMatrix());
}

TSceneBounds AbsoluteBoundsRecursive(const TSceneObject &object, bool visibleOnly)
{
    TSceneBounds bounds;
    // The walk starts at the object itself, so with visibleOnly a hidden ancestor does not empty
    // the result.
    SceneTreeImpl::BoundsWalk(object, object.AbsoluteMatrix(), visibleOnly, bounds);
    return bounds;
}

TScenePick PickObject(TSceneObject &root, const QVector3D &origin, const QVector3D &direction,
                      const TPickFilter &filter)
{
    SceneTreeImpl::TPickState state{origin, direction, &filter, {}};
    // A zero direction describes no ray, so the walk is skipped and the returned pick has no
    // object.
    if (direction.lengthSquared() > 0)
        SceneTreeImpl::PickWalk(root, root.AbsoluteMatrix(), state);
    if (state.Best.Object) {
        // BestT counts direction lengths: with a direction of length 2, a hit 10 units away has
        // Distance 5, and origin + direction × 5 is the point.
        state.Best.Distance = state.BestT;
        state.Best.Point = origin + direction * state.BestT;
    }
    return state.Best;
}
