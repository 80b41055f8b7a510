#pragma once
/** @file toolbar_parts.h Parts shared by the toolbar icons (pages, octagons with "H", magnifiers, the
 *  curved arrow) and the builders of the single icons. For the toolbar icon files only. */
#include "icons/icon_builder.h"

namespace ToolbarParts {

constexpr uint32_t Black = OpaqueARGB(0, 0, 0);
constexpr uint32_t White = OpaqueARGB(255, 255, 255);
constexpr uint32_t PageFill = OpaqueARGB(240, 240, 255);
constexpr uint32_t FoldGrey = OpaqueARGB(127, 127, 127);
constexpr uint32_t Yellow = OpaqueARGB(245, 230, 80);
constexpr uint32_t Navy = OpaqueARGB(0, 0, 128);
constexpr uint32_t HeightRed = OpaqueARGB(240, 32, 32);
constexpr uint32_t LensBlue = OpaqueARGB(64, 64, 200);

/** Makes two shapes: a page with its top-right corner cut off (polygon, fill PageFill) and the fold
 *  line (polyline, FoldGrey). */
void Page(TIconMaker &m, float x, float y, float w, float h, float fold);
/** Returns the corners of a regular octagon with flat top and bottom. */
TPointsArray Octagon(float cx, float cy, float r);
/** Makes three white polylines: the uprights (width 0.075) and bar (width 0.05) of an "H". */
void LetterH(TIconMaker &m, float cx, float cy, float halfWidth, float halfHeight);
/** Makes three shapes: a lens of diameter d at (x, y) with the gradient of "ZoomIn", its highlight arc
 *  and the black handle (width 0.1) to the lower right. */
void Magnifier(TIconMaker &m, float x, float y, float d, float highlightWidth);
/** Makes the two arcs of the black curved arrow of "Open", its head pointing down to the right. */
void CurvedArrow(TIconMaker &m);

TIconShapeSet New();
TIconShapeSet Open();
TIconShapeSet Save();
TIconShapeSet Print();
TIconShapeSet PrintPreview();
TIconShapeSet NewStartPoint();
TIconShapeSet NextFreeJP();
TIconShapeSet Repeat();
TIconShapeSet Undo();
TIconShapeSet Copy();
TIconShapeSet Paste();
TIconShapeSet Delete();
TIconShapeSet Cut();
TIconShapeSet ZoomIn();
TIconShapeSet ZoomOut();
TIconShapeSet ZoomToFit();
TIconShapeSet Zoom1to1();
TIconShapeSet BackgndImage();
TIconShapeSet Layers();
TIconShapeSet ShowTrackHeights();
TIconShapeSet HeightUp();
TIconShapeSet HeightDown();
TIconShapeSet NumericHeights();

TIconShapeSet Bridge();
TIconShapeSet Tunnel();
TIconShapeSet TrackColor();
TIconShapeSet Icon3D();
TIconShapeSet Toolbox();
TIconShapeSet Roulette();
TIconShapeSet MousePtr();
TIconShapeSet StatusMagnifier();
TIconShapeSet Lock();
TIconShapeSet StatusHeight();
TIconShapeSet StatusPoint();
TIconShapeSet Close();
TIconShapeSet Axes();
TIconShapeSet Snapshot();
TIconShapeSet ShowTerrain();
TIconShapeSet ShowWireframe();
TIconShapeSet HideTerrain();
TIconShapeSet Center();
TIconShapeSet CameraMode();
TIconShapeSet Portrait();
TIconShapeSet Landscape();
/** The four-page icons: for each page (top left, top right, bottom left, bottom right) a ticked green
 *  disc when included is set, a grey disc with a minus stroke otherwise. */
TIconShapeSet PagesIcon(const bool included[4]);

} // namespace ToolbarParts
