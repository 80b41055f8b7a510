/** @file settings_window_rules.cpp The settings window's routines and dependent-control rules, and what
 *  OK does in settings and plan-preferences mode: checks, copying, saving. */
#include "foundation/ui/settings_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScreen>
#include <QSet>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>

#include "foundation/message_box.h"
#include "foundation/numbers.h"
#include "foundation/plan_preferences.h"
#include "foundation/settings_edits.h"
#include "foundation/settings_rec.h"
#include "foundation/translation.h"
#include "foundation/ui/color_picker_window.h"
#include "foundation/ui/window_texts.h"
#include "platform/paths.h"

namespace SettingsWindowRulesImpl {

constexpr double MmPerInch = 25.4;

// Both lists need three entries: SelectGridStep loops over exactly three, and FillGridSteps picks
// one of them in a conditional expression, which keeps an array only when both have the same type.
// UnitClick also relies on the order, taking 100 for millimetres and 6 for inches.
const int MmGridSteps[] = {100, 500, 1000};
const int InchGridSteps[] = {5, 6, 12};

// The first "%s " of a pattern becomes a line break.
QString WithLineBreak(QString text)
{
    // The space after the mark goes too, so "A %s B" becomes "A ", a line break and "B". A text
    // without the mark comes back unchanged.
    const qsizetype at = text.indexOf(QStringLiteral("%s "));
    if (at >= 0)
        text.replace(at, 3, QStringLiteral("\n"));
    return text;
}

QString UnitText(bool unitsMm)
{
    return unitsMm ? QStringLiteral("mm") : QStringLiteral("in");
}

// The answer of a "save again?" box: true to try again, false to stop, nullopt to go on unsaved.
std::optional<bool> AskSaveAgain(const QString &key)
{
    const int answer = ShowMessageEx(Translate(key), TMsgDlgType::mtWarning, mbAbortRetryIgnore);
    if (answer == mrAbort)
        return false;
    if (answer == mrIgnore)
        return std::nullopt;
    // Each answer other than Abort and Ignore ends here, so the caller's loop saves again.
    return true;
}

// Saves with the Abort/Retry/Ignore loop. @return false after Abort
bool SaveWithRetry(const std::function<bool()> &save, const QString &key)
{
    // The save runs at least once, and no box appears if it succeeds. Ignore returns true just as
    // a success does, so a caller goes on with values that may exist only in memory.
    while (!save()) {
        const std::optional<bool> again = AskSaveAgain(key);
        if (!again)
            return true;
        if (!*again)
            return false;
    }
    return true;
}

} // namespace SettingsWindowRulesImpl

using namespace SettingsWindowRulesImpl;

// ---- routines -------------------------------------------------------------------------------------------

void TForm_Settings::ApplyLengthUnit()
{
    // The unit is read from Settings and not from the radio buttons, which is why ApplySettings
    // calls this after ControlsToSettings.
    ApplyUnitFactor();
    const QString unit = UnitText(Settings.UnitsMm);
    if (QWidget *corner = qobject_cast<QWidget *>(FindComponentByPath(QStringLiteral("Form_Main.P_Ruler_Corner")))) {
        SetTextProperty(corner, QStringLiteral("Caption"), unit);
        // Only the first word of the radio button's caption is used, so a caption like
        // "Millimetres (mm)" would give "Millimetres" in the tool tip.
        const QString radio = (Settings.UnitsMm ? RB_mm : RB_in)->text().section(QLatin1Char(' '), 0, 0);
        corner->setToolTip(radio + QLatin1Char(' ') + Translate(QStringLiteral("$ClickToChange")));
    }
}

// Each preset carries its step as item data. The custom entry carries 0 and must stay last,
// because other methods recognise it by the index count() - 1.
void TForm_Settings::FillGridSteps(bool unitsMm)
{
    // Clearing and refilling change the current index. Signals are held back so that no handler
    // runs on a half-filled list.
    const QSignalBlocker quiet(CB_GridStep_dntr_);
    CB_GridStep_dntr_->clear();
    for (int step : unitsMm ? MmGridSteps : InchGridSteps)
        CB_GridStep_dntr_->addItem(QString::number(step) + QLatin1Char(' ') + UnitText(unitsMm), step);
    CB_GridStep_dntr_->addItem(Translate(QStringLiteral("$CustomUnit")), 0);
}

