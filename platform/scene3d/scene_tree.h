#pragma once
/** @file scene_tree.h Operations on a whole scene tree: visibility and highlight by hint, detail
 *  visibility by camera distance, bounds and CPU ray picking.
 *
 *  "Scene frame" below is the frame the topmost ancestor of an object is placed in: the frame of
 *  AbsoluteMatrix and AbsolutePosition, and of the camera. */
#include <cstdint>
#include <functional>
#include <vector>

#include <QString>
#include <QVector3D>

#include "platform/scene3d/scene_object.h"

/** Sets Visible of every object below root whose Hint equals the text; the search does not go
 *  below an object that matched, and root itself is not tested. */
void SetVisibleByHint(TSceneObject &root, const QString &hint, bool visible);

/** Sets the front emission colour of every object below root whose Hint equals the text to its
 *  diffuse colour (on) or to black (off). Objects without colours (dummy cubes) are walked through;
 *  the search does not go below an object that matched. */
void SetHighlightByHint(TSceneObject &root, const QString &hint, bool on);

/** Shows or hides objects by their detail distance TagFloat t: for every child of root with t ≠ 0,
 *  with d the distance from the camera to the child's origin (scene frame, scene units), Visible
 *  becomes d < t when t > 0 and d ≥ |t| when t < 0; its children are not visited. A child with
 *  t = 0 keeps its visibility and its children are visited the same way. */
void UpdateDetailVisibility(TSceneObject &root, const QVector3D &cameraPosition);

/** UpdateDetailVisibility for a camera that moves every frame, with the same result: the objects
 *  with a detail distance are listed once with their scene-frame origins, and the list is built again
 *  only when the root differs or SceneStructureGeneration moved on (a child added or removed, an
 *  object placed, a detail distance set). A frame then only measures distances over the flat list,
 *  and while no one else changed any visibility (SceneStateGeneration) it only writes the objects
 *  whose visibility flips. */
class TSceneDetailVisibility {
public:
    void Update(TSceneObject &root, const QVector3D &cameraPosition);
    /** Forgets the list, so that the next Update builds it again. */
    void Reset();
    /** Returns how many times the list was built, for tests and benchmarks. */
    int Builds() const { return FBuilds; }
    /** Returns the number of objects on the list. */
    int Count() const { return int(FEntries.size()); }

private:
    struct TEntry {
        float X, Y, Z;          ///< origin in the scene frame
        float Distance;         ///< TagFloat
    };
    void Build(TSceneObject &root);

    std::vector<TEntry> FEntries;
    std::vector<TSceneObject *> FObjects; ///< beside FEntries, index for index
    std::vector<uint8_t> FShown;          ///< the visibility last written, index for index
    const TSceneObject *FRoot = nullptr;
    uint64_t FStructure = 0;  ///< SceneStructureGeneration the list was built at
    uint64_t FState = 0;      ///< SceneStateGeneration after the last Update
    bool FValid = false;
    bool FShownKnown = false; ///< FShown matches the objects (nobody changed visibility since)
    int FBuilds = 0;
};

/** Returns the box around an object's own geometry in the scene frame. */
TSceneBounds AbsoluteBounds(const TSceneObject &object);
/** Returns the box around an object and its whole subtree in the scene frame; with visibleOnly,
 *  hidden objects and their subtrees are left out. */
TSceneBounds AbsoluteBoundsRecursive(const TSceneObject &object, bool visibleOnly = false);

/** What the pick filter says about one object. */
enum class TPickRule {
    Default,      ///< as the object's Visible says (a hidden object hides its subtree)
    Skip,         ///< neither the object nor its subtree can be hit
    ForceVisible, ///< taken as visible for this pick (its children still follow their own rules)
    PassThrough,  ///< the object itself cannot be hit, its visible subtree can
};
using TPickFilter = std::function<TPickRule(const TSceneObject &)>;

/** The nearest hit of a pick ray. */
struct TScenePick {
    TSceneObject *Object = nullptr; ///< nullptr when nothing was hit
    float Distance = 0;             ///< along the ray, in units of the ray's direction length
    QVector3D Point;                ///< in the scene frame
};

/** Casts a ray (origin and direction in the scene frame) against the triangles of root and every
 *  object below it that is visible and allowed by the filter, from both sides, and returns the
 *  nearest hit at a distance of 0 or more. A hidden ancestor of root is not looked at. */
TScenePick PickObject(TSceneObject &root, const QVector3D &origin, const QVector3D &direction,
                      const TPickFilter &filter = {});
