/** @file plan_reader_seeds_test.cpp The plan reader fuzz target's own runs on its seeds (every plan it
 *  reads writes back to itself, and the trains seeds reach the trains reader and load their trains), and
 *  the round trip of every plan the tests and the build keep: opened, saved, opened again without a
 *  message and saved again, the two files are the same to the byte. */
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "fuzz/plan_reader_fuzz_run.h"
#include "fuzz/plan_reader_fuzz_seeds.h"
#include "tests/scripted_message_box.h"
#include "tests/simulation/shipped_stock_scene.h"

namespace PlanReaderSeedsTest {

QString SeedFolder()
{
    return QStringLiteral(KAVRO_SOURCE_DIR "/fuzz/seeds/plan_reader");
}

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The seeds as name and bytes (the mode byte first), in name order.
QList<std::pair<QString, QByteArray>> Seeds()
{
    QList<std::pair<QString, QByteArray>> seeds;
    const QDir folder(SeedFolder());
    for (const QString &name : folder.entryList(QDir::Files, QDir::Name))
        if (name != QLatin1String("fuzz.col"))
            seeds.append({name, ReadAll(folder.filePath(name))});
    return seeds;
}

class TPlanReaderSeedsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Work.isValid());
        ASSERT_TRUE(QDir().mkpath(Work.filePath(QStringLiteral("work"))));
        ASSERT_TRUE(Stock.Read.LeftOut.isEmpty());
        PlanReaderFuzz::RunFolder = Work.path();
        PlanReaderFuzz::ShippedVehicles = &Stock.Read.Vehicles;
        PlanReaderFuzz::Collection = &Collection;
        PlanReaderFuzz::Clipboard = &Clipboard;
    }
    void TearDown() override
    {
        PlanReaderFuzz::ResetState();
        SetPlanClipboard(nullptr);
        PlanReaderFuzz::RunFolder.clear();
        PlanReaderFuzz::ShippedVehicles = nullptr;
        PlanReaderFuzz::Collection = nullptr;
        PlanReaderFuzz::Clipboard = nullptr;
    }

    QTemporaryDir Work;
    StockTest::TShippedStock Stock;
    const QStringList Collection = PlanReaderFuzzSeeds::CollectionLines();
    PlanReaderFuzz::TInputClipboard Clipboard;
    KavroTest::TScriptedMessageBox Box;
};

// Each seed is run as the fuzz target runs its inputs. The collection runs write into the program
// folder's Lib folder, which the other tests read: they are left to the fuzz build.
TEST_F(TPlanReaderSeedsTest, TheFuzzTargetsRunsOnItsSeedsReadBackAndTheTrainsSeedsLoadTheirTrains)
{
    const auto seeds = Seeds();
    ASSERT_GE(seeds.size(), 20);
    int32_t trainSeeds = 0;
    for (const auto &[name, bytes] : seeds) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_FALSE(bytes.isEmpty());
        if ((uint8_t(bytes[0]) & 0x13) == 0x11)
            continue;
        const PlanReaderFuzz::TFuzzOutcome outcome =
            PlanReaderFuzz::RunPlanReaderInput(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
        EXPECT_TRUE(outcome.Failure.isEmpty()) << outcome.Failure.toStdString();
        if (name.contains(QLatin1String("trains"))) {
            ++trainSeeds;
            EXPECT_EQ(outcome.TrainsLoaded, 2) << "the trains reader did not load the seed's trains";
        }
    }
    EXPECT_GE(trainSeeds, 2);
}

// Every plan kept for the tests and the build, and every seed that opens a plan: saved, opened and saved
// again, the files are the same to the byte, and the second open shows nothing (a save the program
// made is no damaged file). The seeds of the simulation mode and the demo plan keep their trains.
TEST_F(TPlanReaderSeedsTest, SavedPlansReopenToTheSameFile)
{
    struct Case {
        QString Name;
        QByteArray Bytes;
        bool TrainRunningMode;
    };
    std::vector<Case> cases;
    QDirIterator fixtures(QStringLiteral(KAVRO_SOURCE_DIR "/tests/fixtures"), {QStringLiteral("*.olph")}, QDir::Files,
                          QDirIterator::Subdirectories);
    while (fixtures.hasNext()) {
        const QString path = fixtures.next();
        cases.push_back({path, ReadAll(path), false});
    }
    QDirIterator samples(QStringLiteral(KAVRO_PROGRAM_DIR "/Samples"), {QStringLiteral("*.olph")}, QDir::Files);
    int32_t sampleCount = 0;
    while (samples.hasNext()) {
        const QString path = samples.next();
        cases.push_back({path, ReadAll(path), true});
        ++sampleCount;
    }
    EXPECT_GE(sampleCount, 1) << "the demo plan is missing from the build";
    for (const auto &[name, bytes] : Seeds()) {
        const uint8_t mode = uint8_t(bytes[0]);
        // Plans opened as files (alone or before a paste); libraries and the other readers are not plans.
        if ((mode & 0x10) == 0 && ((mode & 3) == 0 || (mode & 3) == 3))
            cases.push_back({name, bytes.mid(1), (mode & 4) != 0});
    }
    ASSERT_GE(cases.size(), 30u);

    const QString source = Work.filePath(QStringLiteral("source.olph"));
    const QString a = Work.filePath(QStringLiteral("a.olph"));
    const QString b = Work.filePath(QStringLiteral("b.olph"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name.toStdString());
        PlanReaderFuzz::StartState();
        ASSERT_TRUE(PlanReaderFuzz::WriteFile(source, c.Bytes));
        {
            TRailway plan;
            LoadPlanFromFile(plan, source, c.TrainRunningMode);
            ASSERT_GT(SavePlanToFile(plan, a, c.TrainRunningMode).Size, 0);
        }
        TRailway again;
        const TPlanReadResult read = LoadPlanFromFile(again, a, c.TrainRunningMode);
        EXPECT_TRUE(read.Ok) << read.Error.toStdString();
        EXPECT_TRUE(read.Messages.empty()) << read.Messages[0].Text.toStdString();
        ASSERT_GT(SavePlanToFile(again, b, c.TrainRunningMode).Size, 0);
        const QByteArray first = ReadAll(a);
        const QByteArray second = ReadAll(b);
        if (first != second) {
            QStringList x = PlanTextLines(first), y = PlanTextLines(second);
            DecipherPlanBody(x, true);
            DecipherPlanBody(y, true);
            ADD_FAILURE() << "--- first save\n" << x.join(QLatin1Char('\n')).toStdString() << "\n--- second save\n"
                          << y.join(QLatin1Char('\n')).toStdString();
        }
    }
}

} // namespace PlanReaderSeedsTest
