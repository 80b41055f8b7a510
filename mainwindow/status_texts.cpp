/** @file status_texts.cpp The status bar's texts. */
#include "mainwindow/status_texts.h"

#include "foundation/geometry.h"
#include "foundation/library_routines.h"
#include "foundation/numbers.h"
#include "foundation/settings_rec.h"
#include "foundation/translation.h"
#include "figures/fig_acc.h"
#include "layout/railway.h"
#include "switchwork/cross_arrow_rail.h"
#include "switchwork/cross_rail.h"
#include "switchwork/curved_arrow_rail.h"
#include "switchwork/curved_arrow_rail2.h"
#include "switchwork/double_crossover_rail.h"
#include "switchwork/rail_container.h"
#include "switchwork/straight_arrow_rail.h"
#include "switchwork/threeway_arrow_rail.h"
#include "switchwork/turntable_rail.h"
#include "track/curved_rail.h"
#include "track/flex_path.h"
#include "track/flex_rail.h"
#include "track/straight_rail.h"
#include "track/stretch_rail.h"

namespace StatusTextsImpl {

/** Writes a pattern of the piece's number format and the unit; lengths are divided by the unit factor. */
class TGeometryWriter {
public:
    // Chooses the number format once for the whole piece. Plain "%g" is used only in millimetres
    // for a piece that is neither a path nor cut, so a whole library length reads "166 mm"; in
    // inches, or for a path or cut piece, two decimals are kept and the same length reads "166.00
    // mm".
    TGeometryWriter(const TRail &piece, const TInfoPanelFacts &facts)
        : Facts(facts),
          Nf(!facts.Units.UnitsMm || piece.Metrics.IsPath || (piece.PropFlags & TRailProp::Cut) ? QStringLiteral("%.2f")
                                                                                                  : QStringLiteral("%g")),
          Unit(QLatin1Char(' ') + facts.UnitCaption)
    {
    }
    /** A length in the display unit with its unit. */
    QString Length(double mm) const { return FormatDelphi(Nf, {mm / Facts.Units.UnitFactor}) + Unit; }
    /** A number in the piece's format, without a unit. */
    QString Number(double value) const { return FormatDelphi(Nf, {value}); }
    // Held by reference, so the writer must not outlive the facts it was built from;
    // InfoGeometryText keeps it as a local for one call.
    const TInfoPanelFacts &Facts;
    const QString Nf;
    const QString Unit;
};

// Uses the general number format, not the piece's own, so these angles do not gain two decimals
// when a piece is cut.
QString Degrees(double angle)
{
    return FloatToStrG(angle) + QStringLiteral("°");
}

// The leading blank lets callers append it directly, and the closing bracket is what AddNote later
// opens up to add further notes.
QString HandText(bool left)
{
    return left ? QStringLiteral(" (left)") : QStringLiteral(" (right)");
}

// Shared by plain crossings and crossings with switches. One length is written when both tracks
// are exactly equal, otherwise both, as "Lm" and "Lc".
QString CrossingText(const TCrossRail &cross, const TGeometryWriter &w)
{
    const double first = cross.GetFirstLength();
    const double second = cross.GetSecondLength();
    if (first != second)
        return QStringLiteral("Lm: ") + w.Length(first) + QStringLiteral(" / Lc: ") + w.Length(second) +
               QStringLiteral(" / ") + Degrees(cross.CrossAngle);
    return QStringLiteral("L: ") + w.Length(first) + QStringLiteral(" / ") + Degrees(cross.CrossAngle);
}

/** The name of the piece's first accessory when the library marks it as the piece's own name. */
QString FirstAccessoryName(const TRail &piece)
{
    // Both levels are tested because front() on an empty list is undefined, and the outer list may
    // hold an empty first group.
    if (piece.Accessories.empty() || piece.Accessories.front().empty())
        return {};
    const TRailAccessory &first = piece.Accessories.front().front();
    if (!first.Fixed || first.Name.isEmpty())
        return {};
    return SelectLanguageText(first.Name);
}

/** Adds a note to the geometry: inside its closing bracket when it ends with one, else in brackets. */
void AddNote(QString &g, const QString &note)
{
    // With the note "#1234", "L: 166 mm / 15° (left)" becomes "L: 166 mm / 15° (left, #1234)". An
    // empty text becomes " (#1234)", whose leading blank InfoPanelText trims off.
    if (g.endsWith(QLatin1Char(')'))) {
        g.chop(1);
        g += QStringLiteral(", ") + note + QLatin1Char(')');
    } else {
        g += QStringLiteral(" (") + note + QLatin1Char(')');
    }
}

} // namespace StatusTextsImpl

