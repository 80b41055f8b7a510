// The toolbox's flexible-track panel over the editor: typed straight and curved sections, the chaining of
// further pieces on overflow, step back, fix and delete, on a flexible piece started at the end of a
// straight that ends at (100, 0) heading +X.
#include "editing/flex_modelling.h"

#include <cmath>
#include <numeric>

#include "editor_fixture.h"
#include "foundation/translation.h"
#include "tests/scripted_message_box.h"
#include "track/curved_rail.h"
#include "track/flex_rail.h"
#include "track/straight_rail.h"

namespace FlexModellingTest {

using namespace EditorTest;

const TFlexRail &FlexAt(const TRailway &plan, int32_t index)
{
    // The cast is to a reference, so an index that names a piece of another kind throws
    // std::bad_cast and fails the test instead of reading the wrong type.
    return dynamic_cast<const TFlexRail &>(plan.ReadRail(index));
}

// The section lengths of a piece, rounded to 0.1 mm.
std::vector<double> Lengths(const TFlexRail &piece)
{
    std::vector<double> out;
    // Rounding absorbs the tiny errors of laying and splitting, so whole lists can be compared
    // with exact equality: a section of 101.60002 mm becomes 101.6.
    for (const auto &section : piece.Sections)
        out.push_back(std::round(section->GetLength() * 10) / 10);
    return out;
}

// Each test starts from a plan whose rail 0 is the straight, so the first flexible piece is rail 1
// and chained ones follow from 2. The tests call the panel directly and compare both the outcome
// it returns and what the plan, editor state and undo history then hold.
class TFlexModellingTest : public TEditorTest {
protected:
    KavroTest::TScriptedMessageBox Box;
    std::unique_ptr<TFlexModelling> Panel;

    void SetUp() override
    {
        TEditorTest::SetUp();
        Settings.FlexMinAngle = 2;
        Settings.GlobalValueTakesPrecedence = false;
        Settings.FlexMinRadiusMode = 0;
        Plan->AddRail(Straight(0, 0, 0));
        Settle();
        // Built last, because it is given the editor by dereferencing the pointer, which must
        // already be set.
        Panel = std::make_unique<TFlexModelling>(*Editor, Screen, Host);
    }

    /** Starts a flexible piece of `length` mm (smallest radius `minRadius`) on the straight's end. */
    void StartFlex(double length, double minRadius = 100)
    {
        // A copy of the straight's end joint, so changing its direction and owner below leaves the
        // plan's own joint alone.
        TJunctionPoint j = Plan->ReadRail(0).Joints.at(1);
        j.Direction = 0;
        j.Owner = Plan->GetRail(0);
        // The piece has to be in the plan before drawing begins, since BeginFlexDrawing is not
        // told which piece to draw.
        Plan->AddRail(std::make_unique<TFlexRail>("F1", "8", H0Metrics(), j, length, minRadius, true));
        Editor->BeginFlexDrawing();
    }
    /** Returns the section lengths of every flexible piece of the plan, in plan order. */
    std::vector<std::vector<double>> PieceLengths() const
    {
        std::vector<std::vector<double>> out;
        // Starts at 1 to pass over the straight; a piece of another kind after it would make
        // FlexAt throw.
        for (int32_t i = 1; i < Plan->RailCount(); ++i)
            out.push_back(Lengths(FlexAt(*Plan, i)));
        return out;
    }
};

TEST_F(TFlexModellingTest, WithoutADrawingTheButtonsSayHowToStart)
{
    struct Case {
        bool selectFlex;
        QString message;
    };
    QString activate = Translate(QStringLiteral("$wMustActivateFlex"));
    // The expected text has the placeholder and the space after it, three characters, replaced by
    // a blank line.
    activate.replace(activate.indexOf(QStringLiteral("%s ")), 3, QStringLiteral("\n\n"));
    StartFlex(500);
    // One fixed section is needed before Fix accepts the piece. This leaves a finished flexible
    // piece at index 1 and no drawing under way, the state both cases start from.
    Panel->AddFlexStraight("100", true);
    Panel->Fix();
    ASSERT_FALSE(Editor->State.FlexDrawing);
    Box.Shown.clear();
    // The selection alone decides the message: with nothing selected there is no active piece,
    // while a selected flexible piece brings the hint on how to activate it.
    const Case cases[] = {{false, Translate(QStringLiteral("$wNoActiveFlex"))}, {true, activate}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.selectFlex);
        Plan->DeselectAll();
        if (c.selectFlex)
            Plan->SetRailSelected(1, true);
        const int32_t top = Plan->UndoTop();
        // The braced list is built in full, left to right, before the loop body first runs. All
        // five buttons have therefore been pressed by the time the counts below are checked.
        for (const TFlexPanelOutcome &out : {Panel->AddFlexStraight("10", true), Panel->AddFlexCurve("100", "10", true),
                                            Panel->StepBack(), Panel->Fix(), Panel->Delete()}) {
            EXPECT_FALSE(out.Done);
            // An assertion rather than an expectation, because the next lines read through the
            // optional.
            ASSERT_TRUE(out.Box.has_value());
            EXPECT_EQ(out.Box->Text, c.message);
            EXPECT_EQ(out.Box->Type, TMsgDlgType::mtInformation);
        }
        // The straight and the finished piece remain: even Delete leaves a selected piece alone
        // when no drawing is active.
        EXPECT_EQ(Plan->RailCount(), 2);
        EXPECT_EQ(Plan->UndoTop(), top);
    }
}

