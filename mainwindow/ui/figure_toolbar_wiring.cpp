/** @file figure_toolbar_wiring.cpp The main window's figure tools. */
#include "mainwindow/ui/figure_toolbar_wiring.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>

#include "editing/accessory_chooser.h"
#include "editing/editor.h"
#include "editing/figure_properties.h"
#include "editing/figure_toolbar.h"
#include "figures/figure.h"
#include "foundation/message_box.h"
#include "foundation/ui/derived_texts.h"
#include "foundation/ui/window_texts.h"
#include "foundation/translation.h"
#include "layout/railway.h"
#include "layout/ui/library_panel.h"
#include "mainwindow/ui/accessories_window.h"
#include "mainwindow/ui/command_wiring.h"
#include "mainwindow/ui/figure_properties_window.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/plan_editor_host.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "mainwindow/ui/roof_chooser_window.h"

namespace FigureToolbarWiringImpl {

// Marks the buttons made here with their tool number. ToolButtons finds them by it among all the
// buttons of the panel, so setting and reading must use the same name.
const char *const ToolProperty = "kavroFigureTool";

// The tool's 25 × 25 glyph: the arrow, a box, a polygon, a circle, a lying cylinder, a ramp, a roof.
QPixmap Glyph(uint8_t tool)
{
    QPixmap glyph(25, 25);
    glyph.fill(Qt::transparent);
    QPainter p(&glyph);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.2));
    p.setBrush(QColor(0xC8, 0xD8, 0xF0));
    switch (tool) {
    case 0:
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF({{7, 3}, {7, 20}, {11, 16}, {14, 22}, {16.5, 21}, {13.5, 15}, {19, 15}}));
        break;
    case 1:
        p.drawRect(QRectF(3.5, 6.5, 18, 12));
        break;
    case 2:
        p.drawPolygon(QPolygonF({{3, 18}, {8, 4}, {15, 9}, {22, 5}, {20, 21}}));
        break;
    case 3:
        p.drawEllipse(QRectF(3.5, 3.5, 18, 18));
        break;
    case 4:
        p.drawRect(QRectF(6.5, 7.5, 13, 10));
        p.drawEllipse(QRectF(2.5, 7.5, 8, 10));
        p.drawEllipse(QRectF(15.5, 7.5, 8, 10));
        break;
    case 5:
        p.drawPolygon(QPolygonF({{3, 20}, {22, 20}, {22, 8}}));
        break;
    // Takes tool 6, the roof, and any higher number too.
    default:
        p.drawPolygon(QPolygonF({{2, 15}, {12.5, 5}, {23, 15}}));
        p.drawRect(QRectF(5.5, 15, 14, 6));
        break;
    }
    return glyph;
}

// May be null; the caller tests it before asking for the roof chooser.
TCommandWiring *CommandWiringOf(TForm_Main &window)
{
    return window.Wired().Commands;
}

} // namespace FigureToolbarWiringImpl

// Being a QObject child of the window, the wiring is deleted with it at the latest.
TFigureToolbarWiring::TFigureToolbarWiring(TForm_Main &window) : QObject(&window), Window(window)
{
    setObjectName(QStringLiteral("FigureToolbarWiring"));
    if (TLibraryPanel *panel = window.LibraryPanel()) {
        connect(panel, &TLibraryPanel::FigureToolbarWanted, this, [this] { BuildFigureToolbar(); });
        // The panel is watched for resizing and the plan view for painting; eventFilter handles
        // both.
        panel->installEventFilter(this);
    }
    if (TPlanViewWidget *view = window.PaintBox())
        view->installEventFilter(this);
    // A language switch builds the buttons again with their captions and hints in the new language.
    SetDerivedTextHooks([this, hooks = SetDerivedTextHooks({})]() mutable {
        // The capture takes the installed hooks out by setting empty ones. This one entry is
        // replaced and the whole set is installed again, so the hooks of others stay in force.
        hooks.BuildFigureToolbar = [this] {
            // Without tool buttons another library is showing, and building here would replace its
            // buttons.
            if (!ToolButtons().empty())
                BuildFigureToolbar();
        };
        return hooks;
    }());
}

TFigureToolbarWiring::~TFigureToolbarWiring()
{
    // The language switch must not reach buttons that are gone.
    TDerivedTextHooks hooks = SetDerivedTextHooks({});
    // Clears just this entry, which captured this object, and puts the others back.
    hooks.BuildFigureToolbar = nullptr;
    SetDerivedTextHooks(hooks);
}

std::vector<QToolButton *> TFigureToolbarWiring::ToolButtons() const
{
    // The slot number is the tool number, whatever order the panel lists its buttons in. A slot
    // without a button stays null.
    std::vector<QToolButton *> buttons(7, nullptr);
    TLibraryPanel *panel = Window.LibraryPanel();
    if (!panel)
        return {};
    for (QToolButton *button : panel->AreaButtons()) {
        const QVariant tool = button->property(FigureToolbarWiringImpl::ToolProperty);
        if (tool.isValid() && tool.toInt() >= 0 && tool.toInt() < 7)
            buttons[size_t(tool.toInt())] = button;
    }
    // The cursor button stands for the whole set: without it the result is empty, not seven null
    // slots. Callers can thus test empty() or a size of 7.
    if (!buttons[0])
        return {};
    return buttons;
}