// Picks the entry whose number equals the text of the step field, so both the field and the list
// must already be in the given unit. With millimetres "500" gives index 1, while "700" matches
// nothing and keeps the last index, the custom entry.
void TForm_Settings::SelectGridStep(bool unitsMm)
{
    int index = CB_GridStep_dntr_->count() - 1;
    for (int i = 0; i < 3; ++i)
        if (QString::number((unitsMm ? MmGridSteps : InchGridSteps)[i]) == E_GridStep_dntr_->text())
            index = i;
    {
        const QSignalBlocker quiet(CB_GridStep_dntr_);
        CB_GridStep_dntr_->setCurrentIndex(index);
    }
    // The index was set with signals blocked, so the field's text and visibility are brought up to
    // date by hand.
    GridStepChange();
}

// With convert the text in the field is recalculated, so that an unsaved entry survives a unit
// switch. Without it the value comes from the settings record.
void TForm_Settings::ShowFlexMinRadius(bool convert)
{
    const bool unitsMm = RB_mm->isChecked();
    if (convert) {
        // The typed text is in the unit just left.
        const TEditNumber typed = ReadEditNumber(E_FlexMinRadius_dntr_->text());
        if (typed.Value) {
            // After a switch to millimetres a typed 10 was inches and becomes 254 mm. After a
            // switch to inches the typed number is millimetres already, and FlexRadiusEditText
            // gets the target unit with it. Text that gives no number is left as typed.
            const double mm = unitsMm ? *typed.Value * MmPerInch : *typed.Value;
            E_FlexMinRadius_dntr_->setText(FlexRadiusEditText(float(mm), unitsMm));
        }
    } else {
        const QString text = FlexRadiusEditText(Settings.FlexMinRadius, unitsMm);
        E_FlexMinRadius_dntr_->setText(text);
        // Stored only when the text comes from the record. A unit conversion leaves the property
        // as it was, so it does not follow the field's new text.
        E_FlexMinRadius_dntr_->setProperty("kavroShownText", text);
    }
    L_Unit1_dntr_->setText(UnitText(unitsMm));
    L_Unit2_dntr_->setText(UnitText(unitsMm));
}

// With controls false the work goes to the free function of the same name; otherwise the defaults
// are put into the window's controls. The leading :: is required, since the plain name would find
// this method and hide the free one.
void TForm_Settings::SetFlexDefaults(bool controls)
{
    if (!controls) {
        ::SetFlexDefaults();
        return;
    }
    CB_FlexMinRadius->setCurrentIndex(0);
    // Index 0 means no minimum radius of the user's own, so this hides the radius field and
    // unticks the precedence box. False keeps the focus where it is.
    FlexMinRadiusChange(false);
    E_FlexMinAngle_dntr_->setText(QStringLiteral("2"));
    CB_ReducedFlexJoinTolerances->setChecked(true);
}

void TForm_Settings::SetToleranceDefaults(bool controls)
{
    if (!controls) {
        ::SetToleranceDefaults(Preferences);
        return;
    }
    // The text is made for the unit in Settings, not for the one ticked in the window.
    E_TolDistance_dntr_->setText(JoinDistanceEditText(2.0f, Settings.UnitsMm));
    E_TolAngle_dntr_->setText(QStringLiteral("2"));
}

