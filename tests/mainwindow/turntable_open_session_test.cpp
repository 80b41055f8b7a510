/** @file turntable_open_session_test.cpp A plan with a turntable laid from another position than its first,
 *  opened through File > Open as a user opens it: the bridge lies at that position, in the document and in
 *  the plan view's pixels, and still does after the plan is saved and opened again. */
#include <cmath>

#include <QApplication>
#include <QImage>
#include <QMenu>

#include "layout/plan_envelope.h"
#include "layout/plan_reader.h"
#include "switchwork/turntable_rail.h"
#include "tests/mainwindow/session_fixture.h"
#include "tests/test_support.h"

namespace TurntableOpenSessionTest {

using namespace CommandsTest;

// Eight positions, the first and third after the start closed, laid from position 2; no route line.
const char *const TurntablePlanBody = "TTurntableRail|TT8|P8|200|250|8|1;3|2|1|10\r\n"
                                      "  RM|16.5|87|0.8|2.1|30|1.6|3|0|Kavroplan|H0|0|0\r\n"
                                      "  SP|300|300|0|0\r\n\r\n";

// The plain lines of a saved plan file, without the cipher's line, which each save makes anew.
QStringList PlainLinesOf(const QString &path)
{
    QStringList lines = PlanTextLines(KavroTest::ReadFileBytes(path));
    DecipherPlanBody(lines, true);
    lines.removeIf([](const QString &line) { return line.startsWith(QStringLiteral("#@")); });
    return lines;
}

class TTurntableOpenSessionTest : public TProgramSessionTest {
protected:
    TForm_Main *Main = nullptr;

    /** Opens the plan file of that name in the test folder through File > Open. */
    void Open(const QString &name)
    {
        Host.OpenNames.push_back(PathOf(name));
        ChooseFromMenu(Main->Action(QStringLiteral("File1"))->menu(), Main->Action(QStringLiteral("Open1")));
    }
    const TTurntableRail *Table() const
    {
        return Main->Railway().RailCount() == 1 ? dynamic_cast<const TTurntableRail *>(&Main->Railway().ReadRail(0))
                                                : nullptr;
    }
    /** Whether the plan view draws something other than its background within two pixels of the point
     *  `distance` mm from the pit centre towards the table's position joint `position`. */
    bool DrawnTowards(const QImage &picture, QRgb background, int32_t position, double distance) const
    {
        const TTurntableRail &table = *Table();
        TJunctionPoint joint;
        table.GetJoint(position, joint);
        const double angle = std::atan2(joint.Y - table.CentreY, joint.X - table.CentreX);
        const TPoint at = Main->View().PlanToScreen(table.CentreX + distance * std::cos(angle),
                                                    table.CentreY + distance * std::sin(angle));
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const QPoint pixel(at.X + dx, at.Y + dy);
                if (picture.rect().contains(pixel) && (picture.pixel(pixel) & 0xFFFFFF) != (background & 0xFFFFFF))
                    return true;
            }
        return false;
    }
    /** The table lies in the document and on the screen with its bridge from position 2 to position 6. */
    void ExpectBridgeAtPosition2(const char *when)
    {
        SCOPED_TRACE(when);
        const TTurntableRail *table = Table();
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->StartJoint, 2);
        EXPECT_EQ(table->ActiveRoute, 2);
        // The bridge starts at the inner end of position 2's track: it points from there across the centre.
        TJunctionPoint position, start;
        table->GetJoint(2, position);
        table->Bridge->GetJoint(0, start);
        const double inward = (table->PitDiameter - table->BridgeLength) / 2;
        EXPECT_NEAR(std::hypot(start.X - position.X, start.Y - position.Y), inward, 0.01);
        EXPECT_NEAR(std::hypot(start.X - table->CentreX, start.Y - table->CentreY), table->BridgeLength / 2, 0.01);

        Main->PaintBox()->repaint();
        QApplication::processEvents();
        const QImage picture = Main->PaintBox()->grab().toImage();
        ASSERT_GE(Main->View().Zoom * table->BridgeLength, 60) << "the table is too small on the screen";
        const QRgb background = picture.pixel(picture.width() - 3, picture.height() - 3);
        // Halfway out along the bridge, and no bridge where position 0 would put it.
        for (const int32_t drawn : {2, 6})
            EXPECT_TRUE(DrawnTowards(picture, background, drawn, table->BridgeLength / 4)) << "position " << drawn;
        for (const int32_t empty : {0, 4})
            EXPECT_FALSE(DrawnTowards(picture, background, empty, table->BridgeLength / 4)) << "position " << empty;
    }
};

// The bridge of a turntable laid from position 2 lies there when the plan is opened, and again when it was
// saved and opened once more; the file written again is the same.
TEST_F(TTurntableOpenSessionTest, TheBridgeOpensAtTheStartPosition)
{
    KavroTest::WriteFileBytes(PathOf(QStringLiteral("turntable.olph")),
                              (PlanFileHeader + QStringLiteral("\r\n\r\nV=2.0.2\r\n\r\n") +
                               QString::fromLatin1(TurntablePlanBody) + PlanEndLine + QStringLiteral("\r\n"))
                                  .toUtf8());
    Main = &StartProgram(QSize(1000, 760));
    Box.Shown.clear();
    Open(QStringLiteral("turntable.olph"));
    ASSERT_TRUE(Box.Shown.empty()) << Box.LastMessage().toStdString();
    Main->Action(QStringLiteral("ZoomDefault1"))->trigger();
    ExpectBridgeAtPosition2("opened");

    SavePlanAs(*Main, QStringLiteral("saved.olph"));
    ASSERT_FALSE(PlainLinesOf(PathOf(QStringLiteral("saved.olph"))).isEmpty());
    ChooseFromMenu(Main->Action(QStringLiteral("File1"))->menu(), Main->Action(QStringLiteral("Exit1")));
    Program.reset();
    Main = &StartProgram(QSize(1000, 760));
    Box.Shown.clear();
    Open(QStringLiteral("saved.olph"));
    ASSERT_TRUE(Box.Shown.empty()) << Box.LastMessage().toStdString();
    Main->Action(QStringLiteral("ZoomDefault1"))->trigger();
    ExpectBridgeAtPosition2("saved and opened again");
    SavePlanAs(*Main, QStringLiteral("saved again.olph"));
    EXPECT_EQ(PlainLinesOf(PathOf(QStringLiteral("saved again.olph"))),
              PlainLinesOf(PathOf(QStringLiteral("saved.olph"))));
}

} // namespace TurntableOpenSessionTest
