/** @file translator_window.cpp The translator editor window. */
#include "foundation/ui/translator_window.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "foundation/language_files.h"
#include "foundation/message_box.h"
#include "foundation/numbers.h"
#include "foundation/text_routines.h"
#include "foundation/translation.h"
#include "foundation/ui/window_texts.h"

namespace TranslatorWindowImpl {

// The translation cell's editor tells the window about every change of its text, so that typing and then
// restoring the earlier text still counts as a change.
class TTranslationCellDelegate : public QStyledItemDelegate {
public:
    // The window is made the parent so that it frees the delegate, since a Qt view does not take
    // ownership of one.
    explicit TTranslationCellDelegate(TForm_Translator *window) : QStyledItemDelegate(window), Window(window) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        auto *editor = new QLineEdit(parent);
        editor->setFrame(false);
        TForm_Translator *window = Window;
        // textEdited comes from typing, not from setText(), so filling the editor does not count
        // as a change. EditTextBefore follows each keystroke: after ab becomes abc and is saved,
        // going back to ab differs from abc and sets Modified again. The editor is the context
        // object, so the connection ends with it.
        QObject::connect(editor, &QLineEdit::textEdited, editor, [window](const QString &text) {
            if (text != window->EditTextBefore) {
                window->Modified = true;
                window->EditTextBefore = text;
            }
        });
        return editor;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        QStyledItemDelegate::setEditorData(editor, index);
        Window->EditTextBefore = index.data(Qt::EditRole).toString();
    }

private:
    TForm_Translator *Window;
};

// The untranslated cells' colour, pale yellow.
const QColor EmptyCellColour(0xFF, 0xFF, 0xE0);

// Drops accelerator marks: each "&" goes, "&&" leaves one "&".
QString StripHotkeys(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&')) {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&')) {
                out += QLatin1Char('&');
                // Skips the second sign of the pair, so that &&&File gives &File: one & from the
                // pair, and the third dropped as a lone mark. Without the skip the second and
                // third would form another pair and give &&File.
                ++i;
            }
            continue;
        }
        out += text.at(i);
    }
    return out;
}

QToolButton *SpeedButton(QWidget *parent, const char *name, QStyle::StandardPixmap icon, const QString &hint)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(parent->style()->standardIcon(icon));
    button->setFixedSize(25, 25);
    button->setAutoRaise(true);
    button->setToolTip(hint);
    return button;
}

} // namespace TranslatorWindowImpl

// The window is built empty. showEvent fills the grid from TranslationTables(), so the caller
// loads the base and target texts and sets TableLanguage before showing it; CellEdited writes
// edits back to the same tables, SB_SaveTranslationClick saves them, and closeEvent asks first
// when Modified is set.
TForm_Translator::TForm_Translator(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form_Translator"));
    setWindowTitle(QStringLiteral("Редактор за превеждане"));
    resize(773, 507);
    BuildControls();
}

// Takes three quarters of a wide screen and the whole of a narrower one: 1600 gives 1200, and
// 1200, not above the limit, gives 1200 too.
int TForm_Translator::WindowWidthFor(int screenWidth)
{
    return screenWidth > 1200 ? DRound(screenWidth * 3.0L / 4.0L) : screenWidth;
}

