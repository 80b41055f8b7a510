/*
 * Puts four arrow buttons over the plan view and turns presses of them into scroll steps. A press,
 * a release or a tick of the timer goes to the TScrollRepeat object, which calls back into
 * ScrollView with a direction per axis and the modifier state. ScrollMainView enters at ScrollView
 * directly, so its steps leave the held-button state alone. An event filter on the plan view puts
 * the buttons back in place when that view is resized, moved or shown. The plan view must exist
 * before ConnectScrollButtons runs, and until then ScrollMainView does nothing.
 */
#include "mainwindow/ui/scroll_buttons.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QTimer>
#include <QToolButton>

#include "editing/editor.h"
#include "foundation/settings_rec.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/plan_view_widget.h"

namespace ScrollButtonsImpl {

// The repeat timer on a QTimer.
class TQtRepeatTimer : public TRepeatTimer {
public:
    // Holds a reference only, so the QTimer has to outlive the adapter.
    explicit TQtRepeatTimer(QTimer &timer) : Timer(timer) {}
    void Start(int32_t intervalMs) override { Timer.start(intervalMs); }
    void Stop() override { Timer.stop(); }
    bool Active() const override { return Timer.isActive(); }

private:
    QTimer &Timer;
};

struct TButtonDef {
    const char *Panel;
    const char *Button;
    Qt::ArrowType Arrow;
    TScrollButton Kind;
};
// The order left, right, up, down is shared with Panels and with the corners array in
// ArrangeMoveButtons; a row moved here alone would send a button to another one's place.
constexpr TButtonDef Buttons[4] = {
    {"P_MoveLeft", "SB_MoveLeft", Qt::LeftArrow, TScrollButton::Left},
    {"P_MoveRight", "SB_MoveRight", Qt::RightArrow, TScrollButton::Right},
    {"P_MoveUp", "SB_MoveUp", Qt::UpArrow, TScrollButton::Up},
    {"P_MoveDown", "SB_MoveDown", Qt::DownArrow, TScrollButton::Down},
};
constexpr int ButtonSize = 18;

} // namespace ScrollButtonsImpl

TScrollButtons::TScrollButtons(TForm_Main &window) : QObject(&window), Window(window)
{
    using namespace ScrollButtonsImpl;
    setObjectName(QStringLiteral("ScrollButtons"));
    // The window's own repeat timer, when it made one.
    Timer = window.OwnTimers().Move;
    if (!Timer) {
        Timer = new QTimer(this);
        Timer->setObjectName(QStringLiteral("MoveTimer"));
    }
    Timer->setInterval(ScrollRepeatIntervalMs);
    TimerAdapter = std::make_unique<TQtRepeatTimer>(*Timer);
    RepeatRef = std::make_unique<TScrollRepeat>(
        *TimerAdapter, [this](int32_t dx, int32_t dy, uint8_t shift) { ScrollView(dx, dy, shift); });
    // A tick can come without a preceding key event, so the keyboard is queried as it is now; the
    // press handler below can use the modifiers of the last event.
    connect(Timer, &QTimer::timeout, this,
            [this] { RepeatRef->Tick(ShiftOf(QGuiApplication::queryKeyboardModifiers())); });

    // The buttons float over the plan view, in the widget that holds it.
    TPlanViewWidget *paintBox = window.PaintBox();
    QWidget *box = paintBox->parentWidget();
    for (int i = 0; i < 4; ++i) {
        const TButtonDef &def = Buttons[i];
        // The panels are children of the plan view's parent, which deletes them; Panels only
        // points to them.
        auto *panel = new QWidget(box);
        panel->setObjectName(QString::fromLatin1(def.Panel));
        auto *layout = new QHBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *button = new QToolButton(panel);
        button->setObjectName(QString::fromLatin1(def.Button));
        button->setArrowType(def.Arrow);
        button->setFixedSize(ButtonSize, ButtonSize);
        // A click must not take the keyboard focus away from the widget that has it.
        button->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(button);
        panel->setFixedSize(ButtonSize, ButtonSize);
        const TScrollButton kind = def.Kind;
        connect(button, &QToolButton::pressed, this,
                [this, kind] { RepeatRef->Press(kind, ShiftOf(QGuiApplication::keyboardModifiers())); });
        connect(button, &QToolButton::released, this, [this, kind] { RepeatRef->Release(kind); });
        Panels[i] = panel;
    }
    paintBox->installEventFilter(this);
    ArrangeMoveButtons();
}

TScrollButtons::~TScrollButtons() = default;

// The buttons sit in the plan view's corners; the rulers lie outside the view here, so nothing has to keep
// clear of their corner.
void TScrollButtons::ArrangeMoveButtons()
{
    using namespace ScrollButtonsImpl;
    const TPlanViewWidget *paintBox = Window.PaintBox();
    const TScrollButtonPlaces places = ArrangeScrollButtons(TPoint{paintBox->width(), paintBox->height()},
                                                            TPoint{ButtonSize, ButtonSize}, TPoint{}, false);
    const TPoint corners[4] = {places.Left, places.Right, places.Up, places.Down};
    // The corners count from the plan view's top left, but the panels are its siblings. With the
    // view at (20, 30), a corner at (0, 5) puts the panel at (20, 35).
    const QPoint origin = paintBox->pos();
    for (int i = 0; i < 4; ++i) {
        Panels[i]->move(origin + QPoint(corners[i].X, corners[i].Y));
        Panels[i]->setVisible(Settings.ScrollButtons);
        Panels[i]->raise();
    }
}

void TScrollButtons::ScrollView(int32_t dirX, int32_t dirY, uint8_t shift)
{
    TPlanViewWidget *paintBox = Window.PaintBox();
    const TEditorResult result = ScrollPlanView(Window.PlanEditor(), Window.ScrollableView(), dirX, dirY, shift,
                                                TPoint{paintBox->width(), paintBox->height()});
    Window.ViewChanged();
    Window.ShowCursorPosition();
    paintBox->ApplyEditorResult(result);
}

bool TScrollButtons::eventFilter(QObject *watched, QEvent *event)
{
    // Move matters as well as Resize, since the places include the view's own position. The event
    // is only observed and still reaches the plan view.
    if (watched == Window.PaintBox() && (event->type() == QEvent::Resize || event->type() == QEvent::Move ||
                                         event->type() == QEvent::Show))
        ArrangeMoveButtons();
    return QObject::eventFilter(watched, event);
}

void ConnectScrollButtons(TForm_Main &window)
{
    window.Wired().ScrollButtons = new TScrollButtons(window);
}

void ScrollMainView(TForm_Main &window, int32_t dirX, int32_t dirY, uint8_t shift)
{
    if (TScrollButtons *buttons = window.Wired().ScrollButtons)
        buttons->ScrollView(dirX, dirY, shift);
}
