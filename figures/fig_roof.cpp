/*
 * Turns a few roof numbers (two centres, lengths, widths, heights and an angle) into a plan
 * outline, a 3D model and a saved line. The constructor and each method that changes those numbers
 * finish in UpdateGeometry, which refreshes the turned plan points and the half-hip flags. Draw
 * and GetScreenRegion read those derived points as they are. Build3D instead starts again from the
 * plain numbers in an unturned frame, takes only the two flags, and lets the scene group apply the
 * angle. Code that writes a field directly has to call UpdateGeometry before the roof is drawn,
 * built or measured.
 */
#include "figures/fig_roof.h"

#include <cmath>
#include <vector>

#include "figures/figure_lines.h"
#include "foundation/geometry.h"
#include "foundation/library_routines.h"
#include "foundation/numbers.h"
#include "platform/canvas.h"
#include "platform/check.h"
#include "platform/scene3d/scene_shapes.h"

namespace FigRoofImpl {

double Radians(double degrees)
{
    // The product is formed in long double and rounded to double once, at the end.
    return double((long double)degrees * DegToRadFactor);
}

TCoord Towards(const TCoord &from, double distance, double degrees)
{
    return PolarPoint(from.X, from.Y, distance, Radians(degrees));
}

TPoints OnScreen(const TPlanView &view, std::initializer_list<TCoord> points)
{
    TPoints polygon;
    for (const TCoord &c : points)
        polygon.push_back(view.PlanToScreen(c));
    return polygon;
}

void Line(const TDrawContext &dc, const TCoord &from, const TCoord &to)
{
    const TPoint a = dc.View.PlanToScreen(from);
    const TPoint b = dc.View.PlanToScreen(to);
    dc.Canvas.MoveTo(a.X, a.Y);
    dc.Canvas.LineTo(b.X, b.Y);
}

// A node of the roof's own frame: (x, y) in plan mm along and across the roof, z the height in mm.
struct TNode {
    double X, Y, Z;
};

// Adds one face to the roof's group as a scene polygon in the face's colour. A list of fewer than
// three nodes encloses nothing and adds nothing.
void AddFace(TSceneObject &group, const std::vector<TNode> &nodes, TColor color)
{
    if (nodes.size() < 3)
        return;
    auto face = std::make_unique<TScenePolygon>();
    // Plan millimetres are scaled by 0.01 and the axes change places: height becomes the scene's y
    // and the across direction its z. A node at (1000, 500, 2400) lands at (10, 24, 5).
    for (const TNode &n : nodes)
        face->Nodes.emplace_back(float(n.X * 0.01), float(n.Z * 0.01), float(n.Y * 0.01));
    SetSceneObjectColor(face.get(), color, 0);
    group.AddChild(std::move(face));
}

} // namespace FigRoofImpl

TRoof::TRoof(const TCoord &centre, const TCoord &ridgeCentre, float length, float width, float wallTop,
             float ridgeLength, float ridgeWidth, float roofHeight, float overhang, double angle, TColor color,
             TColor gableColor)
    : Center(centre), Length(length), Width(width), RidgePosition(ridgeCentre), RidgeCenter(ridgeCentre),
      RidgeLength(ridgeLength), RidgeWidth(ridgeWidth), Angle(angle), WallTop(wallTop),
      RidgeTop(wallTop + roofHeight), Overhang(overhang), GableColor(gableColor)
{
    // Color belongs to the base class, so it cannot be set in the initialiser list. UpdateGeometry
    // runs last because it reads the sizes, angle and heights set above, and it replaces the
    // provisional RidgePosition.
    Color = color;
    UpdateGeometry();
}

double TRoof::GetElevation() const
{
    return WallTop;
}

double TRoof::GetHeight() const
{
    return RidgeTop - WallTop;
}

void TRoof::SetElevation(float elevation)
{
    // The height has to be taken before WallTop changes: eaves at 2400 and ridge at 6400 give
    // 4000, so moving the eaves to 3000 puts the ridge at 7000.
    const float height = RidgeTop - WallTop;
    WallTop = elevation;
    RidgeTop = elevation + height;
    UpdateGeometry();
}

void TRoof::SetHeight(float height)
{
    RidgeTop = WallTop + height;
    UpdateGeometry();
}

