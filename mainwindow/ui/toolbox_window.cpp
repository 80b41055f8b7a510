/** @file toolbox_window.cpp The toolbox window: its panels, the tool choice, placement, activation and the
 *  buttons that run the toolbox's model commands. */
#include "mainwindow/ui/toolbox_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "editing/editor.h"
#include "editing/flex_modelling.h"
#include "editing/flex_tool.h"
#include "editing/toolbox_tools.h"
#include "foundation/message_box.h"
#include "foundation/translation.h"
#include "foundation/ui/derived_texts.h"
#include "foundation/ui/system_windows.h"
#include "mainwindow/ui/command_wiring.h"
#include "mainwindow/ui/layers_window.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/plan_editor_host.h"
#include "mainwindow/ui/plan_view_widget.h"

namespace ToolboxWindowImpl {

// The sketch beside the rectangle's sides: a frame with side A along the bottom and side B at the right.
QPixmap RectangleSketch()
{
    QPixmap pixmap(64, 44);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(60, 60, 60), 1.5));
    painter.setBrush(QColor(222, 200, 160));
    // The frame ends at x = 50 and y = 32, which is where the strips for the two letters begin: A
    // gets the 12 pixels below it, B the 14 pixels to its right.
    painter.drawRect(QRectF(6, 4, 44, 28));
    painter.setPen(Qt::black);
    QFont font = painter.font();
    font.setPixelSize(11);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRectF(6, 32, 44, 12), Qt::AlignCenter, QStringLiteral("A"));
    painter.drawText(QRectF(50, 4, 14, 28), Qt::AlignCenter, QStringLiteral("B"));
    return pixmap;
}

// The edit commands whose keys the toolbox's boxes need while the toolbox is the active window. The
// tool-bar edit buttons stay as they are: their keys are the actions' keys.
void SuspendShortcuts(TForm_Main &main)
{
    // The pointer is null until the main window's commands are wired; until then no keys are
    // taken.
    if (TCommandWiring *wiring = main.Wired().Commands)
        wiring->SuspendShortcuts(true);
}

// The counterpart of SuspendShortcuts, reached through EditKeysSuspended when the toolbox loses
// the activation or when baseboard entry ends elsewhere.
void RestoreShortcuts(TForm_Main &main)
{
    if (TCommandWiring *wiring = main.Wired().Commands)
        wiring->SuspendShortcuts(false);
}

} // namespace ToolboxWindowImpl

// BuildWindow has to run before FillToolNames, which fills the selector made there. As a child of
// the main window, the toolbox is deleted along with it.
TForm_Toolbox::TForm_Toolbox(TForm_Main &main)
    : QWidget(&main, MainToolWindowFlags()),
      Main(main)
{
    setObjectName(QStringLiteral("Form_Toolbox"));
    setWindowTitle(QStringLiteral("Toolbox"));
    // Shown by the menu or a modal mode's end, the toolbox leaves the focus where it is.
    setAttribute(Qt::WA_ShowWithoutActivating);
    BuildWindow();
    FillToolNames();
    // Activated and BaseboardEntryEnded reach the main window's shortcuts through this callable
    // and test it first, so it may be replaced or emptied.
    EditKeysSuspended = [this](bool suspend) {
        if (suspend)
            ToolboxWindowImpl::SuspendShortcuts(Main);
        else
            ToolboxWindowImpl::RestoreShortcuts(Main);
    };
    // The inner call, with an empty set, hands back the hooks installed so far. Only FillToolNames
    // is replaced in them before the outer call installs the set again, so the hooks of others
    // survive.
    SetDerivedTextHooks([this, old = SetDerivedTextHooks({})]() mutable {
        old.FillToolNames = [this] { FillToolNames(); };
        return old;
    }());
}

// The hook holds this window's pointer, so it has to go before the window does; otherwise a later
// refill of the names would call into a destroyed object. The other hooks are put back unchanged.
TForm_Toolbox::~TForm_Toolbox()
{
    TDerivedTextHooks hooks = SetDerivedTextHooks({});
    hooks.FillToolNames = nullptr;
    SetDerivedTextHooks(hooks);
}

// Adds a hidden panel at the end of Panels. A panel's place in that list is its tool number, so
// the calls must come in the order of the tags, 0 to 6. The window's own layout must already
// exist, because the panel is added to it.
QWidget *TForm_Toolbox::AddPanel(const char *name, int tag)
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setProperty("Tag", tag);
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(6, 4, 6, 6);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    layout()->addWidget(panel);
    Panels.push_back(panel);
    panel->hide();
    return panel;
}

