#include "layout/used_part_marks.h"

#include <QSet>

#include "figures/fig_acc.h"
#include "figures/fig_group.h"
#include "layout/library_model.h"
#include "layout/railway.h"

namespace UsedPartMarksImpl {

// The name of the part a key names: the middle field of a track part's key (producer, name, part
// number), the whole key of an accessory group's (its first record's name).
QString KeyName(const QString &key)
{
    const qsizetype first = key.indexOf(QLatin1Char('|'));
    if (first < 0)
        return key;
    const qsizetype second = key.indexOf(QLatin1Char('|'), first + 1);
    return second < 0 ? key.mid(first + 1) : key.mid(first + 1, second - first - 1);
}

// An accessory group's key is its first record's name. Stacked onto another group, a group's first record
// takes the stack's name, the names of its groups joined by " + ", so each of those names counts.
void NoteRecords(const TRail &piece, const QSet<QString> &used, QSet<QString> &held)
{
    for (const TRailAccessories &group : piece.Accessories)
        for (const TRailAccessory &record : group)
            for (const QString &name : record.Name.split(QStringLiteral(" + ")))
                if (used.contains(name))
                    held.insert(name);
}

void NoteFigure(const TFigure &figure, const QSet<QString> &used, QSet<QString> &held)
{
    if (const auto *accessory = dynamic_cast<const TFigAcc *>(&figure); accessory && accessory->Holder)
        NoteRecords(*accessory->Holder, used, held);
    else if (const auto *group = dynamic_cast<const TFigGroup *>(&figure))
        for (const auto &member : group->Members)
            NoteFigure(*member, used, held);
}

} // namespace UsedPartMarksImpl

// Only the pieces and accessories named like a used part are looked at closer, and the walk ends once
// every used part is found: the newest pieces come first, as those laid last are the likeliest to be the
// used ones, so that a change of a large plan costs little.
void FollowUsedPartMarks(TLibraryModel &model, const TRailway &plan)
{
    using namespace UsedPartMarksImpl;
    model.UnheldParts.clear();
    if (model.UsedParts.isEmpty())
        return;
    const QSet<QString> used(model.UsedParts.cbegin(), model.UsedParts.cend());
    QSet<QString> names;
    bool accessories = false;
    for (const QString &key : used) {
        names.insert(KeyName(key));
        accessories = accessories || !key.contains(QLatin1Char('|'));
    }
    QSet<QString> held;
    for (int32_t i = plan.RailCount() - 1; i >= 0 && held.size() < used.size(); --i) {
        const TRail &piece = plan.ReadRail(i);
        if (names.contains(piece.Name)) {
            const QString key = TLibraryModel::UsedKey(piece);
            if (used.contains(key))
                held.insert(key);
        }
        if (accessories)
            NoteRecords(piece, used, held);
    }
    for (int32_t i = plan.FigureCount() - 1; i >= 0 && accessories && held.size() < used.size(); --i)
        NoteFigure(plan.ReadFigure(i), used, held);
    for (const QString &key : std::as_const(model.UsedParts)) {
        if (held.contains(key)) {
            model.Listener().PartUsed(key);
        } else {
            model.UnheldParts.append(key);
            model.Listener().PartUnused(key);
        }
    }
}

bool ShowsUsedMark(const TLibraryModel &model, const QString &key)
{
    return model.UsedParts.contains(key) && !model.UnheldParts.contains(key);
}