TStatusUnits CurrentStatusUnits()
{
    // Copies the values at the moment of the call, so a kept copy does not follow a later change
    // of the settings.
    return TStatusUnits{Settings.UnitsMm, UnitFactor};
}

QString PositionFormat(const TStatusUnits &units)
{
    return units.UnitsMm ? QStringLiteral("%.1f") : QStringLiteral("%.2f");
}

QString MousePositionFormat(double zoom, const TStatusUnits &units)
{
    // Zoom 1 itself still shows whole millimetres; the decimal appears only above it. In inches
    // the limit 0.4 belongs to the coarser side.
    if (units.UnitsMm)
        return zoom > 1 ? QStringLiteral("%.1f") : QStringLiteral("%.0f");
    return zoom <= 0.4 ? QStringLiteral("%.1f") : QStringLiteral("%.2f");
}

QString CursorPositionText(const TPlanView &view, int32_t x, int32_t y, const TStatusUnits &units)
{
    const QString f = MousePositionFormat(view.Zoom, units);
    // Undoes the view's transformation: the pixel is divided by the zoom before the offset is
    // subtracted, so the offset is in plan millimetres, not pixels. For x = 300, zoom 2 and offset
    // 50 the point is 300 / 2 - 50 = 100 mm. The zoom must not be 0.
    return FormatDelphi(f + QStringLiteral("; ") + f,
                        {(x / view.Zoom - view.OffsetX) / units.UnitFactor, (y / view.Zoom - view.OffsetY) / units.UnitFactor});
}

QString FreePointText(const TJunctionPoint &end, const TStatusUnits &units)
{
    // Two steps bring the direction into the half-open range: negatives go up by a full turn, then
    // values above 180 come down by one. So 270 becomes -90, while -180 becomes 180 and stays
    // there.
    double a = NormalizeAngle(end.Direction);
    if (a < 0)
        a += 360;
    if (a > 180)
        a -= 360;
    const QString f = PositionFormat(units);
    return FormatDelphi(f + QStringLiteral("; ") + f + QStringLiteral("; %.1f°"),
                        {end.X / units.UnitFactor, end.Y / units.UnitFactor, a});
}

QString ZoomStatusText(double zoom, bool printoutSize)
{
    return FormatDelphi(QStringLiteral("%fx"), {zoom}) + (printoutSize ? QStringLiteral(" (1:1)") : QString());
}

int32_t StatusPanelCount(const TStatusPanelFacts &facts)
{
    return facts.CurrentFreeEnd || facts.HeightTarget || facts.BaseboardCorner || facts.FigurePoint ? 4 : 3;
}