QLineEdit *TForm_Toolbox::AddEntry(QWidget *panel, const char *label, const char *labelText, const char *name, int row)
{
    // The cast is unchecked: the panel must have a grid layout, as those from AddPanel do.
    auto *grid = static_cast<QGridLayout *>(panel->layout());
    // Captions are read as UTF-8 because some hold characters such as the degree sign; object
    // names are plain Latin-1.
    auto *caption = new QLabel(QString::fromUtf8(labelText), panel);
    caption->setObjectName(QString::fromLatin1(label));
    auto *edit = new QLineEdit(panel);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setFixedWidth(90);
    caption->setBuddy(edit);
    grid->addWidget(caption, row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
}

QPushButton *TForm_Toolbox::AddButton(QWidget *panel, const char *name, const QString &text)
{
    auto *button = new QPushButton(text, panel);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

// Stacks the header with the selector above seven panels, of which ChooseTool shows one at a time.
// The blocks below must stay in order, since a selector entry's position picks the panel. Captions
// left empty on panels 1 and 3 are copied from panel 2 by PrepareTool.
void TForm_Toolbox::BuildWindow()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The window takes the size of the panel shown.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("P_Header"));
    header->setProperty("Tag", -1);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(6, 6, 6, 4);
    Selector = new QComboBox(header);
    Selector->setObjectName(QStringLiteral("CB_ToolSelector_dntr_"));
    Selector->setMinimumWidth(200);
    headerLayout->addWidget(Selector);
    outer->addWidget(header);
    // The activated signal comes only from the user's choice, not from setCurrentIndex.
    // FillToolNames and ChooseTool can therefore set the index without starting ChooseTool again.
    connect(Selector, &QComboBox::activated, this, [this](int index) { ChooseTool(index); });

    // 0: a new start point
    {
        QWidget *p = AddPanel("P_StartPoint", 0);
        auto *grid = static_cast<QGridLayout *>(p->layout());
        E_X = AddEntry(p, "L_X", "X:", "E_X_dntr_", 0);
        E_Y = AddEntry(p, "L_Y", "Y:", "E_Y_dntr_", 1);
        E_A = AddEntry(p, "L_A", "A (°):", "E_A_dntr_", 2);
        QPushButton *place = AddButton(p, "B_PlaceNewStartPoint", QStringLiteral("Place start point"));
        grid->addWidget(place, 3, 0, 1, 2);
        connect(place, &QPushButton::clicked, this, [this] { B_PlaceNewStartPointClick(); });
    }
    // 1: rectangular baseboard
    {
        QWidget *p = AddPanel("P_BaseboardRect", 1);
        auto *grid = static_cast<QGridLayout *>(p->layout());
        E_BB_A = AddEntry(p, "L_BB_A", "A:", "E_BB_A_dntr_", 0);
        E_BB_B = AddEntry(p, "L_BB_B", "B:", "E_BB_B_dntr_", 1);
        auto *sketch = new QLabel(p);
        sketch->setObjectName(QStringLiteral("I_BBSketch"));
        sketch->setPixmap(ToolboxWindowImpl::RectangleSketch());
        grid->addWidget(sketch, 0, 2, 2, 1);
        // Both captions stay empty until PrepareTool copies them from the buttons of panel 2,
        // which do not exist yet at this point.
        B_BaseboardDone3 = AddButton(p, "B_BaseboardDone3_dntr_", QString());
        B_BaseboardCancel3 = AddButton(p, "B_BaseboardCancel3_dntr_", QString());
        grid->addWidget(B_BaseboardDone3, 2, 0, 1, 2);
        grid->addWidget(B_BaseboardCancel3, 2, 2);
        connect(B_BaseboardDone3, &QPushButton::clicked, this, [this] { B_BaseboardDone3_dntr_Click(); });
        connect(B_BaseboardCancel3, &QPushButton::clicked, this, [this] { B_BaseboardCancelClick(); });
    }
    // 2: baseboard by coordinates
    {
        QWidget *p = AddPanel("P_BaseboardAbs", 2);
        auto *grid = static_cast<QGridLayout *>(p->layout());
        L_LastPoint = new QLabel(QStringLiteral("Last point:"), p);
        L_LastPoint->setObjectName(QStringLiteral("L_LastPoint"));
        L_LP1 = new QLabel(p);
        L_LP1->setObjectName(QStringLiteral("L_LP1_dntr_"));
        L_LP1->setMinimumWidth(120);
        grid->addWidget(L_LastPoint, 0, 0);
        grid->addWidget(L_LP1, 0, 1, 1, 2);
        E_X2 = AddEntry(p, "L_X2", "X:", "E_X2_dntr_", 1);
        E_Y2 = AddEntry(p, "L_Y2", "Y:", "E_Y2_dntr_", 2);
        QPushButton *add = AddButton(p, "B_AddBBPoint", QStringLiteral("Add point"));
        B_DeleteBBPoint = AddButton(p, "B_DeleteBBPoint", QStringLiteral("←"));
        B_DeleteBBPoint->setToolTip(QStringLiteral("Delete the last point"));
        B_BaseboardDone = AddButton(p, "B_BaseboardDone", QStringLiteral("Done"));
        B_BaseboardCancel = AddButton(p, "B_BaseboardCancel", QStringLiteral("Clear"));
        grid->addWidget(add, 1, 2);
        grid->addWidget(B_DeleteBBPoint, 2, 2);
        grid->addWidget(B_BaseboardDone, 3, 0, 1, 2);
        grid->addWidget(B_BaseboardCancel, 3, 2);
        connect(add, &QPushButton::clicked, this, [this] { B_AddBBPointClick(); });
        connect(B_DeleteBBPoint, &QPushButton::clicked, this, [this] { B_DeleteBBPointClick(); });
        connect(B_BaseboardDone, &QPushButton::clicked, this, [this] { B_BaseboardDoneClick(); });
        connect(B_BaseboardCancel, &QPushButton::clicked, this, [this] { B_BaseboardCancelClick(); });
        // Enter in either box adds the point, as the button does.
        for (QLineEdit *edit : {E_X2, E_Y2})
            connect(edit, &QLineEdit::returnPressed, this, [this] { B_AddBBPointClick(); });
    }
    // 3: baseboard by offsets
    {
        QWidget *p = AddPanel("P_BaseboardRel", 3);
        auto *grid = static_cast<QGridLayout *>(p->layout());
        // This caption, too, is filled by PrepareTool from its counterpart on panel 2.
        L_LastPoint2 = new QLabel(p);
        L_LastPoint2->setObjectName(QStringLiteral("L_LastPoint2_dntr_"));
        L_LP2 = new QLabel(p);
        L_LP2->setObjectName(QStringLiteral("L_LP2_dntr_"));
        L_LP2->setMinimumWidth(120);
        grid->addWidget(L_LastPoint2, 0, 0);
        grid->addWidget(L_LP2, 0, 1, 1, 2);
        E_X3 = AddEntry(p, "L_X3", "dX:", "E_X3_dntr_", 1);
        E_Y3 = AddEntry(p, "L_Y3", "dY:", "E_Y3_dntr_", 2);
        QPushButton *add = AddButton(p, "B_AddBBPoint2", QStringLiteral("Add point"));
        B_DeleteBBPoint2 = AddButton(p, "B_DeleteBBPoint2_dntr_", QStringLiteral("←"));
        B_BaseboardDone2 = AddButton(p, "B_BaseboardDone2_dntr_", QString());
        B_BaseboardCancel2 = AddButton(p, "B_BaseboardCancel2_dntr_", QString());
        grid->addWidget(add, 1, 2);
        grid->addWidget(B_DeleteBBPoint2, 2, 2);
        grid->addWidget(B_BaseboardDone2, 3, 0, 1, 2);
        grid->addWidget(B_BaseboardCancel2, 3, 2);
        connect(add, &QPushButton::clicked, this, [this] { B_AddBBPoint2Click(); });
        // Deleting, finishing and clearing act on the one baseboard being entered, so this panel
        // shares those handlers with panel 2. Only adding differs, because the boxes here hold
        // offsets.
        connect(B_DeleteBBPoint2, &QPushButton::clicked, this, [this] { B_DeleteBBPointClick(); });
        connect(B_BaseboardDone2, &QPushButton::clicked, this, [this] { B_BaseboardDoneClick(); });
        connect(B_BaseboardCancel2, &QPushButton::clicked, this, [this] { B_BaseboardCancelClick(); });
        for (QLineEdit *edit : {E_X3, E_Y3})
            connect(edit, &QLineEdit::returnPressed, this, [this] { B_AddBBPoint2Click(); });
    }
    // 4: flexible-track modelling
    {
        QWidget *p = AddPanel("P_FlexMod", 4);
        auto *grid = static_cast<QGridLayout *>(p->layout());
        L_Remaining = new QLabel(p);
        L_Remaining->setObjectName(QStringLiteral("L_Remaining_dntr_"));
        L_RL = new QLabel(p);
        L_RL->setObjectName(QStringLiteral("L_RL_dntr_"));
        L_RL->setMinimumWidth(70);
        auto *stepBack = new QToolButton(p);
        stepBack->setObjectName(QStringLiteral("B_DelFlexPart"));
        stepBack->setArrowType(Qt::LeftArrow);
        stepBack->setToolTip(QStringLiteral("Delete the last section"));
        auto *readout = new QHBoxLayout;
        readout->addWidget(L_Remaining);
        readout->addWidget(L_RL);
        readout->addStretch(1);
        readout->addWidget(stepBack);
        grid->addLayout(readout, 0, 0, 1, 4);
        CB_AutoAddMoreTracks = new QCheckBox(QStringLiteral("Add further tracks automatically"), p);
        CB_AutoAddMoreTracks->setObjectName(QStringLiteral("CB_AutoAddMoreTracks"));
        // PrepareTool leaves this box alone, so the user's setting outlives a change of tool. The
        // same holds for the check box on the height panel.
        CB_AutoAddMoreTracks->setChecked(true);
        grid->addWidget(CB_AutoAddMoreTracks, 1, 0, 1, 4);
        E_FL = AddEntry(p, "L_FL", "L:", "E_FL_dntr_", 2);
        QPushButton *straight = AddButton(p, "B_AddFlexStraight", QStringLiteral("Straight"));
        grid->addWidget(straight, 2, 2, 1, 2);
        E_FR = AddEntry(p, "L_FR", "R:", "E_FR_dntr_", 3);
        E_FA = AddEntry(p, "L_FA", "A:", "E_FA_dntr_", 4);
        QPushButton *curve = AddButton(p, "B_AddFlexCurve", QStringLiteral("Curve"));
        // The button spans rows 3 and 4 because a curve takes both the R and the A box.
        grid->addWidget(curve, 3, 2, 2, 2);
        QPushButton *fix = AddButton(p, "B_FlexSet", QStringLiteral("Fix"));
        fix->setProperty("Tag", 1);
        QPushButton *remove = AddButton(p, "B_FlexDelete", QStringLiteral("Delete"));
        grid->addWidget(fix, 5, 0, 1, 2);
        grid->addWidget(remove, 5, 2, 1, 2);
        connect(stepBack, &QToolButton::clicked, this, [this] { B_DelFlexPartClick(); });
        connect(straight, &QPushButton::clicked, this, [this] { B_AddFlexStraightClick(); });
        connect(curve, &QPushButton::clicked, this, [this] { B_AddFlexCurveClick(); });
        connect(fix, &QPushButton::clicked, this, [this] { B_FlexSetClick(); });
        connect(remove, &QPushButton::clicked, this, [this] { B_FlexDeleteClick(); });
        // Enter adds the kind of section the box belongs to: a straight from L, a curve from R or
        // A.
        connect(E_FL, &QLineEdit::returnPressed, this, [this] { B_AddFlexStraightClick(); });
        for (QLineEdit *edit : {E_FR, E_FA})
            connect(edit, &QLineEdit::returnPressed, this, [this] { B_AddFlexCurveClick(); });
    }
    // 5: move in the plane
    {
        QWidget *p = AddPanel("P_Translocation", 5);
        auto *grid = static_cast<QGridLayout *>(p->layout());
        E_dX = AddEntry(p, "L_dX", "dX:", "E_dX_dntr_", 0);
        E_dY = AddEntry(p, "L_dY", "dY:", "E_dY_dntr_", 1);
        QPushButton *move = AddButton(p, "B_Move", QStringLiteral("Move"));
        grid->addWidget(move, 2, 0, 1, 2);
        connect(move, &QPushButton::clicked, this, [this] { B_MoveClick(); });
    }
    // 6: height shift
    {
        QWidget *p = AddPanel("P_HeightShift", 6);
        auto *grid = static_cast<QGridLayout *>(p->layout());
        E_H = AddEntry(p, "L_H", "dH:", "E_H_dntr_", 0);
        CB_SkipObjectsAtHeight0 = new QCheckBox(QStringLiteral("Leave objects at height 0"), p);
        CB_SkipObjectsAtHeight0->setObjectName(QStringLiteral("CB_SkipObjectsAtHeight0"));
        CB_SkipObjectsAtHeight0->setChecked(true);
        grid->addWidget(CB_SkipObjectsAtHeight0, 1, 0, 1, 2);
        QPushButton *up = AddButton(p, "B_ShiftHeightUp", QStringLiteral("Up"));
        up->setProperty("Tag", 1);
        QPushButton *down = AddButton(p, "B_ShiftHeightDown", QStringLiteral("Down"));
        down->setProperty("Tag", -1);
        auto *row = new QHBoxLayout;
        row->addWidget(up);
        row->addWidget(down);
        grid->addLayout(row, 2, 0, 1, 2);
        // Both buttons share one handler; the direction travels as the argument, 1 for up and -1
        // for down.
        connect(up, &QPushButton::clicked, this, [this] { B_ShiftHeightClick(1); });
        connect(down, &QPushButton::clicked, this, [this] { B_ShiftHeightClick(-1); });
    }
}

