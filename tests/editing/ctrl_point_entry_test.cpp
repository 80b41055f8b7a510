// The control-point panel's model: the key filter of its boxes, the cylinder's corners, typed
// coordinates applied to a baseboard corner, a polygon vertex and a cylinder corner, unit switches.
#include <gtest/gtest.h>

#include "editing/ctrl_point_entry.h"
#include "figures/fig_polygon.h"
#include "figures/fig_vcylinder.h"
#include "foundation/settings_rec.h"
#include "foundation/translation.h"
#include "tests/layout/railway_fixture.h"

namespace CtrlPointEntryTest {

// Runs its tests in millimetres unless one switches. The unit settings are global, so they are
// reset before and after each test.
class TCtrlPointEntryTest : public RailwayTest::TRailwayTest {
protected:
    void SetUp() override
    {
        TRailwayTest::SetUp();
        ResetSettings();
        // Has to follow the reset, which would otherwise overwrite the chosen unit.
        UseMillimetres(true);
    }
    void TearDown() override
    {
        ResetSettings();
        // The factor is worked out again after the reset, so a test that ended in inches doesn't
        // pass its factor on to the next one.
        ApplyUnitFactor();
        TRailwayTest::TearDown();
    }
    static void UseMillimetres(bool mm)
    {
        // The setting and the factor belong together: changing the flag without the call below
        // would leave conversions on the former unit.
        Settings.UnitsMm = mm;
        ApplyUnitFactor();
    }
    /** A selected square baseboard, 1000 mm a side, with one corner selected. */
    void SquareBoard(int32_t corner)
    {
        Plan->SetBaseboardPoints({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}});
        Plan->SelectBaseboard(1);
        Plan->SelectBaseboardCorner(corner);
        // Makes the prepared outline the state that Undo returns to, so an applied entry is
        // exactly one step above it.
        Plan->PushUndo();
    }
    /** Adds a figure, selects it and makes one of its points the active handle. */
    void AddSelected(std::unique_ptr<TFigure> figure, int32_t active)
    {
        const int32_t index = Plan->AddFigure(std::move(figure), true);
        Plan->SetFigureSelected(index, true);
        // The active point tells the entry which of the figure's points the typed coordinates are
        // for.
        Plan->GetFigure(index)->ActivePoint = active;
        Plan->PushUndo();
    }
};

// The filter depends only on its arguments, so no plan is needed. A "-" is accepted only at the
// start and only once, a separator only once and not before the "-". Backspace (8) passes like a
// digit, Enter (13) applies and Esc (27) escapes.
TEST(CtrlPointKeys, TheBoxesTakeOnlyWhatMakesANumber)
{
    struct Case {
        const char *Text;
        int32_t Caret;
        QChar Key;
        TCtrlPointKey Expected;
    };
    const Case cases[] = {
        {"12", 2, QLatin1Char('5'), TCtrlPointKey::Insert},
        {"12", 2, QChar(8), TCtrlPointKey::Insert},
        {"12", 2, QLatin1Char('a'), TCtrlPointKey::Drop},
        {"12", 2, QLatin1Char('+'), TCtrlPointKey::Drop},
        {"12", 0, QLatin1Char('-'), TCtrlPointKey::Insert},
        {"12", 1, QLatin1Char('-'), TCtrlPointKey::Drop},   // "-" in the middle
        {"-12", 0, QLatin1Char('-'), TCtrlPointKey::Drop},  // a second "-"
        {"12", 2, QLatin1Char('.'), TCtrlPointKey::Insert},
        {"1.2", 3, QLatin1Char('.'), TCtrlPointKey::Drop},  // a second separator
        {"-12", 0, QLatin1Char('.'), TCtrlPointKey::Drop},  // before the "-"
        {"12", 2, QChar(13), TCtrlPointKey::Apply},
        {"12", 2, QChar(27), TCtrlPointKey::Escape},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Text << " caret " << c.Caret << " key " << int(c.Key.unicode()));
        EXPECT_EQ(FilterCtrlPointKey(c.Key, QString::fromLatin1(c.Text), c.Caret), c.Expected);
    }
    EXPECT_EQ(FilterCtrlPointKey(QLatin1Char(','), QStringLiteral("1"), 1, QLatin1Char(',')), TCtrlPointKey::Insert)
        << "the locale's separator";
    // The "." already in the text counts as a separator too, so the locale's "," is refused as a
    // second one.
    EXPECT_EQ(FilterCtrlPointKey(QLatin1Char(','), QStringLiteral("1.5"), 3, QLatin1Char(',')), TCtrlPointKey::Drop);
}

