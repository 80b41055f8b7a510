/** @file rotation.cpp The live rotation of the selection. */
#include "editing/rotation.h"

#include <algorithm>
#include <cmath>

#include "editing/selection_bounds.h"
#include "figures/figure.h"
#include "foundation/numbers.h"
#include "layout/plan_edit.h"
#include "layout/railway.h"
#include "track/rail.h"

// The centre comes from the corners of SelectionBounds. The floats are widened to double before
// the subtraction, so the halving adds no float rounding: 100 to 300 gives 200.
TCoord RotationCentre(const TRailway &plan)
{
    float minX, maxX, minY, maxY;
    SelectionBounds(plan, minX, maxX, minY, maxY);
    return TCoord{double(minX) + (double(maxX) - double(minX)) / 2, double(minY) + (double(maxY) - double(minY)) / 2};
}

bool CanRotateSelection(const TRailway &plan)
{
    return plan.SelectedRailCount() > 0 || plan.SelectedFigureCount() > 0 || plan.Baseboard().Selected != 0;
}

double RotationUpDownStep(double angle, bool up)
{
    if (up)
        return angle > -180 ? angle - 0.25 : angle;
    return angle < 180 ? angle + 0.25 : angle;
}

std::optional<double> RotationTypedAngle(const QString &text)
{
    // The spaces around the number are dropped first. Infinity and NaN must be refused here,
    // because fmod would turn an infinity into NaN and no range test below would catch it.
    const std::optional<double> typed = TryStrToFloat(text.trimmed());
    if (!typed || !std::isfinite(*typed))
        return std::nullopt;
    // fmod keeps the sign of the typed angle, so one step of 360 brings either side into range.
    double angle = std::fmod(*typed, 360.0);
    // Exactly 180 and −180 stay as they are: 540 leaves 180 and is kept, while −200 becomes 160.
    if (angle > 180)
        angle -= 360;
    else if (angle < -180)
        angle += 360;
    return angle;
}

int32_t RotationThumbLength(int32_t designedLength, double pixelsPerInch)
{
    // A designed length of 20 at 144 pixels per inch gives 30, so the result is 31.
    return DRound(designedLength * pixelsPerInch / 96.0) + 1;
}

int32_t RotationWheelStep(int32_t position, int32_t wheelDelta)
{
    return std::clamp(wheelDelta > 0 ? position - 1 : position + 1, -180, 180);
}

// ---- TSelectionRotation ---------------------------------------------------------------------------

TSelectionRotation::TSelectionRotation(TPlanEdit &edit) : Edit(edit), Plan(edit.Plan())
{
    // The centre is fixed once for every later angle. The box of a turned shape can have another
    // centre, so measuring again on each Apply would make the selection wander.
    CentreValue = RotationCentre(Plan);
    // The selected pieces leave the plan unlinked; copies take their places and link again, so the plan
    // looks as before while the taken pieces stay untouched until Cancel.
    for (int32_t i = 0; i < Plan.RailCount(); ++i) {
        if (!Plan.ReadRail(i).Selected)
            continue;
        // SetRail hands back the piece it replaces, so Rails owns the original from here on.
        // RailIndexes[k] and Rails[k] belong together, and Apply and Cancel rely on that pairing.
        TRail *piece = Plan.GetRail(i);
        Plan.UnlinkRail(piece);
        RailIndexes.push_back(i);
        Rails.push_back(Plan.SetRail(i, piece->CreateCopy()));
    }
    // Linking waits until every selected piece is replaced, so copies can join each other as well
    // as their unselected neighbours.
    if (!Rails.empty())
        Plan.ReconnectAll(true);
    for (int32_t i = 0; i < Plan.FigureCount(); ++i) {
        if (!Plan.ReadFigure(i).Selected)
            continue;
        FigureIndexes.push_back(i);
        Figures.push_back(Plan.SetFigure(i, Plan.ReadFigure(i).CreateCopy()));
    }
    TurnBaseboard = std::as_const(Plan).Baseboard().Selected != 0;
    if (TurnBaseboard)
        OutlineBackup = std::as_const(Plan).Baseboard().GetPoints();
}

