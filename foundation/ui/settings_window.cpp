/** @file settings_window.cpp The settings window: creation and reading of the settings, the section list,
 *  copying between the record and the controls, the dependent-control rules and OK in both modes. */
#include "foundation/ui/settings_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QStyleHints>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "foundation/message_box.h"
#include "foundation/numbers.h"
#include "foundation/plan_preferences.h"
#include "foundation/settings_edits.h"
#include "foundation/settings_rec.h"
#include "foundation/startup_state.h"
#include "foundation/translation.h"
#include "foundation/ui/derived_texts.h"
#include "foundation/ui/window_texts.h"
#include "platform/paths.h"

// The interface language index of Japanese.
constexpr int32_t SettingsWindowJapanese = 25;

namespace SettingsWindowImpl {

// Sections in tab order: the tab order is what the list items carry.
const struct {
    // Object name of the panel. Section() finds a panel by it, and FillSectionList() filters on
    // it, for example to keep names that start with "PR_" out of the list.
    const char *Name;
    // Window title of the panel, read as UTF-8. SectionTitle() shows it in the list as long as the
    // panel has no hint.
    const char *Caption;
} SectionDefs[] = {
    {"TS_2DView", "2D view"},          {"TS_3DView", "3D view"},
    {"TS_Edit", "Editing"},            {"TS_Save", "Saving"},
    {"TS_Memory", "Memory"},           {"TS_TracksPanel", "Track panel"},
    {"TS_Dimensions", "Units and dimensions"}, {"TS_PartsList", "Parts list"},
    {"TS_Portable", "Portable use"},   {"TS_Updates", "Updates"},
    {"TS_RTS_dntr_", "Train running"}, {"PR_2DView_dntr_", "2D view"},
    {"PR_3DView_dntr_", "3D view"},    {"PR_Edit_dntr_", "Editing"},
};
// Tab order of "TS_RTS_dntr_", the one section that may scroll. It is the eleventh entry of
// SectionDefs, index 10, and BuildWindow() numbers the panels from 1. Whoever inserts or moves an
// entry before it must change this number, or a click in the list gives the scroll bar to another
// section.
constexpr int SimulationTabOrder = 11;
const char *const SectionCaptionProperty = "kavroCaption";
const char *const TabOrderProperty = "TabOrder";

// These colours hold red in the low byte and blue in the high one, the order ToQColor() unpacks.
// So DefaultBackgroundColor, 0xFFE0C4, is red 196, green 224, blue 255, and DefaultGridColor3D,
// 0xFF0000, is pure blue, not red.
constexpr TColor DefaultBaseboardColor = 0x238E23;
constexpr TColor DefaultBackgroundColor = 0xFFE0C4;
constexpr TColor DefaultGridColor3D = 0xFF0000;
constexpr TColor DefaultGridColor2D = 0xDCDCDC;
constexpr TColor DefaultHighlightTPColor = 0xFFD8D8;

// Takes the three low bytes as red, green and blue; bits above the 24th are masked away and the
// result is opaque. 0xFF0000 gives red 0, green 0, blue 255.
QColor ToQColor(TColor c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// The reverse of ToQColor(). The alpha of the colour is dropped, so only opaque colours survive
// the way there and back unchanged.
TColor ToTColor(const QColor &c)
{
    return TColor(c.red() | (c.green() << 8) | (c.blue() << 16));
}

// No panel gives 0, and so does a panel without the property. No section has that number, as
// BuildWindow() counts from 1, so 0 matches nothing in the list.
int TabOrderOf(const QWidget *panel)
{
    return panel ? panel->property(TabOrderProperty).toInt() : 0;
}

// The caption a section shows in the list: its trimmed hint, else its caption.
QString SectionTitle(const QWidget *panel)
{
    const QString hint = panel->toolTip().trimmed();
    return hint.isEmpty() ? panel->windowTitle().trimmed() : hint;
}

// The text a record value was shown with: an edit still holding it means the value was not touched,
// and the stored value is kept rather than the rounded text read back.
const char *const ShownTextProperty = "kavroShownText";

// Sets the text and remembers it on the edit itself, which is what Untouched() compares with
// later. Text set with setText() alone leaves the old mark in place, and the edit then counts as
// changed by the user.
void ShowValueText(QLineEdit *edit, const QString &text)
{
    edit->setText(text);
    edit->setProperty(ShownTextProperty, text);
}

// Compares texts, not keystrokes: a value typed over and then typed back as it was counts as
// untouched. An edit that never went through ShowValueText() has no mark, which reads as an empty
// string, so it is untouched only while empty.
bool Untouched(const QLineEdit *edit)
{
    return edit->text() == edit->property(ShownTextProperty).toString();
}

} // namespace SettingsWindowImpl

using namespace SettingsWindowImpl;

// ---- colour panels -------------------------------------------------------------------------------------

TColorPanel::TColorPanel(QWidget *parent) : QLabel(parent)
{
    setFrameShape(QFrame::Box);
    // Paint() changes nothing but the Window colour of the palette; without the automatic fill the
    // label would not draw that colour as its background.
    setAutoFillBackground(true);
    Paint();
}

// The colour is kept even while the panel is disabled and shows its parent's background. Enabling
// the panel brings it out again through changeEvent().
void TColorPanel::SetColor(TColor color)
{
    PanelColor = color;
    Paint();
}

void TColorPanel::Paint()
{
    QPalette p = palette();
    // A disabled panel takes its parent's background.
    const QColor shown = isEnabled() ? SettingsWindowImpl::ToQColor(PanelColor)
                                     : (parentWidget() ? parentWidget()->palette().color(QPalette::Window)
                                                       : p.color(QPalette::Window));
    p.setColor(QPalette::Window, shown);
    setPalette(p);
}

// Compares a press with the last left press this panel stored. The interval is exclusive and the
// distance inclusive: with an interval of 400 ms, a press 399 ms later counts and one 400 ms later
// does not. The distance is the sum of the horizontal and vertical offsets. Both places are screen
// positions, so the event may come from another widget than the panel.
bool TColorPanel::SecondPressOfDoubleClick(const QMouseEvent &event) const
{
    if (!HasPressed || event.button() != Qt::LeftButton)
        return false;
    const QStyleHints *hints = QGuiApplication::styleHints();
    // Timestamps only grow: one from before the last press (a clock that wrapped) is no second press.
    return event.timestamp() >= LastPressTime &&
           event.timestamp() - LastPressTime < ulong(hints->mouseDoubleClickInterval()) &&
           (event.globalPosition().toPoint() - LastPressPlace).manhattanLength() <= hints->mouseDoubleClickDistance();
}

// Time and place are stored before clicked() is emitted. A slot that runs directly from the signal
// and asks SecondPressOfDoubleClick() about a later press therefore compares it with this one, not
// with the press before.
void TColorPanel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        HasPressed = true;
        LastPressTime = event->timestamp();
        LastPressPlace = event->globalPosition().toPoint();
        emit clicked();
    }
    QLabel::mousePressEvent(event);
}

// Only a double click: the default handling would take it for one more press, which is a click.
void TColorPanel::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt sends a normal press for the first half of a double click, so clicked() has already been
    // emitted once when doubleClicked() follows. Slots of both signals must cope with that order.
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
    event->accept();
}