TEST_F(TFlexModellingTest, ATypedStraightOverflowsOntoChainedPieces)
{
    struct Case {
        const char *typed;
        std::vector<std::vector<double>> pieces;
        int32_t extra;
        const char *remaining;
    };
    // The 600 mm laid first leaves 300 of the 900. Typing 1000 fills those 300 and puts 700 on a
    // second piece, leaving 200; typing 2000 gives 300 + 900 + 800 over three pieces, leaving 100.
    // With 1200 the second piece is exactly full and no third is started.
    const Case cases[] = {
        {"1000", {{600, 300}, {700}}, 1, "200.0 mm"},
        {"2000", {{600, 300}, {900}, {800}}, 2, "100.0 mm"},
        {"300", {{600, 300}}, 0, "0.0 mm"}, // exactly the rest: full, still drawn
        {"1200", {{600, 300}, {900}}, 1, "0.0 mm"},
        // An overflow shorter than the file keeps lays no piece of no length.
        {"300.0004", {{600, 300}}, 0, "0.0 mm"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        StartFlex(900);
        ASSERT_TRUE(Panel->AddFlexStraight("600", true).Done);
        const TFlexPanelOutcome out = Panel->AddFlexStraight(QString::fromLatin1(c.typed), true);
        EXPECT_TRUE(out.Done);
        EXPECT_EQ(PieceLengths(), c.pieces);
        // Counts only the pieces chained after the first, so three pieces give 2.
        EXPECT_EQ(Editor->FlexState().FlexExtraPieces, c.extra);
        EXPECT_EQ(out.Remaining, QString::fromLatin1(c.remaining));
        EXPECT_EQ(out.FocusBox, 0);
        EXPECT_TRUE(Editor->State.FlexDrawing);
        // Every piece but the last is finished and linked to the next.
        for (int32_t i = 1; i < Plan->RailCount(); ++i) {
            EXPECT_EQ(FlexAt(*Plan, i).Finished, i < Plan->RailCount() - 1);
            if (i > 1) {
                EXPECT_EQ(LinkOf(i, 0), i - 1);
            }
        }
        // The last length is that of the newest piece alone, not of the whole chain: 800 for the
        // 2000 case.
        EXPECT_EQ(Editor->FlexState().FlexLastLength, FlexAt(*Plan, Plan->RailCount() - 1).GetLength());
        // Delete removes the whole drawing, the first piece included, without an undo step.
        const int32_t top = Plan->UndoTop();
        const TFlexPanelOutcome deleted = Panel->Delete();
        EXPECT_TRUE(deleted.SelectorEnabled);
        EXPECT_EQ(deleted.Title, Translate(QStringLiteral("$ToolboxFlexSelect")));
        EXPECT_EQ(Plan->RailCount(), 1);
        EXPECT_FALSE(Editor->State.FlexDrawing);
        // The counters must return to zero, and only the straight may remain, because the next
        // case starts a new drawing in the same plan.
        EXPECT_EQ(Editor->FlexState().FlexExtraPieces, 0);
        EXPECT_EQ(Editor->FlexState().FlexLastLength, 0);
        EXPECT_TRUE(Host.MenuEnabled);
        EXPECT_EQ(Plan->UndoTop(), top);
    }
}

TEST_F(TFlexModellingTest, WithoutAutomaticAddingAFullPieceIsFixedAtOnce)
{
    struct Case {
        const char *typed;
        double length;
    };
    // Only 300 mm are left after the first section. Typing 300 fills them exactly; typing 1000 is
    // cut to 300 and the other 700 are dropped, as no further piece may be added.
    for (const Case c : {Case{"300", 300}, Case{"1000", 300}}) {
        SCOPED_TRACE(c.typed);
        StartFlex(900);
        Panel->AddFlexStraight("600", false);
        // Read after the first section and before the second, so the one step counted below comes
        // from the fixing.
        const int32_t top = Plan->UndoTop();
        const TFlexPanelOutcome out = Panel->AddFlexStraight(QString::fromLatin1(c.typed), false);
        EXPECT_TRUE(out.FocusMain);
        EXPECT_FALSE(Editor->State.FlexDrawing);
        EXPECT_EQ(PieceLengths(), (std::vector<std::vector<double>>{{600, c.length}}));
        EXPECT_TRUE(FlexAt(*Plan, 1).Finished);
        EXPECT_EQ(Plan->UndoTop(), top + 1);
        // One undo takes the piece with both its sections, which also clears the plan for the next
        // case.
        ASSERT_TRUE(Plan->Undo());
        EXPECT_EQ(Plan->RailCount(), 1);
    }
}

TEST_F(TFlexModellingTest, TypedCurvesTakeTheirDirectionFromTheSign)
{
    struct Case {
        const char *angle;
        uint8_t hand;
        double laid;
    };
    // A negative angle gives hand 1 and is stored as its size, so -90 becomes 90. Whole turns are
    // taken off: 370 - 360 = 10.
    const Case cases[] = {{"-90", 1, 90}, {"370", 0, 10}, {"45", 0, 45}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.angle);
        // Long enough for every case to stay on one piece: 90° at radius 200 is about 314 mm.
        StartFlex(2000);
        const TFlexPanelOutcome out = Panel->AddFlexCurve("200", QString::fromLatin1(c.angle), true);
        // Focus returns to the radius box, number 1, ready for the next curve; after a straight it
        // is the length box, number 0.
        EXPECT_EQ(out.FocusBox, 1);
        const auto &curve = dynamic_cast<const TCurvedRail &>(*FlexAt(*Plan, 1).Sections.at(0));
        EXPECT_EQ(curve.Hand, c.hand);
        EXPECT_NEAR(curve.Angle, c.laid, 1e-9);
        EXPECT_NEAR(curve.Radius, 200, 1e-9);
        Panel->Delete();
    }
}

