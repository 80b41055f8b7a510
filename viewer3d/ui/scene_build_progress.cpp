/*
 * Relays a scene build's calls to the wait window and, while the relay object lives, swallows user
 * input aimed at the blocked window through an application-wide event filter. The constructor
 * clears the cancel flag and then installs the filter; the destructor puts the window's geometry
 * back and removes it. The build is expected to call ProcessMessages between steps and then read
 * Cancelled, because a key press can reach the wait window only while events are being processed.
 */
#include "viewer3d/ui/scene_build_progress.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QWidget>

#include "foundation/numbers.h"
#include "foundation/ui/wait_window.h"

namespace SceneBuildProgressImpl {

// Paint, timer and resize events are not listed, so the blocked window keeps redrawing while its
// input is dropped.
bool IsUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

} // namespace SceneBuildProgressImpl

TWaitWindowProgress::TWaitWindowProgress(TForm_Wait &wait, QWidget *blocked) : Wait(wait), Blocked(blocked)
{
    // Only an Esc pressed during this build cancels it.
    Wait.Cancelled = false;
    if (Blocked)
        qApp->installEventFilter(this);
}

TWaitWindowProgress::~TWaitWindowProgress()
{
    RestoreGeometry();
    // The application object may already be gone when this runs at shutdown.
    if (qApp)
        qApp->removeEventFilter(this);
}

bool TWaitWindowProgress::IsVisible() const
{
    return Wait.isVisible();
}

void TWaitWindowProgress::Show()
{
    // The flag is carried across the call, so showing the window can neither lose a cancel nor
    // cause one.
    const bool cancelled = Wait.Cancelled;
    Wait.show();
    Wait.Cancelled = cancelled;
}

void TWaitWindowProgress::Close()
{
    const bool cancelled = Wait.Cancelled;
    Wait.close();
    Wait.Cancelled = cancelled;
}

QString TWaitWindowProgress::Caption() const
{
    return Wait.Panel->text();
}

void TWaitWindowProgress::SetCaption(const QString &text)
{
    Wait.Panel->setText(text);
}

void TWaitWindowProgress::StartProgress(int maximum)
{
    // A range of 0 to 0 would turn a Qt progress bar into a busy indicator, so an empty job hides
    // the bar.
    if (maximum <= 0) {
        Wait.ProgBar->hide();
        return;
    }
    Wait.ProgBar->setRange(0, maximum);
    Wait.ProgBar->setValue(0);
    Wait.ProgBar->show();
}

void TWaitWindowProgress::StepProgress()
{
    Wait.SetProgress(0);
}

// A quarter of the width further left and 1.51 times as wide; the first geometry is kept, so that
// widening twice in one build does not creep, and RestoreGeometry puts back exactly that one.
void TWaitWindowProgress::WidenForTerrain()
{
    if (SavedGeometry.isEmpty()) {
        SavedGeometry = Wait.geometry();
        SavedPanelWidth = Wait.Panel->width();
    }
    const QRect g = SavedGeometry;
    // The window has a fixed size; its width is set outright.
    Wait.setFixedWidth(DRound(g.width() * 1.51L));
    Wait.move(g.left() - g.width() / 4, g.top());
    Wait.Panel->setFixedWidth(Wait.width() - (g.width() - Wait.Panel->width()));
}

void TWaitWindowProgress::RestoreGeometry()
{
    // An empty rectangle means not widened, so the destructor's call does nothing after an earlier
    // restore.
    if (SavedGeometry.isEmpty())
        return;
    Wait.Panel->setFixedWidth(SavedPanelWidth);
    Wait.setFixedWidth(SavedGeometry.width());
    Wait.move(SavedGeometry.topLeft());
    SavedGeometry = QRect();
}

void TWaitWindowProgress::ProcessMessages()
{
    QCoreApplication::processEvents();
}

bool TWaitWindowProgress::Cancelled() const
{
    return Wait.Cancelled;
}

bool TWaitWindowProgress::eventFilter(QObject *watched, QEvent *event)
{
    // Comparing top-level windows covers every child widget of the blocked window, while a
    // separate dialog keeps its input. Blocked turns null if that window is destroyed, and then
    // everything passes.
    if (Blocked && watched->isWidgetType() && SceneBuildProgressImpl::IsUserInput(event->type()) &&
        static_cast<QWidget *>(watched)->window() == Blocked->window())
        return true;
    return QObject::eventFilter(watched, event);
}
