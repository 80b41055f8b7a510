/*
 * Runs a window that lists the plan's layers, one row per layer with a caption, a check box and a
 * mark for layers in use. The plan holds the state and the list only mirrors it: a user action
 * goes to a layer command, most handlers then let ShowPlanLayers read the plan back into the rows,
 * and Changed tells the owner that the plan view is out of date. Filling the rows raises the same
 * signals as the user does, so the flag Updating makes the handlers ignore them meanwhile. Changes
 * made elsewhere come in through the listener at the end, which refreshes the window and passes
 * each call on.
 */
#include "mainwindow/ui/layers_window.h"

#include <algorithm>
#include <cmath>

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPixmap>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "foundation/message_box.h"
#include "foundation/translation.h"
#include "foundation/ui/derived_texts.h"
#include "foundation/ui/system_windows.h"
#include "layout/layer_commands.h"
#include "layout/railway.h"

namespace LayersWindowImpl {

// Holds the used state a row last showed, so that MarkUsedLayers can leave rows alone whose mark
// is still right.
constexpr int UsedRole = Qt::UserRole + 1;

// The mark of a layer that holds something: the layers icon.
QIcon UsedLayerIcon()
{
    return QIcon(QPixmap::fromImage(LayerIconImage()));
}

// Tells the window when the list's in-place caption editor opens and closes.
class TCaptionDelegate : public QStyledItemDelegate {
public:
    TCaptionDelegate(QObject *parent, std::function<void(bool)> editing)
        : QStyledItemDelegate(parent), Editing(std::move(editing)) {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        Editing(true);
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override
    {
        // The editor is given up first and the end of editing told after it, so a receiver acting
        // on the news does not find the editor still in charge.
        QStyledItemDelegate::destroyEditor(editor, index);
        Editing(false);
    }

private:
    std::function<void(bool)> Editing;
};

// The tag is kept only as a property of the button: the click handlers of the two move buttons
// pass their step of -1 or 1 themselves.
QToolButton *MakeButton(QWidget *parent, const char *name, const QString &text, int tag)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setAutoRaise(true); // flat
    button->setProperty("Tag", tag);
    return button;
}

} // namespace LayersWindowImpl

QImage LayerIconImage()
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it has to be cleared before the two sheets are drawn.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(QColor(40, 40, 40));
    painter.setBrush(QColor(120, 170, 230));
    painter.drawRect(1, 6, 10, 8);
    painter.setBrush(QColor(170, 210, 250));
    // Drawn last so that it overlaps the first sheet. With its outline it reaches from 4 to 14
    // across and 2 to 10 down, inside the 16 pixels.
    painter.drawRect(4, 2, 10, 8);
    return image;
}

