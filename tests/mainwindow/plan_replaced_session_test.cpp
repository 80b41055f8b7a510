// File > New and File > Open end the bridge and tunnel mode: with the Bridge (or Tunnel) button down, a
// new or opened plan takes the next Straight from the palette as plain track, and the button is drawn up.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QToolButton>

#include "layout/library_model.h"
#include "layout/plan_reader.h"
#include "layout/railway.h"
#include "layout/track_libraries.h"
#include "layout/ui/library_panel.h"
#include "session_fixture.h"

namespace PlanReplacedSessionTest {

using namespace CommandsTest;

class TPlanReplacedSessionTest : public TProgramSessionTest {
protected:
    /** Makes the H0 track library the current one and returns its "Straight" button as the palette
     *  shows it now. */
    static QToolButton *H0StraightButton(TForm_Main &main)
    {
        SelectShippedLibrary(QStringLiteral("kavro_h0.lib"));
        return PaletteButton(main, QStringLiteral("Straight"));
    }
    /** A left click at the middle of a widget, delivered to its window: whatever lies on top gets it. */
    static void ClickThroughWindow(QWidget *widget)
    {
        QWidget *window = widget->window();
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          widget->mapTo(window, widget->rect().center()));
        QApplication::processEvents();
    }
    /** Returns, per piece of the plan file, whether any of its joints is saved as a bridge or tunnel. */
    static std::vector<bool> SavedStructures(const QString &fileName)
    {
        TRailway plan;
        EXPECT_TRUE(LoadPlanFromFile(plan, fileName, false).Ok);
        std::vector<bool> structures;
        for (int32_t i = 0; i < plan.RailCount(); ++i) {
            bool any = false;
            for (const TJunctionPoint &joint : plan.ReadRail(i).Joints)
                any = any || joint.Structure != 0;
            structures.push_back(any);
        }
        return structures;
    }
};

} // namespace PlanReplacedSessionTest

using namespace PlanReplacedSessionTest;

TEST_F(TPlanReplacedSessionTest, NewAndOpenLayTheNextStraightAsPlainTrack)
{
    TForm_Main &main = StartProgram(QSize(1000, 700));
    ASSERT_NE(H0StraightButton(main), nullptr) << "the H0 library is current";
    QAbstractButton *bridge = main.OwnControls().Bridge;
    QAbstractButton *tunnel = main.OwnControls().Tunnel;
    ASSERT_TRUE(bridge && tunnel);

    // A plain plan to open.
    ClickThroughWindow(H0StraightButton(main));
    ASSERT_EQ(main.Railway().RailCount(), 1);
    SavePlanAs(main, QStringLiteral("plain.olph"));

    const struct {
        const char *What;
        QAbstractButton *Pressed;
        bool Open;
        int Pieces; ///< pieces saved: the opened plan's and the one laid
    } cases[] = {{"Bridge, then File > New", bridge, false, 1},
                 {"Tunnel, then File > New", tunnel, false, 1},
                 {"Bridge, then File > Open", bridge, true, 2},
                 {"Tunnel, then File > Open", tunnel, true, 2}};
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        QTest::mouseClick(c.Pressed, Qt::LeftButton);
        ASSERT_TRUE(c.Pressed->isChecked());
        if (c.Open) {
            Host.OpenNames.push_back(PathOf(QStringLiteral("plain.olph")));
            ChooseFromMenu(main.Action(QStringLiteral("File1"))->menu(), main.Action(QStringLiteral("Open1")));
            // The next piece goes to the opened plan's free end.
            main.Action(QStringLiteral("NextFreePoint1"))->trigger();
            ASSERT_GE(main.Railway().CurrentFreePoint(), 0);
        } else {
            ChooseFromMenu(main.Action(QStringLiteral("File1"))->menu(), main.Action(QStringLiteral("New1")));
        }
        EXPECT_FALSE(bridge->isChecked()) << "the bridge button is drawn up";
        EXPECT_FALSE(tunnel->isChecked()) << "the tunnel button is drawn up";

        // The palette is built anew for the new plan.
        QToolButton *straight = H0StraightButton(main);
        ASSERT_NE(straight, nullptr);
        ClickThroughWindow(straight);
        ASSERT_EQ(main.Railway().RailCount(), c.Pieces);
        const QString saved = QStringLiteral("after%1.olph").arg(++n);
        SavePlanAs(main, saved);
        EXPECT_EQ(SavedStructures(PathOf(saved)), std::vector<bool>(size_t(c.Pieces), false))
            << "every piece is saved as plain track";
    }
}
