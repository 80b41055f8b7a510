#pragma once
/** @file direction_chooser.h The direction chooser's state: which panel of choices is open for which
 *  library part, what its buttons store (a side or the joint of a turnout that goes on the free end),
 *  and closing it. The pop-up window shows this state; the part insertion reads it on its second pass. */
#include <cstdint>
#include <optional>
#include <vector>

#include <QString>

class TRailway;

/** The chooser's panels, in the window's order. */
enum class TChooserPanel : int8_t {
    None = -1,
    Curve,          ///< "P_Curve": a curved piece, which side it turns to
    StraightArrowL, ///< "P_StraightArrowL": a straight turnout whose curve turns one way
    StraightArrowR, ///< "P_StraightArrowR": one of the other hand
    CurvedArrowL,   ///< "P_CurvedArrowL": a curved turnout, both curves one way
    CurvedArrowR,   ///< "P_CurvedArrowR": one of the other hand
    CurvedArrowD,   ///< "P_CurvedArrowD": a curved turnout whose curves turn different ways
    Cross,          ///< "P_Cross": a crossing, which side
    ThreeWay,       ///< "P_3wArrow": a three-way turnout, which end goes on the free end
    ParallelCross,  ///< "P_ParallelCross": a double crossover, which side the parallel track lies
};

/** Returns the panel's component name ("P_Curve", ...); empty for None. */
QString ChooserPanelName(TChooserPanel panel);

/** One button of the chooser: its panel, its name and what it stores. */
struct TChooserButton {
    TChooserPanel Panel = TChooserPanel::None;
    const char *Name = "";     ///< component name, "SB_ToLeft"
    bool StoresSide = false;   ///< stores Direction (else StartPointChoice)
    int32_t Value = 0;         ///< side: 1 left, 0 right; else the start-point choice
    const char *Sender = "";   ///< the button passed to the insertion: the left-hand panel's button
};

/** Returns every button of the chooser, panel by panel in the window's order. */
const std::vector<TChooserButton> &ChooserButtons();

/** Returns the button of a name, or none. */
const TChooserButton *FindChooserButton(const QString &name);

/**
 * The direction chooser. Shown with one panel for one part; a button stores its choice, marks the
 * chooser's result OK and the insertion runs again; losing the focus or Esc closes it without a choice.
 */
class TDirectionChooser {
public:
    std::optional<bool> Direction;   ///< the side: true left, false right; none until a side button
    int32_t StartPointChoice = -1;   ///< the turnout joint put on the free end; −1 until a start-point button
    bool StartPointMade = false;     ///< the insertion made the start point of an empty plan for this choice
    int32_t ModalResult = 0;         ///< 1 after a button (OK), else 0
    bool Visible = false;            ///< the chooser is shown
    TChooserPanel Panel = TChooserPanel::None; ///< the panel shown
    int32_t Tag = -1;                ///< the library part the buttons insert

    /** Shows the panel for the part: no side and no start point chosen yet. */
    void Show(TChooserPanel panel, int32_t tag);
    /** Hides the chooser (the modal result stays as it is). */
    void Close() { Visible = false; }
    /** Stores what the named button stands for and sets the result to OK.
     *  @return false, with nothing changed, for a name that is no button of the panel shown */
    bool Press(const QString &buttonName);
    /** The chooser lost the focus (or Esc): a start point made for this choice is taken out of use and
     *  the chooser closes. */
    void Deactivate(TRailway &plan);
};
