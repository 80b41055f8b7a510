// What a plan file holds, the program reopens: texts that look like tags inside an accessory's hint,
// numbers beyond the range of the field they are read into, and compound pieces whose parts carry
// metrics of their own. Each plan is opened, saved, opened again and saved again: both saves must be
// the same to the byte.
#include "tests/layout/plan_file_fixture.h"

#include <cmath>
#include <limits>

#include "switchwork/rail_container.h"
#include "track/ramp_rail.h"

namespace PlanReopenTest {

using namespace PlanFileTest;

class TPlanReopenTest : public TPlanFileTest {
protected:
    // Saves the plan, opens the saved file in a fresh plan (which becomes the plan) and saves that: the
    // two files must be the same and the second open must show nothing.
    void ExpectReopensToItself()
    {
        const QString a = PathOf(QStringLiteral("a.olph"));
        Save(a);
        Plan = std::make_unique<TRailway>();
        const size_t shown = Box.Shown.size();
        const TPlanReadResult again = Shown(LoadPlanFromFile(*Plan, a, false));
        ASSERT_TRUE(again.Ok) << again.Error.toStdString() << "\n" << PlainLines(a).join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(Box.Shown.size(), shown) << Box.LastMessage().toStdString();
        const QString b = PathOf(QStringLiteral("b.olph"));
        Save(b);
        EXPECT_EQ(PlainLines(a).join(QLatin1Char('\n')).toStdString(), PlainLines(b).join(QLatin1Char('\n')).toStdString());
    }
    // The first accessory record of the plan's pieces.
    const TRailAccessory *FirstAccessory() const
    {
        for (int32_t i = 0; i < Plan->RailCount(); ++i)
            if (Plan->ReadRail(i).AccessoryGroupCount() > 0 && !Plan->ReadRail(i).GetAccessoryGroup(0).empty())
                return &Plan->ReadRail(i).GetAccessoryGroup(0).front();
        return nullptr;
    }
};

// A hint is the text between its quotes, whatever tags it seems to hold: they set nothing, refuse
// nothing, and the hint is written back as it was read.
TEST_F(TPlanReopenTest, TagsInsideAHintAreOnlyItsText)
{
    const char *hints[] = {"see [GRP=2] here", "[VD=x]", "a [CPS=x] b", "[MOV][FX][LTA]", "[TEX=wall;1;2]",
                           "[RCTLT=1]", "ends with ]", "[GRP=70000]"};
    for (const char *hint : hints) {
        SCOPED_TRACE(hint);
        Plan = std::make_unique<TRailway>();
        const TPlanReadResult read = OpenPlanBody(QStringLiteral("!ObjDefs:\r\nTRailAccessory|||||||||||||||||||||||||[HINT=\"") +
                                          QLatin1String(hint) + QStringLiteral("\"][VD=12]\r\n"));
        ASSERT_TRUE(read.Ok) << read.Error.toStdString();
        const TRailAccessory *record = FirstAccessory();
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->Hint, QLatin1String(hint));
        EXPECT_EQ(record->OptionGroup, 0);
        EXPECT_EQ(record->Movable, 0);
        EXPECT_EQ(record->FixedX, 0);
        EXPECT_EQ(record->LightKind, 0);
        EXPECT_EQ(record->MotionKind, 0);
        EXPECT_TRUE(record->Texture.Name.isEmpty());
        EXPECT_FLOAT_EQ(record->DetailDistance, 12) << "the tag after the hint is still read";
        ExpectReopensToItself();
        ASSERT_NE(FirstAccessory(), nullptr);
        EXPECT_EQ(FirstAccessory()->Hint, QLatin1String(hint));
    }
}

// Values the writer cannot put in a tag as they stand (a quote opening a texture name or the normals
// letter, a hint with quotes, bars, line breaks and blanks around it) are written so that they read
// back to what was written.
TEST_F(TPlanReopenTest, TagValuesAreWrittenSoThatTheyReadBack)
{
    auto piece = Straight(0, 0, 0, 100);
    TRailAccessory record;
    record.Hint = QStringLiteral("  say \"hi\" | [MOV]\r\nbye  ");
    record.NormalsMode = '\'';
    record.Texture.Name = QStringLiteral("'brick");
    record.OptionGroup = 3;
    piece->AddAccessoryGroup(record, false);
    Plan->AddRail(std::move(piece));
    ExpectReopensToItself();
    const TRailAccessory *read = FirstAccessory();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Hint, QStringLiteral("say 'hi' / [MOV]  bye"));
    EXPECT_EQ(read->NormalsMode, '\'');
    EXPECT_EQ(read->Texture.Name, QStringLiteral("'brick"));
    EXPECT_EQ(read->OptionGroup, 3);
    EXPECT_EQ(read->Movable, 0);
}

