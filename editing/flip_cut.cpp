/*
 * Mirrors or splits what is selected on a plan and supplies the texts shown when a flip is
 * refused. Both commands test everything first and return before touching the plan if the request
 * cannot be met. After that they open a TPlanEdit, cut the links that would no longer fit, change
 * the geometry, let the plan relink itself and commit one named step. Both also drop the joint
 * picked for height editing, because its stored record describes the plan before the change.
 */
#include "editing/flip_cut.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QUrl>
#include <QUrlQuery>

#include "editing/selection_bounds.h"
#include "figures/figure.h"
#include "foundation/geometry.h"
#include "foundation/translation.h"
#include "layout/kept_train_pieces.h"
#include "layout/plan_edit.h"
#include "layout/railway.h"
#include "track/curved_rail.h"
#include "track/straight_rail.h"

namespace FlipCutImpl {

// Pieces that agree in all these fields give identical lines, which is what lets UnmirrorableItems
// list them once.
QString UnmirrorableLine(const TRail &piece)
{
    QString line = QStringLiteral("- ") + piece.Metrics.Producer + QStringLiteral(" [") + piece.Metrics.ScaleName +
                   QStringLiteral("] ") + SelectLanguageText(piece.Name) + QStringLiteral(" (#") + piece.PartNumber +
                   QLatin1Char(')');
    if (piece.AccessoryGroupCount() > 0) {
        const TRailAccessories &group = piece.GetAccessoryGroup(0);
        if (!group.empty() && !group.front().Name.isEmpty() && group.front().Fixed != 0)
            line += QStringLiteral(" - ") + SelectLanguageText(group.front().Name);
    }
    return line;
}

// Clears the link of the piece's joint on its neighbour's side and on its own.
void UnlinkJoint(TRailway &plan, TRail &piece, int32_t joint)
{
    // This is a copy of the joint, so the change reaches the piece through SetJoint at the end.
    TJunctionPoint own = piece.Joints.at(size_t(joint));
    TRail *neighbour = own.Neighbour;
    if (!neighbour || neighbour == &piece)
        return;
    // A negative index means the neighbour holds no link back; then just this piece's side is
    // cleared.
    const int32_t back = neighbour->IndexOfNeighbour(&piece);
    if (back >= 0) {
        TRail *other = plan.GetRail(plan.IndexOfRail(neighbour));
        TJunctionPoint theirs = other->Joints.at(size_t(back));
        theirs.Neighbour = nullptr;
        other->SetJoint(back, theirs);
    }
    own.Neighbour = nullptr;
    piece.SetJoint(joint, own);
}

void SetJointHeight(TRail &piece, int32_t joint, double z)
{
    // The whole record is read and written back so that position, direction and link survive the
    // change of height.
    TJunctionPoint record = piece.Joints.at(size_t(joint));
    record.Z = z;
    piece.SetJoint(joint, record);
}

// The placement record that puts a piece back on its own start: joint 0 facing along the piece.
TJunctionPoint StartRecord(const TRail &piece)
{
    TJunctionPoint start = piece.Joints.at(0);
    // A joint faces out of its piece, so at the start it points backwards: a stored 90 becomes 270
    // before normalising.
    start.Direction = NormalizeAngle(start.Direction + 180);
    return start;
}

} // namespace FlipCutImpl

QStringList UnmirrorableItems(const TRailway &plan)
{
    QStringList lines;
    for (int32_t i = 0; i < plan.RailCount(); ++i) {
        const TRail &piece = plan.ReadRail(i);
        if (piece.Selected && !piece.CanMirror())
            lines.append(FlipCutImpl::UnmirrorableLine(piece));
    }
    // Every figure kind has a mirror image, so figures never enter the list.
    lines.sort();
    // Three selected copies of one turnout leave a single line; removing duplicates keeps the
    // sorted order.
    lines.removeDuplicates();
    return lines;
}