// Returns null for a number without a panel, such as -1 or 7. The test for negative numbers comes
// before the conversion to size_t, which would turn -1 into a huge index.
QWidget *TForm_Toolbox::Panel(int tool) const
{
    return tool >= 0 && tool < int(Panels.size()) ? Panels[size_t(tool)] : nullptr;
}

// The entries' order differs from the keys' numbers.
void TForm_Toolbox::FillToolNames()
{
    // Clearing the selector loses its index, and the first entry added to an empty one selects
    // itself, so the index is saved and put back. On the first fill it is -1, which leaves nothing
    // chosen until showEvent picks entry 0.
    const int chosen = Selector->currentIndex();
    Selector->clear();
    // An entry's position, not its key's number, is the tool number: the second entry shows $Tool4
    // and opens Panels[1], the rectangular baseboard.
    for (const char *key : {"$Tool0", "$Tool4", "$Tool1", "$Tool2", "$Tool3", "$Tool6", "$Tool5"})
        Selector->addItem(Translate(QString::fromLatin1(key)));
    Selector->setCurrentIndex(chosen);
}

// Switches to the tool at this selector position: asks whether the change is allowed, swaps the
// panels, prepares the new one and only then records it in LastTool. Choosing the current tool
// again does nothing, so its boxes keep their text; ReselectTool is the way to reset them.
void TForm_Toolbox::ChooseTool(int index)
{
    if (index == LastTool || index < 0 || index >= int(Panels.size()))
        return;
    TToolboxTools tools(Main.PlanEditor(), Main.EditorHostRef());
    std::optional<TCommandMessage> refusal;
    if (!tools.MayChooseTool(index, refusal)) {
        if (refusal)
            ShowMessageEx(refusal->Text, refusal->Type, mbOKOnly);
        // The selector already shows the user's new entry when this runs, so a refusal has to set
        // it back to the tool still in use.
        Selector->setCurrentIndex(LastTool);
        return;
    }
    // Needed when the call comes from ShowFlexState and not from the selector itself.
    Selector->setCurrentIndex(index);
    for (QWidget *panel : Panels)
        panel->hide();
    // With the selector locked, no panel is shown at all, so a caller that wants the panel must
    // unlock the selector first, as ShowFlexState does.
    if (Selector->isEnabled()) {
        Panels[size_t(index)]->show();
        Panels[size_t(index)]->setFocus();
    }
    PrepareTool(index);
    LastTool = index;
    // The panels differ in size, so the window is fitted again to the one now shown.
    adjustSize();
}

