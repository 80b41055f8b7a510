// The library balloon in a session: it tells about the library at the start and whenever another library
// is chosen, and stays away when the same library is only read again (Settings > OK, a language switch,
// Undo).
#include <functional>
#include <optional>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include "session_fixture.h"
#include "tests/test_support.h"
#include "test_language.h"
#include "foundation/settings_rec.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "foundation/ui/language_menu.h"
#include "foundation/ui/settings_window.h"
#include "layout/library_model.h"
#include "layout/railway.h"
#include "layout/ui/library_panel.h"
#include "mainwindow/ui/settings_wiring.h"
#include "tests/mainwindow/scripted_settings.h"

namespace LibraryBalloonSessionTest {

using namespace CommandsTest;

// Runs whole program sessions in which the settings window is worked by a script. SetUp installs a
// runner that plays Script in place of the modal window, and TearDown puts the former runner back.
// SetUp also starts each test without a settings file and reads the start library file into
// memory, because choosing a library rewrites that file; TearDown restores it. The helpers ask
// whether the balloon is visible and put it away by keyboard, so a test can begin each step
// without it and see whether the step brings it back.
class TLibraryBalloonSessionTest : public TProgramSessionTest {
protected:
    // The runner is installed in SetUp, before a test assigns this, so it has to see the script
    // held here when the settings window runs.
    std::function<void(TForm_Settings &)> Script;
    TSettingsModalRunner PreviousRunner;
    std::optional<QByteArray> StartLibrary; ///< "startlib.dat" as it was, when there was one

    static bool BalloonShown(TForm_Main &main)
    {
        // The panel may have no balloon at all, which counts as not shown.
        const TLibraryBalloon *balloon = main.LibraryPanel()->Balloon();
        return balloon && balloon->isVisible();
    }
    /** Brings the main window to the front with the plan view holding the keyboard, as a user's look
     *  back at it does after another window closed. */
    static void Front(TForm_Main &main)
    {
        main.activateWindow();
        QApplication::setActiveWindow(&main);
        // Key events sent to the window go to the widget with the focus, so without this the keys
        // that follow could end in a palette button or another control.
        main.PaintBox()->setFocus();
        QApplication::processEvents();
    }
    /** Esc puts the balloon away, as a user does. */
    static void PutBalloonAway(TForm_Main &main)
    {
        Front(main);
        QTest::keyClick(main.windowHandle(), Qt::Key_Escape);
        QApplication::processEvents();
    }
    void SetUp() override
    {
        TProgramSessionTest::SetUp();
        BuildSettingsFileNames();
        QFile::remove(SettingsFileName);
        QFile start(StartLibraryFileName());
        // When there is no file the open fails and StartLibrary stays without a value, which
        // TearDown takes as "nothing to put back".
        if (start.open(QIODevice::ReadOnly))
            StartLibrary = start.readAll();
        PreviousRunner = SetSettingsModalRunner(ScriptedSettingsRunner(Script));
    }
    void TearDown() override
    {
        // The scripted runner works with Script, a member of this fixture, so it must be replaced
        // before the fixture is destroyed.
        SetSettingsModalRunner(PreviousRunner);
        TProgramSessionTest::TearDown();
        // Removed only after the base TearDown, so that anything still written there while it runs
        // goes too.
        QFile::remove(SettingsFileName);
        // Choosing from the Libraries menu makes that library the start library: the tests after this
        // one start as they did.
        QFile::remove(StartLibraryFileName());
        // Tests for a value, not for content: a file that existed but was empty is created again
        // as an empty file, while one that was missing stays missing.
        if (StartLibrary) {
            QFile start(StartLibraryFileName());
            if (start.open(QIODevice::WriteOnly))
                start.write(*StartLibrary);
        }
    }
};

} // namespace LibraryBalloonSessionTest

using namespace LibraryBalloonSessionTest;

