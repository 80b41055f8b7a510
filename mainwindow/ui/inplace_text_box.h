#pragma once
/** @file inplace_text_box.h The in-place text box: a plain-text edit without word wrap laid over the plan
 *  view where a text label is typed or edited. It mirrors the editor's text-editing state (place, size,
 *  font, text), which follows the view's zoom and scroll, and hands Enter and Esc back. */
#include <QPlainTextEdit>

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
};