// Resets the current tool's boxes and readouts without asking for permission or touching the
// panels. While LastTool is -1 there is nothing to reset.
void TForm_Toolbox::ReselectTool()
{
    if (LastTool >= 0 && LastTool < int(Panels.size()))
        PrepareTool(LastTool);
}

// Brings a panel to its starting state: empties its boxes and refreshes the texts that come from
// elsewhere. It works from the number passed in, because ChooseTool calls it before LastTool is
// updated.
void TForm_Toolbox::PrepareTool(int tool)
{
    switch (tool) {
    case 0:
        E_X->clear();
        E_Y->clear();
        E_A->clear();
        break;
    case 1:
        E_BB_A->clear();
        E_BB_B->clear();
        // Panel 2 is the one source of these captions; copying them at each choice carries over
        // any change made to them since.
        B_BaseboardDone3->setText(B_BaseboardDone->text());
        B_BaseboardCancel3->setText(B_BaseboardCancel->text());
        break;
    case 2:
        // The last point is asked of the editor afresh, since it may have changed while another
        // tool was chosen.
        L_LP1->setText(TToolboxTools(Main.PlanEditor(), Main.EditorHostRef()).LastBaseboardPointText());
        E_X2->clear();
        E_Y2->clear();
        break;
    case 3:
        L_LP2->setText(TToolboxTools(Main.PlanEditor(), Main.EditorHostRef()).LastBaseboardPointText());
        E_X3->clear();
        E_Y3->clear();
        L_LastPoint2->setText(L_LastPoint->text());
        B_DeleteBBPoint2->setToolTip(B_DeleteBBPoint->toolTip());
        B_BaseboardDone2->setText(B_BaseboardDone->text());
        B_BaseboardCancel2->setText(B_BaseboardCancel->text());
        break;
    case 4: {
        L_Remaining->setText(Translate(QStringLiteral("$ToolboxFlexSelect")));
        L_RL->clear();
        TEditor &editor = Main.PlanEditor();
        // The lengths left from the previous piece are reset only between pieces. While one is
        // being drawn they belong to it and must stay. There may also be no flexible-track tool,
        // in which case nothing is reset.
        if (TFlexTool *flex = editor.FindTool<TFlexTool>(); flex && !editor.State.FlexDrawing) {
            flex->Flex.FlexLastLength = 0;
            flex->Flex.FlexExtraPieces = 0;
        }
        E_FL->clear();
        E_FR->clear();
        E_FA->clear();
        break;
    }
    case 5:
        E_dX->clear();
        E_dY->clear();
        break;
    case 6: E_H->clear(); break;
    default: break;
    }
}