// The first class that matches describes the piece; subclasses come before their bases.
QString InfoGeometryText(const TRail &piece, const TInfoPanelFacts &facts)
{
    using namespace StatusTextsImpl;
    // One writer serves all branches below, so every length in the text has the same format and
    // unit.
    const TGeometryWriter w(piece, facts);
    if (const auto *slip = dynamic_cast<const TCrossArrowRail *>(&piece))
        return CrossingText(*slip, w) + QStringLiteral(" (switch)");
    if (const auto *cross = dynamic_cast<const TCrossRail *>(&piece))
        return CrossingText(*cross, w);
    if (const auto *straight = dynamic_cast<const TStraightRail *>(&piece))
        return QStringLiteral("L: ") + w.Length(straight->Length);
    // The angle goes through the piece's number format here, unlike the other classes, so a cut
    // curve shows its remaining angle with two decimals, such as "12.50°".
    if (const auto *curve = dynamic_cast<const TCurvedRail *>(&piece))
        return QStringLiteral("R: ") + w.Length(curve->Radius) + QStringLiteral(" / ") + w.Number(curve->Angle) +
               QStringLiteral("°");
    // The length covers the lead and the straight together, and a curve direction other than 0
    // means left.
    if (const auto *turnout = dynamic_cast<const TStraightArrowRail *>(&piece))
        return QStringLiteral("L: ") + w.Length(turnout->GetStraightLength() + turnout->GetLeadLength()) +
               QStringLiteral(" / ") + Degrees(turnout->GetCurveAngle()) + HandText(turnout->GetCurveDirection() != 0);
    if (const auto *curved = dynamic_cast<const TCurvedArrowRail *>(&piece)) {
        // When both curves turn the same way they are named inner and outer and the turnout has a
        // hand. When they part to both sides they are only numbered, and no hand is written.
        const bool sameWay = curved->Dir1 == curved->Dir2;
        // Either curve may be absent; its radius and angle are then written as 0 instead of
        // dereferencing a null pointer.
        const double r1 = curved->Curve1 ? curved->Curve1->Radius : 0, a1 = curved->Curve1 ? curved->Curve1->Angle : 0;
        const double r2 = curved->Curve2 ? curved->Curve2->Radius : 0, a2 = curved->Curve2 ? curved->Curve2->Angle : 0;
        QString g = (sameWay ? QStringLiteral("Rin: ") : QStringLiteral("R1: ")) + w.Length(r1) + QStringLiteral(" / ") +
                    Degrees(a1) + QStringLiteral("; ") + (sameWay ? QStringLiteral("Rout: ") : QStringLiteral("R2: ")) +
                    w.Length(r2) + QStringLiteral(" / ") + Degrees(a2);
        if (sameWay)
            g += HandText(curved->Dir1 != 0);
        return g;
    }
    if (const auto *inner = dynamic_cast<const TCurvedArrowRail2 *>(&piece))
        return QStringLiteral("Rin: ") + w.Length(inner->GetTurnoutRadius()) + QStringLiteral(" / ") +
               Degrees(inner->GetTurnoutAngle()) + QStringLiteral("; Rout: ") + w.Length(inner->GetRadius2()) +
               QStringLiteral(" / ") + Degrees(inner->GetAngle2()) + QStringLiteral(" @ ") +
               w.Length(inner->GetStraightLength()) + HandText(inner->GetCurveDirection() != 0);
    // The overall length is the sum of both leads and both straights. Of the branch angles only
    // the second is shown.
    if (const auto *threeway = dynamic_cast<const TThreewayArrowRail *>(&piece))
        return QStringLiteral("L: ") +
               w.Length(threeway->GetLeadLength1() + threeway->GetStraightLength1() + threeway->GetLeadLength2() +
                        threeway->GetStraightLength2()) +
               QStringLiteral(" / ") + Degrees(threeway->GetAngle2());
    if (const auto *crossover = dynamic_cast<const TDoubleCrossoverRail *>(&piece))
        return QStringLiteral("L: ") + w.Length(crossover->OverallLength) + QStringLiteral(" / D: ") +
               w.Length(crossover->TrackSpacing);
    // Shared by stretch rails and stretch paths, which give the range between their limits.
    // "(variable)" is left out when the first accessory supplies a name, because InfoPanelText
    // then adds that name as the note.
    const auto stretch = [&](double minLength, double maxLength) {
        QString g = QStringLiteral("L: ") + w.Length(minLength) + QStringLiteral(" - ") + w.Length(maxLength);
        if (FirstAccessoryName(piece).isEmpty())
            g += QStringLiteral(" (variable)");
        return g;
    };
    if (const auto *stretchRail = dynamic_cast<const TStretchRail *>(&piece))
        return stretch(stretchRail->MinLength, stretchRail->PieceLength);
    if (const auto *stretchPath = dynamic_cast<const TStretchPath *>(&piece))
        return stretch(stretchPath->MinLength, stretchPath->PieceLength);
    // These are the limits of the part, not the shape it has on the plan; InfoPanelText appends
    // the actual length separately.
    if (const auto *flex = dynamic_cast<const TFlexRail *>(&piece))
        return QStringLiteral("Lmax: ") + w.Length(flex->PieceLength) + QStringLiteral(" / Rmin: ") +
               w.Length(flex->MinRadiusLimit);
    // A compound piece has no single measure, so its own description stands in. If that is empty
    // and no note follows, InfoPanelText writes the name without a dash.
    if (const auto *compound = dynamic_cast<const TRailContainer *>(&piece))
        return SelectLanguageText(compound->Description);
    // Closed positions are subtracted: 48 positions with 6 closed give "42". The size is cast
    // first so that the subtraction stays signed.
    if (const auto *turntable = dynamic_cast<const TTurntableRail *>(&piece))
        return QStringLiteral("D: ") + w.Length(turntable->PitDiameter) +
               FormatDelphi(QStringLiteral(" / %d "),
                            {int32_t(turntable->PositionCount - int32_t(turntable->ClosedPositions.size()))}) +
               Translate(QStringLiteral("$Positions"));
    return {};
}