// Paint() calls setPalette(), which itself sends a palette change through this method. Painting on
// EnabledChange alone keeps the two from calling each other without end.
void TColorPanel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange)
        Paint();
    QLabel::changeEvent(event);
}

// ---- creation --------------------------------------------------------------------------------------------

TForm_Settings::TForm_Settings(const QString &folder, QWidget *parent) : QDialog(parent)
{
    Create(TSettingsReading::ReadAtCreation, folder);
}

// The empty folder passed on is used only if `reading` asks for reading at creation; otherwise
// Create() fills the controls from the records as they stand.
TForm_Settings::TForm_Settings(TSettingsReading reading, QWidget *parent) : QDialog(parent)
{
    Create(reading, QString());
}

// The steps depend on each other. The controls must exist before rules are connected to them, and
// the settings must be read before they are copied to the controls. As the rules are connected
// first, the toggled() rules already run while the controls are filled.
void TForm_Settings::Create(TSettingsReading reading, const QString &folder)
{
    setObjectName(QStringLiteral("Form_Settings"));
    setWindowTitle(QStringLiteral("Settings"));
    BuildWindow();
    ConnectRules();

    // No caller means the window edits the settings. FormShow() and OkClick() both choose between
    // settings and preferences by this pointer.
    PreferencesCaller = nullptr;
    if (reading == TSettingsReading::ReadAtCreation) {
        // The settings are read when the window is made, before any other window reads one.
        InitSettings(folder);
        StartupCheckpoint = 405;
        StartupCheckpoint = 410;
    }
    SettingsToControls();
    PreferencesToControls();
    // Comes after the reading, so the undo depth is the one just read and not the record's earlier
    // value. The hook is optional.
    if (Hooks.SetUndoDepth)
        Hooks.SetUndoDepth(Settings.UndoSteps);
    if (reading == TSettingsReading::ReadAtCreation)
        StartupCheckpoint = 415;

    NarrowSimulationPanels();
    FirstShow = true;
    FillSectionList();
    // The inner call, which runs first, takes the present hooks out and leaves empty ones for the
    // moment. Three of them are then replaced by this window's and the whole set is put back, so
    // hooks that others have set are kept.
    SetDerivedTextHooks([this, old = SetDerivedTextHooks({})]() mutable {
        old.HintsToCaptions = [this] { HintsToCaptions(); };
        old.CaptionsToHints = [this] { CaptionsToHints(); };
        old.FillGridSteps = [this] {
            // The chosen step is kept by its position in the list, not by its text, as the refill
            // may change the texts. The index is therefore read before the refill and set back
            // after it.
            const int index = CB_GridStep_dntr_->currentIndex();
            FillGridSteps(RB_mm->isChecked());
            CB_GridStep_dntr_->setCurrentIndex(index);
        };
        return old;
    }());
}

TForm_Settings::~TForm_Settings()
{
    // The derived-text refresh must not reach a window that is gone.
    TDerivedTextHooks hooks = SetDerivedTextHooks({});
    // These three hold a pointer to this window, so they are emptied. The remaining hooks are
    // handed back as they were.
    hooks.HintsToCaptions = nullptr;
    hooks.CaptionsToHints = nullptr;
    hooks.FillGridSteps = nullptr;
    SetDerivedTextHooks(hooks);
}

// Puts the section list on the left, one scroll area beside it and the button bar below. The
// panels of all sections lie in one column inside the scroll area, all hidden; choosing a section
// shows one of them and hides the others.
void TForm_Settings::BuildWindow()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *middle = new QHBoxLayout;
    middle->setSpacing(0);
    outer->addLayout(middle, 1);

    ListBox = new QListWidget(this);
    ListBox->setObjectName(QStringLiteral("ListBox"));
    ListBox->setFixedWidth(145);
    ListBox->setUniformItemSizes(true);
    middle->addWidget(ListBox);

    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setFrameShape(QFrame::NoFrame);
    ScrollBox->setWidgetResizable(true);
    // With both bars off the area still has a scroll range, which wheelEvent() moves. The vertical
    // bar is turned on only for the train running section.
    ScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("ScrollBoxContents_dntr_"));
    auto *stack = new QVBoxLayout(holder);
    stack->setContentsMargins(0, 0, 0, 0);
    P_Header = new QWidget(holder);
    P_Header->setObjectName(QStringLiteral("P_Header"));
    P_Header->hide();
    stack->addWidget(P_Header);
    using Builder = void (TForm_Settings::*)(QWidget *);
    // Runs parallel to SectionDefs: entry i builds the contents of section i. The loop counts by
    // SectionDefs, so a new section needs its builder at the same position here, or panels get the
    // wrong contents or the loop reads past the end.
    const Builder builders[] = {&TForm_Settings::BuildView2D,        &TForm_Settings::BuildView3D,
                                &TForm_Settings::BuildEdit,          &TForm_Settings::BuildSave,
                                &TForm_Settings::BuildMemory,        &TForm_Settings::BuildTracksPanel,
                                &TForm_Settings::BuildDimensions,    &TForm_Settings::BuildPartsList,
                                &TForm_Settings::BuildPortable,      &TForm_Settings::BuildUpdates,
                                &TForm_Settings::BuildSimulation,    &TForm_Settings::BuildPreferences2D,
                                &TForm_Settings::BuildPreferences3D, &TForm_Settings::BuildPreferencesEdit};
    for (int i = 0; i < int(std::size(SectionDefs)); ++i) {
        auto *panel = new QWidget(holder);
        panel->setObjectName(QString::fromLatin1(SectionDefs[i].Name));
        panel->setProperty(SectionCaptionProperty, true);
        panel->setWindowTitle(QString::fromUtf8(SectionDefs[i].Caption));
        // Counts from 1, which leaves 0 free as the answer of TabOrderOf() for no panel.
        panel->setProperty(TabOrderProperty, i + 1);
        (this->*builders[i])(panel);
        // Hidden explicitly, because child widgets otherwise appear together with their window,
        // and because ShownSection() takes the first panel that is not hidden as the shown one.
        panel->hide();
        stack->addWidget(panel);
        Sections.append(panel);
    }
    // Takes up the spare height, so that a short section stays at the top and is not spread over
    // the whole area.
    stack->addStretch(1);
    ScrollBox->setWidget(holder);
    middle->addWidget(ScrollBox, 1);

    P_Bottom = new QWidget(this);
    P_Bottom->setObjectName(QStringLiteral("P_Bottom"));
    P_Bottom->setFixedHeight(35);
    auto *bottom = new QHBoxLayout(P_Bottom);
    bottom->setContentsMargins(8, 4, 6, 4);
    CB_MakePreferencesDefault = new QCheckBox(QStringLiteral("Use as the defaults of new plans"), P_Bottom);
    CB_MakePreferencesDefault->setObjectName(QStringLiteral("CB_MakePreferencesDefault"));
    CB_MakePreferencesDefault->hide();
    bottom->addWidget(CB_MakePreferencesDefault);
    bottom->addStretch(1);
    B_OK = new QPushButton(QStringLiteral("OK"), P_Bottom);
    B_OK->setObjectName(QStringLiteral("B_OK"));
    B_OK->setDefault(true);
    B_Cancel = new QPushButton(QStringLiteral("Cancel"), P_Bottom);
    B_Cancel->setObjectName(QStringLiteral("B_Cancel"));
    bottom->addWidget(B_OK);
    bottom->addWidget(B_Cancel);
    outer->addWidget(P_Bottom);

    ColDlg = new QColorDialog(this);
    // The colour dialog is a window of its own with texts of the platform: it is left unnamed, so that
    // the window texts do not list it.
    ColDlg->setOptions(QColorDialog::DontUseNativeDialog);

    resize(760, 560);
}

