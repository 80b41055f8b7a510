/** @file settings_edits_test.cpp Typed settings numbers: what a text means, the limits, and that every
 *  value the rules give is one the settings file keeps. */
#include <gtest/gtest.h>

#include "foundation/plan_preferences.h"
#include "foundation/settings_edits.h"
#include "foundation/settings_rec.h"
#include "tests/test_support.h"

// Checks the rules that turn typed settings into stored values: parsing the text, converting
// inches to millimetres, applying limits and defaults, and formatting values for the edit boxes.
// Parsing yields either a number, an empty entry or a refusal, and the rules then take an optional
// number in which nullopt stands for an empty box. The last test sends the results through the
// byte records, since a value outside the range accepted there would come back changed.
TEST(ReadEditNumber, EmptyNumbersAndRefusedTexts)
{
    struct Case {
        const char *text;
        bool empty;
        bool refused;
        double value;
    } cases[] = {{"", true, false, 0},     {"   ", true, false, 0},  {"2.5", false, false, 2.5},
                 {"2,5", false, false, 2.5}, {" 7 ", false, false, 7}, {".", false, true, 0},
                 {"abc", false, true, 0},  {"inf", false, true, 0},  {"nan", false, true, 0},
                 {"1e400", false, true, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const TEditNumber n = ReadEditNumber(QString::fromLatin1(c.text));
        EXPECT_EQ(n.Empty, c.empty);
        EXPECT_EQ(n.Refused(), c.refused);
        // Value is read only when a number was accepted. Blanks alone count as empty, while a lone
        // point, inf, nan and 1e400, which overflows a double, are refused.
        if (!c.empty && !c.refused) {
            EXPECT_DOUBLE_EQ(*n.Value, c.value);
        }
    }
}

TEST(FlexRadiusFromEdit, LimitsPrecedenceAndUnits)
{
    // Lengths are converted before the limit of 25 mm applies: 12 in is 304.8 mm and passes, 0.5
    // in is 12.7 mm and does not. Below the limit the radius becomes 0 and the mode goes to the
    // library, unless precedence is asked for, which raises 20 to 25. An empty box drops the
    // precedence too. 24.995 passes unchanged, so the comparison leaves a small margin under 25.
    struct Case {
        const char *name;
        std::optional<double> typed;
        bool unitsMm, global;
        float radius;
        bool globalOut, toLibrary;
    } cases[] = {
        {"empty: no radius", std::nullopt, true, true, 0.0f, false, true},
        {"20 mm is no limit", 20.0, true, false, 0.0f, false, true},
        {"20 mm with precedence is 25", 20.0, true, true, 25.0f, true, false},
        {"24.995 mm stays", 24.995, true, false, 24.995f, false, false},
        {"300 mm", 300.0, true, false, 300.0f, false, false},
        {"12 in is 304.8 mm", 12.0, false, false, 304.8f, false, false},
        {"0.5 in is below the least", 0.5, false, false, 0.0f, false, true},
        {"a huge radius is the largest", 1e9, true, false, MaxFlexMinRadius, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TFlexRadiusValue v = FlexRadiusFromEdit(c.typed, c.unitsMm, c.global);
        EXPECT_FLOAT_EQ(v.Radius, c.radius);
        EXPECT_EQ(v.GlobalValueTakesPrecedence, c.globalOut);
        EXPECT_EQ(v.ModeToLibrary, c.toLibrary);
    }
}

TEST(SettingsEdits, AnglesAndTolerancesKeepTheirRangesAndEmptyGivesTheDefault)
{
    struct Case {
        const char *name;
        // The three angle rules share one signature, so a row can name the rule it tests.
        // Out-of-range angles move to the nearest limit, 0.5 to 10 for FlexMinAngleFromEdit and 1
        // to 7.5 for JoinAngleFromEdit, and only an empty box gives the default 2.
        float (*rule)(std::optional<double>);
        std::optional<double> typed;
        float expected;
    } cases[] = {
        {"angle 0.2", FlexMinAngleFromEdit, 0.2, 0.5f},
        {"angle 30", FlexMinAngleFromEdit, 30.0, 10.0f},
        {"angle 3.25", FlexMinAngleFromEdit, 3.25, 3.25f},
        {"angle empty", FlexMinAngleFromEdit, std::nullopt, 2.0f},
        {"angle tolerance 0.5", JoinAngleFromEdit, 0.5, 1.0f},
        {"angle tolerance 8", JoinAngleFromEdit, 8.0, 7.5f},
        {"angle tolerance empty", JoinAngleFromEdit, std::nullopt, 2.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(c.rule(c.typed), c.expected);
    }
    // The limits of 0.5 and 10 mm apply after conversion: 0.1 in becomes 2.54 and is kept, 1 in
    // becomes 25.4 and is cut to 10, while 0.1 mm is raised to 0.5.
    struct DistanceCase {
        std::optional<double> typed;
        bool unitsMm;
        float expected;
    } distances[] = {{0.1, false, 2.54f}, {1.0, false, 10.0f}, {0.1, true, 0.5f},
                     {12.0, true, 10.0f}, {3.5, true, 3.5f},   {std::nullopt, false, 2.0f}};
    for (const DistanceCase &c : distances) {
        // The -1 only labels the empty case in the trace; the rule itself receives nullopt.
        SCOPED_TRACE(c.typed.value_or(-1));
        EXPECT_FLOAT_EQ(JoinDistanceFromEdit(c.typed, c.unitsMm), c.expected);
    }
}

TEST(SettingsEdits, EditTextsRoundToTheirUnit)
{
    EXPECT_EQ(FlexRadiusEditText(304.8f, false), QStringLiteral("12"));
    EXPECT_EQ(FlexRadiusEditText(360.4f, true), QStringLiteral("360"));
    EXPECT_EQ(FlexRadiusEditText(0.0f, true), QStringLiteral("0"));
    // 2 mm is 0.0787 in, shown with three decimals. The next two values lie exactly on a half in
    // binary, so 2.3 and 2.13 show that halves round up and not to the even digit.
    EXPECT_EQ(JoinDistanceEditText(2.0f, false), QStringLiteral("0.079"));
    EXPECT_EQ(JoinDistanceEditText(2.25f, true), QStringLiteral("2.3"));
    EXPECT_EQ(AngleEditText(2.125f), QStringLiteral("2.13"));
}

TEST(SettingsEdits, TooSmallCustomGridStepsAreRaised)
{
    // A result is returned only when the step must change; nullopt means the typed step stands.
    // The least step is 25 with the flag set and 1 without it.
    EXPECT_EQ(RaisedGridStep(10, true), std::optional<int32_t>(25));
    EXPECT_EQ(RaisedGridStep(24, true), std::optional<int32_t>(25));
    EXPECT_EQ(RaisedGridStep(25, true), std::nullopt);
    EXPECT_EQ(RaisedGridStep(0, false), std::optional<int32_t>(1));
    EXPECT_EQ(RaisedGridStep(1, false), std::nullopt);
}

// Whatever the rules give must come back unchanged through the stored record.
TEST(SettingsEdits, EveryRuleResultSurvivesTheSettingsRecord)
{
    // The same numbers feed every rule, so they sit around several limits at once: 24.99 and 25 at
    // the least radius, 0.2 and 30 outside the angle ranges, 1e9 beyond the largest radius.
    for (double typed : {0.0, 0.2, 20.0, 24.99, 25.0, 1e9, 30.0}) {
        SCOPED_TRACE(typed);
        for (bool global : {false, true}) {
            TSettingsRec rec;
            const TFlexRadiusValue v = FlexRadiusFromEdit(typed, true, global);
            rec.FlexMinRadius = v.Radius;
            rec.GlobalValueTakesPrecedence = v.GlobalValueTakesPrecedence;
            rec.FlexMinRadiusMode = v.ModeToLibrary ? 0 : 1;
            rec.FlexMinAngle = FlexMinAngleFromEdit(typed);
            // Compares the whole record, so a radius, mode and precedence flag that the reader
            // would not accept together also fail here.
            EXPECT_EQ(SettingsFromBytes(SettingsToBytes(rec)), rec);
        }
        TDefPrefsRec prefs;
        prefs.JoinDistanceTolerance = JoinDistanceFromEdit(typed, false);
        prefs.JoinAngleTolerance = JoinAngleFromEdit(typed);
        EXPECT_EQ(PreferencesFromBytes(PreferencesToBytes(prefs)), prefs);
    }
}
