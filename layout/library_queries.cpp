/*
 * Sorts track parts by their run-time class and reports whether a library is ready for train
 * running. The yes/no questions at the end all go through one list walk with a class test. The
 * readiness report runs three independent sections over the same parts list; each returns its
 * text, and the first word of that text is also the verdict the report reads back. The part class
 * name and the fitness test serve these sections but can be called alone. Nothing here changes the
 * parts it is given, and no state is kept between calls.
 */
#include "layout/library_queries.h"

#include <set>
#include <typeinfo>

#include "foundation/message_box.h"
#include "layout/library_model.h"
#include "switchwork/curved_arrow_rail.h"
#include "switchwork/curved_arrow_rail2.h"
#include "switchwork/rail_container.h"
#include "switchwork/straight_arrow_rail.h"
#include "track/curved_path.h"
#include "track/curved_rail.h"
#include "track/flex_path.h"
#include "track/flex_rail.h"
#include "track/ramp_rail.h"
#include "track/straight_rail.h"
#include "track/stretch_rail.h"

namespace LibraryQueriesImpl {

// True for T and for every class derived from T, so a test for a base class has to rule out
// unwanted derived classes itself.
template <class T>
bool Is(const TRail &part)
{
    return dynamic_cast<const T *>(&part) != nullptr;
}

// Stops at the first part that passes; an empty list gives false. The test is a plain function
// pointer, so a lambda passed here cannot capture anything.
bool AnyPart(const TLibraryParts &parts, bool (*test)(const TRail &))
{
    for (const std::unique_ptr<TRail> &part : parts)
        if (test(*part))
            return true;
    return false;
}

// The exclusions are needed because the test for TFlexRail also accepts the classes derived from
// it.
bool PlainFlex(const TRail &part)
{
    return Is<TFlexRail>(part) && !Is<TFlexPath>(part) && !Is<TStretchRail>(part) && !Is<TRampRail>(part);
}

// Paths are ruled out on both sides, flexible and curved, so a library holding only paths gives
// false.
bool CurvedOrFlex(const TRail &part)
{
    return (Is<TFlexRail>(part) || Is<TCurvedRail>(part)) && !Is<TFlexPath>(part) && !Is<TStretchRail>(part) &&
           !Is<TRampRail>(part) && !Is<TCurvedPath>(part);
}

// The opening "(#" is written here but its bracket is not closed: `closing` must begin with ")"
// and may go on with a reason. With ") - Flip target error" a line reads "  Class: Name (#12) -
// Flip target error".
QString ListedLine(const TRail &part, const QString &closing)
{
    return QStringLiteral("  ") + PartClassName(part) + QStringLiteral(": ") + part.Name + QStringLiteral(" (#") +
           part.PartNumber + closing + QLatin1Char('\n');
}

// LibraryRunningReadinessText tests for the leading "OK" and "NOT", so these words and that test
// must change together.
QString SectionEnd(const QString &listed)
{
    return listed.isEmpty() ? QStringLiteral("OK\n") : QStringLiteral("NOT ready\n") + listed;
}

// Only the first record of a group is looked at; a "<BUF>" further down does not count. Empty
// groups are passed over because they have no first record to read.
bool HasBufferGroup(const TRail &part)
{
    for (int32_t g = 0; g < part.AccessoryGroupCount(); ++g) {
        const TRailAccessories &group = part.GetAccessoryGroup(g);
        if (!group.empty() && group.front().Name == QLatin1String("<BUF>"))
            return true;
    }
    return false;
}

// Parts that a train cannot run on although they are track.
QString TrainSection(const TLibraryParts &parts)
{
    QString listed;
    for (const std::unique_ptr<TRail> &part : parts) {
        if (UnfitForTrains(*part))
            listed += ListedLine(*part, QStringLiteral(")"));
    }
    return SectionEnd(listed);
}

// Parts whose mirror counterpart is missing from the library.
QString FlipSection(const TLibraryParts &parts)
{
    QString listed;
    for (const std::unique_ptr<TRail> &part : parts) {
        // A part takes part in the check as soon as one of the two references is filled; only a
        // part with neither is skipped.
        if (part->MirrorName.isEmpty() && part->MirrorPartNumber.isEmpty())
            continue;
        // A part that names a counterpart but cannot be mirrored is listed at once, without
        // looking for that counterpart.
        if (!part->CanMirror()) {
            listed += ListedLine(*part, QStringLiteral(")"));
            continue;
        }
        // A part that is its own counterpart passes; the turnouts that turn one way only cannot be.
        if (part->MirrorName == part->Name && part->MirrorPartNumber == part->PartNumber) {
            // Null for any other class, so the two directions are compared only on a
            // TCurvedArrowRail.
            const auto *curved = dynamic_cast<const TCurvedArrowRail *>(part.get());
            if (Is<TStraightArrowRail>(*part) || Is<TCurvedArrowRail2>(*part) ||
                (curved && curved->Dir1 == curved->Dir2))
                listed += ListedLine(*part, QStringLiteral(") - Flip self target"));
            continue;
        }
        // A compound piece marked "*" has no counterpart of its own by design.
        if (Is<TRailContainer>(*part) && part->MirrorName == QLatin1String("*") &&
            part->MirrorPartNumber == QLatin1String("*"))
            continue;
        bool found = false;
        // The counterpart must have exactly the same class, not a derived one, and must match in
        // both name and part number. With only the name right, the part is listed.
        for (const std::unique_ptr<TRail> &other : parts)
            if (typeid(*other) == typeid(*part) && other->Name == part->MirrorName &&
                other->PartNumber == part->MirrorPartNumber) {
                found = true;
                break;
            }
        if (!found)
            listed += ListedLine(*part, QStringLiteral(") - Flip target error"));
    }
    return SectionEnd(listed);
}

// Compound pieces whose parts differ from the piece's track system without keeping their own ("^").
QString ContainerSection(const TLibraryParts &parts)
{
    QString listed;
    // Tells a library without compound pieces, reported as "(none)", from one whose compound
    // pieces all pass, reported as "OK".
    bool seen = false;
    for (const std::unique_ptr<TRail> &part : parts) {
        const auto *container = dynamic_cast<const TRailContainer *>(part.get());
        if (!container)
            continue;
        seen = true;
        const TRailMetrics &own = container->Metrics;
        // Each differing part gets a line of its own, so one compound piece can be listed several
        // times. The number in "RCProp[...]" is the part's index counted from 0.
        for (int32_t i = 0; i < container->PartCount(); ++i) {
            const TRailMetrics &m = container->GetPart(i).Metrics;
            const bool same = m.Gauge == own.Gauge && m.TrackOffset == own.TrackOffset &&
                              m.SecondTrackOffset == own.SecondTrackOffset && m.SecondTrackWidth == own.SecondTrackWidth;
            if (!same && m.Producer != QLatin1String("^"))
                listed += ListedLine(*container, QStringLiteral(") - RCProp[") + QString::number(i) +
                                                     QStringLiteral("] Metrics.Producer not set to \"^\""));
        }
    }
    return seen ? SectionEnd(listed) : QStringLiteral("(none)");
}

} // namespace LibraryQueriesImpl