// The choice of signal matters here. clicked() and activated() come only from the user, while
// toggled(), currentIndexChanged() and itemChanged() also come when SettingsToControls() sets a
// value. Rules that record a user's change hang on the first kind or test Loading; exchanging one
// kind for the other would make loading look like an edit.
void TForm_Settings::ConnectRules()
{
    connect(B_OK, &QPushButton::clicked, this, &TForm_Settings::OkClick);
    connect(B_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Reacts only to a click on an item, not to the current row being set, so ShowSection() does
    // the same work itself. Panels are matched by the tab order the item carries, which stays
    // valid when the list holds only some sections or another order.
    connect(ListBox, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const int order = item->data(Qt::UserRole).toInt();
        for (QWidget *panel : std::as_const(Sections))
            panel->setVisible(TabOrderOf(panel) == order);
        ScrollBox->setVerticalScrollBarPolicy(order == SimulationTabOrder ? Qt::ScrollBarAsNeeded
                                                                          : Qt::ScrollBarAlwaysOff);
        ScrollBox->verticalScrollBar()->setValue(0);
    });

    connect(CB_Rails, &QCheckBox::clicked, this, &TForm_Settings::RailsClick);
    connect(CB_Borders, &QCheckBox::clicked, this, &TForm_Settings::BordersClick);
    connect(CB_Centers, &QCheckBox::clicked, this, &TForm_Settings::CentersClick);
    connect(CB_Label, &QCheckBox::toggled, this, &TForm_Settings::LabelClick);
    connect(CB_Grid, &QCheckBox::toggled, this, &TForm_Settings::GridClick);
    // This rule and the next keep at least one of name and number ticked: clearing one ticks the
    // other. setChecked() does not emit clicked(), so the two cannot set each other off.
    connect(CB_PartsListName, &QCheckBox::clicked, this, [this](bool on) {
        if (!on)
            CB_PartsListNumber->setChecked(true);
    });
    connect(CB_PartsListNumber, &QCheckBox::clicked, this, [this](bool on) {
        if (!on)
            CB_PartsListName->setChecked(true);
    });
    for (QRadioButton *sort : {RB_SortByProducer, RB_SortByScale, RB_NoSort})
        connect(sort, &QRadioButton::clicked, this, [this] { LibSortChanged = true; });
    connect(CB_Terrain3D, &QCheckBox::toggled, this, &TForm_Settings::Terrain3DClick);
    // Setting the index from code does not emit activated(), which is why SettingsToControls()
    // calls FlexMinRadiusChange() itself, with false where the user's choice passes true.
    connect(CB_FlexMinRadius, &QComboBox::activated, this, [this] { FlexMinRadiusChange(true); });
    connect(CB_GlobalValueTakesPrecedence, &QCheckBox::clicked, this, &TForm_Settings::GlobalValueTakesPrecedenceClick);
    connect(CB_ShowFlexTracksDimensions, &QCheckBox::toggled, this, &TForm_Settings::ShowFlexTracksDimensionsClick);
    for (QRadioButton *dims : {RB_FlexRadiusAngle, RB_FlexLengthAngle})
        connect(dims, &QRadioButton::clicked, this, [this] { FlexDimsChanged = true; });
    for (QRadioButton *unit : {RB_mm, RB_in})
        connect(unit, &QRadioButton::clicked, this, &TForm_Settings::UnitClick);
    connect(CB_GridStep_dntr_, &QComboBox::currentIndexChanged, this, &TForm_Settings::GridStepChange);
    for (QToolButton *size : std::as_const(FontSizeButtons))
        connect(size, &QToolButton::toggled, this, &TForm_Settings::FontSizeClick);
    connect(SB_SetDefaultFlexProps_dntr_, &QToolButton::clicked, this, [this] { SetFlexDefaults(true); });
    connect(SB_SetDefaultTolerances, &QToolButton::clicked, this, [this] { SetToleranceDefaults(true); });
    const std::pair<QToolButton *, std::pair<TColorPanel *, TColor>> resets[] = {
        {SB_ResetBaseboardColor, {P_BaseboardColor_dntr_, DefaultBaseboardColor}},
        {SB_ResetBackgroundColor_dntr_, {P_BackgroundColor_dntr_, DefaultBackgroundColor}},
        {SB_ResetGridColor_dntr_, {P_GridColor_dntr_, DefaultGridColor3D}},
        {SB_Reset2DGridColor_dntr_, {P_2DGridColor_dntr_, DefaultGridColor2D}},
        {SB_ResetHighlightTPColor_dntr_, {P_HighlightTPColor_dntr_, DefaultHighlightTPColor}}};
    // Panel and colour are copied into the slot, since the array is gone when this method returns.
    // A reset changes only the panel; the record takes the colour in ControlsToSettings(), so
    // Cancel leaves it as it was.
    for (const auto &[button, target] : resets)
        connect(button, &QToolButton::clicked, this, [panel = target.first, color = target.second] { panel->SetColor(color); });
    for (TColorPanel *panel : {P_2DGridColor_dntr_, P_GridColor_dntr_, P_HighlightTPColor_dntr_, P_BaseboardColor_dntr_,
                               P_BackgroundColor_dntr_})
        connect(panel, &TColorPanel::clicked, this, [this, panel] { ChooseColor(panel); });
    // The "Tag" of the picture holds the chosen position until ControlsToSettings() reads it into
    // the record. The light buttons below work the same way with their own picture.
    for (QToolButton *b : std::as_const(CameraButtons))
        connect(b, &QToolButton::clicked, this, [this, b] { LayoutImgCam->setProperty("Tag", b->property("Tag")); });
    for (QToolButton *b : std::as_const(LightButtons))
        connect(b, &QToolButton::clicked, this, [this, b] { LayoutImgLt1->setProperty("Tag", b->property("Tag")); });
    connect(CB_AutoSave, &QCheckBox::toggled, this, &TForm_Settings::AutoSaveClick);
    connect(CB_BackupOnSave, &QCheckBox::toggled, this, &TForm_Settings::BackupOnSaveClick);
    // The list also reports items changed from code. SettingsToControls() fills it while Loading
    // is set, so that filling does not count as a change by the user.
    connect(CLB_ScalesList_dntr_, &QListWidget::itemChanged, this, [this] {
        if (!Loading)
            ScalesChanged = true;
    });
    connect(SimulationBox("RTS_CB_Gravity"), &QCheckBox::toggled, this, &TForm_Settings::GravityClick);
    connect(SimulationBox("RTS_CB_ShowTimer"), &QCheckBox::toggled, this, &TForm_Settings::ShowTimerClick);
    connect(SimulationBox("RTS_CB_MouseWheelAsThrottle"), &QCheckBox::toggled, this,
            &TForm_Settings::MouseWheelAsThrottleClick);
    connect(SimulationBox("RTS_CB_KeysAsThrottle"), &QCheckBox::toggled, this, &TForm_Settings::KeysAsThrottleClick);
    connect(SimulationBox("RTS_CB_HandleMixedScaleTracks"), &QCheckBox::clicked, this,
            &TForm_Settings::HandleMixedScaleTracksClick);
    connect(RTS_TB_SoundVolume, &QSlider::valueChanged, this,
            [this](int value) { RTS_P_SoundVolume_dntr_->setText(QString::number(value)); });
    for (TColorPanel *panel : std::as_const(SimulationColorPanels)) {
        connect(panel, &TColorPanel::clicked, this, [this, panel] { SimulationColorClick(panel); });
        connect(panel, &TColorPanel::doubleClicked, this, [this, panel] { SimulationColorDoubleClick(panel); });
    }
    connect(B_RestoreReminders, &QPushButton::clicked, this, &TForm_Settings::RestoreRemindersClick);
    // The hook is looked up at the moment of the click, so it may be set after the window was
    // made. Without one the button does nothing.
    connect(B_CheckForUpdates_dntr_, &QPushButton::clicked, this, [this] {
        if (Hooks.CheckForUpdates)
            Hooks.CheckForUpdates();
    });
    connect(B_ManageVRSLibs, &QPushButton::clicked, this, [this] {
        if (Hooks.ManageRollingStockLibraries)
            Hooks.ManageRollingStockLibraries();
    });
}

