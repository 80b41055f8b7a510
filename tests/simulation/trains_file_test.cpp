/** @file trains_file_test.cpp The trains in the plan file: the lines the plan writer gets for every train,
 *  a save that changes nothing, and the trains reader with its check value, missing pieces and vehicles,
 *  maximum counts, overlapping trains and a round trip through the plan writer and reader. */
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "foundation/message_box.h"
#include "foundation/settings_rec.h"
#include "layout/plan_reader.h"
#include "layout/plan_writer.h"
#include "layout/railway.h"
#include "simulation/library_vehicle.h"
#include "simulation/rolling_stock_libraries.h"
#include "simulation/trains_file.h"
#include "tests/simulation/library_items.h"
#include "tests/simulation/rolling_stock_fixture.h"

namespace {

using namespace StockTest;

// A full-size library vehicle of standard gauge: body, frame and parameters (reach, coupler gaps of 870 mm,
// four wheelsets); `limit` is its own maximum count (0: none).
std::unique_ptr<TRail> LibraryVehicle(const QString &name, const QString &partNumber, double length, double limit = 0)
{
    TRailMetrics m;
    m.Gauge = 1435;
    m.Scale = 1;
    auto item = std::make_unique<TStraightRail>(name, partNumber, m, TJunctionPoint(), length, false);
    TRailAccessory body = ItemOutline(name, length);
    body.Height = limit;
    TRailAccessory parameters = ItemOutline(QStringLiteral("<RCM>"), 0);
    parameters.Points = {{1, 20000}, {870, 870}, {0, 4}};
    item->Accessories.push_back({body, ItemOutline(QStringLiteral("<FRM>"), length), parameters});
    return item;
}

class TTrainsFileTest : public TRollingStockTest {
protected:
    void SetUp() override
    {
        TRollingStockTest::SetUp();
        SetStockMessageSink(&Messages);
        TranslationTables().SetMessageLines({QStringLiteral("$RTS_TrainCaption=Train %d (%s)"),
                                             QStringLiteral("$RTS_TrainsNotSaved=Not saved:"),
                                             QStringLiteral("$RTS_TrainsOverlapKept=Overlapping, kept:"),
                                             QStringLiteral("$RTS_MissingVehicles1=Missing:")});
        Vehicles.push_back(LibraryVehicle(QStringLiteral("Coach"), QStringLiteral("B4"), 14000));
        Vehicles.push_back(LibraryVehicle(QStringLiteral("Wagon"), QStringLiteral("G10"), 9000));
        Vehicles.push_back(LibraryVehicle(QStringLiteral("Saloon"), QStringLiteral("S1"), 12000, 1));
        // A straight, a left curve and a straight, linked.
        auto a = std::make_unique<TStraightRail>(QStringLiteral("S"), QString(), H0(), J(0, 0, 0), 1000, false);
        auto c = std::make_unique<TCurvedRail>(QStringLiteral("C"), QString(), H0(), TTrack::Leaving(a.get(), 1), 600,
                                               45, 0, false);
        auto b = std::make_unique<TStraightRail>(QStringLiteral("S"), QString(), H0(), TTrack::Leaving(c.get(), 1), 1000,
                                                 false);
        Plan.AddRail(std::move(a));
        Plan.AddRail(std::move(c));
        Plan.AddRail(std::move(b));
        Plan.ReconnectAll(false);
    }
    void TearDown() override
    {
        SetStockMessageSink(nullptr);
        TRollingStockTest::TearDown();
    }

    TRail *Piece(int32_t index) { return const_cast<TRail *>(&Plan.ReadRail(index)); }

    // Builds the library vehicle as the trains reader does, at scale 87 on the plan's track.
    std::unique_ptr<TRailcar> Car(const QString &name)
    {
        const int32_t i = FindByName(name);
        EXPECT_GE(i, 0) << name.toStdString();
        TRailMetrics track = H0();
        track.Scale = 87;
        TVehicleBuild built = Builder.BuildVehicleFromItem(static_cast<const TStraightRail &>(*Vehicles[size_t(i)]), track,
                                                           TLibraryVehicles::TItemUse::PlanFile);
        EXPECT_TRUE(built.Car);
        return std::move(built.Car);
    }
    int32_t FindByName(const QString &name) const
    {
        for (size_t i = 0; i < Vehicles.size(); ++i)
            if (Vehicles[i]->Name == name)
                return int32_t(i);
        return -1;
    }

