// The favourites bar and hidden parts: automatic order, "favlibs.dat", the ".hid" files and the unhide menu.
#include "layout/library_favourites.h"

#include "foundation/library_routines.h"
#include "tests/layout/library_fixture.h"

using namespace LibraryTest;

namespace LibraryFavouritesTest {

// Checks how the model keeps its bar of favourite libraries while libraries are selected, how the
// bar is cut, saved and loaded, and how hidden parts are listed, stored and shown again. The tests
// first write five small libraries, whose indices 0 to 4 stand for A to E, and then work through
// the shared model. The bar's length and ordering come from the global settings, so a test sets
// those before it selects anything that should change the bar.
class TLibraryFavouritesTest : public TLibraryTest {
protected:
    // Libraries A to E, each with three parts.
    void WriteTable()
    {
        Lib = Folder(QStringLiteral("prog/Lib"));
        for (const char *name : {"A", "B", "C", "D", "E"})
            WriteLibrary(Lib, QString::fromLatin1(name) + QStringLiteral(".lib"),
                         TrackHeader(QString::fromLatin1(name), QStringLiteral("H0"), 87) +
                             QStringLiteral("TStraightRail|Long|L1|230.93\r\nTStraightRail|Short|S1|115.46\r\n"
                                            "TStraightRail|Short|S2|61.88\r\n"));
        // A failed assertion here leaves only this helper, not the test that called it.
        ASSERT_TRUE(Model.DiscoverLibraries(Lib, QStringLiteral("lib")));
    }
    void Visit(std::initializer_list<int32_t> libraries)
    {
        for (int32_t index : libraries)
            Model.SelectLibrary(index, false);
    }
    // Folder of the library files with its trailing slash; empty until WriteTable has run.
    QString Lib;
};

} // namespace LibraryFavouritesTest

using namespace LibraryFavouritesTest;