void TForm_Settings::FillScalesList()
{
    // The old value is put back at the end instead of false, so a call made during a longer load
    // does not end that load's flag early.
    const bool wasLoading = Loading;
    Loading = true;
    CLB_ScalesList_dntr_->clear();
    QSet<QString> seen;
    const QStringList texts = Hooks.ScaleTexts ? Hooks.ScaleTexts() : QStringList();
    for (const QString &text : texts) {
        // Scales may share a text. Only the first is listed, because HiddenScales identifies a
        // scale by its text and two equal rows could contradict each other.
        if (seen.contains(text))
            continue;
        seen.insert(text);
        auto *item = new QListWidgetItem(text, CLB_ScalesList_dntr_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(HiddenScales.contains(text) ? Qt::Unchecked : Qt::Checked);
    }
    Loading = wasLoading;
}

void TForm_Settings::FillDrawFontList(const QString &fontName)
{
    CB_DrawFont->clear();
    CB_DrawFont->addItems(Hooks.FontNames ? Hooks.FontNames() : QFontDatabase::families());
    // The wanted font is tried first, then Arial, and only when both are missing is an entry added
    // at the top. The index is therefore valid even if the font list is empty.
    int index = CB_DrawFont->findText(fontName);
    if (index < 0)
        index = CB_DrawFont->findText(QStringLiteral("Arial"));
    if (index < 0) {
        // The label font is asked for by name: a name the list lacks is still the one to keep.
        CB_DrawFont->insertItem(0, fontName.isEmpty() ? QStringLiteral("Arial") : fontName);
        index = 0;
    }
    CB_DrawFont->setCurrentIndex(index);
}

// Looks only for the sizes that differ from normal, so 100 is the answer both for a normal size
// and when no button is checked. If several were checked, the largest would win because the sizes
// run downwards.
int32_t TForm_Settings::GetFontPercent() const
{
    for (int percent : {300, 200, 150, 125, 75})
        for (QToolButton *b : FontSizeButtons)
            if (b->isChecked() && b->property("Tag").toInt() == percent)
                return percent;
    return 100;
}

void TForm_Settings::ShowCameraPosition()
{
    // The layout image's tag holds the chosen position. Only the matching button is switched on
    // here; the others are not switched off by this loop.
    const int tag = LayoutImgCam->property("Tag").toInt();
    for (QToolButton *b : std::as_const(CameraButtons))
        if (b->property("Tag").toInt() == tag)
            b->setChecked(true);
}

void TForm_Settings::ShowLightPosition()
{
    const int tag = LayoutImgLt1->property("Tag").toInt();
    for (QToolButton *b : std::as_const(LightButtons))
        if (b->property("Tag").toInt() == tag)
            b->setChecked(true);
}

void TForm_Settings::BoldLabelsWithTag(int tag)
{
    // A label without a "Tag" property reads as 0, so calling this with tag 0 would also embolden
    // the untagged labels.
    for (QLabel *label : findChildren<QLabel *>())
        if (label->property("Tag").toInt() == tag) {
            QFont font = label->font();
            font.setBold(true);
            label->setFont(font);
        }
}

void TForm_Settings::NarrowSimulationPanels()
{
    // The simulation section is the only one with a vertical scroll bar: its rows leave room for it.
    if (QWidget *panel = Section(QStringLiteral("TS_RTS_dntr_"))) {
        QMargins margins = panel->contentsMargins();
        // The width is added to the current margin, not set from a fixed base, so each further
        // call would narrow the panel again.
        margins.setRight(margins.right() + style()->pixelMetric(QStyle::PM_ScrollBarExtent));
        panel->setContentsMargins(margins);
    }
}

void TForm_Settings::ApplyPickedColor(TColor color)
{
    // ColorPanel is the panel SimulationColorClick remembered when it opened the pop-up. Without
    // one there is nowhere to put the answer.
    if (!ColorPanel)
        return;
    // clNone asks for the default colour, which depends on the panel: lime for the turnout route
    // panels and gray for the others.
    if (color == clNone)
        color = ColorPanel->objectName().startsWith(QLatin1String("RTS_P_TurnoutRoute")) ? clLime : clGray;
    ColorPanel->SetColor(color);
}

// ---- dependent-control rules ------------------------------------------------------------------------------

// Rails and centre lines exclude each other, and at least one of rails, outlines and centre lines stays on.
void TForm_Settings::RailLinesClick(QCheckBox *clicked, QCheckBox *excluded, QCheckBox *fallback)
{
    // Two cases are handled. Ticking rails while centre lines are on switches the centre lines
    // off. Unticking rails when outlines and centre lines are off too would leave nothing drawn,
    // so the fallback is ticked.
    if (clicked->isChecked() && excluded->isChecked())
        excluded->setChecked(false);
    else if (!CB_Rails->isChecked() && !CB_Borders->isChecked() && !CB_Centers->isChecked())
        fallback->setChecked(true);
    // This comes last because the fallback may just have ticked the rails again, and sleepers can
    // only be chosen with rails.
    CB_Sleepers->setEnabled(CB_Rails->isChecked());
}

void TForm_Settings::RailsClick()
{
    // The fallback is the outlines, not the rails, so that the box just unticked stays off.
    RailLinesClick(CB_Rails, CB_Centers, CB_Borders);
}

void TForm_Settings::BordersClick()
{
    // Outlines go with either of the other two, so nothing is excluded here. Only the rule that
    // one must stay on applies, and rails step in, which makes the sleepers available again.
    if (!CB_Rails->isChecked() && !CB_Borders->isChecked() && !CB_Centers->isChecked()) {
        CB_Rails->setChecked(true);
        CB_Sleepers->setEnabled(true);
    }
}

void TForm_Settings::CentersClick()
{
    RailLinesClick(CB_Centers, CB_Rails, CB_Rails);
}

void TForm_Settings::LabelClick()
{
    const bool on = CB_Label->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{Label1, CB_DrawFont, RB_Name, RB_Number, RB_Slope,
                                                       CB_LabelsOverlappingAllowed})
        w->setEnabled(on);
    for (QToolButton *b : std::as_const(FontSizeButtons))
        b->setEnabled(on);
}