    // Lays a train of the vehicles with car 0's front on the piece at the distance, and adds it.
    TTrain *Lay(const QStringList &names, int32_t piece, double distance, bool reversedFirst = false)
    {
        auto train = std::make_unique<TTrain>(QString(), QString());
        for (const QString &name : names)
            train->AddCar(Car(name), 1);
        EXPECT_TRUE(train->GetCar(0)->PlaceOnRail(Piece(piece), 0, distance, reversedFirst));
        EXPECT_TRUE(train->Compute());
        TTrain *raw = train.get();
        Stock.AddTrain(std::move(train));
        return raw;
    }

    // The trains section of the plan text the writer makes of the present trains.
    QString WrittenSection()
    {
        TPlanWriteInput in = GatherPlanWriteInput(Plan, true, TMarkerMode::AtTrackLayer, true);
        in.TrainLines = TrainsSectionLines(Stock, Plan).Lines;
        const QString text = QString::fromUtf8(BuildPlanPayload(in));
        const qsizetype from = text.indexOf(QLatin1String("TTrain"));
        return from < 0 ? QString() : text.mid(from, text.lastIndexOf(QLatin1String("\r\n\r\n")) + 4 - from);
    }

    QString CheckLine() const { return QStringLiteral("# CS=") + FloatToStrG(WritableNumber(TrackCheckValue(Plan))); }

    TTrainsRead Read(const QStringList &lines)
    {
        return LoadTrains(lines, TTrainsReadContext{Plan, Vehicles, Builder, Stock});
    }

    // Saves the plan with the present trains, opens it again and reads its trains: the same cars in the
    // same order and orientations, car 0 where it stood, direction +1 and lead car 0.
    void ExpectRoundTrip(int32_t trains)
    {
        const QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("trains.olph"));
        ASSERT_GT(SavePlanAndTrains(Plan, path, Stock).Size, 0);
        TRailway read;
        ASSERT_TRUE(LoadPlanFromFile(read, path, true).Ok);
        TRollingStock loaded{Mode};
        const TTrainsRead result =
            LoadTrains(read.KeptTrainLines().Lines(), TTrainsReadContext{read, Vehicles, Builder, loaded});
        EXPECT_FALSE(result.Stopped);
        EXPECT_TRUE(Messages.Texts.isEmpty()) << Messages.Texts.join(QLatin1Char('\n')).toStdString();
        ASSERT_EQ(loaded.TrainCount(), trains);
        for (int32_t t = 0; t < trains; ++t) {
            SCOPED_TRACE(t);
            const TTrain &a = *Stock.GetTrain(t);
            const TTrain &b = *loaded.GetTrain(t);
            EXPECT_EQ(b.Direction, 1);
            EXPECT_EQ(b.LeadCar, 0);
            ASSERT_EQ(a.CarCount(), b.CarCount());
            for (int32_t i = 0; i < a.CarCount(); ++i) {
                const TRailcar &x = *a.GetCar(i);
                const TRailcar &y = *b.GetCar(i);
                EXPECT_EQ(x.Name, y.Name);
                EXPECT_EQ(x.Orientation, y.Orientation);
                EXPECT_EQ(x.DriveDirection, y.DriveDirection);
                EXPECT_EQ(x.Reversed, y.Reversed);
                EXPECT_EQ(Plan.IndexOfRail(x.Rail), read.IndexOfRail(y.Rail));
                EXPECT_NEAR(x.Distance, y.Distance, 0.01);
                EXPECT_NEAR(x.GetCentre().X, y.GetCentre().X, 0.01);
                EXPECT_NEAR(x.GetCentre().Y, y.GetCentre().Y, 0.01);
            }
        }
    }

    struct TMessages : IStockMessageSink {
        QStringList Texts;
        void Show(const QString &text, TMsgDlgType) override { Texts.append(text); }
    } Messages;
    TRailway Plan;
    std::vector<std::unique_ptr<TRail>> Vehicles;
    TLibraryVehicles Builder;
};

