// Rolling-stock libraries: which files make the table, loading their vehicles (a broken library left out,
// the others kept), the five groupings of the library panel, and the rolling stock the program ships.
#include "simulation/rolling_stock_libraries.h"

#include <set>

#include <QDir>
#include <QFileInfo>

#include "tests/layout/library_fixture.h"
#include "track/straight_rail.h"

using LibraryTest::TLibraryTest;

namespace RollingStockLibrariesTest {

// A rolling-stock library header; `extra` lines follow it.
QString StockHeader(const QString &name, const QString &extra = QString())
{
    // The name is filled in before `extra` is appended, so a percent sign in `extra` is never
    // taken for a place marker. There is no LIBSCALENAME here; a test that needs one passes it in
    // `extra`.
    return QStringLiteral("LIBNAME=%1\r\nLIBPRODUCER=Test Works\r\nLIBSCALE=1\r\nLIBGAUGE=1435\r\nLIBTYPE=T\r\n").arg(name) +
           extra;
}

// One vehicle part whose first record carries the category as its kind.
QString Vehicle(const QString &name, const QString &category)
{
    // Fields are parted by '|', so the category can carry its own parts only with another sign,
    // '^'. The name serves three times: as the part's name, as the stem of its number ("A1" gives
    // "A1-1") and as the name of its first record.
    return QStringLiteral("TStraightRail|%1|%1-1|10000\r\n"
                          "  TRailAccessory|%1|%2|1|CLBLACK|CLRED|0|0|0|[-1500;2000][0;-14000][3000;0][0;14000]||1|1|"
                          "1000|3000|0|0|0|CLRED||0|0|0|0|0||1\r\n")
        .arg(name, category);
}

// Keeps the order of the table, so a comparison checks the sequence of the vehicles as well as
// which ones are there.
QStringList Names(const std::vector<std::unique_ptr<TRail>> &vehicles)
{
    QStringList names;
    for (const std::unique_ptr<TRail> &v : vehicles)
        names.append(v->Name);
    return names;
}

// Keeps the table order, which the discovery test compares along with the files themselves.
QStringList Paths(const TLibraries &libraries)
{
    QStringList paths;
    for (const TLibrary &library : libraries)
        paths.append(library.Path);
    return paths;
}

// Gives each test two folders of its own to fill with libraries, and fixed message texts, since
// captions and the error message are compared word for word.
class TRollingStockLibrariesTest : public TLibraryTest {
protected:
    void SetUp() override
    {
        TLibraryTest::SetUp();
        TranslationTables().SetMessageLines(
            {QStringLiteral("$RTS_Locos=Locomotives"), QStringLiteral("$RTS_Cars=Cars"),
             QStringLiteral("$RTS_Railcars=Railcars"), QStringLiteral("$RTS_AllVehicles=All vehicles"),
             QStringLiteral("$RTS_CannotLoadLibrary=Left out:")});
        // Tests join a file name straight onto these paths, so both must end in a separator.
        User = Folder(QStringLiteral("user"));
        Shipped = Folder(QStringLiteral("shipped"));
    }