// All steps share one session and depend on their order: each one starts with the balloon put away
// and the first library still current, and only the last step changes the library.
TEST_F(TLibraryBalloonSessionTest, TheBalloonShowsAtTheStartAndWhenAnotherLibraryIsChosenOnly)
{
    TForm_Main &main = StartProgram(QSize(1000, 700));
    // The pointer owns the settings window, so it is held to the end of the test for the steps
    // that open Settings.
    const std::unique_ptr<QWidget> settings = MakeStartupWindow(QStringLiteral("Form_Settings"));
    ASSERT_NE(settings, nullptr);
    QApplication::processEvents();
    TLibraryModel &model = TrackLibraries();
    ASSERT_GE(model.CurrentLibrary, 0);
    const int32_t first = model.CurrentLibrary;
    EXPECT_TRUE(BalloonShown(main)) << "at the start";
    PutBalloonAway(main);
    ASSERT_FALSE(BalloonShown(main));

    MainWindowTestLanguage::TTestLanguage language(PathOf(QStringLiteral("Langdata")) + QLatin1Char('/'),
                                                   {{"$Figures", "Figuren"}});
    ASSERT_TRUE(language.Written);
    ASSERT_GE(language.Index, 0);
    const int32_t english = CurrentLanguage;
    const auto switchLanguage = [&main](int32_t index) {
        QMenu *menu = main.Action(QStringLiteral("Language1"))->menu();
        // A failed ASSERT inside a lambda leaves only the lambda; the test itself goes on with the
        // next check.
        ASSERT_NE(menu, nullptr);
        LanguageMenuClick(*menu, index);
    };
    const auto runSettings = [&main, this](std::function<void(TForm_Settings &)> script) {
        // The script must be in place before the action is triggered, and it is cleared afterwards
        // so that a later opening of the window cannot replay it.
        Script = std::move(script);
        main.Action(QStringLiteral("Settings1"))->trigger();
        QApplication::processEvents();
        Script = nullptr;
    };
    struct Case {
        const char *what;
        std::function<void()> step;
    };
    const Case cases[] = {
        {"Settings > OK", [&] { runSettings([](TForm_Settings &form) { form.B_OK->click(); }); }},
        {"Settings > OK with the part buttons named by number",
         [&] {
             runSettings([](TForm_Settings &form) {
                 form.RB_ButtonAsNumber_dntr_->setChecked(true);
                 form.B_OK->click();
             });
         }},
        {"the units switched with U",
         [&] {
             // The unit is compared before and after to prove that the key arrived; a key that got
             // lost would leave the balloon away as well and the case would show nothing.
             const bool mm = Settings.UnitsMm;
             Front(main);
             QTest::keyClick(main.windowHandle(), Qt::Key_U);
             EXPECT_NE(Settings.UnitsMm, mm);
         }},
        {"a language switch", [&] { switchLanguage(language.Index); }},
        {"the switch back", [&] { switchLanguage(english); }},
        {"Ctrl+Z after a part was laid",
         [&] {
             main.LibraryPanel()->PaletteButtons().at(0)->click();
             QApplication::processEvents();
             ASSERT_EQ(main.Railway().RailCount(), 1);
             // Besides removing any balloon, this takes the focus from the palette back to the
             // plan view, so that Ctrl+Z reaches it. The rail count going from 1 to 0 proves the
             // undo ran.
             PutBalloonAway(main);
             QTest::keyClick(main.windowHandle(), Qt::Key_Z, Qt::ControlModifier);
             QApplication::processEvents();
             EXPECT_EQ(main.Railway().RailCount(), 0);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.step();
        QApplication::processEvents();
        EXPECT_EQ(model.CurrentLibrary, first);
        EXPECT_FALSE(BalloonShown(main));
        // Done even when the check above failed, so that a balloon left by one case is not blamed
        // on the next.
        PutBalloonAway(main);
    }
    language.Restore();
    CurrentLanguage = 2;

    // Another library chosen from the Libraries menu brings it back, telling about that library.
    QMenu *menu = nullptr;
    QAction *other = nullptr;
    // Walks the submenus too and keeps the first match together with the menu that directly holds
    // it, as ChooseFromMenu needs both. It is a std::function because a lambda held in an auto
    // variable could not call itself by name.
    const std::function<void(QMenu *)> find = [&](QMenu *in) {
        for (QAction *item : in->actions()) {
            // An item's "Tag" is taken as a library index. An item without one would read as 0 and
            // pass for the first library, hence isValid. With three libraries and first = 0, tags
            // 1 and 2 qualify, and whichever is met first is chosen.
            if (item->menu())
                find(item->menu());
            else if (!other && item->isVisible() && item->property("Tag").isValid() &&
                     item->property("Tag").toInt() >= 0 && item->property("Tag").toInt() < int(model.Libraries.size()) &&
                     item->property("Tag").toInt() != first) {
                menu = in;
                other = item;
            }
        }
    };
    find(main.LibraryPanel()->LibrariesMenu());
    ASSERT_NE(other, nullptr);
    ChooseFromMenu(menu, other);
    EXPECT_NE(model.CurrentLibrary, first);
    EXPECT_TRUE(BalloonShown(main)) << "another library was chosen";
}

// A library whose description is one line of 4,000 letters, chosen from the Libraries menu: the balloon
// telling about it stays inside the window and on the screen, each of its lines is drawn no wider than
// its label, and the description's line is cut with "…"; so also after the window is made narrower.
TEST_F(TLibraryBalloonSessionTest, ALibrarysVeryLongDescriptionIsCutToTheWindow)
{
    TForm_Main &main = StartProgram(QSize(1000, 700));
    main.move(0, 0);
    // The start's balloon is put away, so the one examined below comes from the choice made here.
    PutBalloonAway(main);
    const QString folder = PathOf(QStringLiteral("Lib")) + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString shipped = QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/Lib/kavro_n.lib");
    // QFile::copy does not overwrite, so this also requires that the folder holds no such file
    // yet.
    ASSERT_TRUE(QFile::copy(shipped, folder + QStringLiteral("kavro_n.lib")));
    QString description;
    while (description.size() < 4000)
        description += QStringLiteral("Track for the long notice ");
    // The phrase has 26 characters, so the loop stops after 154 rounds at 4004, and the cut brings
    // it to exactly 4000. It holds no line break, so the description stays one line.
    description.truncate(4000);
    QFile source(shipped);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(source.readAll());
    const qsizetype at = text.indexOf(QStringLiteral("LIBDESCRIPTION="));
    ASSERT_GE(at, 0);
    // The value ends before the carriage return, so the replacement leaves the line ending in
    // place. If no carriage return follows, the result is -1 and the next check stops the test.
    const qsizetype end = text.indexOf(QLatin1Char('\r'), at);
    ASSERT_GT(end, at);
    text.replace(at, end - at, QStringLiteral("LIBDESCRIPTION=") + description);
    text.replace(QStringLiteral("LIBNAME=N sectional track"), QStringLiteral("LIBNAME=Long notice track"));
    KavroTest::WriteFileBytes(folder + QStringLiteral("long_notice.lib"), text.toUtf8());

    TLibraryModel &model = TrackLibraries();
    main.LibraryFolder = folder;
    ASSERT_TRUE(model.DiscoverLibraries(folder, QStringLiteral("lib")));
    // The library is found by its path, since its place in the list depends on what was
    // discovered.
    int32_t index = -1;
    for (int32_t i = 0; i < int32_t(model.Libraries.size()); ++i)
        if (model.Libraries[size_t(i)].Path.endsWith(QStringLiteral("long_notice.lib")))
            index = i;
    ASSERT_GE(index, 0);
    // Choosing the library that is already current would be no change, and the balloon would have
    // no reason to appear.
    ASSERT_NE(model.CurrentLibrary, index);
    QMenu *menu = nullptr;
    QAction *item = nullptr;
    const std::function<void(QMenu *)> find = [&](QMenu *in) {
        for (QAction *action : in->actions()) {
            if (action->menu())
                find(action->menu());
            else if (!item && action->isVisible() && action->property("Tag").isValid() &&
                     action->property("Tag").toInt() == index) {
                menu = in;
                item = action;
            }
        }
    };
    find(main.LibraryPanel()->LibrariesMenu());
    ASSERT_NE(item, nullptr) << "the library is in the Libraries menu";
    ChooseFromMenu(menu, item);
    ASSERT_EQ(model.CurrentLibrary, index);

    struct Case {
        const char *What;
        int Width; ///< the window's width; 0: as it is
    };
    // Both cases look at the same session in turn: the first leaves the window as it is, the
    // second narrows it to 600 pixels with the library already chosen, so the text has to be
    // fitted again.
    for (const Case &c : {Case{"as chosen", 0}, Case{"after the window was made narrower", 600}}) {
        SCOPED_TRACE(c.What);
        if (c.Width > 0)
            main.resize(c.Width, main.height());
        QApplication::processEvents();
        ASSERT_TRUE(BalloonShown(main));
        const TLibraryBalloon *balloon = main.LibraryPanel()->Balloon();
        // Balloon and window are both turned into screen coordinates, so that they can be compared
        // with each other and with the screen's available area.
        const QRect shown(balloon->mapToGlobal(QPoint(0, 0)), balloon->size());
        const QRect window(main.mapToGlobal(QPoint(0, 0)), main.size());
        EXPECT_TRUE(window.contains(shown)) << "the balloon runs past the window's edge";
        EXPECT_TRUE(main.screen()->availableGeometry().contains(shown)) << "the balloon runs past the screen";
        bool descriptionSeen = false;
        for (const QLabel *label : balloon->findChildren<QLabel *>()) {
            EXPECT_TRUE(balloon->rect().contains(label->geometry())) << label->text().left(80).toStdString();
            const QFontMetrics metrics(label->font());
            // The advance is measured for a single line of text, so a label of several lines is
            // split and each line is held against the label's width.
            for (const QString &line : label->text().split(QLatin1Char('\n'))) {
                EXPECT_LE(metrics.horizontalAdvance(line), label->contentsRect().width()) << line.left(80).toStdString();
                // The first 30 characters, "Track for the long notice Trac", identify the
                // description even after its end has been cut off.
                if (line.startsWith(description.left(30))) {
                    descriptionSeen = true;
                    EXPECT_TRUE(line.endsWith(QChar(0x2026))) << line.right(40).toStdString();
                    EXPECT_LT(line.size(), description.size());
                }
            }
        }
        // Without this the test would also pass with a balloon that leaves the description out,
        // since the checks on the cut line would not run.
        EXPECT_TRUE(descriptionSeen) << "the balloon tells about the library chosen";
    }
    // The tests after this one find the shipped libraries.
    main.LibraryFolder = QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/Lib/");
    // Setting the folder alone leaves the model with the libraries found in the test's folder;
    // they have to be discovered again.
    model.DiscoverLibraries(main.LibraryFolder, QStringLiteral("lib"));
}
