/** @file inplace_text_box.cpp The in-place text box over the plan view. */
#include "mainwindow/ui/inplace_text_box.h"

#include <algorithm>
#include <cmath>

#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include "editing/text_editing.h"
#include "figures/fig_text.h"
#include "foundation/ui/memo_routines.h"
#include "foundation/ui/window_placement.h"
#include "foundation/window_routines.h"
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
    resize(state.Width, std::max(state.Height, LinesHeight()));
    // The box is as wide and as high as its text: a scroll the edit made to follow the caret before it grew
    // is taken back first, so that the first character is measured, and stays, where the label's text
    // begins, and the first line shows at the top.
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    const int32_t first = MemoFirstCharPos(*this);
    state.FirstCharPos = TPoint{int16_t(first & 0xFFFF), int16_t(uint32_t(first) >> 16)};
    const TPoint topLeft = state.BoxTopLeft();
    move(topLeft.X, topLeft.Y);
    Syncing = false;
    if (isHidden()) {
        show();
        raise();
    }
    if (!hasFocus())
        setFocus(Qt::OtherFocusReason);
}

int TInplaceTextBox::LinesHeight() const
{
    // The edit spaces its lines by the font's line spacing, leading included, where the measured line
    // height leaves the leading out; and it scrolls the caret's line into view unless the line ends above
    // the viewport's last pixel row.
    const QAbstractTextDocumentLayout *layout = document()->documentLayout();
    qreal lines = 0;
    for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next())
        lines += layout->blockBoundingRect(block).height();
    return int(std::ceil(lines)) + 1 + 2 * frameWidth();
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

TTextToolbar::TTextToolbar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("P_TextToolbar"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 0);
    FontName = new QComboBox(this);
    FontName->setObjectName(QStringLiteral("CB_FontName"));
    FontName->setMaxVisibleItems(16);
    FontName->setFocusPolicy(Qt::ClickFocus);
    FontName->setMinimumContentsLength(14);
    FontSize = new QComboBox(this);
    FontSize->setObjectName(QStringLiteral("CB_FontSize"));
    FontSize->setEditable(true);
    FontSize->setInsertPolicy(QComboBox::NoInsert);
    FontSize->setMaxVisibleItems(16);
    FontSize->setFocusPolicy(Qt::ClickFocus);
    FontSize->lineEdit()->setMaxLength(3);
    FontSize->lineEdit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), FontSize));
    FontSize->setMinimumContentsLength(3);
    layout->addWidget(FontName);
    layout->addWidget(FontSize);
    // The box holds the keyboard and hands the keys to its edit; both are watched for Enter.
    FontSize->installEventFilter(this);
    FontSize->lineEdit()->installEventFilter(this);
    connect(FontName, &QComboBox::textActivated, this, [this](const QString &name) {
        if (!Updating && !name.isEmpty())
            emit FontNameChosen(name);
    });
    // Picked from the list; a typed size waits for Enter (the event filter), in the list or not.
    connect(FontSize, &QComboBox::textActivated, this, [this](const QString &text) { ChooseFontSize(text); });
    hide();
}

void TTextToolbar::FillLists()
{
    if (Filled)
        return;
    Filled = true;
    Updating = true;
    // Taller items on high-resolution screens, given once: each call makes a new item delegate.
    if (!TallItems) {
        TallItems = true;
        FitComboItemHeight(*FontName, 0);
    }
    QStringList families;
    ListFontFamilies(families);
    families.sort(Qt::CaseInsensitive);
    FontName->addItems(families);
    for (const int32_t size : LabelFontSizes())
        FontSize->addItem(QString::number(size));
    Updating = false;
}

void TTextToolbar::RefillLists()
{
    Updating = true;
    const QString name = FontName->currentText();
    const QString size = FontSize->currentText();
    FontName->clear();
    FontSize->clear();
    Filled = false;
    FillLists();
    // The boxes keep what they showed; the next update sets them from the selection anyway.
    Updating = true;
    FontName->setCurrentIndex(FontName->findText(name, Qt::MatchFixedString));
    FontSize->setCurrentText(size);
    Updating = false;
}

void TTextToolbar::Update(const TTextEditing &editing)
{
    const TTextToolbarState state = editing.TextToolbarState();
    if (!state.Shown) {
        if (!isHidden())
            hide();
        return;
    }
    FillLists();
    Updating = true;
    // A font the list lacks (a substituted one) is shown as typed.
    const int index = FontName->findText(state.FontName, Qt::MatchFixedString);
    if (index >= 0) {
        FontName->setCurrentIndex(index);
    } else {
        // The placeholder first: emptied while no item is current, it makes the combo box choose its first
        // item.
        FontName->setPlaceholderText(state.FontName);
        FontName->setCurrentIndex(-1);
    }
    ShownSize = state.FontSize;
    if (!FontSize->lineEdit()->hasFocus())
        FontSize->setEditText(state.FontSize);
    Updating = false;
    if (isHidden())
        show();
    // Font names are long: the list opens wider than its box.
    FontName->view()->setMinimumWidth(qRound(FontName->width() * 1.4));
}

void TTextToolbar::ChooseFontSize(const QString &text)
{
    bool ok = false;
    const int size = text.toInt(&ok);
    if (!Updating && ok)
        emit FontSizeChosen(size);
}

bool TTextToolbar::eventFilter(QObject *watched, QEvent *event)
{
    // Enter (either key) applies the number typed, whether the list holds it or not; the key goes no
    // further, so the box does not take it as a choice from its list as well.
    if ((watched == FontSize || watched == FontSize->lineEdit()) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ChooseFontSize(FontSize->lineEdit()->text());
            return true;
        }
    }
    if (watched == FontSize->lineEdit() && event->type() == QEvent::FocusOut && !isHidden()) {
        // The list's current item matches, so the combo box does not take the text as a choice.
        Updating = true;
        FontSize->setCurrentIndex(FontSize->findText(ShownSize));
        FontSize->setEditText(ShownSize);
        Updating = false;
    }
    return QWidget::eventFilter(watched, event);
}