void TForm_Translator::BuildControls()
{
    using namespace TranslatorWindowImpl;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel_Top = new QWidget(this);
    Panel_Top->setObjectName(QStringLiteral("Panel_Top"));
    Panel_Top->setFixedHeight(33);
    auto *top = new QHBoxLayout(Panel_Top);
    top->setContentsMargins(4, 4, 4, 4);
    top->setSpacing(1);
    SB_SaveTranslation =
        SpeedButton(Panel_Top, "SB_SaveTranslation", QStyle::SP_DialogSaveButton, QStringLiteral("Запис на превода"));
    SB_PrevEmptyField = SpeedButton(Panel_Top, "SB_PrevEmptyField", QStyle::SP_ArrowUp,
                                    QStringLiteral("Предишно празно поле за превод"));
    SB_NextEmptyField = SpeedButton(Panel_Top, "SB_NextEmptyField", QStyle::SP_ArrowDown,
                                    QStringLiteral("Следващо празно поле за превод"));
    // The progress bar is two layers with the same text. P_Progress, created after L_ProgHost,
    // lies on top of it and clips its own label L_Progress to the bar's width, so the text changes
    // colour where the bar covers it. LayOutProgress places all three, as no layout manages them.
    P_ProgHost = new QFrame(Panel_Top);
    P_ProgHost->setObjectName(QStringLiteral("P_ProgHost"));
    P_ProgHost->setFrameShape(QFrame::Panel);
    P_ProgHost->setFrameShadow(QFrame::Sunken);
    P_ProgHost->setFixedHeight(17);
    L_ProgHost = new QLabel(P_ProgHost);
    L_ProgHost->setObjectName(QStringLiteral("L_ProgHost_dntr_"));
    L_ProgHost->setAlignment(Qt::AlignCenter);
    P_Progress = new QFrame(P_ProgHost);
    P_Progress->setObjectName(QStringLiteral("P_Progress"));
    P_Progress->setAutoFillBackground(true);
    QPalette bar = P_Progress->palette();
    bar.setColor(QPalette::Window, palette().color(QPalette::Highlight));
    bar.setColor(QPalette::WindowText, palette().color(QPalette::HighlightedText));
    P_Progress->setPalette(bar);
    L_Progress = new QLabel(P_Progress);
    L_Progress->setObjectName(QStringLiteral("L_Progress_dntr_"));
    L_Progress->setAlignment(Qt::AlignCenter);
    BB_Close = new QPushButton(QStringLiteral("Затвори"), Panel_Top);
    BB_Close->setObjectName(QStringLiteral("BB_Close"));
    BB_Close->setFixedSize(95, 25);
    top->addWidget(SB_SaveTranslation);
    top->addWidget(SB_PrevEmptyField);
    top->addWidget(SB_NextEmptyField);
    top->addSpacing(10);
    top->addWidget(P_ProgHost, 1);
    top->addSpacing(8);
    top->addWidget(BB_Close);
    layout->addWidget(Panel_Top);

    auto *splitter = new QSplitter(Qt::Vertical, this);
    TranslatorGrid = new QTableWidget(0, 3, splitter);
    TranslatorGrid->setObjectName(QStringLiteral("TranslatorGrid"));
    TranslatorGrid->verticalHeader()->hide();
    TranslatorGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    TranslatorGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    TranslatorGrid->setItemDelegateForColumn(2, new TTranslationCellDelegate(this));
    TranslatorGrid->setWordWrap(false);
    Memo = new QPlainTextEdit(splitter);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setReadOnly(true);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setMinimumHeight(40);
    splitter->addWidget(TranslatorGrid);
    splitter->addWidget(Memo);
    splitter->setStretchFactor(0, 1);
    splitter->setSizes({400, 61});
    layout->addWidget(splitter, 1);
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    layout->addWidget(StatusBar);

    connect(SB_SaveTranslation, &QToolButton::clicked, this, &TForm_Translator::SB_SaveTranslationClick);
    connect(SB_NextEmptyField, &QToolButton::clicked, this, &TForm_Translator::SB_NextEmptyFieldClick);
    connect(SB_PrevEmptyField, &QToolButton::clicked, this, &TForm_Translator::SB_PrevEmptyFieldClick);
    connect(BB_Close, &QPushButton::clicked, this, &TForm_Translator::close);
    connect(TranslatorGrid, &QTableWidget::cellChanged, this, &TForm_Translator::CellEdited);
    connect(TranslatorGrid, &QTableWidget::cellPressed, this, &TForm_Translator::TranslatorGridSelectCell);
    connect(TranslatorGrid, &QTableWidget::currentCellChanged, this,
            [this](int row, int column, int previousRow, int previousColumn) {
                if (row < 0)
                    return;
                TranslatorGridSelectCell(row, column);
                // Keys and base texts are never selected: the translation cell stays current.
                if (column < 2) {
                    // Pressing the key of row 7 while row 4 is current shows the base text of row
                    // 7 in Memo and leaves cell (4, 2) current; without a previous row the pressed
                    // row is used. The blocker keeps the call below from running this handler
                    // again.
                    const QSignalBlocker blocker(TranslatorGrid);
                    TranslatorGrid->setCurrentCell(previousRow >= 0 ? previousRow : row, 2);
                }
            });
}

