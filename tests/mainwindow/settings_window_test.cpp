/** @file settings_window_test.cpp The settings window: a change on every section survives OK, a save and a
 *  load; Cancel changes nothing; empty and refused edits; the dependent-control rules; the choices that
 *  share a section stay apart; the section list; a picture of every section. */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <vector>

#include "foundation/plan_preferences.h"
#include "foundation/settings_edits.h"
#include "foundation/settings_rec.h"
#include "foundation/translation.h"
#include "foundation/ui/color_picker_window.h"
#include "foundation/ui/settings_window.h"
#include "foundation/ui/window_texts.h"
#include "mainwindow/plan_paint.h"
#include "tests/scripted_message_box.h"
#include "tests/test_support.h"

namespace SettingsWindowTest {

class TSettingsWindowTest : public ::testing::Test {
protected:
    // Declared before Form, since members are destroyed in reverse order and the folder has to
    // outlive the window that was given its path.
    QTemporaryDir Dir;
    // Records each message in Shown and gives the answer queued with Answer(). Tests that expect
    // no question check that Shown is empty.
    KavroTest::TScriptedMessageBox Box;
    std::unique_ptr<TForm_Settings> Form;

    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        // Comes before the window is built. The tests compare against a default-constructed record
        // with a few fields changed, so a value left by an earlier test would make them fail.
        ResetSettings();
        ResetPlanPreferences();
        Form = std::make_unique<TForm_Settings>(Dir.path());
        TSettingsWindowHooks hooks;
        // Two scales are enough to hide one and leave the other ticked: item 0 is H0 and item 1 is
        // N.
        hooks.ScaleTexts = [] { return QStringList{QStringLiteral("H0 - 1:87"), QStringLiteral("N - 1:160")}; };
        Form->SetHooks(hooks);
    }
    void TearDown() override
    {
        // The window goes first, while the globals it works on still stand. The file names are
        // cleared last, because they belong to this test's folder, which is about to be deleted.
        Form.reset();
        ResetSettings();
        ResetPlanPreferences();
        SettingsFileName.clear();
        PreferencesFileName.clear();
        HiddenScalesFileName.clear();
    }
    /** Opens the window in settings mode on a section, as the settings command does. */
    void OpenSettings(const QString &section = QStringLiteral("TS_2DView"))
    {
        // The list is filled before a section is chosen, so that the chosen section has a row to
        // select. Handling the pending events after show() lets the showing and the layout finish
        // before a test touches a control.
        Form->FillSectionList();
        Form->ShowSection(section);
        Form->show();
        QApplication::processEvents();
    }
    /** Opens the window as the plan preferences window. */
    void OpenPreferences()
    {
        // A caller that is set marks the preferences mode, and closing the window clears it again,
        // which CancelChangesNothing checks. The window stands in as its own caller, so no second
        // window is needed. It is set before show(), so the window opens in the right mode.
        Form->PreferencesCaller = Form.get();
        Form->ShowSections({QStringLiteral("PR_2DView_dntr_"), QStringLiteral("PR_3DView_dntr_"), QStringLiteral("PR_Edit_dntr_")});
        Form->ShowSection(QStringLiteral("PR_2DView_dntr_"));
        Form->CB_MakePreferencesDefault->show();
        Form->show();
        QApplication::processEvents();
    }
    // Both halves are needed: a hidden window could have been cancelled, and an Accepted result
    // could be left from an earlier closing while the window is open again after a refused OK.
    bool Accepted() const { return !Form->isVisible() && Form->result() == QDialog::Accepted; }
};

// At its first showing the window underlines the two notices of the plan preferences and makes every label
// that carries tag 100 bold. The tag alone marks such a label, wherever on the window it lies, so the
// window walks all its labels to find them.
TEST_F(TSettingsWindowTest, FirstShowingUnderlinesTheNoticesAndBoldsTaggedLabels)
{
    // Set before the first showing, because that is when the window looks for the tag. L_TolAngle
    // stays untagged and serves as the counterexample below.
    Form->L_TolDistance->setProperty("Tag", 100);
    ASSERT_FALSE(Form->L_TolDistance->font().bold());
    OpenSettings();
    for (const QLabel *notice : {Form->L_Notice_DRELM_V1, Form->L_Notice_DRELM_V1_dntr_}) {
        ASSERT_NE(notice, nullptr);
        EXPECT_TRUE(notice->font().underline()) << notice->objectName().toStdString();
    }
    EXPECT_TRUE(Form->L_TolDistance->font().bold());
    EXPECT_FALSE(Form->L_TolAngle->font().bold());
}