// Runs at each showing, also when the toolbox returns after a modal mode. It refills the names,
// reopens the right tool with empty boxes and, the first time only, places the window.
void TForm_Toolbox::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The names follow a language chosen while the toolbox was hidden.
    FillToolNames();
    if (Selector->currentIndex() < 0)
        Selector->setCurrentIndex(0);
    const int chosen = Selector->currentIndex();
    // Forgetting the last tool makes ChooseTool do its full work even when the same entry is
    // chosen; otherwise it would return at once.
    LastTool = -1;
    // The toolbox opens on what the editor does now, whatever it was told while hidden: while a flexible
    // piece is drawn, on the flexible-track tool with the selector locked; otherwise on the chosen tool.
    Selector->setEnabled(true);
    // The remaining length is not known here, so its readout stays blank until the next call of
    // ShowFlexState.
    if (Main.PlanEditor().State.FlexDrawing)
        ShowFlexState(true, QString());
    else
        ChooseTool(chosen);
    // Placed once only; after that the window stays where the user puts it.
    if (FirstShow) {
        FirstShow = false;
        // The size must be settled before the move, which uses the width.
        adjustSize();
        const QRect frame = Main.frameGeometry();
        // The distance from the frame's top to the inner area's top is the height of the title
        // bar.
        const int caption = Main.geometry().top() - frame.top();
        const QWidget *top = Main.OwnControls().TopRow;
        const QWidget *ruler = Main.TopRulerPanel();
        const int menu = Main.menuBar() ? Main.menuBar()->height() : 0;
        // The toolbox goes 41 pixels in from the main window's right edge and 15 below the ruler.
        // With a frame at left 100, 1000 wide, and a toolbox 240 wide, x is 100 + 1000 - 240 - 41
        // = 819. A missing menu, top row or ruler counts as height 0.
        move(frame.left() + frame.width() - width() - 41,
             frame.top() + caption + menu + (top ? top->height() : 0) + (ruler ? ruler->height() : 0) + 15);
    }
}

// Refuses to close while a baseboard is being entered here: the user is told and the event is
// ignored, which keeps the window open.
void TForm_Toolbox::closeEvent(QCloseEvent *event)
{
    if (Main.PlanEditor().State.ToolboxBaseboardEntry) {
        ShowMessageEx(Translate(QStringLiteral("$iBBCreatingMode")), TMsgDlgType::mtInformation, mbOKOnly);
        event->ignore();
        return;
    }
    Selector->setEnabled(true);
    QWidget::closeEvent(event);
    // The window is still visible at this point, so unchecking a checked item sets off the
    // connection made in WireToolbox. That runs Toolbox1_dntr_Click, which hides the window and
    // clears the tool bar button too.
    if (QAction *item = Main.OwnItems().Toolbox)
        item->setChecked(false);
}

