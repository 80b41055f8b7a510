// The library model: discovery, selecting a library, the start library, and what other parts read of it.
#include "layout/library_model.h"

#include "layout/library_favourites.h"
#include "tests/layout/library_fixture.h"
#include "track/curved_rail.h"
#include "track/straight_rail.h"

using namespace LibraryTest;

namespace LibraryModelTest {

// The text holds two parts, not three: the indented line belongs to the curve above it. The tests
// count on this when they expect two library parts.
const QString Parts = QStringLiteral("V=2.0.2\r\n"
                                     "TStraightRail|Straight|S1|230.93\r\n"
                                     "TCurvedRail|Curve|R1|360|30|0\r\n"
                                     "  IR|Curve|R1\r\n");

class TLibraryModelTest : public TLibraryTest {
protected:
    // Three libraries: H0 track, N track, and road parts for all scales made for 1:87.
    void WriteTable()
    {
        // The file names start with a, b and c so that the table order is fixed: index 0 is H0, 1
        // is N and 2 is the library for all scales. The tests select by these numbers.
        Lib = Folder(QStringLiteral("prog/Lib"));
        WriteLibrary(Lib, QStringLiteral("a_h0.lib"), TrackHeader(QStringLiteral("H0 test"), QStringLiteral("H0"), 87) + Parts);
        // Of the three libraries only this one is given a message text here, so a message box
        // after selecting it can be put down to its own notice.
        WriteLibrary(Lib, QStringLiteral("b_n.lib"),
                     TrackHeader(QStringLiteral("N test"), QStringLiteral("N"), 160, QStringLiteral("LIBMSGTEXT=Note\r\n")) + Parts);
        WriteLibrary(Lib, QStringLiteral("c_all.lib"),
                     TrackHeader(QStringLiteral("All scales"), QStringLiteral("*"), 87) + Parts);
        ASSERT_TRUE(Model.DiscoverLibraries(Lib, QStringLiteral("lib")));
        ASSERT_EQ(Model.Libraries.size(), 3u);
    }
    // The folder as Folder returns it. File names are appended directly, so it has to end with a
    // separator.
    QString Lib;
};

} // namespace LibraryModelTest

using namespace LibraryModelTest;

TEST_F(TLibraryModelTest, SelectingALibraryReadsItsPartsAndSetsTheScale)
{
    WriteTable();
    EXPECT_GE(Listener.MenuChanges, 1);
    // The second argument says whether the library's notices may be shown. With false the box must
    // stay empty.
    Model.SelectLibrary(0, false);
    EXPECT_EQ(Model.CurrentLibrary, 0);
    EXPECT_EQ(Model.PreviousLibrary, -1);
    ASSERT_EQ(Model.LibraryParts.size(), 2u);
    // The part lines name no producer, so this value has to come from the library's header.
    EXPECT_EQ(Model.LibraryParts[0]->Metrics.Producer, QStringLiteral("Test Works"));
    EXPECT_DOUBLE_EQ(Model.WorkingScale, 87);
    EXPECT_DOUBLE_EQ(DefaultTrackWidth, 28);
    EXPECT_DOUBLE_EQ(Model.MinZoom, 0.02);
    EXPECT_EQ(Listener.ShownName, QStringLiteral("H0 test"));
    EXPECT_EQ(Listener.PaletteBuilds, 1);
    // The listener records the library index given with each tooltip request, so one selection of
    // row 0 leaves exactly {0}.
    EXPECT_EQ(Listener.Tooltips, (std::vector<int32_t>{0}));
    EXPECT_TRUE(Box.Shown.empty());

    // A library for all scales keeps the working scale and takes it as its own.
    Model.SelectLibrary(2, false);
    EXPECT_EQ(Model.PreviousLibrary, 0);
    EXPECT_DOUBLE_EQ(Model.WorkingScale, 87);
    // The change to N makes the next step telling. Row 2 says 87 in its file, which was also the
    // working scale before. Now the working scale is 160, and selecting row 2 must keep 160 and
    // not go back to 87.
    Model.SelectLibrary(1, true);
    EXPECT_DOUBLE_EQ(Model.WorkingScale, 160);
    ASSERT_EQ(Box.Shown.size(), 1u) << "the library's own notice";
    Model.SelectLibrary(2, false);
    EXPECT_DOUBLE_EQ(Model.WorkingScale, 160);
    // The working scale is written into Scale, while FileScale keeps the value read from the file.
    EXPECT_DOUBLE_EQ(Model.Libraries[2].Scale, 160);
    EXPECT_DOUBLE_EQ(Model.Libraries[2].FileScale, 87);

    TRailMetrics metrics;
    GetCurrentLibraryInfo(metrics);
    EXPECT_DOUBLE_EQ(metrics.Scale, 0) << "the test model is not the installed one";
    // GetCurrentLibraryInfo reads from the installed model, not from the one used last. The same
    // call gives 0 before this line and 160 after it.
    InstallLibrarySources(&Model);
    GetCurrentLibraryInfo(metrics);
    EXPECT_DOUBLE_EQ(metrics.Scale, 160);
    // Only the number is adapted to the working scale. The name stays "*", so the library can
    // still be recognised as one for all scales.
    EXPECT_EQ(metrics.ScaleName, QStringLiteral("*"));
}

