#pragma once
/** @file editor_fixture.h A plan, the screen's view and the editor over them, with a host that records
 *  what the editor asks of the window, and a small language of scripted events. */
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editing/editor.h"
#include "foundation/settings_rec.h"
#include "tests/editing/fake_editor_host.h"
#include "tests/layout/railway_fixture.h"

namespace EditorTest {

using namespace RailwayTest;

/**
 * Fixture: a plan with one undo step stored (as a plan is after New or Open), the view at offset 0 and
 * zoom 1, millimetres, and the editor.
 */
class TEditorTest : public TRailwayTest {
protected:
    TPlanView Screen;
    TRecordingEditorHost Host;
    TRunMode Mode; ///< the train-running mode the editor follows
    std::unique_ptr<TEditor> Editor;
    TEditorResult Last; ///< the result of the last scripted event

    void SetUp() override
    {
        TRailwayTest::SetUp();
        ResetSettings();
        Settings.UnitsMm = true;
        ApplyUnitFactor();
        Editor = std::make_unique<TEditor>(*Plan, Screen, Host, Mode);
    }
    void TearDown() override
    {
        Editor.reset();
        TRailwayTest::TearDown();
    }

    /** Stores the plan as it is as the newest undo step. */
    void Settle() { Plan->PushUndo(); }

    /** Selects the pieces named by letters: "A" is piece 0, "B" piece 1 … */
    void SelectPieces(const std::string &names)
    {
        for (char c : names)
            Plan->SetRailSelected(c - 'A', true);
    }
    /** Returns the letters of the selected pieces, in plan order. */
    std::string SelectedPieces() const
    {
        std::string names;
        for (int32_t i = 0; i < Plan->RailCount(); ++i)
            if (Plan->ReadRail(i).Selected)
                names += char('A' + i);
        return names;
    }

    /**
     * Runs scripted events on the editor, pixels of the view: "P x y" left press ("PS", "PC", "PA" with
     * Shift, Ctrl or Alt held), "Q x y" right press, "W x y" middle press, "M x y" move, "R x y" left
     * release ("RW x y" middle release), "D" double click, "X" Esc, "T" Tab, "ST" Shift+Tab, "G" the
     * context command Move, "F n" figure tool n.
     */
    void Run(const std::string &events)
    {
        std::istringstream in(events);
        std::string step;
        while (in >> step) {
            if (step == "D") {
                Last = Editor->DblClick(0);
                continue;
            }
            if (step == "X") {
                Last = Editor->Escape();
                continue;
            }
            if (step == "T") {
                Last = Editor->EditNextFreePoint();
                continue;
            }
            if (step == "ST") {
                Last = Editor->EditPrevFreePoint();
                continue;
            }
            if (step == "G") {
                Last = Editor->StartMoveMode();
                continue;
            }
            if (step == "F") {
                int tool = 0;
                in >> tool;
                Editor->SelectFigureTool(uint8_t(tool));
                continue;
            }
            int x = 0, y = 0;
            in >> x >> y;
            uint8_t shift = 0;
            if (step.size() == 2 && step[0] == 'P')
                shift = step[1] == 'S' ? TShift::Shift : step[1] == 'C' ? TShift::Ctrl : TShift::Alt;
            if (step[0] == 'P')
                Last = Editor->MouseDown(TMouseButton::Left, shift, x, y);
            else if (step == "Q")
                Last = Editor->MouseDown(TMouseButton::Right, 0, x, y);
            else if (step == "W")
                Last = Editor->MouseDown(TMouseButton::Middle, 0, x, y);
            else if (step == "M")
                Last = Editor->MouseMove(0, x, y);
            else if (step == "R")
                Last = Editor->MouseUp(TMouseButton::Left, 0, x, y);
            else if (step == "RW")
                Last = Editor->MouseUp(TMouseButton::Middle, 0, x, y);
            else
                ADD_FAILURE() << "unknown event " << step;
        }
    }
};

} // namespace EditorTest
