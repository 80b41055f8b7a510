// In the train-running mode the parts-list command lists the vehicles of the trains on an HTML page in the
// program's private temporary folder and opens it in the browser; selecting vehicles in the plan view
// describes them in the status bar's message panel: one vehicle by its note and length, several by their
// count and wheelsets, with their length while they all belong to one train.
#include <tuple>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QUrl>

#include "session_fixture.h"
#include "test_language.h"
#include "foundation/run_mode.h"
#include "foundation/system_routines.h"
#include "layout/railway.h"
#include "mainwindow/rolling_stock_list.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "platform/config.h"
#include "platform/paths.h"
#include "simulation/rolling_stock.h"
#include "simulation/train.h"
#include "simulation/train_running.h"
#include "tests/simulation/stock_fixture.h"

namespace RollingStockListTest {

using namespace CommandsTest;

/** Records what the program asks the desktop to open, and can refuse it as a machine without a browser. */
class TRecordingShell : public TShellService {
public:
    // The address is recorded before the answer is given, so a refused attempt still counts in
    // Opened; the no-browser case relies on finding one entry there.
    bool OpenUrl(const QUrl &url) override
    {
        Opened.push_back(url);
        return !Refuse;
    }
    std::vector<QUrl> Opened;
    bool Refuse = false;
};

/** One vehicle of a train the test lays. */
struct TVehicle {
    // The constructor is not explicit, so a train can be written as nested braces such as
    // {{Wagon}, {Loco, "1", "Steam", 4}}. The default length of 127 mm is exactly 5 inches, which
    // keeps the expected texts round in both units.
    TVehicle(QString name, QString number = QStringLiteral("4711"), QString note = {}, int32_t wheelsets = 4,
             double totalLength = 127)
        : Name(std::move(name)), Number(std::move(number)), Note(std::move(note)), Wheelsets(wheelsets),
          TotalLength(totalLength)
    {
    }
    QString Name;
    QString Number;
    QString Note;
    int32_t Wheelsets;
    double TotalLength; ///< body, couplers and gaps, mm
};

// A press and release of the left button at a pixel, as the window system sends them.
void ClickAt(QWidget *widget, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPointF local(at);
    // A mouse event carries both positions; a widget that works with global coordinates would
    // misjudge the click if this one were left at the local value.
    const QPointF global = widget->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, modifiers);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, modifiers);
    QApplication::sendEvent(widget, &release);
    // Queued events are worked off here, so a caller can read the status bar or the selection
    // straight after the click.
    QApplication::processEvents();
}

// A drag with the left button from one pixel to another.
void DragOver(QWidget *widget, QPoint from, QPoint to)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(from), widget->mapToGlobal(QPointF(from)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    // A move has no button that caused it, hence NoButton, while the set of held buttons still
    // names the left one. Without that set the widget would see plain hovering and not a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), widget->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    // The release names the left button as its cause but no longer lists it as held, because the
    // set describes the state after the event.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(to), widget->mapToGlobal(QPointF(to)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
    QApplication::processEvents();
}

// Fixture that swaps three things living outside the program object: the desktop service, the
// language folder and the configuration file. SetUp keeps the former value of each and TearDown
// puts it back, so a test may change them freely.
class TRollingStockListTest : public TProgramSessionTest {
protected:
    void SetUp() override
    {
        TProgramSessionTest::SetUp();
        // From here on the pages go to the recorder and no real browser opens. The former service
        // is kept because the recorder is a member of the fixture and ends with it.
        ShellBefore = SetShellService(&Shell);
        // The shipped language files, so that the page and the status bar read as a user reads them.
        LanguageFolderBefore = SetLanguageProgramFolder(QStringLiteral(KAVRO_PROGRAM_DIR "/Langdata/"));
        TranslationTables().FillLanguageList();
        const QString conf = ConfigFilePath();
        // An absent file and an empty one are both kept as an empty array. The file is then
        // removed, so a test starts with neither a shop nor a maker site configured.
        ConfBefore = QFile::exists(conf) ? KavroTest::ReadFileBytes(conf) : QByteArray();
        QFile::remove(conf);
    }
    void TearDown() override
    {
        // The mode is reached through a free function, not through the program object, so it has
        // to be left explicitly. This also runs after a test that has already discarded the
        // program while still in the mode.
        ProgramRunMode().Leave();
        TProgramSessionTest::TearDown();
        // The pointer to the recorder must be withdrawn before the fixture is destroyed, otherwise
        // the program would keep the address of a dead object.
        SetShellService(ShellBefore);
        SetLanguageProgramFolder(LanguageFolderBefore);
        ResetTranslation();
        const QString conf = ConfigFilePath();
        // Empty stands for "there was no file", so the one a test wrote is deleted; a file that
        // existed but was empty is deleted as well.
        if (ConfBefore.isEmpty())
            QFile::remove(conf);
        else
            KavroTest::WriteFileBytes(conf, ConfBefore);
    }