void TForm_Toolbox::changeEvent(QEvent *event)
{
    // The same event type reports both gaining and losing the activation; isActiveWindow tells
    // which it was.
    if (event->type() == QEvent::ActivationChange)
        Activated(isActiveWindow());
    QWidget::changeEvent(event);
}

// Esc on the flexible-track panel is its delete button, as a dialog's cancel button.
void TForm_Toolbox::keyPressEvent(QKeyEvent *event)
{
    // The visibility test matters because LastTool can be 4 while its panel is hidden. The key
    // stops here and is not passed on to the base class.
    if (event->key() == Qt::Key_Escape && LastTool == 4 && Panels[4]->isVisible()) {
        B_FlexDeleteClick();
        return;
    }
    QWidget::keyPressEvent(event);
}

// While the toolbox is active the edit commands' keys edit its boxes; not while the baseboard is entered
// here, when the main window keeps its keys (Esc cancels the entry).
void TForm_Toolbox::Activated(bool active)
{
    // KeysSuspended makes sure that each change is reported once. If the user turns to the main
    // window during baseboard entry, this step is skipped and the flag stays true;
    // BaseboardEntryEnded then gives the keys back.
    if (!Main.PlanEditor().State.ToolboxBaseboardEntry && active != KeysSuspended) {
        KeysSuspended = active;
        if (EditKeysSuspended)
            EditKeysSuspended(active);
    }
    if (active && Main.PaintBox())
        Main.PaintBox()->update();
}

// Only a window the user has open comes back after the mode; a second mode inside the first keeps
// what the first found.
void TForm_Toolbox::HideForModal()
{
    // Read before hide(), which takes the activation away.
    WasActive = isActiveWindow();
    if (!isVisible())
        return;
    // Hiding does not send a close event, so closeEvent does not run and the menu item stays
    // checked through the mode.
    hide();
    HiddenForModal = true;
}

void TForm_Toolbox::RestoreAfterModal()
{
    Selector->setEnabled(!Main.PlanEditor().State.FlexDrawing);
    // Showing runs showEvent, so the tool is opened afresh and its boxes come back empty.
    if (HiddenForModal)
        show();
    // Cleared so that a further restore does not open a toolbox the user has closed since.
    HiddenForModal = false;
    // If the user was not working in the toolbox before the mode, the main window gets the
    // activation.
    if (!WasActive)
        Main.activateWindow();
}

// Follows the start and end of drawing a flexible piece. Drawing brings up tool 4 and locks the
// selector; the end unlocks it, stays on the tool and puts the readouts back to asking for a
// selection.
void TForm_Toolbox::ShowFlexState(bool drawing, const QString &remaining)
{
    if (drawing && LastTool != 4) {
        // ChooseTool shows a panel only while the selector is enabled, so it is unlocked for the
        // change and locked again below.
        Selector->setEnabled(true);
        ChooseTool(4);
    }
    Selector->setEnabled(!drawing);
    // ChooseTool may have been refused, so the panel is shown only if tool 4 is really the current
    // one.
    if (LastTool == 4)
        Panels[4]->setVisible(true);
    // This must follow ChooseTool, whose PrepareTool(4) sets the selection caption and clears the
    // length.
    L_Remaining->setText(Translate(drawing ? QStringLiteral("$ToolboxFlexRemaining") : QStringLiteral("$ToolboxFlexSelect")));
    L_RL->setText(drawing ? remaining : QString());
}

// ---- the results of the commands ------------------------------------------------------------------------

void TForm_Toolbox::AfterPlanChange(bool repaint, bool clearStatus, bool focusMain)
{
    // The edit commands are brought up to date for each change that gets here; the other steps
    // depend on what the outcome asks for.
    Main.UpdateEditCommands();
    if (clearStatus)
        Main.SetStatusText(QString(), -1);
    if (repaint && Main.PaintBox())
        Main.PaintBox()->PlanChanged();
    // Activating the main window takes the activation from the toolbox, which in turn leads
    // Activated to give the edit keys back.
    if (focusMain) {
        Main.activateWindow();
        if (Main.PaintBox())
            Main.PaintBox()->setFocus();
    }
}

// Carries out what a toolbox command reports. The message comes before the focus change, so the
// cursor ends in the box at fault. FocusBox counts within the boxes listed by the caller, so they
// must stand in the order the command numbers them; with an empty list no box gets the focus.
void TForm_Toolbox::Apply(const TToolboxOutcome &out, const std::vector<QLineEdit *> &boxes)
{
    if (out.Box)
        ShowMessageEx(out.Box->Text, out.Box->Type, mbOKOnly);
    if (out.FocusBox >= 0 && out.FocusBox < int(boxes.size()))
        boxes[size_t(out.FocusBox)]->setFocus();
    // Checking the menu item, and not some setting directly, lets whatever is connected to the
    // item follow.
    if (out.ShowTrackHeights) {
        QAction *heights = Main.OwnItems().ShowTrackHeights;
        if (heights && heights->isCheckable())
            heights->setChecked(true);
    }
    // An outcome with neither flag set, such as one that brings only a message, leaves the plan
    // view and the status text alone.
    if (out.Done || out.Repaint)
        AfterPlanChange(out.Repaint, out.ClearStatus, out.FocusMain);
}