TFlipOutcome FlipSelection(TRailway &plan, TJunctionPoint &heightTarget, bool horizontal)
{
    TFlipOutcome outcome;
    const bool anyItem = plan.SelectedRailCount() > 0 || plan.SelectedFigureCount() > 0;
    // std::as_const picks the read-only accessor for a mere question. A selected baseboard is
    // enough for a flip even without pieces or figures.
    const bool board = std::as_const(plan).Baseboard().Selected != 0;
    if (!anyItem && !board)
        return outcome;
    outcome.Refused = UnmirrorableItems(plan);
    if (!outcome.Refused.isEmpty())
        return outcome;

    // The axis runs through the middle of the selection's box, in single precision.
    float minX, maxX, minY, maxY;
    SelectionBounds(plan, minX, maxX, minY, maxY);
    const float centreX = minX + (maxX - minX) / 2.0f;
    const float centreY = minY + (maxY - minY) / 2.0f;
    // A left-to-right flip needs the x of a vertical axis. For a box from 100 to 300 the axis is
    // 200, and a point at 120 lands on 280.
    const double axis = horizontal ? centreX : centreY;

    TPlanEdit edit(plan);
    // Mirroring a piece needs its start joint to be joint 0.
    plan.SetHeightsFollowJoints(true);
    // This covers unselected pieces too, and it has to finish before the first call to Mirror.
    for (int32_t i = 0; i < plan.RailCount(); ++i)
        plan.GetRail(i)->ResetStartJoint();
    plan.SetHeightsFollowJoints(false);
    heightTarget.Owner = nullptr;
    for (int32_t i = 0; i < plan.RailCount(); ++i) {
        if (!plan.ReadRail(i).Selected)
            continue;
        TRail *piece = plan.GetRail(i);
        // The links go before the piece moves, since a neighbour that stays behind would no longer
        // meet it.
        plan.UnlinkRail(piece);
        piece->Mirror(horizontal, axis);
    }
    // Relinking waits until the whole selection is mirrored; inside the loop, moved pieces would
    // be matched against ones still in their old place.
    plan.ReconnectAll(true);
    for (int32_t i = 0; i < plan.FigureCount(); ++i) {
        if (plan.ReadFigure(i).Selected)
            plan.GetFigure(i)->Mirror(horizontal, axis);
    }
    if (board)
        edit.Baseboard().Mirror(horizontal, axis);
    edit.Commit(QStringLiteral("Flip"));
    outcome.Changed = true;
    return outcome;
}

QString FlipRefusalText(const QStringList &lines)
{
    return Translate(QStringLiteral("$iCannotFlipItems")) + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n'));
}

QString FlipHelpAddress(const QString &makerSite, const QString &languageCode)
{
    QUrl url(makerSite.trimmed(), QUrl::StrictMode);
    // A plain http address or one without a host ends here with an empty result.
    if (!url.isValid() || url.scheme().toLower() != QLatin1String("https") || url.host().isEmpty())
        return QString();
    QString path = url.path();
    // A path of "/shop" becomes "/shop/index.php", and an empty path becomes "/index.php".
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    url.setPath(path + QStringLiteral("index.php"));
    url.setFragment(QString());
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("l"), languageCode.toLower());
    query.addQueryItem(QStringLiteral("page"), QStringLiteral("help"));
    query.addQueryItem(QStringLiteral("topic"), QStringLiteral("52"));
    query.addQueryItem(QStringLiteral("app"), QStringLiteral("kavro"));
    query.addQueryItem(QStringLiteral("ver"), QStringLiteral("2-0-2"));
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url.toString(QUrl::FullyEncoded);
}

bool CanCutSelectedRail(const TRailway &plan)
{
    const int32_t index = plan.SingleSelectedRailIndex();
    if (index < 0)
        return false;
    const TRail &piece = plan.ReadRail(index);
    // CutSelectedRail relies on this test when it treats a piece that is not straight as curved.
    if (!dynamic_cast<const TStraightRail *>(&piece) && !dynamic_cast<const TCurvedRail *>(&piece))
        return false;
    if (piece.AccessoryGroupCount() > 1)
        return false;
    if (piece.AccessoryGroupCount() == 1) {
        const TRailAccessories &group = piece.GetAccessoryGroup(0);
        // An empty group counts as not cuttable, and the size test also keeps front() from being
        // called on one.
        return !group.empty() && group.front().Points.size() == 1;
    }
    return true;
}

