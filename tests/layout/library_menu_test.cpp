// The Libraries menu tree: flat and grouped orders, hidden scales, object libraries last, check marks.
#include "layout/library_menu.h"

#include "tests/layout/library_fixture.h"

using namespace LibraryTest;

namespace LibraryMenuTest {

// Fields not passed here keep what DefaultLibraryRecord gives them. The file date is a null
// QDateTime, and the path is put together as text, so "n.lib" becomes "/lib/n.lib".
TLibrary Lib(const QString &file, const QString &name, const QString &producer, const QString &scaleName, double scale)
{
    TLibrary library = DefaultLibraryRecord(QStringLiteral("/lib/") + file, QDateTime());
    library.Name = name;
    library.Producer = producer;
    library.ScaleName = scaleName;
    library.Scale = scale;
    return library;
}

// The order of the rows matters: the tests below name libraries by their index here, 0 for the N
// track, 1 for the H0 track, 2 for the objects, 3 for h0b.lib and 4 for the broken one. Add new
// rows at the end, or the indices and counts expected below go wrong.
TLibraries Table()
{
    TLibraries libraries;
    libraries.push_back(Lib(QStringLiteral("n.lib"), QStringLiteral("N track"), QStringLiteral("zeta"), QStringLiteral("N"), 160));
    libraries.push_back(Lib(QStringLiteral("h0.lib"), QStringLiteral("H0 track"), QStringLiteral("Alpha"), QStringLiteral("H0"), 87));
    // The "*" in both producer and scale name puts this row among the object libraries whether the
    // menu is grouped by producer or by scale.
    libraries.push_back(Lib(QStringLiteral("obj.lib"), QStringLiteral("Objects"), QStringLiteral("*"), QStringLiteral("*"), 0));
    // The empty name is deliberate: the caption must then fall back to the file name, giving
    // "h0b.lib [H0]".
    libraries.push_back(Lib(QStringLiteral("h0b.lib"), QString(), QStringLiteral("Alpha"), QStringLiteral("H0"), 87));
    TLibrary broken = Lib(QStringLiteral("bad.lib"), QStringLiteral("Broken"), QStringLiteral("Alpha"), QStringLiteral("H0"), 87);
    // All other fields are valid, so only this mark can keep the row out of the menu. If it were
    // ignored, "Alpha (2)" would become "Alpha (3)".
    broken.LibType = QLatin1Char('!');
    libraries.push_back(broken);
    return libraries;
}

// The captions of a menu level, separators as "-".
QStringList Captions(const TLibraryMenu &menu)
{
    QStringList captions;
    // Only the given level is listed, without the items of submenus. Visible is not looked at
    // either, so items that exist but are not shown still appear in the result.
    for (const TLibraryMenuItem &item : menu)
        captions.append(item.Kind == TLibraryMenuItem::TKind::Separator ? QStringLiteral("-") : item.Caption);
    return captions;
}

class TLibraryMenuTest : public TLibraryTest {};

} // namespace LibraryMenuTest

using namespace LibraryMenuTest;

TEST_F(TLibraryMenuTest, CaptionsNameDescriptionAndScale)
{
    // With no name the file name stands in, and with no description there is no arrow.
    TLibrary library = Lib(QStringLiteral("x.lib"), QString(), QString(), QStringLiteral("H0"), 87);
    EXPECT_EQ(LibraryMenuCaption(library), QStringLiteral("x.lib [H0]"));
    library.Name = QStringLiteral("Track");
    library.Description = QStringLiteral("Sectional");
    // Without a scale name the brackets go as well, instead of staying behind empty.
    library.ScaleName.clear();
    EXPECT_EQ(LibraryMenuCaption(library), QStringLiteral("Track -> Sectional"));
}

