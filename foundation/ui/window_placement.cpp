#include "foundation/ui/window_placement.h"

#include <algorithm>

#include <QAction>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QWidget>
#include <QWindow>

namespace WindowPlacementImpl {

QSet<QString> &PreparedForms()
{
    static QSet<QString> names;
    return names;
}

// Items of a drop-down list at least a fixed number of pixels tall.
class TTallItemDelegate : public QStyledItemDelegate {
public:
    TTallItemDelegate(int height, QObject *parent) : QStyledItemDelegate(parent), Height(height) {}
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (size.height() < Height)
            size.setHeight(Height);
        return size;
    }
    int Height;
};

// Gives a window an outer box (screen pixels, the frame included).
void PlaceOuterBox(QWidget &window, const QRect &box)
{
    // move() places the frame, resize() sizes the inside.
    const QSize frameExtra = window.frameGeometry().size() - window.size();
    window.resize(box.width() - frameExtra.width(), box.height() - frameExtra.height());
    if (WindowPositioningAllowed())
        window.move(box.topLeft());
}

// A window manager keeps its own normal place for a maximised window and gives the window that place when
// it leaves the maximised state, whatever the program asked meanwhile; and a window not shown yet has no
// frame to measure, nor has a maximised one the frame of the normal state. A box given then is given
// again once the window system has reported the normal state, each time it moves or sizes the window
// while the box is not met: a few tries, for a few seconds, so that a window manager that keeps another
// place and a user who moves the window are not fought; a place the program gives the window meanwhile
// ends the keeping. The window system's reports reach the window's native window, to which the keeper
// attaches once the window is shown; the box is measured once the window has taken each report in.
class TNormalBoxKeeper : public QObject {
public:
    TNormalBoxKeeper(QWidget &window, const QRect &box)
        : QObject(&window), Window(window), Box(box), Expected(window.geometry())
    {
        setObjectName(KeeperName());
        window.installEventFilter(this);
        Attach();
    }
    static QString KeeperName() { return QStringLiteral("NormalBoxKeeper"); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (watched == &Window) {
            if (type == QEvent::Show || type == QEvent::WinIdChange)
                Attach();
            if (type == QEvent::Resize || type == QEvent::Move) {
                // The window system's changes and the keeper's own are followed; any other is the program's.
                if (!event->spontaneous() && !Placing && Window.geometry() != Expected) {
                    Armed = false;
                    deleteLater();
                }
                Expected = Window.geometry();
            }
            return false;
        }
        if (watched != Native || !event->spontaneous())
            return false;
        if (type == QEvent::WindowStateChange) {
            const bool normal = Native->windowStates() == Qt::WindowNoState;
            if (normal && !Armed)
                Until.setRemainingTime(3000);
            Armed = normal;
            if (Armed)
                CheckLater();
        } else if ((type == QEvent::Resize || type == QEvent::Move) && Armed) {
            CheckLater();
        }
        return false;
    }

private:
    void Attach()
    {
        QWindow *native = Window.windowHandle();
        if (!native || native == Native)
            return;
        if (Native)
            Native->removeEventFilter(this);
        Native = native;
        Native->installEventFilter(this);
    }
    // The window takes the report in after the filters have seen it.
    void CheckLater()
    {
        QMetaObject::invokeMethod(this, [this] { Check(); }, Qt::QueuedConnection);
    }
    void Check()
    {
        if (!Armed || Window.windowState() != Qt::WindowNoState)
            return;
        if (Until.hasExpired() || Tries >= 4) {
            Armed = false;
            deleteLater();
            return;
        }
        if (Window.frameGeometry() == Box)
            return;
        ++Tries;
        Placing = true;
        PlaceOuterBox(Window, Box);
        Placing = false;
        Expected = Window.geometry();
    }

    QWidget &Window;
    QRect Box;
    QRect Expected; ///< the window's geometry as last seen or given
    QPointer<QWindow> Native;
    bool Placing = false;  ///< the keeper gives the box now
    bool Armed = false;    ///< the window system reported the normal state
    QDeadlineTimer Until;  ///< the box is kept until then once armed
    int Tries = 0;         ///< the box given since
};

} // namespace WindowPlacementImpl

bool WindowPositioningAllowed()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void ResetMainWindowPlacement(QWidget &window)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    using namespace WindowPlacementImpl;
    const QRect geometry = screen->geometry();
    const TWindowBox box = DefaultMainWindowBox(geometry.width(), geometry.height());
    const QRect outer(geometry.left() + box.Left, geometry.top() + box.Top, box.Width, box.Height);
    // The box is the outer frame. A window not shown yet has no frame to measure, and a window manager
    // gives a maximised window its own normal place when it leaves that state: the box is given again
    // once the window system reports the normal state.
    delete window.findChild<TNormalBoxKeeper *>(TNormalBoxKeeper::KeeperName(), Qt::FindDirectChildrenOnly);
    const bool settled = window.isVisible() && window.windowState() == Qt::WindowNoState;
    window.setWindowState(Qt::WindowNoState);
    PlaceOuterBox(window, outer);
    if (!settled)
        new TNormalBoxKeeper(window, outer);
}

void FitWindowToWorkArea(QWidget &window, const TWindowBox &bounds, bool force)
{
    if (!force && (window.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const QRect frame = window.frameGeometry();
    const QSize frameExtra = frame.size() - window.size();
    const TWindowBox box = FitBoxToWorkArea(TWindowBox{frame.left(), frame.top(), frame.width(), frame.height()}, bounds,
                                            window.minimumWidth() + frameExtra.width(),
                                            window.minimumHeight() + frameExtra.height());
    window.resize(box.Width - frameExtra.width(), box.Height - frameExtra.height());
    if (WindowPositioningAllowed())
        window.move(box.Left, box.Top);
}

void PrepareFormOnce(QWidget &form)
{
    QSet<QString> &names = WindowPlacementImpl::PreparedForms();
    if (names.contains(form.objectName()))
        return;
    form.show();
    form.hide();
    names.insert(form.objectName());
}

void ForgetPreparedForms()
{
    WindowPlacementImpl::PreparedForms().clear();
}

void FitComboItemHeight(QComboBox &list, int height, int dpi)
{
    if (list.isEditable())
        return;
    if (dpi < 0)
        dpi = list.logicalDpiY();
    if (dpi <= 96)
        return;
    const int wanted = height == 0 ? list.height() : height;
    list.setItemDelegate(new WindowPlacementImpl::TTallItemDelegate(wanted, &list));
}

int SetSplitterPanelWidth(QWidget &panel, int width)
{
    auto *splitter = qobject_cast<QSplitter *>(panel.parentWidget());
    const int index = splitter ? splitter->indexOf(&panel) : -1;
    if (index <= 0 || panel.isHidden())
        return panel.width();
    QList<int> sizes = splitter->sizes();
    if (index >= sizes.size())
        return panel.width();
    width = std::clamp(width, panel.minimumWidth(), std::max(panel.minimumWidth(), panel.maximumWidth()));
    const int total = sizes[index - 1] + sizes[index];
    width = std::min(width, std::max(0, total - 1));
    sizes[index - 1] = total - width;
    sizes[index] = width;
    splitter->setSizes(sizes);
    return splitter->sizes().value(index);
}

QAction *NewMenuSeparator(QObject *parent)
{
    auto *item = new QAction(QStringLiteral("-"), parent);
    item->setSeparator(true);
    return item;
}