TEST_F(TSettingsWindowTest, OneChangeOnEverySectionSurvivesOkSaveAndLoad)
{
    OpenSettings();
    // Clicks are used instead of setChecked() for the boxes and buttons, so that handlers tied to
    // the clicked signal run as they do for a user.
    Form->CB_Roadbed->click();                               // 2D view
    Form->CB_InverseMovement3D->click();                     // 3D view
    Form->findChild<QToolButton *>(QStringLiteral("SB_LightTL"))->click();
    Form->E_FlexMinAngle_dntr_->setText(QStringLiteral("3.5")); // editing
    Form->UD_AutoSaveTime->setValue(20);                     // saving
    Form->UD_UndoSteps->setValue(80);                        // memory
    Form->RB_SortByScale->click();                           // track panel
    // Row 1 is "N - 1:160" from the fixture's hook, so this is the one scale that HiddenScales has
    // to hold afterwards.
    Form->CLB_ScalesList_dntr_->item(1)->setCheckState(Qt::Unchecked);
    Form->RB_mm->click();                                    // dimensions: unit and its grid step
    Form->CB_PartsListScale->click();                        // parts list
    Form->CB_AutoCheckForUpdates->click();                   // updates
    Form->SimulationBox("RTS_CB_Gravity")->click();          // simulation
    Form->RTS_TB_SoundVolume->setValue(35);
    Form->B_OK->click();
    ASSERT_TRUE(Accepted());

    // Starts from the defaults and changes just the fields touched above. Comparing whole records
    // therefore also catches a control that writes into a field of another section.
    TSettingsRec expected;
    expected.ShowRoadbed = true;
    expected.InverseMovement3D = true;
    expected.LightPosition = 0;
    expected.FlexMinAngle = 3.5f;
    expected.AutoSaveTime = 20;
    expected.UndoSteps = 80;
    expected.LibSort = 2;
    expected.UnitsMm = true;
    // No grid control was touched. Clicking RB_mm alone replaces the default 6 inch step by 100
    // mm, which SwitchingTheUnitConvertsTheRadiusAndTheGridSteps follows in detail.
    expected.GridStep = 100;
    expected.PartsListScale = false;
    expected.AutoCheckForUpdates = false;
    expected.Gravity = true;
    expected.SoundVolume = 35;
    expected.DrawFont = Settings.DrawFont; // the installed families decide the label font shown
    EXPECT_EQ(Settings, expected);
    EXPECT_EQ(HiddenScales, QStringList{QStringLiteral("N - 1:160")});
    // OK also applies the chosen unit to the global factor, which is 1 for millimetres.
    EXPECT_FLOAT_EQ(UnitFactor, 1.0f);

    // The accepted record is kept and the globals are wiped before loading. Without the wipe the
    // comparison would pass even if LoadSettings read nothing. HiddenScales is no part of the
    // record, so it is cleared and checked by itself.
    const TSettingsRec accepted = Settings;
    ResetSettings();
    HiddenScales.clear();
    ASSERT_TRUE(LoadSettings());
    EXPECT_EQ(Settings, accepted);
    EXPECT_EQ(HiddenScales, QStringList{QStringLiteral("N - 1:160")});
}

TEST_F(TSettingsWindowTest, OneChangeOnEveryPreferenceSectionSurvivesOkSaveAndLoad)
{
    OpenPreferences();
    // With this box ticked, OK also writes the preferences to their file, which LoadPreferences
    // reads back below.
    Form->CB_MakePreferencesDefault->setChecked(true);
    Form->CB_TunnelsAlwaysAtBottom->click();
    Form->CB_RenderingQuality->setCurrentIndex(3);
    Form->P_BackgroundColor_dntr_->SetColor(0x102030);
    Form->E_TolDistance_dntr_->setText(QStringLiteral("0.1")); // inches: 2.54 mm
    Form->B_OK->click();
    ASSERT_TRUE(Accepted());

    TDefPrefsRec expected;
    expected.TunnelsAlwaysAtBottom = true;
    expected.RenderingQuality = 3;
    expected.BackgroundColor3D = 0x102030;
    expected.JoinDistanceTolerance = 2.54f;
    // The accepted preferences end up in the window's own Preferences record, not in a global as
    // the settings do.
    EXPECT_EQ(Form->Preferences, expected);
    TDefPrefsRec loaded;
    ASSERT_TRUE(LoadPreferences(loaded));
    EXPECT_EQ(loaded, expected);
    EXPECT_FALSE(QFile::exists(SettingsFileName)) << "the preferences do not save the settings";
}

TEST_F(TSettingsWindowTest, CancelChangesNothing)
{
    const TSettingsRec settingsBefore = Settings;
    const TDefPrefsRec preferencesBefore = Form->Preferences;
    OpenSettings();
    Form->CB_Rails->click();
    Form->RB_mm->click();
    Form->UD_UndoSteps->setValue(3);
    // A text that is no number. Cancel must close without converting the edits, so this must not
    // raise an error message; the check of Box.Shown at the end relies on it.
    Form->E_FlexMinAngle_dntr_->setText(QStringLiteral("abc"));
    Form->B_Cancel->click();
    EXPECT_FALSE(Form->isVisible());
    EXPECT_EQ(Settings, settingsBefore);
    // No settings file exists yet in the fresh folder, so its absence shows that Cancel saved
    // nothing.
    EXPECT_FALSE(QFile::exists(SettingsFileName));

    OpenPreferences();
    Form->CB_MakePreferencesDefault->setChecked(true);
    Form->CB_BridgesAlwaysOnTop->click();
    Form->E_TolAngle_dntr_->setText(QStringLiteral("5"));
    Form->B_Cancel->click();
    EXPECT_EQ(Form->Preferences, preferencesBefore);
    EXPECT_FALSE(QFile::exists(PreferencesFileName));
    EXPECT_FALSE(Form->CB_MakePreferencesDefault->isVisible()) << "closing returns to settings mode";
    EXPECT_TRUE(Form->PreferencesCaller.isNull());

    // The next showing starts from the record again, not from the cancelled controls.
    OpenSettings();
    EXPECT_TRUE(Form->CB_Rails->isChecked());
    EXPECT_EQ(Form->E_FlexMinAngle_dntr_->text(), QStringLiteral("2"));
    EXPECT_TRUE(Box.Shown.empty());
}

TEST_F(TSettingsWindowTest, EmptyEditsTakeTheirDefaults)
{
    // The starting values differ from the defaults, so the values found after OK can come only
    // from the emptied edits and not from an untouched record.
    Settings.FlexMinAngle = 4.0f;
    Settings.GridStep = 9;
    Form->Preferences.JoinAngleTolerance = 5.0f;
    OpenSettings();
    ASSERT_EQ(Form->CB_GridStep_dntr_->currentIndex(), 3) << "9 in is the custom step";
    Form->E_GridStep_dntr_->clear();
    // A text of blanks alone counts as empty and takes the default instead of being refused.
    Form->E_FlexMinAngle_dntr_->setText(QStringLiteral("  "));
    Form->B_OK->click();
    ASSERT_TRUE(Accepted());
    EXPECT_EQ(Settings.GridStep, EmptyGridStep);
    EXPECT_FLOAT_EQ(Settings.FlexMinAngle, 2.0f);

    OpenPreferences();
    Form->E_TolAngle_dntr_->clear();
    Form->E_TolDistance_dntr_->clear();
    Form->B_OK->click();
    ASSERT_TRUE(Accepted());
    EXPECT_FLOAT_EQ(Form->Preferences.JoinAngleTolerance, 2.0f);
    // The default is meant in millimetres although the edit shows inches in this unit: the result
    // is 2.0, not 2 inches, which would be 50.8.
    EXPECT_FLOAT_EQ(Form->Preferences.JoinDistanceTolerance, 2.0f);
    EXPECT_TRUE(Box.Shown.empty());
}

