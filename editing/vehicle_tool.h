#pragma once
/** @file vehicle_tool.h The vehicle tool: the select tool of the train-running mode, on the editor's stack
 *  while the mode is open. With the power off its presses, band and drags work on the rolling stock before
 *  the pieces under it; with the power on the run's tool lies above it and hands down what it leaves. */
#include <cstdint>
#include <vector>

#include "editing/select_tool.h"

/** Selecting, grabbing, dragging and coupling vehicles; each finished change is one step of the rolling
 *  stock's own history. */
class TVehicleTool final : public TSelectTool {
public:
    explicit TVehicleTool(TEditor &editor);

    /** A grabbed vehicle with its train follows the pointer. */
    bool Dragging = false;
    /** The pointer moved since the vehicle was grabbed. */
    bool DragMoved = false;

    /** The train-running mode's letters: P the power, D the vehicles turned round (with the power on the
     *  run's tool takes D), Shift+L the vehicles' labels; Space stops the trains. Every other key is the
     *  select tool's. */
    TEditorResult KeyDown(uint16_t key, uint8_t shift) override;
    TEditorResult KeyPress(QChar ch, uint8_t shift) override;

protected:
    bool StockEditable() const override;
    bool VehiclePress(uint8_t shift, int32_t x, int32_t y, TEditorResult &result) override;
    void ReleaseVehicles(TEditorResult &result) override;
    void SelectVehiclesInBand(uint8_t shift, int32_t x, int32_t y) override;
    bool MoveVehicles(int32_t x, int32_t y, TEditorResult &result) override;
    void EscapeVehicles(TEditorResult &result) override;

private:
    // Which cars were selected when a vehicle was grabbed, train by train: a press and release without
    // a move puts the trains back with this selection.
    std::vector<std::vector<bool>> GrabSelection;

    void DragVehicles(int32_t x, int32_t y, TEditorResult &result);
    void PutVehiclesBack();
    void DropVehicles(TEditorResult &result);
};