// The plan and the mode are held by reference and must outlive the window, as the destructor still
// calls the mode. The signals are connected before the first fill, which relies on Updating to
// keep them quiet.
TForm_Layers::TForm_Layers(TRailway &plan, const TRunMode &mode, QWidget *parent)
    : QWidget(parent, MainToolWindowFlags()),
      Plan(plan), Mode(mode)
{
    using namespace LayersWindowImpl;
    setObjectName(QStringLiteral("Form_Layers"));
    setWindowTitle(Translate(QStringLiteral("$Layers")));

    ListView = new QTreeWidget(this);
    ListView->setObjectName(QStringLiteral("LV_Layers"));
    ListView->setColumnCount(1);
    ListView->setHeaderLabels({Translate(QStringLiteral("$Layer"))});
    ListView->setRootIsDecorated(false);
    ListView->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView->header()->setSectionsClickable(true);
    ListView->header()->setStretchLastSection(true);
    // The view does not take ownership of a delegate; the list as its parent is what deletes it.
    ListView->setItemDelegate(new TCaptionDelegate(ListView, [this](bool editing) { emit CaptionEditing(editing); }));

    BottomPanel = new QWidget(this);
    BottomPanel->setObjectName(QStringLiteral("P_Bottom"));
    AddButton = MakeButton(BottomPanel, "SB_Add", QStringLiteral("+"), 0);
    DeleteButton = MakeButton(BottomPanel, "SB_Del", QStringLiteral("\u2212"), 0);
    UpButton = MakeButton(BottomPanel, "SB_MoveUp", QStringLiteral("\u25B2"), -1);
    DownButton = MakeButton(BottomPanel, "SB_MoveDown", QStringLiteral("\u25BC"), 1);
    auto *buttons = new QHBoxLayout(BottomPanel);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    buttons->addWidget(AddButton, 1);
    buttons->addWidget(DeleteButton, 1);
    buttons->addWidget(UpButton);
    buttons->addWidget(DownButton);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ListView, 1);
    layout->addWidget(BottomPanel);

    ResizeTimer = new QTimer(this);
    ResizeTimer->setObjectName(QStringLiteral("ResizeTimer"));
    ResizeTimer->setInterval(10);
    // Starting a running timer begins the 10 ms anew, so several showings in quick succession lead
    // to one column adjustment.
    ResizeTimer->setSingleShot(true);
    connect(ResizeTimer, &QTimer::timeout, this, &TForm_Layers::LayOutButtons);

    connect(AddButton, &QToolButton::clicked, this, &TForm_Layers::AddLayer);
    connect(DeleteButton, &QToolButton::clicked, this, &TForm_Layers::DeleteActiveLayer);
    connect(UpButton, &QToolButton::clicked, this, [this] { MoveActiveLayer(-1); });
    connect(DownButton, &QToolButton::clicked, this, [this] { MoveActiveLayer(1); });
    connect(ListView, &QTreeWidget::itemChanged, this, &TForm_Layers::OnItemChanged);
    connect(ListView, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current, QTreeWidgetItem *) { OnCurrentItemChanged(current); });
    connect(ListView, &QTreeWidget::itemDoubleClicked, this, [this] { SelectActiveLayer(); });
    connect(ListView->header(), &QHeaderView::sectionClicked, this, [this] { ToggleUsedLayers(); });
    // Captions become read-only as soon as the trains run, and editable again when they stop.
    ModeListener = Mode.Listen([this] { ApplyEditTriggers(); });
    // After a language switch the layers the user did not name take their caption in the new language;
    // the plan tells the window, which shows the list again.
    SetDerivedTextHooks([this, hooks = SetDerivedTextHooks({})]() mutable {
        // Only this one hook is replaced; the others in the set handed back by the inner call are
        // installed again as they were.
        hooks.RefreshLayerCaptions = [this] { Plan.RefreshLayerCaptions(); };
        return hooks;
    }());

    ShowPlanLayers();
}

// Both the caption hook and the mode listener captured this window, so they have to go before it
// does; a later language or mode switch would otherwise call into a deleted object.
TForm_Layers::~TForm_Layers()
{
    TDerivedTextHooks hooks = SetDerivedTextHooks({});
    hooks.RefreshLayerCaptions = nullptr;
    SetDerivedTextHooks(hooks);
    Mode.Forget(ModeListener);
}