TEST_F(TLibraryModelTest, UnreadablePartsLeaveAnEmptyPalette)
{
    Lib = Folder(QStringLiteral("prog/Lib"));
    // The header is valid and only the length of the part, "long", is not a number. The library
    // can therefore be found and become current although its parts cannot be read.
    WriteLibrary(Lib, QStringLiteral("bad.lib"),
                 TrackHeader(QStringLiteral("Bad"), QStringLiteral("H0"), 87) +
                     QStringLiteral("TStraightRail|Straight|S1|long\r\n"));
    ASSERT_TRUE(Model.DiscoverLibraries(Lib, QStringLiteral("lib")));
    Model.SelectLibrary(0, false);
    EXPECT_EQ(Model.CurrentLibrary, 0);
    EXPECT_TRUE(Model.LibraryParts.empty());
    // A failed read clears the palette once and asks for neither a build nor a tooltip.
    EXPECT_EQ(Listener.PaletteClears, 1);
    EXPECT_EQ(Listener.PaletteBuilds, 0);
    EXPECT_TRUE(Listener.Tooltips.empty());
}

TEST_F(TLibraryModelTest, AtStartALibraryWithoutHeaderIsNotChosen)
{
    Lib = Folder(QStringLiteral("prog/Lib"));
    WriteLibrary(Lib, QStringLiteral("a.lib"), TrackHeader(QStringLiteral("Good"), QStringLiteral("H0"), 87));
    WriteLibrary(Lib, QStringLiteral("b.lib"), QStringLiteral("LIBNAME=No scale\r\n"));
    ASSERT_TRUE(Model.DiscoverLibraries(Lib, QStringLiteral("lib")));
    // While this is set, SelectLibrary passes over a library without a usable header and takes
    // another one. Asking for index 1 here ends at index 0.
    Model.StartupRunning = true;
    Model.SelectLibrary(1, false);
    EXPECT_EQ(Model.CurrentLibrary, 0);
    // The scale name is filled in first, so that the type mark on the next line is the only reason
    // left to refuse the library.
    Model.Libraries[1].ScaleName = QStringLiteral("N");
    Model.Libraries[1].LibType = QLatin1Char('!');
    Model.SelectLibrary(1, false);
    EXPECT_EQ(Model.CurrentLibrary, 0) << "an unreadable header is left out like a missing one";
    // With "?" as its scale name row 0 is not usable either. No library is left to fall back on,
    // and the result is -1.
    Model.Libraries[0].ScaleName = QStringLiteral("?");
    Model.SelectLibrary(1, false);
    EXPECT_EQ(Model.CurrentLibrary, -1);
    Model.StartupRunning = false;
    Model.SelectLibrary(7, false);
    EXPECT_EQ(Model.CurrentLibrary, -1) << "an index outside the table selects nothing";
}

