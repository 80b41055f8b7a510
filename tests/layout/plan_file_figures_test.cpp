// Tests of figures in plan text: every figure writes its own lines, and a figure that writes none stops
// the save instead of vanishing from the file.
#include "plan_file_fixture.h"

namespace PlanFileFiguresTest {

using namespace PlanFileTest;

// One record of every figure kind a plan file holds, as the plan writers write them.
const QStringList EveryFigureKind = {
    QStringLiteral("TFigRect||||100;200;0|50;30;10|0|8421504|0|0|0|0"),
    QStringLiteral("TFigHCylinder||||10;20;0|40;8;8|90|255|0|0|0|0"),
    QStringLiteral("TFigRamp||||0;0;0|60;20;5|0|255|1|0|0|0"),
    QStringLiteral("TFigVCylinder||||5;5|2|0|10|65280|0|0|0|0"),
    QStringLiteral("TFigRoof||||0;0|0;0|40|20|30|40|0|45|5|30|255|128"),
    QStringLiteral("TFigPolygon||||0|12.5|[0;0][10;0][10;10]|255|0|0|0|0"),
    QStringLiteral("TFigText2D||||10;20;0|0|Arial|12|0\n  0=Station"),
    QStringLiteral("TFigGroup||||2|0|0|0\n  TFigRect||||1;2;0|3;4;5|0|255|0|0|0|0\n"
                   "  TFigVCylinder||||5;5|2|0|10|65280|0|0|0|0"),
    QStringLiteral("TFigAcc|1|0|0\n"
                   "  TRailAccessory|Shed|<SHED>|1|||0|0|0|[0;0][4;0][4;4]|1|1|1|0|0|0|0|0|||0|0|0|0|0|"
                   "[TEX=brick; 0;0;0; 1;1;1; 1;1;0]|1|0|0|1|0|1|0\n&AccDefsEnd"),
};

QString PlanTextOf(const QStringList &records)
{
    return PlanFileHeader + QStringLiteral("\n\nTLES=1\n\n") + records.join(QStringLiteral("\n\n")) +
           QStringLiteral("\n\n# DRELM EOF\n");
}

// Reads one record of every kind, saves the plan and reads it back: every figure the reader made
// writes lines of its own, and the saved plan holds the same figures writing the same lines. A figure
// kind that wrote nothing would be missing from the second read.
TEST_F(TPlanFileTest, EveryFigureKindWritesItsLines)
{
    ASSERT_TRUE(StoreNamedJpeg(QStringLiteral("brick"), JpegBytes()));
    const QString source = PathOf(QStringLiteral("figures.olph"));
    WriteBytes(source, PlanTextOf(EveryFigureKind).toUtf8());
    ASSERT_TRUE(LoadPlanFromFile(*Plan, source, false).Ok);
    ASSERT_EQ(Plan->FigureCount(), int32_t(EveryFigureKind.size()));

    QStringList written;
    for (int32_t i = 0; i < Plan->FigureCount(); ++i) {
        SCOPED_TRACE(EveryFigureKind[i].section(QLatin1Char('|'), 0, 0).toStdString());
        TPlanWriteState state;
        const QString lines = Plan->ReadFigure(i).SaveToStream(0, state);
        EXPECT_EQ(lines, EveryFigureKind[i].split(QLatin1Char('\n')).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        written << lines;
    }

    const QString saved = PathOf(QStringLiteral("saved.olph"));
    Save(saved);
    const QStringList savedLines = PlainLines(saved);
    EXPECT_TRUE(savedLines.contains(QStringLiteral("TImage|brick.jpg"))) << "the accessory figure's texture";
    Plan = std::make_unique<TRailway>();
    ASSERT_TRUE(LoadPlanFromFile(*Plan, saved, false).Ok);
    ASSERT_EQ(Plan->FigureCount(), int32_t(written.size()));
    for (int32_t i = 0; i < Plan->FigureCount(); ++i) {
        SCOPED_TRACE(i);
        TPlanWriteState state;
        EXPECT_EQ(Plan->ReadFigure(i).SaveToStream(0, state), written[i]);
    }
}

TEST_F(TPlanFileTest, KeptRecordsIndentEveryLineAndCollectTheirTextures)
{
    TKeptFigureRecord accessory(EveryFigureKind.last().split(QLatin1Char('\n')));
    TPlanWriteState state;
    const QStringList lines = accessory.SaveToStream(2, state).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("  TFigAcc|1|0|0"));
    EXPECT_TRUE(lines[1].startsWith(QLatin1String("    TRailAccessory|Shed|"))) << lines[1].toStdString();
    EXPECT_EQ(lines[2], QStringLiteral("  &AccDefsEnd"));
    EXPECT_EQ(state.UsedTextureNames, QStringList{QStringLiteral("brick")});
}

// A figure kind that writes nothing: saving or copying a plan that holds one fails with a report, and
// an earlier file of the plan is left as it was.
class TSilentFigure : public TKeptFigureRecord {
public:
    TSilentFigure() : TKeptFigureRecord({QStringLiteral("TFigRect||||0;0;0|1;1;1|0|0|0|0|0|0")}) {}
    QString SaveToStream(int32_t, TPlanWriteState &) const override { return QString(); }
    std::unique_ptr<TFigure> CreateCopy() const override { return std::make_unique<TSilentFigure>(); }
};

TEST_F(TPlanFileTest, AFigureThatWritesNothingIsReported)
{
    const QString path = PathOf(QStringLiteral("plan.olph"));
    Plan->AddRail(Straight(0, 0, 0, 100));
    Save(path);
    const QByteArray before = ReadBytes(path);

    Plan->AddFigure(std::make_unique<TSilentFigure>(), true);
    Plan->SetFigureSelected(0, true);
    try {
        SavePlanToFile(*Plan, path, false);
        ADD_FAILURE() << "the save went through";
    } catch (const EInternalError &e) {
        EXPECT_NE(std::string(e.what()).find("TSilentFigure"), std::string::npos) << e.what();
    }
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_THROW(SerializePlanToText(*Plan, false, TMarkerMode::AtTrackLayer, false), EInternalError);
}

} // namespace PlanFileFiguresTest
