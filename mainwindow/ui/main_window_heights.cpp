/** @file main_window_heights.cpp The main window's height tools and the control-point panel, and the
 *  editor host's height side. */
#include "mainwindow/ui/main_window_heights.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QToolBar>
#include <QToolButton>
#include <tuple>
#include <utility>

#include "editing/ctrl_point_entry.h"
#include "editing/editor.h"
#include "editing/flex_split.h"
#include "editing/joint_heights.h"
#include "figures/fig_vcylinder.h"
#include "foundation/ui/number_box.h"
#include "foundation/ui/typed_keys.h"
#include "layout/library_model.h"
#include "layout/railway.h"
#include "mainwindow/ui/command_table.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/plan_editor_host.h"
#include "mainwindow/ui/plan_view_widget.h"

namespace MainWindowHeightsImpl {

// The modifier keys held now, as the editor counts them.
uint8_t HeldShift()
{
    const Qt::KeyboardModifiers held = QApplication::keyboardModifiers();
    uint8_t shift = 0;
    if (held & Qt::ShiftModifier)
        shift |= TShift::Shift;
    if (held & Qt::AltModifier)
        shift |= TShift::Alt;
    if (held & Qt::ControlModifier)
        shift |= TShift::Ctrl;
    return shift;
}

// Shows what a height command returned and paints the plan again.
void ShowHeightResult(TForm_Main &window, const TEditorResult &result)
{
    window.EditorHostRef().ShowResult(result);
    if (window.PaintBox())
        window.PaintBox()->PlanChanged();
    window.UpdateEditCommands();
}

// The control-point panel: two boxes "X:" and "Y:" in the tool-bar row. Its keys are filtered here, Enter
// applies them, and leaving a box applies what was typed into them for an upright cylinder (only then).
class TCtrlPointsPanel : public QWidget {
public:
    TCtrlPointsPanel(TForm_Main &window, QWidget *parent) : QWidget(parent), Window(window)
    {
        setObjectName(QStringLiteral("P_CtrlPoints"));
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(4, 0, 4, 0);
        layout->setSpacing(3);
        for (QLineEdit **box : {&BoxX, &BoxY}) {
            layout->addWidget(new QLabel(box == &BoxX ? QStringLiteral("X:") : QStringLiteral("Y:"), this));
            *box = new QLineEdit(this);
            (*box)->setObjectName(box == &BoxX ? QStringLiteral("E_X_dntr_") : QStringLiteral("E_Y_dntr_"));
            (*box)->setFixedWidth(70);
            // A paste gives only what typing could: a number with its sign.
            FilterNumberBox(*box, TNumberChars::SignedDecimal);
            (*box)->installEventFilter(this);
            layout->addWidget(*box);
        }
    }

    QLineEdit *BoxX = nullptr;
    QLineEdit *BoxY = nullptr;
    /** Shows or hides the panel with its tool bar. */
    void SetShown(bool shown)
    {
        parentWidget()->setVisible(shown);
    }

    /** Applies both boxes to the selected point; `leaving` says a box lost the focus. */
    void ApplyEntry(bool leaving)
    {
        const TCtrlPointApply applied = TCtrlPointEntry(Window.Railway()).Apply(BoxX->text(), BoxY->text());
        if (applied.Invalid) {
            // The point keeps its coordinates; the boxes show them again and the status bar says why.
            if (leaving) {
                ShowSelectedPoint();
                Window.SetStatusText(applied.Message, -1);
            }
            QApplication::beep();
            return;
        }
        if (applied.Beep)
            QApplication::beep();
        if (applied.PointText)
            Window.SetStatusText(*applied.PointText, 1);
        if (applied.BoxX)
            BoxX->setText(*applied.BoxX);
        if (applied.BoxY)
            BoxY->setText(*applied.BoxY);
        if (applied.Changed) {
            Window.PaintBox()->PlanChanged();
            Window.UpdateInfoPanel();
            Window.UpdateEditCommands();
        }
    }

