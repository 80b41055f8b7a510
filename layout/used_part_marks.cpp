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

void NoteRecords(const TRail &piece, const QSet<QString> &names, QSet<QString> &held)
{
    for (const TRailAccessories &group : piece.Accessories)
        for (const TRailAccessory &record : group)
            if (names.contains(record.Name))
                held.insert(record.Name);
}

void NoteFigure(const TFigure &figure, const QSet<QString> &names, QSet<QString> &held)
{
    if (const auto *accessory = dynamic_cast<const TFigAcc *>(&figure); accessory && accessory->Holder)
        NoteRecords(*accessory->Holder, names, held);
    else if (const auto *group = dynamic_cast<const TFigGroup *>(&figure))
        for (const auto &member : group->Members)
            NoteFigure(*member, names, held);
}

} // namespace UsedPartMarksImpl

// Only the pieces and accessories named like a used part are looked at closer, so that a large plan
// costs one name comparison per piece.
void FollowUsedPartMarks(TLibraryModel &model, const TRailway &plan)
{
    using namespace UsedPartMarksImpl;
    model.UnheldParts.clear();
    if (model.UsedParts.isEmpty())
        return;
    QSet<QString> names;
    for (const QString &key : std::as_const(model.UsedParts))
        names.insert(KeyName(key));
    QSet<QString> held;
    for (int32_t i = 0; i < plan.RailCount(); ++i) {
        const TRail &piece = plan.ReadRail(i);
        if (names.contains(piece.Name))
            held.insert(TLibraryModel::UsedKey(piece));
        NoteRecords(piece, names, held);
    }
    for (int32_t i = 0; i < plan.FigureCount(); ++i)
        NoteFigure(plan.ReadFigure(i), names, held);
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
