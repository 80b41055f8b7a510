/*
 * Decides whether two joints may be linked, collects product warnings for a pair of linked pieces,
 * and draws tunnel portals on the plan. The joint test compares the metrics that each owner
 * reports for its joint. The warnings are built as plain data first; a separate step filters them
 * through a per-caller list and the stored reminders before a message box appears. Portal drawing
 * first tests whether a joint marks the edge of a tunnel, then paints at the neighbour's joint.
 * The drawing functions borrow the shared canvas and put back the pen and brush settings they
 * change.
 */
#include "track/joint_compat.h"

#include <QDate>

#include "foundation/geometry.h"
#include "foundation/message_box.h"
#include "foundation/numbers.h"
#include "foundation/translation.h"
#include "foundation/settings_rec.h"
#include "platform/canvas.h"
#include "platform/config.h"
#include "track/rail.h"
#include "track/rail_draw_common.h"

namespace JointCompatImpl {

// Compares whole strings, case-sensitively: "24771" matches, "24771 L" does not.
bool OneOf(const QString &text, std::initializer_list<const char *> values)
{
    for (const char *v : values)
        if (text == QLatin1String(v))
            return true;
    return false;
}

// The producers of the products the pair warnings below concern, besides those of SelfIncompatibleParts.
constexpr const char *MarklinProducer = "Marklin";
constexpr const char *KatoProducer = "Kato";

// Producer and test must hold for the same piece, and one such piece is enough whatever the other
// is. The test runs only on a piece of that producer, so part numbers shared with another producer
// cannot trigger a warning.
bool EitherHas(const TRail &a, const TRail &b, const char *producer, const std::function<bool(const TRail &)> &test)
{
    return (a.Metrics.Producer == QLatin1String(producer) && test(a)) ||
           (b.Metrics.Producer == QLatin1String(producer) && test(b));
}

// Parts that cannot follow a piece of their own kind: (producer, name and part number).
struct TSelfIncompatible {
    const char *Producer;
    // Compared with both the name and the part number of a piece; both must equal it.
    const char *Part;
};
// PairWarningsMayConcern reads the producers from this table too, so a new row extends both
// functions.
constexpr TSelfIncompatible SelfIncompatibleParts[] = {
    {"Fleischmann", "6107"}, {"Tillig", "6160"}, {"Roco", "4415"}, {"Roco", "42213"}};

} // namespace JointCompatImpl

// Two joints without owners never match, while a free point accepts any piece. Only when both have
// owners do the metrics decide.
bool JointsCompatible(const TJunctionPoint &a, const TJunctionPoint &b)
{
    if (!a.Owner && !b.Owner)
        return false;
    if (!a.Owner || !b.Owner)
        return true;
    const TRailMetrics &ma = a.Owner->JointMetrics(a);
    const TRailMetrics &mb = b.Owner->JointMetrics(b);
    return GaugesCompatible(ma.Gauge, ma.SleeperWidth, mb.Gauge, mb.SleeperWidth);
}

// Gauges must be exactly equal, without tolerance. Sleeper width counts only when both gauges are
// 0: 16.5 against 0 fails even with equal widths, and 0 against 0 with widths 40 and 40 passes.
bool GaugesCompatible(double gaugeA, float sleeperWidthA, double gaugeB, float sleeperWidthB)
{
    if (gaugeA != 0 || gaugeB != 0)
        return gaugeA == gaugeB;
    return sleeperWidthA == sleeperWidthB;
}

QString PairWarningFolder()
{
    QString folder = ConfigText(QStringLiteral("PairWarningSite"), QStringLiteral("https://kavroplan.example/"));
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral("pics/");
}