// The name must be a key of SimulationBoxes. An unknown one stops at the assertion; in a build
// without assertions it comes back as null, and the callers here use the result without a test.
QCheckBox *TForm_Settings::SimulationBox(const char *name) const
{
    QCheckBox *box = SimulationBoxes.value(QString::fromLatin1(name));
    Q_ASSERT(box);
    return box;
}

// ---- showing and closing ----------------------------------------------------------------------------------

void TForm_Settings::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

// Starts each showing afresh: the change flags are cleared and the controls are filled from the
// record again, so edits given up with Cancel do not come back. Filling does not raise the flags
// for sort and flex dimensions, which follow clicks, nor the one for scales, which respects
// Loading.
void TForm_Settings::FormShow()
{
    UnitsChanged = false;
    FlexDimsChanged = false;
    LibSortChanged = false;
    ScalesChanged = false;
    for (QLabel *degree : {L_Deg_dntr_, L_Deg2_dntr_}) {
        QFont font = degree->font();
        // Based on the window's font and not on the label's own, so repeated showing does not make
        // the sign grow: with a window font of 9 points it is 13 every time.
        font.setPointSizeF(this->font().pointSizeF() + 4);
        degree->setFont(font);
    }
    if (FirstShow) {
        BoldLabelsWithTag(100);
        for (QLabel *notice : {L_Notice_DRELM_V1, L_Notice_DRELM_V1_dntr_}) {
            QFont font = notice->font();
            font.setUnderline(true);
            notice->setFont(font);
        }
        FirstShow = false;
    }
    const bool rollingStock = Hooks.RollingStockMode && Hooks.RollingStockMode();
    B_DownloadVRSLibs_dntr_->setVisible(rollingStock);
    if (rollingStock && Hooks.OpenVirtualRollingStockPage)
        connect(B_DownloadVRSLibs_dntr_, &QPushButton::clicked, this, Hooks.OpenVirtualRollingStockPage,
                Qt::UniqueConnection);
    // Whoever opens the window for preferences must set PreferencesCaller before showing it, or
    // the settings are loaded here instead.
    if (PreferencesCaller)
        PreferencesToControls();
    else
        SettingsToControls();
    L_PortableSettings_dntr_->setText(
        L_PortableSettings_dntr_->text().replace(QStringLiteral("Drelm"), QStringLiteral("Kavroplan"), Qt::CaseInsensitive));
    // A missing LibraryFound hook counts as found, so the controls stay usable without it. The
    // RollingStockMode hook above is the other way round: missing means no.
    const bool libraries = !Hooks.LibraryFound || Hooks.LibraryFound();
    UpDn_FavSlots->setEnabled(libraries);
    CB_FavOrder->setEnabled(libraries);
    ShowSectionFonts();
    // There is something to restore when either the reminder file exists or the list in memory has
    // entries.
    B_RestoreReminders->setEnabled(QFile::exists(ReminderFileName()) || !ReminderList().isEmpty());
    B_OK->setFocus();
}

// Japanese captions read best in the interface font at 9 points, without bold; other languages keep the
// window's font, the heading bars in bold. The bars are raised. Fonts given here set only what they change, so the rest still
// follows the window's font.
void TForm_Settings::ShowSectionFonts()
{
    const bool japanese = CurrentLanguage == SettingsWindowJapanese;
    QFont list;
    if (japanese)
        list.setPointSize(9);
    ListBox->setFont(list);
    QFont heading;
    if (japanese) {
        heading.setFamily(InterfaceFontName);
        heading.setPointSize(9);
    }
    heading.setBold(!japanese);
    for (QLabel *bar : findChildren<QLabel *>()) {
        const QString name = bar->objectName();
        // "GB_" may stand anywhere in the object name, "GS_" only at its start. A label with such
        // a name becomes a heading bar, wherever it lies in the window.
        if (name.contains(QLatin1String("GB_")) || name.startsWith(QLatin1String("GS_"))) {
            bar->setFont(heading);
            // Desktop composition is never on here: the bars take their raised bevel.
            bar->setFrameStyle(QFrame::Panel | QFrame::Raised);
        }
    }
}

// OK and Cancel both end here. The base class goes first: it emits finished() along with
// accepted() or rejected(), so slots called directly still find PreferencesCaller set. Only then
// is the window put back to settings mode with no section shown.
void TForm_Settings::done(int result)
{
    QDialog::done(result);
    ShowSection(static_cast<QWidget *>(nullptr));
    PreferencesCaller = nullptr;
    CB_MakePreferencesDefault->hide();
}

// Moves the section by a fixed 25 for each wheel event, however far the wheel was turned. This
// works through the scroll bar's value even while the bar is not shown, and setValue() stops at
// the ends of its range.
void TForm_Settings::wheelEvent(QWheelEvent *event)
{
    QScrollBar *bar = ScrollBox->verticalScrollBar();
    bar->setValue(bar->value() + (event->angleDelta().y() < 0 ? 25 : -25));
    event->accept();
}

// When the apply method returns false the window stays open with the controls as they are, so the
// user can correct the entry.
void TForm_Settings::OkClick()
{
    const bool accepted = PreferencesCaller ? ApplyPreferences() : ApplySettings();
    if (accepted)
        accept();
}

// ---- sections -------------------------------------------------------------------------------------------

void TForm_Settings::FillSectionList()
{
    // Portable use and the preference sections are left out here, and train running is listed only
    // in rolling stock mode. Their panels exist all the same and can be reached through
    // ShowSections() and ShowSection(). The mode is asked anew at every call.
    ListBox->clear();
    const bool rollingStock = Hooks.RollingStockMode && Hooks.RollingStockMode();
    for (QWidget *panel : std::as_const(Sections)) {
        const QString name = panel->objectName();
        if (name == QLatin1String("TS_Portable") || name.startsWith(QLatin1String("PR_")) ||
            (name == QLatin1String("TS_RTS_dntr_") && !rollingStock))
            continue;
        auto *item = new QListWidgetItem(SectionTitle(panel), ListBox);
        item->setData(Qt::UserRole, TabOrderOf(panel));
    }
}