bool HasFlexRails(const TLibraryParts &parts)
{
    using namespace LibraryQueriesImpl;
    return AnyPart(parts, [](const TRail &part) { return Is<TFlexRail>(part); });
}

bool HasPlainFlexRails(const TLibraryParts &parts)
{
    return LibraryQueriesImpl::AnyPart(parts, LibraryQueriesImpl::PlainFlex);
}

bool HasCurvedOrFlexRails(const TLibraryParts &parts)
{
    return LibraryQueriesImpl::AnyPart(parts, LibraryQueriesImpl::CurvedOrFlex);
}

// The new piece takes its start from joint 1 of the given one, so calling this again on the result
// carries the track on from its far end.
std::unique_ptr<TFlexRail> FlexPathToFlexRail(const TFlexRail &piece, int32_t layer)
{
    TJunctionPoint start;
    piece.GetJoint(1, start);
    std::unique_ptr<TFlexRail> next;
    // Only a TFlexPath is continued in its own class. Any other class derived from TFlexRail is
    // continued as a plain TFlexRail.
    if (dynamic_cast<const TFlexPath *>(&piece))
        next = std::make_unique<TFlexPath>(piece.Name, piece.PartNumber, piece.Metrics, start, piece.PieceLength,
                                           piece.MinRadiusLimit, true);
    else
        next = std::make_unique<TFlexRail>(piece.Name, piece.PartNumber, piece.Metrics, start, piece.PieceLength,
                                           piece.MinRadiusLimit, true);
    next->SetColor(piece.Color);
    next->SetPropFlags(piece.PropFlags);
    next->LibraryRef = piece.LibraryRef;
    next->SetMirrorName(piece.MirrorName);
    next->SetMirrorPartNumber(piece.MirrorPartNumber);
    next->SetMirrorLibrary(piece.MirrorLibrary);
    next->SetSelected(piece.Selected);
    next->SetLayer(layer);
    // Empty groups are not copied, so group numbers can shift: if groups 0 and 2 are filled and 1
    // is empty, group 2 becomes group 1. The remaining rows therefore go to the newest group,
    // found by the count less 1, and not to `g`.
    for (int32_t g = 0; g < piece.AccessoryGroupCount(); ++g) {
        const TRailAccessories &group = piece.GetAccessoryGroup(g);
        if (group.empty())
            continue;
        next->AddAccessoryGroup(group.front(), false);
        next->InsertAccessoryRows(group, 1, next->AccessoryGroupCount() - 1);
    }
    return next;
}