void TForm_Settings::GridClick()
{
    const bool on = CB_Grid->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{RB_GridDots, RB_GridLines, L_2DLinesColor_dntr_,
                                                       CB_GridAlwaysOnTop, P_2DGridColor_dntr_,
                                                       SB_Reset2DGridColor_dntr_})
        w->setEnabled(on);
}

void TForm_Settings::Terrain3DClick()
{
    // A ticked box that is disabled counts as off, so the quality choice is greyed out with it.
    const bool on = CB_Terrain3D->isEnabled() && CB_Terrain3D->isChecked();
    CB_RenderingQuality->setEnabled(on);
    L_RenderingQuality->setEnabled(on);
}

void TForm_Settings::FlexMinRadiusChange(bool fromCombo)
{
    if (CB_FlexMinRadius->currentIndex() == 1) {
        // A zero stands for no limit set, so the field opens empty for typing when the user
        // chooses an own value.
        if (E_FlexMinRadius_dntr_->text() == QLatin1String("0"))
            E_FlexMinRadius_dntr_->clear();
        E_FlexMinRadius_dntr_->show();
        L_Unit2_dntr_->show();
        CB_GlobalValueTakesPrecedence->setEnabled(true);
        {
            // Set from the record without running the click rule and its question.
            const QSignalBlocker quiet(CB_GlobalValueTakesPrecedence);
            CB_GlobalValueTakesPrecedence->setChecked(Settings.GlobalValueTakesPrecedence);
        }
        if (fromCombo)
            E_FlexMinRadius_dntr_->setFocus();
    } else {
        E_FlexMinRadius_dntr_->hide();
        L_Unit2_dntr_->hide();
        // Without an own radius there is nothing that could take precedence, so the tick is
        // removed as well as the box being disabled.
        CB_GlobalValueTakesPrecedence->setChecked(false);
        CB_GlobalValueTakesPrecedence->setEnabled(false);
    }
}

void TForm_Settings::GlobalValueTakesPrecedenceClick(bool ticked)
{
    // Boxes are also set while the window is being filled. Until it is visible, such changes must
    // not raise the question or write to Settings.
    if (!isVisible())
        return;
    if (ticked) {
        const QString question = Translate(QStringLiteral("$ForceFlexMinimumRadiusWarning")) +
                                 QStringLiteral("\n\n") + Translate(QStringLiteral("$ContinueQuestion"));
        // Cancel and No count alike: only Yes keeps the tick. An accepted tick is not written to
        // the record here.
        if (ShowMessageEx(question, TMsgDlgType::mtWarning, mbYesNoCancel) != mrYes)
            CB_GlobalValueTakesPrecedence->setChecked(false);
    } else {
        // Unticking needs no question and goes into the record at once, so FlexMinRadiusChange,
        // which restores the box from there, does not bring the tick back.
        Settings.GlobalValueTakesPrecedence = false;
    }
}

void TForm_Settings::ShowFlexTracksDimensionsClick()
{
    const bool on = CB_ShowFlexTracksDimensions->isEnabled() && CB_ShowFlexTracksDimensions->isChecked();
    L_FlexCurvedDimensions->setEnabled(on);
    RB_FlexRadiusAngle->setEnabled(on);
    RB_FlexLengthAngle->setEnabled(on);
    // Set on each call without comparing states, so ticking and unticking again still counts as a
    // change.
    FlexDimsChanged = true;
}

void TForm_Settings::UnitClick()
{
    UnitsChanged = true;
    const bool unitsMm = RB_mm->isChecked();
    // The radio buttons already show the new unit at this point, while the radius field still
    // holds a number in the old one, hence the conversion.
    ShowFlexMinRadius(true);
    FillGridSteps(unitsMm);
    {
        const QSignalBlocker quiet(CB_GridStep_dntr_);
        // A unit switch starts from 100 mm or 6 in. An earlier grid step, custom or not, is
        // replaced and not converted.
        CB_GridStep_dntr_->setCurrentIndex(unitsMm ? 0 : 1);
    }
    L_Unit_dntr_->setText(UnitText(unitsMm));
    GridStepChange();
}

