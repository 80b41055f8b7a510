#include "layout/library_previews.h"

#include <cmath>

#include <QStringList>

#include "foundation/geometry.h"
#include "foundation/numbers.h"
#include "foundation/plan_view.h"
#include "foundation/settings_rec.h"
#include "foundation/translation.h"
#include "layout/railway.h"
#include "platform/painter_canvas.h"
#include "switchwork/cross_rail.h"
#include "switchwork/curved_arrow_rail.h"
#include "switchwork/curved_arrow_rail2.h"
#include "switchwork/double_crossover_rail.h"
#include "switchwork/threeway_arrow_rail.h"
#include "switchwork/rail_container.h"
#include "switchwork/straight_arrow_rail.h"
#include "switchwork/turntable_rail.h"
#include "track/curved_rail.h"
#include "track/flex_rail.h"
#include "track/straight_rail.h"

namespace LibraryPreviewsImpl {

int32_t RoundInt(double x)
{
    return CheckedInt(std::nearbyint(x));
}

// The lettering keeps the colour the caller gave the font (maroon for obsolete parts).
void SetPreviewFont(TCanvas &canvas, const TPreviewStyle &style, int32_t size)
{
    const TColor color = canvas.Font.Color;
    canvas.Font = TFont();
    canvas.Font.Name = style.FontName;
    canvas.Font.PixelsPerInch = style.PixelsPerInch;
    canvas.Font.SetSize(size);
    canvas.Font.Color = color;
}

// Places a piece from a joint given by its placement direction (the way the piece leaves it).
void PlaceLeaving(TRail &piece, double x, double y, double direction, uint8_t structure)
{
    TJunctionPoint joint;
    joint.X = x;
    joint.Y = y;
    joint.Direction = direction;
    joint.Structure = structure;
    piece.PlaceAt(joint);
}

// Puts a piece back on its kept joint 0 (outward direction), as the plan writer re-places pieces.
void PlaceBack(TRail &piece, const TJunctionPoint &kept)
{
    TJunctionPoint start = kept;
    start.Direction = NormalizeAngle(kept.Direction + 180);
    const uint8_t keep = piece.KeepHeights;
    piece.KeepHeights = 1;
    piece.PlaceAt(start);
    piece.KeepHeights = keep;
}

// Scales the outline of every record (a record that is no box: its first two points).
void ScaleOutlines(TRailAccessories &group, double factor)
{
    for (TRailAccessory &record : group) {
        const size_t count = record.Shape == asPolygon ? record.Points.size() : std::min<size_t>(2, record.Points.size());
        for (size_t i = 0; i < count; ++i) {
            record.Points[i].X *= factor;
            record.Points[i].Y *= factor;
        }
    }
}

template <class TDraw>
void OnPicture(QImage &picture, TDraw draw)
{
    TPainterCanvas canvas(&picture);
    draw(static_cast<TCanvas &>(canvas));
}

} // namespace LibraryPreviewsImpl

int32_t PreviewFontSize(int32_t width, int32_t pixelsPerInch)
{
    const double ppi = pixelsPerInch / 96.0;
    return LibraryPreviewsImpl::RoundInt((width + 150 * ppi) / (30 * ppi));
}

