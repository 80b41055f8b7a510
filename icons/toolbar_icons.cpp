/*
 * Fills the two tool bar icon lists from one table. Each table entry has a name and a function
 * that makes the normal icon; many also have a twin name and a function that recolours a copy of
 * that icon into its disabled look. BuildToolbarIcons walks the table, makes the normal icon first
 * and hands it to the twin function. The colours are copied into the shapes, so BtnFaceARGB must
 * be set before the build, and a later colour change shows only after another build.
 */
#include "icons/toolbar_icons.h"

#include <functional>

#include "icons/icon_shapes.h"
#include "icons/toolbar_parts.h"

// The disabled looks: each is its twin of ToolbarIcons with the colours of a greyed-out button, built
// from BtnShadowARGB, GreyARGB and BtnFaceARGB as they are when the lists are built.
namespace ToolbarTwinsImpl {

// Changes the colour and turns the outline on; width, caps, join and dash style stay those of the
// normal icon.
void Stroke(TIconShape &s, uint32_t pen)
{
    s.Outline = true;
    s.PenColor = pen;
}

// GradientFill is cleared because a shape with a gradient would otherwise go on blending towards
// its old FillColor2.
void Solid(TIconShape &s, uint32_t pen, uint32_t fill)
{
    Stroke(s, pen);
    s.Filled = true;
    s.GradientFill = false;
    s.FillColor = fill;
}

// Leaves the outline flag and the pen as they were, so a shape that was stroked in the normal icon
// keeps its stroke and its colour unless the caller changes them.
void FillOnly(TIconShape &s, uint32_t fill)
{
    s.Filled = true;
    s.GradientFill = false;
    s.FillColor = fill;
}

// A polygon's outline as a one-pixel polyline whose last point meets its first.
TIconShape ClosedOutline(const TIconShape &polygon, uint32_t pen)
{
    TIconShape s = polygon;
    s.Kind = IconPolyline;
    // The polygon must have at least one point. With relative points the offsets are summed to
    // find where the outline ends: (0.25, 0.25), then offsets (0.5, 0) and (0, 0.5), end at (0.75,
    // 0.75).
    TIconPoint last = s.Points.front();
    if (!s.Absolute)
        for (size_t i = 1; i < s.Points.size(); ++i)
            last = {last.X + s.Points[i].X, last.Y + s.Points[i].Y};
    else
        last = s.Points.back();
    const TIconPoint first = s.Points.front();
    // The closing point follows the shape's own convention: the first point itself when absolute,
    // otherwise the offset back to it, (-0.5, -0.5) in the example above.
    s.Points.push_back(s.Absolute ? first : TIconPoint{first.X - last.X, first.Y - last.Y});
    s.Filled = false;
    s.PenWidth = 1;
    // Without this the width of 1 would be multiplied by the drawing's scale and cover the whole
    // icon.
    s.ScalePenWidth = false;
    Stroke(s, pen);
    return s;
}

// Like the other twin functions, this takes its icon by value, so the entry in ToolbarIcons keeps
// its colours. Shapes are addressed by position without a bounds check: when shapes of the normal
// icon are added, removed or reordered, its twin function must follow.
TIconShapeSet New(TIconShapeSet icon)
{
    Solid(icon[0], BtnShadowARGB, BtnFaceARGB);
    Stroke(icon[1], BtnShadowARGB);
    return icon;
}

TIconShapeSet Open(TIconShapeSet icon)
{
    Solid(icon[0], BtnShadowARGB, BtnFaceARGB);
    Solid(icon[1], BtnShadowARGB, BtnFaceARGB);
    Stroke(icon[2], BtnShadowARGB);
    Stroke(icon[3], BtnShadowARGB);
    return icon;
}

TIconShapeSet Save(TIconShapeSet icon)
{
    Solid(icon[0], BtnShadowARGB, GreyARGB);
    Solid(icon[1], GreyARGB, BtnFaceARGB);
    FillOnly(icon[2], BtnFaceARGB);
    FillOnly(icon[3], BtnShadowARGB);
    return icon;
}

TIconShapeSet Print(TIconShapeSet icon)
{
    Solid(icon[0], BtnShadowARGB, BtnFaceARGB);
    Stroke(icon[1], BtnShadowARGB);
    // Only the fill is dropped here; the shape is still stroked in the shadow colour.
    icon[1].Filled = false;
    Stroke(icon[2], BtnShadowARGB);
    icon[2].Filled = false;
    Solid(icon[3], BtnShadowARGB, BtnFaceARGB);
    Stroke(icon[4], BtnShadowARGB);
    // A width above 0 replaces the pen's; 0 would carry on with the width of the shapes before it.
    icon[4].PenWidth = 0.01f;
    Stroke(icon[5], BtnShadowARGB);
    Solid(icon[6], BtnShadowARGB, BtnShadowARGB);
    return icon;
}

TIconShapeSet PrintPreview(TIconShapeSet icon)
{
    Solid(icon[0], BtnShadowARGB, BtnFaceARGB);
    Stroke(icon[1], BtnShadowARGB);
    Solid(icon[2], BtnShadowARGB, BtnFaceARGB);
    icon.erase(icon.begin() + 3); // no highlight on a disabled lens
    // After the erase, index 3 is the shape that was at index 4 in the normal icon.
    Stroke(icon[3], GreyARGB);
    return icon;
}

// Recolours however many shapes the icon has, so one function serves the start point and both
// free-join icons.
TIconShapeSet Arrowheads(TIconShapeSet icon)
{
    for (TIconShape &s : icon)
        Solid(s, BtnShadowARGB, BtnFaceARGB);
    return icon;
}

// Fills are not touched, so this suits icons whose look comes from their strokes; a filled shape
// would keep its normal fill colour.
TIconShapeSet AllGrey(TIconShapeSet icon)
{
    for (TIconShape &s : icon)
        Stroke(s, GreyARGB);
    return icon;
}

TIconShapeSet Copy(TIconShapeSet icon)
{
    Solid(icon[0], BtnShadowARGB, BtnFaceARGB);
    Stroke(icon[1], BtnShadowARGB);
    Solid(icon[2], BtnShadowARGB, BtnFaceARGB);
    Stroke(icon[3], BtnShadowARGB);
    return icon;
}

TIconShapeSet Paste(TIconShapeSet icon)
{
    for (int i = 0; i < 3; ++i)
        Solid(icon[size_t(i)], BtnShadowARGB, BtnFaceARGB);
    Stroke(icon[3], BtnShadowARGB);
    return icon;
}

TIconShapeSet Cut(TIconShapeSet icon)
{
    Stroke(icon[0], GreyARGB);
    Stroke(icon[1], GreyARGB);
    Solid(icon[2], GreyARGB, BtnFaceARGB);
    Solid(icon[3], GreyARGB, BtnFaceARGB);
    // Only the fill changes here, unlike the two shapes before it, whose pens turn grey as well.
    FillOnly(icon[4], BtnFaceARGB);
    return icon;
}

// "ZoomIn" and "ZoomOut": an empty lens without highlight, handle and sign grey.
TIconShapeSet Zoom(TIconShapeSet icon)
{
    Stroke(icon[0], BtnShadowARGB);
    icon[0].Filled = false;
    icon.erase(icon.begin() + 1);
    // The erase moved the remaining shapes down by one, so this loop starts with the normal icon's
    // shape 2. It runs to the end because the two icons may differ in their number of shapes.
    for (size_t i = 1; i < icon.size(); ++i)
        Stroke(icon[i], GreyARGB);
    return icon;
}

TIconShapeSet ZoomToFit(TIconShapeSet icon)
{
    Stroke(icon[0], BtnShadowARGB);
    icon[0].Filled = false;
    // Pen and fill swap their usual roles here: grey areas edged in the button-face colour.
    for (size_t i = 1; i < icon.size(); ++i)
        Solid(icon[i], BtnFaceARGB, GreyARGB);
    return icon;
}

TIconShapeSet Zoom1to1(TIconShapeSet icon)
{
    Stroke(icon[0], BtnShadowARGB);
    icon[0].Filled = false;
    Stroke(icon[1], BtnShadowARGB);
    Stroke(icon[2], BtnShadowARGB);
    // Pen and fill share one colour, so these shapes come out as solid marks without a visible
    // edge.
    Solid(icon[3], BtnShadowARGB, BtnShadowARGB);
    Solid(icon[4], BtnShadowARGB, BtnShadowARGB);
    return icon;
}

TIconShapeSet BackgndImage(TIconShapeSet icon)
{
    Solid(icon[0], BtnShadowARGB, BtnFaceARGB);
    FillOnly(icon[1], GreyARGB);
    Stroke(icon[2], BtnShadowARGB);
    Stroke(icon[3], BtnShadowARGB);
    return icon;
}

// Each slab is a top, a side and a front: the tops become outlined faces, the rest grey.
TIconShapeSet Layers(TIconShapeSet icon)
{
    for (size_t i = 0; i < icon.size(); ++i) {
        // Shapes 0, 3, 6 and so on are the tops; the icon must keep its shapes in groups of three,
        // in that order.
        if (i % 3 == 0)
            Solid(icon[i], BtnShadowARGB, BtnFaceARGB);
        else
            FillOnly(icon[i], GreyARGB);
    }
    return icon;
}

// The triangle and the octagon as closed one-pixel outlines, then the "H" in the strokes of its twin.
TIconShapeSet Height(TIconShapeSet icon)
{
    TIconShapeSet out;
    // Shapes are drawn first to last, so shape 1 now lies beneath shape 0, the reverse of the
    // normal icon. Both end up unfilled, and the remaining shapes follow in their old order.
    out.push_back(ClosedOutline(icon[1], BtnShadowARGB));
    out.push_back(ClosedOutline(icon[0], BtnShadowARGB));
    for (size_t i = 2; i < icon.size(); ++i) {
        Stroke(icon[i], BtnShadowARGB);
        out.push_back(icon[i]);
    }
    return out;
}

TIconShapeSet Roulette(TIconShapeSet icon)
{
    // All shapes get the shadow-coloured outline first; the fills below add to it. Shape 4 and
    // those after 6 keep the fill settings of the normal icon.
    for (TIconShape &s : icon)
        Stroke(s, BtnShadowARGB);
    FillOnly(icon[0], BtnFaceARGB);
    FillOnly(icon[1], BtnFaceARGB);
    FillOnly(icon[2], BtnFaceARGB);
    FillOnly(icon[3], GreyARGB);
    FillOnly(icon[5], GreyARGB);
    FillOnly(icon[6], BtnFaceARGB);
    return icon;
}

// The terrain icons: the slab grey, hills and mound as unfilled outlines, a little further right.
TIconShapeSet Terrain(TIconShapeSet icon)
{
    // The shift is in icon units, so it grows with the glyph: 0.025 is 0.4 pixel at scale 16 and
    // 0.8 at scale 32.
    icon = ShiftIcon(icon, 0.025f, 0);
    Solid(icon[0], GreyARGB, GreyARGB);
    for (size_t i = 1; i < icon.size(); ++i) {
        Stroke(icon[i], BtnShadowARGB);
        icon[i].Filled = false;
    }
    return icon;
}

TIconShapeSet CameraMode(TIconShapeSet icon)
{
    Solid(icon[0], GreyARGB, GreyARGB);
    FillOnly(icon[1], GreyARGB);
    // FillOnly does not touch the outline, so it is switched off here to keep the normal icon's
    // pen colour from showing.
    icon[1].Outline = false;
    return icon;
}

} // namespace ToolbarTwinsImpl