// Works in two stages: first the geometry with its bracketed notes is collected in g, then the
// line is built around it and the notes on state, layer, length and centre are appended in a fixed
// order.
QString InfoPanelText(const TRail &piece, const TInfoPanelFacts &facts)
{
    using namespace StatusTextsImpl;
    // A piece that names its library part is described by the part, not by its measures.
    QString g = piece.LibraryRef.isEmpty() ? InfoGeometryText(piece, facts) : QString();
    // The accessory name is added before the part number, so both share one bracket in that order.
    const QString accessory = FirstAccessoryName(piece);
    if (!accessory.isEmpty())
        AddNote(g, accessory);
    // Numbers that already start with "#" are not given a second one.
    if (!piece.PartNumber.isEmpty())
        AddNote(g, piece.PartNumber.startsWith(QLatin1Char('#')) ? piece.PartNumber : QLatin1Char('#') + piece.PartNumber);
    // Must follow the notes: if there was no geometry, the first note left a leading blank. It
    // must also precede the emptiness test that picks the form of the line.
    g = g.trimmed();

    const TRailMetrics &m = piece.Metrics;
    QString line;
    if (g.isEmpty()) {
        line = m.Producer + QStringLiteral(" [") + m.ScaleName + QStringLiteral("] ") + SelectLanguageText(piece.Name);
    } else if (m.ScaleName != QLatin1String("Symbols")) {
        // The word for a cut track appears only in this form, in front of the name; the other two
        // forms leave it out.
        line = m.Producer + QStringLiteral(" [") + m.ScaleName + QStringLiteral("] ");
        if (piece.PropFlags & TRailProp::Cut)
            line += Translate(QStringLiteral("$CuttedTrack")) + QLatin1Char(' ');
        line += SelectLanguageText(piece.Name) + QStringLiteral(" - ") + g;
    } else {
        // Symbols are described by geometry and notes alone, without their name and under a fixed
        // producer.
        line = QStringLiteral("Drelm [") + m.ScaleName + QStringLiteral("] - ") + g;
    }
    if (piece.PropFlags & TRailProp::Obsolete)
        line += QStringLiteral(" <") + Translate(QStringLiteral("$ObsoletePart")) + QLatin1Char('>');
    if (facts.LayersShown)
        line += QLatin1Char(' ') + Translate(QStringLiteral("$InLayer")) + QLatin1Char(' ') + facts.LayerCaption;
    // The cast also accepts classes derived from TFlexRail, so these get their actual length too.
    // While pieces are being moved the whole block is skipped, including the easement mark.
    if (dynamic_cast<const TFlexRail *>(&piece) && !facts.MoveMode) {
        const double length = piece.GetLength();
        line += QStringLiteral("  >>  ") + Translate(QStringLiteral("$ActualTrackLength"));
        // The translated word becomes part of the format pattern below, so a percent sign in it
        // would be read as a placeholder.
        const QString real = Translate(QStringLiteral("$RealScale"));
        // A length of 870 mm at scale 87 is 870 * 87 / 1000 = 75.69 m in reality. In inches, 254
        // mm is 10 in, and 10 * 87 / 36 gives 24.17 yd. This branch converts with 25.4 and not
        // with the unit factor.
        if (facts.Units.UnitsMm)
            line += FormatDelphi(QStringLiteral(" %.1f mm (1:%.0f); %f m (") + real + QLatin1Char(')'),
                                 {length, m.Scale, length * m.Scale / 1000});
        else
            line += FormatDelphi(QStringLiteral(" %f in (1:%.0f); %f yd (") + real + QLatin1Char(')'),
                                 {length / 25.4, m.Scale, length / 25.4 * m.Scale / 36});
        if (piece.PropFlags & TRailProp::Easement)
            line += QStringLiteral(" ~") + Translate(QStringLiteral("$EasementPart")) + QLatin1Char('~');
    }
    if (const auto *turntable = dynamic_cast<const TTurntableRail *>(&piece)) {
        // Repeats the rule of TGeometryWriter; a change to one needs the same change in the other,
        // or one line would mix two number formats.
        const QString nf = !facts.Units.UnitsMm || m.IsPath || (piece.PropFlags & TRailProp::Cut) ? QStringLiteral("%.2f")
                                                                                                 : QStringLiteral("%g");
        line += FormatDelphi(QStringLiteral("  >>  Cx: ") + nf + QStringLiteral("; Cy: ") + nf,
                             {turntable->CentreX, turntable->CentreY});
    }
    return line;
}

