// The plan's context menu as a value: which sections a right click offers for what lies under the
// pointer, with the enabled states the window reports, and that building it changes nothing.
#include <functional>
#include <string>

#include <QSet>

#include "editing/context_menu.h"
#include "figures/fig_polygon.h"
#include "figures/fig_text.h"
#include "layout/railway.h"
#include "tests/editing/editor_fixture.h"
#include "track/flex_rail.h"
#include "track/stretch_rail.h"

namespace {

using namespace EditorTest;

// One token per entry: the source or caption key, "-" appended when disabled, "*" when checked, "!" when
// the default item, children in brackets; "|" is a separator.
std::string Describe(const std::vector<TContextMenuEntry> &entries)
{
    // Builds the text depth first: children are described by the same function and put in brackets
    // straight after their parent's marks. The marks come in a fixed order, "-", "*", "!", so
    // expected strings must keep it, as in "Roulette1*!".
    std::string text;
    for (const TContextMenuEntry &e : entries) {
        if (!text.empty())
            text += ' ';
        // A separator has no name, state or children worth showing, so it ends its turn here.
        if (e.IsSeparator()) {
            text += '|';
            continue;
        }
        // An entry of kind Own is named by its caption key, every other one by its source, so the
        // expected strings mix both sorts of name.
        text += (e.Kind == TContextEntryKind::Own ? e.CaptionKey : e.Source).toStdString();
        if (!e.Enabled)
            text += '-';
        if (e.Checked)
            text += '*';
        if (e.Default)
            text += '!';
        if (!e.Children.empty())
            text += '[' + Describe(e.Children) + ']';
    }
    return text;
}

// Finds a token only as a whole, with its marks. "Rotate1" isn't found in "Rotate1-", because the
// character after it must be a space or a bracket; a caller that wants either state has to ask for
// both. A token may also be a complete submenu such as "TrackSupports1[...]".
bool HasToken(const std::string &menu, const std::string &token)
{
    // The added spaces let the first and last entries match the same way as those in the middle.
    const std::string padded = ' ' + menu + ' ';
    for (const char *end : {" ", "[", "]"}) {
        for (const char *start : {" ", "["}) {
            if (padded.find(start + token + end) != std::string::npos)
                return true;
        }
    }
    return false;
}

// Holds the two inputs a test varies besides the plan: the names the window reports as enabled and
// the other facts passed to the menu. Each call of Open builds a new menu from their state at that
// moment.
class TContextMenuTest : public TEditorTest {
protected:
    QSet<QString> EnabledItems;
    TContextMenuFacts Facts;

    void SetUp() override
    {
        TEditorTest::SetUp();
        // The function looks into EnabledItems when it is called, so a test can replace the set
        // between two menus without touching Facts again.
        Facts.IsEnabled = [this](const QString &name) { return EnabledItems.contains(name); };
    }
    TContextMenu Open(int32_t x, int32_t y) { return OpenContextMenu(*Editor, Screen, x, y, Facts); }
    std::string Menu(int32_t x, int32_t y) { return Describe(Open(x, y).Entries); }