void TForm_Layers::ApplyEditTriggers()
{
    // A double click is left out of the triggers because it selects the layer's objects instead.
    ListView->setEditTriggers(InTrainMode() ? QAbstractItemView::NoEditTriggers
                                            : QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
}

// Brings the rows into line with the plan without clearing the list. Rows are reused because this
// also runs inside itemChanged, where the item that sent the signal must stay alive.
void TForm_Layers::ShowPlanLayers()
{
    Updating = true;
    const TLayers &layers = Plan.Layers();
    // Surplus rows go from the end: with 5 rows and 3 layers, rows 4 and 3 are deleted. Taking an
    // item out of the tree hands its ownership to the caller, hence the delete.
    while (ListView->topLevelItemCount() > int(layers.size()))
        delete ListView->takeTopLevelItem(ListView->topLevelItemCount() - 1);
    while (ListView->topLevelItemCount() < int(layers.size())) {
        auto *item = new QTreeWidgetItem(ListView);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
    }
    for (int i = 0; i < int(layers.size()); ++i) {
        QTreeWidgetItem *item = ListView->topLevelItem(i);
        item->setText(0, Plan.LayerCaption(i));
        item->setCheckState(0, layers[size_t(i)].Visible ? Qt::Checked : Qt::Unchecked);
    }
    // Null when the plan's active index has no row; the list then has no current row and the
    // scrolling is skipped.
    QTreeWidgetItem *active = ListView->topLevelItem(Plan.ActiveLayer());
    ListView->setCurrentItem(active);
    if (active) {
        active->setSelected(true);
        ListView->scrollToItem(active);
    }
    ApplyEditTriggers();
    Updating = false;
    MarkUsedLayers();
}

void TForm_Layers::MarkUsedLayers()
{
    static const QIcon used = LayersWindowImpl::UsedLayerIcon();
    // The earlier value is put back at the end, so a call made during another update does not
    // switch the handlers on too soon.
    const bool wasUpdating = Updating;
    Updating = true;
    for (int i = 0; i < ListView->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = ListView->topLevelItem(i);
        const bool isUsed = Plan.IsLayerUsed(i);
        // True when the remembered state or the icon disagrees with the plan. A new row has no
        // stored value, which reads as false, and no icon: an unused layer leaves it untouched, a
        // used one gets both set.
        if (item->data(0, LayersWindowImpl::UsedRole).toBool() != isUsed || item->icon(0).isNull() == isUsed) {
            item->setData(0, LayersWindowImpl::UsedRole, isUsed);
            item->setIcon(0, isUsed ? used : QIcon());
        }
    }
    Updating = wasUpdating;
}

int TForm_Layers::ActiveLayer() const
{
    return Plan.ActiveLayer();
}

void TForm_Layers::Changed()
{
    // The callback is optional; without one nothing is told.
    if (PlanViewChanged)
        PlanViewChanged();
}

// A check box or a caption changed. The document decides: the active layer cannot be unchecked and a
// blank or unchanged caption is refused; the list then shows the document's state again.
void TForm_Layers::OnItemChanged(QTreeWidgetItem *item, int column)
{
    if (Updating || !item || column != 0)
        return;
    const int layer = ListView->indexOfTopLevelItem(item);
    if (layer < 0 || layer >= Plan.LayerCount())
        return;
    // The signal does not say whether the text or the check box changed, so both are handed over
    // together.
    TLayerCommands::SetCaptionAndCheck(Plan, Mode, layer, item->text(0), item->checkState(0) == Qt::Checked);
    ShowPlanLayers();
    Changed();
}

void TForm_Layers::OnCurrentItemChanged(QTreeWidgetItem *current)
{
    if (Updating)
        return;
    if (!current) {
        ShowPlanLayers(); // a click that leaves no row selected keeps the active layer
        return;
    }
    const int layer = ListView->indexOfTopLevelItem(current);
    // Making the active layer current again runs no command and reports no change.
    if (layer >= 0 && layer != Plan.ActiveLayer()) {
        TLayerCommands::MakeActive(Plan, Mode, layer);
        Changed();
    }
}

void TForm_Layers::AddLayer()
{
    // A running caption edit has ended already: pressing the button took the focus from its editor.
    TLayerCommands::Add(Plan, Mode);
    ShowPlanLayers();
    // The new row can bring up the vertical scroll bar, which narrows the viewport the column has
    // to fit.
    LayOutButtons();
    Changed();
}

void TForm_Layers::DeleteActiveLayer()
{
    const int32_t layer = Plan.ActiveLayer();
    // The last remaining layer cannot be deleted, and no question is asked.
    if (Plan.LayerCount() <= 1)
        return;
    const bool used = Plan.IsLayerUsed(layer);
    QString text = Translate(QStringLiteral("$cLayerDeleteMsg"));
    if (used)
        text += QStringLiteral("\n\n") + Translate(QStringLiteral("$wLayerDeleteMsg"));
    // A layer in use gets the extra text and a warning box. No and Cancel both leave the plan as
    // it is.
    const int answer = ShowMessageEx(text, used ? TMsgDlgType::mtWarning : TMsgDlgType::mtConfirmation, mbYesNoCancel);
    if (answer != mrYes)
        return;
    TLayerCommands::Delete(Plan, Mode, layer);
    ShowPlanLayers();
    Changed();
}

void TForm_Layers::MoveActiveLayer(int step)
{
    const int32_t layer = Plan.ActiveLayer();
    // With 3 layers and layer 1 active, a step of 1 swaps layers 1 and 2; from layer 0 a step of
    // -1 gives -1 and nothing happens.
    const int32_t target = layer + step;
    if (target < 0 || target >= Plan.LayerCount())
        return;
    TLayerCommands::Swap(Plan, Mode, layer, target);
    ShowPlanLayers();
    Changed();
}

void TForm_Layers::SelectActiveLayer()
{
    if (TLayerCommands::SelectActiveLayerObjects(Plan, Mode))
        Changed();
}

void TForm_Layers::ToggleUsedLayers()
{
    TLayerCommands::ToggleUsed(Plan, Mode);
    ShowPlanLayers();
    Changed();
}

// Only a window the user has open comes back after the mode; a second mode inside the first keeps
// what the first found.
void TForm_Layers::HideForModal()
{
    // Read before hiding, since a hidden window is no longer the active one.
    WasActive = isActiveWindow();
    if (!isVisible())
        return;
    hide();
    HiddenForModal = true;
}

void TForm_Layers::RestoreAfterModal()
{
    if (HiddenForModal)
        show();
    HiddenForModal = false;
    // Showing the window may give it the focus, so the main window gets it back unless this one
    // had it before.
    if (!WasActive && parentWidget())
        parentWidget()->activateWindow();
}

void TForm_Layers::closeEvent(QCloseEvent *event)
{
    // Closed is sent for a real close only; hide(), as used by HideForModal, raises no close
    // event.
    QWidget::closeEvent(event);
    emit Closed();
}

// At its first showing the window takes the height of its rows (at least 5, 20 beyond 25) and sits at
// the bottom right of the main window.
void TForm_Layers::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!FirstShown) {
        FirstShown = true;
        const int count = ListView->topLevelItemCount();
        // 3 layers give 5 rows, 12 give 12, 25 give 25, and 26 give 20.
        const int rows = count > 25 ? 20 : std::max(count, 5);
        // The row hint is -1 for an empty list, so the font's height plus 4 serves as the lower
        // bound.
        const int rowHeight = std::max(ListView->sizeHintForRow(0), ListView->fontMetrics().height() + 4);
        // 200 pixels at 96 dpi, which makes 250 at 120 dpi.
        const int width = int(std::nearbyint(200.0 * logicalDpiX() / 96.0));
        const int height = ListView->header()->sizeHint().height() + rows * rowHeight + 4 + BottomPanel->sizeHint().height();
        resize(width, height);
        if (QWidget *main = parentWidget()) {
            // It stands clear of the main window's status bar. Placed by the size it took, which its
            // contents may have made larger than the size asked for.
            const QRect frame = main->frameGeometry();
            const QSize own = frameGeometry().size();
            const QStatusBar *status = main->findChild<QStatusBar *>(QString(), Qt::FindDirectChildrenOnly);
            const int statusHeight = status && status->isVisible() ? status->height() : 0;
            // Leaves 36 pixels to the right and below: a main window at left 0 and 1200 wide with
            // an own width of 210 gives x = 1200 - 210 - 36 = 954.
            move(frame.left() + frame.width() - own.width() - 36,
                 frame.top() + frame.height() - statusHeight - own.height() - 36);
        }
    }
    ResizeTimer->start();
}

// Fits the single column to the visible width of the list; the buttons themselves are placed by
// their layout.
void TForm_Layers::LayOutButtons()
{
    ListView->header()->resizeSection(0, ListView->viewport()->width());
}

// Each of these handlers updates the window first and then forwards the call, which must stay, or
// the next observer in the chain would miss it.
void TLayersWindowListener::LayersChanged()
{
    Window.ShowPlanLayers();
    TForwardingObserver::LayersChanged();
}

void TLayersWindowListener::MarkUsedLayers()
{
    Window.MarkUsedLayers();
    TForwardingObserver::MarkUsedLayers();
}

void TLayersWindowListener::UndoStepRestored()
{
    // A restored step may differ in the layers themselves, so all rows are read again and not just
    // the marks.
    Window.ShowPlanLayers();
    TForwardingObserver::UndoStepRestored();
}
