#pragma once
/** @file text_editing.h The in-place text editing of text labels without widgets: where the text box
 *  lies over the plan view and how large it is, its text and font, the label being edited, and the
 *  operations that open the box, fit it to its text, turn it into a label (one undo step) or drop it
 *  (nothing changes). The plan view's text box mirrors this state. */
#include <cstdint>

#include <QList>
#include <QString>

#include "foundation/plan_view.h"
#include "platform/types.h"

class TCanvas;
class TRailway;

/** What the text tool bar shows: it is shown while one or more figures and no piece are selected and
 *  every selected figure is a text label; the boxes show the labels' common font (blank where they
 *  differ, or where the font is not installed). */
struct TTextToolbarState {
    bool Shown = false;
    QString FontName; ///< the font-name box's text; empty: blank
    QString FontSize; ///< the font-size box's text; empty: blank
};

/** The sizes the font-size box offers, plan mm: 4 to 12 by 1, 14 to 36 by 2, 40 to 76 by 4, 80 to 120 by 8. */
QList<int32_t> LabelFontSizes();
/** Returns the font new labels take by default: with the Japanese interface "Meiryo" (else "Tahoma") when
 *  either is installed, otherwise "Arial" when installed, else "Trebuchet MS". */
QString DefaultLabelFont(bool japanese);

/**
 * The state of the in-place text box. The box is kept in plan terms (the plan point of its first
 * character and a font size in plan mm), so that it follows the view's zoom and scroll while it is
 * open; its pixel position, size and font come from the current view.
 */
class TTextEditing {
public:
    /** Works on the plan and the screen's view (neither owned; both must outlive it). */
    TTextEditing(TRailway &plan, const TPlanView &view);

    // ---- the box ----
    bool Open = false;                  ///< the box is shown (the editor's TextEditing mode)
    QString Text;                       ///< the box's text as typed or pasted (line breaks included)
    QString BoxFontName = QStringLiteral("Arial"); ///< the font new labels take
    int32_t BoxFontSize = 12;           ///< the font size new labels take, plan mm
    TCoord FirstChar;                   ///< plan point of the top-left corner of the first character
    int32_t Width = 0;                  ///< box width, pixels
    int32_t Height = 0;                 ///< box height, pixels
    int32_t LineHeight = 0;             ///< text height of one line in the box font, pixels
    TPoint FirstCharPos{2, 2};          ///< first character's position inside the box, pixels (set by the box)
    TCanvas *MeasureCanvas = nullptr;   ///< measures the box text (none: the label module's own); not owned

    // ---- the label being edited ----
    int32_t EditedLabel = -1;           ///< index of the label being edited; −1 while a new label is typed
    TColor EditedLabelColor = 0;        ///< kept for the replacement
    int32_t EditedLabelLayer = 0;       ///< kept for the replacement
    TCoord EditedLabelTopLeft;          ///< the edited label's unturned top-left corner, plan mm
    QString SavedEditorFontName;        ///< the box font before the edited label's was loaded
    int32_t SavedEditorFontSize = 0;    ///< likewise, plan mm
    int32_t EditorStartWidth = 0;       ///< box width when editing of an existing label began; 0 otherwise
    int32_t EditorStartHeight = 0;      ///< box height likewise

    /** Returns the box's top-left corner in the view's pixels. */
    TPoint BoxTopLeft() const;
    /** Returns the box font's height for the view: −round(size × zoom) pixels (a character height). */
    int32_t BoxFontHeight() const;

    /** Opens an empty box so that the pixel (x, y) is the left end and vertical middle of its first line. */
    void ShowTextBox(int32_t x, int32_t y);
    /** Opens the box over the plan's single selected figure, a text label, with its text and font.
     *  @return false, with the box closed, when none is selected or it is too small to edit (a box of
     *  less than 15 pixels); `tooSmall` tells the second case */
    bool EditSelectedLabel(bool &tooSmall);
    /** Takes the box's text and fits the box to it: as wide as the widest line and a margin (at least
     *  its starting width), one line high per line (a text ending in a line break has an empty last
     *  line). Also call it when the view's zoom changed. */
    void SetText(const QString &text);
    /** Sets the box font's name (the box fits its text again). */
    void SetBoxFontName(const QString &name);
    /** Sets the box font's size in plan mm (1 … the label maximum; others are refused). @return accepted */
    bool SetBoxFontSize(int32_t size);
    /** Recomputes LineHeight from the box font at the view's zoom. */
    void UpdateLineHeight();
    /** Returns whether the box differs from the edited label in text, font name or size. */
    bool EditChanged() const;

    /** The font-name box changed: the open box takes the font, else every selected top-level label
     *  does, with an undo step unless the name is still being typed. @return whether the plan changed */
    bool ApplyFontName(const QString &name, bool typing);
    /** A font size was entered or picked (plan mm, 1 … the label maximum; others are refused): the open
     *  box takes it, else every selected top-level label does, with an undo step.
     *  @return whether the plan changed */
    bool ApplyFontSize(int32_t size);
    /** Returns what the text tool bar shows for the plan's selection (nothing changes while the box is
     *  open: the result then keeps Shown and shows the box font). */
    TTextToolbarState TextToolbarState() const;

    /** Turns the box into a label as Enter or a press on the plan does: a new label from a non-empty
     *  box; an edited label replaced when the box differs from it (deleted when the box was emptied);
     *  one undo step when the plan changed. Then editing ends. @return whether the plan changed */
    bool Commit();
    /** Ends editing without a change (Esc). */
    void Cancel() { EndTextEditing(); }

private:
    TRailway &Plan;
    const TPlanView &View;

    TCanvas &Measurer() const;
    int32_t DefaultWidth() const;
    int32_t FitWidth(int32_t widest) const;
    /** Makes the label of the box and adds it at the end of the figure list with one undo step (none
     *  for an empty box). @return its index, −1 */
    int32_t CommitTextBox();
    /** Replaces the edited label by the box's label as one undo step. */
    void CommitEditedText();
    /** Closes the box; an edited label's font leaves the box again. */
    void EndTextEditing();
};
