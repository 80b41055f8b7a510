/** @file inplace_text_box.cpp The in-place text box over the plan view. */
#include "mainwindow/ui/inplace_text_box.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTextCursor>

#include "editing/text_editing.h"
#include "figures/fig_text.h"
#include "platform/canvas.h"

TInplaceTextBox::TInplaceTextBox(QWidget *planView) : QPlainTextEdit(planView)
{
    setObjectName(QStringLiteral("TextBox"));
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    document()->setDocumentMargin(1);
    setTabChangesFocus(true);
    hide();
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!Syncing)
            emit TextEdited(toPlainText());
    });
}

void TInplaceTextBox::Sync(TTextEditing &state)
{
    if (!state.Open) {
        if (!isHidden())
            hide();
        return;
    }
    Syncing = true;
    TFont font;
    font.Name = LabelFontName(state.BoxFontName);
    font.Height = state.BoxFontHeight();
    const QFont shown = CanvasQFont(font);
    if (this->font() != shown)
        setFont(shown);
    if (toPlainText() != state.Text) {
        setPlainText(state.Text);
        moveCursor(QTextCursor::End);
    }
    // The zoom may have changed since the box was fitted.
    state.UpdateLineHeight();
    state.SetText(state.Text);
    resize(state.Width, state.Height);
    const QRect caret = cursorRect(QTextCursor(document()));
    const QPoint first = viewport()->mapTo(this, caret.topLeft());
    state.FirstCharPos = TPoint{first.x(), first.y()};
    const TPoint topLeft = state.BoxTopLeft();
    move(topLeft.X, topLeft.Y);
    horizontalScrollBar()->setValue(0);
    Syncing = false;
    if (isHidden()) {
        show();
        raise();
    }
    if (!hasFocus())
        setFocus(Qt::OtherFocusReason);
}

void TInplaceTextBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit CommitRequested();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        emit CancelRequested();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}
