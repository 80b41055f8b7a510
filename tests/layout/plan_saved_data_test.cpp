// What a plan saves besides its pieces and figures (preferences, save stamp, kept train lines) belongs
// to the plan: it comes back when the plan is opened again, two plans keep their own, and undo gives it
// back.
#include "tests/layout/plan_file_fixture.h"

namespace PlanSavedDataTest {

using namespace PlanFileTest;

const QString Train = QStringLiteral("TTrain||||1|0|0|0|0");
const QString Car = QStringLiteral("TRailcar|Loco|1|87|0|0|0");

TDefPrefsRec ChangedPreferences()
{
    TDefPrefsRec p;
    p.BridgesAlwaysOnTop = true;
    p.BaseboardColor3D = 0x123456;
    p.BackgroundColor3D = 0x654321;
    p.Terrain3D = false;
    p.RenderingQuality = 3;
    p.JoinDistanceTolerance = 5.0f;
    p.JoinAngleTolerance = 7.5f;
    return p;
}

TKeptTrainLines TrainLines()
{
    TKeptTrainLines lines;
    lines.Append(Train.toUtf8());
    lines.Append(Car.toUtf8());
    return lines;
}

// Two straights whose facing ends lie 3 mm apart: linked at a 5 mm tolerance, not at the 2 mm default.
void AddGappedPair(TRailway &plan)
{
    plan.AddRail(Straight(0, 0, 0, 100));
    plan.AddRail(Straight(103, 0, 0, 100));
    plan.ReconnectAll(false);
}

bool PairLinked(const TRailway &plan)
{
    return plan.ReadRail(0).GetLinks().at(1).Neighbour != nullptr;
}

class TPlanSavedDataTest : public TPlanFileTest {};

TEST_F(TPlanSavedDataTest, AReopenedPlanHasThePreferencesStampAndTrainLinesItWasSavedWith)
{
    Plan->SetPreferences(ChangedPreferences());
    Plan->SetSaveStamp(QStringLiteral("#@4711"));
    Plan->SetKeptTrainLines(TrainLines());
    AddGappedPair(*Plan);
    const QString path = PathOf(QStringLiteral("saved.olph"));
    Save(path, true);

    for (const bool running : {true, false}) {
        SCOPED_TRACE(running ? "opened in train-running mode" : "opened for editing");
        TRailway again;
        ASSERT_TRUE(LoadPlanFromFile(again, path, running).Ok);
        EXPECT_EQ(again.Preferences(), ChangedPreferences());
        EXPECT_EQ(again.SaveStamp(), QStringLiteral("#@4711"));
        const QStringList lines = again.KeptTrainLines().Lines();
        ASSERT_EQ(lines.size(), 3) << lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("# CS="))) << "the check value of the saved track";
        EXPECT_EQ(lines.mid(1), (QStringList{Train, Car}));
        EXPECT_TRUE(PairLinked(again)) << "linked at the plan's own tolerance";
    }
    EXPECT_EQ(Plan->Preferences(), ChangedPreferences()) << "saving changes nothing of the plan";
}

TEST_F(TPlanSavedDataTest, TwoPlansOpenSideBySideKeepTheirOwnPreferences)
{
    Plan->SetPreferences(ChangedPreferences());
    AddGappedPair(*Plan);
    const QString wide = PathOf(QStringLiteral("wide.olph"));
    Save(wide);

    TRailway first, second;
    ASSERT_TRUE(LoadPlanFromFile(first, wide, false).Ok);
    AddGappedPair(second); // a plan of its own with the built-in preferences
    ASSERT_TRUE(LoadPlanFromFile(*Plan, wide, false).Ok); // a third read changes neither
    first.ReconnectAll(false);
    second.ReconnectAll(false);

    EXPECT_EQ(first.Preferences(), ChangedPreferences());
    EXPECT_EQ(second.Preferences(), TDefPrefsRec());
    EXPECT_TRUE(PairLinked(first));
    EXPECT_FALSE(PairLinked(second));

    // Each saves its own preference lines.
    const QString a = PathOf(QStringLiteral("a.olph")), b = PathOf(QStringLiteral("b.olph"));
    ASSERT_GT(SavePlanToFile(first, a, false).Size, 0);
    ASSERT_GT(SavePlanToFile(second, b, false).Size, 0);
    const QStringList aLines = PlainLines(a), bLines = PlainLines(b);
    EXPECT_TRUE(aLines.contains(QStringLiteral("PREF|JLim=5")));
    EXPECT_TRUE(bLines.contains(QStringLiteral("PREF|JLim=2")));
}

TEST_F(TPlanSavedDataTest, UndoGivesBackThePreferencesAStepChanged)
{
    AddGappedPair(*Plan);
    Plan->ClearUndo();
    Plan->PushUndo();
    Plan->SetPreferences(ChangedPreferences());
    Plan->PushUndo();
    Plan->ReconnectAll(false);
    ASSERT_TRUE(PairLinked(*Plan));

    ASSERT_TRUE(Plan->Undo());
    EXPECT_EQ(Plan->Preferences(), TDefPrefsRec());
    EXPECT_FALSE(PairLinked(*Plan)) << "relinked at the tolerance given back";
    ASSERT_TRUE(Plan->Redo());
    EXPECT_EQ(Plan->Preferences(), ChangedPreferences());
    EXPECT_TRUE(PairLinked(*Plan));
}

// A paste reads plan text into the plan; the plan's kept train lines and preferences stay as they are.
TEST_F(TPlanSavedDataTest, APasteKeepsThePlansTrainLinesAndPreferences)
{
    Plan->SetPreferences(ChangedPreferences());
    Plan->SetKeptTrainLines(TrainLines());
    Plan->AddRail(Straight(0, 0, 0, 100));
    Plan->SetRailSelected(0, true);
    SerializePlanToText(*Plan, false, TMarkerMode::AtTrackLayer, false);
    for (const bool running : {false, true}) {
        ASSERT_TRUE(PastePlanText(*Plan, false, running).Ok);
        EXPECT_EQ(Plan->Preferences(), ChangedPreferences());
        EXPECT_EQ(Plan->KeptTrainLines(), TrainLines());
    }
}

} // namespace PlanSavedDataTest