void TForm_Settings::GridStepChange()
{
    const bool custom = CB_GridStep_dntr_->currentIndex() == CB_GridStep_dntr_->count() - 1;
    // A preset is written to the field even though the field is hidden, so its text follows the
    // list. Choosing 500 and then the custom entry opens the field with 500 in it.
    if (!custom)
        E_GridStep_dntr_->setText(QString::number(CB_GridStep_dntr_->currentData().toInt()));
    E_GridStep_dntr_->setVisible(custom);
    L_Unit_dntr_->setVisible(custom);
}

void TForm_Settings::FontSizeClick()
{
    for (QToolButton *b : std::as_const(FontSizeButtons)) {
        QFont font = b->font();
        font.setBold(b->isChecked());
        b->setFont(font);
    }
}

void TForm_Settings::AutoSaveClick()
{
    const bool on = CB_AutoSave->isChecked();
    UD_AutoSaveTime->setEnabled(on);
    L_Minutes->setEnabled(on);
}

void TForm_Settings::BackupOnSaveClick()
{
    CB_KeepOldBackups->setEnabled(CB_BackupOnSave->isChecked());
}

void TForm_Settings::GravityClick()
{
    QCheckBox *gravity = SimulationBox("RTS_CB_Gravity");
    QCheckBox *noBrakes = SimulationBox("RTS_CB_NoCarBrakes");
    // The tick is cleared before the box is disabled, because the user could not remove it
    // afterwards.
    if (!gravity->isChecked())
        noBrakes->setChecked(false);
    noBrakes->setEnabled(gravity->isChecked());
}

void TForm_Settings::ShowTimerClick()
{
    SimulationBox("RTS_CB_AutoResetTimer")->setEnabled(SimulationBox("RTS_CB_ShowTimer")->isChecked());
}

void TForm_Settings::MouseWheelAsThrottleClick()
{
    const bool on = SimulationBox("RTS_CB_MouseWheelAsThrottle")->isChecked();
    RTS_RB_MWAT_InController->setEnabled(on);
    RTS_RB_MWAT_Always->setEnabled(on);
}

void TForm_Settings::KeysAsThrottleClick()
{
    RTS_RB_KAT_LowerGreater->setEnabled(SimulationBox("RTS_CB_KeysAsThrottle")->isChecked());
    // The state is read back from the button, not from the tick, so the picture also stays hidden
    // while a disabled parent disables the button.
    I_ThrottleKeys1->setVisible(RTS_RB_KAT_LowerGreater->isEnabled());
}

void TForm_Settings::HandleMixedScaleTracksClick(bool ticked)
{
    if (ticked)
        return;
    const QString question = Translate(QStringLiteral("$RTS_TurnOffMixedScalesWarning")) + QStringLiteral("\n\n") +
                             Translate(QStringLiteral("$ContinueQuestion"));
    // Refusing ticks the box again. Should that bring another call, it arrives with ticked true
    // and returns at once, so the question is not repeated.
    if (ShowMessageEx(question, TMsgDlgType::mtWarning, mbYesNoCancel) != mrYes)
        SimulationBox("RTS_CB_HandleMixedScaleTracks")->setChecked(true);
}

void TForm_Settings::RestoreRemindersClick()
{
    const QString file = ReminderFileName();
    // A missing file counts as success. If removal fails, the method leaves before the list in
    // memory is cleared, so file and list still agree.
    if (QFile::exists(file) && !QFile::remove(file)) {
        ShowMessageEx(Translate(QStringLiteral("$RemindersCantBeRestored")), TMsgDlgType::mtError, mbOKOnly);
        return;
    }
    ReminderList().clear();
    B_RestoreReminders->setEnabled(false);
    ShowMessageEx(Translate(QStringLiteral("$AllRemindersRestored")), TMsgDlgType::mtInformation, mbOKOnly);
}

void TForm_Settings::ChooseColor(TColorPanel *panel)
{
    if (!panel->isEnabled())
        return;
    // Stands for no choice. The dialog leaves it so after Cancel, and a ColorChooser that returns
    // -1 also leaves the panel unchanged.
    TColor chosen = -1;
    if (ColorChooser) {
        chosen = ColorChooser(panel->Color());
    } else {
        // TColor keeps red in the lowest byte, then green, then blue, so the bytes are taken apart
        // here and joined again below. Red 255, green 128 and blue 0 give 255 + 128 * 256 = 33023.
        ColDlg->setCurrentColor(QColor(panel->Color() & 0xFF, (panel->Color() >> 8) & 0xFF, (panel->Color() >> 16) & 0xFF));
        if (ColDlg->exec() == QDialog::Accepted) {
            const QColor c = ColDlg->selectedColor();
            chosen = TColor(c.red() | (c.green() << 8) | (c.blue() << 16));
        }
    }
    if (chosen != -1)
        panel->SetColor(chosen);
}

