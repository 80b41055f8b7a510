// The warning about two pieces that do not fit together, as a user laying them meets it: each warning comes
// once while the plan lives, whether the same two kinds are linked again by the palette, by the Edit menu's
// repeat or in a new plan.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>

#include "session_fixture.h"
#include "foundation/message_box.h"
#include "layout/library_model.h"
#include "layout/railway.h"
#include "mainwindow/ui/main_window.h"
#include "tests/test_support.h"

namespace PairWarningSessionTest {

using namespace CommandsTest;

class TPairWarningSessionTest : public TProgramSessionTest {
protected:
    TForm_Main *Main = nullptr;

    /** Starts the program with the fixture library of Fleischmann's 6107 as the only, current library. */
    TForm_Main &StartWithPairLibrary()
    {
        Main = &StartProgram(QSize(1280, 900));
        const QString folder = PathOf(QStringLiteral("Lib")) + QLatin1Char('/');
        EXPECT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(QFile::copy(KavroTest::FixturePath(QStringLiteral("mainwindow/pair_warning_parts.lib")),
                                folder + QStringLiteral("pair_warning_parts.lib")));
        Main->LibraryFolder = folder;
        TLibraryModel &model = TrackLibraries();
        model.DiscoverLibraries(folder, QStringLiteral("lib"));
        EXPECT_NE(model.LibraryAt(0), nullptr);
        model.SelectLibrary(0, false);
        QApplication::processEvents();
        return *Main;
    }
    /** Clicks the palette button of the 6107, which inserts one at the active free end. */
    void InsertFromPalette()
    {
        QToolButton *button = PaletteButton(*Main, QStringLiteral("6107"));
        ASSERT_NE(button, nullptr);
        const QPointF at(button->width() / 2.0, button->height() / 2.0);
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, button->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(button, &event);
        }
        QApplication::processEvents();
    }
    /** The pair warnings shown so far. */
    int Warnings() const
    {
        int count = 0;
        for (const TMessageRequest &shown : Box.Shown)
            count += shown.ExtraText == QLatin1String("Fleischmann [H0] 6107 (#6107)") ? 1 : 0;
        return count;
    }
};

TEST_F(TPairWarningSessionTest, TheSameTwoKindsLinkedAgainWarnOnce)
{
    TForm_Main &main = StartWithPairLibrary();
    TRailway &plan = main.Railway();
    Box.DefaultAnswer = mrOk; // closed without ticking "do not show again"
    InsertFromPalette();
    InsertFromPalette();
    ASSERT_EQ(plan.RailCount(), 2);
    ASSERT_EQ(plan.ReadRail(0).IndexOfNeighbour(&plan.ReadRail(1)) >= 0, true) << "the two are linked";
    ASSERT_EQ(Warnings(), 1) << "two 6107 linked call for the warning";

    InsertFromPalette();
    ASSERT_EQ(plan.RailCount(), 3);
    EXPECT_GE(plan.ReadRail(2).IndexOfNeighbour(&plan.ReadRail(1)), 0);
    EXPECT_EQ(Warnings(), 1) << "a third from the palette";

    QMenu *edit = main.Action(QStringLiteral("Edit1"))->menu();
    ChooseFromMenu(edit, main.Action(QStringLiteral("EditRepeatLastRail")));
    ASSERT_EQ(plan.RailCount(), 4);
    EXPECT_EQ(Warnings(), 1) << "one more by the Edit menu's repeat";

    Box.Answer(mrNo); // the plan is not saved
    ChooseFromMenu(main.Action(QStringLiteral("File1"))->menu(), main.Action(QStringLiteral("New1")));
    ASSERT_EQ(plan.RailCount(), 0);
    InsertFromPalette();
    InsertFromPalette();
    ASSERT_EQ(plan.RailCount(), 2);
    EXPECT_EQ(Warnings(), 1) << "two more in a new plan";
}

} // namespace PairWarningSessionTest