TEST_F(TLibraryModelTest, TheStartLibraryIsRememberedUnlessItServesAllScales)
{
    WriteTable();
    EXPECT_FALSE(Model.SelectLibraryByName(Lib + QStringLiteral("B_N.lib"))) << "paths compare exactly";
    ASSERT_TRUE(Model.SelectLibraryByName(Lib + QStringLiteral("b_n.lib")));
    EXPECT_EQ(Model.CurrentLibrary, 1);
    // The library selected here does carry a message, so the empty box shows that selecting by
    // name suppresses it.
    EXPECT_TRUE(Box.Shown.empty()) << "no notices when selected by name";

    // A click in the menu, unlike a selection by name, is the path tested here for writing the
    // start library file.
    Model.LibraryMenuItemClick(0);
    EXPECT_EQ(TLibraryModel::ReadStartLibrary(StartLibraryFileName()), Lib + QStringLiteral("a_h0.lib"));
    // Row 2 serves all scales and must not replace the remembered library, so the file still names
    // a_h0.lib.
    Model.LibraryMenuItemClick(2);
    EXPECT_EQ(TLibraryModel::ReadStartLibrary(StartLibraryFileName()), Lib + QStringLiteral("a_h0.lib"));

    // A second model shares nothing with the first but the files on disk, which is what a restart
    // amounts to.
    TLibraryModel restarted;
    ASSERT_TRUE(restarted.DiscoverLibraries(Lib, QStringLiteral("lib")));
    restarted.StartupRunning = true;
    EXPECT_TRUE(restarted.SelectStartLibrary());
    EXPECT_EQ(restarted.CurrentLibrary, 0);
    QFile::remove(StartLibraryFileName());
    TLibraryModel fresh;
    ASSERT_TRUE(fresh.DiscoverLibraries(Lib, QStringLiteral("lib")));
    EXPECT_TRUE(fresh.SelectStartLibrary());
    EXPECT_EQ(fresh.CurrentLibrary, 0) << "without a start library, the first";
}

TEST_F(TLibraryModelTest, WithoutLibrariesTheFiguresAreShown)
{
    // An empty folder still counts as a successful discovery. The return value does not say that
    // libraries were found.
    ASSERT_TRUE(Model.DiscoverLibraries(Folder(QStringLiteral("empty")), QStringLiteral("lib")));
    // With nothing to select, the call returns false and switches to the figures itself, which
    // also sets the number of favourite slots to 0.
    EXPECT_FALSE(Model.SelectStartLibrary());
    EXPECT_EQ(Model.CurrentLibrary, -1);
    EXPECT_TRUE(Model.FiguresTabActive);
    EXPECT_EQ(Settings.FavSlots, 0);
    EXPECT_EQ(Listener.FiguresShown, 1);
    ASSERT_FALSE(Model.Menu.empty());
    EXPECT_TRUE(Model.Menu.back().Default) << "the figures item is marked";
}

TEST_F(TLibraryModelTest, ShowingTheFiguresRemembersTheLibrary)
{
    WriteTable();
    Model.ShowFiguresTab();
    EXPECT_FALSE(Model.FiguresTabActive) << "nothing without a current library";
    Model.SelectLibrary(1, false);
    Model.ShowFiguresTab();
    EXPECT_TRUE(Model.FiguresTabActive);
    // The library is no longer current but is kept as the previous one, and the tooltips are asked
    // for with -1.
    EXPECT_EQ(Model.CurrentLibrary, -1);
    EXPECT_EQ(Model.PreviousLibrary, 1);
    EXPECT_EQ(Listener.Tooltips.back(), -1);
    Model.SelectLibrary(0, false);
    // Coming back from the figures, the previous entry is the pseudo library and not row 1, so the
    // figures count as a place to return to.
    EXPECT_EQ(Model.PreviousLibrary, FiguresPseudoLibrary);
    EXPECT_FALSE(Model.FiguresTabActive);
}

TEST_F(TLibraryModelTest, MirrorCounterpartsAreFetchedFromTheInstalledTable)
{
    WriteTable();
    InstallLibrarySources(&Model);
    // No library has been selected in this test, so the piece is found through the installed table
    // by its plain file name. The caller owns the returned piece.
    std::unique_ptr<TRail> curve = FetchLibraryPiece(QStringLiteral("b_n.lib"), QStringLiteral("Curve"), QStringLiteral("R1"));
    ASSERT_NE(curve, nullptr);
    EXPECT_NE(dynamic_cast<TCurvedRail *>(curve.get()), nullptr);
    // The piece carries the 160 of its own library. An unknown file name gives a null pointer, as
    // the last check shows.
    EXPECT_DOUBLE_EQ(curve->Metrics.Scale, 160);
    EXPECT_EQ(FetchLibraryPiece(QStringLiteral("nope.lib"), QStringLiteral("Curve"), QStringLiteral("R1")), nullptr);
}