// Only one coordinate is used, and the box stays square. Corner 1 moved to X -30 passes the left
// edge at -10, so the box runs from -30 to -10: radius 10, centre -20, and the dragged corner is
// now corner 0.
TEST(CtrlPointCylinder, ACornerMovesOneEdgeAndTheActivePointFollowsIt)
{
    struct Case {
        const char *Name;
        int32_t Corner;
        double X, Y;
        bool Changed;
        double Radius, CentreX, CentreY;
        int32_t Active;
    };
    // Radius 10 about (0, 0): corners 0 (−10, −10), 1 (10, −10), 2 (10, 10), 3 (−10, 10).
    const Case cases[] = {
        {"corner 1 past corner 0", 1, -30, -10, true, 10, -20, 0, 0},
        {"corner 2 wider", 2, 30, 10, true, 20, 10, -10, 2},
        {"corner 0 higher", 0, -10, -30, true, 20, 10, -10, 0},
        {"corner 3 past corner 0", 3, -10, -30, true, 10, 0, -20, 0},
        {"X wins over Y", 1, 20, 50, true, 15, 5, 5, 1},
        {"the same corner again", 2, 10.04, 9.96, false, 10, 0, 0, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TFigVCylinder cylinder(0, 0, clWhite, 10);
        // Passed by reference: it goes in as the dragged corner and comes back as the corner that
        // holds the typed position.
        int32_t active = c.Corner;
        EXPECT_EQ(ResizeCylinderFromPoint(cylinder, active, c.X, c.Y), c.Changed);
        EXPECT_FLOAT_EQ(cylinder.Radius, float(c.Radius));
        EXPECT_DOUBLE_EQ(cylinder.X, c.CentreX);
        EXPECT_DOUBLE_EQ(cylinder.Y, c.CentreY);
        EXPECT_EQ(active, c.Active);
        if (c.Changed) {
            const TCoord corner = cylinder.GetPoint(active);
            // Only X is compared. In the case where X wins, the box becomes -10 to 20 with radius
            // 15 and the corner keeps its Y of -10, although 50 was typed.
            EXPECT_NEAR(corner.X, c.X, 1e-9) << "the active corner lies where it was typed";
        }
    }
}

TEST_F(TCtrlPointEntryTest, ABaseboardCornerTakesTypedCoordinatesAsOneUndoStep)
{
    SquareBoard(2);
    TCtrlPointEntry entry(*Plan);
    TCoord shown;
    ASSERT_TRUE(entry.SelectedPoint(shown));
    EXPECT_EQ(shown.X, 1000);
    const int32_t undoBefore = Plan->UndoTop();

    // Baseboard corners are whole millimetres, so 1200.4 is stored as 1200, and the returned text
    // shows the stored value rather than the typed one.
    TCtrlPointApply applied = entry.Apply(QStringLiteral("1200.4"), QStringLiteral("900"));
    EXPECT_TRUE(applied.Changed);
    EXPECT_EQ(Plan->Baseboard().GetPoint(Plan->Baseboard().SelectedPoint), (TPoint{1200, 900}));
    ASSERT_TRUE(applied.PointText.has_value());
    EXPECT_EQ(*applied.PointText, QStringLiteral("1200.0; 900.0"));
    EXPECT_EQ(Plan->UndoTop(), undoBefore + 1);

    // Compared with the stored 1200, this is no change, so no step is added.
    applied = entry.Apply(QStringLiteral("1200"), QStringLiteral("900"));
    EXPECT_FALSE(applied.Changed) << "the same coordinates again";
    EXPECT_EQ(Plan->UndoTop(), undoBefore + 1);

    ASSERT_TRUE(Plan->Undo());
    EXPECT_EQ(Plan->Baseboard().GetPoint(2), (TPoint{1000, 1000}));
}

TEST_F(TCtrlPointEntryTest, RefusedOrUnreadableCoordinatesLeaveTheCornerAlone)
{
    struct Case {
        const char *Name;
        int32_t Corner;
        const char *X, *Y;
        bool Beep, Invalid;
    };
    // Readable but refused coordinates beep, unreadable ones are marked invalid and bring a
    // message. In the first case the edge from (500, 1500) to (1000, 0) would cross the side at Y
    // 1000 near X 667.
    const Case cases[] = {
        {"the outline would cross itself", 0, "500", "1500", true, false},
        {"onto the neighbouring corner", 0, "1000", "0", true, false},
        {"no number", 0, "abc", "10", false, true},
        {"no number in Y", 0, "10", "", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case gets a new plan with its own undo list. The observer belongs to the plan, so
        // it has to be set again.
        Plan = std::make_unique<TRailway>();
        Plan->SetObserver(&Watch);
        SquareBoard(c.Corner);
        const TPoints before = Plan->Baseboard().GetPoints();
        const int32_t undoBefore = Plan->UndoTop();
        const TCtrlPointApply applied =
            TCtrlPointEntry(*Plan).Apply(QString::fromLatin1(c.X), QString::fromLatin1(c.Y));
        EXPECT_FALSE(applied.Changed);
        EXPECT_EQ(applied.Beep, c.Beep);
        EXPECT_EQ(applied.Invalid, c.Invalid);
        if (c.Invalid) {
            EXPECT_TRUE(applied.Message.contains(QLatin1Char('"'))) << applied.Message.toStdString();
        }
        EXPECT_EQ(Plan->Baseboard().GetPoints(), before);
        EXPECT_EQ(Plan->UndoTop(), undoBefore);
    }
}

TEST_F(TCtrlPointEntryTest, InInchesACornerIsStoredInWholeMillimetres)
{
    UseMillimetres(false);
    SquareBoard(0);
    const TCtrlPointApply applied = TCtrlPointEntry(*Plan).Apply(QStringLiteral("1"), QStringLiteral("0"));
    EXPECT_TRUE(applied.Changed);
    // One inch is 25.4 mm and is stored as 25. Shown again in inches that is 25 / 25.4 = 0.98, so
    // the text differs from the "1" that was typed.
    EXPECT_EQ(Plan->Baseboard().GetPoint(Plan->Baseboard().SelectedPoint), (TPoint{25, 0}));
    EXPECT_EQ(*applied.PointText, QStringLiteral("0.98; 0.00"));
}

TEST_F(TCtrlPointEntryTest, APolygonVertexMovesUnlessThePolygonWouldCrossItself)
{
    auto square = std::make_unique<TFigPolygon>();
    for (TCoord p : {TCoord{0, 0}, TCoord{100, 0}, TCoord{100, 100}, TCoord{0, 100}})
        square->AddPoint(p);
    AddSelected(std::move(square), 2);
    TCtrlPointEntry entry(*Plan);
    const int32_t undoBefore = Plan->UndoTop();

    // Moved to (50, -100), vertex 2 would pull its edge to (0, 100) across the side at Y 0, at X
    // 25. The entry is refused with a beep and without an undo step.
    TCtrlPointApply applied = entry.Apply(QStringLiteral("50"), QStringLiteral("-100"));
    EXPECT_TRUE(applied.Beep) << "the vertex would cross the opposite edge";
    EXPECT_EQ(Plan->ReadFigure(0).GetPoint(2), (TCoord{100, 100}));
    EXPECT_EQ(Plan->UndoTop(), undoBefore);

    // Unlike a baseboard corner, a polygon vertex keeps the fraction: 150.5 is stored as typed.
    applied = entry.Apply(QStringLiteral("150.5"), QStringLiteral("120"));
    EXPECT_TRUE(applied.Changed);
    EXPECT_EQ(applied.Figure, 0) << "the figure's description is shown again";
    const TFigure &polygon = Plan->ReadFigure(0);
    EXPECT_EQ(polygon.GetPoint(polygon.ActivePoint), (TCoord{150.5, 120}));
    EXPECT_EQ(*applied.PointText, QStringLiteral("150.5; 120.0"));
    // The boxes already hold the vertex's coordinates, so no new text is returned for them.
    EXPECT_FALSE(applied.BoxX.has_value());
    EXPECT_EQ(Plan->UndoTop(), undoBefore + 1);
}

TEST_F(TCtrlPointEntryTest, ACylinderCornerRewritesTheBoxesFromItsNewActiveCorner)
{
    AddSelected(std::make_unique<TFigVCylinder>(0, 0, clWhite, 10), 1);
    TCtrlPointEntry entry(*Plan);
    // Corner 1 passes the left edge at -10, so corner 0 becomes the active one. The boxes are
    // filled from that corner, which lies at the typed (-30, -10).
    const TCtrlPointApply applied = entry.Apply(QStringLiteral("-30"), QStringLiteral("-10"));
    EXPECT_TRUE(applied.Changed);
    const auto &cylinder = static_cast<const TFigVCylinder &>(Plan->ReadFigure(0));
    EXPECT_EQ(cylinder.ActivePoint, 0);
    EXPECT_DOUBLE_EQ(cylinder.X, -20);
    EXPECT_FLOAT_EQ(cylinder.Radius, 10);
    // Both texts are optional and are dereferenced below, so the test stops here if either is
    // absent.
    ASSERT_TRUE(applied.BoxX && applied.BoxY);
    EXPECT_EQ(*applied.BoxX, QStringLiteral("-30"));
    EXPECT_EQ(*applied.BoxY, QStringLiteral("-10"));
    ASSERT_TRUE(Plan->Undo());
    EXPECT_DOUBLE_EQ(static_cast<const TFigVCylinder &>(Plan->ReadFigure(0)).X, 0);
}

// The texts are converted to the unit in force, so the unit must be switched before each call. The
// way back isn't exact: 10 mm becomes 0.39 inch, and 0.39 × 25.4 = 9.906 is shown as 9.9, while
// -254 mm is exactly -10 inches and returns unchanged.
TEST_F(TCtrlPointEntryTest, SwitchingUnitsConvertsTheShownTexts)
{
    QString x = QStringLiteral("10"), y = QStringLiteral("-254");
    UseMillimetres(false);
    ConvertCtrlPointTexts(x, y);
    EXPECT_EQ(x, QStringLiteral("0.39"));
    EXPECT_EQ(y, QStringLiteral("-10"));
    UseMillimetres(true);
    ConvertCtrlPointTexts(x, y);
    EXPECT_EQ(x, QStringLiteral("9.9"));
    EXPECT_EQ(y, QStringLiteral("-254"));
    // In millimetres a text is rounded to one decimal place.
    EXPECT_EQ(CtrlPointText(1234.56), QStringLiteral("1234.6"));
}

} // namespace CtrlPointEntryTest