TCutOutcome CutSelectedRail(TRailway &plan, TJunctionPoint &heightTarget, const TCoord &point)
{
    using namespace FlipCutImpl;
    TCutOutcome outcome;
    if (!CanCutSelectedRail(plan))
        return outcome;
    const int32_t index = plan.SingleSelectedRailIndex();
    const TRail &before = plan.ReadRail(index);
    const auto *straight = dynamic_cast<const TStraightRail *>(&before);
    const auto *curved = dynamic_cast<const TCurvedRail *>(&before);

    // Where the cut falls, measured on the piece as it is: a length (straight) or an angle (curved).
    double cut = 0, rest = 0, cutLength = 0, restLength = 0, cutHeight = 0;
    if (straight) {
        // On a straight of 230 with the foot of the point at 80, cut is 80 and rest is 150.
        cut = straight->DistanceTo(point.X, point.Y);
        rest = straight->Length - cut;
        cutLength = cut;
        restLength = rest;
        cutHeight = straight->HeightAt(cut);
    } else {
        // Joint 0 faces backwards, so half a turn more gives the direction of travel at the start.
        const double startDirection = curved->Joints.at(0).Direction + 180;
        cut = NormalizeAngle(curved->TangentAngleAt(point.X, point.Y) - startDirection);
        // With Hand set the tangent turns the other way along the piece: a difference of 330 means
        // 30 degrees into the curve.
        if (curved->Hand != 0)
            cut = 360 - cut;
        rest = curved->Angle - cut;
        cutLength = curved->Radius * cut * std::numbers::pi / 180;
        restLength = curved->Radius * rest * std::numbers::pi / 180;
        // HeightAt takes a length along the piece, not an angle: 15 degrees at radius 360 is about
        // 94.2.
        cutHeight = curved->HeightAt(cutLength);
    }
    // A point at, near or beyond an end would leave a part of no length (or a negative one).
    if (!std::isfinite(cutLength) || !std::isfinite(restLength) || cutLength < MinCutPartLength ||
        restLength < MinCutPartLength) {
        outcome.Message = Translate(QStringLiteral("$iCutTooNearEnd"));
        return outcome;
    }

    heightTarget.Owner = nullptr;
    // Copied before any change, because the trains are later placed by the uncut piece.
    const std::unique_ptr<TRail> whole = before.CreateCopy();
    TPlanEdit edit(plan);
    TRail &piece = *edit.Rail(index);
    // The far joint will belong to the second part, so its link must go first; joint 0 keeps its
    // own.
    UnlinkJoint(plan, piece, 1);
    // The parts no longer stand for a library part.
    piece.Accessories.clear();
    piece.Accessories3D.clear();
    piece.LibraryRef.clear();
    const double endHeight = piece.Joints.at(1).Z;
    if (auto *s = dynamic_cast<TStraightRail *>(&piece))
        s->Length = cut;
    else
        static_cast<TCurvedRail &>(piece).Angle = cut;
    piece.PlaceAt(StartRecord(piece));
    // Set before the copy below is made, so that the second part carries the mark too.
    piece.SetPropFlags(piece.PropFlags | TRailProp::Cut);
    SetJointHeight(piece, 1, cutHeight);

    // The second part is a piece of its own: the trains on it go with it, not with the first.
    std::unique_ptr<TRail> second = piece.CreateCopy();
    second->Serial = NewRailSerial();
    // The copy still names the first part's neighbours, which do not link to it.
    for (int32_t j = 0; j < int32_t(second->Joints.size()); ++j) {
        TJunctionPoint record = second->Joints.at(size_t(j));
        record.Neighbour = nullptr;
        second->SetJoint(j, record);
    }
    if (auto *s = dynamic_cast<TStraightRail *>(second.get()))
        s->Length = rest;
    else
        static_cast<TCurvedRail &>(*second).Angle = rest;
    // Joint 1 already faces onward, so unlike StartRecord this needs no half turn.
    second->PlaceAt(piece.Joints.at(1));
    SetJointHeight(*second, 1, endHeight);
    // Ownership moves to the plan on the next line, so the address is kept for the train
    // stretches.
    const TRail *secondPiece = second.get();
    plan.AddRail(std::move(second));
    plan.ReconnectAll(true);
    // Each train on the piece stays where it stood, on the part that holds its place.
    const double firstLength = piece.RouteLength(0);
    // The stretches are measured along the uncut piece: parts of 80 and 150 cover 0 to 80 and 80
    // to 230.
    KeptTrainsFollowStretches(edit, *whole,
                              {TPieceStretch{0, firstLength, &piece, false},
                               TPieceStretch{firstLength, firstLength + secondPiece->RouteLength(0), secondPiece, false}});
    edit.Commit(QStringLiteral("Cut"));
    outcome.Changed = true;
    return outcome;
}