void TFigureToolbarWiring::BuildFigureToolbar()
{
    using namespace FigureToolbarWiringImpl;
    TLibraryPanel *panel = Window.LibraryPanel();
    if (!panel)
        return;
    QWidget *area = panel->PaletteArea();
    panel->ClearPaletteButtons();
    const int width = panel->PaletteWidth();
    // Remembered so that eventFilter can tell a real change of width from other resizes.
    BuiltWidth = width;
    const int ppi = Window.logicalDpiY();
    int bottom = 0;
    for (const TFigureToolButton &data : FigureToolButtons(ppi, width)) {
        QToolButton *button = panel->AddAreaButton();
        // The name and the property both carry the tool number, but only the property is used to
        // find the button again.
        button->setObjectName(QStringLiteral("FigureTool%1").arg(data.Tool));
        button->setProperty(ToolProperty, int(data.Tool));
        button->setGeometry(0, data.Top, data.Width, data.Height);
        button->setAutoRaise(true);
        button->setCheckable(data.GroupIndex != 0);
        button->setIcon(QIcon(Glyph(data.Tool)));
        button->setIconSize(QSize(25, 25));
        button->setText(data.Caption);
        button->setToolTip(PlainToolTip(data.Caption));
        button->setToolButtonStyle(data.GlyphAbove ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon);
        QFont font(QStringLiteral("Arial"));
        font.setPointSize(data.FontSize);
        button->setFont(font);
        connect(button, &QToolButton::clicked, this, [this, tool = data.Tool] { FigureToolButtonClick(tool); });
        button->show();
        // The area ends at the lowest button edge: a last button with Top 180 and Height 30 gives
        // a height of 210.
        bottom = std::max(bottom, data.Top + data.Height);
    }
    area->setFixedSize(width, bottom);
    area->show();
    // Runs last because it marks the pressed button, which must exist by then. Every rebuild, also
    // one after a resize or a language switch, therefore goes back to the cursor.
    FigureToolButtonClick(0);
}

void TFigureToolbarWiring::FigureToolButtonClick(uint8_t tool)
{
    // The leading :: selects the free function, which does the editor's part; the plain name would
    // call this method again.
    const TFigureToolClick click = ::FigureToolButtonClick(Window.PlanEditor(), Window.EditorHostRef(), tool);
    Window.SetStatusText(click.Status, -1);
    // A checkable button toggles itself when clicked, so a second click on the active tool would
    // release it. The check marks are therefore set again from the editor's tool.
    SyncCheckedTool();
    if (click.RoofNeedsRect)
        ShowMessageEx(Translate(QStringLiteral("$RectangleFigNeeded")), TMsgDlgType::mtInformation, mbOKOnly);
    if (click.ShowRoofChooser) {
        const std::vector<QToolButton *> buttons = ToolButtons();
        TCommandWiring *wiring = FigureToolbarWiringImpl::CommandWiringOf(Window);
        // A chooser that is already open stays where it is.
        if (wiring && buttons.size() == 7 && !wiring->RoofChooser().isVisible()) {
            // Beside the library panel, level with the roof button.
            QToolButton *roof = buttons[6];
            const QPoint at = roof->mapToGlobal(QPoint(0, 0));
            const QWidget *panel = Window.LibraryPanel();
            // x is the panel's right edge and y the top of the roof button, both in screen
            // coordinates: a panel starting at x 100 and 180 wide puts the chooser at x 280.
            wiring->RoofChooser().ShowAt(QPoint(panel->mapToGlobal(QPoint(panel->width(), 0)).x(), at.y()));
        }
    }
    if (Window.PaintBox())
        Window.PaintBox()->PlanChanged();
}

// The drawing tool stays pressed until the editor goes back to the cursor (a figure finished, Esc).
void TFigureToolbarWiring::SyncCheckedTool()
{
    const std::vector<QToolButton *> buttons = ToolButtons();
    if (buttons.size() != 7)
        return;
    // The editor's tool is the only source; the buttons merely mirror it.
    const uint8_t tool = Window.PlanEditor().FigureTool();
    // Stops before the roof button, tool 6. With tool 2 active, button 2 is checked and the others
    // up to 5 are released; with tool 6, all six are released.
    for (uint8_t i = 0; i < 6; ++i)
        if (buttons[i])
            buttons[i]->setChecked(i == tool);
}

bool TFigureToolbarWiring::eventFilter(QObject *watched, QEvent *event)
{
    // The editor can change its tool without a button click, so each repaint of the plan is used
    // to catch up. Setting an unchanged check state does nothing, which keeps this cheap.
    if (watched == Window.PaintBox() && event->type() == QEvent::Paint) {
        SyncCheckedTool();
    } else if (watched == Window.LibraryPanel() && event->type() == QEvent::Resize && !ToolButtons().empty() &&
               Window.LibraryPanel()->PaletteWidth() != BuiltWidth) {
        // Reached only while the figure tools are shown and the palette width differs from the
        // built one; a change of height alone leaves the buttons and the current tool as they are.
        BuildFigureToolbar();
    }
    // The events are only observed; the widgets still get them.
    return QObject::eventFilter(watched, event);
}