// The counterpart for the flexible-track panel. Its boxes are fixed, so FocusBox means 0 for L, 1
// for R and 2 for A.
void TForm_Toolbox::Apply(const TFlexPanelOutcome &out)
{
    if (out.Box)
        ShowMessageEx(out.Box->Text, out.Box->Type, mbOKOnly);
    const QLineEdit *boxes[] = {E_FL, E_FR, E_FA};
    if (out.FocusBox >= 0 && out.FocusBox < 3)
        const_cast<QLineEdit *>(boxes[out.FocusBox])->setFocus();
    // A text that is absent leaves its label as it is; an empty one that is present clears it.
    if (out.Title)
        L_Remaining->setText(*out.Title);
    if (out.Remaining)
        L_RL->setText(*out.Remaining);
    // An outcome can only unlock the selector here; locking is left to ShowFlexState and
    // RestoreAfterModal.
    if (out.SelectorEnabled)
        Selector->setEnabled(true);
    if (out.Done || out.Repaint)
        AfterPlanChange(out.Repaint, out.ClearStatus, out.FocusMain);
}

// Both coordinate panels show the same point, so both labels are set whichever panel is open.
void TForm_Toolbox::ShowLastPoint()
{
    const QString text = TToolboxTools(Main.PlanEditor(), Main.EditorHostRef()).LastBaseboardPointText();
    L_LP1->setText(text);
    L_LP2->setText(text);
}

// Clears the last point on both panels and catches up on what Activated skipped during the entry.
// For example, if the toolbox took the keys, entry began and the user then clicked into the plan,
// the keys are still held although the toolbox is inactive; they are returned here. If the toolbox
// is active, it keeps them.
void TForm_Toolbox::BaseboardEntryEnded()
{
    L_LP1->clear();
    L_LP2->clear();
    if (KeysSuspended && !isActiveWindow()) {
        KeysSuspended = false;
        if (EditKeysSuspended)
            EditKeysSuspended(false);
    }
}

// ---- the buttons -----------------------------------------------------------------------------------------

void TForm_Toolbox::B_PlaceNewStartPointClick()
{
    TToolboxTools tools(Main.PlanEditor(), Main.EditorHostRef());
    // The boxes are listed in the order of the arguments, so that the index in the outcome finds
    // the box it means.
    Apply(tools.PlaceNewStartPoint(E_X->text(), E_Y->text(), E_A->text()), {E_X, E_Y, E_A});
}

void TForm_Toolbox::B_BaseboardDone3_dntr_Click()
{
    TToolboxTools tools(Main.PlanEditor(), Main.EditorHostRef());
    Apply(tools.MakeRectangularBaseboard(E_BB_A->text(), E_BB_B->text()), {E_BB_A, E_BB_B});
}

void TForm_Toolbox::B_AddBBPointClick()
{
    TToolboxTools tools(Main.PlanEditor(), Main.EditorHostRef());
    // The last argument tells coordinates from offsets: false here, true in B_AddBBPoint2Click.
    const TToolboxOutcome out = tools.AddBaseboardPoint(E_X2->text(), E_Y2->text(), false);
    // The labels are updated before Apply, so they are already right when a message appears.
    ShowLastPoint();
    Apply(out, {E_X2, E_Y2});
    // This comes after Apply, which may move the focus to the main window; after a point is added,
    // typing goes on in the X box.
    if (out.Done)
        E_X2->setFocus();
}

void TForm_Toolbox::B_AddBBPoint2Click()
{
    TToolboxTools tools(Main.PlanEditor(), Main.EditorHostRef());
    const TToolboxOutcome out = tools.AddBaseboardPoint(E_X3->text(), E_Y3->text(), true);
    ShowLastPoint();
    Apply(out, {E_X3, E_Y3});
    // Unlike the coordinates on panel 2, used offsets are cleared. After a refusal they stay, so
    // that they can be corrected.
    if (out.Done) {
        E_X3->clear();
        E_Y3->clear();
        E_X3->setFocus();
    }
}

// Serves panels 2 and 3. The label then shows whatever point the editor reports as last.
void TForm_Toolbox::B_DeleteBBPointClick()
{
    TToolboxTools tools(Main.PlanEditor(), Main.EditorHostRef());
    const TToolboxOutcome out = tools.DeleteBaseboardPoint();
    ShowLastPoint();
    Apply(out, {});
}

void TForm_Toolbox::B_BaseboardDoneClick()
{
    TToolboxTools tools(Main.PlanEditor(), Main.EditorHostRef());
    Apply(tools.FinishBaseboard(), {});
}

// Serves all three baseboard panels, so it empties the boxes of each of them, not just those of
// the panel in view.
void TForm_Toolbox::B_BaseboardCancelClick()
{
    TToolboxTools tools(Main.PlanEditor(), Main.EditorHostRef());
    const TToolboxOutcome out = tools.ClearBaseboard();
    L_LP1->clear();
    L_LP2->clear();
    for (QLineEdit *edit : {E_BB_A, E_BB_B, E_X2, E_Y2, E_X3, E_Y3})
        edit->clear();
    Apply(out, {});
}

void TForm_Toolbox::B_MoveClick()
{
    TToolboxTools tools(Main.PlanEditor(), Main.EditorHostRef());
    Apply(tools.MoveSelection(E_dX->text(), E_dY->text()), {E_dX, E_dY});
}