TEST_F(TSettingsWindowTest, AnEditThatDoesNotConvertIsRefusedByNameAndTheWindowStaysOpen)
{
    // One refused edit: the object name of the edit, the text typed, the section that has to come
    // up, the field name the message has to contain, and whether the window opens in preferences
    // mode.
    struct Case {
        const char *edit;
        const char *text;
        const char *section;
        const char *field;
        bool preferences;
    } cases[] = {
        {"E_FlexMinAngle_dntr_", ".", "TS_Edit", "Smallest angle of a curved section", false},
        {"E_FlexMinRadius_dntr_", "abc", "TS_Edit", "Minimum radius", false},
        {"E_GridStep_dntr_", "12.5", "TS_Dimensions", "Grid step", false},
        {"E_TolDistance_dntr_", "1..2", "PR_Edit_dntr_", "Distance", true},
        {"E_TolAngle_dntr_", "x", "PR_Edit_dntr_", "Angle", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.edit);
        const TSettingsRec settingsBefore = Settings;
        const TDefPrefsRec preferencesBefore = Form->Preferences;
        // The box keeps its messages from case to case. Clearing them lets the count below stand
        // for this case alone.
        Box.Shown.clear();
        if (c.preferences) {
            OpenPreferences();
        } else {
            OpenSettings();
            // Brings the radius and grid step edits into use: radius mode 1 and entry 3, the
            // custom step. QComboBox emits activated() only for a user's choice, not for
            // setCurrentIndex(), so the test emits it itself to run what hangs on it.
            Form->CB_FlexMinRadius->setCurrentIndex(1);
            Form->CB_FlexMinRadius->activated(1);
            Form->CB_GridStep_dntr_->setCurrentIndex(3);
        }
        auto *edit = Form->findChild<QLineEdit *>(QString::fromLatin1(c.edit));
        ASSERT_NE(edit, nullptr);
        edit->setText(QString::fromLatin1(c.text));
        Form->B_OK->click();
        EXPECT_TRUE(Form->isVisible());
        ASSERT_EQ(Box.Shown.size(), 1u);
        EXPECT_EQ(Box.Shown[0].Type, TMsgDlgType::mtError);
        EXPECT_TRUE(Box.Shown[0].Message.contains(QString::fromLatin1(c.field))) << Box.Shown[0].Message.toStdString();
        // The window opened on its first view section, so the refusal itself must have switched to
        // the section that holds the bad edit.
        EXPECT_EQ(Form->ShownSection(), QString::fromLatin1(c.section));
        // Nothing may be taken over when one edit is refused, not even the values that do convert,
        // such as the radius mode chosen above.
        EXPECT_EQ(Settings, settingsBefore);
        EXPECT_EQ(Form->Preferences, preferencesBefore);
        EXPECT_FALSE(QFile::exists(SettingsFileName));
        // Cancel drops the bad text and ends the preferences mode, so the next case starts from
        // the unchanged records.
        Form->B_Cancel->click();
    }
}

TEST_F(TSettingsWindowTest, TooSmallCustomGridStepIsRaisedAfterAConfirmation)
{
    Settings.UnitsMm = true;
    Settings.GridStep = 100;
    // The unit was written straight into the record, so the global factor has to be brought in
    // line with it before the window shows any lengths.
    ApplyUnitFactor();
    OpenSettings(QStringLiteral("TS_Dimensions"));
    Form->CB_GridStep_dntr_->setCurrentIndex(3);
    Form->E_GridStep_dntr_->setText(QStringLiteral("10"));
    // The answer is queued before the click, because the question comes up while click() is still
    // running.
    Box.Answer(mrCancel);
    Form->B_OK->click();
    EXPECT_TRUE(Form->isVisible()) << "Cancel keeps the window open";
    EXPECT_EQ(Form->ShownSection(), QStringLiteral("TS_Dimensions"));
    ASSERT_EQ(Box.Shown.size(), 1u);
    // The message states the smallest step in the unit in use, here 25mm.
    EXPECT_TRUE(Box.Shown[0].Message.contains(QStringLiteral("25mm"))) << Box.Shown[0].Message.toStdString();
    EXPECT_EQ(Settings.GridStep, 100);

    Box.Answer(mrOk);
    // The text is typed again, so this half does not depend on what the cancelled question left in
    // the edit. Agreeing turns the 10 into the minimum of 25.
    Form->E_GridStep_dntr_->setText(QStringLiteral("10"));
    Form->B_OK->click();
    ASSERT_TRUE(Accepted());
    EXPECT_EQ(Settings.GridStep, 25);
}