// Lists the given sections in the order of the names, including those FillSectionList() leaves
// out. A name without a panel is skipped. Only the list changes; which panel is visible is up to
// ShowSection().
void TForm_Settings::ShowSections(const QStringList &panelNames)
{
    ListBox->clear();
    for (const QString &name : panelNames)
        if (QWidget *panel = Section(name)) {
            auto *item = new QListWidgetItem(SectionTitle(panel), ListBox);
            item->setData(Qt::UserRole, TabOrderOf(panel));
        }
}

// Hides every section before showing the wanted one, so at most one is visible. Without a panel it
// also clears the selection in the list and stops there. A panel that is not listed is still
// shown, but then the current row of the list stays where it was.
void TForm_Settings::ShowSection(QWidget *panel)
{
    ScrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (QWidget *section : std::as_const(Sections))
        section->hide();
    if (!panel) {
        ListBox->clearSelection();
        ListBox->setCurrentItem(nullptr);
        return;
    }
    panel->show();
    ScrollBox->verticalScrollBar()->setValue(0);
    for (int i = 0; i < ListBox->count(); ++i)
        if (ListBox->item(i)->data(Qt::UserRole).toInt() == TabOrderOf(panel))
            ListBox->setCurrentRow(i);
    // The same section that the click rule recognises by SimulationTabOrder. Both tests must mean
    // the same panel, or scrolling depends on how the section was opened.
    if (panel->objectName() == QLatin1String("TS_RTS_dntr_"))
        ScrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void TForm_Settings::ShowSection(const QString &panelName)
{
    ShowSection(Section(panelName));
}

// Null for a name no panel has; ShowSection() then hides all sections, and ShowSections() passes
// over the name.
QWidget *TForm_Settings::Section(const QString &panelName) const
{
    for (QWidget *panel : Sections)
        if (panel->objectName() == panelName)
            return panel;
    return nullptr;
}

// Gives the names in the order of the list, not of the panels. Tab orders are unique, so each item
// yields one name.
QStringList TForm_Settings::ListedSections() const
{
    QStringList names;
    for (int i = 0; i < ListBox->count(); ++i)
        for (QWidget *panel : Sections)
            if (TabOrderOf(panel) == ListBox->item(i)->data(Qt::UserRole).toInt())
                names.append(panel->objectName());
    return names;
}

// Asks isHidden() and not isVisible(): a section chosen while the window itself is closed is not
// visible yet, but it is already no longer hidden.
QString TForm_Settings::ShownSection() const
{
    for (QWidget *panel : Sections)
        if (!panel->isHidden())
            return panel->objectName();
    return {};
}

// Moves each hint into the caption and clears the hint; a panel without a hint keeps its caption.
// CaptionsToHints() goes the other way but leaves the captions in place. SectionTitle() prefers
// the hint, so the titles stay the same through both.
void TForm_Settings::HintsToCaptions()
{
    for (QWidget *panel : std::as_const(Sections)) {
        if (!panel->toolTip().isEmpty())
            panel->setWindowTitle(panel->toolTip());
        panel->setToolTip(QString());
    }
}

void TForm_Settings::CaptionsToHints()
{
    for (QWidget *panel : std::as_const(Sections))
        if (!panel->windowTitle().isEmpty())
            panel->setToolTip(panel->windowTitle());
    // The items hold copies of the titles, so they are written anew after the hints change. The
    // match goes by tab order because the list may hold fewer sections than there are panels.
    for (int i = 0; i < ListBox->count(); ++i)
        for (QWidget *panel : std::as_const(Sections))
            if (TabOrderOf(panel) == ListBox->item(i)->data(Qt::UserRole).toInt())
                ListBox->item(i)->setText(SectionTitle(panel));
}

// ---- record and controls ---------------------------------------------------------------------------------

TSettingsRec TForm_Settings::DrawSettings() const
{
    // The flags follow the check boxes, not the record: the shortcuts set the boxes first.
    TSettingsRec s;
    // Only these eight flags are taken from the controls. All other fields keep the values of a
    // new record, so the result is no substitute for Settings.
    s.ShowRails = CB_Rails->isChecked();
    s.ShowSeparators = CB_Separators->isChecked();
    s.ShowLabels = CB_Label->isChecked();
    // A disabled box counts as off: without rails no sleepers are drawn, even if the box is still
    // ticked.
    s.ShowSleepers = CB_Sleepers->isEnabled() && CB_Sleepers->isChecked();
    s.ShowRoadbed = CB_Roadbed->isChecked();
    s.ShowBorders = CB_Borders->isChecked();
    s.ShowAccessories = CB_Accessories->isChecked();
    s.ShowCenters = CB_Centers->isChecked();
    return s;
}

// Besides filling the controls this corrects the record: a font percentage or auto-save time that
// is not allowed is replaced in Settings itself. Loading is set throughout, so list changes made
// here are not taken for the user's.
void TForm_Settings::SettingsToControls()
{
    Loading = true;
    TSettingsRec &s = Settings;
    // Both buttons of a pair are set. The checked button of an exclusive group cannot be cleared
    // by setChecked(false), so when mm has to go off it is the second call, checking the other
    // button, that does it.
    RB_mm->setChecked(s.UnitsMm);
    RB_in->setChecked(!s.UnitsMm);
    CB_Rails->setChecked(s.ShowRails);
    CB_Sleepers->setChecked(s.ShowSleepers);
    CB_Borders->setChecked(s.ShowBorders);
    CB_Separators->setChecked(s.ShowSeparators);
    CB_Accessories->setChecked(s.ShowAccessories);
    CB_Label->setChecked(s.ShowLabels);
    CB_Roadbed->setChecked(s.ShowRoadbed);
    CB_Centers->setChecked(s.ShowCenters);
    FillDrawFontList(s.DrawFont);
    CB_Rulers->setChecked(s.ShowRulers);
    CB_Grid->setChecked(s.ShowGrid);
    RB_GridDots->setChecked(s.GridDots);
    RB_GridLines->setChecked(!s.GridDots);
    CB_GridAlwaysOnTop->setChecked(s.GridAlwaysOnTop);
    P_2DGridColor_dntr_->SetColor(s.GridColor2D);
    CB_ScrollButtons->setChecked(s.ScrollButtons);
    CB_LabelsOverlappingAllowed->setChecked(s.LabelsOverlappingAllowed);

    CB_Separators3D_dntr_->setChecked(s.ShowSeparators3D);
    CB_Sleepers3D_dntr_->setChecked(s.ShowSleepers3D);
    CB_InverseMovement3D->setChecked(s.InverseMovement3D);
    CB_Grid3D->setChecked(s.ShowGrid3D);
    CB_LayersIn3D->setChecked(s.LayersIn3D);
    P_GridColor_dntr_->SetColor(s.GridColor3D);
    LayoutImgCam->setProperty("Tag", int(s.CameraPosition));
    LayoutImgLt1->setProperty("Tag", int(s.LightPosition));
    ShowCameraPosition();
    ShowLightPosition();

    CB_PartsListImage->setChecked(s.PartsListImage);
    CB_PartsListNumber->setChecked(s.PartsListNumber);
    CB_PartsListName->setChecked(s.PartsListName);
    CB_PartsListScale->setChecked(s.PartsListScale);
    CB_PartsListProducer->setChecked(s.PartsListProducer);
    CB_PartsListContents->setCurrentIndex(s.PartsListContents);
    CB_PartsListGroupByLayers->setChecked(s.PartsListGroupByLayers);
    // 1 is by producer, 2 by scale, and every other value shows as no sorting, which
    // ControlsToSettings() writes back as 0.
    RB_SortByProducer->setChecked(s.LibSort == 1);
    RB_SortByScale->setChecked(s.LibSort == 2);
    RB_NoSort->setChecked(s.LibSort != 1 && s.LibSort != 2);
    RB_Percents->setChecked(s.GradientsInPercent);
    RB_Thousands->setChecked(!s.GradientsInPercent);
    CB_ShowFlexTracksDimensions->setChecked(s.ShowFlexTracksDimensions);
    RB_FlexRadiusAngle->setChecked(s.FlexRadiusAngle);
    RB_FlexLengthAngle->setChecked(!s.FlexRadiusAngle);
    CB_ReducedFlexJoinTolerances->setChecked(s.ReducedFlexJoinTolerances);
    UpDn_FavSlots->setValue(s.FavSlots);
    CB_FavOrder->setCurrentIndex(s.FavOrder);
    RB_ButtonAsName_dntr_->setChecked(s.ButtonAsName);
    RB_ButtonAsNumber_dntr_->setChecked(!s.ButtonAsName);
    CB_HighlightTPButtons->setChecked(s.HighlightTPButtons);
    P_HighlightTPColor_dntr_->SetColor(s.HighlightTPColor);

    // Grid step: the unit's presets, then the preset equal to the step or the custom value.
    FillGridSteps(s.UnitsMm);
    E_GridStep_dntr_->setText(QString::number(s.GridStep));
    SelectGridStep(s.UnitsMm);
    L_Unit_dntr_->setText(s.UnitsMm ? QStringLiteral("mm") : QStringLiteral("in"));

    // Any percentage but these six becomes 100 in the record: 110 turns into 100, not into the
    // nearest size. Otherwise the loop below might find no button to check.
    switch (s.FontPercent) {
    case 75: case 100: case 125: case 150: case 200: case 300:
        break;
    default:
        s.FontPercent = 100;
    }
    for (QToolButton *b : std::as_const(FontSizeButtons))
        b->setChecked(b->property("Tag").toInt() == s.FontPercent);
    FontSizeClick();

    RB_Name->setChecked(s.LabelContent == 0);
    RB_Number->setChecked(s.LabelContent == 1);
    RB_Slope->setChecked(s.LabelContent == 2);

    CB_FlexMinRadius->setCurrentIndex(s.FlexMinRadiusMode == 1 ? 1 : 0);
    FlexMinRadiusChange(false);
    ShowFlexMinRadius(false);
    ShowValueText(E_FlexMinAngle_dntr_, AngleEditText(s.FlexMinAngle));

    // A time outside the limits becomes 15 and is not moved to the nearer limit. The record is
    // corrected before the control is set from it.
    if (s.AutoSaveTime < MinAutoSaveTime || s.AutoSaveTime > MaxAutoSaveTime)
        s.AutoSaveTime = 15;
    CB_AutoSave->setChecked(s.AutoSave);
    UD_AutoSaveTime->setValue(s.AutoSaveTime);
    CB_BackupOnSave->setChecked(s.BackupOnSave);
    CB_KeepOldBackups->setChecked(s.KeepOldBackups);
    UD_UndoSteps->setValue(s.UndoSteps);
    CB_Clear3DMemoryInBkg->setChecked(s.Clear3DMemoryInBkg);
    CB_AutoCheckForUpdates->setChecked(s.AutoCheckForUpdates);

    // Each name must be a key of SimulationBoxes, and each field is read back one by one in
    // ControlsToSettings(). A new box needs a line in both places, or its setting is shown but not
    // stored.
    const std::pair<const char *, bool> boxes[] = {
        {"RTS_CB_Gravity", s.Gravity},
        {"RTS_CB_NoCarBrakes", s.NoCarBrakes},
        {"RTS_CB_FrictionInCurve", s.FrictionInCurve},
        {"RTS_CB_DerailAtTrackEnd", s.DerailAtTrackEnd},
        {"RTS_CB_DerailAtHighSpeedInCurve", s.DerailAtHighSpeedInCurve},
        {"RTS_CB_CrashAtHighSpeedBumpering", s.CrashAtHighSpeedBumpering},
        {"RTS_CB_CrashAtHighSpeedCoupling", s.CrashAtHighSpeedCoupling},
        {"RTS_CB_DerailOnAbruptSlopes", s.DerailOnAbruptSlopes},
        {"RTS_CB_AutoThrowSwitches", s.AutoThrowSwitches},
        {"RTS_CB_Inertia", s.Inertia != 0},
        {"RTS_CB_ShowSpeedInRealScale", s.ShowSpeedInRealScale},
        {"RTS_CB_ShowTimer", s.ShowTimer},
        {"RTS_CB_AutoResetTimer", s.AutoResetTimer},
        {"RTS_CB_MouseWheelAsThrottle", s.MouseWheelAsThrottle},
        {"RTS_CB_KeysAsThrottle", s.KeysAsThrottle},
        {"RTS_CB_MouseActivatedLocos", s.MouseActivatedLocos},
        {"RTS_CB_VisualMarkOfActiveLoco", s.VisualMarkOfActiveLoco},
        {"RTS_CB_VehicleLabels2D", s.VehicleLabels2D},
        {"RTS_CB_MuteLocos", s.MuteLocos},
        {"RTS_CB_FitToScreen", s.FitToScreenAtStart},
        {"RTS_CB_RestorePosZoom", s.RestorePosZoom},
        {"RTS_CB_RestoreLayers", s.RestoreLayers},
        {"RTS_CB_WarnForBadTracks", s.WarnForBadTracks},
        {"RTS_CB_HandleMixedScaleTracks", s.HandleMixedScaleTracks},
        {"RTS_CB_HideTrackColorsAtPower", s.HideTrackColorsAtPower},
        {"RTS_CB_HighTaskPriority", s.HighTaskPriority},
        {"RTS_CB_BoostFrameRate", s.BoostFrameRate}};
    for (const auto &[name, on] : boxes)
        SimulationBox(name)->setChecked(on);
    RTS_RB_DigitalDisplay->setChecked(s.DigitalDisplay);
    RTS_RB_AnalogDisplay->setChecked(!s.DigitalDisplay);
    RTS_RB_MWAT_InController->setChecked(s.MouseWheelInControllerOnly);
    RTS_RB_MWAT_Always->setChecked(!s.MouseWheelInControllerOnly);
    RTS_RB_KAT_LowerGreater->setChecked(true);
    RTS_TB_SoundVolume->setValue(s.SoundVolume);
    RTS_P_SoundVolume_dntr_->setText(QString::number(s.SoundVolume));
    RTS_P_SoundVolume_dntr_->setFixedWidth(32);
    RTS_CB_VehicleGrouping->setCurrentIndex(s.VehicleGrouping);
    // The order must be that of SimulationColorPanels and of the matching array in
    // ControlsToSettings(). The loop runs by the number of panels, so there may be no more panels
    // than the six colours here.
    const TColor simulationColors[] = {s.TurnoutRoutes2DColor,   s.TurnoutRoutes3DColor, s.CoupledCouplers2DColor,
                                       s.CoupledCouplers3DColor, s.FreeCouplers2DColor,  s.FreeCouplers3DColor};
    for (int i = 0; i < SimulationColorPanels.size(); ++i)
        SimulationColorPanels[i]->SetColor(simulationColors[i]);

    // Every dependent-control rule once, after its box is set.
    CB_Sleepers->setEnabled(CB_Rails->isChecked());
    // The rules are called directly because toggled() is emitted only when a box really changes. A
    // box that already had the right state would otherwise leave its dependent controls as they
    // were.
    LabelClick();
    GridClick();
    ShowFlexTracksDimensionsClick();
    AutoSaveClick();
    BackupOnSaveClick();
    GravityClick();
    ShowTimerClick();
    MouseWheelAsThrottleClick();
    KeysAsThrottleClick();

    // Filled while Loading is still set, so that the list's own signals do not raise
    // ScalesChanged. In rolling stock mode the list is left alone.
    if (!(Hooks.RollingStockMode && Hooks.RollingStockMode()))
        FillScalesList();
    Loading = false;
}

void TForm_Settings::ControlsToSettings()
{
    TSettingsRec &s = Settings;
    // The unit is read first, as the limits of the grid step and the conversion of the radius
    // below use it from the record.
    s.UnitsMm = RB_mm->isChecked();
    s.ShowRails = CB_Rails->isChecked();
    // The tick is stored even when the box is disabled because the rails are off, so the choice
    // returns together with the rails. DrawSettings() treats the same box as off.
    s.ShowSleepers = CB_Sleepers->isChecked();
    s.ShowBorders = CB_Borders->isChecked();
    s.ShowSeparators = CB_Separators->isChecked();
    s.ShowAccessories = CB_Accessories->isChecked();
    s.ShowLabels = CB_Label->isChecked();
    s.ShowRoadbed = CB_Roadbed->isChecked();
    s.ShowCenters = CB_Centers->isChecked();
    s.DrawFont = CB_DrawFont->currentText().left(MaxDrawFontLength);
    s.ShowRulers = CB_Rulers->isChecked();
    s.ShowGrid = CB_Grid->isChecked();
    s.GridDots = RB_GridDots->isChecked();
    s.GridAlwaysOnTop = CB_GridAlwaysOnTop->isChecked();
    s.GridColor2D = P_2DGridColor_dntr_->Color();
    s.ScrollButtons = CB_ScrollButtons->isChecked();
    s.LabelsOverlappingAllowed = CB_LabelsOverlappingAllowed->isChecked();
    s.FontPercent = GetFontPercent();
    s.LabelContent = RB_Name->isChecked() ? 0 : RB_Number->isChecked() ? 1 : 2;

    s.ShowSeparators3D = CB_Separators3D_dntr_->isChecked();
    s.ShowSleepers3D = CB_Sleepers3D_dntr_->isChecked();
    s.InverseMovement3D = CB_InverseMovement3D->isChecked();
    s.ShowGrid3D = CB_Grid3D->isChecked();
    s.LayersIn3D = CB_LayersIn3D->isChecked();
    s.GridColor3D = P_GridColor_dntr_->Color();
    s.CameraPosition = uint8_t(LayoutImgCam->property("Tag").toInt());
    s.LightPosition = uint8_t(LayoutImgLt1->property("Tag").toInt());

    s.PartsListImage = CB_PartsListImage->isChecked();
    s.PartsListNumber = CB_PartsListNumber->isChecked();
    s.PartsListName = CB_PartsListName->isChecked();
    s.PartsListScale = CB_PartsListScale->isChecked();
    s.PartsListProducer = CB_PartsListProducer->isChecked();
    // A combo box with nothing selected has index -1; it is stored as 0, the first entry. The
    // other combo boxes read here with std::max follow the same rule.
    s.PartsListContents = std::max(0, CB_PartsListContents->currentIndex());
    s.PartsListGroupByLayers = CB_PartsListGroupByLayers->isChecked();
    s.LibSort = RB_SortByProducer->isChecked() ? 1 : RB_SortByScale->isChecked() ? 2 : 0;
    s.GradientsInPercent = RB_Percents->isChecked();
    s.ShowFlexTracksDimensions = CB_ShowFlexTracksDimensions->isChecked();
    s.FlexRadiusAngle = RB_FlexRadiusAngle->isChecked();
    s.ReducedFlexJoinTolerances = CB_ReducedFlexJoinTolerances->isChecked();
    s.FavSlots = UpDn_FavSlots->value();
    s.FavOrder = std::max(0, CB_FavOrder->currentIndex());
    s.ButtonAsName = RB_ButtonAsName_dntr_->isChecked();
    s.HighlightTPButtons = CB_HighlightTPButtons->isChecked();
    s.HighlightTPColor = P_HighlightTPColor_dntr_->Color();

    // An empty custom step takes the default step; the OK checks raised a too small one already.
    const TEditNumber step = ReadEditNumber(E_GridStep_dntr_->text());
    // The default for a missing number is put in before the limits are applied, so it has to keep
    // to them as well. The lower limit depends on the unit read above.
    s.GridStep = step.Value ? CheckedInt(*step.Value) : EmptyGridStep;
    s.GridStep = std::clamp(s.GridStep, s.UnitsMm ? MinGridStepMm : MinGridStepIn, MaxGridStep);

    s.FlexMinRadiusMode = uint8_t(std::max(0, CB_FlexMinRadius->currentIndex()));
    // The radius in millimetres: the stored one while its text is untouched, else the typed one.
    std::optional<double> radiusMm = ReadEditNumber(E_FlexMinRadius_dntr_->text()).Value;
    // Reading back a rounded text would shift the stored radius a little at every OK, above all in
    // inches. A newly typed radius is converted: 14 inches become 14 * 25.4 = 355.6 mm. An empty
    // edit gives no value at all and is passed on as such.
    if (radiusMm && Untouched(E_FlexMinRadius_dntr_))
        radiusMm = s.FlexMinRadius;
    else if (radiusMm && !s.UnitsMm)
        *radiusMm *= 25.4;
    const TFlexRadiusValue flex =
        FlexRadiusFromEdit(radiusMm, true,
                           CB_GlobalValueTakesPrecedence->isEnabled() && CB_GlobalValueTakesPrecedence->isChecked());
    s.FlexMinRadius = flex.Radius;
    s.GlobalValueTakesPrecedence = flex.GlobalValueTakesPrecedence;
    // Overrides the mode taken from the combo box above, so it must stay after that line.
    if (flex.ModeToLibrary)
        s.FlexMinRadiusMode = 0;
    // While the text is untouched nothing is assigned, and the record keeps its exact angle.
    if (!Untouched(E_FlexMinAngle_dntr_))
        s.FlexMinAngle = FlexMinAngleFromEdit(ReadEditNumber(E_FlexMinAngle_dntr_->text()).Value);

    s.AutoSave = CB_AutoSave->isChecked();
    s.AutoSaveTime = UD_AutoSaveTime->value();
    s.BackupOnSave = CB_BackupOnSave->isChecked();
    s.KeepOldBackups = CB_KeepOldBackups->isChecked();
    s.UndoSteps = UD_UndoSteps->value();
    s.Clear3DMemoryInBkg = CB_Clear3DMemoryInBkg->isChecked();
    // Unlike the sleepers, a disabled box is stored as off here, whatever its tick shows.
    s.AutoCheckForUpdates = CB_AutoCheckForUpdates->isEnabled() && CB_AutoCheckForUpdates->isChecked();

    s.Gravity = SimulationBox("RTS_CB_Gravity")->isChecked();
    s.NoCarBrakes = SimulationBox("RTS_CB_NoCarBrakes")->isChecked();
    s.FrictionInCurve = SimulationBox("RTS_CB_FrictionInCurve")->isChecked();
    s.DerailAtTrackEnd = SimulationBox("RTS_CB_DerailAtTrackEnd")->isChecked();
    s.DerailAtHighSpeedInCurve = SimulationBox("RTS_CB_DerailAtHighSpeedInCurve")->isChecked();
    s.CrashAtHighSpeedBumpering = SimulationBox("RTS_CB_CrashAtHighSpeedBumpering")->isChecked();
    s.CrashAtHighSpeedCoupling = SimulationBox("RTS_CB_CrashAtHighSpeedCoupling")->isChecked();
    s.DerailOnAbruptSlopes = SimulationBox("RTS_CB_DerailOnAbruptSlopes")->isChecked();
    s.AutoThrowSwitches = SimulationBox("RTS_CB_AutoThrowSwitches")->isChecked();
    // The record holds a number. Any value but 0 shows as ticked and comes back as 1, so a stored
    // 2 turns into 1 after OK.
    s.Inertia = SimulationBox("RTS_CB_Inertia")->isChecked() ? 1 : 0;
    s.ShowSpeedInRealScale = SimulationBox("RTS_CB_ShowSpeedInRealScale")->isChecked();
    s.ShowTimer = SimulationBox("RTS_CB_ShowTimer")->isChecked();
    s.AutoResetTimer = SimulationBox("RTS_CB_AutoResetTimer")->isChecked();
    s.MouseWheelAsThrottle = SimulationBox("RTS_CB_MouseWheelAsThrottle")->isChecked();
    s.KeysAsThrottle = SimulationBox("RTS_CB_KeysAsThrottle")->isChecked();
    s.MouseActivatedLocos = SimulationBox("RTS_CB_MouseActivatedLocos")->isChecked();
    s.VisualMarkOfActiveLoco = SimulationBox("RTS_CB_VisualMarkOfActiveLoco")->isChecked();
    s.VehicleLabels2D = SimulationBox("RTS_CB_VehicleLabels2D")->isChecked();
    s.MuteLocos = SimulationBox("RTS_CB_MuteLocos")->isChecked();
    s.FitToScreenAtStart = SimulationBox("RTS_CB_FitToScreen")->isChecked();
    s.RestorePosZoom = SimulationBox("RTS_CB_RestorePosZoom")->isChecked();
    s.RestoreLayers = SimulationBox("RTS_CB_RestoreLayers")->isChecked();
    s.WarnForBadTracks = SimulationBox("RTS_CB_WarnForBadTracks")->isChecked();
    s.HandleMixedScaleTracks = SimulationBox("RTS_CB_HandleMixedScaleTracks")->isChecked();
    s.HideTrackColorsAtPower = SimulationBox("RTS_CB_HideTrackColorsAtPower")->isChecked();
    s.HighTaskPriority = SimulationBox("RTS_CB_HighTaskPriority")->isChecked();
    s.BoostFrameRate = SimulationBox("RTS_CB_BoostFrameRate")->isChecked();
    s.DigitalDisplay = RTS_RB_DigitalDisplay->isChecked();
    s.MouseWheelInControllerOnly = RTS_RB_MWAT_InController->isChecked();
    s.SoundVolume = RTS_TB_SoundVolume->value();
    s.VehicleGrouping = std::max(0, RTS_CB_VehicleGrouping->currentIndex());
    // Pointers into the record, in the same order as the colours in SettingsToControls(), so that
    // each panel writes back to the field it was filled from.
    TColor *simulationColors[] = {&s.TurnoutRoutes2DColor,   &s.TurnoutRoutes3DColor, &s.CoupledCouplers2DColor,
                                  &s.CoupledCouplers3DColor, &s.FreeCouplers2DColor,  &s.FreeCouplers3DColor};
    for (int i = 0; i < SimulationColorPanels.size(); ++i)
        *simulationColors[i] = SimulationColorPanels[i]->Color();
}

// The unit comes from Settings and not from the preferences, so Settings must be up to date before
// this runs; Create() reads them first. The texts go through ShowValueText(), which lets
// ControlsToPreferences() tell an edited tolerance from one that was merely shown.
void TForm_Settings::PreferencesToControls()
{
    Loading = true;
    const TDefPrefsRec &p = Preferences;
    CB_BridgesAlwaysOnTop->setChecked(p.BridgesAlwaysOnTop);
    CB_TunnelsAlwaysAtBottom->setChecked(p.TunnelsAlwaysAtBottom);
    P_BaseboardColor_dntr_->SetColor(p.BaseboardColor3D);
    P_BackgroundColor_dntr_->SetColor(p.BackgroundColor3D);
    CB_Terrain3D->setChecked(p.Terrain3D);
    Terrain3DClick();
    // A stored quality above the highest one shows as the highest; without the limit the index
    // could lie outside the list.
    CB_RenderingQuality->setCurrentIndex(std::min<int>(p.RenderingQuality, MaxRenderingQuality));
    ShowValueText(E_TolDistance_dntr_, JoinDistanceEditText(p.JoinDistanceTolerance, Settings.UnitsMm));
    ShowValueText(E_TolAngle_dntr_, AngleEditText(p.JoinAngleTolerance));
    L_Unit3_dntr_->setText(Settings.UnitsMm ? QStringLiteral("mm") : QStringLiteral("in"));
    Loading = false;
}

void TForm_Settings::ControlsToPreferences()
{
    TDefPrefsRec &p = Preferences;
    p.BridgesAlwaysOnTop = CB_BridgesAlwaysOnTop->isChecked();
    p.TunnelsAlwaysAtBottom = CB_TunnelsAlwaysAtBottom->isChecked();
    p.BaseboardColor3D = P_BaseboardColor_dntr_->Color();
    p.BackgroundColor3D = P_BackgroundColor_dntr_->Color();
    p.Terrain3D = CB_Terrain3D->isChecked();
    // The limits come before the narrowing to a byte: an index of -1, nothing selected, becomes 0,
    // where a plain conversion would make it 255.
    p.RenderingQuality = uint8_t(std::clamp(CB_RenderingQuality->currentIndex(), 0, int(MaxRenderingQuality)));
    // An untouched tolerance keeps its stored value: the inch text is rounded to 3 decimals.
    if (!Untouched(E_TolDistance_dntr_))
        p.JoinDistanceTolerance = JoinDistanceFromEdit(ReadEditNumber(E_TolDistance_dntr_->text()).Value, Settings.UnitsMm);
    if (!Untouched(E_TolAngle_dntr_))
        p.JoinAngleTolerance = JoinAngleFromEdit(ReadEditNumber(E_TolAngle_dntr_->text()).Value);
}