void TRoof::SetShowPoints(bool)
{
    // The argument is ignored, so a request to show the handles leaves them off as well.
    ShowPoints = false;
}

TCoord TRoof::GetPoint(int32_t) const
{
    return TCoord{};
}

void TRoof::SetPoint(int32_t, const TCoord &) {}

float TRoof::GetPerimeter() const
{
    return (Length + Width) * 2;
}

TCoord TRoof::GetCenter() const
{
    return Center;
}

std::unique_ptr<TFigure> TRoof::CreateCopy() const
{
    // The constructor expects a height above the eaves, hence the subtraction. It is given
    // RidgeCenter, not RidgePosition, because UpdateGeometry turns the ridge offset itself and a
    // turned centre would be turned twice.
    auto copy = std::make_unique<TRoof>(Center, RidgeCenter, Length, Width, WallTop, RidgeLength, RidgeWidth,
                                        RidgeTop - WallTop, Overhang, Angle, Color, GableColor);
    CopyCommonInto(*copy);
    return copy;
}

void TRoof::Draw(const TDrawContext &dc) const
{
    using FigRoofImpl::Line;
    using FigRoofImpl::OnScreen;
    TCanvas &canvas = dc.Canvas;
    const TColor keptPen = canvas.Pen.Color;
    TKeptBrush keptBrush(canvas);
    // Setting the colour turns a clear brush solid: a selected roof is drawn filled too.
    if (Color == clNone) {
        canvas.Brush.SetStyle(bsClear);
    } else {
        canvas.Brush.SetColor(Color);
        // An outline in the fill's own colour would vanish, so the fill changes to grey and the
        // edges and hip lines stay visible.
        if (canvas.Pen.Color == Color)
            canvas.Brush.SetColor(TColor(0xC0C0C0));
    }
    canvas.Polygon(OnScreen(dc.View, {Corner0, Corner1, Corner2, Corner3}));

    const double dx = RidgeCenter.X - Center.X;
    // A ridge end beyond its end line: the roof's end triangles are filled in the roof's colour, with a
    // black pixel left at each footprint corner.
    const auto endTriangles = [&](const TCoord &ridgeA, const TCoord &cornerA, const TCoord &ridgeB,
                                  const TCoord &cornerB, const TCoord &end) {
        // The pen takes the roof's colour so that the triangles show no outline of their own; it
        // is put back before the hip lines and the ridge are drawn over them.
        canvas.Pen.Color = Color;
        canvas.Polygon(OnScreen(dc.View, {ridgeA, cornerA, end}));
        const TPoint a = dc.View.PlanToScreen(cornerA);
        canvas.SetPixel(a.X, a.Y, clBlack);
        canvas.Polygon(OnScreen(dc.View, {ridgeB, cornerB, end}));
        const TPoint b = dc.View.PlanToScreen(cornerB);
        canvas.SetPixel(b.X, b.Y, clBlack);
        canvas.Pen.Color = keptPen;
    };
    if (HalfHipBack) {
        Line(dc, RidgeCorner0, HipFoot0);
        Line(dc, RidgeCorner1, HipFoot1);
    } else {
        // With Length 10000, RidgeLength 10400 and no offset, the ridge ends at −5200, beyond the
        // end line at −5000, and the triangles are drawn. A half hip never gets here in that
        // state, since UpdateGeometry clears its flag when the ridge passes the end line.
        if (dx - RidgeLength / 2.0 < -Length / 2.0)
            endTriangles(RidgeCorner0, Corner0, RidgeCorner1, Corner1, End1);
        Line(dc, RidgeCorner0, Corner0);
        Line(dc, RidgeCorner1, Corner1);
    }
    if (HalfHipFront) {
        Line(dc, RidgeCorner2, HipFoot2);
        Line(dc, RidgeCorner3, HipFoot3);
    } else {
        if (dx + RidgeLength / 2.0 > Length / 2.0)
            endTriangles(RidgeCorner2, Corner2, RidgeCorner3, Corner3, End2);
        Line(dc, RidgeCorner2, Corner2);
        Line(dc, RidgeCorner3, Corner3);
    }
    // Drawn last so that the ridge lies over the end triangles. With RidgeWidth 0 the four corners
    // fall on one line and the polygon shows as the ridge line.
    canvas.Polygon(OnScreen(dc.View, {RidgeCorner0, RidgeCorner1, RidgeCorner2, RidgeCorner3}));
    canvas.Pen.Color = keptPen;
}

