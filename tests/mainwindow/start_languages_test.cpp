// The start as a new user meets it with the shipped language files: a half-saved English copy of the
// user's still speaks English everywhere, the plan preferences window carries the name of the menu item
// that opens it, and the splash goes once the main window is up, also where nothing activates it.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "foundation/language_files.h"
#include "foundation/message_box.h"
#include "foundation/plan_preferences.h"
#include "foundation/settings_rec.h"
#include "foundation/startup_state.h"
#include "foundation/translation.h"
#include "foundation/ui/derived_texts.h"
#include "foundation/ui/window_texts.h"
#include "layout/library_collections.h"
#include "layout/library_model.h"
#include "layout/ui/library_panel.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/program_startup.h"
#include "mainwindow/ui/splash_window.h"
#include "tests/scripted_message_box.h"
#include "tests/mainwindow/program_globals.h"
#include "tests/test_support.h"

namespace StartLanguagesTest {

bool HasCyrillic(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x400 && c.unicode() < 0x530)
            return true;
    return false;
}

/** Each test starts as a new user with the built program's language files and a data folder of its own. */
class TStartLanguagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Scratch.isValid());
        SavedDataDir = qgetenv("KAVROPLAN_DATA_DIR");
        DataDir = Scratch.filePath(QStringLiteral("Kavrolph2"));
        ASSERT_TRUE(QDir().mkpath(DataDir));
        qputenv("KAVROPLAN_DATA_DIR", DataDir.toUtf8());
        ResetGlobals();
    }
    void TearDown() override
    {
        Program.reset();
        SetTextLinesApplier(nullptr);
        SetInterfaceFontApplier(nullptr);
        KavroTest::ForgetStartedProgramGlobals();
        StartupCheckpoint = 50;
        qputenv("KAVROPLAN_DATA_DIR", SavedDataDir);
    }
    static void ResetGlobals()
    {
        KavroTest::ResetStartedProgramGlobals();
        StartupCheckpoint = 50;
    }
    /** Builds the windows as the program does, the language switch reaching them; nothing is shown. */
    TForm_Main &Build()
    {
        InstallWindowTextAppliers();
        InstallLanguageSwitchSteps();
        Program = CreateProgramWindows(ParseCommandLine({}), false, DefaultStartupWindows(),
                                       TWindowBuilding::AllAtStart);
        EXPECT_NE(Program->MainWindow, nullptr);
        TForm_Main &main = *Program->MainWindow;
        main.LibraryFolder = QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/Lib/");
        main.resize(1280, 800);
        return main;
    }
    TForm_Main &StartShown()
    {
        TForm_Main &main = Build();
        main.showNormal();
        QApplication::processEvents();
        return main;
    }

    QTemporaryDir Scratch;
    QByteArray SavedDataDir;
    QString DataDir;
    KavroTest::TScriptedMessageBox Boxes;
    std::unique_ptr<TProgramWindows> Program;
};

} // namespace StartLanguagesTest

using namespace StartLanguagesTest;

// Every other line of the shipped English file, saved by the user (so newer than the shipped one): the
// Edit menu and the figure tools show English, never a missing text or the built-in language.
TEST_F(TStartLanguagesTest, AHalfSavedEnglishCopyStillShowsEnglishEverywhere)
{
    const std::optional<QStringList> shipped =
        ReadLanguageFile(LanguageProgramFolder() + QStringLiteral("langdata.EN"), QStringLiteral("EN"));
    ASSERT_TRUE(shipped.has_value());
    QStringList half;
    for (qsizetype i = 0; i < shipped->size(); i += 2)
        half.append(shipped->at(i));
    ASSERT_TRUE(WriteLanguageFile(DataDir + QStringLiteral("/langdata.EN"), half));
    ASSERT_TRUE(UseDataFolderCopy(2));

    TForm_Main &main = StartShown();
    QStringList shown;
    QMenu *edit = main.Action(QStringLiteral("Edit1"))->menu();
    ASSERT_NE(edit, nullptr);
    for (QAction *item : edit->actions())
        if (!item->isSeparator())
            shown << item->text() << item->toolTip();
    TrackLibraries().ShowFiguresTab();
    QApplication::processEvents();
    int figureTools = 0;
    for (QToolButton *tool : main.LibraryPanel()->PaletteArea()->findChildren<QToolButton *>()) {
        shown << tool->text() << tool->toolTip();
        ++figureTools;
    }
    EXPECT_GT(figureTools, 5);
    for (const QString &text : shown) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_FALSE(text.contains(MissingTranslationText));
        EXPECT_FALSE(HasCyrillic(text));
    }
    EXPECT_TRUE(shown.contains(QStringLiteral("Repeat last piece"))) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Translate(QStringLiteral("$m_Warning")), QStringLiteral("Warning"));
}

// Tools > "Plan preferences..." opens a window named as the item, in the shipped English.
TEST_F(TStartLanguagesTest, ThePlanPreferencesWindowIsNamedAsItsMenuItem)
{
    TForm_Main &main = StartShown();
    QAction *item = main.Action(QStringLiteral("Preferences1"));
    ASSERT_NE(item, nullptr);
    QString title;
    QTimer::singleShot(0, &main, [&title] {
        if (QWidget *dialog = QApplication::activeModalWidget()) {
            title = dialog->windowTitle();
            QTest::keyClick(dialog, Qt::Key_Escape);
        }
    });
    item->trigger();
    QApplication::processEvents();
    QString caption = item->text();
    caption.remove(QLatin1Char('&'));
    caption.remove(QStringLiteral("..."));
    EXPECT_EQ(caption, QStringLiteral("Plan preferences"));
    EXPECT_EQ(title, caption);
}

// The splash goes as the main window shows, without waiting for the window to be activated (without a
// window manager nothing activates it).
TEST_F(TStartLanguagesTest, TheSplashGoesOnceTheMainWindowShows)
{
    TForm_Main &main = Build();
    ASSERT_TRUE(SplashForm && SplashForm->isVisible());
    main.setAttribute(Qt::WA_ShowWithoutActivating);
    main.show();
    // What the showing itself set going, before any activation reaches the window.
    EXPECT_TRUE(main.Timer(QStringLiteral("HideSplashTimer"))->isActive());
    EXPECT_TRUE(QTest::qWaitFor([] { return !SplashForm || !SplashForm->isVisible(); }, 60000));
}