// A number read into a single-precision field beyond its range does not convert: the plan is refused
// as any plan with a bad number, rather than opened with an infinity that no save could write back.
TEST_F(TPlanReopenTest, NumbersBeyondTheirFieldsRangeRefuseThePlan)
{
    const QString bodies[] = {
        QStringLiteral("TRampRail|||9|4|3|SR=3;7E77\r\n") + TestMetricsLine + QStringLiteral("  SP|0|0|0|0\r\n"),
        QStringLiteral("TRampRail|||9|4|3|CR=300;15;1;-1E39\r\n") + TestMetricsLine + QStringLiteral("  SP|0|0|0|0\r\n"),
        QStringLiteral("TRailContainer|C|1|1|d|1E39\r\n  RCdata|0|0|0|2|0|1|TStraightRail|||100\r\n") + TestMetricsLine +
            QStringLiteral("  SP|0|0|0|0\r\n"),
        QStringLiteral("TFigVCylinder||||1;2|1E39|0|5|0|0\r\n"),
    };
    for (const QString &body : bodies) {
        SCOPED_TRACE(body.toStdString());
        Plan = std::make_unique<TRailway>();
        Box.Shown.clear();
        OpenPlanBody(body);
        EXPECT_EQ(Plan->RailCount(), 0);
        EXPECT_EQ(Plan->FigureCount(), 0);
        EXPECT_EQ(Box.LastMessage(), QStringLiteral("Wrong file format."));
    }
    // At the edge of the range the value is kept.
    Plan = std::make_unique<TRailway>();
    ASSERT_TRUE(OpenPlanBody(QStringLiteral("TRampRail|||9|4|1|SR=3;3.4E38\r\n") + TestMetricsLine + QStringLiteral("  SP|0|0|0|0\r\n")).Ok);
    ASSERT_EQ(Plan->RailCount(), 1);
}

// A ramp that holds a rise no file can carry (an infinity or no number at all) is saved with a rise
// of 0, and the saved plan reopens.
TEST_F(TPlanReopenTest, RisesThatAreNoFiniteNumberAreWrittenAsNought)
{
    auto ramp = std::make_unique<TRampRail>(QStringLiteral("R"), QStringLiteral("1"), TestMetrics(), Placement(0, 0, 0), false);
    ramp->AddStraightRampSection(30, std::numeric_limits<double>::infinity());
    ramp->AddStraightRampSection(30, std::nan(""));
    ramp->SetFinished(true);
    Plan->AddRail(std::move(ramp));
    const QString a = PathOf(QStringLiteral("ramp.olph"));
    Save(a);
    const QString text = PlainLines(a).join(QLatin1Char('\n'));
    EXPECT_FALSE(text.contains(QLatin1String("INF"), Qt::CaseInsensitive)) << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String("NAN"), Qt::CaseInsensitive)) << text.toStdString();
    Plan = std::make_unique<TRailway>();
    ASSERT_TRUE(Shown(LoadPlanFromFile(*Plan, a, false)).Ok);
    ASSERT_EQ(Plan->RailCount(), 1);
    ExpectReopensToItself();
}

// A part's own metrics line (its gauge differs from the compound piece's) survives the compound
// piece's metrics line that follows the parts.
TEST_F(TPlanReopenTest, PartsKeepTheirOwnMetricsUnderTheCompoundPiecesLine)
{
    ASSERT_TRUE(OpenPlanBody(QStringLiteral("TRailContainer|Pair|7|2|two parts\r\n"
                                    "  RCdata|0|0|0|2|1|2|TStraightRail|||200\r\n"
                                    "    RCprop|RM|12|87|0.5|1.5|20|1|2|0|Other|TT|0|0\r\n"
                                    "  RCdata|0|0|0|2|-1|3|TCurvedRail|||600|15|0\r\n") +
                     TestMetricsLine + QStringLiteral("  SP|0|0|0|0\r\n"))
                    .Ok);
    ASSERT_EQ(Plan->RailCount(), 1);
    {
        const auto &pair = dynamic_cast<const TRailContainer &>(Plan->ReadRail(0));
        EXPECT_EQ(pair.GetPart(0).Metrics.Gauge, 12);
        EXPECT_EQ(pair.GetPart(0).Metrics.Producer, QStringLiteral("Other"));
        EXPECT_EQ(pair.GetPart(1).Metrics.Gauge, 16.5);
        EXPECT_EQ(pair.Metrics.Producer, QStringLiteral("Test Brand"));
    }
    ExpectReopensToItself();
    const auto &again = dynamic_cast<const TRailContainer &>(Plan->ReadRail(0));
    EXPECT_EQ(again.GetPart(0).Metrics.Gauge, 12);
    EXPECT_EQ(again.GetPart(0).Metrics.ScaleName, QStringLiteral("TT"));
}

} // namespace PlanReopenTest