// The record of a train is written from car 0, whichever car leads; a reversed first car carries "1"; a
// crashed train is written as it stands. The train keeps its lead car.
TEST_F(TTrainsFileTest, WriterLinesByteForByte)
{
    struct TCase {
        const char *What;
        int32_t Lead;
        bool ReversedFirst;
        bool Crashed;
        int32_t Direction;
        QString Expected;
    };
    const TCase cases[] = {
        {"car 0 leads", 0, false, false, 1,
         QStringLiteral("TTrain||||3|1|0|0|600\r\n  TRailcar|Coach|B4|87|0|1|1\r\n"
                        "  TRailcar|Wagon|G10|87|0|1|1\r\n  TRailcar|Coach|B4|87|0|1|1\r\n\r\n")},
        {"car 2 leads", 2, false, false, -1,
         QStringLiteral("TTrain||||3|-1|0|0|600\r\n  TRailcar|Coach|B4|87|0|1|1\r\n"
                        "  TRailcar|Wagon|G10|87|0|1|1\r\n  TRailcar|Coach|B4|87|0|1|1\r\n\r\n")},
        {"reversed first car (the others take its facing)", 0, true, false, 1,
         QStringLiteral("TTrain||||3|1|0|0|600\r\n  TRailcar|Coach|B4|87|1|1|1\r\n"
                        "  TRailcar|Wagon|G10|87|1|1|1\r\n  TRailcar|Coach|B4|87|1|1|1\r\n\r\n")},
        {"crashed", 1, false, true, 1,
         QStringLiteral("TTrain||||3|1|0|0|600\r\n  TRailcar|Coach|B4|87|0|1|1\r\n"
                        "  TRailcar|Wagon|G10|87|0|1|1\r\n  TRailcar|Coach|B4|87|0|1|1\r\n\r\n")},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        Stock.Clear();
        TTrain *train = Lay({QStringLiteral("Coach"), QStringLiteral("Wagon"), QStringLiteral("Coach")}, 0, 600,
                            c.ReversedFirst);
        train->LeadCar = c.Lead;
        ASSERT_TRUE(train->Compute());
        train->Direction = c.Direction;
        train->Crashed = c.Crashed;
        EXPECT_EQ(WrittenSection(), c.Expected);
        EXPECT_EQ(train->LeadCar, c.Lead);
        EXPECT_TRUE(Messages.Texts.isEmpty());
    }
}

// Two trains follow each other in list order, each with its empty line; a train whose piece left the plan
// and a train whose vehicle name would shift the fields are named after the save instead.
TEST_F(TTrainsFileTest, TrainsThatCannotBeWrittenAreNamed)
{
    Lay({QStringLiteral("Wagon")}, 0, 300);
    TTrain *bad = Lay({QStringLiteral("Coach")}, 2, 100);
    bad->GetCar(0)->Name = QStringLiteral("Co|ach");
    TStraightRail loose(QStringLiteral("S"), QString(), H0(), J(0, 500, 0), 500, false);
    TTrain *off = Lay({QStringLiteral("Wagon")}, 0, 700);
    ASSERT_TRUE(off->GetCar(0)->PlaceOnRail(&loose, 0, 100, false));
    Lay({QStringLiteral("Coach")}, 2, 600);

    const TTrainsSection section = TrainsSectionLines(Stock, Plan);
    EXPECT_EQ(section.Lines, QStringList({QStringLiteral("TTrain||||1|1|0|0|300"), QStringLiteral("TRailcar|Wagon|G10|87|0|1|1"),
                                          QStringLiteral("TTrain||||1|1|2|0|600"),
                                          QStringLiteral("TRailcar|Coach|B4|87|0|1|1")}));
    ASSERT_EQ(section.NotWritten.size(), 2);
    EXPECT_EQ(section.NotWritten[0], QStringLiteral("Train 2 (Coach)")) << section.NotWritten[0].toStdString();
    EXPECT_EQ(section.NotWritten[1], QStringLiteral("Train 3 (Wagon)")) << section.NotWritten[1].toStdString();

    ReportTrainsNotWritten(section.NotWritten);
    ASSERT_EQ(Messages.Texts.size(), 1);
    EXPECT_TRUE(Messages.Texts[0].endsWith(QStringLiteral("\n- ") + section.NotWritten[1]));
    ReportTrainsNotWritten(section.NotWritten);
    EXPECT_EQ(Messages.Texts.size(), 2) << "every save warns";
}