QString FigureInfoText(TForm_Main &window, int32_t index)
{
    TRailway &plan = window.Railway();
    if (index < 0 || index >= plan.FigureCount())
        return QString();
    const TFigure &figure = plan.ReadFigure(index);
    QString layer;
    // The layer name stays empty unless the Layers item exists and is checked.
    if (const QAction *layers = window.OwnItems().Layers; layers && layers->isChecked())
        layer = plan.LayerCaption(figure.Layer);
    return FigureDescription(figure, layer);
}

// ---- the figure properties dialog --------------------------------------------------------------------

bool RunFigureProperties(TForm_Main &window, TForm_Properties &dialog)
{
    TRailway &plan = window.Railway();
    // The same dialog also serves new figures, so each use has to set the mode before showing; it
    // decides whether empty boxes are accepted on OK.
    dialog.NewFigureMode = false;
    dialog.ShowValues(SelectedFigurePropertyValues(plan));
    const bool ok = dialog.exec() == QDialog::Accepted;
    // The commands are recomputed only when the apply call reports success, while the return value
    // tells only whether OK was pressed.
    if (ok && ApplyFigurePropertiesToSelection(plan, dialog.Values()))
        window.UpdateEditCommands();
    if (window.PaintBox())
        window.PaintBox()->PlanChanged();
    return ok;
}

void ConnectFigureProperties(TForm_Main &window, TForm_Properties &dialog)
{
    QAction *always = window.OwnItems().ShowProperties;
    if (always) {
        // The box takes the item's state before the two are connected, so both start out equal.
        dialog.SetAlwaysShow(always->isChecked());
        QObject::connect(always, &QAction::toggled, &dialog, [&dialog](bool on) { dialog.SetAlwaysShow(on); });
        // The way back from the box to the item. Its toggled signal calls SetAlwaysShow again, but
        // the box already has that state and the exchange ends there.
        dialog.AlwaysShowChanged = [always](bool on) { always->setChecked(on); };
    }
    if (QAction *properties = window.OwnItems().Properties)
        QObject::connect(properties, &QAction::triggered, &dialog, [&window, &dialog] { RunFigureProperties(window, dialog); });
    // The function below holds a reference to the dialog, so it has to be cleared when the dialog
    // goes.
    QObject::connect(&dialog, &QObject::destroyed, &window, [&window] { window.FigurePropertiesDialog = nullptr; });
    window.FigurePropertiesDialog = [&window, &dialog](int32_t figure) {
        TRailway &plan = window.Railway();
        // With three figures only 0 to 2 pass; any other index returns false without opening the
        // dialog.
        if (figure < 0 || figure >= plan.FigureCount())
            return false;
        dialog.NewFigureMode = true;
        dialog.ShowValues(NewFigurePropertyValues(plan.ReadFigure(figure)));
        if (dialog.exec() != QDialog::Accepted)
            return false;
        // True only when OK was pressed and the values were applied, so cancelling and a failed
        // apply look the same to the caller.
        return ApplyFigurePropertiesToNewFigure(plan, figure, dialog.Values());
    };
}

// ---- the accessory chooser ----------------------------------------------------------------------------

bool RunAccessoryChooser(TForm_Main &window, TForm_Accessories &dialog)
{
    TRailway &plan = window.Railway();
    const int32_t piece = FindPieceForAccessoryEdit(plan);
    // A negative index means no piece was found; the dialog is not opened and nothing is
    // repainted.
    if (piece < 0)
        return false;
    // The choices are built anew from the piece at each run, so nothing is left from an earlier
    // piece or a cancelled run.
    dialog.ShowChooser(BuildAccessoryChooser(plan.ReadRail(piece)));
    const bool ok = dialog.exec() == QDialog::Accepted;
    if (ok) {
        // Writes to the piece found before the dialog opened, and only after OK.
        ApplyAccessoryChoices(plan, piece, dialog.Chooser());
        window.UpdateEditCommands();
    }
    if (window.PaintBox())
        window.PaintBox()->PlanChanged();
    return ok;
}

void ConnectAccessoryChooser(TForm_Main &window, TForm_Accessories &dialog)
{
    if (QAction *always = window.OwnItems().ShowAccessories) {
        dialog.SetAlwaysShow(always->isChecked());
        // The dialog as context ends this connection when it is destroyed. The two-way link
        // settles because toggled is emitted only when the item's state really changes.
        QObject::connect(always, &QAction::toggled, &dialog, [&dialog](bool on) { dialog.SetAlwaysShow(on); });
        dialog.AlwaysShowChanged = [always](bool on) { always->setChecked(on); };
    }
    if (QAction *command = window.OwnItems().EditAccessories)
        QObject::connect(command, &QAction::triggered, &dialog, [&window, &dialog] { RunAccessoryChooser(window, dialog); });
}