TEST_F(TFlexModellingTest, AClampedRadiusKeepsTheTotalBendOverChainedPieces)
{
    struct Case {
        double minRadius;
        const char *radius, *angle;
        size_t pieces;
    };
    // 900 mm pieces: 180° at R 400 is 1257 mm (two pieces); at R 1000 (typed 300, clamped) 3142 mm (four).
    const Case cases[] = {{400, "400", "180", 2}, {1000, "300", "180", 4}, {1000, "300", "-60", 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.radius);
        StartFlex(900, c.minRadius);
        Panel->AddFlexCurve(QString::fromLatin1(c.radius), QString::fromLatin1(c.angle), true);
        // At radius 1000 a 900 mm piece holds about 51.6°, so 180° needs four pieces and 60° (1047
        // mm) needs two.
        EXPECT_EQ(size_t(Plan->RailCount() - 1), c.pieces);
        double bend = 0;
        for (int32_t i = 1; i < Plan->RailCount(); ++i)
            for (const auto &section : FlexAt(*Plan, i).Sections) {
                const auto &curve = dynamic_cast<const TCurvedRail &>(*section);
                EXPECT_NEAR(curve.Radius, c.minRadius, 1e-9);
                // Angles are stored without sign, so the sum is compared with the absolute value
                // of the typed angle. Splitting or clamping must not lose any of the bend.
                bend += curve.Angle;
            }
        EXPECT_NEAR(bend, std::fabs(std::stod(c.angle)), 1e-6);
        Panel->Delete();
    }
}