void TRoof::DrawHandles(const TDrawContext &, int32_t) const {}

// The faces in the roof's own frame (x along the roof, y across, z up), in a group placed at the centre
// and turned by −Angle, which lays the frame's x on the plan direction Angle.
void TRoof::Build3D(const TBuild3DContext &, TSceneObject *parent) const
{
    using FigRoofImpl::AddFace;
    using FigRoofImpl::TNode;
    KAVRO_CHECK(parent != nullptr, "a figure built without a parent");
    auto group = std::make_unique<TSceneDummyCube>();
    // The group stays at height 0 because the nodes carry absolute elevations; adding WallTop here
    // would raise the roof twice.
    group->Position = QVector3D(float(Center.X * 0.01), 0, float(Center.Y * 0.01));
    group->SetTurnAngle(float(-Angle));

    // L, W: footprint; RL, RW: ridge; WT, RT: eaves and ridge heights; OH: overhang; IB, IF below: how
    // far the back and front walls stand in from the ends.
    const double L = Length, W = Width, RL = RidgeLength, RW = RidgeWidth;
    const double WT = WallTop, RT = RidgeTop, OH = Overhang;
    // RidgeCenter is stored unturned, so the difference is already in the roof's own frame.
    // RidgePosition would bring the angle in a second time.
    const double DX = RidgeCenter.X - Center.X;
    const double DY = RidgeCenter.Y - Center.Y;
    const TNode C0{-L / 2, -W / 2, WT}, C1{-L / 2, W / 2, WT}, C2{L / 2, W / 2, WT}, C3{L / 2, -W / 2, WT};
    const double r1x = DX - RL / 2, r2x = DX + RL / 2;
    const TNode Q0{r1x, DY - RW / 2, RT}, Q1{r1x, DY + RW / 2, RT}, Q2{r2x, DY + RW / 2, RT}, Q3{r2x, DY - RW / 2, RT};
    // h1 and h2 are the hip runs, computed as in UpdateGeometry so that they agree with the flags
    // set there.
    const float h1 = float(Length / 2.0f - RidgeLength / 2.0f + float(DX));
    const float h2 = float(Length / 2.0f - RidgeLength / 2.0f - float(DX));
    // The B nodes are the lower ends of the hip edges. They start at the footprint corners, which
    // suits a full hip, and move up the end line for a half hip.
    TNode B0 = C0, B1 = C1, B2 = C2, B3 = C3;
    if (HalfHipBack && W / 2 > h1) {
        // At 45 degrees the hip drops as far as it runs. Length 10000, Width 8000, RidgeLength
        // 6000, eaves 2400 and ridge 6400 give h1 = 2000, so the feet lie 2000 either side of the
        // middle at height 4400.
        B0 = TNode{-L / 2, -h1, RT - h1};
        B1 = TNode{-L / 2, h1, RT - h1};
    }
    if (HalfHipFront && W / 2 > h2) {
        B2 = TNode{L / 2, h2, RT - h2};
        B3 = TNode{L / 2, -h2, RT - h2};
    }
    // Exactly 45 degrees across, without rounding: the walls then get strips under the eaves.
    const bool s45 = DY == 0 && RidgeTop - WallTop == Width / 2 && RidgeWidth == 0;

    // Roof faces.
    const bool gableBack = !(r1x > -L / 2);
    const bool gableFront = !(r2x < L / 2);
    if (!gableBack)
        AddFace(*group, {B0, B1, Q1, Q0}, Color);
    {
        // The nodes go round the edge of the slope in order: eaves, front hip foot, ridge, back
        // hip foot. Adding a foot elsewhere would make the polygon cross itself.
        std::vector<TNode> side{C1, C2};
        if (HalfHipFront)
            side.push_back(B2);
        side.insert(side.end(), {Q2, Q1});
        if (HalfHipBack)
            side.push_back(B1);
        AddFace(*group, side, Color);
    }
    if (!gableFront)
        AddFace(*group, {B2, B3, Q3, Q2}, Color);
    {
        std::vector<TNode> side{C0, C3};
        if (HalfHipFront)
            side.push_back(B3);
        side.insert(side.end(), {Q3, Q0});
        if (HalfHipBack)
            side.push_back(B0);
        AddFace(*group, side, Color);
    }
    if (RW > 0)
        AddFace(*group, {Q0, Q1, Q2, Q3}, Color);

    // Which walls stand under the roof.
    bool wallBack = gableBack || (h1 <= W / 2 && DX - RL / 2 >= -L / 2);
    bool wallFront = gableFront || (h2 <= W / 2 && DX + RL / 2 <= L / 2);
    // A pyramid, or a roof with a gable at one end only, gets no end walls. The gable end still
    // keeps its inset below, because IB and IF also test the gable flags.
    if (RL == 0 || gableBack != gableFront)
        wallBack = wallFront = false;
    bool endWalls = true;
    // A flat top both shorter and narrower than the footprint slopes on all four sides, so it gets
    // no end walls.
    if (RL > 0 && RL < L && RW > 0 && RW < W) {
        wallBack = wallFront = false;
        endWalls = false;
    }
    const bool strips = wallBack && s45 && wallFront;
    const double IB = gableBack || wallBack ? OH : 0;
    const double IF = gableFront || wallFront ? OH : 0;
    const bool sideWalls = strips && IB != 0 && IF != 0;

    // Underside.
    if (strips)
        AddFace(*group,
                {{C0.X + IB, C0.Y + IB, WT}, {C1.X + IB, C1.Y - IB, WT}, {C2.X - IF, C2.Y - IF, WT},
                 {C3.X - IF, C3.Y + IF, WT}},
                UndersideColor);
    else
        AddFace(*group, {{C0.X + IB, C0.Y, WT}, {C1.X + IB, C1.Y, WT}, {C2.X - IF, C2.Y, WT}, {C3.X - IF, C3.Y, WT}},
                UndersideColor);

    if (sideWalls) {
        // On a 45 degree slope, going in by the overhang raises the roof by the same amount. With
        // eaves at 2400 and an overhang of 500, a strip from 2400 to 2900 therefore just meets the
        // roof.
        AddFace(*group,
                {{C0.X + IB, C0.Y + IB, WT}, {C0.X + IB, C0.Y + IB, WT + OH}, {C3.X - IF, C3.Y + IF, WT + OH},
                 {C3.X - IF, C3.Y + IF, WT}},
                GableColor);
        AddFace(*group,
                {{C1.X + IB, C1.Y - IB, WT}, {C1.X + IB, C1.Y - IB, WT + OH}, {C2.X - IF, C2.Y - IF, WT + OH},
                 {C2.X - IF, C2.Y - IF, WT}},
                GableColor);
    }
    // Past the test above, walls are built only where both ends are gables or neither is. Each
    // outline starts with two nodes at the eaves and then climbs to the roof.
    if (endWalls && gableBack == gableFront) {
        // The rise of the roof over the overhang.
        const double s = (RT - WT) / (W / 2) * OH;
        const double xb = -L / 2 + IB;
        std::vector<TNode> back{{xb, sideWalls ? C0.Y + OH : C0.Y, WT}, {xb, sideWalls ? C1.Y - OH : C1.Y, WT}};
        if (sideWalls)
            back.push_back({xb, C1.Y - OH, WT + OH});
        if (gableBack || RW != 0) {
            back.push_back({xb, Q1.Y, RT});
            back.push_back({xb, Q0.Y, RT});
        } else if (wallBack) {
            // The wall stands in from the end line, where the hip is higher and narrower. A foot
            // at (−5000, 2000, 4400) with an overhang of 500 gives s = 500 and the node (−4500,
            // 1500, 4900).
            back.push_back({xb, B1.Y - IB, B1.Z + s});
            back.push_back({xb, B0.Y + IB, B0.Z + s});
        }
        if (sideWalls)
            back.push_back({xb, C0.Y + OH, WT + OH});
        // When no branch added upper nodes, as for a pyramid, the list holds only the two eaves
        // nodes and AddFace drops it.
        AddFace(*group, back, GableColor);

        const double xf = L / 2 - IF;
        std::vector<TNode> front{{xf, sideWalls ? C2.Y - OH : C2.Y, WT}, {xf, sideWalls ? C3.Y + OH : C3.Y, WT}};
        if (sideWalls)
            front.push_back({xf, C3.Y + OH, WT + OH});
        if (gableFront || RW != 0) {
            front.push_back({xf, Q3.Y, RT});
            front.push_back({xf, Q2.Y, RT});
        } else if (wallFront) {
            front.push_back({xf, B3.Y + IF, B3.Z + s});
            front.push_back({xf, B2.Y - IF, B2.Z + s});
        }
        if (sideWalls)
            front.push_back({xf, C2.Y - OH, WT + OH});
        AddFace(*group, front, GableColor);
    }
    // The group is handed over only when complete; after the move the local pointer is empty and
    // must not be used.
    parent->AddChild(std::move(group));
}

