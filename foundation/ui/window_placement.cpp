#include "foundation/ui/window_placement.h"

#include <algorithm>

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QSet>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QWidget>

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
    const QRect geometry = screen->geometry();
    const TWindowBox box = DefaultMainWindowBox(geometry.width(), geometry.height());
    window.setWindowState(Qt::WindowNoState);
    // The box is the outer frame: move() places the frame, resize() sizes the inside.
    const QSize frameExtra = window.frameGeometry().size() - window.size();
    window.resize(box.Width - frameExtra.width(), box.Height - frameExtra.height());
    if (WindowPositioningAllowed())
        window.move(geometry.left() + box.Left, geometry.top() + box.Top);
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