std::vector<TPairWarning> IncompatiblePairWarnings(const TRail &a, const TRail &b)
{
    using namespace JointCompatImpl;
    std::vector<TPairWarning> warnings;
    // The link folder is read from the settings only when a warning is really made: relinking a large
    // plan asks this for every new link.
    QString folderText;
    // The result always ends in "pics/", so a filled text is never empty and the settings are read
    // at most once per call.
    const auto folder = [&folderText]() -> const QString & {
        if (folderText.isEmpty())
            folderText = PairWarningFolder();
        return folderText;
    };

    // Both pieces are the same product here, so the table needs checking against `a` alone.
    if (a.Name == b.Name && a.PartNumber == b.PartNumber && a.Metrics.Producer == b.Metrics.Producer) {
        for (const TSelfIncompatible &part : SelfIncompatibleParts) {
            if (a.Metrics.Producer != QLatin1String(part.Producer) || a.Name != QLatin1String(part.Part) ||
                a.PartNumber != QLatin1String(part.Part))
                continue;
            const TRailMetrics &m = a.Metrics;
            TPairWarning w;
            // Serves as the reminder key and as the picture's file name. With scale name "H0",
            // part 4415 gives "Roco-H0-4415-4415".
            w.Key = m.Producer + '-' + m.ScaleName + '-' + a.Name + '-' + a.PartNumber;
            w.Text = Translate(QStringLiteral("$wSameIncompatibleTracks"));
            w.Line = m.Producer + QStringLiteral(" [") + m.ScaleName + QStringLiteral("] ") + a.Name +
                     QStringLiteral(" (#") + a.PartNumber + ')';
            w.Link = folder() + w.Key + QStringLiteral(".jpg");
            warnings.push_back(w);
            break;
        }
    }
    if (EitherHas(a, b, MarklinProducer, [](const TRail &p) { return OneOf(p.PartNumber, {"24771", "24772"}); })) {
        warnings.push_back({QStringLiteral("Marklin_24771_24772"),
                            Translate(QStringLiteral("$LibMsg_Marklin_24771_24772_Text")),
                            QStringLiteral("Marklin #24771 / #24772 + #24315"),
                            folder() + QStringLiteral("Marklin_24771_24772.html")});
    }
    if (EitherHas(a, b, KatoProducer, [](const TRail &p) {
            return OneOf(p.PartNumber, {"2-850", "2-851", "2-852", "2-853", "2-190", "2-191", "2-211"});
        })) {
        warnings.push_back({QStringLiteral("Kato_HO_P550"),
                            TranslateFormat(QStringLiteral("$LibMsg_Turnouts_Sets_Text"), {QStringLiteral("Kato HO P550")}),
                            QStringLiteral("Kato HO P550 #2-850 / #2-851 / #2-852 / #2-853"),
                            folder() + QStringLiteral("DRELM_KATO_HO_P550_sets.jpg")});
    }
    // Independent of the rule before it: a Kato 2-850 joined to a 2-860 yields both warnings.
    if (EitherHas(a, b, KatoProducer, [](const TRail &p) {
            return OneOf(p.PartNumber, {"2-860", "2-861"}) || OneOf(p.Name, {"S94Q", "S97P"});
        })) {
        warnings.push_back({QStringLiteral("Kato_HO_P867"),
                            TranslateFormat(QStringLiteral("$LibMsg_Turnouts_Sets_Text"), {QStringLiteral("Kato HO P867")}),
                            QStringLiteral("Kato HO P867 #2-860 / #2-861"),
                            folder() + QStringLiteral("DRELM_KATO_HO_P867_sets.jpg")});
    }
    return warnings;
}

// A cheap test by producer alone; true does not mean that a warning will follow. False means only
// that this piece triggers none itself, as its partner still may. A rule for a further producer in
// IncompatiblePairWarnings must be covered here as well.
bool PairWarningsMayConcern(const TRail &piece)
{
    using namespace JointCompatImpl;
    const QString &producer = piece.Metrics.Producer;
    if (producer == QLatin1String(MarklinProducer) || producer == QLatin1String(KatoProducer))
        return true;
    for (const TSelfIncompatible &part : SelfIncompatibleParts)
        if (producer == QLatin1String(part.Producer))
            return true;
    return false;
}

void CheckIncompatiblePair(QStringList &pairCheckList, const TRail &a, const TRail &b)
{
    for (const TPairWarning &w : IncompatiblePairWarnings(a, b)) {
        if (pairCheckList.contains(w.Key))
            continue;
        // Entered before the reminder test, so a key is handled once per list even when its
        // message is suppressed or dismissed.
        pairCheckList.append(w.Key);
        if (HasReminder(w.Key))
            continue;
        TMessageRequest request;
        request.Message = w.Text;
        request.Type = TMsgDlgType::mtWarning;
        request.Buttons = mbOKOnly;
        request.ExtraText = w.Line;
        request.Link = w.Link;
        request.CheckBoxText = Translate(QStringLiteral("$DoNotShowAgain"));
        request.LinkOrigin = TTextOrigin::Program;
        // The tick counts only together with OK; otherwise the warning can return with a new list.
        if (ShowMessageExWithCheckBox(request) == mrOk && request.Checked) {
            // The list is written when the program closes. The message box module keeps the date
            // source of reminders private; the system date is what it uses outside tests.
            AddReminder(w.Key, ReminderToday());
        }
    }
}

// In plan units, from the axis to one side. Without borders and sleepers shown, track narrows to
// its rails: gauge 16.5 gives 8.25.
double TRail::HalfWidth() const
{
    if (Metrics.IsPath)
        return Metrics.RailWidth / 2.0;
    if (Settings.ShowBorders || Settings.ShowSleepers)
        return Metrics.SleeperWidth / 2.0;
    return Metrics.Gauge / 2;
}