TEST_F(TLibraryMenuTest, MenuOrders)
{
    // The expected captions go through the same Translate call as the menu, so they match
    // whichever language is loaded.
    const QString objects = Translate(QStringLiteral("$ObjectLibs"));
    const QString figures = Translate(QStringLiteral("$Figures"));
    struct Case {
        TLibraryMenuSort Sort;
        QStringList Hidden;
        QStringList Top;
    };
    // The number in brackets counts the items in the submenu. Alpha has rows 1 and 3, hence 2, and
    // falls to 0 once "H0 - 1:87" is hidden. The two groupings treat a hidden scale differently:
    // by producer the emptied submenu stays in the list, by scale the submenu of that scale is
    // missing altogether.
    const Case cases[] = {
        {TLibraryMenuSort::None, {}, {QStringLiteral("N track [N]"), QStringLiteral("H0 track [H0]"),
                                      QStringLiteral("Objects [*]"), QStringLiteral("h0b.lib [H0]"), QStringLiteral("-"),
                                      figures}},
        // Producers in text order without regard to case; the "*" producer's libraries are object libraries.
        {TLibraryMenuSort::ByProducer, {}, {QStringLiteral("Alpha (2)"), QStringLiteral("zeta (1)"), QStringLiteral("-"),
                                            objects + QStringLiteral(" (1)"), QStringLiteral("-"), figures}},
        // A hidden scale empties its producer's submenu, which stays but is not shown.
        {TLibraryMenuSort::ByProducer, {QStringLiteral("H0 - 1:87")},
         {QStringLiteral("Alpha (0)"), QStringLiteral("zeta (1)"), QStringLiteral("-"), objects + QStringLiteral(" (1)"),
          QStringLiteral("-"), figures}},
        {TLibraryMenuSort::ByScale, {}, {QStringLiteral("H0 - 1:87 (2)"), QStringLiteral("N - 1:160 (1)"),
                                         QStringLiteral("-"), objects + QStringLiteral(" (1)"), QStringLiteral("-"), figures}},
        {TLibraryMenuSort::ByScale, {QStringLiteral("N - 1:160")},
         {QStringLiteral("H0 - 1:87 (2)"), QStringLiteral("-"), objects + QStringLiteral(" (1)"), QStringLiteral("-"), figures}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.Sort));
        const TLibraryMenu menu = BuildLibraryMenu(Table(), c.Sort, c.Hidden, QStringLiteral("lib"));
        EXPECT_EQ(Captions(menu), c.Top);
        for (const TLibraryMenuItem &item : menu) {
            if (item.Kind == TLibraryMenuItem::TKind::Submenu) {
                // This ties visibility to content: "Alpha (0)" must be invisible, and a submenu
                // with at least one item must be visible.
                EXPECT_EQ(item.Visible, !item.Items.empty()) << item.Caption.toStdString();
            }
            // Tags are compared with the table index of the broken row, here for the items inside
            // submenus and below for the top level, since the flat order puts libraries directly
            // at the top.
            for (const TLibraryMenuItem &sub : item.Items)
                EXPECT_NE(sub.Tag, 4) << "the unreadable library gets no item";
            EXPECT_NE(item.Tag, 4);
        }
    }
}

TEST_F(TLibraryMenuTest, FlatMenuHidesHiddenScalesAndRollingStockHasNoFiguresItem)
{
    const TLibraryMenu menu =
        BuildLibraryMenu(Table(), TLibraryMenuSort::None, {QStringLiteral("H0 - 1:87")}, QStringLiteral("rsl"));
    // Rows 0 to 3 give one item each. With "rsl" neither the separator nor the figures item
    // follows, so the last item is a library.
    ASSERT_EQ(menu.size(), 4u);
    EXPECT_TRUE(menu[0].Visible);
    // Rows 1 and 3 are both H0 at 1:87 and match the hidden text. In the flat order a hidden
    // library keeps its item and only loses Visible, so positions still follow the table.
    EXPECT_FALSE(menu[1].Visible);
    EXPECT_FALSE(menu[3].Visible);
    EXPECT_EQ(menu.back().Kind, TLibraryMenuItem::TKind::Library);
}

TEST_F(TLibraryMenuTest, CheckMarksFollowTheCurrentLibrary)
{
    TLibraryMenu grouped = BuildLibraryMenu(Table(), TLibraryMenuSort::ByProducer, {}, QStringLiteral("lib"));
    // The third argument is the table index of the current library, the last one says whether the
    // figures are showing. Marking row 3 first and then row 1 on the same menu proves that each
    // call also clears the marks of the one before.
    CheckCurrentLibrary(grouped, TLibraryMenuSort::ByProducer, 3, false);
    CheckCurrentLibrary(grouped, TLibraryMenuSort::ByProducer, 1, false);
    // Alpha is the first submenu and holds row 1 followed by row 3, so Items[0] is now the current
    // library and Items[1] the one marked earlier.
    const TLibraryMenuItem &alpha = grouped[0];
    EXPECT_TRUE(alpha.Default);
    EXPECT_TRUE(alpha.Items[0].Checked && alpha.Items[0].Default);
    EXPECT_FALSE(alpha.Items[1].Checked || alpha.Items[1].Default) << "the previous mark is gone";
    EXPECT_FALSE(grouped[1].Default);

    TLibraryMenu flat = BuildLibraryMenu(Table(), TLibraryMenuSort::None, {}, QStringLiteral("lib"));
    CheckCurrentLibrary(flat, TLibraryMenuSort::None, 0, false);
    // Index -1 together with true means that no library is current and the figures are showing, so
    // the mark of row 0 has to move to the last item.
    CheckCurrentLibrary(flat, TLibraryMenuSort::None, -1, true);
    for (const TLibraryMenuItem &item : flat) {
        if (item.Kind == TLibraryMenuItem::TKind::Library) {
            EXPECT_FALSE(item.Checked || item.Default);
        }
    }
    EXPECT_TRUE(flat.back().Checked && flat.back().Default);

    CheckCurrentLibrary(grouped, TLibraryMenuSort::ByProducer, -1, true);
    EXPECT_TRUE(grouped.back().Default);
    EXPECT_FALSE(grouped.back().Checked) << "grouped, the figures item is only made default";
}