TEST_F(TSettingsWindowTest, LoweringTheUndoStepsAsksOnlyWhenThePlanHasHistory)
{
    // The hooks hold these by reference: raising history later changes what PlanHasUndoHistory
    // answers, and cleared and depth record what the window asked of the plan.
    int history = 0, cleared = 0, depth = 0;
    TSettingsWindowHooks hooks;
    hooks.PlanHasUndoHistory = [&] { return history > 0; };
    hooks.ClearUndoHistory = [&] { ++cleared; };
    hooks.SetUndoDepth = [&](int32_t d) { depth = d; };
    Form->SetHooks(hooks);

    OpenSettings();
    Form->UD_UndoSteps->setValue(10);
    Form->B_OK->click();
    ASSERT_TRUE(Accepted());
    // With no history nothing can be lost, so the new depth is passed on without a question.
    EXPECT_TRUE(Box.Shown.empty());
    EXPECT_EQ(depth, 10);

    history = 3;
    OpenSettings();
    Form->UD_UndoSteps->setValue(5);
    Box.Answer(mrCancel);
    Form->B_OK->click();
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(Form->UD_UndoSteps->value(), 10) << "Cancel puts the old depth back";
    // The question moves the window to the section with the undo steps, although it was opened on
    // the 2D view.
    EXPECT_EQ(Form->ShownSection(), QStringLiteral("TS_Memory"));
    EXPECT_EQ(cleared, 0);
    ASSERT_EQ(Box.Shown.size(), 1u);
    // The text of the question has a placeholder, which must have been filled in before it is
    // shown.
    EXPECT_FALSE(Box.Shown[0].Message.contains(QStringLiteral("%s")));

    // Entered anew, because Cancel put 10 back; without this, OK would find no lowered depth and
    // ask nothing.
    Form->UD_UndoSteps->setValue(5);
    Box.Answer(mrOk);
    Form->B_OK->click();
    ASSERT_TRUE(Accepted());
    // The history is cleared exactly once, and only after the user agreed: the cancelled attempt
    // left the count at 0.
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(depth, 5);
    EXPECT_EQ(Settings.UndoSteps, 5);
}

TEST_F(TSettingsWindowTest, NoTickedScaleAsksAndAllTicksEvery)
{
    OpenSettings();
    for (int i = 0; i < Form->CLB_ScalesList_dntr_->count(); ++i)
        Form->CLB_ScalesList_dntr_->item(i)->setCheckState(Qt::Unchecked);
    // Retry keeps the window open on the scale list so that the user can tick one. The scales are
    // still all unticked at the next OK, so the question comes up again and can be answered with
    // All.
    Box.Answer(mrRetry);
    Form->B_OK->click();
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(Form->ShownSection(), QStringLiteral("TS_TracksPanel"));
    Box.Answer(mrAll);
    Form->B_OK->click();
    ASSERT_TRUE(Accepted());
    EXPECT_TRUE(HiddenScales.isEmpty());
    // With no scale hidden there is nothing to store, so no file of hidden scales is left behind.
    EXPECT_FALSE(QFile::exists(HiddenScalesFileName));
}

TEST_F(TSettingsWindowTest, RailsOutlinesAndCentresKeepSomethingDrawn)
{
    // A start state, the box to click and the state expected afterwards. The box is given as a
    // pointer to a member of the window, so one loop can click a different box in each case.
    struct Case {
        const char *name;
        bool rails, borders, centers;
        QCheckBox *TForm_Settings::*clicked;
        bool railsAfter, bordersAfter, centersAfter;
    } cases[] = {
        {"unticking rails alone ticks outlines", true, false, false, &TForm_Settings::CB_Rails, false, true, false},
        {"ticking centres unticks rails", true, false, false, &TForm_Settings::CB_Centers, false, false, true},
        {"ticking rails unticks centres", false, false, true, &TForm_Settings::CB_Rails, true, false, false},
        {"unticking the last outline ticks rails", false, true, false, &TForm_Settings::CB_Borders, true, false, false},
        {"unticking the last centre ticks rails", false, false, true, &TForm_Settings::CB_Centers, true, false, false},
    };
    OpenSettings();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // setChecked() emits toggled but not clicked, so rules tied to the click do not interfere
        // while the start state is set up. Only the click below is meant to trigger them.
        Form->CB_Rails->setChecked(c.rails);
        Form->CB_Borders->setChecked(c.borders);
        Form->CB_Centers->setChecked(c.centers);
        (Form.get()->*c.clicked)->click();
        EXPECT_EQ(Form->CB_Rails->isChecked(), c.railsAfter);
        EXPECT_EQ(Form->CB_Borders->isChecked(), c.bordersAfter);
        EXPECT_EQ(Form->CB_Centers->isChecked(), c.centersAfter);
        // Sleepers can be chosen only while rails are drawn, so the box follows the rails after
        // each click, also when the rails were switched by a rule and not by the user.
        EXPECT_EQ(Form->CB_Sleepers->isEnabled(), c.railsAfter);
    }
    // With rails off the sleepers bit is never set, even with the box ticked.
    Form->CB_Sleepers->setChecked(true);
    // The last case left only the rails ticked. With the outlines ticked first, something stays
    // drawn when the rails go, so the click can leave the rails unticked.
    Form->CB_Borders->setChecked(true);
    Form->CB_Rails->click();
    ASSERT_FALSE(Form->CB_Rails->isChecked());
    // The flags are worked out from the controls of the open window, with no OK in between. The
    // second check asks for a bit that is set, so an empty flag word would not pass.
    const int32_t flags = GetDrawFlags(Form->DrawSettings());
    EXPECT_EQ(flags & 0x10, 0);
    EXPECT_EQ(flags & 0x1, 0x1);
}

TEST_F(TSettingsWindowTest, SwitchingTheUnitConvertsTheRadiusAndTheGridSteps)
{
    Settings.FlexMinRadiusMode = 1;
    // 304.8 mm is exactly 12 inches (304.8 / 25.4), so the first text shows no rounding.
    Settings.FlexMinRadius = 304.8f;
    OpenSettings(QStringLiteral("TS_Dimensions"));
    EXPECT_EQ(Form->E_FlexMinRadius_dntr_->text(), QStringLiteral("12"));
    EXPECT_EQ(Form->CB_GridStep_dntr_->currentText(), QStringLiteral("6 in"));
    Form->RB_mm->click();
    EXPECT_TRUE(Form->UnitsChanged);
    // Millimetre texts are whole numbers: 304.8 becomes 305.
    EXPECT_EQ(Form->E_FlexMinRadius_dntr_->text(), QStringLiteral("305"));
    EXPECT_EQ(Form->L_Unit2_dntr_->text(), QStringLiteral("mm"));
    // The step is swapped for its counterpart in the other unit and not converted: 6 inches would
    // be 152.4 mm. The custom entry keeps its place at index 3 with a caption of its own.
    EXPECT_EQ(Form->CB_GridStep_dntr_->currentText(), QStringLiteral("100 mm"));
    EXPECT_EQ(Form->E_GridStep_dntr_->text(), QStringLiteral("100"));
    EXPECT_EQ(Form->CB_GridStep_dntr_->itemText(3), Translate(QStringLiteral("$CustomUnit")));
    Form->RB_in->click();
    // Switching back converts the text on show, not the stored radius: 305 / 25.4 is 12.008, shown
    // as 12.01. Converting the stored 304.8 would give 12 again.
    EXPECT_EQ(Form->E_FlexMinRadius_dntr_->text(), QStringLiteral("12.01"));
    EXPECT_EQ(Form->CB_GridStep_dntr_->currentText(), QStringLiteral("6 in"));
}

