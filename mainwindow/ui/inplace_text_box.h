#pragma once
/** @file inplace_text_box.h The in-place text box: a plain-text edit without word wrap laid over the plan
 *  view where a text label is typed or edited. It mirrors the editor's text-editing state (place, size,
 *  font, text), which follows the view's zoom and scroll, and hands Enter and Esc back. */
#include <QPlainTextEdit>
#include <QWidget>

class QComboBox;
class TTextEditing;

/** The text box over the plan view (objectName "TextBox"); hidden while no text is edited. */
class TInplaceTextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TInplaceTextBox(QWidget *planView);

    /** Shows the state: hidden while it is closed; otherwise placed, sized and given its font and text
     *  for the state's view, shown and focused. Tells the state where the box's first character lies. */
    void Sync(TTextEditing &state);

signals:
    /** Enter (with any modifier): the text is to become a label. */
    void CommitRequested();
    /** Esc: editing is to end without a change. */
    void CancelRequested();
    /** The text was typed, pasted or deleted. */
    void TextEdited(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool Syncing = false;

    /** Returns the height in pixels the box needs to show all its lines as the edit lays them out. */
    int LinesHeight() const;
};

/**
 * The text tool bar (objectName "P_TextToolbar"): the font-name box "CB_FontName" (the installed families,
 * sorted) and the editable font-size box "CB_FontSize" (digits only, at most 3; a typed size, in the list
 * or not, waits for Enter, a picked one applies at once). While the text box is open they set its font;
 * otherwise they set the font of the selected labels. The lists are filled when the bar is first shown, and
 * again after a language switch.
 */
class TTextToolbar : public QWidget {
    Q_OBJECT
public:
    explicit TTextToolbar(QWidget *parent = nullptr);

    /** Shows or hides the bar and sets the boxes as the state says. */
    void Update(const TTextEditing &state);
    QComboBox *FontNameBox() const { return FontName; }
    QComboBox *FontSizeBox() const { return FontSize; }
    /** Empties both lists and fills them again with the installed families and the sizes. */
    void RefillLists();

signals:
    /** A font name was picked. */
    void FontNameChosen(const QString &name);
    /** A font size was picked or entered. */
    void FontSizeChosen(int size);

protected:
    /** Enter in the size box hands on the size typed; leaving the box without choosing shows the label's
     *  size again. */
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QComboBox *FontName = nullptr;
    QComboBox *FontSize = nullptr;
    QString ShownSize; ///< the size the state gave at the last update
    bool Filled = false;
    bool TallItems = false; ///< the name list has its item height for the screen
    bool Updating = false;

    void FillLists();
    /** Hands on the size the text says; nothing for a text that is no number. */
    void ChooseFontSize(const QString &text);
};