void TForm_Translator::LoadFromTable()
{
    // The blocker and Filling keep the filling from reaching CellEdited, which would write each
    // cell back to the table and recount the progress every time.
    const QSignalBlocker blocker(TranslatorGrid);
    Filling = true;
    const std::vector<TTranslationRow> &rows = TranslationTables().Rows();
    TranslatorGrid->setHorizontalHeaderLabels({Translate(QStringLiteral("$TransGrid1")),
                                               Translate(QStringLiteral("$TransGrid2")),
                                               Translate(QStringLiteral("$TransGrid3"))});
    // Each column starts at 8/3 of an inch, 256 pixels at 96 dpi; resizeEvent gives the third what
    // is left over.
    const int width = DRound(logicalDpiX() * 8.0L / 3.0L);
    for (int column = 0; column < 3; ++column)
        TranslatorGrid->setColumnWidth(column, width);
    TranslatorGrid->setRowCount(static_cast<int>(rows.size()));
    // Grid row i is table row i, and CellEdited passes the grid row straight to SetTranslation, so
    // rows must not be sorted or left out here.
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const TTranslationRow &row = rows[static_cast<size_t>(i)];
        auto *key = new QTableWidgetItem(row.Key);
        auto *base = new QTableWidgetItem(TranslatorWindowImpl::StripHotkeys(row.BaseText));
        key->setFlags(Qt::ItemIsEnabled);
        base->setFlags(Qt::ItemIsEnabled);
        TranslatorGrid->setItem(i, 0, key);
        TranslatorGrid->setItem(i, 1, base);
        // The translation keeps its & marks, because this text goes back to the table when edited;
        // the base text is for reading, so its marks were dropped.
        TranslatorGrid->setItem(i, 2, new QTableWidgetItem(row.Translation));
        PaintCell(i);
    }
    if (!rows.empty())
        TranslatorGrid->setCurrentCell(0, 2);
    Filling = false;
    // Signals are still blocked, so the handler for the new current cell did not run and Memo is
    // filled by a direct call.
    if (!rows.empty())
        TranslatorGridSelectCell(0, 2);
    UpdateProgress();
}

// setBackground() makes the grid emit cellChanged, so callers block its signals first. The empty
// brush brings the normal background back once a cell has text.
void TForm_Translator::PaintCell(int row)
{
    QTableWidgetItem *item = TranslatorGrid->item(row, 2);
    if (!item)
        return;
    item->setBackground(item->text().isEmpty() ? QBrush(TranslatorWindowImpl::EmptyCellColour) : QBrush());
}

// An edit enters the shared table at once, before any saving. Modified is not set here but by the
// cell's editor while typing.
void TForm_Translator::CellEdited(int row, int column)
{
    if (Filling || column != 2)
        return;
    const QString text = TranslatorGrid->item(row, 2)->text();
    TranslationTables().SetTranslation(row, text);
    {
        const QSignalBlocker blocker(TranslatorGrid);
        PaintCell(row);
    }
    UpdateProgress();
}

void TForm_Translator::TranslatorGridSelectCell(int row, int column)
{
    if (QTableWidgetItem *base = TranslatorGrid->item(row, 1))
        Memo->setPlainText(base->text());
}

QString TForm_Translator::ProgressText() const
{
    return L_ProgHost->text();
}

// Counts the filled cells of the grid: 3 of 4 rows give 75, and an empty grid gives 0 instead of a
// division by zero.
void TForm_Translator::UpdateProgress()
{
    int translated = 0;
    const int rows = TranslatorGrid->rowCount();
    for (int i = 0; i < rows; ++i)
        if (QTableWidgetItem *item = TranslatorGrid->item(i, 2); item && !item->text().isEmpty())
            ++translated;
    Percent = rows == 0 ? 0.0 : static_cast<double>(translated) / rows * 100.0;
    const QString text = PercentText(Percent);
    L_ProgHost->setText(text);
    L_Progress->setText(text);
    LayOutProgress();
}

// Uses Percent from UpdateProgress and runs again on each resize. With a strip of 202 pixels and
// 50 percent the bar is 200 / 100 * 50 = 100 wide; at 100 percent it is 200, which leaves a pixel
// free at each side.
void TForm_Translator::LayOutProgress()
{
    const int strip = P_ProgHost->width();
    L_ProgHost->setGeometry(2, 0, strip - 4, P_ProgHost->height());
    P_Progress->setGeometry(1, 1, DRound((strip - 2) / 100.0L * Percent), 15);
    L_Progress->setGeometry(0, 0, strip, 15);
}