void TRoof::Move(float dx, float dy)
{
    Center.X += dx;
    Center.Y += dy;
    // Both centres shift by the same amount, which keeps the ridge's offset and with it the hip
    // runs and flags.
    RidgeCenter.X += dx;
    RidgeCenter.Y += dy;
    UpdateGeometry();
}

void TRoof::Rotate(float angle)
{
    if (angle == 0)
        return;
    // Only the angle changes: RidgeCenter stays unturned and UpdateGeometry derives the turned
    // ridge from it.
    SetAngle(Angle + angle);
}

// The centre goes round the point on its circle (by a move, so the ridge follows), then the roof turns.
void TRoof::RotateAround(const TCoord &centre, float angle)
{
    if (angle == 0)
        return;
    const float d = float(DirectionAngle(centre, Center));
    // A direction outside this range leaves the centre where it is, and the roof only turns in
    // place. Otherwise a centre 1000 along x from the point, turned by 90 degrees, ends up 1000
    // along y from it.
    if (d > -360 && d < 360) {
        const TCoord moved = FigRoofImpl::Towards(centre, CoordDistance(centre, Center), double(d) + angle);
        Move(float(moved.X - Center.X), float(moved.Y - Center.Y));
    }
    Rotate(angle);
}

void TRoof::Mirror(bool flipX, double axis)
{
    if (flipX) {
        Center.X = 2 * axis - Center.X;
        RidgeCenter.X = 2 * axis - RidgeCenter.X;
        // Reflecting both centres negates the ridge's offset along the roof, so reversing the turn
        // completes the mirror image: 30 becomes 330, and the ridge end that was at the back is
        // now at the front.
        Angle = 360 - Angle;
    } else {
        Center.Y = 2 * axis - Center.Y;
        RidgeCenter.Y = 2 * axis - RidgeCenter.Y;
        Angle = 180 - Angle;
    }
    UpdateGeometry();
}

