// A language chosen from the language menu while trains run: the main window keeps showing vehicle
// commands instead of track commands, in the new language (the parts list, repeat and the free-point
// commands, the mode's own Edit items and the start-point button's hint).
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QToolButton>

#include "session_fixture.h"
#include "test_language.h"
#include "foundation/run_mode.h"
#include "foundation/ui/language_menu.h"

namespace TrainModeTextsSessionTest {

using namespace CommandsTest;

// Adds nothing to the base fixture but a suite name of its own.
class TTrainModeTextsTest : public TRunModeSessionTest {};

// The order matters: the mode is entered first and the language chosen afterwards, so the texts
// checked are those the window sets while the mode is on.
TEST_F(TTrainModeTextsTest, ALanguageSwitchWhileTrainsRunShowsTheVehicleCommands)
{
    TForm_Main &main = StartProgram(QSize(1280, 800));
    EnterTrainRunning(main);
    ASSERT_TRUE(ProgramRunMode().On());

    // Gives the test language just the texts that are checked below, each by the key the program
    // looks it up with.
    MainWindowTestLanguage::TTestLanguage language(PathOf(QStringLiteral("Langdata")) + QLatin1Char('/'),
                                                   {{"$RTS_VehiclesList", "Fahrzeugliste"},
                                                    {"$RTS_RepeatLastVehicle", "Letztes Fahrzeug wiederholen"},
                                                    {"$RTS_NextFreeCoupler", "Naechste freie Kupplung"},
                                                    {"$RTS_PrevFreeCoupler", "Vorige freie Kupplung"},
                                                    {"$RTS_ChangeDirection", "Richtung wechseln"},
                                                    {"$RTS_EditTurn", "Wenden"},
                                                    {"$RTS_InversedPlacement", "Umgekehrt aufstellen"}});
    ASSERT_TRUE(language.Written);
    // The index picks the entry in the language menu, so it has to be valid before it is used.
    ASSERT_GE(language.Index, 0);
    MainWindowTestLanguage::ChooseLanguage(main.Action(QStringLiteral("Language1"))->menu(), language.Index);

    // Removes the marks of the keyboard shortcuts, so "&Wenden" reads as "Wenden". A missing item
    // gives "(none)", which fails as a readable mismatch instead of following a null pointer.
    const auto caption = [&main](const char *name) {
        const QAction *item = main.Action(QString::fromLatin1(name));
        return item ? QString(item->text()).remove(QLatin1Char('&')) : QStringLiteral("(none)");
    };
    // The first four are items of the main window that change their meaning in the mode; the last
    // two are the mode's own.
    const struct {
        const char *Item;
        const char *Shown;
    } items[] = {{"PartsList1_dntr_", "Fahrzeugliste"},
                 {"EditRepeatLastRail", "Letztes Fahrzeug wiederholen"},
                 {"EditNextFreePoint", "Naechste freie Kupplung"},
                 {"EditPrevFreePoint", "Vorige freie Kupplung"},
                 {"ExtRTS_ChangeDirection1", "Richtung wechseln"},
                 {"ExtRTS_Turn1", "Wenden"}};
    // Uses EXPECT, so one run names every item with a wrong text.
    for (const auto &item : items)
        EXPECT_EQ(caption(item.Item), QString::fromUtf8(item.Shown)) << item.Item;
    const auto *startPoint = main.findChild<QToolButton *>(QStringLiteral("SB_NewStartPoint_dntr_"));
    ASSERT_NE(startPoint, nullptr);
    // The button shows its text as a hint and not as a menu caption, so it is checked apart from
    // the table.
    EXPECT_EQ(startPoint->toolTip(), QStringLiteral("Umgekehrt aufstellen"));
    language.Restore();
}

} // namespace TrainModeTextsSessionTest