    /** Starts the program, lays one straight of 1,000 mm per train (along +X, 250 mm apart), puts each
     *  train on its straight, fits the plan into the view and enters the train-running mode. */
    TForm_Main &StartWithTrains(const std::vector<std::vector<TVehicle>> &trains)
    {
        // The returned reference belongs to the running program and is dangling once Program is
        // reset.
        TForm_Main &main = StartProgram(QSize(1280, 800));
        TRailway &plan = main.Railway();
        TRollingStock &stock = main.TrainRunning().Stock;
        // Rail t is looked up by its index below, so the plan must start without rails and receive
        // exactly one per train, in order. Train 0 lies at Y 0 and train 1 at Y 250. An empty list
        // skips the loop and leaves a plan without trains.
        for (size_t t = 0; t < trains.size(); ++t) {
            TJunctionPoint start;
            start.Y = 250.0 * double(t);
            plan.AddRail(std::make_unique<TStraightRail>(QStringLiteral("S"), QStringLiteral("1"), StockTest::H0(), start,
                                                         1000, false));
            auto train = std::make_unique<TTrain>(QString(), QString());
            for (const TVehicle &vehicle : trains[t])
                train->AddCar(MakeVehicle(vehicle), 1);
            // Car 0 is the one placed explicitly, so a train needs at least one vehicle; Compute()
            // must follow before the positions of the others are used. EXPECT is used because the
            // ASSERT macros work only in functions returning void.
            EXPECT_TRUE(train->GetCar(0)->PlaceOnRail(plan.GetRail(int32_t(t)), 0, 300, false));
            EXPECT_TRUE(train->Compute());
            stock.AddTrain(std::move(train));
        }
        plan.PushUndo();
        ProgramRunMode().Enter();
        // Fitting comes after the last rail is laid: the clicks are sent to pixels worked out from
        // the current view, and a vehicle outside it could not be hit.
        main.Action(QStringLiteral("ZoomToFit1_dntr_"))->trigger();
        main.PaintBox()->PlanChanged();
        QApplication::processEvents();
        return main;
    }
    /** Builds a test vehicle whose body makes up the wanted total length with its couplers and gaps. */
    static std::unique_ptr<TRailcar> MakeVehicle(const TVehicle &vehicle)
    {
        StockTest::TCarSpec spec;
        spec.Name = vehicle.Name;
        // A first car is built only to measure what couplers and gaps add to the body. If they add
        // 17 mm, a wanted total of 127 mm gives a body of 110 mm. This holds as long as that extra
        // does not depend on the body length.
        const double overhead = StockTest::MakeCar(spec)->TotalLength() - spec.Length;
        spec.Length = vehicle.TotalLength - overhead;
        std::unique_ptr<TRailcar> car = StockTest::MakeCar(spec);
        car->PartNumber = vehicle.Number;
        car->Params.WheelsetCount = vehicle.Wheelsets;
        // The note is the hint of the first accessory in the body's group 0, so the car from
        // MakeCar must have an entry there.
        car->Body->GetAccessoryGroup(0)[0].Hint = vehicle.Note;
        return car;
    }
    /** Clicks the middle of car `car` of train `train` in the plan view. */
    static void ClickVehicle(TForm_Main &main, int32_t train, int32_t car, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The centre is in plan coordinates and is converted with the view as it is now, so the
        // click still hits the vehicle after a change of zoom.
        const TCoord centre = main.TrainRunning().Stock.GetTrain(train)->GetCar(car)->GetCentre();
        const TPoint pixel = main.View().PlanToScreen(centre.X, centre.Y);
        ClickAt(main.PaintBox(), QPoint(pixel.X, pixel.Y), modifiers);
    }
    /** Triggers the parts-list command and returns the text of the page it opened (empty when none). */
    QString ListPage(TForm_Main &main)
    {
        // Earlier addresses are dropped, so the size check below counts this command alone. The
        // recorder's contents from an earlier call are therefore lost.
        Shell.Opened.clear();
        main.Action(QStringLiteral("PartsList1_dntr_"))->trigger();
        QApplication::processEvents();
        // Two or more opened addresses also give an empty text, so a command that opened its page
        // twice fails the test. Opened keeps its former value in that case.
        if (Shell.Opened.size() != 1)
            return QString();
        // An address that is not a local file turns into an empty path, which then fails to open
        // and again gives an empty text. The path stays in the fixture so a test can check the
        // file's name and folder.
        Opened = Shell.Opened.front().toLocalFile();
        QFile file(Opened);
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromUtf8(file.readAll());
    }
    /** The table lines of a page, each as its cells' contents. */
    static std::vector<QStringList> TableRows(const QString &page)
    {
        // A table row is recognised only if it stands complete on one line ending in CR LF. The
        // cell pattern is lazy: "<td>1</td><td>Wagon</td>" yields "1" and "Wagon", where a greedy
        // one would yield a single cell running to the last closing tag.
        std::vector<QStringList> rows;
        static const QRegularExpression rowPattern(QStringLiteral("<tr[^>]*>(.*)</tr>"));
        static const QRegularExpression cellPattern(QStringLiteral("<td[^>]*>(.*?)</td>"));
        for (const QString &line : page.split(QStringLiteral("\r\n"))) {
            const QRegularExpressionMatch row = rowPattern.match(line);
            if (!row.hasMatch())
                continue;
            QStringList cells;
            for (auto it = cellPattern.globalMatch(row.captured(1)); it.hasNext();)
                cells << it.next().captured(1);
            // A row without any td cell is still added, as an empty list, so the indexes of the
            // result match the table's rows.
            rows.push_back(cells);
        }
        return rows;
    }