    QString User, Shipped;
};

TEST_F(TRollingStockLibrariesTest, TheUserFolderLiesInTheExtensionFolderBesideTheDataFolder)
{
    QString data = DataFolder();
    // Without its last character the path ends in the folder's own name, and "ext/Pyxo/" continues
    // that name: ".../name/" becomes ".../nameext/Pyxo/", a neighbour of the data folder and not a
    // folder inside it.
    data.chop(1);
    EXPECT_EQ(RollingStockFolder(), data + QStringLiteral("ext/Pyxo/"));
    EXPECT_TRUE(ShippedRollingStockFolder().endsWith(QStringLiteral("/ext/Pyxo/")));
}

TEST_F(TRollingStockLibrariesTest, AUserFileReplacesTheShippedFileOfItsNameAndOtherFilesAreAdded)
{
    // The user's files get the older date on purpose: a rule that let the newer file win would
    // pick the shipped b.rsl and fail the same-name case.
    const QDateTime old(QDate(2001, 1, 1), QTime(0, 0));
    const QDateTime recent(QDate(2030, 1, 1), QTime(0, 0));
    struct TCase {
        const char *name;
        QStringList shipped;   ///< file names in the shipped folder
        QStringList user;      ///< file names in the user's folder (older than the shipped files)
        QStringList expected;  ///< "shipped/name" or "user/name", in table order
    };
    // A replacing file keeps the place of the shipped one, while an added file goes behind all
    // shipped ones even if its name sorts earlier, as a.rsl does after m.rsl. "a.rslsrc" and
    // "b.rsl.bak" show that the whole last extension has to match, not just its beginning or some
    // middle part of the name.
    const TCase cases[] = {
        {"shipped only", {"b.rsl", "a.rsl"}, {}, {"shipped/a.rsl", "shipped/b.rsl"}},
        {"user only", {}, {"a.rsl"}, {"user/a.rsl"}},
        {"same name: the user's older file wins", {"a.rsl", "b.rsl"}, {"b.rsl"}, {"shipped/a.rsl", "user/b.rsl"}},
        {"own file appended after the shipped ones", {"m.rsl"}, {"a.rsl"}, {"shipped/m.rsl", "user/a.rsl"}},
        {"letter case makes another file", {"a.rsl"}, {"A.rsl"}, {"shipped/a.rsl", "user/A.rsl"}},
        {"other extensions are no rolling stock", {"a.lib", "a.rslsrc"}, {"b.rsl.bak"}, {}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share the two folders, so the files of the case before must go first, or they
        // would turn up in this one's table.
        for (const QString &folder : {User, Shipped})
            for (const QString &file : QDir(folder).entryList(QDir::Files))
                QFile::remove(folder + file);
        // The counter runs on through both lists, so no two libraries of a case share a LIBNAME.
        // With b.rsl shipped as "Shipped 2" and the user's as "Own 3", the replacement can only
        // come from the file name.
        int32_t n = 0;
        for (const QString &file : c.shipped)
            WriteLibrary(Shipped, file, StockHeader(QStringLiteral("Shipped %1").arg(++n)), recent);
        for (const QString &file : c.user)
            WriteLibrary(User, file, StockHeader(QStringLiteral("Own %1").arg(++n)), old);
        TLibraryScanNotes notes;
        QStringList got;
        // Cuts each full path down to its last folder and file name, for example "user/b.rsl",
        // which tells which of the two folders won.
        for (const QString &path : Paths(DiscoverRollingStockLibraries(User, Shipped, notes)))
            got.append(QFileInfo(path).dir().dirName() + QLatin1Char('/') + QFileInfo(path).fileName());
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(TRollingStockLibrariesTest, LoadingGivesEachVehicleItsLibraryIndexAndCountsTheVehicles)
{
    WriteLibrary(Shipped, QStringLiteral("a.rsl"),
                 StockHeader(QStringLiteral("A")) + Vehicle(QStringLiteral("A1"), QStringLiteral("L")) +
                     Vehicle(QStringLiteral("A2"), QStringLiteral("C")));
    WriteLibrary(User, QStringLiteral("b.rsl"), StockHeader(QStringLiteral("B")) + Vehicle(QStringLiteral("B1"), QStringLiteral("C")));
    // A leftover name is set so that the empty name after loading proves it was cleared, not
    // merely never set.
    Listener.ShownName = QStringLiteral("H0 track");

    // The returned list holds the files left out, so an empty list means that both libraries
    // loaded.
    EXPECT_TRUE(LoadRollingStockLibraries(Model, User, Shipped).isEmpty());

    EXPECT_TRUE(Box.Shown.empty());
    EXPECT_EQ(Model.Extension, QStringLiteral("rsl"));
    ASSERT_EQ(Model.Libraries.size(), 2u);
    EXPECT_EQ(Model.Libraries[0].VehicleCount, 2);
    EXPECT_EQ(Model.Libraries[1].VehicleCount, 1);
    EXPECT_EQ(Names(Model.LibraryParts), (QStringList{"A1", "A2", "B1"}));
    std::vector<TColor> colours;
    for (const std::unique_ptr<TRail> &v : Model.LibraryParts)
        colours.push_back(v->Color);
    // For a vehicle of the table, Color holds the index of its library in Model.Libraries, not a
    // colour: A1 and A2 come from entry 0, B1 from entry 1.
    EXPECT_EQ(colours, (std::vector<TColor>{0, 0, 1}));
    EXPECT_EQ(Model.CurrentLibrary, 0);
    // The track library's name, balloon and palette go first; the palette is then built for the vehicles.
    EXPECT_TRUE(Listener.ShownName.isEmpty());
    EXPECT_EQ(Listener.Tooltips, (std::vector<int32_t>{-1}));
    // One clearing and one build for two libraries: the palette is renewed once for the whole
    // load, not once per file.
    EXPECT_EQ(Listener.PaletteClears, 1);
    EXPECT_EQ(Listener.PaletteBuilds, 1);
}

// A library fails as a whole. The first file has a good header but a part whose length is no
// number; the second has a good vehicle under a header that cannot be resolved. Neither may leave
// a table entry or a vehicle behind.
TEST_F(TRollingStockLibrariesTest, ALibraryThatCannotBeReadOrIsRefusedIsNamedAndLeftOutAndTheOthersLoad)
{
    // Files are taken in name order: the broken ones come first and must not stop the sound ones.
    const QString broken = WriteLibrary(Shipped, QStringLiteral("a_broken.rsl"),
                                        StockHeader(QStringLiteral("Broken")) +
                                            QStringLiteral("TStraightRail|Bad|B-1|ten thousand\r\n"));
    // A header whose include cannot be resolved is unreadable: no scale name, no producer, type '!'.
    const QString refused = WriteLibrary(Shipped, QStringLiteral("b_refused.rsl"),
                                         QStringLiteral("{nowhere/LIBHDR}\r\nLIBNAME=Refused\r\n") +
                                             Vehicle(QStringLiteral("R1"), QStringLiteral("L")));
    WriteLibrary(Shipped, QStringLiteral("c_sound.rsl"), StockHeader(QStringLiteral("Sound")) + Vehicle(QStringLiteral("S1"), QStringLiteral("C")));
    WriteLibrary(User, QStringLiteral("d_own.rsl"), StockHeader(QStringLiteral("Own")) + Vehicle(QStringLiteral("O1"), QStringLiteral("C")));

    const QStringList leftOut = LoadRollingStockLibraries(Model, User, Shipped);

    // Full paths, in the order in which the files were read.
    EXPECT_EQ(leftOut, (QStringList{broken, refused}));
    ASSERT_FALSE(Box.Shown.empty());
    const QString message = Box.LastMessage();
    EXPECT_TRUE(message.startsWith(QStringLiteral("Left out:"))) << message.toStdString();
    // Both paths must stand in the same message, so the failures are gathered and reported
    // together after the load.
    EXPECT_TRUE(message.contains(broken) && message.contains(refused)) << message.toStdString();
    EXPECT_EQ(Box.Shown.back().Type, TMsgDlgType::mtError);
    ASSERT_EQ(Model.Libraries.size(), 2u);
    EXPECT_EQ(Model.Libraries[0].Name, QStringLiteral("Sound"));
    EXPECT_EQ(Names(Model.LibraryParts), (QStringList{"S1", "O1"}));
    // Indices count only the libraries that loaded: d_own.rsl is the fourth file but the second
    // table entry, so O1 carries 1 and not 3.
    EXPECT_EQ(Model.LibraryParts[1]->Color, 1);
    EXPECT_EQ(Model.CurrentLibrary, 0);
}

TEST_F(TRollingStockLibrariesTest, NoLibraryLeavesTheTableAndPaletteEmptyWithoutAMessage)
{
    // A stale index, so that the -1 below shows that loading nothing resets it.
    Model.CurrentLibrary = 3;
    EXPECT_TRUE(LoadRollingStockLibraries(Model, User, Shipped).isEmpty());
    EXPECT_TRUE(Model.Libraries.empty());
    EXPECT_TRUE(Model.LibraryParts.empty());
    EXPECT_EQ(Model.CurrentLibrary, -1);
    EXPECT_EQ(Listener.PaletteBuilds, 0);
    EXPECT_TRUE(Box.Shown.empty());
    TRollingStockGroups groups;
    // Relies on the grouping constants being consecutive integers from vgLibraries to vgAll. Each
    // must cope with an empty table and with a tag that no entry has.
    for (int32_t grouping = vgLibraries; grouping <= vgAll; ++grouping) {
        groups.Build(grouping, Model.Libraries, Model.LibraryParts);
        EXPECT_TRUE(groups.Entries().empty()) << grouping;
        EXPECT_TRUE(groups.VehiclesShown(0).empty()) << grouping;
        EXPECT_TRUE(groups.NameLabel(0).isEmpty()) << grouping;
    }
}

// The kind is split at '^' into type, administration and region. Parts that are absent come back
// empty, anything after the third is dropped, and the type is kept whole: "Cx" stays "Cx".
TEST(VehicleCategoryTokens, SplitAtCaretsAndEquals)
{
    struct TCase {
        const char *kind;
        TVehicleCategory expected;
    };
    const TCase cases[] = {
        {"L^DB=Deutsche Bahn^DE=Germany", {"L", "DB=Deutsche Bahn", "DE=Germany"}},
        {"C^SBB=Swiss^", {"C", "SBB=Swiss", ""}},
        {"Cx", {"Cx", "", ""}},
        {"", {"", "", ""}},
        {"L^a^b^extra", {"L", "a", "b"}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.kind);
        TStraightRail vehicle(QStringLiteral("V"), QString(), TRailMetrics(), TJunctionPoint(), 100, false);
        TRailAccessory r;
        InitRailAccessory(r);
        r.Kind = QString::fromUtf8(c.kind);
        // The record becomes the vehicle's only one, and so the first, which is where the category
        // is read from.
        vehicle.AddAccessoryGroup(r, false);
        const TVehicleCategory got = VehicleCategory(vehicle);
        EXPECT_EQ(got.Type, c.expected.Type);
        EXPECT_EQ(got.Administration, c.expected.Administration);
        EXPECT_EQ(got.Region, c.expected.Region);
    }
    // A vehicle with no accessory group has no record to read; the answer must be an empty
    // category.
    const TStraightRail bare(QStringLiteral("V"), QString(), TRailMetrics(), TJunctionPoint(), 100, false);
    EXPECT_TRUE(VehicleCategory(bare).Type.isEmpty());

    struct TSplit {
        const char *token, *code, *name;
    };
    // Only the first '=' splits, so "A=b=c" gives the code "A" and the name "b=c". Without any '='
    // the whole token is the name and the code is empty, the same shape as "=x" gives.
    const TSplit splits[] = {{"DE=Germany", "DE", "Germany"}, {"A=b=c", "A", "b=c"}, {"Germany", "", "Germany"},
                             {"", "", ""}, {"=x", "", "x"}};
    for (const TSplit &s : splits) {
        const TCodeName split = SplitCodeName(QString::fromUtf8(s.token));
        EXPECT_EQ(split.Code, QString::fromUtf8(s.code)) << s.token;
        EXPECT_EQ(split.Name, QString::fromUtf8(s.name)) << s.token;
    }
}

// Two libraries: "alpha.rsl" with a name in two languages, a description and a scale name, and
// "beta.rsl" with neither name nor scale name. Vehicle i is named "Vi".
class TGroupingTest : public TRollingStockLibrariesTest {
protected:
    // V0 and V1 come from alpha.rsl and V2 to V4 from beta.rsl, so the indices stay the same
    // either way; `withRailcar` changes only the type of V2, from "Lx" to a railcar. V1 spells its
    // codes in small letters and V3 has none, to test letter case and the empty group.
    void Load(bool withRailcar)
    {
        // The railcar sign is followed by a further letter, as in "Lx" and "Cx": the type grouping
        // must go by the first letter alone.
        const QString railcar = QString(QChar(VehicleTypeRailcar)) + QStringLiteral("T^SBB=Swiss Federal^CH=Switzerland");
        WriteLibrary(Shipped, QStringLiteral("alpha.rsl"),
                     StockHeader(QStringLiteral("Alpha@DE=Alfa"),
                            QStringLiteral("LIBDESCRIPTION=Mainline stock\r\nLIBSCALENAME=H0\r\n")) +
                         Vehicle(QStringLiteral("V0"), QStringLiteral("L^DB=Deutsche Bahn^DE=Germany")) +
                         Vehicle(QStringLiteral("V1"), QStringLiteral("C^db=Deutsche Bahn^de=Germany")));
        // The header is written out here because StockHeader would add the LIBNAME that this
        // library must lack.
        WriteLibrary(Shipped, QStringLiteral("beta.rsl"),
                     QStringLiteral("LIBPRODUCER=Test Works\r\nLIBSCALE=1\r\nLIBGAUGE=1435\r\nLIBTYPE=T\r\n") +
                         Vehicle(QStringLiteral("V2"), withRailcar ? railcar : QStringLiteral("Lx^SBB=Swiss Federal^CH=Switzerland")) +
                         Vehicle(QStringLiteral("V3"), QStringLiteral("C")) +
                         Vehicle(QStringLiteral("V4"), QStringLiteral("Cx^SBB=Swiss Federal^CH=Switzerland")));
        ASSERT_TRUE(LoadRollingStockLibraries(Model, User, Shipped).isEmpty());
        ASSERT_EQ(Model.LibraryParts.size(), 5u);
    }
    std::vector<TStockMenuEntry> Entries(int32_t grouping)
    {
        // VehiclesShown, NameLabel and GroupList answer for the grouping built last, so this must
        // run before them. The entries are returned by value and outlast the next Build.
        Groups.Build(grouping, Model.Libraries, Model.LibraryParts);
        return Groups.Entries();
    }

    TRollingStockGroups Groups;
};

TEST_F(TGroupingTest, EachGroupingOffersItsEntriesAndShowsTheMatchingVehiclesInOrder)
{
    Load(true);
    using TShown = std::vector<int32_t>;
    struct TEntry {
        const char *caption;
        TShown shown;
        const char *label;
    };
    struct TCase {
        const char *name;
        int32_t grouping;
        std::vector<TEntry> entries;
    };
    // Regions and administrations word their captions differently: a region reads "code - name" in
    // the menu and "name (code)" on the label, an administration "name (code)" in both. An empty
    // token leaves just the signs between, " - " or " ()".
    const TCase cases[] = {
        {"by libraries: name, description and scale name; file name and [?] without them",
         vgLibraries,
         {{"Alpha - Mainline stock [H0]", {0, 1}, "Alpha"}, {"beta [?]", {2, 3, 4}, "beta"}}},
        {"by types: railcars offered as there is one",
         vgTypes,
         {{"Locomotives", {0}, "Locomotives"}, {"Cars", {1, 3, 4}, "Cars"}, {"Railcars", {2}, "Railcars"}}},
        // The group list ignores letter case, so "de=Germany" adds no entry; choosing the entry shows
        // only the vehicles that spell it exactly. Vehicles without the token form the empty group.
        {"by regions",
         vgRegions,
         {{" - ", {3}, " ()"}, {"CH - Switzerland", {2, 4}, "Switzerland (CH)"}, {"DE - Germany", {0}, "Germany (DE)"}}},
        {"by administrations",
         vgAdministrations,
         {{" ()", {3}, " ()"}, {"Deutsche Bahn (DB)", {0}, "Deutsche Bahn (DB)"},
          {"Swiss Federal (SBB)", {2, 4}, "Swiss Federal (SBB)"}}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<TStockMenuEntry> entries = Entries(c.grouping);
        // Must stop the test on a mismatch, since the loop indexes both lists by the same i.
        ASSERT_EQ(entries.size(), c.entries.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(entries[i].Caption, QString::fromUtf8(c.entries[i].caption));
            EXPECT_EQ(entries[i].Tag, int32_t(i));
            EXPECT_EQ(Groups.VehiclesShown(entries[i].Tag), c.entries[i].shown);
            EXPECT_EQ(Groups.NameLabel(entries[i].Tag), QString::fromUtf8(c.entries[i].label));
        }
    }

    // Showing all vehicles leaves nothing to choose, so the menu is empty and the tag -1, which
    // stands for no entry, yields the whole table and its label.
    EXPECT_TRUE(Entries(vgAll).empty());
    EXPECT_EQ(Groups.VehiclesShown(-1), (TShown{0, 1, 2, 3, 4}));
    EXPECT_EQ(Groups.NameLabel(-1), QStringLiteral("All vehicles"));
}

TEST_F(TGroupingTest, TypesWithoutARailcarOfferTwoEntries)
{
    Load(false);
    const std::vector<TStockMenuEntry> entries = Entries(vgTypes);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].Caption, QStringLiteral("Cars"));
    // V2 is now of type "Lx" and joins V0 among the locomotives.
    EXPECT_EQ(Groups.VehiclesShown(0), (std::vector<int32_t>{0, 2}));
    // Tag 2 belongs to the railcars when there are any; without them it must give nothing, not
    // some other group.
    EXPECT_TRUE(Groups.VehiclesShown(2).empty());
}

TEST_F(TGroupingTest, TheGroupListSortsWithoutRegardToLetterCaseAndKeepsTheFirstSpelling)
{
    Load(true);
    // Called only to build the groups; the entries themselves are not needed here.
    Entries(vgRegions);
    // The list holds whole tokens. V3, with no region, supplies the empty one that sorts first,
    // and "de=Germany" of V1 is absorbed by "DE=Germany", which V0 brought in earlier.
    EXPECT_EQ(Groups.GroupList(), (QStringList{"", "CH=Switzerland", "DE=Germany"}));
    // A menu built for another grouping has no group list.
    Entries(vgLibraries);
    EXPECT_TRUE(Groups.GroupList().isEmpty());
    // A grouping the settings cannot hold groups by library.
    EXPECT_EQ(Entries(7).size(), 2u);
    // The grouping actually used is reported, not the 7 that was asked for.
    EXPECT_EQ(Groups.Grouping(), vgLibraries);
}

// ---- the rolling stock the program ships, as the build made it ----

QString ShippedStockFolder()
{
    // The macro must expand to a string literal, as QStringLiteral accepts nothing else.
    return QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/ext/Pyxo/");
}

// Records of a group with this name.
int32_t CountNamed(const TRailAccessories &group, const QString &name)
{
    int32_t n = 0;
    for (const TRailAccessory &r : group)
        n += r.Name == name ? 1 : 0;
    return n;
}

// Checks rules that each shipped vehicle must keep instead of a list of names. Vehicles can be
// added without touching the test as long as they keep the rules and bring no new administration,
// region or kind of motion.
TEST_F(TRollingStockLibrariesTest, TheShippedRollingStockLoadsAndEveryVehicleHasItsMarkers)
{
    // Looked for first because an empty folder loads without complaint, so a missing file would
    // otherwise only show up as a wrong library count.
    ASSERT_TRUE(QFileInfo::exists(ShippedStockFolder() + QStringLiteral("kavro_rolling_stock.rsl")));
    ASSERT_TRUE(LoadRollingStockLibraries(Model, User, ShippedStockFolder()).isEmpty());
    EXPECT_TRUE(Box.Shown.empty());
    ASSERT_EQ(Model.Libraries.size(), 1u);
    EXPECT_NE(Model.Libraries[0].ScaleName, QStringLiteral("?"));
    EXPECT_FALSE(Model.Libraries[0].ScaleName.isEmpty());
    ASSERT_GE(Model.LibraryParts.size(), 6u);

    std::set<QString> administrations, regions;
    int32_t locomotives = 0, bogieVehicles = 0, rodKinds = 0;
    for (const std::unique_ptr<TRail> &vehicle : Model.LibraryParts) {
        SCOPED_TRACE(vehicle->Name.toStdString());
        EXPECT_EQ(vehicle->Metrics.Gauge, 1435);
        EXPECT_GT(vehicle->GetLength(), 0);
        ASSERT_GE(vehicle->AccessoryGroupCount(), 1);
        // A local copy; `first` and `rcm` point into it and stay valid to the end of this pass.
        const TRailAccessories body = vehicle->GetAccessoryGroup(0);
        const TRailAccessory &first = body.front();
        EXPECT_EQ(first.Scale, 1.0);
        EXPECT_FALSE(IsSystemAccessoryText(first.Name));

        // The parameter record: mass and reach radius, gaps, top speed and wheelsets, coupler heights.
        const auto rcm = std::find_if(body.begin(), body.end(), [](const TRailAccessory &r) { return r.Name == QLatin1String("<RCM>"); });
        // Must stop the test here, as must the next check: the record is dereferenced and its four
        // points are indexed below.
        ASSERT_NE(rcm, body.end());
        ASSERT_EQ(rcm->Points.size(), 4u);
        EXPECT_GT(rcm->Points[0].X, 0);
        // Twice the radius must exceed the length: a vehicle 20,000 long needs a radius above
        // 10,000.
        EXPECT_GT(rcm->Points[0].Y * 2, vehicle->GetLength()) << "reach radius";
        EXPECT_GE(rcm->Points[2].Y, 1) << "wheelsets";
        EXPECT_EQ(rcm->Points[3].X, 1040);
        EXPECT_EQ(rcm->Points[3].Y, 1040);
        EXPECT_EQ(CountNamed(body, QStringLiteral("<FRM>")), 1);
        // A top speed above zero marks a locomotive. The type in the category, the markers and the
        // lights are then held against this, so the parameter record and the other data cannot
        // drift apart.
        const bool locomotive = rcm->Points[2].X > 0;

        const TVehicleCategory category = VehicleCategory(*vehicle);
        EXPECT_EQ(category.Type, locomotive ? QStringLiteral("L") : QStringLiteral("C"));
        EXPECT_FALSE(SplitCodeName(category.Administration).Code.isEmpty());
        EXPECT_FALSE(SplitCodeName(category.Region).Name.isEmpty());
        // Whole tokens are collected, so one code with two spellings of its name would count twice
        // and break the exact counts at the end.
        administrations.insert(category.Administration);
        regions.insert(category.Region);

        // Marker groups, bogies, lights and moving parts.
        int32_t lbd = 0, mrk = 0, front = 0, rear = 0;
        std::set<uint8_t> lights;
        for (int32_t g = 0; g < vehicle->AccessoryGroupCount(); ++g) {
            const TRailAccessories group = vehicle->GetAccessoryGroup(g);
            // The first record decides for the whole group: "<PRT>" makes it a bogie, and the Kind
            // of that record tells front from rear.
            const bool bogie = group.front().Name == QLatin1String("<PRT>");
            front += bogie && group.front().Kind == QLatin1String("<FB>");
            rear += bogie && group.front().Kind == QLatin1String("<RB>");
            lbd += CountNamed(group, QStringLiteral("<LBD>"));
            mrk += CountNamed(group, QStringLiteral("<MRK>"));
            // The two markers counted for locomotives may stand only outside the bogie groups.
            if (bogie) {
                EXPECT_EQ(CountNamed(group, QStringLiteral("<LBD>")) + CountNamed(group, QStringLiteral("<MRK>")), 0);
            }
            for (const TRailAccessory &r : group) {
                EXPECT_EQ(r.Scale, 1.0);
                if (r.LightKind != 0)
                    lights.insert(r.LightKind);
            }
            if (!group.front().Motion.empty())
                rodKinds |= 1 << group.front().MotionKind;
        }
        // Bogies come as a pair or not at all. As `front` is then 0 or 1, adding it to
        // bogieVehicles counts vehicles and not bogies.
        EXPECT_EQ(front, rear);
        EXPECT_LE(front, 1);
        bogieVehicles += front;
        // Counted over all groups: a locomotive has exactly one of each marker, wherever it
        // stands, and a wagon none.
        EXPECT_EQ(lbd, locomotive ? 1 : 0);
        EXPECT_EQ(mrk, locomotive ? 1 : 0);
        if (locomotive) {
            ++locomotives;
            // Exactly the kinds 1 and 2 must occur, in any number of lamps; zero means no light
            // and was not collected.
            EXPECT_EQ(lights, (std::set<uint8_t>{1, 2}));
        }
    }
    EXPECT_GE(locomotives, 2);
    EXPECT_GE(bogieVehicles, 3);
    // Bits 0, 2 and 3: each of these kinds must occur at least once, and a single group of kind 1
    // would fail the check as surely as a missing one.
    EXPECT_EQ(rodKinds, 0b1101) << "turning wheels and rods of both crank kinds";
    EXPECT_EQ(administrations.size(), 2u);
    EXPECT_EQ(regions.size(), 2u);
}

} // namespace RollingStockLibrariesTest