TSelectionRotation::~TSelectionRotation()
{
    // A rotation that was neither kept nor cancelled, for example because the dialog threw, puts
    // the originals back here.
    if (Running)
        Cancel();
}

bool TSelectionRotation::HasAnything() const
{
    return !Rails.empty() || !Figures.empty() || TurnBaseboard;
}

void TSelectionRotation::Apply(double angle)
{
    if (!Running)
        return;
    Angle = angle;
    // Each pass copies the taken original, so Apply(10) followed by Apply(30) shows 30 degrees,
    // not 40. The copy standing in the plan is unlinked first because SetRail's discarded result
    // destroys it.
    for (size_t k = 0; k < Rails.size(); ++k) {
        Plan.UnlinkRail(Plan.GetRail(RailIndexes[k]));
        std::unique_ptr<TRail> copy = Rails[k]->CreateCopy();
        if (angle != 0)
            copy->RotateAround(CentreValue, float(angle));
        Plan.SetRail(RailIndexes[k], std::move(copy));
    }
    if (!Rails.empty())
        Plan.ReconnectAll(true);
    for (size_t k = 0; k < Figures.size(); ++k) {
        std::unique_ptr<TFigure> copy = Figures[k]->CreateCopy();
        if (angle != 0)
            copy->RotateAround(CentreValue, angle);
        Plan.SetFigure(FigureIndexes[k], std::move(copy));
    }
    if (TurnBaseboard) {
        TBaseboard &board = Edit.Baseboard();
        // The baseboard is changed in place, so its starting outline has to be restored before
        // each turn or the angles would add up.
        board.SetPoints(OutlineBackup);
        if (angle != 0)
            board.RotateAround(CentreValue, float(angle));
    }
}

void TSelectionRotation::Cancel()
{
    if (!Running)
        return;
    // Cleared first, so that a later Apply, a second Cancel or the destructor does nothing once
    // the originals have been moved out.
    Running = false;
    Angle = 0;
    for (size_t k = 0; k < Rails.size(); ++k) {
        Plan.UnlinkRail(Plan.GetRail(RailIndexes[k]));
        Plan.SetRail(RailIndexes[k], std::move(Rails[k]));
    }
    // Moving the pointers out leaves the vector's size unchanged, so this test still tells whether
    // pieces were replaced. The vectors are emptied only at the end.
    if (!Rails.empty())
        Plan.ReconnectAll(true);
    for (size_t k = 0; k < Figures.size(); ++k)
        Plan.SetFigure(FigureIndexes[k], std::move(Figures[k]));
    if (TurnBaseboard)
        Edit.Baseboard().SetPoints(OutlineBackup);
    Rails.clear();
    Figures.clear();
}

void TSelectionRotation::Keep()
{
    // Rails and Figures still own the originals afterwards, which lets CurrentOf match them by
    // address until the rotation is destroyed.
    Running = false;
}

const TFigure *TSelectionRotation::CurrentOf(const TFigure *original) const
{
    for (size_t k = 0; k < Figures.size(); ++k)
        if (Figures[k].get() == original)
            return &Plan.ReadFigure(FigureIndexes[k]);
    return original;
}

bool RotateSelectionByDialog(TRailway &plan, const std::function<TRotationAnswer(TSelectionRotation &)> &dialog)
{
    // The edit is declared before the rotation and therefore outlives it, as the rotation's
    // destructor may still write through it.
    TPlanEdit edit(plan);
    TSelectionRotation rotation(edit);
    const TRotationAnswer answer = dialog(rotation);
    if (answer.Ok && answer.Turned) {
        edit.Commit(QStringLiteral("Rotate"));
        return true;
    }
    edit.Keep();
    return false;
}