// Several choices share one section: a click in one of them changes no other choice on the section.
TEST_F(TSettingsWindowTest, AChoiceClickedLeavesTheOtherChoicesOfItsSectionAlone)
{
    using TSets = std::vector<std::vector<const char *>>;
    // For each section, the sets of buttons of which one is chosen. Radio buttons under one parent
    // exclude each other by default, so choices that share a panel stay apart only if each is
    // grouped by itself. A new choice on one of these sections belongs in this table.
    const std::vector<std::pair<const char *, TSets>> sections = {
        {"TS_2DView",
         {{"SB_FP75_dntr_", "SB_FP100_dntr_", "SB_FP125_dntr_", "SB_FP150_dntr_", "SB_FP200_dntr_", "SB_FP300_dntr_"},
          {"RB_Name", "RB_Number", "RB_Slope"},
          {"RB_GridDots", "RB_GridLines"}}},
        {"TS_3DView",
         {{"SB_CamC", "SB_CamBL", "SB_CamB", "SB_CamBR"},
          {"SB_LightTL", "SB_LightTC", "SB_LightTR", "SB_LightL", "SB_LightC", "SB_LightR", "SB_LightBL", "SB_LightBC",
           "SB_LightBR"}}},
        {"TS_TracksPanel",
         {{"RB_ButtonAsName_dntr_", "RB_ButtonAsNumber_dntr_"}, {"RB_SortByProducer", "RB_SortByScale", "RB_NoSort"}}},
        {"TS_Dimensions",
         {{"RB_mm", "RB_in"}, {"RB_Percents", "RB_Thousands"}, {"RB_FlexRadiusAngle", "RB_FlexLengthAngle"}}},
        {"TS_RTS_dntr_",
         {{"RTS_RB_DigitalDisplay", "RTS_RB_AnalogDisplay"}, {"RTS_RB_MWAT_InController", "RTS_RB_MWAT_Always"}}},
    };
    OpenSettings();
    // The boxes that enable some of the choices.
    for (const char *name : {"CB_Label", "CB_Grid", "CB_ShowFlexTracksDimensions", "RTS_CB_MouseWheelAsThrottle"}) {
        auto *box = Form->findChild<QCheckBox *>(QString::fromLatin1(name));
        ASSERT_NE(box, nullptr) << name;
        // Clicks only a box that is still unticked; clicking a ticked one would disable the very
        // buttons needed below.
        if (!box->isChecked())
            box->click();
    }
    const auto button = [this](const char *name) {
        return Form->findChild<QAbstractButton *>(QString::fromLatin1(name));
    };
    // Lists all checked buttons of a set, each name followed by a space. A set with none or with
    // two checked therefore never equals the single name expected after a click.
    const auto chosen = [&](const std::vector<const char *> &set) {
        QString names;
        for (const char *name : set)
            if (button(name)->isChecked())
                names += QString::fromLatin1(name) + QLatin1Char(' ');
        return names;
    };
    for (const auto &[section, sets] : sections) {
        SCOPED_TRACE(section);
        Form->ShowSection(QString::fromLatin1(section));
        QApplication::processEvents();
        for (const auto &set : sets)
            for (const char *name : set) {
                ASSERT_NE(button(name), nullptr) << name;
                // A disabled button ignores mouse clicks, so this is checked first; otherwise the
                // failure would show up later as a wrong choice.
                ASSERT_TRUE(button(name)->isEnabled()) << name;
            }
        // Each choice gets its first button, then each in turn its last: the others keep theirs.
        for (const auto &set : sets)
            QTest::mouseClick(button(set.front()), Qt::LeftButton);
        for (size_t clicked = 0; clicked < sets.size(); ++clicked) {
            // Taken anew in each round, because the earlier rounds moved their own choices. On the
            // 2D view the first round clicks SB_FP300_dntr_, and RB_Name and RB_GridDots must
            // stay; the second clicks RB_Slope, and SB_FP300_dntr_ must stay.
            std::vector<QString> before;
            for (const auto &set : sets)
                before.push_back(chosen(set));
            QTest::mouseClick(button(sets[clicked].back()), Qt::LeftButton);
            EXPECT_EQ(chosen(sets[clicked]), QString::fromLatin1(sets[clicked].back()) + QLatin1Char(' '));
            for (size_t other = 0; other < sets.size(); ++other) {
                if (other != clicked) {
                    EXPECT_EQ(chosen(sets[other]), before[other]) << "after " << sets[clicked].back();
                }
            }
        }
    }
}

TEST_F(TSettingsWindowTest, UntouchedRoundedValuesKeepTheirStoredValues)
{
    // Inch texts are rounded: read back they would move the stored millimetres.
    Settings.FlexMinRadiusMode = 1;
    // 300 mm shows as 11.81 inches, which reads back as 299.974 mm. The record can stay equal only
    // if an untouched edit is not read back.
    Settings.FlexMinRadius = 300.0f;
    Settings.FlexMinAngle = 2.125f;
    Form->Preferences.JoinDistanceTolerance = 2.0f;
    const TSettingsRec settingsBefore = Settings;
    const TDefPrefsRec preferencesBefore = Form->Preferences;
    OpenSettings();
    ASSERT_EQ(Form->E_FlexMinRadius_dntr_->text(), QStringLiteral("11.81"));
    Form->B_OK->click();
    ASSERT_TRUE(Accepted());
    EXPECT_EQ(Settings, settingsBefore);
    OpenPreferences();
    // The same for the tolerance: 2 mm shows as 0.079 inches, which would read back as 2.0066 mm.
    ASSERT_EQ(Form->E_TolDistance_dntr_->text(), QStringLiteral("0.079"));
    Form->B_OK->click();
    ASSERT_TRUE(Accepted());
    EXPECT_EQ(Form->Preferences, preferencesBefore);

    // A typed text is read as typed.
    OpenSettings();
    Form->E_FlexMinRadius_dntr_->setText(QStringLiteral("12"));
    Form->B_OK->click();
    ASSERT_TRUE(Accepted());
    // Once the text has changed it is converted: 12 x 25.4 = 304.8 mm.
    EXPECT_FLOAT_EQ(Settings.FlexMinRadius, 304.8f);
}