void TRoof::GetScreenRegion(const TPlanView *toScreen, TRegions &regions) const
{
    regions.clear();
    TPoints polygon;
    // Without a view the corners are given in whole plan millimetres instead of screen
    // coordinates, in the same order.
    for (const TCoord &c : {Corner0, Corner1, Corner2, Corner3})
        polygon.push_back(toScreen ? toScreen->PlanToScreen(c) : TPoint{FigureWholeMm(c.X), FigureWholeMm(c.Y)});
    regions.push_back(std::move(polygon));
}

void TRoof::GetTerrainRegion(TRegions &regions, float) const
{
    regions.clear();
}

int32_t TRoof::PointCount() const
{
    return 0;
}

int32_t TRoof::MemorySize() const
{
    return InstanceSize() + 16 * int32_t(Points.size());
}

QString TRoof::SaveToStream(int32_t indent, TPlanWriteState &) const
{
    const QChar bar = QLatin1Char('|');
    const QChar semi = QLatin1Char(';');
    // The ridge is written as its elevation, RidgeTop, whereas the constructor takes a height
    // above the eaves; a reader has to subtract WallTop. RidgeCenter is written unturned, with the
    // angle in a field of its own.
    return FigureIndent(indent) + QStringLiteral("TFigRoof||||") + FigureReal(Center.X) + semi + FigureReal(Center.Y) +
           bar + FigureReal(RidgeCenter.X) + semi + FigureReal(RidgeCenter.Y) + bar + FigureReal(Length) + bar +
           FigureReal(Width) + bar + FigureReal(WallTop) + bar + FigureReal(RidgeLength) + bar +
           FigureReal(RidgeWidth) + bar + FigureReal(RidgeTop) + bar + FigureReal(Overhang) + bar + FigureReal(Angle) +
           bar + QString::number(Color) + bar + QString::number(GableColor) + FigureLineEnd;
}

