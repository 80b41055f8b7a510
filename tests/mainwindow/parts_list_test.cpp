// The parts list: rows counted per part and layer choice, the order of numbered and unnumbered rows, the
// flexible-track coverage, and the page with escaped names and every picture written beside it.
#include <map>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "foundation/translation.h"
#include "mainwindow/parts_list.h"
#include "tests/mainwindow/output_fixture.h"
#include "tests/test_support.h"

namespace PartsListTest {

using namespace OutputTest;

// Runs the parts list from the plan to the written page. The fixture fills a plan,
// CollectPartsTables turns it into tables of rows, BuildPartsPage makes a page from them, and
// WritePartsPage puts that page and its pictures into a folder. Tests that need a plan derive from
// this fixture and gather their tables through Collect; coverage, sorting, escaping and page
// opening are called directly, with no plan. The page tests share an output folder tree on disk,
// and the font test changes the global CurrentLanguage, so both take care of what was there
// before.
class TPartsListTest : public RailwayTest::TRailwayTest {
protected:
    void SetUp() override
    {
        // The base class's set-up has to come first: FillOutputPlan dereferences Plan, which this
        // class doesn't create itself.
        TRailwayTest::SetUp();
        FillOutputPlan(*Plan);
    }
    std::vector<TPartsTable> Collect(TPartsListMode mode, bool grouping, bool pictures = false)
    {
        TPartsListOptions options;
        options.Mode = mode;
        options.GroupByLayers = grouping;
        options.Pictures = pictures;
        return CollectPartsTables(*Plan, options, {});
    }
};

// Flattens a table into name and count so that a whole table compares in one step, whatever the
// order of its rows. A map would hide a part listed twice, as the later count replaces the
// earlier, so a repeated name is reported as a failure before it is stored.
std::map<QString, int32_t> CountsByName(const TPartsTable &table)
{
    std::map<QString, int32_t> counts;
    for (const TPartRec &row : table.Rows) {
        EXPECT_EQ(counts.count(row.Name), 0u) << row.Name.toStdString() << " has two rows";
        counts[row.Name] = row.Count;
    }
    return counts;
}

TEST_F(TPartsListTest, RowsAreCountedPerPartForEveryChoiceOfLayers)
{
    // Layer is -1 for a table that covers several layers together, otherwise the index of the
    // layer that heads it. TrackCount leaves out the platform and the sheds: the whole plan has 4
    // + 1 + 2 = 7 pieces of track among 10 parts.
    struct TTable {
        int32_t Layer;
        std::map<QString, int32_t> Counts;
        int32_t TrackCount;
        int32_t CutTotal;
    };
    struct Case {
        const char *Name;
        TPartsListMode Mode;
        bool Grouping;
        std::vector<int32_t> Hidden;
        int32_t Active;
        std::vector<TTable> Expected;
    };
    // The grouped case splits the same totals by layer: OddName 3 + 1 = 4, track 6 + 1 = 7, cut
    // pieces 1 + 0 = 1. Hiding layer 1 therefore has to give exactly the counts of layer 0, with
    // or without grouping.
    const std::vector<Case> cases = {
        {"whole plan", TPartsListMode::All, false, {}, 0,
         {{-1, {{OddName, 4}, {CurveName, 1}, {FlexName, 2}, {"Platform", 1}, {ShedName, 2}}, 7, 1}}},
        {"grouped by layer", TPartsListMode::All, true, {}, 0,
         {{0, {{OddName, 3}, {CurveName, 1}, {FlexName, 2}, {ShedName, 2}}, 6, 1},
          {1, {{OddName, 1}, {"Platform", 1}}, 1, 0}}},
        {"hidden layer left out", TPartsListMode::VisibleLayers, false, {1}, 0,
         {{-1, {{OddName, 3}, {CurveName, 1}, {FlexName, 2}, {ShedName, 2}}, 6, 1}}},
        {"hidden layer has no heading", TPartsListMode::VisibleLayers, true, {1}, 0,
         {{0, {{OddName, 3}, {CurveName, 1}, {FlexName, 2}, {ShedName, 2}}, 6, 1}}},
        {"active layer never groups, headed by its layer", TPartsListMode::ActiveLayer, true, {}, 1,
         {{1, {{OddName, 1}, {"Platform", 1}}, 1, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts from fresh layers, since the plan is shared by the whole loop and a
        // layer hidden by one case would otherwise stay hidden in the next. Indexes in Hidden must
        // be below 5.
        TLayers layers(5);
        for (int32_t hidden : c.Hidden)
            layers[size_t(hidden)].State = TLayerState::Hidden;
        Plan->SetLayers(layers, c.Active);
        const std::vector<TPartsTable> tables = Collect(c.Mode, c.Grouping);
        // Stops the test on a wrong number of tables, because the loop below indexes Expected by
        // the position in tables.
        ASSERT_EQ(tables.size(), c.Expected.size());
        for (size_t t = 0; t < tables.size(); ++t) {
            EXPECT_EQ(tables[t].Layer, c.Expected[t].Layer);
            EXPECT_EQ(CountsByName(tables[t]), c.Expected[t].Counts);
            EXPECT_EQ(tables[t].TrackCount, c.Expected[t].TrackCount);
            EXPECT_EQ(tables[t].CutTotal, c.Expected[t].CutTotal);
        }
    }
}

TEST_F(TPartsListTest, FlexibleTrackGetsItsCoverageAndTheCutPieceItsNote)
{
    const std::vector<TPartsTable> tables = Collect(TPartsListMode::All, false);
    // Coverage belongs to the summed length of all flexible pieces, not to each piece rounded up
    // by itself. The sum runs over every rail of the plan, which matches the single ungrouped
    // table.
    double flexLength = 0;
    for (int32_t i = 0; i < Plan->RailCount(); ++i)
        if (Plan->ReadRail(i).Name == FlexName)
            flexLength += Plan->ReadRail(i).GetLength();
    for (const TPartRec &row : tables.at(0).Rows) {
        if (row.Name == FlexName)
            EXPECT_EQ(row.FlexCoverage, FlexCoverageCount(flexLength, 250));
        else
            EXPECT_EQ(row.FlexCoverage, 0) << row.Name.toStdString();
        if (row.Name == OddName) {
            EXPECT_FALSE(row.Note.isEmpty());
        }
    }
}

TEST(PartsListCoverage, CountsLibraryLengthsThatCoverTheTotal)
{
    struct Case {
        double Total, Piece;
        int32_t Expected;
    };
    // The expected values equal the whole pieces that fit, plus one: 1000 / 914 holds one, giving
    // 2, and a total of 0 still gives 1. A piece length of zero or less gives 0 instead of a
    // division.
    const Case cases[] = {
        {600, 914, 1},   // three pieces of 300, 200 and 100 mm
        {914, 914, 2},   // exactly one library length still counts the next piece
        {1000, 914, 2},
        {0, 914, 1},
        {500, 0, 0},     // a library without a piece length
        {500, -3, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Total << " / " << c.Piece);
        EXPECT_EQ(FlexCoverageCount(c.Total, c.Piece), c.Expected);
    }
}

TEST(PartsListOrder, NumberedRowsAreOrderedAndTheOthersKeepTheirOrder)
{
    // Numbers compare as text, so "10" comes before "A" and the non-ASCII letter after "B". The
    // two rows numbered "A" keep their order a1, a2, and rows without a number follow at the end
    // as x, y, z.
    TPartsList rows;
    for (const auto &[name, number] : std::vector<std::pair<const char *, const char *>>{
             {"b1", "B"}, {"x", ""}, {"a1", "A"}, {"y", ""}, {"a2", "A"}, {"n", "10"}, {"z", ""}, {"u", "\xC3\x9C"}}) {
        TPartRec row;
        row.Name = QString::fromUtf8(name);
        row.Number = QString::fromUtf8(number);
        rows.push_back(row);
    }
    SortPartsList(rows);
    QStringList order;
    for (const TPartRec &row : rows)
        order << row.Name;
    EXPECT_EQ(order.join(QLatin1Char(' ')), QStringLiteral("n a1 a2 b1 u x y z"));
}

TEST(PartsListEscape, EscapesTheFourHtmlCharacters)
{
    // An ampersand made by escaping must not be escaped again: "<" becomes "&lt;", not "&amp;lt;".
    // The apostrophe passes through unchanged.
    EXPECT_EQ(HtmlEscape(QStringLiteral("a<b>&\"c'")), QStringLiteral("a&lt;b&gt;&amp;&quot;c'"));
}

TEST_F(TPartsListTest, PageEscapesNamesAndWritesEveryPicture)
{
    const std::vector<TPartsTable> tables = Collect(TPartsListMode::All, false, true);
    TPartsPageTexts texts;
    texts.Title = QStringLiteral("Kavroplan - <plan> - Parts list");
    texts.Heading = QStringLiteral("<plan>");
    const TPartsPage page = BuildPartsPage(tables, texts);

    const QString folder = KavroTest::OutputDir(QStringLiteral("mainwindow"));
    // Numbered pictures left by an earlier run would satisfy the check below even if this run
    // wrote none. The pattern takes only names that begin with a digit, so other bitmaps in the
    // folder stay.
    for (const QString &old : QDir(folder).entryList({QStringLiteral("[0-9]*.bmp")}))
        QFile::remove(folder + QLatin1Char('/') + old);
    const TOutputResult written = WritePartsPage(page, folder, {}, QStringLiteral("partslist.html"));
    ASSERT_TRUE(written.Ok) << written.Message.toStdString();

    QFile file(folder + QStringLiteral("/partslist.html"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(html.startsWith(QStringLiteral("<!DOCTYPE html>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<meta charset=\"utf-8\">")));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;plan&gt;")));
    // Spaces become "&nbsp;" after the escaping; in the other order the ampersand of "&nbsp;"
    // would itself be escaped.
    EXPECT_TRUE(html.contains(HtmlEscape(OddName).replace(QLatin1Char(' '), QStringLiteral("&nbsp;"))));
    EXPECT_TRUE(html.contains(QStringLiteral("Rail&nbsp;&amp;&nbsp;Co")));
    EXPECT_TRUE(html.contains(QStringLiteral("a shed &amp; its yard")));
    for (const QString &raw : {QStringLiteral("<G1>"), QStringLiteral("<small>"), QStringLiteral("<plan>"),
                               QStringLiteral("Rail & Co"), QStringLiteral("\"lang\"")})
        EXPECT_FALSE(html.contains(raw)) << raw.toStdString();

    // One picture per row, each referred to once and present beside the page.
    size_t rows = 0;
    for (const TPartsTable &table : tables)
        rows += table.Rows.size();
    ASSERT_EQ(page.Pictures.size(), rows);
    const QRegularExpression image(QStringLiteral("<img src=\"(\\d+)\\.bmp\""));
    size_t referred = 0;
    // The body's match.next() advances the iterator, while the loop header only counts the
    // references.
    for (auto match = image.globalMatch(html); match.hasNext(); ++referred) {
        const QString name = folder + QLatin1Char('/') + match.next().captured(1) + QStringLiteral(".bmp");
        const QImage picture(name);
        ASSERT_FALSE(picture.isNull()) << name.toStdString();
        EXPECT_EQ(picture.width(), 75);
    }
    EXPECT_EQ(referred, rows);
}

TEST_F(TPartsListTest, CancelledPageLeavesTheEarlierPageAsItWas)
{
    const QString folder = KavroTest::OutputDir(QStringLiteral("mainwindow/partslist-cancel"));
    KavroTest::WriteFileBytes(folder + QStringLiteral("/list.html"), "earlier");
    const TPartsPage page = BuildPartsPage(Collect(TPartsListMode::All, false, true), TPartsPageTexts{});
    int32_t calls = 0;
    // The callback returns true twice and false on its third call, which is the request to stop.
    const TOutputResult result = WritePartsPage(page, folder, [&](int32_t) { return ++calls < 3; });
    EXPECT_TRUE(result.Cancelled);
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(KavroTest::ReadFileBytes(folder + QStringLiteral("/list.html")), QByteArray("earlier"));
    // No temporary file may be left beside the earlier page either.
    EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("*.tmp"), QStringLiteral("*.new")}).isEmpty());
}

TEST_F(TPartsListTest, EmptyListSaysSoInsteadOfATable)
{
    const TPartsPage page = BuildPartsPage({}, TPartsPageTexts{});
    EXPECT_FALSE(page.Html.contains(QStringLiteral("<table")));
    EXPECT_TRUE(page.Html.contains(QStringLiteral("<p>[")));
}

// Japanese names ask the browser for a font that has their letters; every other language for Arial.
TEST(PartsListPage, AsksForAFontThatHasTheLanguagesLetters)
{
    const int32_t before = CurrentLanguage;
    for (const auto &[code, font] : {std::pair{"JP", "Meyrio, Osaka, MS PGothic, sans-serif"},
                                     std::pair{"DE", "Arial, sans-serif"}}) {
        SCOPED_TRACE(code);
        // Finds the language's index by its code, so the test doesn't depend on the order of the
        // languages.
        for (int32_t i = 0; i < 29; ++i)
            if (LanguageCodeOf(i) == QLatin1String(code))
                CurrentLanguage = i;
        // A code that isn't found leaves CurrentLanguage at its previous value, and the font check
        // would then test the wrong language.
        ASSERT_EQ(LanguageCodeOf(CurrentLanguage), QLatin1String(code));
        const QString head = ListPageOpening(QStringLiteral("t"), QStringLiteral("h"), QStringLiteral("c")).join(QString());
        EXPECT_TRUE(head.contains(QStringLiteral("font-family: ") + QLatin1String(font))) << head.toStdString();
    }
    CurrentLanguage = before;
}

} // namespace PartsListTest