// Takes the definition text up to the first "|", trimmed; an empty definition gives an empty name.
QString PartClassName(const TRail &part)
{
    const QString line = part.DefinitionText();
    return line.section(QLatin1Char('|'), 0, 0).trimmed();
}

bool UnfitForTrains(const TRail &piece)
{
    using namespace LibraryQueriesImpl;
    // All three conditions must hold: the TaO flag or a path's metrics each excuse a piece that
    // has NotForTrains set. A TStraightEndRail without its buffer record is unfit whatever these
    // say.
    const bool unusable = piece.NotForTrains != 0 && !(piece.PropFlags & TRailProp::TaO) && piece.Metrics.IsPath == 0;
    return unusable || (Is<TStraightEndRail>(piece) && !HasBufferGroup(piece));
}

QString LibraryRunningReadinessText(const QString &description, const TLibraryParts &parts, bool &allOk)
{
    using namespace LibraryQueriesImpl;
    const QString train = TrainSection(parts);
    const QString flip = FlipSection(parts);
    const QString containers = ContainerSection(parts);
    // The first two sections must start with "OK", while the third must only not start with "NOT",
    // since "(none)" is a pass too. `allOk` is set on every call, whatever it held before.
    allOk = train.startsWith(QLatin1String("OK")) && flip.startsWith(QLatin1String("OK")) &&
            !containers.startsWith(QLatin1String("NOT"));
    return description + QStringLiteral("\n\n") + QStringLiteral("Pyxo: ") + train + QStringLiteral("Flip: ") + flip +
           QStringLiteral("Rail containers: ") + containers;
}

std::optional<TCommandMessage> LibraryRunningReadinessReport(const TLibraryModel &model)
{
    // Without a current library there is no name or description to show, so the caller gets no
    // message at all.
    const TLibrary *library = model.Current();
    if (!library)
        return std::nullopt;
    bool allOk = false;
    const QString text = LibraryRunningReadinessText(library->Description, model.LibraryParts, allOk);
    if (allOk)
        return TCommandMessage{text, TMsgDlgType::mtInformation, mbOKOnly, library->Name, 1};
    return TCommandMessage{text, TMsgDlgType::mtWarning, mbOKOnly, library->Name, -1};
}
