#pragma once
/** @file scene_tree.h What the 3D viewer does with the scene tree beyond the scene layer's walks: the
 *  library materials it starts with and their per-scale copies, the detail update before a frame, and
 *  which object a click in the scene may pick. */
#include <QList>
#include <QString>
#include <QVector3D>

#include "platform/scene3d/scene_tree.h"

class TRail;
class TSceneMaterialLibrary;
class TSceneObject;

/** Names of the library materials the viewer starts with. */
extern const QString BallastMaterialName; ///< "Gravel_Light_Grey", the ballast of plain track

/** Fills an empty library with the viewer's library materials (gravel, bricks, grass, stone wall,
 *  asphalt, gravel with sleepers), their texture pictures drawn in code. A material's Tag is its
 *  reference scale × 100 (12000 for scale 120), 0 when it has none. */
void MakeViewerLibraryMaterials(TSceneMaterialLibrary &library);

/** Adds one copy of the library material `name` to `work` per scale, in order, named name + "_" + n
 *  (n from 1) with Tag = Round(scale × 100), its texture scale divided by
 *  (library tag / work tag) × (pixelsPerInch / 96) so that its grain has the same size in every
 *  model scale. Nothing happens when the library has no material of that name; a scale whose tag
 *  rounds to 0 or is not a number is left out (the division would fail). The ballast gets its own
 *  mapping planes (S (1, −1, 1), T (1, 1, −1)). */
void CreateScaledMaterials(const TSceneMaterialLibrary &library, TSceneMaterialLibrary &work, const QString &name,
                           const QList<double> &scales, double pixelsPerInch);

/** Updates the detail visibility of the layout root for the camera before a frame is drawn; `detail`
 *  is the view's own list of detail objects, kept from frame to frame. */
void BeforeRenderDetail(TSceneDetailVisibility &detail, TSceneObject &layoutRoot, const QVector3D &cameraPosition);

/** Returns the pick filter of a click in the running simulation: direct children of the layout root
 *  without an owner count only when their hint contains "Cpl"; hidden locomotive body proxies
 *  ("<LBD>") count as visible; with sleepers shown, sleepers ("Tie3D") are looked through. The scene
 *  itself is not changed, so what is hidden stays hidden. */
TPickFilter ViewerPickFilter(const TSceneObject &layoutRoot, bool sleepersShown);

/** Returns the piece a picked object operates: with a parent that is a dummy cube, a revolution solid
 *  or a cylinder, the piece attached to the parent, else the one attached to the object; none when
 *  neither has a piece or the piece is the hidden carrier of a vehicle. */
TRail *PickedPiece(const TSceneObject *picked);