void TForm_Settings::SimulationColorClick(TColorPanel *panel)
{
    const QString name = panel->objectName();
    // These two colours are locked by the enabled state of the 3D box, not by its tick.
    if ((name == QLatin1String("RTS_P_FreeCouplers3D_dntr_") || name == QLatin1String("RTS_P_CoupledCouplers3D_dntr_")) &&
        !CB_Terrain3D->isEnabled()) {
        ShowMessageEx(Translate(QStringLiteral("$CannotChangeSettingIn3D")), TMsgDlgType::mtInformation, mbOKOnly);
        return;
    }
    // Must be set before the pop-up is shown, since both ApplyPickedColor and the event filter
    // look here for the panel being edited.
    ColorPanel = panel;
    TForm_ColorDlg *picker = ColorPicker();
    picker->MarkColor(panel->Color());
    // The pop-up's full colour dialog starts from the panel's colour too.
    SelectedColor = panel->Color();
    // Just below the panel, or above it when the pop-up would leave the screen.
    QPoint at = panel->mapToGlobal(QPoint(0, panel->height()));
    if (const QScreen *screen = panel->screen()) {
        const QRect area = screen->availableGeometry();
        // With the screen ending at 1079, a panel from 880 to 900 and a pop-up 200 high, 900 + 200
        // is too far down, so the pop-up starts at 880 - 200 = 680.
        if (at.y() + picker->height() > area.bottom())
            at.setY(panel->mapToGlobal(QPoint(0, 0)).y() - picker->height());
    }
    picker->move(at);
    // Shown without waiting: its answer comes through ApplyPickedColor.
    picker->Tag = TColorPickerTag::SettingsPanel;
    picker->show();
}

TForm_ColorDlg *TForm_Settings::ColorPicker()
{
    // The program's one pop-up when the main window made it; else one of this window's own.
    auto *picker = qobject_cast<TForm_ColorDlg *>(FindComponentByPath(QStringLiteral("Form_ColorDlg")));
    if (!picker)
        picker = findChild<TForm_ColorDlg *>(QStringLiteral("Form_ColorDlg"), Qt::FindDirectChildrenOnly);
    if (!picker)
        picker = new TForm_ColorDlg(this);
    // The same pop-up is normally found on each call. Remembering it prevents a second connection,
    // which would deliver each answer twice.
    if (picker != WiredPicker) {
        WiredPicker = picker;
        connect(picker, &TForm_ColorDlg::ColorPicked, this, [this](int tag, TColor color) {
            // The pop-up can be shared with other windows, so an answer is taken only if its tag
            // says this window asked.
            if (tag == TColorPickerTag::SettingsPanel)
                ApplyPickedColor(color);
        });
        picker->installEventFilter(this);
    }
    return picker;
}

