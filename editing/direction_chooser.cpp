/** @file direction_chooser.cpp The direction chooser's buttons and state. */
#include "editing/direction_chooser.h"

#include "layout/railway.h"

// Keeps the fixed table that ties each chooser button to its panel, its stored value and its
// sender, and runs the chooser's state from opening to closing. Show arms one panel for one part
// and clears the previous choice. Press looks the button up in the table and records its value
// only while that button's own panel is showing. A press does not hide the chooser; Close or
// Deactivate does that, and the recorded choice stays readable until the next Show.
QString ChooserPanelName(TChooserPanel panel)
{
    switch (panel) {
    case TChooserPanel::Curve: return QStringLiteral("P_Curve");
    case TChooserPanel::StraightArrowL: return QStringLiteral("P_StraightArrowL");
    case TChooserPanel::StraightArrowR: return QStringLiteral("P_StraightArrowR");
    case TChooserPanel::CurvedArrowL: return QStringLiteral("P_CurvedArrowL");
    case TChooserPanel::CurvedArrowR: return QStringLiteral("P_CurvedArrowR");
    case TChooserPanel::CurvedArrowD: return QStringLiteral("P_CurvedArrowD");
    case TChooserPanel::Cross: return QStringLiteral("P_Cross");
    case TChooserPanel::ThreeWay: return QStringLiteral("P_3wArrow");
    case TChooserPanel::ParallelCross: return QStringLiteral("P_ParallelCross");
    case TChooserPanel::None: break;
    }
    return QString();
}

// The table is built on the first call and lives until the program ends, so the pointers
// FindChooserButton returns into it stay valid. A value has meaning only within its panel: "Both"
// is 2 on the two-way turnout panels but 0 on ThreeWay.
const std::vector<TChooserButton> &ChooserButtons()
{
    using P = TChooserPanel;
    // The buttons of the right-hand and mixed panels share the left-hand panels' handlers, so they pass
    // the left-hand button, which carries the part's tag.
    static const std::vector<TChooserButton> buttons = {
        {P::Curve, "SB_ToLeft", true, 1, "SB_ToLeft"},
        {P::Curve, "SB_ToRight", true, 0, "SB_ToRight"},
        {P::StraightArrowL, "SB_LeftArrowBoth", false, 2, "SB_LeftArrowBoth"},
        {P::StraightArrowL, "SB_LeftArrowRight", false, 0, "SB_LeftArrowRight"},
        {P::StraightArrowL, "SB_LeftArrowCurve", false, 1, "SB_LeftArrowCurve"},
        {P::StraightArrowR, "SB_RightArrowBoth", false, 2, "SB_LeftArrowBoth"},
        {P::StraightArrowR, "SB_RightArrowRight", false, 0, "SB_LeftArrowRight"},
        {P::StraightArrowR, "SB_RightArrowCurve", false, 1, "SB_LeftArrowCurve"},
        {P::Cross, "SB_CrossToLeft", true, 1, "SB_CrossToLeft"},
        {P::Cross, "SB_CrossToRight", true, 0, "SB_CrossToRight"},
        {P::CurvedArrowL, "SB_LeftArrowCrvBoth", false, 2, "SB_LeftArrowCrvBoth"},
        {P::CurvedArrowL, "SB_LeftArrowCrvOut", false, 1, "SB_LeftArrowCrvOut"},
        {P::CurvedArrowL, "SB_LeftArrowCrvIn", false, 0, "SB_LeftArrowCrvIn"},
        {P::CurvedArrowR, "SB_RightArrowCrvBoth", false, 2, "SB_LeftArrowCrvBoth"},
        {P::CurvedArrowR, "SB_RightArrowCrvOut", false, 1, "SB_LeftArrowCrvOut"},
        {P::CurvedArrowR, "SB_RightArrowCrvIn", false, 0, "SB_LeftArrowCrvIn"},
        {P::ThreeWay, "SB_3wArrowBoth", false, 0, "SB_3wArrowBoth"},
        {P::ThreeWay, "SB_3wArrowStraight", false, 3, "SB_3wArrowStraight"},
        {P::ThreeWay, "SB_3wArrowLeft", false, 1, "SB_3wArrowLeft"},
        {P::ThreeWay, "SB_3wArrowRight", false, 2, "SB_3wArrowRight"},
        {P::CurvedArrowD, "SB_DiffArrowCrvBoth", false, 2, "SB_LeftArrowCrvBoth"},
        {P::CurvedArrowD, "SB_DiffArrowCrvRight", false, 1, "SB_LeftArrowCrvOut"},
        {P::CurvedArrowD, "SB_DiffArrowCrvLeft", false, 0, "SB_LeftArrowCrvIn"},
        {P::ParallelCross, "SB_ParallelToLeft", true, 1, "SB_ParallelToLeft"},
        {P::ParallelCross, "SB_ParallelToRight", true, 0, "SB_ParallelToRight"},
    };
    return buttons;
}

// Compares the whole name, case included; names are unique in the table, so the first match is the
// only one.
const TChooserButton *FindChooserButton(const QString &name)
{
    for (const TChooserButton &button : ChooserButtons())
        if (name == QLatin1String(button.Name))
            return &button;
    return nullptr;
}

void TDirectionChooser::Show(TChooserPanel panel, int32_t tag)
{
    Panel = panel;
    Tag = tag;
    // Both choices are cleared because a press writes only one of them; otherwise a side chosen
    // for an earlier part would linger beside a new start-point choice.
    Direction.reset();
    StartPointChoice = -1;
    ModalResult = 0;
    Visible = true;
}

bool TDirectionChooser::Press(const QString &buttonName)
{
    const TChooserButton *button = FindChooserButton(buttonName);
    // The null test must come first, as the last test reads the button. Visible is tested too
    // because Close leaves Panel set, so the panel test alone would still accept a press after
    // closing.
    if (!button || !Visible || button->Panel != Panel)
        return false;
    // For example, SB_ToLeft has value 1 and sets Direction to true, while SB_3wArrowLeft sets
    // StartPointChoice to 1 and leaves Direction empty.
    if (button->StoresSide)
        Direction = button->Value != 0;
    else
        StartPointChoice = button->Value;
    ModalResult = 1;
    return true;
}

void TDirectionChooser::Deactivate(TRailway &plan)
{
    // A start point that was not made for this choice stays shown.
    if (StartPointMade)
        plan.SetStartPointShown(0);
    Close();
}