bool TRoof::SameAs(const TFigure &other) const
{
    if (!SameFigure(other))
        return false;
    // The cast is valid only for another TRoof, so SameFigure has to come first. Corners, ridge
    // ends and flags are not compared, as they follow from the values that are.
    const auto &o = static_cast<const TRoof &>(other);
    return Center == o.Center && RidgeCenter == o.RidgeCenter && Length == o.Length && Width == o.Width &&
           RidgeLength == o.RidgeLength && RidgeWidth == o.RidgeWidth && Angle == o.Angle && WallTop == o.WallTop &&
           RidgeTop == o.RidgeTop && Overhang == o.Overhang && GableColor == o.GableColor &&
           UndersideColor == o.UndersideColor;
}

void TRoof::SetAngle(double angle)
{
    Angle = angle;
    UpdateGeometry();
}

void TRoof::UpdateGeometry()
{
    using FigRoofImpl::Towards;
    // Coinciding centres have no direction between them, so the ridge is placed directly.
    // Otherwise the offset keeps its length and its direction is turned by Angle.
    if (RidgeCenter == Center)
        RidgePosition = Center;
    else
        RidgePosition =
            Towards(Center, CoordDistance(Center, RidgeCenter), DirectionAngle(Center, RidgeCenter) + Angle);
    // Points are derived outwards, first the ends from a centre and then the corners from the
    // ends, so this order has to stay.
    End1 = Towards(Center, Length / 2.0, Angle - 180);
    End2 = Towards(Center, Length / 2.0, Angle);
    Corner0 = Towards(End1, Width / 2.0, Angle - 90);
    Corner1 = Towards(End1, Width / 2.0, Angle + 90);
    Corner2 = Towards(End2, Width / 2.0, Angle + 90);
    Corner3 = Towards(End2, Width / 2.0, Angle - 90);
    RidgeEnd1 = Towards(RidgePosition, RidgeLength / 2.0, Angle - 180);
    RidgeEnd2 = Towards(RidgePosition, RidgeLength / 2.0, Angle);
    RidgeCorner0 = Towards(RidgeEnd1, RidgeWidth / 2.0, Angle - 90);
    RidgeCorner1 = Towards(RidgeEnd1, RidgeWidth / 2.0, Angle + 90);
    RidgeCorner2 = Towards(RidgeEnd2, RidgeWidth / 2.0, Angle + 90);
    RidgeCorner3 = Towards(RidgeEnd2, RidgeWidth / 2.0, Angle - 90);

    // Both ends start as half hips when the roof slopes at 45 degrees across (to two decimals).
    const double dx = RidgeCenter.X - Center.X;
    const double dy = RidgeCenter.Y - Center.Y;
    // Rounding lets a height of 4000.004 match a half width of 4000. Build3D's own 45 degree test
    // is exact, so such a roof can have half hips but no wall strips.
    const bool slope45 =
        dy == 0 && RidgeWidth == 0 && RoundToDigits(2, Width / 2.0) == RoundToDigits(2, double(RidgeTop - WallTop));
    HalfHipBack = slope45;
    HalfHipFront = slope45;
    // The hip runs: how far each end's hip reaches in from its end line.
    const float h1 = Length / 2.0f - RidgeLength / 2.0f + float(dx);
    const float h2 = Length / 2.0f - RidgeLength / 2.0f - float(dx);
    // The run must be shorter than half the width, or the hip reaches the corners and is a full
    // one. For Width 8000, a run of 2000 gives a half hip and a run of 4000 does not. The ridge
    // must also end within the footprint.
    HalfHipBack = HalfHipBack && Width / 2.0f > h1 && dx - RidgeLength / 2.0 >= -Length / 2.0;
    // The feet are set only while the flag holds and otherwise keep their earlier values, so read
    // them only after testing the flag.
    if (HalfHipBack) {
        HipFoot0 = Towards(End1, h1, Angle - 90);
        HipFoot1 = Towards(End1, h1, Angle + 90);
    }
    HalfHipFront = HalfHipFront && Width / 2.0f > h2 && dx + RidgeLength / 2.0 <= Length / 2.0;
    if (HalfHipFront) {
        HipFoot2 = Towards(End2, h2, Angle + 90);
        HipFoot3 = Towards(End2, h2, Angle - 90);
    }
    // Copied last, once the corners are final; MemorySize counts these entries.
    Points = {Corner0, Corner1, Corner2, Corner3};
}
