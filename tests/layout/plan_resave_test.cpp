// A plan the program saved opens to the same plan: flexible and ramp lines that declare sections they do
// not give are left out and named when the file is opened, instead of being kept as pieces that the next
// save writes without sections (and the next open drops); and the check value written is the value of
// the plan that reopens, to the last digit, so that saving the reopened plan writes it again and the
// trains saved with it fit.
#include "tests/layout/plan_file_fixture.h"

#include <functional>

#include "foundation/numbers.h"
#include "foundation/translation.h"
#include "track/flex_rail.h"

namespace PlanResaveTest {

using namespace PlanFileTest;

class TPlanResaveTest : public TPlanFileTest {
protected:
    // Saves the plan as `a`, opens that in a fresh plan (which becomes the plan), expecting no message,
    // and saves it as `b`.
    void SaveOpenSave(const QString &a, const QString &b)
    {
        Save(a);
        Plan = std::make_unique<TRailway>();
        const size_t shown = Box.Shown.size();
        const TPlanReadResult again = Shown(LoadPlanFromFile(*Plan, a, false));
        ASSERT_TRUE(again.Ok) << again.Error.toStdString();
        EXPECT_EQ(Box.Shown.size(), shown) << Box.LastMessage().toStdString();
        Save(b);
    }
    static QString CheckLine(const QStringList &lines)
    {
        for (const QString &line : lines)
            if (line.startsWith(QLatin1String("# CS=")))
                return line;
        return QString();
    }
};

TEST_F(TPlanResaveTest, FlexibleLinesThatDeclareSectionsTheyDoNotGiveAreLeftOutAndNamed)
{
    const QString flex = QStringLiteral("TFlexRail||0|0|0|1");
    const QString ramp = QStringLiteral("TRampRail|R|H0-RA|999999|1|4");
    const TPlanReadResult read = OpenPlanBody(
        QStringLiteral("TStraightRail|G1|1|100\r\n") + TestMetricsLine + QStringLiteral("  SP|0|0|0|0\r\n\r\n") + flex +
        QStringLiteral("\r\n") + TestMetricsLine + QStringLiteral("  SP|100|0|0|0\r\n  RC|0000FF\r\n\r\n") + ramp +
        QStringLiteral("\r\n") + TestMetricsLine + QStringLiteral("  SP|200|0|0|0\r\n\r\n") +
        QStringLiteral("TFlexRail|F|2|500|300|2|S=100|C=360;15;1\r\n") + TestMetricsLine + QStringLiteral("  SP|300|0|0|0\r\n\r\n"));
    ASSERT_TRUE(read.Ok) << read.Error.toStdString();
    ASSERT_EQ(Plan->RailCount(), 2);
    EXPECT_EQ(Plan->ReadRail(0).Name, QStringLiteral("G1"));
    EXPECT_EQ(Plan->ReadRail(0).Color, clNone) << "the left-out piece's colour line reached the piece before it";
    EXPECT_EQ(dynamic_cast<const TFlexRail &>(Plan->ReadRail(1)).SectionCount(), 2);
    // One warning, naming both lines.
    ASSERT_EQ(Box.Shown.size(), 1u);
    EXPECT_TRUE(Box.Shown[0].Message.startsWith(Translate(QStringLiteral("$wBrokenFile"))));
    EXPECT_TRUE(Box.Shown[0].Message.contains(flex)) << Box.Shown[0].Message.toStdString();
    EXPECT_TRUE(Box.Shown[0].Message.contains(ramp)) << Box.Shown[0].Message.toStdString();

    // What was kept is saved so that it opens without a warning and saves to the same file.
    const QString a = PathOf(QStringLiteral("a.olph"));
    const QString b = PathOf(QStringLiteral("b.olph"));
    SaveOpenSave(a, b);
    EXPECT_EQ(Plan->RailCount(), 2);
    EXPECT_EQ(ReadBytes(a), ReadBytes(b));
}

// Plans the editor met: a flexible piece without sections is left out and named, a start direction just
// under 360 is written so that it reopens as written; each plan then saves, opens and saves the same.
TEST_F(TPlanResaveTest, PlansTheEditorMetComeBackAsSaved)
{
    struct Case {
        const char *File;
        int32_t Pieces;
        const char *Named;   // the line the warning names; none: no warning
        const char *Written; // a line the first save writes
    } cases[] = {
        {"flexible-piece-without-sections", 1, "TFlexRail|Flexible track|H0-F900|900|300|0", "  SP|0|0|0|0"},
        {"start-direction-just-under-360", 1, nullptr, "  SP|100|100|0|0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.File);
        Box.Shown.clear();
        Plan = std::make_unique<TRailway>();
        const QString file = KavroTest::FixturePath(QStringLiteral("editing/%1.olph").arg(QLatin1String(c.File)));
        ASSERT_TRUE(Shown(LoadPlanFromFile(*Plan, file, false)).Ok);
        EXPECT_EQ(Plan->RailCount(), c.Pieces);
        if (c.Named) {
            ASSERT_EQ(Box.Shown.size(), 1u);
            EXPECT_TRUE(Box.Shown[0].Message.contains(QLatin1String(c.Named))) << Box.Shown[0].Message.toStdString();
        } else {
            EXPECT_TRUE(Box.Shown.empty()) << Box.LastMessage().toStdString();
        }
        const QString a = PathOf(QStringLiteral("a.olph"));
        const QString b = PathOf(QStringLiteral("b.olph"));
        SaveOpenSave(a, b);
        EXPECT_EQ(ReadBytes(a), ReadBytes(b));
        EXPECT_TRUE(PlainLines(a).contains(QLatin1String(c.Written))) << PlainLines(a).join(QLatin1Char('\n')).toStdString();
    }
}

// A damaged file can hold any number of such lines: the warning names the first few, shortened, with
// what would move its text shown as "?", and counts the rest.
TEST_F(TPlanResaveTest, TheWarningNamesAFewDamagedLinesShortened)
{
    QString body;
    for (int i = 0; i < 7; ++i)
        body += QStringLiteral("TFlexRail|F%1\u2028x|1|500|300|3|S=10\r\n\r\n").arg(i);
    body += QStringLiteral("TRampRail|") + QString(200, QLatin1Char('n')) + QStringLiteral("|1|9|9|2\r\n\r\n");
    ASSERT_TRUE(OpenPlanBody(body).Ok);
    EXPECT_EQ(Plan->RailCount(), 0);
    ASSERT_EQ(Box.Shown.size(), 1u);
    const QString message = Box.Shown[0].Message;
    EXPECT_TRUE(message.contains(QStringLiteral("TFlexRail|F0?x|1|500|300|3|S=10"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("TFlexRail|F4?x|1|500|300|3|S=10")));
    EXPECT_FALSE(message.contains(QStringLiteral("F5")));
    EXPECT_FALSE(message.contains(QChar(0x2028)));
    EXPECT_TRUE(message.endsWith(QStringLiteral("(+3)"))) << message.toStdString();
}

// The check value counts each piece's place, height and length. Whatever the numbers lose on their way
// into the text (digits past the 15th of a damaged coordinate or a cut length, the 3 decimals of a drawn
// section), the value written is the one the reopened plan gives: saved again, it is written again, and
// the trains' check (the value in the same number form) accepts it.
TEST_F(TPlanResaveTest, TheCheckValueWrittenIsTheValueOfThePlanThatReopens)
{
    const struct Case {
        const char *name;
        std::function<void(TRailway &)> build;
    } cases[] = {
        // Two far places whose terms (X / 3 / 25 × k / 10) cancel: what remains is what the 15 digits lost.
        {"damaged coordinates",
         [](TRailway &plan) {
             plan.AddRail(Straight(1.2345678901234567e45, 0, 0, 100));
             plan.AddRail(Straight(-1.2345678901234567e45 / 2, 0, 0, 100));
             plan.AddRail(Straight(0, 7.654321098765433e123, 0, 100));
             plan.AddRail(Straight(0, -7.654321098765433e123 * 3 / 4, 0, 100));
         }},
        {"a length of 17 digits",
         [](TRailway &plan) {
             plan.AddRail(Straight(0, 0, 0, 100));
             plan.AddRail(Straight(100, 0, 0, 123.45678901234567));
         }},
        {"drawn flexible track",
         [](TRailway &plan) {
             for (int i = 0; i < 30; ++i)
                 plan.AddRail(Straight(0, i * 50.0, 0, 100));
             auto flex = std::make_unique<TFlexRail>(QStringLiteral("F"), QStringLiteral("2"), TestMetrics(),
                                                     Placement(0, -100, 0), 900, 300, false);
             flex->AddStraightSection(100.00049);
             flex->AddCurvedSection(1, false, 360.00049, 15.00004);
             flex->AddStraightSection(0.0002); // written as nothing: left out
             flex->AddStraightSection(33.33333333);
             flex->SetFinished(true);
             plan.AddRail(std::move(flex));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Plan = std::make_unique<TRailway>();
        Plan->SetSaveStamp(QStringLiteral("#@123test"));
        c.build(*Plan);
        const QString a = PathOf(QStringLiteral("a.olph"));
        const QString b = PathOf(QStringLiteral("b.olph"));
        SaveOpenSave(a, b);
        const QString written = CheckLine(PlainLines(a));
        ASSERT_FALSE(written.isEmpty());
        EXPECT_EQ(written, CheckLine(PlainLines(b)));
        EXPECT_EQ(written, QStringLiteral("# CS=") + FloatToStrG(WritableNumber(TrackCheckValue(*Plan))));
        EXPECT_EQ(ReadBytes(a), ReadBytes(b));
    }
}

} // namespace PlanResaveTest