TEST_F(TFlexModellingTest, BadNumbersAreRefusedAndChangeNothing)
{
    // One drawing serves all the cases, since each refusal has to leave it without sections.
    StartFlex(900);
    struct Case {
        const char *length, *radius, *angle; // length null: a curve
        TMsgDlgType type;
        QString message;
        int32_t focus;
    };
    const QString invalid = Translate(QStringLiteral("$eInvalidValue"));
    const QString missing = Translate(QStringLiteral("$eMissingValues"));
    // Text that is empty or no number is an error, a number out of range a warning that quotes it
    // with the broken condition. Focus goes to the box at fault: 0 length, 1 radius, 2 angle. With
    // both curve boxes empty the radius is reported first, and " 0 " is quoted without its spaces.
    const Case cases[] = {
        {"0", nullptr, nullptr, TMsgDlgType::mtWarning, FormatDelphi(invalid, {QStringLiteral("0 <= 0")}), 0},
        {"abc", nullptr, nullptr, TMsgDlgType::mtError, FormatDelphi(invalid, {QStringLiteral("abc")}), 0},
        {"", nullptr, nullptr, TMsgDlgType::mtError, missing, 0},
        {nullptr, "", "", TMsgDlgType::mtError, missing, 1},
        {nullptr, "-5", "10", TMsgDlgType::mtWarning, FormatDelphi(invalid, {QStringLiteral("-5 <= 0")}), 1},
        {nullptr, "100", " 0 ", TMsgDlgType::mtWarning, FormatDelphi(invalid, {QStringLiteral("0 = 0")}), 2},
        {nullptr, "100", "", TMsgDlgType::mtError, missing, 2},
        // More chained pieces than a section may add: refused before anything is laid, never a loop
        // that fills the memory.
        {"1e12", nullptr, nullptr, TMsgDlgType::mtWarning, FormatDelphi(invalid, {QStringLiteral("1e12")}), 0},
        {nullptr, "1e12", "359.999", TMsgDlgType::mtWarning, FormatDelphi(invalid, {QStringLiteral("1e12")}), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        const TFlexPanelOutcome out = c.length ? Panel->AddFlexStraight(QString::fromLatin1(c.length), true)
                                               : Panel->AddFlexCurve(QString::fromLatin1(c.radius),
                                                                     QString::fromLatin1(c.angle), true);
        EXPECT_FALSE(out.Done);
        EXPECT_EQ(out.FocusBox, c.focus);
        ASSERT_TRUE(out.Box.has_value());
        EXPECT_EQ(out.Box->Type, c.type);
        EXPECT_EQ(out.Box->Text, c.message);
        EXPECT_EQ(FlexAt(*Plan, 1).SectionCount(), 0);
    }
}

TEST_F(TFlexModellingTest, ATypedSectionReplacesTheMousePreview)
{
    StartFlex(900);
    // The pointer leaves a live section of 150 mm, from (100, 0) to (250, 0), that no release has
    // fixed.
    Run("M 250 0");
    ASSERT_EQ(FlexAt(*Plan, 1).SectionCount(), 1);
    Panel->AddFlexStraight("100", true);
    // The typed 100 mm stand alone: were the live section kept, the list would read 150, 100.
    EXPECT_EQ(PieceLengths(), (std::vector<std::vector<double>>{{100}}));
    EXPECT_EQ(Editor->FlexState().FlexLiveDistance, 0);
    // The next section starts where the typed one ends, 100 + 100 = 200, and not at the pointer.
    EXPECT_EQ(Editor->FlexState().FlexSectionStart, (TPoint{200, 0}));
    EXPECT_TRUE(Editor->State.SnapPairs.empty());
}

TEST_F(TFlexModellingTest, StepBackFixAndTheirUndo)
{
    StartFlex(900);
    // Fix with nothing fixed warns and keeps drawing.
    const TFlexPanelOutcome refused = Panel->Fix();
    EXPECT_FALSE(refused.Done);
    ASSERT_TRUE(refused.Box.has_value());
    EXPECT_EQ(refused.Box->Text, Translate(QStringLiteral("$wAtLeastOneFlexSectionNeeded")));
    EXPECT_EQ(refused.Box->Type, TMsgDlgType::mtWarning);
    EXPECT_TRUE(Editor->State.FlexDrawing);

    Panel->AddFlexStraight("100", true);
    Panel->AddFlexCurve("300", "30", true);
    // Takes back only the curve, about 157 mm long, so the straight stays and 900 - 100 = 800 mm
    // remain.
    const TFlexPanelOutcome back = Panel->StepBack();
    EXPECT_EQ(PieceLengths(), (std::vector<std::vector<double>>{{100}}));
    EXPECT_EQ(back.Remaining, QStringLiteral("800.0 mm"));

    const int32_t top = Plan->UndoTop();
    const TFlexPanelOutcome fixed = Panel->Fix();
    EXPECT_TRUE(fixed.Done && fixed.FocusMain);
    EXPECT_FALSE(Editor->State.FlexDrawing);
    EXPECT_TRUE(FlexAt(*Plan, 1).Finished);
    EXPECT_EQ(LinkOf(1, 0), 0);
    EXPECT_EQ(Plan->UndoTop(), top + 1);
    ASSERT_TRUE(Plan->Undo());
    EXPECT_EQ(Plan->RailCount(), 1);
}

TEST_F(TFlexModellingTest, AChainedDrawingIsOneUndoStepAndEscRemovesItWhole)
{
    StartFlex(900);
    // On an empty piece 2000 mm split into 900 + 900 + 200: three flexible pieces, four rails with
    // the straight.
    Panel->AddFlexStraight("2000", true);
    ASSERT_EQ(Plan->RailCount(), 4);
    Run("X");
    EXPECT_EQ(Plan->RailCount(), 1);
    EXPECT_EQ(Editor->FlexState().FlexExtraPieces, 0);

    StartFlex(900);
    Panel->AddFlexStraight("2000", true);
    // Read with the chain already laid, so the single step is the one Fix records for all three
    // pieces.
    const int32_t top = Plan->UndoTop();
    Panel->Fix();
    EXPECT_EQ(Plan->RailCount(), 4);
    EXPECT_EQ(Plan->UndoTop(), top + 1);
    ASSERT_TRUE(Plan->Undo());
    EXPECT_EQ(Plan->RailCount(), 1);
}

TEST_F(TFlexModellingTest, InchesAreConvertedAndShownWithTwoDecimals)
{
    Settings.UnitsMm = false;
    // Changing the setting is followed by this call before any length is typed or shown.
    ApplyUnitFactor();
    // Lengths in the plan stay in millimetres: the piece is 254 mm, or 10 inches. The typed 4
    // inches are laid as 4 × 25.4 = 101.6 mm, and the 152.4 mm left show as 6.00 in.
    StartFlex(254);
    const TFlexPanelOutcome out = Panel->AddFlexStraight("4", true);
    EXPECT_EQ(PieceLengths(), (std::vector<std::vector<double>>{{101.6}}));
    EXPECT_EQ(out.Remaining, QStringLiteral("6.00 in"));
}

} // namespace FlexModellingTest