QString AccessoryFigureInfoText(const TFigAcc &figure, const TInfoPanelFacts &facts)
{
    // The figure must have a holder, and at least one record for the front() below; neither is
    // tested here.
    const TRailMetrics &m = figure.Holder->Metrics;
    QString line = m.Producer;
    // Each blank is added only after a part that exists, so a missing producer or scale leaves no
    // gap at the start.
    if (!line.isEmpty())
        line += QLatin1Char(' ');
    if (!m.ScaleName.isEmpty())
        line += QLatin1Char('[') + m.ScaleName + QStringLiteral("] ");
    line += SelectLanguageText(figure.GetName());
    const TRailAccessory &first = figure.Records().front();
    // An object of a library that names neither producer nor scale names the scale it was made for.
    if (m.Producer.isEmpty() && m.ScaleName.isEmpty())
        line += QStringLiteral(" [") + ScaleNameOfRatio(float(first.Scale)) + QLatin1Char(']');
    const QString description = figure.GetDescription();
    if (!description.isEmpty()) {
        line += QLatin1Char(' ');
        // A description that opens with its own bracket or "#" is kept as it is; "1234" becomes
        // "#1234". The emptiness test above makes front() valid.
        if (!QStringLiteral("[<(#").contains(description.front()))
            line += QLatin1Char('#');
        line += description;
    }
    if (!first.Hint.isEmpty())
        line += QStringLiteral(" - ") + SelectLanguageText(first.Hint);
    // The unrounded value is tested, so negative elevations are shown as well. Inches keep one
    // digit more than millimetres because the unit is larger.
    if (const double elevation = figure.GetElevation(); elevation != 0)
        line += FormatDelphi(QStringLiteral(" (VP=%g)"),
                             {double(RoundToDigits(facts.Units.UnitsMm ? 2 : 3, elevation / facts.Units.UnitFactor))});
    if (facts.LayersShown)
        line += QLatin1Char(' ') + Translate(QStringLiteral("$InLayer")) + QLatin1Char(' ') + facts.LayerCaption;
    return line;
}

QString SelectedTrackLengthText(const TRailway &plan)
{
    // Gathers every piece with its selected flag; the overload that takes these entries produces
    // the text.
    std::vector<TTrackLengthEntry> pieces;
    pieces.reserve(size_t(plan.RailCount()));
    for (int32_t i = 0; i < plan.RailCount(); ++i) {
        const TRail &piece = plan.ReadRail(i);
        pieces.push_back({piece.Selected, piece.PropFlags, piece.GetLength(), piece.Metrics.Scale});
    }
    return ::SelectedTrackLengthText(pieces);
}

QString SelectionSummaryText(const TRailway &plan)
{
    QString text = SelectedTrackLengthText(plan);
    // The blank line after the heading must be replaced first, or it would turn into two
    // semicolons. "Length\n\n870 mm\n75.69 m" becomes "Length 870 mm; 75.69 m". An empty text has
    // no match and stays empty.
    const qsizetype heading = text.indexOf(QStringLiteral("\n\n"));
    if (heading >= 0)
        text.replace(heading, 2, QLatin1Char(' '));
    return text.replace(QLatin1Char('\n'), QStringLiteral("; "));
}