// A train standing across a turnout that was thrown under it: placing it from car 0 would throw the turnout
// back. Saving throws nothing and moves no car; the train is named instead.
TEST_F(TTrainsFileTest, SavingChangesNeitherTrainsNorTurnouts)
{
    auto turnout = std::make_unique<TTestJunction>(J(0, -400, 0), 300, 12);
    TTestJunction *junction = turnout.get();
    auto straight = std::make_unique<TStraightRail>(QStringLiteral("S"), QString(), H0(), TTrack::Leaving(junction, 1),
                                                    1000, false);
    TStraightRail *after = straight.get();
    Plan.AddRail(std::move(turnout));
    Plan.AddRail(std::move(straight));
    Plan.ReconnectAll(false);
    auto train = std::make_unique<TTrain>(QString(), QString());
    for (int i = 0; i < 3; ++i)
        train->AddCar(Car(QStringLiteral("Wagon")), 1);
    // Car 0 faces away from the turnout; car 1 stands across the joint, car 2 on the turnout.
    ASSERT_TRUE(train->GetCar(0)->PlaceOnRail(after, 0, 200, true));
    ASSERT_TRUE(train->Compute());
    ASSERT_EQ(train->GetCar(2)->Rail, junction) << "the last car stands on the turnout";
    TTrain *raw = train.get();
    Stock.AddTrain(std::move(train));
    junction->SetRoute(1);
    // A new frame: no piece counts as occupied.
    for (int32_t i = 0; i < Plan.RailCount(); ++i)
        Piece(i)->Marked = 0;
    std::vector<double> before;
    for (const std::unique_ptr<TRailcar> &car : raw->Cars)
        before.push_back(car->Distance);

    for (bool autoThrow : {true, false}) {
        Settings.AutoThrowSwitches = autoThrow;
        const TTrainsSection section = TrainsSectionLines(Stock, Plan);
        EXPECT_EQ(section.NotWritten.size(), 1);
        EXPECT_EQ(junction->ActiveRoute, 1) << "the turnout is not thrown";
        EXPECT_EQ(Settings.AutoThrowSwitches, autoThrow) << "the setting is put back";
        EXPECT_EQ(raw->LeadCar, 0);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(raw->GetCar(i)->Distance, before[size_t(i)]);
    }
}