namespace ToolbarIconsImpl {

// One row of the table. TwinName and MakeTwin must be given together: the build calls MakeTwin
// whenever TwinName is set, and calling an empty std::function throws.
struct TToolbarEntry {
    const char *Name;
    std::function<TIconShapeSet()> Make;
    const char *TwinName = nullptr; ///< name in ToolbarIcons2, or none
    std::function<TIconShapeSet(TIconShapeSet)> MakeTwin = {};
};

// The order is part of the interface: the status bar reads entries 5 and 31 to 35 by index.
std::vector<TToolbarEntry> Entries()
{
    using namespace ToolbarParts;
    namespace Twin = ToolbarTwinsImpl;
    // Being static, these arrays can be used by the lambdas below without a capture and still
    // exist when the lambdas run, after this function has returned.
    static const bool allPages[4] = {true, true, true, true};
    static const bool noPages[4] = {false, false, false, false};
    static const bool nonEmptyPages[4] = {true, false, false, true};
    return {
        {"New", New, "New", Twin::New},
        {"Open", Open, "Open", Twin::Open},
        {"Save", Save, "Save", Twin::Save},
        {"Print", Print, "Print_dntr_", Twin::Print},
        {"PrintPreview", PrintPreview, "PrintPreview", Twin::PrintPreview},
        {"NewStartPoint_dntr_", NewStartPoint, "NewStartPoint_dntr_", Twin::Arrowheads},
        {"NextFreeJP", NextFreeJP, "NextFreeJP", Twin::Arrowheads},
        {"PrevFreeJP", [] { return MirrorIcon(NextFreeJP()); }, "PrevFreeJP", Twin::Arrowheads},
        {"Repeat", Repeat, "Repeat", Twin::AllGrey},
        {"Undo", Undo, "Undo", Twin::AllGrey},
        {"Redo", [] { return MirrorIcon(Undo()); }, "Redo", Twin::AllGrey},
        {"Copy", Copy, "Copy", Twin::Copy},
        {"Paste", Paste, "Paste", Twin::Paste},
        {"Delete", Delete, "Delete", Twin::AllGrey},
        {"Cut", Cut, "Cut", Twin::Cut},
        {"ZoomIn", ZoomIn, "ZoomIn", Twin::Zoom},
        {"ZoomOut", ZoomOut, "ZoomOut", Twin::Zoom},
        {"ZoomToFit", ZoomToFit, "ZoomToFit_dntr_", Twin::ZoomToFit},
        {"Zoom1to1forPrintout_dntr_", Zoom1to1, "Zoom1to1forPrintout_dntr_", Twin::Zoom1to1},
        {"BackgndImage_dntr_", BackgndImage, "BackgndImage_dntr_", Twin::BackgndImage},
        {"Layers", Layers, "Layers", Twin::Layers},
        {"ShowTrackHeights", ShowTrackHeights},
        {"HeightUp", HeightUp, "HeightUp", Twin::Height},
        {"HeightDown", HeightDown, "HeightDown", Twin::Height},
        {"NumericHeights", NumericHeights},
        {"Bridge", Bridge},
        {"Tunnel", Tunnel},
        {"TrackColor_dntr_", TrackColor},
        {"3D", Icon3D},
        {"Toolbox_dntr_", Toolbox},
        {"Roulette", Roulette, "Roulette", Twin::Roulette},
        {"*MousePtr", MousePtr},
        {"*Magnifier", StatusMagnifier},
        {"*Lock", Lock},
        {"*Height", StatusHeight},
        {"*Point", StatusPoint},
        {"Close", Close},
        {"Axes", Axes},
        {"Snapshot_dntr_", Snapshot},
        {"ShowTerrain", ShowTerrain, "ShowTerrain", Twin::Terrain},
        {"ShowWireframe", ShowWireframe, "ShowWireframe", Twin::Terrain},
        {"HideTerrain", HideTerrain, "HideTerrain", Twin::Terrain},
        {"Center", Center},
        {"CameraMode", CameraMode, "CameraMode", Twin::CameraMode},
        {"Portrait", Portrait},
        {"Landscape", Landscape},
        {"IncludeAllPages", [] { return PagesIcon(allPages); }},
        {"ExcludeAllPages", [] { return PagesIcon(noPages); }},
        {"IncludeNonEmptyPages", [] { return PagesIcon(nonEmptyPages); }},
    };
}

} // namespace ToolbarIconsImpl

