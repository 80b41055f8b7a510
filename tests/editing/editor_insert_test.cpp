/** @file editor_insert_test.cpp Inserting library parts at the active free end: every class of a small
 *  library through the direction chooser's two passes, the other-gauge end, flexible parts, turntables,
 *  repeating the last piece and the two start-point commands. */
#include <cmath>
#include <functional>
#include <string>
#include <typeinfo>

#include <gtest/gtest.h>

#include "editing/editor_insert.h"
#include "foundation/geometry.h"
#include "foundation/numbers.h"
#include "foundation/translation.h"
#include "layout/library_model.h"
#include "switchwork/cross_arrow_rail.h"
#include "switchwork/cross_rail.h"
#include "switchwork/curved_arrow_rail.h"
#include "switchwork/double_crossover_rail.h"
#include "switchwork/straight_arrow_rail.h"
#include "switchwork/threeway_arrow_rail.h"
#include "switchwork/turntable_rail.h"
#include "tests/editing/editor_fixture.h"
#include "tests/scripted_message_box.h"
#include "track/flex_rail.h"
#include "track/stretch_rail.h"

namespace {

using namespace EditorTest;

/** Records the insertion's requests to the window. */
class TRecordingInsertHost : public TInsertHost {
public:
    TColor Colour = clNone;
    int32_t ChooserShownFor = -1;
    int32_t MenuShownFor = -1;
    TColor TrackColor() const override { return Colour; }
    TPoint DrawingAreaSize() const override { return TPoint{800, 600}; }
    void ShowDirectionChooser(int32_t tag) override { ChooserShownFor = tag; }
    void ShowTurntableMenu(int32_t tag) override { MenuShownFor = tag; }
    bool AlwaysShow = false;
    std::vector<TAccessoryChooser> AccessoryChoosers;
    bool AlwaysShowAccessories() const override { return AlwaysShow; }
    void ShowAccessoryChooser(const TAccessoryChooser &chooser) override { AccessoryChoosers.push_back(chooser); }
};

// The parts of the test library, by tag.
enum Part : int32_t {
    PStraight, PBuffer, PCurve, PTurnoutL, PTurnoutR, PCurvedTurnoutD, PCrossSquare, PCrossUnequal, PThreewayR,
    PThreewayL, PCrossover, PFlex, PStretch, PTurntable, PStraightN, PSlipUnequal,
};

class InsertTest : public TEditorTest {
protected:
    TLibraryModel Library;
    TRecordingInsertHost InsertHost;
    std::unique_ptr<TPartInsertion> Insertion;
    KavroTest::TScriptedMessageBox Boxes;

    void SetUp() override
    {
        Host = TRecordingEditorHost{};
        InsertHost = TRecordingInsertHost{};
        Library.LibraryParts.clear();
        TEditorTest::SetUp();
        const TRailMetrics h0 = H0Metrics();
        const TJunctionPoint o = At(0, 0, 0);
        auto add = [&](std::unique_ptr<TRail> part) { Library.LibraryParts.push_back(std::move(part)); };
        add(std::make_unique<TStraightRail>("G1", "5106", h0, o, 230.93, false));
        add(std::make_unique<TStraightEndRail>("Buffer", "5116", h0, o, 80, false));
        add(std::make_unique<TCurvedRail>("R1", "5100", h0, o, 360, 30, 0, false));
        add(std::make_unique<TStraightArrowRail>("WL", "5117L", h0, o, 2, 188.3, 437.5, 15, 0, 0, 1, false));
        add(std::make_unique<TStraightArrowRail>("WR", "5117R", h0, o, 2, 188.3, 437.5, 15, 0, 0, 0, false));
        add(std::make_unique<TCurvedArrowRail>("BWD", "5140", h0, o, 2, 0, 360, 421.88, 30, 30, 0, 0, 1, 0, false));
        add(std::make_unique<TCrossRail>("K90", "5128", h0, o, 100, 100, 90, 0, false));
        add(std::make_unique<TCrossRail>("K30", "5114", h0, o, 188.3, 120, 30, 0, false));
        add(std::make_unique<TThreewayArrowRail>("DWR", "5214", h0, o, 0, 0, 188.3, 437.5, 15, 0, 30, 158.3, 437.5,
                                                 15, 0, 0, false));
        add(std::make_unique<TThreewayArrowRail>("DWL", "5214L", h0, o, 0, 0, 188.3, 437.5, 15, 0, 30, 158.3, 437.5,
                                                 15, 0, 1, false));
        add(std::make_unique<TDoubleCrossoverRail>("DKW", "5207", h0, o, 376.6, 61.88, 437.5, 15, 0, 0, 0, false));
        add(std::make_unique<TFlexRail>("Flex", "5106F", h0, o, 900, 300, false));
        add(std::make_unique<TStretchRail>("Stretch", "5109", h0, o, 70, 90, false));
        auto table = std::make_unique<TTurntableRail>("TT", "5152", h0, o, 200, 300, 10, 24, TIntArray{}, false, false);
        table->OfferedPositionCounts = {24, 48};
        add(std::move(table));
        add(std::make_unique<TStraightRail>("N1", "2200", H0Metrics(9), o, 100, false));
        add(std::make_unique<TCrossArrowRail>("DKWU", "5207U", h0, o, 188.3, 120, 30, 0, true, true, false));
        Insertion = std::make_unique<TPartInsertion>(*Editor, Screen, Host, InsertHost, Library);
        Settle();
    }
    void TearDown() override
    {
        Insertion.reset();
        TEditorTest::TearDown();
    }

