/*
 * Pastes by way of the plan's PlanText: the clipboard bytes are stored there, PastePlanText reads
 * them from there, and the previous text is put back if the read fails. After a good read the new
 * pieces are matched with their origins before everything is relinked. The overload taking a plan
 * wraps this in its own edit and commits only on success.
 */
#include "layout/plan_paste.h"

#include <QByteArray>

#include "foundation/message_box.h"
#include "layout/kept_train_pieces.h"
#include "layout/plan_edit.h"
#include "layout/plan_file_state.h"
#include "layout/plan_reader.h"
#include "layout/railway.h"

namespace PlanPasteImpl {

TPasteResult Refuse(const QString &message, bool show)
{
    TPasteResult result{false, message, {}, std::nullopt};
    if (show)
        result.Box = TCommandMessage{message, TMsgDlgType::mtError};
    return result;
}

} // namespace PlanPasteImpl

TPasteResult PasteFromClipboard(TPlanEdit &edit, bool plainPaste, bool trainRunningMode)
{
    using namespace PlanPasteImpl;
    TRailway &plan = edit.Plan();
    TPlanClipboard *clipboard = PlanClipboard();
    QByteArray bytes;
    // Having no clipboard object counts as having no plan text on it.
    const TClipboardRead read = clipboard ? clipboard->GetPlanText(bytes) : TClipboardRead::NoPlanFormat;
    if (read == TClipboardRead::NoPlanFormat)
        return Refuse(QStringLiteral("Wrong clipboard format."), true);
    if (read == TClipboardRead::NoValidData)
        return Refuse(QStringLiteral("No valid data in the clipboard."), true);

    const QString previousText = plan.PlanText;
    plan.PlanText = QString::fromUtf8(bytes);
    // The pieces this plan's own copy or cut made the text from, when it is that text.
    std::vector<uint64_t> origins;
    // PlanTextSerials describes the previous text only; for any other text origins stays empty,
    // which also clears the serials below.
    if (plan.PlanText == previousText)
        origins = plan.PlanTextSerials;
    // Pieces are appended, so with 12 in the plan the first pasted one gets index 12.
    const int32_t firstPasted = plan.RailCount();
    TPlanReadResult result = PastePlanText(plan, !plainPaste, trainRunningMode);
    // A read stopped by a message sets EndedEarly without clearing Ok, so both are tested.
    if (!result.Ok || result.EndedEarly) {
        plan.PlanText = previousText;
        // The reader's messages say what ended its read and a number that did not convert; any other
        // error is shown after them.
        TPasteResult refused = Refuse(result.Error, !result.Ok && !result.ConversionError);
        refused.ReadMessages = std::move(result.Messages);
        return refused;
    }
    edit.Touch(TPlanPart::Pieces | TPlanPart::Figures | TPlanPart::Baseboard | TPlanPart::Layers |
               TPlanPart::Selection | TPlanPart::FreePoint);
    plan.PlanTextSerials = origins;
    PastedPiecesTakeTheirOriginsPlace(edit, firstPasted, origins);
    plan.SetHeightsFollowJoints(true);
    plan.ReconnectAll(true);
    plan.SetHeightsFollowJoints(false);
    // Relinking can change which ends are free, so an earlier index may no longer fit.
    plan.SetCurrentFreePointIndex(-1);
    return TPasteResult{true, QString(), std::move(result.Messages), std::nullopt, result.HeightsRead};
}

TPasteResult PasteFromClipboard(TRailway &plan, bool plainPaste, bool trainRunningMode)
{
    TPlanEdit edit(plan);
    TPasteResult result = PasteFromClipboard(edit, plainPaste, trainRunningMode);
    if (result.Ok)
        edit.Commit(QStringLiteral("Paste"));
    return result;
}
