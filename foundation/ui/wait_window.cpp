/*
 * Builds one fixed-size box that can be shown many times: each showing clears the cancel flag and
 * centres the box again, and each hiding puts the second line and the bar away. Esc stops nothing
 * by itself; it raises Cancelled and closes the box, so the running operation has to read that
 * flag.
 */
#include "foundation/ui/wait_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>

#include "foundation/numbers.h"

TForm_Wait::TForm_Wait(QWidget *parent, bool themes, bool composition)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), Composition(composition)
{
    setObjectName(QStringLiteral("Form_Wait"));
    setFixedSize(210, 73);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);

    // Created first, so the second line and the bar, its later siblings, are stacked above it.
    Panel = new QLabel(QStringLiteral("Момент..."), this);
    Panel->setObjectName(QStringLiteral("Panel"));
    Panel->setGeometry(0, 0, 210, 73);
    Panel->setAlignment(Qt::AlignCenter);
    Panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel->setTextFormat(Qt::PlainText);

    L_Text = new QLabel(this);
    L_Text->setObjectName(QStringLiteral("L_Text"));
    L_Text->setFont(QFont(QStringLiteral("Arial")));
    L_Text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    L_Text->setTextFormat(Qt::PlainText);
    L_Text->move(2, 46);
    L_Text->hide();

    ProgBar = new QProgressBar(this);
    ProgBar->setObjectName(QStringLiteral("ProgBar"));
    ProgBar->setRange(0, 100);
    ProgBar->setTextVisible(false);
    ProgBar->setGeometry(8, 52, 194, themes ? (composition ? 10 : 12) : 8);
    ProgBar->hide();
}

void TForm_Wait::SetProgress(int value)
{
    int position = value;
    if (value == 0) {
        // One step, starting over from the beginning past the maximum.
        const int low = ProgBar->minimum(), high = ProgBar->maximum();
        // A bar never set reads -1, so the first step gives 1. From 100 the step gives 101, which
        // wraps to 101 % 100 = 1, not 0.
        position = std::max(ProgBar->value(), low) + 1;
        if (position > high)
            position = high > low ? low + (position - low) % (high - low) : low;
    }
    ProgBar->setValue(position);
    // Animated bars show a new position late unless it is moved once more.
    if (Composition && ProgBar->value() < ProgBar->maximum()) {
        // Skipped at the maximum: the bar would refuse 101, and the step back would then leave it
        // at 99.
        ProgBar->setValue(ProgBar->value() + 1);
        ProgBar->setValue(ProgBar->value() - 1);
    }
}

void TForm_Wait::CenterOnMainWindow(const QRect &mainWindow)
{
    move(mainWindow.left() + DRound((mainWindow.width() - width()) / 2.0L),
         mainWindow.top() + DRound((mainWindow.height() - height()) / 2.0L));
}

void TForm_Wait::showEvent(QShowEvent *event)
{
    Cancelled = false;
    QWidget *main = parentWidget() ? parentWidget()->window() : nullptr;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (!main && window->objectName() == QLatin1String("Form_Main"))
            main = window;
    if (main)
        CenterOnMainWindow(main->frameGeometry());
    // The height is measured here because the text may have changed since the last showing.
    L_Text->setGeometry(3, 46, width() - 6, L_Text->sizeHint().height());
    QWidget::showEvent(event);
}

void TForm_Wait::hideEvent(QHideEvent *event)
{
    // Callers must show the line and the bar again for each operation that needs them.
    L_Text->hide();
    ProgBar->hide();
    QWidget::hideEvent(event);
}

void TForm_Wait::closeEvent(QCloseEvent *event)
{
    ProgBar->hide();
    QWidget::closeEvent(event);
}

void TForm_Wait::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // The flag outlasts the closing and is cleared by the next showing.
        Cancelled = true;
        close();
        return;
    }
    if (KeyDownForward && KeyDownForward(event))
        return;
    QWidget::keyPressEvent(event);
}