    /** Writes the selected point's coordinates into the boxes. */
    void ShowSelectedPoint()
    {
        TCoord point;
        if (!TCtrlPointEntry(Window.Railway()).SelectedPoint(point))
            return;
        BoxX->setText(CtrlPointText(point.X));
        BoxY->setText(CtrlPointText(point.Y));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *box = qobject_cast<QLineEdit *>(watched);
        if (!box)
            return false;
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto *key = static_cast<QKeyEvent *>(event);
            QChar ch;
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                ch = QChar(13);
            else if (key->key() == Qt::Key_Escape)
                ch = QChar(27);
            else if (IsBoxEditingKey(*key))
                return false;
            else
                ch = TypedKeyChar(*key);
            const QChar separator = QLocale().decimalPoint().isEmpty() ? QLatin1Char('.') : QLocale().decimalPoint().at(0);
            switch (FilterCtrlPointKey(ch, box->text(), box->cursorPosition(), separator)) {
            case TCtrlPointKey::Insert:
                return false;
            case TCtrlPointKey::Drop:
                return true;
            case TCtrlPointKey::Apply:
                ApplyEntry(false);
                return true;
            case TCtrlPointKey::Escape:
                ShowHeightResult(Window, Window.PlanEditor().Escape());
                HideCtrlPointsPanel(Window);
                return true;
            }
            return false;
        }
        case QEvent::FocusIn:
            Window.EnableToolPanels(false);
            return false;
        case QEvent::FocusOut: {
            // Only what was typed is applied: the boxes' own texts are rounded to the unit's digits, which in
            // inches is coarser than a cylinder's corner is compared, so they would move it.
            const int32_t figure = Window.Railway().SingleSelectedFigureIndex();
            if (isVisible() && (BoxX->isModified() || BoxY->isModified()) && figure >= 0 &&
                std::as_const(Window.Railway()).Baseboard().SelectedPoint < 0 &&
                dynamic_cast<const TFigVCylinder *>(&Window.Railway().ReadFigure(figure)))
                ApplyEntry(true);
            Window.EnableToolPanels(true);
            Window.UpdateEditCommands();
            return false;
        }
        default:
            return false;
        }
    }

private:
    TForm_Main &Window;
};

TCtrlPointsPanel *PanelOf(TForm_Main &window)
{
    return static_cast<TCtrlPointsPanel *>(window.CtrlPointsPanel.data());
}

// The commands whose keys the boxes need while the panel is shown get their table keys back after it.
void SetPanelShortcuts(TForm_Main &window, bool on)
{
    for (const TCommand &command : CommandTable())
        if (command.PointPanelTakesKeys)
            if (QAction *action = window.CommandAction(command))
                action->setShortcut(on ? QKeySequence(command.Keys) : QKeySequence());
}

TJointHeights Heights(TForm_Main &window)
{
    return TJointHeights(window.Railway(), window.PlanEditor().State);
}

} // namespace MainWindowHeightsImpl

using namespace MainWindowHeightsImpl;

void ShowCtrlPointsPanel(TForm_Main &window, const TCoord &point)
{
    TCtrlPointsPanel *panel = PanelOf(window);
    if (!panel)
        return;
    SetPanelShortcuts(window, false);
    panel->BoxX->setText(CtrlPointText(point.X));
    panel->BoxY->setText(CtrlPointText(point.Y));
    panel->SetShown(true);
}

void ConvertCtrlPointsPanel(TForm_Main &window)
{
    TCtrlPointsPanel *panel = PanelOf(window);
    if (!panel || !panel->isVisible())
        return;
    QString x = panel->BoxX->text(), y = panel->BoxY->text();
    ConvertCtrlPointTexts(x, y);
    // A box nobody typed in shows the point itself in the new unit: its text was rounded in the old unit,
    // and that rounding converted would move the point when the box is applied. Typed texts are converted
    // and stay typed.
    TCoord point;
    const bool selected = TCtrlPointEntry(window.Railway()).SelectedPoint(point);
    for (auto [box, text, value] : {std::tuple{panel->BoxX, &x, point.X}, std::tuple{panel->BoxY, &y, point.Y}}) {
        const bool typed = box->isModified();
        box->setText(selected && !typed ? CtrlPointText(value) : *text);
        box->setModified(typed);
    }
}

void ConvertSectionalToFlexTracksClick(TForm_Main &window, int partIndex)
{
    const TFlexConversionOutcome outcome =
        ConvertSectionalToFlexTracksClick(window.Railway(), TrackLibraries().LibraryParts, partIndex, ShowCommandMessage);
    ShowCommandMessageIfAny(outcome.Box);
    if (!outcome.Changed)
        return;
    window.PaintBox()->PlanChanged();
    window.UpdateEditCommands();
}