// An entry's index in the table is its index in ToolbarIcons, whereas ToolbarIcons2 holds only
// entries with a twin. "HeightUp", for example, is at 22 in the first list but at 21 in the
// second, because "ShowTrackHeights" has no twin.
void BuildToolbarIcons()
{
    const std::vector<ToolbarIconsImpl::TToolbarEntry> entries = ToolbarIconsImpl::Entries();
    ToolbarIcons.Clear();
    for (size_t i = 0; i < entries.size(); ++i)
        ToolbarIcons.Names.append(QString());
    // Both arrays get their full length before the loop, which then assigns by index and so keeps
    // name and icon at the table's position.
    ToolbarIcons.Icons.resize(entries.size());
    // The twin functions read these two colours while they run, so both must be set before the
    // loop.
    BtnShadowARGB = ColorToARGB(SysColorBtnShadow, 255);
    GreyARGB = MakeARGB(255, 180, 180, 180);
    // A second build replaces the disabled looks instead of appending a second copy.
    ToolbarIcons2.Clear();
    for (size_t i = 0; i < entries.size(); ++i) {
        const ToolbarIconsImpl::TToolbarEntry &entry = entries[i];
        ToolbarIcons.Names[qsizetype(i)] = QString::fromLatin1(entry.Name);
        // The normal icon must be stored first, since the twin is made from a copy of it.
        ToolbarIcons.Icons[i] = entry.Make();
        if (entry.TwinName)
            ToolbarIcons2.Append(QString::fromLatin1(entry.TwinName), entry.MakeTwin(ToolbarIcons.Icons[i]));
    }
}