void DrawPreview(TRail &piece, TCanvas &canvas, int32_t width, int32_t height, int32_t drawFlags, bool label,
                 double zoom, const TPreviewStyle &style)
{
    using namespace LibraryPreviewsImpl;
    if (piece.JointCount() == 0 || !(zoom > 0))
        return;
    TPlanView view;
    view.Options = TDrawOptions::FromSettings();
    view.Zoom = zoom;
    view.LibrarySleeperWidth = style.LibrarySleeperWidth;
    SetPreviewFont(canvas, style, PreviewFontSize(width, style.PixelsPerInch) + 1);
    const TFont font = canvas.Font;

    TJunctionPoint kept;
    piece.GetJoint(0, kept);
    double y = RoundInt(height / 3.0 / zoom);
    double direction = 0;

    if (const auto *curve = dynamic_cast<const TCurvedRail *>(&piece)) {
        // Joint 1's direction as the piece lies when placed leaving to the right (as library parts are
        // read), whatever placement it has now.
        PlaceLeaving(piece, 0, 0, 0, kept.Structure);
        TJunctionPoint end;
        piece.GetJoint(1, end);
        // The arc is turned by half its own turn, so that it lies level across the picture. A curve
        // that turns left ends at a direction below 360: its turn is that less 360.
        const double turn = curve->TurnSign < 0 && end.Direction > 0 ? end.Direction - 360 : end.Direction;
        direction = -turn / 2;
        if (piece.PropFlags & TRailProp::Deg90DC)
            y = curve->Radius / 2.75;
        else
            y += std::abs(RoundInt(direction * 0.125) / zoom);
    }
    // Junctions are moved up or down so that their diverging tracks stay in the picture.
    if (const auto *turnout = dynamic_cast<const TStraightArrowRail *>(&piece))
        y = turnout->GetCurveDirection() == 1 ? RoundInt(y * 1.2) : RoundInt(y / 1.8);
    if (const auto *curved = dynamic_cast<const TCurvedArrowRail *>(&piece); curved && curved->Dir1 == curved->Dir2)
        y = curved->Dir1 == 1 ? RoundInt(y * 1.4) : RoundInt(y / 2);
    if (const auto *inner = dynamic_cast<const TCurvedArrowRail2 *>(&piece))
        y = inner->GetCurveDirection() == 1 ? RoundInt(y * 1.4) : RoundInt(y / 2);
    if (const auto *crossing = dynamic_cast<const TCrossRail *>(&piece)) {
        if (crossing->Hand != 0) {
            y = RoundInt(y / 1.7);
            direction += crossing->CrossAngle / 2;
        } else {
            y = RoundInt(y * 1.3);
            direction -= crossing->CrossAngle / 2;
        }
    }
    if (dynamic_cast<const TThreewayArrowRail *>(&piece))
        y = RoundInt(y * 1.2);
    if (const auto *crossover = dynamic_cast<const TDoubleCrossoverRail *>(&piece))
        y = crossover->Hand == 1 ? RoundInt(y * 1.75) : RoundInt(y * 0.25);
    // A compound piece's library says where its preview lies.
    if (const auto *compound = dynamic_cast<const TRailContainer *>(&piece)) {
        if (compound->PreviewYFactor != 0)
            y *= compound->PreviewYFactor;
        if (compound->PreviewAngle != 0)
            direction = compound->PreviewAngle;
    }
    // A flexible part without sections is shown as one straight of its length; one that has its
    // sections (a ramp) already has its shape.
    auto *flex = dynamic_cast<TFlexRail *>(&piece);
    if (flex && flex->SectionCount() > 0)
        flex = nullptr;
    if (flex)
        flex->AddStraightSection(flex->PieceLength);

    PlaceLeaving(piece, 0, y, direction, kept.Structure);
    double x;
    if (const auto *table = dynamic_cast<const TTurntableRail *>(&piece)) {
        // Centred by its pit when the joints lie on the rim, else by its bridge.
        x = (width - zoom * (table->RimJoints ? table->PitDiameter : table->BridgeLength)) / 2 - 2;
    } else if (piece.JointCount() == 1) {
        x = width / 2.0 - 1;
    } else {
        TJunctionPoint end;
        piece.GetJoint(1, end);
        x = (width - end.X * zoom) / 2 - 1;
    }
    PlaceLeaving(piece, x / zoom, y, direction, kept.Structure);

    piece.Draw(TDrawContext{canvas, view, drawFlags});
    if (flex)
        flex->RemoveLastSection();
    PlaceBack(piece, kept);

    if (label) {
        const QString text = Settings.ButtonAsName || piece.PartNumber.isEmpty() ? SelectLanguageText(piece.Name)
                                                                                : SelectLanguageText(piece.PartNumber);
        canvas.Brush.SetStyle(bsClear);
        canvas.Font = font;
        const int32_t textX = std::max(0, (width - canvas.TextWidth(text)) / 2);
        canvas.TextOut(textX, height - canvas.TextHeight(text), text);
    }
}