    /** Inserts a part through its button and, when a chooser button is named, the chooser's pass. */
    TEditorResult Insert(int32_t tag, const char *button = nullptr)
    {
        TEditorResult r = Insertion->InsertPartAtStartPoint(TInsertSender::PartButton, tag);
        if (button)
            r = Insertion->ChooserButtonClick(QString::fromLatin1(button));
        return r;
    }
    /** Returns the newest piece. */
    const TRail &Newest() const { return Plan->ReadRail(Plan->RailCount() - 1); }
    /** Returns the joint of a piece at a point, −1 none. */
    static int32_t JointAt(const TRail &piece, double x, double y)
    {
        for (int32_t k = 0; k < piece.JointCount(); ++k)
            if (std::abs(piece.Joints[size_t(k)].X - x) < 1e-6 && std::abs(piece.Joints[size_t(k)].Y - y) < 1e-6)
                return k;
        return -1;
    }
    /** A plan of one straight along +X from the origin whose end at (100, 0) is the active free end. */
    void OneStraight()
    {
        AddChain(1);
        Plan->SetCurrentFreePointIndex(1);
        Settle();
    }
};

// Each class of the library, inserted at the free end (100, 0) of a straight: what it shows first, what
// the chooser button stores, which joint goes on the free end and that it is linked, in one undo step.
TEST_F(InsertTest, EveryClassGoesOnTheFreeEndLinkedInOneStep)
{
    struct Case {
        const char *name;
        int32_t part;
        TChooserPanel panel;  // shown by the first pass
        const char *button;   // the chooser's button; none for parts placed at once
        std::function<void(const TRail &)> check;
    };
    auto anchorIs = [](uint8_t anchor) {
        return [anchor](const TRail &p) {
            if (auto *t = dynamic_cast<const TStraightArrowRail *>(&p))
                EXPECT_EQ(t->Anchor, anchor);
            else if (auto *t3 = dynamic_cast<const TThreewayArrowRail *>(&p))
                EXPECT_EQ(t3->Anchor, anchor);
            else if (auto *tc = dynamic_cast<const TCurvedArrowRail *>(&p))
                EXPECT_EQ(tc->Anchor, anchor);
            else
                ADD_FAILURE() << "not a turnout";
        };
    };
    auto handIs = [](uint8_t hand) {
        return [hand](const TRail &p) { EXPECT_EQ(dynamic_cast<const TSideRail &>(p).Hand, hand); };
    };
    auto arms = [](double a, double b) {
        return [a, b](const TRail &p) {
            const auto &c = dynamic_cast<const TCrossRail &>(p);
            EXPECT_DOUBLE_EQ(c.GetFirstLength(), a);
            EXPECT_DOUBLE_EQ(c.GetSecondLength(), b);
        };
    };
    const Case cases[] = {
        {"straight", PStraight, TChooserPanel::None, nullptr, [](const TRail &p) { EXPECT_NE(dynamic_cast<const TStraightRail *>(&p), nullptr); }},
        {"buffer stop", PBuffer, TChooserPanel::None, nullptr, [](const TRail &p) { EXPECT_NE(dynamic_cast<const TStraightEndRail *>(&p), nullptr); }},
        {"curve to the left", PCurve, TChooserPanel::Curve, "SB_ToLeft", handIs(1)},
        {"curve to the right", PCurve, TChooserPanel::Curve, "SB_ToRight", handIs(0)},
        {"turnout from its points", PTurnoutL, TChooserPanel::StraightArrowL, "SB_LeftArrowBoth", anchorIs(2)},
        {"turnout from its straight end", PTurnoutL, TChooserPanel::StraightArrowL, "SB_LeftArrowRight", anchorIs(0)},
        {"turnout from its diverging end", PTurnoutL, TChooserPanel::StraightArrowL, "SB_LeftArrowCurve", anchorIs(1)},
        {"other-hand turnout, right panel's curve button", PTurnoutR, TChooserPanel::StraightArrowR, "SB_RightArrowCurve", anchorIs(1)},
        {"curved turnout of mixed hands, right curve", PCurvedTurnoutD, TChooserPanel::CurvedArrowD, "SB_DiffArrowCrvRight", anchorIs(1)},
        {"curved turnout of mixed hands, left curve", PCurvedTurnoutD, TChooserPanel::CurvedArrowD, "SB_DiffArrowCrvLeft", anchorIs(0)},
        {"square crossing placed at once with side 0", PCrossSquare, TChooserPanel::None, nullptr, handIs(0)},
        {"crossing to its own side keeps its arms", PCrossUnequal, TChooserPanel::Cross, "SB_CrossToRight", arms(188.3, 120)},
        {"crossing to the other side exchanges its arms", PCrossUnequal, TChooserPanel::Cross, "SB_CrossToLeft", arms(120, 188.3)},
        {"three-way of clear hand, left button gives 2", PThreewayR, TChooserPanel::ThreeWay, "SB_3wArrowLeft", anchorIs(2)},
        {"three-way of clear hand, right button gives 1", PThreewayR, TChooserPanel::ThreeWay, "SB_3wArrowRight", anchorIs(1)},
        {"three-way of set hand, left button gives 1", PThreewayL, TChooserPanel::ThreeWay, "SB_3wArrowLeft", anchorIs(1)},
        {"three-way from its straight end", PThreewayL, TChooserPanel::ThreeWay, "SB_3wArrowStraight", anchorIs(3)},
        {"double crossover to the left", PCrossover, TChooserPanel::ParallelCross, "SB_ParallelToLeft", handIs(1)},
        {"slip crossing of unequal arms to the other side", PSlipUnequal, TChooserPanel::Cross, "SB_CrossToLeft", arms(120, 188.3)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        OneStraight();
        const int32_t depth = Plan->UndoTop();
        TEditorResult r = Insertion->InsertPartAtStartPoint(TInsertSender::PartButton, c.part);
        if (c.button) {
            ASSERT_EQ(Plan->RailCount(), 1) << "the first pass builds nothing";
            EXPECT_EQ(Insertion->Chooser.Panel, c.panel);
            EXPECT_TRUE(Insertion->Chooser.Visible);
            EXPECT_EQ(InsertHost.ChooserShownFor, c.part);
            EXPECT_EQ(Plan->UndoTop(), depth);
            r = Insertion->ChooserButtonClick(QString::fromLatin1(c.button));
            EXPECT_FALSE(Insertion->Chooser.Visible);
        }
        ASSERT_EQ(Plan->RailCount(), 2);
        const TRail &piece = Newest();
        c.check(piece);
        const int32_t k = JointAt(piece, 100, 0);
        ASSERT_GE(k, 0) << "a joint of the new piece lies on the free end";
        EXPECT_EQ(piece.Joints[size_t(k)].Neighbour, &Plan->ReadRail(0));
        EXPECT_EQ(LinkOf(0, 1), 1);
        EXPECT_EQ(Plan->UndoTop(), depth + 1);
        EXPECT_EQ(r.Message, QString());
        ASSERT_TRUE(Insertion->LastInsertedPiece);
        EXPECT_EQ(Insertion->LastInsertedPiece->Name, piece.Name);
        EXPECT_TRUE(Library.UsedParts.contains(TLibraryModel::UsedKey(piece)));
        // Undo takes the piece away again.
        ASSERT_TRUE(Plan->Undo());
        EXPECT_EQ(Plan->RailCount(), 1);
    }
}

// A straight goes on every free end of a curve, a turnout and a three-way turnout lying in the plan, and
// is linked to exactly that end.
TEST_F(InsertTest, AStraightGoesOnEachEndOfTheFixturePiece)
{
    struct Case {
        const char *name;
        std::function<std::unique_ptr<TRail>()> piece;
    };
    const TRailMetrics h0 = H0Metrics();
    const Case cases[] = {
        {"curve", [&] { return std::make_unique<TCurvedRail>("R1", "5100", h0, At(0, 0, 0), 360, 30, 1, false); }},
        {"turnout", [&] {
             return std::make_unique<TStraightArrowRail>("WL", "5117L", h0, At(0, 0, 0), 2, 188.3, 437.5, 15, 0, 0, 1,
                                                         false);
         }},
        {"three-way turnout", [&] {
             return std::make_unique<TThreewayArrowRail>("DW", "5214", h0, At(0, 0, 0), 0, 0, 188.3, 437.5, 15, 0, 30,
                                                         158.3, 437.5, 15, 0, 1, false);
         }},
    };
    for (const Case &c : cases) {
        const int32_t joints = c.piece()->JointCount();
        for (int32_t k = 0; k < joints; ++k) {
            SCOPED_TRACE(std::string(c.name) + " joint " + std::to_string(k));
            TearDown();
            SetUp();
            Plan->AddRail(c.piece());
            Settle();
            Plan->SetCurrentFreePointIndex(k);
            TJunctionPoint end;
            Plan->GetCurrentFreePoint(end);
            const int32_t depth = Plan->UndoTop();
            Insert(PStraight);
            ASSERT_EQ(Plan->RailCount(), 2);
            EXPECT_EQ(LinkOf(0, k), 1);
            EXPECT_EQ(LinkOf(1, 0), 0);
            EXPECT_NEAR(Newest().Joints[0].X, end.X, 1e-9);
            EXPECT_NEAR(Newest().Joints[0].Y, end.Y, 1e-9);
            EXPECT_EQ(Plan->UndoTop(), depth + 1);
        }
    }
}

TEST_F(InsertTest, EmptyPlanStartsAtTheMiddleOfThePlanViewUnlinked)
{
    InsertHost.Colour = 0x0000FF;
    Plan->SetLayers(TLayers(3), 2);
    Insert(PStraight);
    ASSERT_EQ(Plan->RailCount(), 1);
    const TRail &piece = Newest();
    EXPECT_DOUBLE_EQ(piece.Joints[0].X, 400);
    EXPECT_DOUBLE_EQ(piece.Joints[0].Y, 300);
    EXPECT_EQ(piece.Joints[0].Neighbour, nullptr);
    EXPECT_EQ(piece.Color, TColor(0x0000FF));
    EXPECT_EQ(piece.Layer, 2);
    EXPECT_EQ(Plan->StartPointShown(), 0);
    // The next free end is the piece's far end.
    TJunctionPoint current;
    Plan->GetCurrentFreePoint(current);
    EXPECT_EQ(current.Owner, &piece);
    EXPECT_DOUBLE_EQ(current.X, 400 + 230.93);
}

// Closing the chooser without a choice places nothing, and a start point made for the choice goes again.
TEST_F(InsertTest, ChooserClosedWithoutAChoicePlacesNothing)
{
    const int32_t depth = Plan->UndoTop();
    Insert(PCurve);
    EXPECT_EQ(Plan->StartPointShown(), 1) << "the empty plan's start point is shown while the chooser is open";
    EXPECT_TRUE(Insertion->Chooser.StartPointMade);
    Insertion->ChooserDeactivate();
    EXPECT_FALSE(Insertion->Chooser.Visible);
    EXPECT_EQ(Plan->StartPointShown(), 0);
    EXPECT_EQ(Plan->RailCount(), 0);
    EXPECT_EQ(Plan->UndoTop(), depth);
    // A button of another panel is refused and changes nothing.
    Insert(PCurve);
    Insertion->ChooserButtonClick(QStringLiteral("SB_CrossToLeft"));
    EXPECT_TRUE(Insertion->Chooser.Visible);
    EXPECT_EQ(Plan->RailCount(), 0);
    // The chooser's own button places the curve at the middle of the plan view.
    Insertion->ChooserButtonClick(QStringLiteral("SB_ToLeft"));
    ASSERT_EQ(Plan->RailCount(), 1);
    EXPECT_DOUBLE_EQ(Newest().Joints[0].X, 400);
}

TEST_F(InsertTest, FreeEndOfAnotherGaugeTakesThePartUnlinkedAndSaysWhy)
{
    OneStraight();
    const int32_t depth = Plan->UndoTop();
    const TEditorResult r = Insert(PStraightN);
    ASSERT_EQ(Plan->RailCount(), 2);
    const TRail &piece = Newest();
    EXPECT_DOUBLE_EQ(piece.Joints[0].X, 100);
    EXPECT_DOUBLE_EQ(piece.Joints[0].Y, 0);
    EXPECT_EQ(piece.Joints[0].Neighbour, nullptr);
    EXPECT_EQ(LinkOf(0, 1), -1);
    EXPECT_EQ(Plan->StartPointShown(), 0);
    EXPECT_EQ(Plan->UndoTop(), depth + 1);
    EXPECT_EQ(r.Message, Translate(QStringLiteral("$OtherGaugeUnlinked")));
    EXPECT_TRUE(Boxes.Shown.empty()) << "no incompatibility warning";
}

TEST_F(InsertTest, NoFreeEndShowsTheMessageAndChangesNothing)
{
    AddChain(1);
    TRail *piece = Plan->GetRail(0);
    for (TJunctionPoint &j : piece->Joints)
        j.Neighbour = piece; // closed ends
    Plan->SetCurrentFreePointIndex(-1);
    Settle();
    const int32_t depth = Plan->UndoTop();
    const TEditorResult refused = Insert(PStraight);
    EXPECT_EQ(Plan->RailCount(), 1);
    EXPECT_EQ(Plan->UndoTop(), depth);
    // The command says what to show; the window shows it.
    ASSERT_TRUE(refused.Box.has_value());
    EXPECT_EQ(refused.Box->Text, Translate(QStringLiteral("$NoStartPoint")));
    EXPECT_EQ(refused.Box->Type, TMsgDlgType::mtInformation);
    EXPECT_TRUE(Boxes.Shown.empty());
    EXPECT_FALSE(Insertion->Chooser.Visible);
    // The repeat command says the same.
    Insertion->LastInsertedPiece = Library.LibraryParts[PStraight]->CreateCopy();
    const TEditorResult repeated = Insertion->RepeatLastRail();
    EXPECT_EQ(Plan->RailCount(), 1);
    ASSERT_TRUE(repeated.Box.has_value());
    EXPECT_EQ(repeated.Box->Text, Translate(QStringLiteral("$NoStartPoint")));
}

// Flexible and extendable parts go down unfinished without an undo step and start flex drawing.
TEST_F(InsertTest, FlexiblePartsStartFlexDrawing)
{
    struct Case {
        const char *name;
        int32_t part;
        const char *cancelKey;
        QString message;
    };
    const Case cases[] = {
        {"flexible", PFlex, "$CancelFlexRailMenuMsg", Translate(QStringLiteral("$FlexRail"))},
        {"extendable", PStretch, "$CancelExtendableRailMenuMsg",
         Translate(QStringLiteral("$ExtendableRail")) + QStringLiteral(": ") +
             Translate(QStringLiteral("$ExtendableRailInfo"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        OneStraight();
        const int32_t depth = Plan->UndoTop();
        const TEditorResult r = Insert(c.part);
        ASSERT_EQ(Plan->RailCount(), 2);
        EXPECT_NE(dynamic_cast<const TFlexRail *>(&Newest()), nullptr);
        EXPECT_FALSE(static_cast<const TFlexRail &>(Newest()).Finished);
        EXPECT_EQ(Newest().Joints[0].Neighbour, &Plan->ReadRail(0));
        EXPECT_TRUE(Editor->State.FlexDrawing);
        EXPECT_FALSE(Host.MenuEnabled);
        EXPECT_EQ(Host.CancelText, Translate(QString::fromLatin1(c.cancelKey)));
        EXPECT_FALSE(Host.PanelsEnabled);
        EXPECT_EQ(r.Message, c.message);
        EXPECT_EQ(Plan->UndoTop(), depth);
        // While it is drawn, no other part can be inserted.
        Insert(PStraight);
        EXPECT_EQ(Plan->RailCount(), 2);
    }
}

TEST_F(InsertTest, TurntableOffersItsCountsFirst)
{
    OneStraight();
    Insert(PTurntable);
    EXPECT_EQ(InsertHost.MenuShownFor, PTurntable);
    EXPECT_EQ(Plan->RailCount(), 1);
    Insertion->InsertTurntable(PTurntable, 48);
    ASSERT_EQ(Plan->RailCount(), 2);
    EXPECT_EQ(dynamic_cast<const TTurntableRail &>(Newest()).PositionCount, 48);
    EXPECT_EQ(Newest().Joints[0].Neighbour, &Plan->ReadRail(0));
    EXPECT_TRUE(Insertion->LastResult.Repaint);
    // A count the table cannot have builds nothing.
    Insertion->InsertTurntable(PTurntable, 0);
    EXPECT_EQ(Plan->RailCount(), 2);
}

// The prototype's accessory groups come onto the new piece and into the insertion's undo step; a curve
// built to the other hand than its prototype starts from its far joint and mirrors them.
TEST_F(InsertTest, AccessoriesOfThePrototypeComeWithThePieceAndItsUndoStep)
{
    TRailAccessory signal;
    signal.Name = QStringLiteral("Signal");
    signal.Points = {{20, 5}};
    signal.Rotation = 30;
    Library.LibraryParts[PStraight]->AddAccessoryGroup(signal, false);
    Library.LibraryParts[PCurve]->AddAccessoryGroup(signal, false);
    OneStraight();
    Insert(PStraight);
    ASSERT_EQ(Plan->RailCount(), 2);
    ASSERT_EQ(Newest().AccessoryGroupCount(), 1);
    EXPECT_DOUBLE_EQ(Newest().GetAccessoryGroup(0)[0].Rotation, 30);
    // Undo and redo bring back the piece with its accessories: the step was taken after they were added.
    ASSERT_TRUE(Plan->Undo());
    ASSERT_TRUE(Plan->Redo());
    ASSERT_EQ(Plan->RailCount(), 2);
    EXPECT_EQ(Newest().AccessoryGroupCount(), 1);

    // Curves: the mirror base is the hand inverted, inverted once more with the start joint moved to the
    // far end when the hand differs from the prototype's; a record's own side flag inverts it again.
    struct Case {
        const char *name;
        const char *button;
        uint8_t otherSide;
        int32_t startJoint;
        double rotation;
    };
    const Case cases[] = {
        {"the prototype's hand", "SB_ToRight", 0, 0, -30},
        {"the other hand", "SB_ToLeft", 0, 1, -30},
        {"the prototype's hand, record on the other side", "SB_ToRight", 1, 0, 30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Library.LibraryParts[PCurve]->GetAccessoryGroup(0)[0].OtherSide = c.otherSide;
        Insert(PCurve, c.button);
        EXPECT_EQ(Newest().StartJoint, c.startJoint);
        ASSERT_EQ(Newest().AccessoryGroupCount(), 1);
        EXPECT_DOUBLE_EQ(Newest().GetAccessoryGroup(0)[0].Rotation, c.rotation);
    }
    // The prototype stays as it was.
    EXPECT_EQ(Library.LibraryParts[PCurve]->AccessoryGroupCount(), 1);
}

// A slip crossing of unequal arms keeps its groups' offsets whatever its hand; built to the other hand
// it lies turned about, and the offsets count from its joint 2, looking back into the crossing.
TEST_F(InsertTest, ASlipCrossingOfTheOtherHandCountsItsGroupsFromJointTwo)
{
    TRailAccessory signal;
    signal.Name = QStringLiteral("Signal");
    signal.Points = {{23.7, 8.3}};
    signal.Rotation = 17;
    Library.LibraryParts[PSlipUnequal]->AddAccessoryGroup(signal, false);
    // Where a group's first point lies on the plan: its side and back offsets in the frame of the start
    // joint turned by the record's rotation.
    const auto placed = [](const TRail &piece) {
        const TJunctionPoint &j = piece.Joints[size_t(piece.StartJoint)];
        const TRailAccessory &r = piece.GetAccessoryGroup(0)[0];
        const double theta = (NormalizeAngle(j.Direction - 180) + 90 + r.Rotation) * M_PI / 180;
        const double side = r.Points[0].X, back = r.Points[0].Y;
        return TCoord{j.X + side * std::cos(theta) - back * std::sin(theta),
                      j.Y + side * std::sin(theta) + back * std::cos(theta)};
    };
    struct Case {
        const char *name;
        const char *button;
        bool turned;
    };
    for (const Case &c : {Case{"the prototype's hand", "SB_CrossToRight", false},
                          Case{"the other hand", "SB_CrossToLeft", true}}) {
        SCOPED_TRACE(c.name);
        Plan->Clear();
        OneStraight();
        Insert(PSlipUnequal, c.button);
        ASSERT_EQ(Plan->RailCount(), 2);
        const TRail &slip = Newest();
        ASSERT_EQ(slip.AccessoryGroupCount(), 1);
        const TRailAccessory &record = slip.GetAccessoryGroup(0)[0];
        EXPECT_DOUBLE_EQ(record.Rotation, c.turned ? -17 : 17);
        if (!c.turned) {
            EXPECT_DOUBLE_EQ(record.Points[0].X, 23.7);
            EXPECT_DOUBLE_EQ(record.Points[0].Y, 8.3);
            continue;
        }
        const TJunctionPoint &far = slip.Joints[2];
        const TCoord expected = OffsetPoint(far.X, far.Y, 23.7, 8.3, NormalizeAngle(far.Direction + 180));
        const TCoord at = placed(slip);
        EXPECT_NEAR(at.X, expected.X, 1e-6);
        EXPECT_NEAR(at.Y, expected.Y, 1e-6);
    }
}

// The accessory chooser after an insertion: it opens only for a part with groups to choose from while the
// main menu asks for it; its answer switches the new piece's groups inside the insertion's undo step, and
// an accepted choice is where the part starts next time.
TEST_F(InsertTest, TheAccessoryChooserAfterAnInsertionTakesItsAnswerIntoTheStep)
{
    const auto group = [](const char *name, bool fixed, bool enabled) {
        TRailAccessory head;
        head.Name = QString::fromLatin1(name);
        head.Fixed = fixed;
        head.Enabled = enabled;
        head.Points = {{20, 5}};
        return head;
    };
    TRail &straight = *Library.LibraryParts[PStraight];
    straight.AddAccessoryGroup(group("Home signal", false, true), false);
    straight.AppendAccessory(group("Home signal mast", false, true), false);
    straight.AddAccessoryGroup(group("Sleepers", true, true), false);
    straight.AddAccessoryGroup(group("Distant signal", false, false), false);
    Library.LibraryParts[PBuffer]->AddAccessoryGroup(group("Lamp", true, true), false);

    struct Case {
        const char *name;
        bool alwaysShow;
        int32_t part;
        bool shown;
    };
    const Case cases[] = {
        {"optional groups, always show", true, PStraight, true},
        {"optional groups, not asked for", false, PStraight, false},
        {"fixed groups only", true, PBuffer, false},
        {"no groups", true, PCurve, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Plan->Clear();
        OneStraight();
        InsertHost.AlwaysShow = c.alwaysShow;
        InsertHost.AccessoryChoosers.clear();
        Insert(c.part, c.part == PCurve ? "SB_ToLeft" : nullptr);
        ASSERT_EQ(Plan->RailCount(), 2);
        ASSERT_EQ(InsertHost.AccessoryChoosers.size(), size_t(c.shown));
        EXPECT_EQ(Insertion->AccessoryChoicePending(), c.shown);
    }

    // The list holds the two optional groups with the prototype's states.
    Plan->Clear();
    OneStraight();
    InsertHost.AlwaysShow = true;
    InsertHost.AccessoryChoosers.clear();
    Insert(PStraight);
    ASSERT_EQ(InsertHost.AccessoryChoosers.size(), 1u);
    TAccessoryChooser chooser = InsertHost.AccessoryChoosers.back();
    ASSERT_EQ(chooser.Items.size(), 2u);
    EXPECT_EQ(chooser.Items[0].Group, 0);
    EXPECT_TRUE(chooser.Items[0].Checked);
    EXPECT_EQ(chooser.Items[1].Group, 2);
    EXPECT_FALSE(chooser.Items[1].Checked);
    const int32_t undoTop = Plan->UndoTop();

    // OK with the home signal off and the distant signal on.
    chooser.ClickCheck(0, false);
    chooser.ClickCheck(1, true);
    EXPECT_TRUE(Insertion->AccessoriesChosen(true, chooser).Repaint);
    EXPECT_FALSE(Insertion->AccessoryChoicePending());
    EXPECT_EQ(Plan->UndoTop(), undoTop) << "the insertion's step takes the choice";
    const auto enabled = [](const TRail &piece, int32_t g, size_t r) { return piece.GetAccessoryGroup(g)[r].Enabled; };
    EXPECT_EQ(enabled(Newest(), 0, 0), 0);
    EXPECT_EQ(enabled(Newest(), 0, 1), 0);
    EXPECT_EQ(enabled(Newest(), 1, 0), 1) << "a fixed group is not listed";
    EXPECT_EQ(enabled(Newest(), 2, 0), 1);
    ASSERT_TRUE(Plan->Undo());
    ASSERT_TRUE(Plan->Redo());
    ASSERT_EQ(Plan->RailCount(), 2);
    EXPECT_EQ(enabled(Newest(), 0, 0), 0);
    EXPECT_EQ(enabled(Newest(), 2, 0), 1);
    EXPECT_EQ(enabled(straight, 0, 0), 0) << "the part starts from the choice";
    EXPECT_EQ(enabled(straight, 2, 0), 1);
    EXPECT_EQ(enabled(*Insertion->LastInsertedPiece, 2, 0), 1);

    // Cancel switches every listed group of the new piece off and leaves the part as it was.
    InsertHost.AccessoryChoosers.clear();
    Insert(PStraight);
    ASSERT_EQ(InsertHost.AccessoryChoosers.size(), 1u);
    chooser = InsertHost.AccessoryChoosers.back();
    EXPECT_FALSE(chooser.Items[0].Checked);
    EXPECT_TRUE(chooser.Items[1].Checked);
    Insertion->AccessoriesChosen(false, chooser);
    EXPECT_EQ(enabled(Newest(), 2, 0), 0);
    EXPECT_EQ(enabled(Newest(), 1, 0), 1);
    EXPECT_EQ(enabled(straight, 2, 0), 1);

    // A flexible piece is still being drawn when the answer comes: it takes the choice, and the step
    // before the insertion stays as it was (the drawing's own step will hold the piece).
    TRail &flex = *Library.LibraryParts[PFlex];
    flex.AddAccessoryGroup(group("Catenary", false, false), false);
    InsertHost.AccessoryChoosers.clear();
    const int32_t before = Plan->RailCount();
    Insert(PFlex);
    ASSERT_TRUE(Editor->State.FlexDrawing);
    ASSERT_EQ(InsertHost.AccessoryChoosers.size(), 1u);
    chooser = InsertHost.AccessoryChoosers.back();
    chooser.ClickCheck(0, true);
    Insertion->AccessoriesChosen(true, chooser);
    EXPECT_TRUE(Editor->State.FlexDrawing);
    EXPECT_EQ(enabled(Newest(), 0, 0), 1);
    EXPECT_EQ(int32_t(Plan->UndoRecord(Plan->UndoTop()).Rails.Size()), before);
    Editor->Escape();
    ASSERT_EQ(Plan->RailCount(), before);

    // An answer for a piece that undo has taken away changes nothing.
    Insert(PStraight);
    const int32_t count = Plan->RailCount();
    ASSERT_TRUE(Insertion->AccessoryChoicePending());
    ASSERT_TRUE(Plan->Undo());
    EXPECT_FALSE(Insertion->AccessoriesChosen(true, InsertHost.AccessoryChoosers.back()).Repaint);
    EXPECT_EQ(Plan->RailCount(), count - 1);
    EXPECT_FALSE(Insertion->AccessoryChoicePending());
}

// ---- repeat last piece ------------------------------------------------------------------------------

TEST_F(InsertTest, RepeatBuildsTheLastPieceWithItsChoicesOneStepEach)
{
    struct Case {
        const char *name;
        int32_t part;
        const char *button;
    };
    const Case cases[] = {
        {"straight", PStraight, nullptr},
        {"curve to the left", PCurve, "SB_ToLeft"},
        {"turnout from its diverging end", PTurnoutL, "SB_LeftArrowCurve"},
        {"crossing with exchanged arms", PCrossUnequal, "SB_CrossToLeft"},
        {"three-way from its straight end", PThreewayL, "SB_3wArrowStraight"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        OneStraight();
        Insert(c.part, c.button);
        ASSERT_EQ(Plan->RailCount(), 2);
        const int32_t depth = Plan->UndoTop();
        TJunctionPoint free;
        Plan->GetCurrentFreePoint(free);
        ASSERT_TRUE(free.Owner);
        Insertion->RepeatLastRail();
        ASSERT_EQ(Plan->RailCount(), 3);
        const TRail &first = Plan->ReadRail(1), &again = Newest();
        EXPECT_EQ(typeid(first), typeid(again));
        EXPECT_EQ(again.Name, first.Name);
        if (auto *side = dynamic_cast<const TSideRail *>(&first)) {
            EXPECT_EQ(side->Hand, dynamic_cast<const TSideRail &>(again).Hand);
        }
        if (auto *cross = dynamic_cast<const TCrossRail *>(&first)) {
            EXPECT_EQ(cross->GetFirstLength(), dynamic_cast<const TCrossRail &>(again).GetFirstLength());
        }
        EXPECT_DOUBLE_EQ(again.GetLength(), first.GetLength());
        const int32_t k = JointAt(again, free.X, free.Y);
        ASSERT_GE(k, 0);
        EXPECT_EQ(again.Joints[size_t(k)].Neighbour, free.Owner);
        EXPECT_EQ(Plan->UndoTop(), depth + 1);
        Insertion->RepeatLastRail();
        EXPECT_EQ(Plan->RailCount(), 4);
        EXPECT_EQ(Plan->UndoTop(), depth + 2);
        EXPECT_EQ(Insertion->LastInsertedPiece->Name, first.Name) << "a repeat keeps the template";
    }
}

TEST_F(InsertTest, RepeatKeepsTheSelectionAndTakesTheFreeEndsStructure)
{
    OneStraight();
    Insert(PStraight);
    // The far end of the new piece is a tunnel mouth.
    const int32_t last = Plan->RailCount() - 1;
    Plan->GetRail(last)->Joints[1].Structure = 1;
    Plan->SetRailSelected(0, true);
    Plan->SetCurrentFreePointIndex(1);
    Settle();
    Insertion->RepeatLastRail();
    ASSERT_EQ(Plan->RailCount(), 3);
    EXPECT_TRUE(Plan->ReadRail(0).Selected);
    EXPECT_EQ(Newest().Joints[0].Structure, 1);
}

TEST_F(InsertTest, RepeatRefusesWithoutTemplateWhileBusyAndForTurntables)
{
    OneStraight();
    const int32_t depth = Plan->UndoTop();
    Insertion->RepeatLastRail();
    EXPECT_EQ(Plan->RailCount(), 1);
    Insert(PStraight);
    Editor->State.PanMode = true;
    Insertion->RepeatLastRail();
    EXPECT_EQ(Plan->RailCount(), 2);
    Editor->State.PanMode = false;
    Insertion->LastInsertedPiece = Library.LibraryParts[PTurntable]->CreateCopy();
    Plan->PairChecksOff = true; // as a refused undo step would leave it
    Insertion->RepeatLastRail();
    EXPECT_EQ(Plan->RailCount(), 2);
    EXPECT_EQ(Plan->UndoTop(), depth + 1);
    EXPECT_FALSE(Plan->PairChecksOff) << "no silence outlives the repeat";
}

TEST_F(InsertTest, RepeatOfAFlexiblePieceStartsFlexDrawing)
{
    OneStraight();
    Insertion->LastInsertedPiece = Library.LibraryParts[PStretch]->CreateCopy();
    const int32_t depth = Plan->UndoTop();
    const TEditorResult r = Insertion->RepeatLastRail();
    ASSERT_EQ(Plan->RailCount(), 2);
    EXPECT_NE(dynamic_cast<const TStretchRail *>(&Newest()), nullptr);
    EXPECT_TRUE(Editor->State.FlexDrawing);
    EXPECT_EQ(r.Message, Translate(QStringLiteral("$FlexRail")));
    EXPECT_EQ(Plan->UndoTop(), depth);
}

// ---- start points -----------------------------------------------------------------------------------

TEST_F(InsertTest, NewStartPointArmsAndDisarms)
{
    Editor->SetMeasuringTape(true);
    TEditorResult r = Insertion->NewStartPoint();
    EXPECT_FALSE(Editor->State.MeasuringTapeOn);
    EXPECT_EQ(Editor->State.AreaCursor, TEditorCursor::Cross);
    EXPECT_EQ(r.Message, Translate(QStringLiteral("$NewStartPoint")));
    r = Insertion->NewStartPoint();
    EXPECT_EQ(Editor->State.AreaCursor, TEditorCursor::Default);
    EXPECT_EQ(r.Message, QString());
    // Armed, a press and a drag place and aim the start point; the next part goes there.
    Insertion->NewStartPoint();
    Run("P 50 60 M 50 100 R 50 100");
    EXPECT_EQ(Plan->StartPointShown(), 1);
    EXPECT_DOUBLE_EQ(Plan->StartPoint().X, 50);
    EXPECT_DOUBLE_EQ(Plan->StartPoint().Direction, 90);
    Insert(PStraight);
    ASSERT_EQ(Plan->RailCount(), 1);
    EXPECT_DOUBLE_EQ(Newest().Joints[1].Y, 60 + 230.93);
}

TEST_F(InsertTest, ParallelStartPointBesideTheBaseJoint)
{
    struct Case {
        const char *name;
        bool mm;
        const char *distance;
        bool right, inverse;
        double x, y, direction;
    };
    // The base joint is the straight's free end at (100, 0) facing 0°; +Y is downwards on the screen.
    const Case cases[] = {
        {"left of the direction", true, "40", false, false, 100, -40, 0},
        {"right of the direction", true, "40", true, false, 100, 40, 0},
        {"distance 0 facing back", true, "0", false, true, 100, 0, 180},
        {"one inch", false, "1", true, false, 100, 25.4, 0},
        {"decimal comma", true, "2,5", true, false, 100, 2.5, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Settings.UnitsMm = c.mm;
        ApplyUnitFactor();
        OneStraight();
        Plan->GetRail(0)->Joints[1].Z = 12;
        const int32_t depth = Plan->UndoTop();
        Insertion->ParallelStartPoint(true, {QString::fromLatin1(c.distance), c.right, c.inverse});
        EXPECT_EQ(Plan->StartPointShown(), 1);
        EXPECT_EQ(Plan->CurrentFreePoint(), 0);
        // The inch factor is single precision.
        EXPECT_NEAR(Plan->StartPoint().X, c.x, 1e-5);
        EXPECT_NEAR(Plan->StartPoint().Y, c.y, 1e-5);
        EXPECT_DOUBLE_EQ(Plan->StartPoint().Direction, c.direction);
        EXPECT_DOUBLE_EQ(Plan->StartPoint().Z, 12);
        EXPECT_EQ(Plan->UndoTop(), depth);
    }
}

TEST_F(InsertTest, ParallelStartPointFromThePickedHeightJoint)
{
    OneStraight();
    Plan->SetFreePoint(500, 500, 0, 0); // a start point is current: it has no piece
    Editor->State.HeightTarget = Plan->ReadRail(0).Joints[0];
    Insertion->ParallelStartPoint(true, {QStringLiteral("10"), true, false});
    // Joint 0 faces 180°: its right side is 270°, upwards.
    EXPECT_NEAR(Plan->StartPoint().X, 0, 1e-9);
    EXPECT_NEAR(Plan->StartPoint().Y, -10, 1e-9);
    EXPECT_EQ(Editor->State.HeightTarget.Owner, nullptr);
}

// Esc, Cancel or a distance that does not convert place nothing and take a start point in use away.
TEST_F(InsertTest, ParallelStartPointCancelledPlacesNothing)
{
    struct Case {
        const char *name;
        bool accepted;
        const char *distance;
    };
    const Case cases[] = {
        {"Esc with a distance typed", false, "40"},
        {"closed with an empty distance", false, ""},
        {"a distance that does not convert", true, "4x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        OneStraight();
        Plan->SetStartPoint(At(7, 7, 0));
        Plan->SetStartPointShown(1);
        Plan->SetCurrentFreePointIndex(2); // the straight's far end is current
        Insertion->ParallelStartPoint(c.accepted, {QString::fromLatin1(c.distance), false, false});
        EXPECT_EQ(Plan->StartPointShown(), 0);
        EXPECT_DOUBLE_EQ(Plan->StartPoint().X, 7);
    }
}

} // namespace