void TForm_Toolbox::B_ShiftHeightClick(int sign)
{
    TToolboxTools tools(Main.PlanEditor(), Main.EditorHostRef());
    // The typed text and the sign are handed on separately, so one amount serves both buttons.
    // ShowCommandMessage goes along as the way for the command to show messages.
    Apply(tools.ShiftHeight(E_H->text(), sign, CB_SkipObjectsAtHeight0->isChecked(), ShowCommandMessage), {E_H});
}

void TForm_Toolbox::B_AddFlexStraightClick()
{
    // The object lives for this one click, as in the handlers below; between clicks nothing of it
    // is kept in this window. Its outcome goes through the second Apply.
    TFlexModelling panel(Main.PlanEditor(), Main.View(), Main.EditorHostRef());
    Apply(panel.AddFlexStraight(E_FL->text(), CB_AutoAddMoreTracks->isChecked()));
}

void TForm_Toolbox::B_AddFlexCurveClick()
{
    TFlexModelling panel(Main.PlanEditor(), Main.View(), Main.EditorHostRef());
    Apply(panel.AddFlexCurve(E_FR->text(), E_FA->text(), CB_AutoAddMoreTracks->isChecked()));
}

void TForm_Toolbox::B_DelFlexPartClick()
{
    TFlexModelling panel(Main.PlanEditor(), Main.View(), Main.EditorHostRef());
    Apply(panel.StepBack());
}

void TForm_Toolbox::B_FlexSetClick()
{
    TFlexModelling panel(Main.PlanEditor(), Main.View(), Main.EditorHostRef());
    Apply(panel.Fix());
}

// Esc on the panel comes here as well, through keyPressEvent.
void TForm_Toolbox::B_FlexDeleteClick()
{
    TFlexModelling panel(Main.PlanEditor(), Main.View(), Main.EditorHostRef());
    Apply(panel.Delete());
}

// ---- the main window's side ------------------------------------------------------------------------------

void Toolbox1_dntr_Click(TForm_Main &main)
{
    TForm_Toolbox *toolbox = main.Wired().Toolbox;
    if (!toolbox)
        return;
    if (toolbox->isVisible())
        toolbox->hide();
    else
        toolbox->show();
    // The visibility is read back from the window, and the menu item and the button are set to
    // match. Setting the item may call the connection from WireToolbox, but that finds the window
    // already in the wanted state and does nothing.
    const bool shown = toolbox->isVisible();
    if (QAction *item = main.OwnItems().Toolbox)
        item->setChecked(shown);
    if (QToolButton *button = main.OwnControls().Toolbox)
        button->setChecked(shown);
    // Over the main window again, without taking its focus.
    if (shown)
        toolbox->raise();
}

// Creates the toolbox and records it where the main window and the editor's host look for it. It
// stays hidden until asked for. The connection has the toolbox as its context, so it ends when the
// toolbox is destroyed.
TForm_Toolbox *WireToolbox(TForm_Main &main)
{
    auto *toolbox = new TForm_Toolbox(main);
    main.Wired().Toolbox = toolbox;
    if (QAction *item = main.OwnItems().Toolbox) {
        QObject::connect(item, &QAction::toggled, toolbox, [&main, toolbox](bool shown) {
            // Acts only when the item and the window disagree, which keeps Toolbox1_dntr_Click and
            // this connection from calling each other endlessly.
            if (shown != toolbox->isVisible())
                Toolbox1_dntr_Click(main);
        });
    }
    return toolbox;
}

// ---- what the editor asks of the toolbox -----------------------------------------------------------------

bool TPlanEditorHost::IsToolboxVisible() const
{
    // The pointer is null until WireToolbox has run, which counts as not visible.
    const TForm_Toolbox *toolbox = Window.Wired().Toolbox;
    return toolbox && toolbox->isVisible();
}

// Does not open a hidden toolbox; when it is shown later, showEvent takes the drawing state from
// the editor.
void TPlanEditorHost::ShowFlexToolbox(bool drawing, const QString &remaining)
{
    if (TForm_Toolbox *toolbox = Window.Wired().Toolbox)
        toolbox->ShowFlexState(drawing, remaining);
}

void TPlanEditorHost::ToolboxBaseboardEntryEnded()
{
    if (TForm_Toolbox *toolbox = Window.Wired().Toolbox)
        toolbox->BaseboardEntryEnded();
}

// The toolbox and the layers window make way for a modal edit mode and come back after it.
void TPlanEditorHost::HideToolWindows()
{
    TForm_Toolbox *toolbox = Window.Wired().Toolbox;
    // A toolbox that is already hidden is left out, so a mode started inside another does not
    // disturb what the first one recorded.
    if (toolbox && toolbox->isVisible())
        toolbox->HideForModal();
    if (TCommandWiring *wiring = Window.Wired().Commands)
        wiring->LayersWindow().HideForModal();
}

void TPlanEditorHost::RestoreToolWindows()
{
    // Called even if the toolbox was not hidden for the mode: HiddenForModal decides whether it
    // reappears, while the selector's lock is brought up to date in either case.
    if (TForm_Toolbox *toolbox = Window.Wired().Toolbox)
        toolbox->RestoreAfterModal();
    if (TCommandWiring *wiring = Window.Wired().Commands)
        wiring->LayersWindow().RestoreAfterModal();
}