void DrawTunnelPortal(const TDrawContext &dc, const TJunctionPoint &joint, TColor color, int32_t bandWidth,
                      TColor secondColor, double radius)
{
    TCanvas &canvas = dc.Canvas;
    const TPlanView &view = dc.View;
    const TColor penColor = canvas.Pen.Color;
    const int32_t penWidth = canvas.Pen.Width;
    const TColor brushColor = canvas.Brush.Color();
    canvas.Pen.Color = color;
    canvas.Pen.Width = 1;
    // The loop reads the brush back to choose the next colour, so it must start from `color` and
    // not from whatever the caller left.
    canvas.Brush.SetColor(color);
    const double innerR = radius - bandWidth / 2.0;
    const double outerR = radius + bandWidth / 2.0;
    TPoint prevInner, prevOuter;
    // Twelve angles from -110 to +110 degrees around the joint's direction bound eleven segments;
    // the odd number makes both ends of the arc show `color`.
    for (int step = 0; step < 12; ++step) {
        const long double a = ((long double)joint.Direction - 110 + 20 * step) * DegToRadFactor;
        const TPoint inner = view.PlanToScreen(PolarPoint(joint.X, joint.Y, innerR, double(a)));
        const TPoint outer = view.PlanToScreen(PolarPoint(joint.X, joint.Y, outerR, double(a)));
        // The colour switches at every angle, so the segments alternate, starting with `color`.
        canvas.Brush.SetColor(canvas.Brush.Color() == secondColor ? color : secondColor);
        if (step > 0)
            canvas.Polygon({prevInner, prevOuter, outer, inner});
        prevInner = inner;
        prevOuter = outer;
    }
    canvas.Pen.Width = penWidth;
    canvas.Pen.Color = penColor;
    canvas.Brush.SetColor(brushColor);
}

// True where a tunnel joint (Structure 1) meets a neighbour's joint outside the tunnel. Seen from
// the outer piece the first test fails, so only the inner piece reports the portal. `other` is
// meaningful only when the result is true.
bool TunnelPortalJoint(const TRail &piece, const TJunctionPoint &joint, TJunctionPoint &other)
{
    if (joint.Structure != 1 || !joint.Neighbour)
        return false;
    const int32_t index = joint.Neighbour->GetJointLinkedTo(&piece, other);
    return index >= 0 && index < joint.Neighbour->JointCount() && other.Structure != 1;
}

void DrawNeighbourTunnelPortal(const TDrawContext &dc, const TRail &piece, const TJunctionPoint &joint)
{
    TJunctionPoint other;
    if (!TunnelPortalJoint(piece, joint, other))
        return;
    // Gauge 16.5 gives a band 4 wide at radius 24.75, so it reaches from 22.75 to 26.75 around the
    // neighbour's joint.
    DrawTunnelPortal(dc, other, DrawnSelected(piece.Selected, dc.Flags) ? clRed : clBlack, DRound(piece.Metrics.Gauge / 4), clSilver,
                     1.5 * piece.Metrics.Gauge);
}

// Draws one open line: a bar across the road, set forward by a third of `size`, with a wing
// slanting back and outward at each end. For road width 60 and size 30 the bar lies 10 ahead and
// spans 60; each wing tip lies about 7 behind the joint and 7 beyond the road's edge.
void DrawPathTunnelPortal(const TDrawContext &dc, const TJunctionPoint &joint, TColor color, double roadWidth,
                          double size)
{
    TCanvas &canvas = dc.Canvas;
    const TPlanView &view = dc.View;
    const TColor penColor = canvas.Pen.Color;
    const int32_t penWidth = canvas.Pen.Width;
    canvas.Pen.Color = color;
    // Pen width is in pixels, unlike the points that PlanToScreen converts, so the zoom is applied
    // here: size 30 at zoom 2 gives 6.
    canvas.Pen.Width = DRound((long double)size / 10 * view.Zoom);
    const long double d = (long double)joint.Direction * DegToRadFactor;
    const long double quarter = 90 * DegToRadFactor;
    const long double wing = 135 * DegToRadFactor;
    const TCoord e1 = PolarPoint(joint.X, joint.Y, roadWidth / 2, double(d + quarter));
    const TCoord e2 = PolarPoint(joint.X, joint.Y, roadWidth / 2, double(d - quarter));
    canvas.Polyline({view.PlanToScreen(PolarPoint(e1.X, e1.Y, size / 3, double(d + wing))),
                     view.PlanToScreen(PolarPoint(e1.X, e1.Y, size / 3, double(d))),
                     view.PlanToScreen(PolarPoint(e2.X, e2.Y, size / 3, double(d))),
                     view.PlanToScreen(PolarPoint(e2.X, e2.Y, size / 3, double(d - wing)))});
    canvas.Pen.Width = penWidth;
    canvas.Pen.Color = penColor;
}