// In Japanese the section list and the heading bars take the interface font at 9 points, the bars
// without bold; in other languages the window's font, the bars bold. The bars are raised in both.
TEST_F(TSettingsWindowTest, HeadingBarsFollowTheInterfaceLanguage)
{
    // Language and interface font are globals that outlive this test, so both are kept here and
    // put back at the end.
    const int32_t language = CurrentLanguage;
    const QString fontName = InterfaceFontName;
    InterfaceFontName = QStringLiteral("DejaVu Sans");
    auto *bar = Form->findChild<QLabel *>(QStringLiteral("GB_Railway"));
    ASSERT_NE(bar, nullptr);
    struct Case {
        int32_t language;
        bool bold;
        bool interfaceFont;
    };
    for (const Case &c : {Case{25 /* Japanese */, false, true}, Case{2, true, false}}) {
        SCOPED_TRACE(c.language);
        CurrentLanguage = c.language;
        // The fonts are checked after a new showing for each language, which is why each case ends
        // by closing the window.
        OpenSettings();
        EXPECT_EQ(bar->frameShadow(), QFrame::Raised);
        EXPECT_EQ(bar->font().bold(), c.bold);
        if (c.interfaceFont) {
            EXPECT_EQ(bar->font().family(), InterfaceFontName);
            EXPECT_EQ(bar->font().pointSize(), 9);
            EXPECT_EQ(Form->ListBox->font().pointSize(), 9);
        } else {
            EXPECT_EQ(bar->font().family(), Form->font().family());
            EXPECT_EQ(bar->font().pointSize(), Form->font().pointSize());
            EXPECT_EQ(Form->ListBox->font(), Form->font());
        }
        Form->B_Cancel->click();
    }
    CurrentLanguage = language;
    InterfaceFontName = fontName;
}