// While the pop-up is open the window system hands it every click. The second click of a double click on
// the panel that opened it is that panel's double click: the pop-up goes without telling anyone, and the
// press is not handed on to the panel, where it would open the pop-up again.
bool TForm_Settings::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == WiredPicker && ColorPanel && WiredPicker->Tag == TColorPickerTag::SettingsPanel &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // The event's own position is relative to the pop-up, so the screen position is used to
        // find out whether the click lies on the panel.
        const QPoint onPanel = ColorPanel->mapFromGlobal(mouse->globalPosition().toPoint());
        if (ColorPanel->rect().contains(onPanel) && ColorPanel->SecondPressOfDoubleClick(*mouse)) {
            TForm_ColorDlg *picker = WiredPicker;
            // Cleared before closing, so an answer sent while the pop-up closes is not taken as a
            // colour for the panel.
            picker->Tag = TColorPickerTag::Nobody;
            picker->setAttribute(Qt::WA_NoMouseReplay);
            picker->close();
            // The attribute is meant for this one closing. The pop-up is used again, and other
            // clicks outside it should be passed on as usual.
            picker->setAttribute(Qt::WA_NoMouseReplay, false);
            SimulationColorDoubleClick(ColorPanel);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TForm_Settings::SimulationColorDoubleClick(TColorPanel *panel)
{
    // A pop-up the first click opened goes unanswered: the twin's colour is the answer instead.
    if (WiredPicker && WiredPicker->isVisible()) {
        // After the event filter the pop-up is already closed and this is skipped. It matters when
        // the double click reaches the panel directly.
        WiredPicker->Tag = TColorPickerTag::Nobody;
        WiredPicker->close();
    }
    // Panels come in pairs, the 2D panel first: the twin is the other of the pair.
    const int index = int(SimulationColorPanels.indexOf(panel));
    // indexOf gives -1 for a panel outside the list, which would not be a usable index.
    if (index < 0)
        return;
    // Flipping the lowest bit swaps the members of a pair: 0 and 1, 2 and 3, so 5 leads to 4. The
    // list must therefore hold whole pairs in order.
    panel->SetColor(SimulationColorPanels.at(index ^ 1)->Color());
}

// ---- OK ---------------------------------------------------------------------------------------------------

bool TForm_Settings::RefuseEdit(QLineEdit *edit, QLabel *caption, QWidget *section)
{
    // The section comes to the front first, because a field on a hidden page could not take the
    // focus below.
    ShowSection(section);
    // A caption like "Grid step:" loses its colon so that it reads well inside the message.
    const QString name = caption ? caption->text().trimmed().remove(QRegularExpression(QStringLiteral(":$")))
                                 : edit->objectName();
    ShowMessageEx(TranslateFormat(QStringLiteral("$eInvalidValue"), {name}), TMsgDlgType::mtError, mbOKOnly);
    edit->setFocus();
    edit->selectAll();
    // The fixed false lets the validating methods refuse and return in one statement.
    return false;
}

bool TForm_Settings::ValidateEdits()
{
    const struct {
        QLineEdit *Edit;
        QLabel *Caption;
        const char *Section;
        bool Used;
    } edits[] = {
        {E_GridStep_dntr_, L_GridStep, "TS_Dimensions", CB_GridStep_dntr_->currentIndex() == CB_GridStep_dntr_->count() - 1},
        {E_FlexMinRadius_dntr_, L_FlexMinRadius, "TS_Edit", CB_FlexMinRadius->currentIndex() == 1},
        {E_FlexMinAngle_dntr_, L_FlexMinAngle, "TS_Edit", true},
    };
    for (const auto &e : edits) {
        const TEditNumber number = ReadEditNumber(e.Edit->text());
        // A grid step is a whole number of at most four digits.
        const bool badStep = e.Edit == E_GridStep_dntr_ && number.Value &&
                             (*number.Value != std::floor(*number.Value) || *number.Value > MaxGridStep ||
                              *number.Value < 0);
        // Fields not in use are skipped, so leftover text in a hidden one cannot block OK. A step
        // of 12.5 is refused here because its floor is 12; steps that are too small are left to
        // ApplySettings.
        if (e.Used && (number.Refused() || badStep))
            return RefuseEdit(e.Edit, e.Caption, Section(QString::fromLatin1(e.Section)));
    }
    return true;
}

bool TForm_Settings::ValidatePreferenceEdits()
{
    for (const auto &[edit, caption] : {std::pair{E_TolDistance_dntr_, L_TolDistance}, std::pair{E_TolAngle_dntr_, L_TolAngle}})
        if (ReadEditNumber(edit->text()).Refused())
            return RefuseEdit(edit, caption, Section(QStringLiteral("PR_Edit_dntr_")));
    return true;
}

bool TForm_Settings::ApplySettings()
{
    const bool rollingStock = Hooks.RollingStockMode && Hooks.RollingStockMode();
    // The checks and questions come before ControlsToSettings, so refusing one of them leaves the
    // window's values uncopied and the window open for correction.
    if (!ValidateEdits())
        return false;

    // Fewer undo steps clear the plan's history, after asking.
    if (UD_UndoSteps->value() < Settings.UndoSteps && Hooks.PlanHasUndoHistory && Hooks.PlanHasUndoHistory()) {
        const QString text = WithLineBreak(Translate(QStringLiteral("$wClearingUndoMemory")));
        if (ShowMessageEx(text, TMsgDlgType::mtWarning, mbOKCancel) != mrOk) {
            // The old depth goes back into the box, so pressing OK again does not repeat the
            // question.
            UD_UndoSteps->setValue(Settings.UndoSteps);
            ShowSection(QStringLiteral("TS_Memory"));
            return false;
        }
        if (Hooks.ClearUndoHistory)
            Hooks.ClearUndoHistory();
    }
    const int32_t depth = UD_UndoSteps->value();

    // An empty custom step takes the default one, and a too small one is raised after a confirmation.
    const bool unitsMm = RB_mm->isChecked();
    if (CB_GridStep_dntr_->currentIndex() == CB_GridStep_dntr_->count() - 1) {
        const TEditNumber step = ReadEditNumber(E_GridStep_dntr_->text());
        if (step.Empty)
            E_GridStep_dntr_->setText(QString::number(EmptyGridStep));
        // The field is read again because an empty one has just received the default.
        const int32_t typed = CheckedInt(ReadEditNumber(E_GridStep_dntr_->text()).Value.value_or(EmptyGridStep));
        if (const std::optional<int32_t> raised = RaisedGridStep(typed, unitsMm)) {
            // The raised step is written before the question, so the user sees it in the field and
            // finds it there after Cancel.
            E_GridStep_dntr_->setText(QString::number(*raised));
            const QString shown = QString::number(*raised) + (unitsMm ? QStringLiteral("mm") : QStringLiteral("\""));
            if (ShowMessageEx(TranslateFormat(QStringLiteral("$CustomUnitTooSmall"), {shown}),
                              TMsgDlgType::mtConfirmation, mbOKCancel) != mrOk) {
                ShowSection(QStringLiteral("TS_Dimensions"));
                return false;
            }
        }
    }

    if (!rollingStock && CLB_ScalesList_dntr_->count() > 0) {
        bool anyTicked = false;
        for (int i = 0; i < CLB_ScalesList_dntr_->count(); ++i)
            anyTicked = anyTicked || CLB_ScalesList_dntr_->item(i)->checkState() == Qt::Checked;
        if (!anyTicked) {
            const TMsgDlgButtons buttons = ButtonBit(TMsgDlgBtn::mbRetry) | ButtonBit(TMsgDlgBtn::mbIgnore) |
                                           ButtonBit(TMsgDlgBtn::mbAll);
            const int answer = ShowMessageEx(Translate(QStringLiteral("$NoSelectedScales")), TMsgDlgType::mtWarning, buttons);
            // All ticks every scale and goes on, Ignore goes on with every scale hidden, and other
            // answers return to the list.
            if (answer == mrAll) {
                for (int i = 0; i < CLB_ScalesList_dntr_->count(); ++i)
                    CLB_ScalesList_dntr_->item(i)->setCheckState(Qt::Checked);
                ScalesChanged = true;
            } else if (answer != mrIgnore) {
                ShowSection(QStringLiteral("TS_TracksPanel"));
                return false;
            }
        }
    }

    // This has to stand before ControlsToSettings: the comparison needs the old depth still in the
    // record.
    if (depth != Settings.UndoSteps && Hooks.SetUndoDepth)
        Hooks.SetUndoDepth(depth);
    ControlsToSettings();
    if (!rollingStock) {
        // The list is rebuilt from the unticked rows. In rolling stock mode the scales are not
        // touched, so the earlier hidden ones remain.
        HiddenScales.clear();
        for (int i = 0; i < CLB_ScalesList_dntr_->count(); ++i)
            if (CLB_ScalesList_dntr_->item(i)->checkState() != Qt::Checked)
                HiddenScales.append(CLB_ScalesList_dntr_->item(i)->text());
    }
    if (!SaveWithRetry([rollingStock] { return SaveSettings(!rollingStock); }, QStringLiteral("$еCannotSaveSettings")))
        return false;
    // Also reached after Ignore, so the running program takes the new unit even when the settings
    // could not be written.
    ApplyLengthUnit();
    return true;
}

bool TForm_Settings::ApplyPreferences()
{
    if (!ValidatePreferenceEdits())
        return false;
    ControlsToPreferences();
    // The preferences are copied in either case; the box only decides whether they are also saved
    // as the default for later plans.
    if (CB_MakePreferencesDefault->isChecked() &&
        !SaveWithRetry([this] { return SavePreferences(Preferences); }, QStringLiteral("$еCannotSavePreferences")))
        return false;
    return true;
}

bool TForm_Settings::ScaleTicksChanged() const
{
    return ScalesChanged;
}

TForm_Settings *SettingsWindow()
{
    return qobject_cast<TForm_Settings *>(FindComponentByPath(QStringLiteral("Form_Settings")));
}

TForm_Settings *BuiltSettingsWindow()
{
    return qobject_cast<TForm_Settings *>(FindLiveComponentByPath(QStringLiteral("Form_Settings")));
}

void PrepareSettingsWindow(TForm_Settings &form, const QString &caption, int clientHeight)
{
    // The height is set first because the centring below uses it. A 600 by 400 window on a 1920 by
    // 1040 area, whose centre is 959, 519, lands at 659, 319.
    form.resize(form.width(), clientHeight);
    if (const QScreen *screen = form.screen()) {
        const QRect area = screen->availableGeometry();
        form.move(area.center() - QPoint(form.width() / 2, form.height() / 2));
    }
    form.setWindowTitle(caption);
}
