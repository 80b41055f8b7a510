// The library balloon in a session: it tells about the library at the start and whenever another library
// is chosen, and stays away when the same library is only read again (Settings > OK, a language switch,
// Undo).
#include <functional>
#include <optional>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "session_fixture.h"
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

class TLibraryBalloonSessionTest : public TProgramSessionTest {
protected:
    std::function<void(TForm_Settings &)> Script;
    TSettingsModalRunner PreviousRunner;
    std::optional<QByteArray> StartLibrary; ///< "startlib.dat" as it was, when there was one

    static bool BalloonShown(TForm_Main &main)
    {
        const TLibraryBalloon *balloon = main.LibraryPanel()->Balloon();
        return balloon && balloon->isVisible();
    }
    /** Brings the main window to the front with the plan view holding the keyboard, as a user's look
     *  back at it does after another window closed. */
    static void Front(TForm_Main &main)
    {
        main.activateWindow();
        QApplication::setActiveWindow(&main);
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
        if (start.open(QIODevice::ReadOnly))
            StartLibrary = start.readAll();
        PreviousRunner = SetSettingsModalRunner(ScriptedSettingsRunner(Script));
    }
    void TearDown() override
    {
        SetSettingsModalRunner(PreviousRunner);
        TProgramSessionTest::TearDown();
        QFile::remove(SettingsFileName);
        // Choosing from the Libraries menu makes that library the start library: the tests after this
        // one start as they did.
        QFile::remove(StartLibraryFileName());
        if (StartLibrary) {
            QFile start(StartLibraryFileName());
            if (start.open(QIODevice::WriteOnly))
                start.write(*StartLibrary);
        }
    }
};

} // namespace LibraryBalloonSessionTest

using namespace LibraryBalloonSessionTest;

TEST_F(TLibraryBalloonSessionTest, TheBalloonShowsAtTheStartAndWhenAnotherLibraryIsChosenOnly)
{
    TForm_Main &main = StartProgram(QSize(1000, 700));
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
        ASSERT_NE(menu, nullptr);
        LanguageMenuClick(*menu, index);
    };
    const auto runSettings = [&main, this](std::function<void(TForm_Settings &)> script) {
        Script = std::move(script);
        main.Action(QStringLiteral("Settings1_dntr_"))->trigger();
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
        PutBalloonAway(main);
    }
    language.Restore();
    CurrentLanguage = 2;

    // Another library chosen from the Libraries menu brings it back, telling about that library.
    QMenu *menu = nullptr;
    QAction *other = nullptr;
    const std::function<void(QMenu *)> find = [&](QMenu *in) {
        for (QAction *item : in->actions()) {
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
