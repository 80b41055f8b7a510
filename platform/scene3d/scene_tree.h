#pragma once
/** @file scene_tree.h Operations on a whole scene tree: visibility and highlight by hint, detail
 *  visibility by camera distance, bounds and CPU ray picking.
 *
 *  "Scene frame" below is the frame the topmost ancestor of an object is placed in: the frame of
 *  AbsoluteMatrix and AbsolutePosition, and of the camera. */
#include <functional>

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