// The check value: the same text, a value off in the fourth decimal, a value that does not fit, text that
// is not a number, and no check line before the train.
TEST_F(TTrainsFileTest, CheckValues)
{
    const double value = TrackCheckValue(Plan);
    struct TCase {
        const char *What;
        QString Check;
        bool Loaded;
    };
    const TCase cases[] = {
        {"same text", CheckLine(), true},
        {"fourth decimal", QStringLiteral("# CS=") + FloatToStrG(value + 0.0004), true},
        {"does not fit", QStringLiteral("# CS=") + FloatToStrG(value + 0.02), false},
        {"not a number", QStringLiteral("# CS=x"), false},
        {"no check line", QString(), false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        Stock.Clear();
        Messages.Texts.clear();
        QStringList lines;
        if (!c.Check.isEmpty())
            lines.append(c.Check);
        lines += {QStringLiteral("TTrain||||1|1|0|0|300"), QStringLiteral("TRailcar|Wagon|G10|87|0|1|1")};
        const TTrainsRead read = Read(lines);
        EXPECT_EQ(Stock.TrainCount(), c.Loaded ? 1 : 0);
        EXPECT_EQ(read.Stopped, !c.Loaded);
        EXPECT_EQ(Messages.Texts.size(), c.Loaded ? 0 : 1);
    }
}

// A train on a piece the plan does not have is reported and left out; its car lines are passed over and
// the next train is read. A vehicle in no library, or one that cannot run on the track, is left out and
// listed once, sorted without regard to case; the rest of its train is read.
TEST_F(TTrainsFileTest, MissingPiecesAndVehicles)
{
    const TTrainsRead read = Read({CheckLine(), QStringLiteral("TTrain||||2|1|7|0|300"),
                                   QStringLiteral("  TRailcar|Wagon|G10|87|0|1|1"), QStringLiteral("  TRailcar|Coach|B4|87|0|1|1"),
                                   QStringLiteral("TTrain||||5|1|0|0|600"), QStringLiteral("  TRailcar|zebra|Z|87|0|1|1"),
                                   QStringLiteral("  TRailcar|Wagon|G10|87|0|1|1"), QStringLiteral("  TRailcar|Apple|A|87|0|1|1"),
                                   QStringLiteral("  TRailcar|Coach|B4|0|0|1|1"), QStringLiteral("  TRailcar|zebra|Z|87|0|1|1"),
                                   QStringLiteral("TTrain||||1|1|2|0|300"), QStringLiteral("  TRailcar|Coach|B4|160|0|1|1")});
    ASSERT_EQ(Stock.TrainCount(), 1);
    ASSERT_EQ(Stock.GetTrain(0)->CarCount(), 1);
    EXPECT_EQ(Stock.GetTrain(0)->GetCar(0)->Name, QStringLiteral("Wagon"));
    EXPECT_EQ(Stock.GetTrain(0)->GetCar(0)->Rail, Piece(0));
    EXPECT_EQ(read.Missing, QStringList({QStringLiteral("Apple"), QStringLiteral("Coach"), QStringLiteral("zebra")}));
    EXPECT_EQ(Messages.Texts.size(), 1) << "the train on no piece";
    ASSERT_EQ(Boxes.Shown.size(), 1u);
    EXPECT_TRUE(Boxes.Shown[0].Message.contains(QStringLiteral("\n- Apple\n- Coach\n- zebra\n")))
        << Boxes.Shown[0].Message.toStdString();
}

// The missing-vehicles notice has a check box: left clear, the next read shows the notice again; ticked,
// it is silenced from then on, also after the next start, which reads the reminders from their file.
TEST_F(TTrainsFileTest, TheMissingVehiclesNoticeCanBeSilenced)
{
    const QStringList lines = {CheckLine(), QStringLiteral("TTrain||||2|1|0|0|600"), QStringLiteral("  TRailcar|Wagon|G10|87|0|1|1"),
                               QStringLiteral("  TRailcar|Apple|A|87|0|1|1")};
    QFile::remove(ReminderFileName());
    Boxes.Answer(mrOk, false);
    Read(lines);
    ASSERT_EQ(Boxes.Shown.size(), 1u);
    EXPECT_FALSE(Boxes.Shown[0].CheckBoxText.isEmpty()) << "the notice has its check box";
    EXPECT_FALSE(Boxes.Shown[0].Checked) << "unticked at first";

    Stock.Clear();
    Boxes.Answer(mrOk, true);
    Read(lines);
    ASSERT_EQ(Boxes.Shown.size(), 2u) << "the box left clear does not silence the notice";

    ResetMessageBoxState();
    LoadReminderList();
    Stock.Clear();
    Read(lines);
    EXPECT_EQ(Boxes.Shown.size(), 2u) << "the ticked box silences it, also after the next start";
    EXPECT_EQ(Stock.TrainCount(), 1) << "the train is read without its missing vehicle";
    QFile::remove(ReminderFileName());
}

// A vehicle whose own maximum count is reached, in the train being read or in the trains already standing,
// is left out without a word.
TEST_F(TTrainsFileTest, VehicleAllowedCountsEveryTrain)
{
    const TRail &saloon = *Vehicles[2];
    EXPECT_TRUE(VehicleAllowed(saloon, nullptr, Stock));
    EXPECT_TRUE(VehicleAllowed(*Vehicles[1], nullptr, Stock)) << "no maximum";
    Read({CheckLine(), QStringLiteral("TTrain||||3|1|0|0|800"), QStringLiteral("TRailcar|Saloon|S1|87|0|1|1"),
          QStringLiteral("TRailcar|Saloon|S1|87|0|1|1"), QStringLiteral("TRailcar|Wagon|G10|87|0|1|1"),
          QStringLiteral("TTrain||||1|1|2|0|800"), QStringLiteral("TRailcar|Saloon|S1|87|0|1|1")});
    ASSERT_EQ(Stock.TrainCount(), 1) << "the second train lost its only car";
    ASSERT_EQ(Stock.GetTrain(0)->CarCount(), 2);
    EXPECT_EQ(Stock.GetTrain(0)->GetCar(1)->Name, QStringLiteral("Wagon"));
    EXPECT_FALSE(VehicleAllowed(saloon, nullptr, Stock));
    EXPECT_TRUE(Messages.Texts.isEmpty());
}

// A train that overlaps one already read (as trains that crashed into each other stand) is kept, not
// lost: its cars are selected so that the user can move it apart, and the warning names it by its
// vehicles. The trains that overlap nothing stay unselected.
TEST_F(TTrainsFileTest, OverlappingTrainIsKeptSelectedAndNamedByItsVehicles)
{
    const TTrainsRead read = Read({CheckLine(), QStringLiteral("TTrain||||1|1|0|0|500"), QStringLiteral("TRailcar|Coach|B4|87|0|1|1"),
                                   QStringLiteral("TTrain||||2|1|0|0|450"), QStringLiteral("TRailcar|Wagon|G10|87|0|1|1"),
                                   QStringLiteral("TRailcar|Coach|B4|87|0|1|1"),
                                   QStringLiteral("TTrain||||1|1|2|0|500"), QStringLiteral("TRailcar|Wagon|G10|87|0|1|1")});
    ASSERT_EQ(Stock.TrainCount(), 3);
    EXPECT_EQ(read.TrainsAdded, 3);
    EXPECT_EQ(Stock.GetTrain(0)->GetCar(0)->Name, QStringLiteral("Coach"));
    EXPECT_EQ(Stock.GetTrain(1)->CarCount(), 2);
    EXPECT_EQ(Stock.GetTrain(2)->GetCar(0)->Rail, Piece(2));
    EXPECT_EQ(Stock.GetTrain(0)->SelectedCarCount(), 0);
    EXPECT_EQ(Stock.GetTrain(1)->SelectedCarCount(), 2) << "the overlapping train is selected";
    EXPECT_EQ(Stock.GetTrain(2)->SelectedCarCount(), 0);
    EXPECT_EQ(read.Overlapping, QStringList{QStringLiteral("Wagon, Coach")});
    ASSERT_EQ(Messages.Texts.size(), 1);
    EXPECT_EQ(Messages.Texts[0], QStringLiteral("Overlapping, kept:\n- Wagon, Coach"));
    EXPECT_FALSE(Messages.Texts[0].contains(QStringLiteral("Train 2"))) << "no number the user does not see";
}

// Three trains saved as a plan file and read back: the same cars in the same order and orientations, car 0
// where it stood, direction +1 and lead car 0.
TEST_F(TTrainsFileTest, RoundTripThroughThePlanFile)
{
    Lay({QStringLiteral("Coach"), QStringLiteral("Wagon")}, 0, 300);
    TTrain *second = Lay({QStringLiteral("Wagon"), QStringLiteral("Coach"), QStringLiteral("Saloon")}, 1, 450, true);
    second->GetCar(1)->SetOrientation(-1);
    second->GetCar(2)->SetDriveDirection(-1);
    ASSERT_TRUE(second->Compute());
    TTrain *third = Lay({QStringLiteral("Coach")}, 2, 800);
    third->Direction = -1;

    ExpectRoundTrip(3);
}

// The shipped vehicles, two trains of three, through the plan file.
TEST_F(TTrainsFileTest, ShippedVehiclesRoundTrip)
{
    TLibraryScanNotes notes;
    TRollingStockRead shipped = ReadRollingStockLibraries(
        DiscoverRollingStockLibraries(QString(), QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/ext/Pyxo/"), notes));
    ASSERT_GE(shipped.Vehicles.size(), 6u);
    Vehicles = std::move(shipped.Vehicles);
    QStringList names;
    for (const std::unique_ptr<TRail> &vehicle : Vehicles)
        names.append(vehicle->Name);
    Lay(names.mid(0, 3), 0, 100);
    Lay(names.mid(3, 3), 2, 50, true);
    ExpectRoundTrip(2);
}

} // namespace