    // Must stay alive as long as it is installed as the shell service, that is from SetUp to
    // TearDown.
    TRecordingShell Shell;
    TShellService *ShellBefore = nullptr;
    QString LanguageFolderBefore;
    QByteArray ConfBefore;
    QString Opened; ///< the page file the last list opened
};

const QString Wagon = QStringLiteral("Wagon");
// Holds spaces, angle brackets and an ampersand, so each replacement made for a name shows up in
// one expected cell.
const QString Loco = QStringLiteral("Loco <BR 01> & tender");

// Follows one list from the command to the file on disk: its name and folder, its head, the
// grouped and escaped rows, the totals, and its survival after the program ends.
TEST_F(TRollingStockListTest, ThePartsListCommandListsTheVehiclesOfTheTrainsInTheMode)
{
    // Three equal wagons are spread over both trains and must merge into one row counting 3. The
    // locomotive stands second in its train but comes first in the table, because rows are ordered
    // by name.
    TForm_Main &main = StartWithTrains({{{Wagon}, {Loco, "01-10", "Steam <1925> & coal"}, {Wagon}}, {{Wagon}}});

    // Outside the mode the same command lists the track.
    ProgramRunMode().Leave();
    // The returned text is not needed here; the call is made for the path it leaves in Opened.
    ListPage(main);
    ASSERT_EQ(Shell.Opened.size(), 1u);
    EXPECT_EQ(QFileInfo(Opened).fileName(), QStringLiteral("list.html"));
    ProgramRunMode().Enter();

    const QString page = ListPage(main);
    ASSERT_FALSE(page.isEmpty()) << "the list was opened";
    EXPECT_TRUE(Box.Shown.empty()) << Box.LastMessage().toStdString();
    // Where the track parts list goes, the data folder's "PL", which stays when the program ends.
    EXPECT_EQ(QFileInfo(Opened).fileName(), QStringLiteral("rslist.html"));
    EXPECT_EQ(QFileInfo(Opened).absolutePath(), QDir(GetDataFolder()).filePath(QStringLiteral("PL")));
    EXPECT_TRUE(page.contains(QStringLiteral("<meta charset=\"utf-8\">")));
    EXPECT_TRUE(page.contains(QStringLiteral("<title>Kavroplan Pyxo - Parts list...</title>"))) << "an unsaved plan";

    const std::vector<QStringList> rows = TableRows(page);
    // The four rows are the heading, one row each for the locomotive and the wagons, and the
    // totals.
    ASSERT_EQ(rows.size(), 4u) << page.toStdString();
    // In names spaces become non-breaking ones, and the hyphen of "01-10" becomes the non-breaking
    // hyphen 8209. The note keeps its ordinary spaces so that it can wrap, and an empty note is
    // written as a non-breaking space.
    const QStringList expected[] = {
        {QStringLiteral("1"), QStringLiteral("Loco&nbsp;&lt;BR&nbsp;01&gt;&nbsp;&amp;&nbsp;tender"),
         QStringLiteral("01&#8209;10"), QStringLiteral("1"), QStringLiteral("<i>Steam &lt;1925&gt; &amp; coal</i>")},
        {QStringLiteral("2"), Wagon, QStringLiteral("4711"), QStringLiteral("3"), QStringLiteral("&nbsp;")},
    };
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // The offset of one skips the heading row.
        EXPECT_EQ(rows[i + 1], expected[i]);
    }
    // The first cell, the translated label, is left out. The 4 is the sum of the row counts, 1 and
    // 3, and not the number of rows.
    EXPECT_EQ(rows[3].mid(1), QStringList({QStringLiteral("<b>4</b>"), QStringLiteral("<i>Trains: 2</i>")}));
    // The search is case-sensitive, so a lower-case line break tag would not trip it; the escaped
    // name begins with "&lt;BR" and does not match.
    EXPECT_FALSE(page.contains(QStringLiteral("<BR"))) << "no name reaches the page unescaped";

    // A browser opened after the program closed still finds the page.
    Program.reset();
    EXPECT_TRUE(QFile::exists(Opened)) << Opened.toStdString();
}

