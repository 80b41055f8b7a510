/** @file direction_chooser_window.cpp The direction chooser pop-up. */
#include "mainwindow/ui/direction_chooser_window.h"

#include <algorithm>

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPixmap>
#include <QToolButton>
#include <QWheelEvent>

#include "icons/direction_icons.h"
#include "icons/icon_images.h"
#include "icons/icon_shapes.h"

namespace DirectionChooserWindowImpl {

// The buttons' hints in the built-in language; the language files translate them.
QString HintOf(const QString &name)
{
    // Built on the first call and shared by later ones. The keys are the button names, so a name
    // here must match the one in the chooser's button list exactly.
    static const QHash<QString, const char *> hints = {
        {"SB_ToLeft", "To the left of the direction"},
        {"SB_ToRight", "To the right of the direction"},
        {"SB_LeftArrowBoth", "Start point: common end"},
        {"SB_LeftArrowRight", "Start point: straight end"},
        {"SB_LeftArrowCurve", "Start point: curved end"},
        {"SB_RightArrowBoth", "Start point: common end"},
        {"SB_RightArrowRight", "Start point: straight end"},
        {"SB_RightArrowCurve", "Start point: curved end"},
        {"SB_CrossToLeft", "Crossing to the left"},
        {"SB_CrossToRight", "Crossing to the right"},
        {"SB_LeftArrowCrvBoth", "Start point: common end"},
        {"SB_LeftArrowCrvOut", "Start point: outer curve"},
        {"SB_LeftArrowCrvIn", "Start point: inner curve"},
        {"SB_RightArrowCrvBoth", "Start point: common end"},
        {"SB_RightArrowCrvOut", "Start point: outer curve"},
        {"SB_RightArrowCrvIn", "Start point: inner curve"},
        {"SB_3wArrowBoth", "Start point: common end"},
        {"SB_3wArrowStraight", "Start point: straight end"},
        {"SB_3wArrowLeft", "Start point: left curve"},
        {"SB_3wArrowRight", "Start point: right curve"},
        {"SB_DiffArrowCrvBoth", "Start point: common end"},
        {"SB_DiffArrowCrvRight", "Start point: right curve"},
        {"SB_DiffArrowCrvLeft", "Start point: left curve"},
        {"SB_ParallelToLeft", "Parallel track to the left"},
        {"SB_ParallelToRight", "Parallel track to the right"},
    };
    // A name without an entry gives an empty string, which leaves that button without a tool tip.
    return QString::fromLatin1(hints.value(name, ""));
}

} // namespace DirectionChooserWindowImpl

// Builds all panels first, hidden, then places each defined button in its panel. The two hashes
// filled here are what ShowPanel, ApplyVectorIcons and the header's lookups work from.
TForm_ChoiceDir::TForm_ChoiceDir(QWidget *parent) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Form_ChoiceDir"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Walks the enumeration by its integer values, from Curve to ParallelCross. The panel named by
    // a button definition must lie in this range, since the next loop uses the widget it looks up
    // without a null test.
    for (int p = int(TChooserPanel::Curve); p <= int(TChooserPanel::ParallelCross); ++p) {
        auto *panel = new QWidget(this);
        panel->setObjectName(ChooserPanelName(TChooserPanel(p)));
        auto *buttons = new QHBoxLayout(panel);
        buttons->setContentsMargins(0, 0, 0, 0);
        buttons->setSpacing(0);
        row->addWidget(panel);
        panel->hide();
        Panels.insert(p, panel);
    }
    for (const TChooserButton &def : ChooserButtons()) {
        QWidget *panel = Panels.value(int(def.Panel));
        auto *button = new QToolButton(panel);
        const QString name = QString::fromLatin1(def.Name);
        button->setObjectName(name);
        button->setAutoRaise(true);
        button->setToolTip(DirectionChooserWindowImpl::HintOf(name));
        panel->layout()->addWidget(button);
        Buttons.insert(name, button);
        // Chosen must be set before hide(), because hiding runs hideEvent at once and that would
        // otherwise report a dismissal. The callback comes last, when the pop-up is already gone,
        // so it may open another window or show a panel again.
        connect(button, &QToolButton::clicked, this, [this, name] {
            Chosen = true;
            hide();
            if (ButtonClicked)
                ButtonClicked(name);
        });
    }
    // A starting size, so that the buttons have glyphs even before a caller passes the size of its
    // part buttons.
    ApplyVectorIcons(32);
}

void TForm_ChoiceDir::ApplyVectorIcons(int size)
{
    size = std::clamp(size, 25, 75);
    // The icon list is filled on first need; later calls find it non-empty and skip this.
    if (DirectionIcons.Count() == 0)
        BuildDirectionIcons();
    for (auto it = Buttons.begin(); it != Buttons.end(); ++it) {
        QToolButton *button = it.value();
        button->setFixedSize(size, size);
        // Drops the three characters "SB_" from the name, so "SB_ToLeft" asks for the glyph
        // "ToLeft". A null glyph leaves the button with the icon it had, though its size still
        // changes.
        const QImage glyph = DirectionButtonGlyph(it.key().mid(3), size);
        if (!glyph.isNull()) {
            button->setIcon(QIcon(QPixmap::fromImage(glyph)));
            button->setIconSize(glyph.size());
        }
    }
}

void TForm_ChoiceDir::ShowPanel(TChooserPanel panel, const QPoint &topLeft)
{
    // Exactly the matching panel becomes visible. This has to precede adjustSize(), because the
    // layout leaves hidden panels out of the size it works out.
    for (auto it = Panels.begin(); it != Panels.end(); ++it)
        it.value()->setVisible(it.key() == int(panel));
    adjustSize();
    move(topLeft);
    // Cleared before showing, so that closing without a click counts as a dismissal.
    Chosen = false;
    show();
    activateWindow();
}

void TForm_ChoiceDir::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Chosen is still false here, so hideEvent calls Dismissed.
        hide();
        return;
    }
    event->ignore();
}

void TForm_ChoiceDir::wheelEvent(QWheelEvent *event)
{
    event->accept();
    const QPointF global = event->globalPosition();
    // A turn over the chooser itself is swallowed and leaves it open.
    if (rect().contains(mapFromGlobal(global).toPoint()))
        return;
    // This counts as a dismissal: hideEvent calls Dismissed before the wheel turn is handed on.
    hide();
    // Handed on as the window system hands a wheel turn on: to the control under the pointer, then to
    // each parent in turn until one takes it.
    for (QWidget *w = QApplication::widgetAt(global.toPoint()); w; w = w->parentWidget()) {
        // The position is worked out anew for each receiver in its own coordinates, while the
        // global position and the deltas stay as they came.
        QWheelEvent passed(w->mapFromGlobal(global), global, event->pixelDelta(), event->angleDelta(), event->buttons(),
                           event->modifiers(), event->phase(), event->inverted());
        QApplication::sendEvent(w, &passed);
        // Stops at the top-level window, so the turn doesn't climb on into a window that owns it.
        // If the pointer is over none of the program's widgets, the loop doesn't run.
        if (passed.isAccepted() || w->isWindow())
            break;
    }
}

void TForm_ChoiceDir::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // The chooser took the keyboard when it showed; the window it belongs to gets it back, so that the
    // plan's keys (Space repeats the piece just laid) work at once, also where no window manager hands
    // the focus back.
    if (QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr; owner && owner->isVisible())
        owner->activateWindow();
    // Every way of closing ends here, so this is the one place that tells a choice from a
    // dismissal.
    if (!Chosen && Dismissed)
        Dismissed();
    Chosen = false;
}
