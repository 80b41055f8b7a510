/*
 * Offers the roof types as picture buttons in a popup and puts the chosen roof on the plan. The
 * constructor draws each picture from a real roof over a sample box. Every showing refreshes the
 * roof defaults, which a click then passes to the building command. A successful build, Esc and
 * lost activation all end in close(), so the hide handler does the tidying of the status bar for
 * each of them.
 */
#include "mainwindow/ui/roof_chooser_window.h"

#include <cmath>

#include <QEvent>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <QToolButton>

#include "foundation/plan_view.h"
#include "layout/railway.h"
#include "editing/roof_chooser_command.h"
#include "platform/painter_canvas.h"

namespace RoofChooserWindowImpl {

// The pictures are 6 pixels smaller each way, 53 by 39.
constexpr int ButtonWidth = 59;
constexpr int ButtonHeight = 45;

// Names and hints are indexed by the number that is cast to TRoofType, so both lists must keep the
// order of that type.
const char *const ButtonNames[RoofTypeCount] = {"SB_R1", "SB_R2", "SB_R3", "SB_R4", "SB_R5", "SB_R6"};
const char *const ButtonHints[RoofTypeCount] = {"Gable roof",   "Gable roof with half hips", "Hip roof",
                                                "Pyramid roof", "Mansard gable roof",        "Mansard hip roof"};

// The button's picture: the roof of the type over a sample box, drawn as the plan view draws it.
QPixmap RoofPicture(TRoofType type)
{
    QImage image(ButtonWidth - 6, ButtonHeight - 6, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it must be filled before anything is drawn.
    image.fill(Qt::transparent);
    const TFigRect box(0, 0, 0, clWhite, 0, 100, 60, 40);
    const std::unique_ptr<TRoof> roof = MakeRoofOnBox(type, box, TRoofDefaults{});
    TPlanView view;
    view.Zoom = 0.4;
    // Half the picture divided by the zoom: 53 pixels give 66.25, rounded to 66, and 39 give
    // 48.75, rounded to 49.
    view.OffsetX = int32_t(std::lround(image.width() / 2.0 / view.Zoom));
    view.OffsetY = int32_t(std::lround(image.height() / 2.0 / view.Zoom));
    {
        // The block ends the canvas before the image is converted to a pixmap.
        TPainterCanvas canvas(&image);
        roof->Draw(TDrawContext{canvas, view, 0});
    }
    return QPixmap::fromImage(image);
}

} // namespace RoofChooserWindowImpl

TForm_Roof::TForm_Roof(TRailway &plan, QWidget *parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint), Plan(plan)
{
    using namespace RoofChooserWindowImpl;
    setObjectName(QStringLiteral("Form_Roof"));
    setWindowTitle(QStringLiteral("Roof"));
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel_Top"));
    panel->setGeometry(0, 0, ButtonWidth * RoofTypeCount, ButtonHeight);
    for (int i = 0; i < RoofTypeCount; ++i) {
        auto *button = new QToolButton(panel);
        button->setObjectName(QString::fromLatin1(ButtonNames[i]));
        button->setToolTip(QString::fromLatin1(ButtonHints[i]));
        button->setAutoRaise(true); // flat
        button->setGeometry(i * ButtonWidth, 0, ButtonWidth, ButtonHeight);
        button->setIcon(QIcon(RoofPicture(TRoofType(i))));
        button->setIconSize(QSize(ButtonWidth - 6, ButtonHeight - 6));
        // The index is captured by value, as the loop variable is gone when a click arrives.
        connect(button, &QToolButton::clicked, this, [this, i] { ChooseRoof(TRoofType(i)); });
        Buttons[size_t(i)] = button;
    }
    setFixedSize(panel->size());
}

TForm_Roof::~TForm_Roof() = default;

void TForm_Roof::ShowAt(const QPoint &topLeft)
{
    // A repeated call neither moves the open window nor recomputes its defaults.
    if (isVisible())
        return;
    move(topLeft);
    show();
    activateWindow();
}

void TForm_Roof::ChooseRoof(TRoofType type)
{
    if (!BuildRoofOnSelectedBox(Plan, type, RoofDefaults))
        return;
    if (PlanViewChanged)
        PlanViewChanged();
    close();
}

// The overhang and height follow the current library's scale at every showing.
void TForm_Roof::showEvent(QShowEvent *event)
{
    // An unset callback counts as scale 0, the same as having no library.
    RoofDefaults = RoofDefaultsForScale(LibraryScale ? LibraryScale() : 0);
    // Left true from the last showing, this would let a deactivation arriving before the new
    // activation close the window at once.
    WasActive = false;
    QWidget::showEvent(event);
}

// Closing clears the status message and keeps the text of panel 0; the drawing area repaints at once.
void TForm_Roof::hideEvent(QHideEvent *event)
{
    if (SetStatusText) {
        // Panel 0 is read before the clearing and written back after it; the other order would
        // lose its text.
        const QString kept = StatusText ? StatusText(0) : QString();
        SetStatusText(QString(), -1);
        SetStatusText(kept, 0);
    }
    if (PlanViewChanged)
        PlanViewChanged();
    QWidget::hideEvent(event);
}

void TForm_Roof::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The chooser goes as soon as it loses the focus.
void TForm_Roof::changeEvent(QEvent *event)
{
    // Losing activation closes the window only after it was once active. Changes that arrive while
    // it is hidden are ignored, so closing does not trigger a second close.
    if (event->type() == QEvent::ActivationChange && isVisible()) {
        if (isActiveWindow())
            WasActive = true;
        else if (WasActive)
            close();
    }
    QWidget::changeEvent(event);
}