void DrawPreview(TRail &piece, QImage &picture, int32_t drawFlags, bool label, double zoom, const TPreviewStyle &style)
{
    LibraryPreviewsImpl::OnPicture(picture, [&](TCanvas &canvas) {
        DrawPreview(piece, canvas, picture.width(), picture.height(), drawFlags, label, zoom, style);
    });
}

void DrawAccessoryPreview(const TRailAccessories &group, TCanvas &canvas, int32_t width, int32_t height, bool caption,
                          double offset, double angle, double zoom, const TPreviewStyle &style)
{
    using namespace LibraryPreviewsImpl;
    if (group.empty() || !(zoom > 0))
        return;
    TPlanView view;
    view.Options = TDrawOptions::FromSettings();
    view.Zoom = zoom;
    const int32_t cx = RoundInt(width / 2.0);
    const int32_t cy = RoundInt(height / 2.0);
    view.OffsetX = RoundInt(RoundInt(cx / zoom) - cx);
    view.OffsetY = RoundInt(RoundInt(cy / zoom) - cy);
    SetPreviewFont(canvas, style, PreviewFontSize(width, style.PixelsPerInch));
    const TFont font = canvas.Font;

    const TRailAccessory &first = group.front();
    // The picture may be drawn at another scale than the records; the horizontal offset, a length of the
    // part, shrinks with the outlines so that the anchor stays on the drawn part.
    const double pictureScale = first.Scale != first.TexScale2 && first.TexScale2 != 0 ? first.Scale / first.TexScale2 : 1.0;
    TJunctionPoint joint;
    if (offset != 0) {
        joint.X = RoundInt(width / 2.0 + offset * first.PreviewZoom * pictureScale);
        joint.Y = height > 124 ? RoundInt(height / 2.0) : height > 74 ? RoundInt(height / 2.25) : RoundInt(height / 2.5);
    } else {
        joint.X = RoundInt(width / 2.0 + first.PreviewX);
        joint.Y = RoundInt(height / 2.0 + first.PreviewY);
    }
    joint.Direction = angle;

    TRailMetrics metrics;
    metrics.Scale = 1;
    TStraightRail holder(first.Name, first.Kind, metrics, joint, 0, false);

    TRailAccessories records = group;
    if (pictureScale != 1.0)
        ScaleOutlines(records, pictureScale);
    // The records keep their layout relative to the first one, which stands on the holder.
    const TCoord origin = records.front().Points.empty() ? TCoord{} : records.front().Points.front();
    for (TRailAccessory &record : records)
        if (!record.Points.empty()) {
            record.Points.front().X -= origin.X;
            record.Points.front().Y -= origin.Y;
        }
    holder.AddAccessoryGroup(records.front(), false);
    for (size_t i = 1; i < records.size(); ++i)
        holder.AppendAccessory(records[i], false);

    holder.Draw(TDrawContext{canvas, view, AccessoryPreviewFlags});

    if (caption) {
        const QString name = SelectLanguageText(holder.Name);
        canvas.Brush.SetStyle(bsClear);
        canvas.Font = font;
        const QStringList lines = name.split(QLatin1Char('\t'));
        const int32_t step = canvas.TextHeight(QStringLiteral("0"));
        int32_t bottom = height;
        for (qsizetype i = lines.size() - 1; i >= 0; --i) {
            const QString &line = lines.at(i);
            const int32_t textX = std::max(0, (width - canvas.TextWidth(line)) / 2);
            canvas.TextOut(textX, bottom - canvas.TextHeight(line), line);
            bottom -= step;
        }
    }
}

void DrawAccessoryPreview(const TRailAccessories &group, QImage &picture, bool caption, double offset, double angle,
                          double zoom, const TPreviewStyle &style)
{
    LibraryPreviewsImpl::OnPicture(picture, [&](TCanvas &canvas) {
        DrawAccessoryPreview(group, canvas, picture.width(), picture.height(), caption, offset, angle, zoom, style);
    });
}