// One program serves all the cases while the configuration file changes under it, so the addresses
// have to be read again for each list.
TEST_F(TRollingStockListTest, TheFooterLinksTheConfiguredShopOrMakerSite)
{
    TForm_Main &main = StartWithTrains({{{Wagon}}});
    struct Case {
        const char *What;
        QByteArray Conf;
        QString Link; ///< empty: no link
    };
    // With both addresses present the shop wins. A shop address that is not a web address is
    // passed over and the maker's site takes its place. The link's text is the host alone, and the
    // ampersand of the query is escaped inside the attribute.
    const Case cases[] = {
        {"nothing configured", QByteArray(), QString()},
        {"the shop", "ShopUrl=https://shop.example/pyxo?x=1&y=2\nMakerSiteUrl=https://maker.example/\n",
         QStringLiteral(" - <a href=\"https://shop.example/pyxo?x=1&amp;y=2\">shop.example</a>")},
        {"the maker's site alone", "MakerSiteUrl=https://maker.example/\n",
         QStringLiteral(" - <a href=\"https://maker.example/\">maker.example</a>")},
        {"no web address", "ShopUrl=file:///etc/passwd\n", QString()},
        {"a script address", "ShopUrl=javascript://shop.example/%0Aalert(1)\n", QString()},
        {"a script address before the maker's site",
         "ShopUrl=javascript:alert(1)\nMakerSiteUrl=https://maker.example/\n",
         QStringLiteral(" - <a href=\"https://maker.example/\">maker.example</a>")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        KavroTest::WriteFileBytes(ConfigFilePath(), c.Conf);
        const QString page = ListPage(main);
        // A missing footer gives -1, and the assertion stops the case before that is used as a
        // start position.
        const qsizetype footer = page.indexOf(QStringLiteral("Generated by Kavroplan Pyxo "));
        ASSERT_GE(footer, 0);
        const QString line = page.mid(footer, page.indexOf(QStringLiteral("\r\n"), footer) - footer);
        // Without a link the footer line must hold no anchor. With one, the line has to end in it
        // directly after the italic text, so nothing may stand between or behind.
        if (c.Link.isEmpty())
            EXPECT_FALSE(line.contains(QStringLiteral("<a "))) << line.toStdString();
        else
            EXPECT_TRUE(line.endsWith(QStringLiteral("</i>") + c.Link + QStringLiteral("</p>"))) << line.toStdString();
    }
}

TEST_F(TRollingStockListTest, AGermanPageIsUtf8AndShowsTheGermanNames)
{
    // The first name carries a German variant after "@DE=", which the page must show alone. The
    // second has no variant and must appear as it stands, with its umlaut kept and its brackets
    // escaped.
    TForm_Main &main = StartWithTrains({{{QStringLiteral("Freight car@DE=Güterwagen")}}, {{QStringLiteral("Zug <ä>")}}});
    // The test writes its own language file in its own folder, so the expected words do not depend
    // on the wording of the shipped translations.
    MainWindowTestLanguage::TTestLanguage language(PathOf(QStringLiteral("Langdata")) + QLatin1Char('/'),
                                                   {{"$RTS_Trains", "Züge"}, {"$PartsList_Total", "Summe:"}});
    ASSERT_TRUE(language.Written);
    ASSERT_GE(language.Index, 0);
    CurrentLanguage = language.Index;
    ASSERT_TRUE(SwitchLanguage(language.Index));
    QApplication::processEvents();

    const QString page = ListPage(main);
    ASSERT_FALSE(page.isEmpty());
    EXPECT_TRUE(page.contains(QStringLiteral("<meta charset=\"utf-8\">")));
    EXPECT_FALSE(page.contains(QStringLiteral("windows-")));
    const std::vector<QStringList> rows = TableRows(page);
    ASSERT_EQ(rows.size(), 4u) << page.toStdString();
    // value() gives an empty string when a row is too short, so a malformed row fails the
    // comparison instead of stopping the test program.
    EXPECT_EQ(rows[1].value(1), QStringLiteral("Güterwagen"));
    EXPECT_EQ(rows[2].value(1), QStringLiteral("Zug&nbsp;&lt;ä&gt;"));
    EXPECT_EQ(rows[3].value(0), QStringLiteral("<b>Summe:</b>"));
    EXPECT_EQ(rows[3].value(2), QStringLiteral("<i>Züge: 2</i>"));
    language.Restore();
}

TEST_F(TRollingStockListTest, WithoutTrainsOrBrowserTheUserIsTold)
{
    struct Case {
        const char *What;
        bool Trains;
        bool Refuse;
        TMsgDlgType Type;
        QString Message;
    };
    const Case cases[] = {
        {"no trains", false, false, TMsgDlgType::mtInformation, QStringLiteral("The list is empty")},
        {"no browser", true, true, TMsgDlgType::mtError, QStringLiteral("Unable to show the list.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        // Messages of the previous case are dropped so the size check sees this case alone.
        // Shell.Opened needs no clearing, because the first case must leave it empty.
        Box.Shown.clear();
        Shell.Refuse = c.Refuse;
        TForm_Main &main = c.Trains ? StartWithTrains({{{Wagon}}}) : StartWithTrains({});
        main.Action(QStringLiteral("PartsList1_dntr_"))->trigger();
        QApplication::processEvents();
        ASSERT_EQ(Box.Shown.size(), 1u);
        EXPECT_EQ(Box.Shown.back().Message, c.Message);
        EXPECT_EQ(Box.Shown.back().Type, c.Type);
        // An empty list must be reported before the desktop is asked for anything, hence 0. With a
        // refusing desktop the attempt was made and recorded, hence 1.
        EXPECT_EQ(Shell.Opened.size(), c.Trains ? 1u : 0u);
        ProgramRunMode().Leave();
        // The next case starts a fresh program, so the vehicle-less plan of one case cannot leak
        // into the other.
        Program.reset();
    }
}

TEST_F(TRollingStockListTest, SelectedVehiclesShowTheirCountWheelsetsAndLengthInOneTrain)
{
    struct Case {
        const char *What;
        bool Inches;
        QString One;  ///< one vehicle selected
        QString Two;  ///< two vehicles of one train
    };
    // Each vehicle is 127 mm long, so two give 254.0 mm, or 254 / 25.4 = 10.00 inches. The
    // wheelsets are 4 + 2 = 6. The arrows have one dash for a single vehicle and two for several.
    const Case cases[] = {
        {"millimetres", false, QStringLiteral("Steam <- 127.0 mm ->"),
         QStringLiteral("Selected vehicles: 2, wheelsets: 6 <-- 254.0 mm -->")},
        {"inches", true, QStringLiteral("Steam <- 5.00 in ->"),
         QStringLiteral("Selected vehicles: 2, wheelsets: 6 <-- 10.00 in -->")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        // The unit outlives the program object that each pass discards, so every case sets
        // millimetres before it starts; the inches case then switches with the key.
        Settings.UnitsMm = true;
        ApplyUnitFactor();
        TForm_Main &main = StartWithTrains({{{Loco, "1", "Steam", 4}, {Wagon, "2", "", 2}}, {{Wagon, "2", "", 4}}});
        if (c.Inches) {
            // The key U switches the length unit.
            main.PaintBox()->setFocus();
            QKeyEvent key(QEvent::KeyPress, Qt::Key_U, Qt::NoModifier, QStringLiteral("u"));
            QApplication::sendEvent(main.PaintBox(), &key);
            QApplication::processEvents();
            // Guards the texts below: if the key had not reached the plan view, they would be
            // compared in the wrong unit.
            ASSERT_FALSE(Settings.UnitsMm);
        }
        // A plain click selects this vehicle alone; the clicks with Shift below add to it.
        ClickVehicle(main, 0, 0);
        EXPECT_EQ(main.StatusText(-1), c.One);
        ClickVehicle(main, 0, 1, Qt::ShiftModifier);
        EXPECT_EQ(main.StatusText(-1), c.Two);
        // A vehicle of another train drops the length.
        ClickVehicle(main, 1, 0, Qt::ShiftModifier);
        // 4 + 2 + 4 wheelsets make 10, and the text ends there without a length part.
        EXPECT_EQ(main.StatusText(-1), QStringLiteral("Selected vehicles: 3, wheelsets: 10"));
        EXPECT_EQ(main.TrainRunning().Stock.SelectedCarCount(), 3);
        // A rubber band round the first train selects its two vehicles alone.
        const TPoint from = main.View().PlanToScreen(100, -40), to = main.View().PlanToScreen(950, 40);
        // The band spans Y -40 to 40 around the first straight, well short of the second at Y 250.
        // It is drawn without Shift, so it must replace the three selected vehicles, and the
        // length returns because both remaining ones share a train.
        DragOver(main.PaintBox(), QPoint(from.X, from.Y), QPoint(to.X, to.Y));
        EXPECT_EQ(main.StatusText(-1), c.Two);
        ProgramRunMode().Leave();
        Program.reset();
    }
}

} // namespace RollingStockListTest

namespace RollingStockListTest {

// Works on the stock directly, without a program or window, to pin down which vehicles share a row
// and in which order the rows come.
TEST(RollingStockRows, OneRowPerNameAndNumberInByteOrderOfTheNames)
{
    TRunMode mode;
    TRollingStock stock(mode);
    // "wagon" and "Wagon" differ in case and stay apart, as do the numbers 1 and 2 of the same
    // name. Only Wagon 1 occurs twice, once in each train, and is counted together.
    const std::vector<std::vector<std::pair<QString, QString>>> trains = {
        {{"wagon", "1"}, {"Wagon", "1"}, {"Car", "7"}},
        {{"Wagon", "2"}, {"", "9"}, {"Wagon", "1"}},
    };
    for (const auto &cars : trains) {
        auto train = std::make_unique<TTrain>(QString(), QString());
        for (const auto &[name, number] : cars) {
            StockTest::TCarSpec spec;
            spec.Name = name;
            std::unique_ptr<TRailcar> car = StockTest::MakeCar(spec);
            car->PartNumber = number;
            train->AddCar(std::move(car), 1);
        }
        // The cars are never placed on a rail, so collecting the rows must not depend on their
        // positions.
        stock.AddTrain(std::move(train));
    }
    std::vector<std::tuple<QString, QString, int32_t>> rows;
    for (const TPartRec &row : CollectRollingStockRows(stock))
        rows.emplace_back(row.Name, row.Number, row.Count);
    // In bytes "C" is 0x43, "W" 0x57 and "w" 0x77, which gives this order; equal names follow by
    // number. The unnamed vehicle is the last new pair met in the trains and stays last, although
    // an empty string would sort first.
    const std::vector<std::tuple<QString, QString, int32_t>> expected = {
        {"Car", "7", 1}, {"Wagon", "1", 2}, {"Wagon", "2", 1}, {"wagon", "1", 1}, {"", "9", 1}};
    EXPECT_EQ(rows, expected);
}

TEST(RollingStockRows, ARowWithoutANameNeverMovesForward)
{
    struct Case {
        QStringList Names, Expected;
    };
    // A row without a name keeps its index while the named ones are sorted around it: from B,
    // empty, A the outer two change places and the empty one stays in the middle. The umlaut comes
    // after "z" because 0xC3 is greater than 0x7A.
    const Case cases[] = {
        {{"", "B", "A"}, {"", "A", "B"}},
        {{"B", "", "A"}, {"A", "", "B"}},
        {{"Ü", "Z", "z"}, {"Z", "z", "Ü"}}, // UTF-8 bytes: "Ü" is 0xC3 0x9C
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Names.join(QLatin1Char(',')).toStdString());
        TPartsList rows;
        for (const QString &name : c.Names) {
            rows.emplace_back();
            rows.back().Name = name;
        }
        // The list is ordered in place, and only the names are filled in, so the other fields are
        // equal and cannot influence the result.
        OrderRollingStockRows(rows);
        QStringList names;
        for (const TPartRec &row : rows)
            names << row.Name;
        EXPECT_EQ(names, c.Expected);
    }
}

} // namespace RollingStockListTest

namespace RollingStockListTest {

// Whatever address the page is handed, only a web page becomes the footer's link.
TEST(RollingStockPage, TheFooterLinksOnlyAWebPage)
{
    struct Case {
        const char *Address;
        bool Linked;
    };
    // The refused addresses have the same shape as the accepted ones, with two slashes and a host,
    // so a check for a host alone would let them through; the scheme has to decide.
    const Case cases[] = {
        {"https://shop.example/", true},
        {"http://shop.example/", true},
        {"javascript://shop.example/%0Aalert(1)", false},
        {"file://shop.example/etc/passwd", false},
        {"data://shop.example/text", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Address);
        TRollingStockPageTexts texts;
        texts.LinkAddress = QString::fromLatin1(c.Address);
        // The page is built directly, without rows and without the configuration file, so the
        // decision tested is the page builder's own.
        const QString page = BuildRollingStockPage({}, 0, texts);
        // The whole page is searched, so a page without a link must not contain an anchor anywhere
        // else either.
        EXPECT_EQ(page.contains(QStringLiteral("<a ")), c.Linked) << page.toStdString();
    }
}

} // namespace RollingStockListTest