TEST_F(TLibraryFavouritesTest, AutomaticOrderListsTheLibrariesLeftNewestFirst)
{
    WriteTable();
    Settings.FavSlots = 3;
    struct Case {
        std::vector<int32_t> Visits;
        TIntArray Bar;
    };
    // A library joins the front of the bar when it is left, so the current one is not on it. In
    // the first row leaving 0, 1 and 2 gives 2, 1, 0 while 3 is current; in the last row 0 falls
    // off the end, as there are three slots.
    const Case cases[] = {
        {{0, 1, 2, 3}, {2, 1, 0}},
        {{0, 1, 2, 3, 1}, {3, 2, 0}},   // returning to a library on the bar takes it off
        {{0, 1, 1}, {0}},               // the same library again changes nothing
        {{0, 1, 2, 3, 4}, {3, 2, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Visits.size());
        Model.FavoriteLibs.clear();
        // Without a current library the first visit of a row leaves nothing behind; otherwise the
        // last library of the row before would join the bar.
        Model.CurrentLibrary = -1;
        Model.PreviousLibrary = -1;
        for (int32_t index : c.Visits)
            Model.SelectLibrary(index, false);
        EXPECT_EQ(Model.FavoriteLibs, c.Bar);
    }
}

TEST_F(TLibraryFavouritesTest, TheFiguresTakeAPlaceOnTheBar)
{
    WriteTable();
    Settings.FavSlots = 3;
    Visit({0, 1});
    // The figures count as a place visited: showing them leaves library 1, which joins the bar,
    // and selecting library 2 afterwards puts the figures themselves in front.
    Model.ShowFiguresTab();
    EXPECT_EQ(Model.FavoriteLibs, (TIntArray{1, 0}));
    Model.SelectLibrary(2, false);
    EXPECT_EQ(Model.FavoriteLibs, (TIntArray{FiguresPseudoLibrary, 1, 0}));
    const std::vector<TFavouriteButton> buttons = FavouriteButtons(Model);
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(buttons[0].Caption, Translate(QStringLiteral("$Figures")));
    EXPECT_TRUE(buttons[0].Hint.isEmpty());
    EXPECT_EQ(buttons[1].Caption, QStringLiteral("B"));
}

TEST_F(TLibraryFavouritesTest, FixedOrderKeepsTheBarAndSlotsCutIt)
{
    WriteTable();
    Settings.FavSlots = 3;
    // In this order visits do not touch the bar: 0 and 1 are not added when left, and 2 stays on
    // although it becomes the current library.
    Settings.FavOrder = 1;
    Model.FavoriteLibs = {4, 3, 2};
    Visit({0, 1, 2});
    EXPECT_EQ(Model.FavoriteLibs, (TIntArray{4, 3, 2}));
    Settings.FavSlots = 2;
    ApplyFavouriteSlots(Model);
    EXPECT_EQ(Model.FavoriteLibs, (TIntArray{4, 3}));
    RemoveFavoriteLibrary(Model, 4);
    EXPECT_EQ(Model.FavoriteLibs, (TIntArray{3}));
    // Back in automatic order, leaving library 2 would put it on the bar if there were a slot for
    // it.
    Settings.FavSlots = 0;
    Settings.FavOrder = 0;
    Model.SelectLibrary(3, false);
    EXPECT_TRUE(Model.FavoriteLibs.empty()) << "no slots, no bar";
}

TEST_F(TLibraryFavouritesTest, FavouritesFileDropsWhatNoLongerExists)
{
    WriteTable();
    Settings.FavSlots = 4;
    const QString file = FavouritesFileName();
    // Lines that are dropped use up the count too: gone.lib has no file and *77 matches nothing,
    // yet with four slots reading ends before A.lib and B.lib, although two places stay free.
    KavroTest::WriteFileBytes(file, "C.lib\r\ngone.lib\r\n*10001\r\n*77\r\nA.lib\r\nB.lib\r\n");
    Model.SelectLibrary(0, false);
    LoadFavoriteLibraries(Model, file);
    // Four lines are looked at; in automatic order the current library (A) is left out.
    EXPECT_EQ(Model.FavoriteLibs, (TIntArray{2, FiguresPseudoLibrary}));
    ASSERT_TRUE(SaveFavoriteLibraries(Model, file));
    EXPECT_EQ(KavroTest::ReadFileBytes(file), QByteArray("C.lib\r\n*10001\r\n"));
    // An empty bar is saved by removing the file, and that counts as success.
    Model.FavoriteLibs.clear();
    ASSERT_TRUE(SaveFavoriteLibraries(Model, file));
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(TLibraryFavouritesTest, HiddenPartsFileNamesKeepTheirCase)
{
    struct Case {
        const char *Library;
        const char *Hidden;
    };
    // Only a lower-case .lib at the very end is replaced; any other name is kept whole and gets
    // .hid added. The library's own folder is dropped, since the file belongs in the data folder.
    const Case cases[] = {{"/x/track.lib", "track.hid"}, {"/x/TRACK.LIB", "TRACK.LIB.hid"}, {"/x/track", "track.hid"},
                          {"/x/track.lib.bak", "track.lib.bak.hid"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Library);
        EXPECT_EQ(HiddenItemsFileName(QString::fromLatin1(c.Library)), DataFolder() + QString::fromLatin1(c.Hidden));
    }
}

TEST_F(TLibraryFavouritesTest, HidingAndShowingParts)
{
    WriteTable();
    Model.SelectLibrary(0, false);
    const int builds = Listener.PaletteBuilds;
    // The number is the part's index in the library, while the hidden list keeps the order of
    // hiding. Its keys join name and article number, because two of the parts are called Short.
    HideLibraryItem(Model, 2);
    HideLibraryItem(Model, 0);
    EXPECT_EQ(Model.HiddenItems, (QStringList{QStringLiteral("Short|S2"), QStringLiteral("Long|L1")}));
    EXPECT_EQ(Listener.PaletteBuilds, builds + 2);
    const QString file = HiddenItemsFileName(Lib + QStringLiteral("A.lib"));
    EXPECT_EQ(KavroTest::ReadFileBytes(file), QByteArray("Short|S2\r\nLong|L1\r\n"));

    // Two hidden parts give four items: one for each part, a separator and the item that shows
    // all.
    std::vector<TUnhideMenuItem> menu = UnhideMenuItems(Model.HiddenItems);
    ASSERT_EQ(menu.size(), 4u);
    EXPECT_EQ(menu[0].Caption, QStringLiteral("Show Short (S2) "));
    EXPECT_FALSE(menu[0].ShowsAll);
    EXPECT_TRUE(menu[2].Caption.isEmpty()) << "a separator";
    EXPECT_TRUE(menu[3].ShowsAll);
    EXPECT_EQ(menu[3].Tag, -1);

    // Here the number is an index into the hidden list, not the library: 0 is Short|S2, which was
    // hidden first.
    ShowOneHiddenItem(Model, 0);
    EXPECT_EQ(Model.HiddenItems, QStringList{QStringLiteral("Long|L1")});
    menu = UnhideMenuItems(Model.HiddenItems);
    ASSERT_EQ(menu.size(), 1u);
    EXPECT_TRUE(menu[0].ShowsAll) << "the only hidden part's item shows all";
    ShowAllHiddenItems(Model);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(Model.HiddenItems.isEmpty());
    EXPECT_TRUE(Box.Shown.empty());

    // A refusal is returned for the window to show, as an error.
    const std::optional<TCommandMessage> hide = HideLibraryItem(Model, 9);
    // Both numbers lie past their lists: 9 where the library has three parts, and 3 where nothing
    // is hidden any more.
    const std::optional<TCommandMessage> show = ShowOneHiddenItem(Model, 3);
    ASSERT_TRUE(hide && show);
    EXPECT_EQ(hide->Text, QStringLiteral("Unable to hide this item."));
    EXPECT_EQ(show->Text, QStringLiteral("Unable to show this item."));
    EXPECT_EQ(hide->Type, TMsgDlgType::mtError);
    EXPECT_EQ(show->Type, TMsgDlgType::mtError);
    EXPECT_TRUE(Model.HiddenItems.isEmpty());
}