    /** A straight piece from (100, 100) to (100 + length, 100). */
    void AddStraight(double length = 200, bool selected = true)
    {
        Plan->AddRail(Straight(100, 100, 0, length));
        // The new piece is taken to be the last one in the plan, which is why its index is read
        // after adding it.
        Plan->SetRailSelected(Plan->RailCount() - 1, selected);
    }
    /** A finished flexible piece of one straight section from (100, 100) to (300, 100), selected. */
    template <class TPiece, class... TArgs>
    TPiece &AddFlex(TArgs... args)
    {
        // The extra arguments go between the start point and the closing flag, so each piece type
        // gets the numbers its own constructor expects there.
        auto piece = std::make_unique<TPiece>("Flex", "5106", H0Metrics(), At(100, 100, 0), args..., false);
        piece->AddStraightSection(200);
        piece->SetFinished(true);
        // The reference is taken before the piece is moved into the plan, as the pointer is empty
        // afterwards.
        TPiece &ref = *piece;
        Plan->AddRail(std::move(piece));
        Plan->SetRailSelected(Plan->RailCount() - 1, true);
        return ref;
    }
    /** A baseboard outline of the corners, selected with its handles shown. */
    void SelectedBoard(const TPoints &corners, int32_t selectedCorner)
    {
        Plan->SetBaseboardPoints(corners);
        Plan->SelectBaseboard(1);
        Plan->ShowBaseboardCorners(1);
        // Pass -1 for an outline with no selected corner. The corner is set last, after the
        // outline exists and is selected.
        Plan->SelectBaseboardCorner(selectedCorner);
    }
};

// A right click on empty ground of an empty plan.
TEST_F(TContextMenuTest, EmptyPlanOffersStartPointBaseboardTextAndClipboard)
{
    // With nothing reported as enabled, the start point, baseboard and text entries are still
    // enabled, while the clipboard entries show but are disabled.
    EXPECT_EQ(Menu(50, 50), "NewStartPoint1 | Baseboard1_dntr_ | AddText1 | EditCut- EditCopy- EditPaste-");
    // Two behaviours meet here. EditPaste was there before and only loses its "-", while the
    // parallel start point, the track section and the properties appear only once they are
    // reported as enabled.
    EnabledItems = {"ParallelStartPoint1_dntr_", "EditPaste", "Properties1_dntr_", "SelectTrackSection1"};
    EXPECT_EQ(Menu(50, 50), "NewStartPoint1 ParallelStartPoint1_dntr_ | Baseboard1_dntr_ | AddText1 | EditCut- "
                            "EditCopy- EditPaste | SelectTrackSection1 | Properties1_dntr_");
}

// Each section present or absent for what lies under the pointer.
TEST_F(TContextMenuTest, SectionsFollowTheClickedObject)
{
    // The build step prepares the plan, the click says where the menu opens, and the two lists
    // name tokens that must and must not appear. Tokens in present carry their marks, so they
    // check the enabled state too.
    struct Case {
        const char *name;
        std::function<void()> build;
        TPoint click;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    // The build functions only run inside the loop below, after the plan is emptied, so no case
    // sees the pieces of another.
    const Case cases[] = {
        {"selected straight piece", [this] { AddStraight(); }, {200, 100},
         {"$ContextMove", "$MakeCutout", "Rotate1-", "Flip_Horizontal1", "Flip_Vertical1", "MoveToLayer1-"},
         {"NewStartPoint1", "Baseboard1_dntr_", "AddText1", "$EditFlexRail", "Group1"}},
        {"unselected piece", [this] { AddStraight(200, false); }, {200, 100},
         {"NewStartPoint1", "AddText1", "Baseboard1_dntr_"},
         {"$ContextMove", "$MakeCutout", "Rotate1", "MoveToLayer1"}},
        {"free end of a piece", [this] { AddStraight(200, false); }, {300, 100},
         {"EditCut-"},
         {"NewStartPoint1", "Baseboard1_dntr_", "AddText1"}},
        {"short straight", [this] { AddStraight(4); }, {102, 100},
         {"$MakeCutout-"}, {}},
        {"flexible piece", [this] { AddFlex<TFlexRail>(200.0, 300.0); }, {200, 100},
         {"$EditFlexRail", "$SplitFexRail", "$ContextMove"},
         {"$EditExtendableRail", "$MakeCutout"}},
        {"easement flexible piece",
         [this] {
             // The flag is set on rail 0, which is the piece just added because each case starts
             // with an empty plan. The edit and split entries then stay in the menu but are
             // disabled.
             AddFlex<TFlexRail>(200.0, 300.0);
             Plan->GetRail(0)->SetPropFlags(TRailProp::Easement);
         },
         {200, 100}, {"$EditFlexRail-", "$SplitFexRail-"}, {"$EditExtendableRail"}},
        {"extendable piece", [this] { AddFlex<TStretchRail>(100.0, 300.0); }, {200, 100},
         {"$EditExtendableRail"},
         {"$EditFlexRail", "$SplitFexRail"}},
        {"two selected pieces",
         [this] {
             // The second piece lies 200 below the clicked one, so the click still hits a single
             // piece. The cutout goes away because two are selected.
             AddStraight();
             Plan->AddRail(Straight(100, 300, 0, 200));
             Plan->SetRailSelected(1, true);
         },
         {200, 100}, {"$ContextMove", "Rotate1-"}, {"$MakeCutout"}},
        {"supports on a piece",
         [this] {
             AddStraight();
             EnabledItems = {"TrackSupports1"};
         },
         {200, 100}, {"TrackSupports1[SolidSupports1 ArchSupports1 PileSupports1 RemoveSupports1]"}, {}},
        {"supports on empty ground",
         [this] {
             // The supports are reported as enabled here as well, but the click at (200, 400) is
             // away from the piece at Y 100, so the submenu is absent. The selected piece still
             // brings in Rotate1.
             AddStraight();
             EnabledItems = {"TrackSupports1"};
         },
         {200, 400}, {"Rotate1-"}, {"SolidSupports1"}},
        {"selected figure",
         [this] {
             auto polygon = std::make_unique<TFigPolygon>();
             polygon->SetPoints(TCoords{{0, 0}, {100, 0}, {100, 100}, {0, 100}});
             Plan->AddFigure(std::move(polygon), true);
             Plan->SetFigureSelected(0, true);
             // Only BringToFront1 is enabled inside Order1, so its four sisters carry "-". The
             // children of Flip1 show as enabled although their parent is not in this set and is
             // disabled.
             EnabledItems = {"Group1", "Order1", "BringToFront1", "Properties1_dntr_"};
         },
         {50, 50},
         {"$ContextMove", "Group1", "UnGroup1-", "Align1-",
          "Order1[BringToFront1 PlaceAboveTracks1- TracksZorderLevel- PlaceUnderTracks1- SendToBack1-]",
          "Flip1-[Flip_Horizontal1 Flip_Vertical1]", "Properties1_dntr_"},
         {"NewStartPoint1", "Baseboard1_dntr_", "$MakeCutout"}},
        {"text label",
         [this] {
             Plan->AddFigure(std::make_unique<TFigText2D>(nullptr, 200, 200, "Station", "Arial", 20),
                               true);
             EnabledItems = {"EditText1"};
         },
         {200, 200}, {"EditText1"}, {"AddText1"}},
        {"track section with a selection",
         [this] {
             // PathLength1 is expected to be enabled although it isn't in the set, unlike the two
             // names that are.
             AddStraight();
             EnabledItems = {"SelectTrackSection1", "EditAccessories"};
         },
         {200, 100}, {"SelectTrackSection1", "PathLength1", "EditAccessories"}, {}},
        {"selected baseboard on an edge",
         [this] { SelectedBoard({{0, 0}, {400, 0}, {400, 300}, {0, 300}}, -1); }, {200, 0},
         {"Baseboard1_dntr_", "$InsertNewPoint", "$ContextMove", "Rotate1-"},
         {"NewStartPoint1", "AddText1", "$DeleteSelectedPoint", "MoveToLayer1"}},
        {"unselected baseboard", [this] {
             SelectedBoard({{0, 0}, {400, 0}, {400, 300}, {0, 300}}, -1);
             // The outline stays where it is and only its selection is taken back, so the click on
             // the same edge as before shows that the selection decides.
             Plan->SelectBaseboard(0);
         },
         {200, 0}, {"NewStartPoint1", "AddText1"}, {"Baseboard1_dntr_", "$InsertNewPoint", "$ContextMove"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one plan, so figures, rails, outline and enabled names are emptied
        // before each build; otherwise an earlier outline could lie under the next click.
        Plan->Clear();
        Plan->ClearBaseboard();
        EnabledItems.clear();
        c.build();
        const std::string menu = Menu(c.click.X, c.click.Y);
        SCOPED_TRACE(menu);
        for (const std::string &token : c.present)
            EXPECT_TRUE(HasToken(menu, token)) << "missing " << token;
        // Both forms are tried because a disabled entry would also break the rule that this
        // section is absent.
        for (const std::string &token : c.absent)
            EXPECT_FALSE(HasToken(menu, token) || HasToken(menu, token + '-')) << "unexpected " << token;
        // Describe puts one space between entries, so two neighbouring separators read "| |". With
        // the next two checks this proves that a section left out takes its separator with it.
        EXPECT_EQ(menu.find("| |"), std::string::npos) << "adjacent separators";
        EXPECT_NE(menu.front(), '|');
        EXPECT_NE(menu.back(), '|');
    }
}

// When both states hold, the tape comes first and takes the default mark, and the unlock entry
// follows without one. The tape entry is checked as well, since its button is down.
TEST_F(TContextMenuTest, TapeAndZoomLockComeFirstAsTheDefaultItem)
{
    struct Case {
        bool tape, locked;
        const char *start;
    };
    const Case cases[] = {
        {true, false, "Roulette1*! | NewStartPoint1"},
        {false, true, "$UnlockZooming! | NewStartPoint1"},
        {true, true, "Roulette1*! $UnlockZooming | NewStartPoint1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.start);
        Facts.TapeButtonDown = c.tape;
        Facts.ZoomLocked = c.locked;
        // Searching backwards from position 0 can match only at the start, so this compares the
        // beginning of the menu and leaves the rest open.
        EXPECT_EQ(Menu(50, 50).rfind(c.start, 0), 0u) << Menu(50, 50);
    }
}

// Deleting a selected outline corner is offered only when the outline keeps three corners and does not
// cross itself; the trial leaves the outline and its selected corner as they were.
TEST_F(TContextMenuTest, BaseboardCornerDeletionIsTriedOnACopy)
{
    struct Case {
        const char *name;
        TPoints corners;
        int32_t corner;
        const char *token;
    };
    // A triangle would keep two corners, so its entry is disabled. In the last case the cut leaves
    // an edge from (0, 0) to (400, 400), and the edge from (200, 40) to (0, 400) crosses it near
    // (143, 143).
    const Case cases[] = {
        {"three corners", {{0, 0}, {400, 0}, {0, 300}}, 1, "$DeleteSelectedPoint-"},
        {"square", {{0, 0}, {400, 0}, {400, 300}, {0, 300}}, 1, "$DeleteSelectedPoint"},
        {"would cross itself", {{0, 0}, {400, 0}, {400, 400}, {200, 40}, {0, 400}}, 1, "$DeleteSelectedPoint-"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SelectedBoard(c.corners, c.corner);
        // A copy of the points is kept so that the outline can be compared after the menu was
        // built.
        const TPoints before = Plan->Baseboard().GetPoints();
        const TPoint at = Plan->Baseboard().GetPoint(c.corner);
        const TContextMenu menu = Open(at.X, at.Y);
        const std::string text = Describe(menu.Entries);
        EXPECT_TRUE(HasToken(text, c.token)) << text;
        const TContextMenuEntry *entry = FindContextEntry(menu.Entries, {}, TContextCommand::DeleteBaseboardPoint);
        // The entry is dereferenced next, so the test has to stop here if it wasn't found.
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->Tag, c.corner);
        EXPECT_EQ(Plan->Baseboard().GetPoints(), before);
        EXPECT_EQ(Plan->Baseboard().SelectedPoint, c.corner);
    }
}

TEST_F(TContextMenuTest, InsertItemsCarryTheEdgeAndThePoint)
{
    SelectedBoard({{0, 0}, {400, 0}, {400, 300}, {0, 300}}, -1);
    // The click is one unit outside the right edge, which runs from corner 1 to corner 2. The
    // entry carries the edge's first corner, 1, and the stored point is the click itself, X 401,
    // not moved onto the edge.
    TContextMenu menu = Open(401, 150);
    const TContextMenuEntry *board = FindContextEntry(menu.Entries, {}, TContextCommand::InsertBaseboardPoint);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->Tag, 1);
    EXPECT_EQ(menu.BaseboardInsertPoint, (TPoint{401, 150}));

    // The outline is removed so that the rest of the test deals with the polygon alone.
    Plan->ClearBaseboard();
    auto polygon = std::make_unique<TFigPolygon>();
    polygon->SetPoints(TCoords{{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    Plan->AddFigure(std::move(polygon), true);
    Plan->SetFigureSelected(0, true);
    Plan->ShowPointsOfSelectedFigure(Editor->State.HeightTarget);
    Plan->GetFigure(0)->ActivePoint = 2;
    Settle();
    // The new menu replaces the old entries, so the pointer found above must not be used after
    // this. The click lies on the edge from vertex 2 to vertex 3, hence the tag 2.
    menu = Open(50, 100);
    const TContextMenuEntry *insert = FindContextEntry(menu.Entries, {}, TContextCommand::InsertPolygonPoint);
    ASSERT_NE(insert, nullptr);
    EXPECT_EQ(insert->Tag, 2);
    EXPECT_DOUBLE_EQ(Editor->State.PolygonInsertPoint.Y, 100);
    EXPECT_EQ(FindContextEntry(menu.Entries, {}, TContextCommand::DeletePolygonPoint), nullptr);
    // On vertex 2, which is also the active point, deletion is offered; in the middle of an edge
    // it was not.
    menu = Open(100, 100);
    const TContextMenuEntry *remove = FindContextEntry(menu.Entries, {}, TContextCommand::DeletePolygonPoint);
    ASSERT_NE(remove, nullptr);
    EXPECT_TRUE(remove->Enabled);
    // Finding the insert and delete entries has changed nothing: the polygon still has its four
    // vertices.
    EXPECT_EQ(Plan->ReadFigure(0).PointCount(), 4);
}

// The menu opens only where the editor left a right click free for it; rolling-stock mode and the open
// text box give no menu.
TEST_F(TContextMenuTest, PopupFollowsTheEditorsModes)
{
    Run("Q 50 50");
    EXPECT_TRUE(Open(50, 50).Popup);
    // The same input and click as before now give no popup, so the difference comes from this flag
    // alone.
    Editor->State.ToolboxBaseboardEntry = true;
    Run("Q 50 50");
    EXPECT_FALSE(Open(50, 50).Popup);
    Editor->State.ToolboxBaseboardEntry = false;
    // Runs the input again with the flag off, so that the refusal below is due to the mode and not
    // to the toolbox.
    Run("Q 50 50");

    Mode.Enter();
    TContextMenu menu = Open(50, 50);
    EXPECT_TRUE(menu.Entries.empty());
    EXPECT_FALSE(menu.Popup);
    Mode.Leave();

    // A value other than (0, 0) is needed, because opening a menu normally resets it to zero and
    // the test must see that this didn't happen.
    Editor->State.PrevDisplacement = TPoint{7, 7};
    Editor->State.TextEditing = true;
    menu = Open(60, 70);
    EXPECT_TRUE(menu.Entries.empty());
    EXPECT_FALSE(menu.Popup);
    EXPECT_EQ(Editor->State.PrevDisplacement, (TPoint{7, 7})) << "the open text box leaves the editor alone";
    Editor->State.TextEditing = false;
    // With the text box closed the same call does touch the editor: it clears the displacement and
    // stores the click as the press point.
    Open(60, 70);
    EXPECT_EQ(Editor->State.PrevDisplacement, (TPoint{0, 0}));
    EXPECT_EQ(Editor->State.PlanPressPoint, (TPoint{60, 70}));
}

} // namespace