// Searches from the given row in the direction of step and does not wrap around. A start outside
// the grid, such as the row after the last, ends the loop at once; with nothing found the current
// cell stays.
void TForm_Translator::SelectEmptyRow(int from, int step)
{
    for (int row = from; row >= 0 && row < TranslatorGrid->rowCount(); row += step) {
        QTableWidgetItem *item = TranslatorGrid->item(row, 2);
        if (item && item->text().isEmpty()) {
            TranslatorGrid->setCurrentCell(row, 2);
            TranslatorGrid->setFocus();
            return;
        }
    }
    UpdateProgress();
}

void TForm_Translator::SB_NextEmptyFieldClick()
{
    SelectEmptyRow(TranslatorGrid->currentRow() + 1, 1);
}

void TForm_Translator::SB_PrevEmptyFieldClick()
{
    SelectEmptyRow(TranslatorGrid->currentRow() - 1, -1);
}

void TForm_Translator::SB_SaveTranslationClick()
{
    // An open cell editor holds text the table has not seen yet.
    if (QWidget *editor = TranslatorGrid->indexWidget(TranslatorGrid->currentIndex()))
        emit TranslatorGrid->itemDelegateForColumn(2)->commitData(editor);
    // On failure Modified is left as it was, and closeEvent reads it afterwards to see whether the
    // save worked.
    if (!SaveTranslation()) {
        ShowMessageEx(QStringLiteral("Cannot write the translation file \"langdata.") + ShownFileText(LanguageCode(TableLanguage)) +
                          QStringLiteral("\"."),
                      TMsgDlgType::mtError, mbOKOnly);
        return;
    }
    Modified = false;
}

bool TForm_Translator::ExportUITexts(const QString &fileName)
{
    // Takes the interface texts as they are at this moment, so the wizard puts its templates back
    // before calling. The result tells whether the file was written.
    return WriteLanguageFile(fileName, BuildUITextList());
}

void TForm_Translator::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    LoadFromTable();
    // The target language's font is set only where it differs from the main window's; without a
    // main window mainFont is empty.
    const QString font = TTranslationTables::InterfaceFontFor(TableLanguage);
    QWidget *main = qobject_cast<QWidget *>(FindComponentByPath(QStringLiteral("Form_Main")));
    const QString mainFont = main ? main->font().family() : QString();
    int rowHeight = 16;
    if (font != mainFont) {
        QFont f(font);
        f.setPointSize(9);
        TranslatorGrid->setFont(f);
        Memo->setFont(f);
        rowHeight = 18;
    } else {
        // An empty QFont drops the font of an earlier showing, so both controls inherit the
        // window's again.
        TranslatorGrid->setFont(QFont());
        Memo->setFont(QFont());
    }
    if (QScreen *s = screen())
        resize(WindowWidthFor(s->geometry().width()), height());
    // The row height is scaled from 96 dpi: at 144 dpi 16 becomes 24 and 18 becomes 27.
    TranslatorGrid->verticalHeader()->setDefaultSectionSize(DRound(logicalDpiY() * static_cast<long double>(rowHeight) / 96.0L));
    TranslatorGrid->setFocus();
    Modified = false;
}

void TForm_Translator::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The third column gets the remaining width, but at least 40. A grid 960 wide with two columns
    // of 256 and a scroll bar of 17 leaves 960 - 256 - 256 - 17 - 7 = 424.
    TranslatorGrid->setColumnWidth(2, std::max(40, TranslatorGrid->width() - TranslatorGrid->columnWidth(0) -
                                                       TranslatorGrid->columnWidth(1) - scrollBar - 7));
    LayOutProgress();
}

void TForm_Translator::closeEvent(QCloseEvent *event)
{
    // Yes saves and closes, No closes without saving, and Cancel or no answer keeps the window
    // open.
    if (Modified) {
        const int answer = MessageDlgBeep(CloseQueryText, TMsgDlgType::mtWarning, mbYesNoCancel, 0);
        if (answer == mrCancel || answer == mrNone) {
            event->ignore();
            return;
        }
        if (answer == mrYes) {
            SB_SaveTranslationClick();
            // A translation that could not be written stays open with its edits, which closing would lose.
            if (Modified) {
                event->ignore();
                return;
            }
        }
    }
    // The base class's reject() is named outright, since the one of this class calls close() and
    // would come back here.
    QDialog::reject();
    event->accept();
}

void TForm_Translator::reject()
{
    // Escape closes through the same question as the close button.
    close();
}