// The simulation colours are picked in the program's colour pop-up, which opens under the clicked panel;
// its Standard button gives the panel's own default, Esc leaves it as it was.
TEST_F(TSettingsWindowTest, SimulationColourPanelsArePickedInTheColourPopUp)
{
    // The simulation section is listed by name here, because the normal list contains it only in
    // rolling stock mode.
    Form->ShowSections({QStringLiteral("TS_RTS_dntr_")});
    Form->ShowSection(QStringLiteral("TS_RTS_dntr_"));
    Form->show();
    QApplication::processEvents();
    // Clicks the panel and looks for the pop-up among all widgets of the application, since the
    // panel hands out no pointer to it. Hidden pickers are passed over, and the result is null if
    // none opened.
    const auto openPicker = [](TColorPanel *panel) -> TForm_ColorDlg * {
        QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
        QApplication::processEvents();
        TForm_ColorDlg *shown = nullptr;
        for (QWidget *w : QApplication::allWidgets())
            if (auto *picker = qobject_cast<TForm_ColorDlg *>(w); picker && picker->isVisible())
                shown = picker;
        return shown;
    };
    struct Case {
        const char *panel;
        TColor standard; // what the Standard button gives
    };
    const Case cases[] = {{"RTS_P_TurnoutRoutes2D_dntr_", clLime}, {"RTS_P_FreeCouplers3D_dntr_", clGray},
                          {"RTS_P_CoupledCouplers2D_dntr_", clGray}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.panel);
        auto *panel = Form->findChild<TColorPanel *>(QString::fromLatin1(c.panel));
        ASSERT_NE(panel, nullptr);
        // Two different grid colours: the panel starts with (5, 2) and is given (3, 1), so a pick
        // that does nothing cannot pass.
        const TColor grid = ColorGridColor(3, 1);
        panel->SetColor(ColorGridColor(5, 2));

        // A colour button: the panel takes it; the panel's own colour was marked when the pop-up opened.
        TForm_ColorDlg *picker = openPicker(panel);
        ASSERT_NE(picker, nullptr);
        // The buttons lie in one list, row after row, so the colour (5, 2) belongs to index 5 *
        // ColorGridColumnCount + 2.
        EXPECT_TRUE(picker->ColorButtons()[size_t(5 * ColorGridColumnCount + 2)]->isChecked());
        const QRect panelRect(panel->mapToGlobal(QPoint(0, 0)), panel->size());
        // The pop-up may open below the panel or above it, but must not cover it.
        EXPECT_TRUE(picker->y() >= panelRect.bottom() || picker->y() + picker->height() <= panelRect.top());
        QTest::mouseClick(picker->ColorButtons()[size_t(3 * ColorGridColumnCount + 1)], Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_FALSE(picker->isVisible());
        EXPECT_EQ(panel->Color(), grid);

        // Esc: nothing changes.
        picker = openPicker(panel);
        ASSERT_NE(picker, nullptr);
        QTest::keyClick(picker, Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_FALSE(picker->isVisible());
        EXPECT_EQ(panel->Color(), grid);

        // Standard: the panel's default.
        picker = openPicker(panel);
        ASSERT_NE(picker, nullptr);
        QTest::mouseClick(picker->findChild<QToolButton *>(QStringLiteral("SB_StandardColor")), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(panel->Color(), c.standard);
    }
    // An answer meant for another caller (the track colour) reaches no panel.
    auto *other = Form->findChild<TColorPanel *>(QStringLiteral("RTS_P_TurnoutRoutes3D_dntr_"));
    // The panel that opens the pop-up and an uninvolved one are both watched, so an answer that
    // lands on either is noticed.
    auto *free2D = Form->findChild<TColorPanel *>(QStringLiteral("RTS_P_FreeCouplers2D_dntr_"));
    const TColor before = other->Color();
    const TColor freeBefore = free2D->Color();
    TForm_ColorDlg *picker = openPicker(free2D);
    ASSERT_NE(picker, nullptr);
    // The tag tells whom the picked colour is for. Changing it while the pop-up is open turns the
    // next pick into an answer for the track colour.
    picker->Tag = TColorPickerTag::TrackColor;
    QTest::mouseClick(picker->ColorButtons()[0], Qt::LeftButton);
    EXPECT_EQ(other->Color(), before);
    EXPECT_EQ(free2D->Color(), freeBefore);
}

// A user's double click on a control. While a pop-up is open the window system gives it every click (it
// holds the pointer), so a second click that comes while one is up reaches the pop-up's window first.
void UserDoubleClick(QWidget *target)
{
    // Kept in screen coordinates, because the two clicks may go to different windows and each
    // needs the point in its own coordinates.
    const QPoint global = target->mapToGlobal(QPoint(3, 3));
    // Feeds the event in at window level with a time stamp of its own, so that Qt itself routes it
    // to a widget and decides whether two presses make a double click.
    const auto send = [global](QWindow *to, QEvent::Type type, Qt::MouseButtons buttons, int time) {
        qt_handleMouseEvent(to, to->mapFromGlobal(global), global, buttons, Qt::LeftButton, type, Qt::NoModifier, time);
    };
    // Timed a second after the last mouse event, so the first press does not pair with an earlier
    // click. The second press follows 100 ms after the first, close enough to count as a double
    // click.
    const int time = QTest::lastMouseTimestamp + 1000;
    QWindow *window = target->window()->windowHandle();
    send(window, QEvent::MouseButtonPress, Qt::LeftButton, time);
    send(window, QEvent::MouseButtonRelease, Qt::NoButton, time + 10);
    // Lets the pop-up of the first click open before the receiver of the second click is chosen.
    QApplication::processEvents();
    QWidget *popup = QApplication::activePopupWidget();
    QWindow *second = popup && popup->windowHandle() ? popup->windowHandle() : window;
    send(second, QEvent::MouseButtonPress, Qt::LeftButton, time + 100);
    send(second, QEvent::MouseButtonRelease, Qt::NoButton, time + 110);
    // Later clicks of the test are no part of this double click.
    QTest::lastMouseTimestamp = time + 2000;
    QApplication::processEvents();
}

// A double click on a simulation colour panel gives it the colour of its twin of the other view; the pop-up
// its first click opened is gone afterwards.
TEST_F(TSettingsWindowTest, ADoubleClickGivesASimulationColourPanelItsTwinsColour)
{
    Form->ShowSections({QStringLiteral("TS_RTS_dntr_")});
    Form->ShowSection(QStringLiteral("TS_RTS_dntr_"));
    Form->show();
    QApplication::processEvents();
    struct Case {
        const char *clicked, *twin;
    };
    // One pair for each direction: a 3D panel taking the 2D colour, and a 2D panel taking the 3D
    // colour.
    const Case cases[] = {{"RTS_P_TurnoutRoutes3D_dntr_", "RTS_P_TurnoutRoutes2D_dntr_"},
                          {"RTS_P_CoupledCouplers2D_dntr_", "RTS_P_CoupledCouplers3D_dntr_"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.clicked);
        auto *clicked = Form->findChild<TColorPanel *>(QString::fromLatin1(c.clicked));
        auto *twin = Form->findChild<TColorPanel *>(QString::fromLatin1(c.twin));
        ASSERT_NE(clicked, nullptr);
        ASSERT_NE(twin, nullptr);
        // The two colours differ, and the twin is checked afterwards as well, so copying in the
        // wrong direction or swapping them would be noticed.
        twin->SetColor(clRed);
        clicked->SetColor(clLime);
        // The user scrolls the section to the panel first.
        Form->ScrollBox->ensureWidgetVisible(clicked);
        QApplication::processEvents();
        UserDoubleClick(clicked);
        EXPECT_EQ(clicked->Color(), clRed);
        EXPECT_EQ(twin->Color(), clRed);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        // Reached only if the check above failed. A pop-up left open would hold the mouse and
        // spoil the next case too.
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    }
}

TEST_F(TSettingsWindowTest, SectionListsFollowTheMode)
{
    const QStringList settingsMode = {QStringLiteral("TS_2DView"),      QStringLiteral("TS_3DView"),
                                      QStringLiteral("TS_Edit"),        QStringLiteral("TS_Save"),
                                      QStringLiteral("TS_Memory"),      QStringLiteral("TS_TracksPanel"),
                                      QStringLiteral("TS_Dimensions"),  QStringLiteral("TS_PartsList"),
                                      QStringLiteral("TS_Updates")};
    Form->FillSectionList();
    // The lists are compared with their order, so the order of the sections in the window is
    // checked as well.
    EXPECT_EQ(Form->ListedSections(), settingsMode);

    TSettingsWindowHooks hooks;
    hooks.RollingStockMode = [] { return true; };
    Form->SetHooks(hooks);
    Form->FillSectionList();
    // Rolling stock mode adds the simulation section at the end and leaves the rows before it
    // unchanged.
    EXPECT_EQ(Form->ListedSections(), QStringList(settingsMode) << QStringLiteral("TS_RTS_dntr_"));

    const QStringList viewer = {QStringLiteral("TS_3DView"), QStringLiteral("TS_Dimensions")};
    Form->ShowSections(viewer);
    EXPECT_EQ(Form->ListedSections(), viewer);
    Form->ShowSection(QStringLiteral("TS_Dimensions"));
    EXPECT_EQ(Form->ShownSection(), QStringLiteral("TS_Dimensions"));
    EXPECT_EQ(Form->ListBox->currentRow(), 1);
    // The cast selects the overload that takes a widget. A null section means that none is shown,
    // and the list then has no current row.
    Form->ShowSection(static_cast<QWidget *>(nullptr));
    EXPECT_EQ(Form->ShownSection(), QString());
    EXPECT_EQ(Form->ListBox->currentItem(), nullptr);

    // Clicking an item shows its section; the list shows the panels' captions.
    Form->FillSectionList();
    // The signal is emitted directly, in place of a mouse click on the row. Rows count from 0, so
    // row 3 is the fourth section, TS_Save.
    Form->ListBox->itemClicked(Form->ListBox->item(3));
    EXPECT_EQ(Form->ShownSection(), QStringLiteral("TS_Save"));
    EXPECT_EQ(Form->ListBox->item(3)->text(), QStringLiteral("Saving"));
}

TEST_F(TSettingsWindowTest, TheControlsOtherWindowsUseAreFoundByName)
{
    // The 3D viewer, the derived texts and the translation engine reach these by their paths.
    for (const char *name : {"TS_3DView", "TS_Dimensions", "TS_RTS_dntr_", "PR_3DView_dntr_", "PR_Edit_dntr_", "P_Bottom",
                             "GB_LightSrc", "CB_Terrain3D", "CB_RenderingQuality", "L_RenderingQuality",
                             "CB_MakePreferencesDefault", "CB_LayersIn3D", "RB_Percents", "RB_Thousands",
                             "CB_ShowFlexTracksDimensions", "L_FlexCurvedDimensions", "RB_FlexRadiusAngle",
                             "RB_FlexLengthAngle", "RTS_L_GroupVehicles", "RTS_CB_VehicleGrouping",
                             "RTS_P_TurnoutRoutes3D_dntr_", "RTS_CB_ShowTimer", "CB_BridgesAlwaysOnTop",
                             "CB_TunnelsAlwaysAtBottom", "LayoutImgCam", "LayoutImgLt1", "SB_LightBR", "SB_CamBR",
                             "E_AutoSaveTime_dntr_", "E_UndoSteps_dntr_", "E_FavSlots_dntr_", "L_Deg2_dntr_"}) {
        SCOPED_TRACE(name);
        // A path is the window's name, a dot and the control's object name. Renaming one of these
        // controls breaks the lookup at run time, not at compile time, so this list is what
        // catches it.
        EXPECT_NE(FindComponentByPath(QStringLiteral("Form_Settings.") + QLatin1String(name)), nullptr);
    }
    // A section's caption is a window text of its own, listed and translated like any caption.
    QWidget *section = Form->Section(QStringLiteral("TS_Memory"));
    EXPECT_EQ(TextProperty(section, QStringLiteral("Caption")), std::optional<QString>(QStringLiteral("Memory")));
    SetTextProperty(section, QStringLiteral("Caption"), QStringLiteral("Speicher"));
    // While the captions are held as hints, the section list must still find the translated
    // caption. Row 4 is TS_Memory.
    Form->CaptionsToHints();
    Form->FillSectionList();
    EXPECT_EQ(Form->ListBox->item(4)->text(), QStringLiteral("Speicher"));
    Form->HintsToCaptions();
    // Going back leaves no tool tip behind on the section, and its caption is the translated one.
    EXPECT_EQ(section->toolTip(), QString());
    EXPECT_EQ(TextProperty(section, QStringLiteral("Caption")), std::optional<QString>(QStringLiteral("Speicher")));
}

TEST_F(TSettingsWindowTest, PictureOfEverySection)
{
    TSettingsWindowHooks hooks;
    hooks.ScaleTexts = [] { return QStringList{QStringLiteral("H0 - 1:87"), QStringLiteral("N - 1:160")}; };
    hooks.RollingStockMode = [] { return true; };
    Form->SetHooks(hooks);
    Form->FillSectionList();
    Form->show();
    QApplication::processEvents();
    const QString folder = KavroTest::OutputDir(QStringLiteral("mainwindow"));
    // as_const keeps the range loop from detaching the window's container of sections.
    for (QWidget *section : std::as_const(Form->Sections)) {
        const QString name = section->objectName();
        SCOPED_TRACE(name.toStdString());
        // The preference sections are no part of the settings list, so each is listed alone and
        // shown with the box that belongs to the preferences mode. For the others the normal list
        // is rebuilt and the box hidden.
        if (name.startsWith(QLatin1String("PR_"))) {
            Form->ShowSections({name});
            Form->CB_MakePreferencesDefault->show();
        } else {
            Form->FillSectionList();
            Form->CB_MakePreferencesDefault->hide();
        }
        Form->ShowSection(name);
        QApplication::processEvents();
        // Every caption of the section is set and no control sticks out of the visible area.
        for (QWidget *child : section->findChildren<QWidget *>()) {
            // isHidden() is true for a widget hidden by itself, so controls that are deliberately
            // out of use are not checked.
            if (child->isHidden())
                continue;
            // Unnamed buttons are passed over, as Qt makes some of its own inside composite
            // widgets. A named button needs a text or an icon.
            if (auto *button = qobject_cast<QAbstractButton *>(child); button && !child->objectName().isEmpty()) {
                EXPECT_FALSE(button->text().isEmpty() && button->icon().isNull()) << child->objectName().toStdString();
            }
            QWidget *viewport = Form->ScrollBox->viewport();
            // The control's rectangle in viewport coordinates. Only the right edge is checked,
            // since a section higher than the viewport can be scrolled.
            const QRect shown(child->mapTo(viewport, QPoint(0, 0)), child->size());
            EXPECT_LE(shown.right(), viewport->width()) << child->objectName().toStdString();
        }
        const QString file = folder + QStringLiteral("/settings-") + name + QStringLiteral(".png");
        // The picture is written for a person to look at; the test itself fails only if it cannot
        // be saved.
        EXPECT_TRUE(Form->grab().save(file)) << file.toStdString();
    }
}

} // namespace SettingsWindowTest