void HideCtrlPointsPanel(TForm_Main &window)
{
    // Only a shown panel took the shortcuts; a hidden one leaves them to whoever holds them.
    TCtrlPointsPanel *panel = PanelOf(window);
    if (!panel || panel->parentWidget()->isHidden())
        return;
    panel->SetShown(false);
    SetPanelShortcuts(window, true);
}

void SetTrackSupportsClick(TForm_Main &window, TSupport kind)
{
    ShowHeightResult(window, Heights(window).SetSupports(kind));
}

void ConnectHeightCommands(TForm_Main &window)
{
    // The panel has a tool bar of its own beside the main row, shown only while a point is selected, so
    // that a full row never pushes it out of sight.
    auto *row = new QToolBar(QStringLiteral("X, Y"), &window);
    row->setObjectName(QStringLiteral("Panel_CtrlPoints_dntr_"));
    row->setMovable(false);
    window.addToolBar(Qt::TopToolBarArea, row);
    auto *panel = new TCtrlPointsPanel(window, row);
    window.CtrlPointsPanel = panel;
    row->addWidget(panel);
    panel->SetShown(false);
    const TForm_Main::TControls &controls = window.OwnControls();
    for (const auto &[button, tag] : {std::pair{controls.HeightUp.data(), 1}, std::pair{controls.HeightDown.data(), -1}}) {
        if (button) {
            button->setProperty("Tag", tag);
            QObject::connect(button, &QAbstractButton::clicked, &window, [&window, tag = tag] {
                ShowHeightResult(window, Heights(window).HeightStep(tag, HeldShift()));
            });
        }
    }

    // The bridge and tunnel buttons form one group: at most one is down; the clicked one decides. The editor
    // owns the mode; the buttons show it.
    QAbstractButton *bridge = controls.Bridge;
    QAbstractButton *tunnel = controls.Tunnel;
    if (bridge && tunnel) {
        const auto clicked = [&window, bridge, tunnel](uint8_t kind) {
            // A click on the button of the mode in force ends it, a click on the other chooses that one.
            uint8_t &mode = window.PlanEditor().State.BridgeTunnelMode;
            mode = mode == kind ? 0 : kind;
            bridge->setChecked(mode == 2);
            tunnel->setChecked(mode == 1);
            ShowHeightResult(window, Heights(window).SetBridgeTunnel(mode));
        };
        QObject::connect(bridge, &QAbstractButton::clicked, &window, [=] { clicked(2); });
        QObject::connect(tunnel, &QAbstractButton::clicked, &window, [=] { clicked(1); });
    }
    // The editor owns the numeric-heights switch: while it is on, digits type the picked joint's height.
    if (QAbstractButton *numeric = controls.NumericHeights)
        QObject::connect(numeric, &QAbstractButton::toggled, &window,
                         [&window](bool down) { window.PlanEditor().State.NumericHeights = down; });
}

void EndBridgeTunnelMode(TForm_Main &window)
{
    window.PlanEditor().State.BridgeTunnelMode = 0;
    const TForm_Main::TControls &controls = window.OwnControls();
    for (QAbstractButton *button : {controls.Bridge.data(), controls.Tunnel.data()})
        if (button)
            button->setChecked(false);
}

// ---- the editor host's height side ------------------------------------------------------------------

void TPlanEditorHost::SetJointHeight(uint8_t shift, double z)
{
    ShowResult(Heights(Window).SetJointHeight(shift, z));
}

void TPlanEditorHost::ChangeSelectedTrackHeights(int32_t step)
{
    ShowResult(Heights(Window).ChangeSelectedTrackHeights(float(step)));
}

void TPlanEditorHost::ResetHeightsOfSelected()
{
    ShowResult(Heights(Window).ResetHeightsOfSelected());
}

void TPlanEditorHost::SetHeightOfSelected()
{
    ShowResult(Heights(Window).SetHeightOfSelected(true));
}

void TPlanEditorHost::ShowCtrlPointsPanel(const TCoord &point)
{
    ::ShowCtrlPointsPanel(Window, point);
}

// The plan hides the panel when its selection is cleared or the plan is emptied, whoever asked for it.
void TForm_Main::HideCtrlPointsPanel()
{
    ::HideCtrlPointsPanel(*this);
}

void TPlanEditorHost::HideCtrlPointsPanel()
{
    ::HideCtrlPointsPanel(Window);
}
