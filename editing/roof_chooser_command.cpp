#include "editing/roof_chooser_command.h"

#include "layout/plan_edit.h"
#include "layout/railway.h"

int32_t GetSingleSelectedRect(const TRailway &plan)
{
    const int32_t index = plan.SingleSelectedFigureIndex();
    return index >= 0 && IsPlainBox(plan.ReadFigure(index)) ? index : -1;
}

// The box is deselected before the step is recorded, so that undoing and redoing it shows the plan as
// the command left it.
bool BuildRoofOnSelectedBox(TRailway &plan, TRoofType type, const TRoofDefaults &defaults)
{
    const int32_t index = GetSingleSelectedRect(plan);
    if (index < 0)
        return false;
    std::unique_ptr<TRoof> roof =
        MakeRoofOnBox(type, static_cast<const TFigRect &>(plan.ReadFigure(index)), defaults);
    roof->SetLayer(plan.ActiveLayer());
    TPlanEdit edit(plan);
    plan.SetFigureSelected(index, false);
    plan.AddFigure(std::move(roof), true);
    edit.Touch(TPlanPart::Figures);
    edit.Commit(QStringLiteral("Roof"));
    return true;
}
