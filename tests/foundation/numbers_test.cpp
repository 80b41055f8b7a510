/*
 * Checks how numbers are rounded, turned into text and read back, including the exact results for
 * ties, overflow and values that are not finite. Most tests run a table of inputs with literal
 * results. The rounding and truncation tests also compare with a plain reference, over fixed edge
 * cases and pseudo-random values, by bytes rather than by ==. The text tests use the general
 * formatter as the reference for the faster number writer. Random generators have fixed seeds, so
 * a failure can be repeated.
 */
#include "foundation/numbers.h"

#include <cmath>
#include <cstring>
#include <random>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/narrow_long_double.h"

namespace {
// Both are doubles and widen without change to long double, so the same constants serve functions
// of either type.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();
} // namespace

// A half goes to the even neighbour, so 1.5 and 2.5 both give 2, and -0.5 gives 0. The values just
// beside a half, 2.4999 and 2.5001, show that only exact ties are treated this way. The 64-bit
// form must agree over the whole 32-bit range.
TEST(Numbers, DRoundTakesHalvesToTheEvenNeighbour)
{
    struct Case { long double x; int32_t expected; };
    const Case cases[] = {
        {0.5L, 0}, {1.5L, 2}, {2.5L, 2}, {-0.5L, 0}, {-1.5L, -2}, {-2.5L, -2},
        {2.4999L, 2}, {2.5001L, 3}, {-7.6L, -8}, {2147483647.0L, INT32_MAX}, {-2147483648.0L, INT32_MIN},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(double(c.x));
        EXPECT_EQ(DRound(c.x), c.expected);
        EXPECT_EQ(DRound64(c.x), c.expected);
    }
}

TEST(Numbers, CheckedConversionsGiveTheMinimumForNaNAndOutOfRange)
{
    // INT32_MIN is the answer for input that has no valid result, including NaN. It is also the
    // correct result for -2147483648, so a caller cannot tell the two apart from the value alone.
    const long double bad[] = {NaN, Inf, -Inf, 2147483648.0L, -2147483649.0L, 1e30L};
    for (long double x : bad) {
        SCOPED_TRACE(double(x));
        EXPECT_EQ(DRound(x), INT32_MIN);
        EXPECT_EQ(DTrunc(x), INT32_MIN);
        EXPECT_EQ(CheckedInt(x), INT32_MIN);
    }
    // The range is judged after rounding or truncating, not before. 2147483647.4 rounds back into
    // range, and 2147483647.9 is cut to the maximum. -2147483648.9 is cut to exactly the minimum,
    // a valid result here.
    EXPECT_EQ(DRound(2147483647.4L), INT32_MAX);
    EXPECT_EQ(DRound(2147483647.5L), INT32_MIN); // rounds to 2^31, outside the range
    EXPECT_EQ(DTrunc(2147483647.9L), INT32_MAX);
    EXPECT_EQ(DTrunc(-2147483648.9L), INT32_MIN);
    EXPECT_EQ(DTrunc(-3.99L), -3);
    EXPECT_EQ(CheckedInt(3.99L), 3);
    EXPECT_EQ(DRound64(NaN), INT64_MIN);
    // 9.3e18 is just above the 64-bit limit of about 9.22e18, so the 64-bit functions follow the
    // same rule with INT64_MIN.
    EXPECT_EQ(DRound64(9.3e18L), INT64_MIN);
    EXPECT_EQ(DTrunc64(-9223372036854775808.0L), INT64_MIN);
    EXPECT_EQ(DTrunc64(5e12L + 0.75L), int64_t(5000000000000));
}

TEST(Numbers, RoundToDigitsRoundsHalvesAwayFromZeroOnTheStoredValue)
{
    // Here n counts decimal places, and a negative n rounds to tens or hundreds: 1249.9 at -2 is
    // 12.499 hundreds, so 1200, and -150 is -1.5 hundreds, so -200. Ties go away from zero, unlike
    // in DRound. 12.375 is stored exactly, so at two places it is a real tie and gives 12.38.
    struct Case { int n; double x; double expected; };
    const Case cases[] = {
        {0, 2.5, 3}, {0, -2.5, -3}, {0, 2.49, 2}, {1, 0.25, 0.3}, {1, -0.25, -0.3},
        {2, 1.005, 1.00},  // 1.005 is stored slightly below itself
        {2, 2.675, 2.67},  // likewise
        {1, 12.375, 12.4}, {2, 12.375, 12.38},
        {-1, 25, 30}, {-2, 1249.9, 1200}, {-2, -150, -200}, {3, 0.0005, 0.001}, {0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " " << c.x);
        EXPECT_EQ(double(RoundToDigits(c.n, c.x)), c.expected);
    }
    // Values that are not finite come back as they are instead of turning into some integer limit.
    EXPECT_EQ(double(RoundToDigits(2, Inf)), Inf);
    EXPECT_TRUE(std::isnan(RoundToDigits(2, NaN)));
    EXPECT_EQ(double(RoundToDigits(1, 1e300)), 1e300); // beyond any 64-bit integer: still exact
}

// Rounding equals the plain rule, 10^n by multiplication and both whole parts by std::trunc, bit for bit:
// for random values at every number of places the program uses, and for zeros, halves and large values.
TEST(Numbers, RoundToDigitsIsThePlainRuleBitForBit)
{
    // The reference scales by s, splits off the whole part and adds the truncated double of the
    // rest, which is 1 or -1 from a half on. For 12.375 at two places: y = 1237.5, whole = 1237, 2
    // × 0.5 = 1, so 1238 / 100. For -2.5 at none: -2 and -1 give -3.
    auto plain = [](int n, long double x) {
        long double s = 1;
        for (int k = 0; k < std::abs(n); ++k)
            s *= 10;
        // For negative places the scale is the inverse, 1 / 100 for -2. That inverse is itself
        // rounded, so the order of operations matters for a comparison bit by bit.
        if (n < 0)
            s = 1 / s;
        const long double y = x * s;
        // If scaling overflows, or x is infinite or NaN, the input is returned unchanged.
        if (!std::isfinite(y))
            return x;
        const long double whole = std::trunc(y);
        return (whole + std::trunc(2 * (y - whole))) / s;
    };
    auto bits = [](long double v) {
        // An x87 extended value occupies 10 bytes; the rest of a long double is padding with no
        // defined content, so it is left out. Comparing bytes also tells -0 from 0, which == does
        // not.
        unsigned char b[10];
        std::memcpy(b, &v, sizeof b);
        return std::string(reinterpret_cast<const char *>(b), sizeof b);
    };
    std::vector<long double> values = {0.0L, -0.0L, 0.5L, -0.5L, 0.004L, -0.004L, 1.005L, 2.675L, 1e17L, -1e17L, 1e300L};
    std::mt19937_64 random(73);
    for (int i = 0; i < 20000; ++i) {
        values.push_back((long double)std::uniform_real_distribution<double>(-5e4, 5e4)(random));
        values.push_back((long double)std::uniform_real_distribution<double>(-1, 1)(random));
        // The remainder is made signed before the subtraction, which would otherwise wrap around,
        // and the cast to long double makes the division keep its fraction. The results are
        // multiples of 0.0005 from -500 to just under 500; 1.25, for instance, is an exact tie at
        // one place.
        values.push_back((long double)(int64_t(random() % 2000000) - 1000000) / 2000); // many exact halves
    }
    for (int n = -3; n <= 17; ++n)
        for (long double v : values)
            ASSERT_EQ(bits(RoundToDigits(n, v)), bits(plain(n, v))) << n << " " << double(v);
}

// The plan's numbers are rounded in double arithmetic where that gives the extended path's bits: around
// ties of the decimal rounding, around ties of the last rounding to double, at the edges of the fast range,
// for zeros of either sign, tiny and huge values and values that are not finite.
TEST(Numbers, RoundedToDigitsIsTheExtendedRoundingBitForBit)
{
    // Comparing the bit patterns also works for NaN, which is never equal to itself, and keeps the
    // two zeros apart.
    auto bits = [](double v) {
        uint64_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    std::vector<double> values = {0.0, -0.0, 0.5, -0.5, 0.00005, -0.00005, 1.005, 2.675, 4503599627370495.0,
                                  450359962737.0495, -450359962737.0495, 5e-324, -5e-324, 1e300,
                                  std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
    std::mt19937_64 random(20261217);
    const double scales[] = {1, 10, 100, 1000, 10000};
    for (int i = 0; i < 40000; ++i) {
        values.push_back(std::uniform_real_distribution<double>(-5e4, 5e4)(random));
        values.push_back(std::uniform_real_distribution<double>(-1, 1)(random));
        // ldexp spreads the values over binary exponents from -60 to 59, so magnitudes far outside
        // the usual range are covered as well.
        values.push_back(std::ldexp(std::uniform_real_distribution<double>(-1, 1)(random), int(random() % 120) - 60));
        // Decimal ties and their neighbours, and whole quotients m / 10^n, the tie cases of the last rounding.
        const double scale = scales[random() % 5];
        // Half a unit is added before dividing, so with m = 1234 and a scale of 100 the value is
        // 12.345, as close to a tie at two places as a double gets. The nearest doubles above and
        // below it follow, where the rounding must change direction at the right spot.
        const double m = double(int64_t(random() % 20000000000LL) - 10000000000LL);
        for (double v : {(m + 0.5) / scale, m / scale})
            for (double w : {v, std::nextafter(v, 1e300), std::nextafter(v, -1e300)})
                values.push_back(w);
    }
    for (int n = -2; n <= 6; ++n)
        for (double v : values)
            ASSERT_EQ(bits(RoundedToDigits(n, v)), bits(double(RoundToDigits(n, v)))) << n << " " << v;
}

// The whole part without a rounding-mode switch is std::trunc's, bit for bit: around whole numbers and
// halves, at the limit of 2^63, for zeros of either sign and for values that are not finite.
TEST(Numbers, TruncLongDoubleIsTruncBitForBit)
{
    auto bits = [](long double v) {
        unsigned char b[10];
        std::memcpy(b, &v, sizeof b);
        return std::string(reinterpret_cast<const char *>(b), sizeof b);
    };
    std::vector<long double> values = {0.0L, -0.0L, 0.5L, -0.5L, 0.9999999999L, -0.9999999999L, 1, -1, 2.5L, -2.5L,
                                       4503599627370495.5L, 9223372036854775807.0L, -9223372036854775807.0L,
                                       9223372036854775808.0L, -9223372036854775808.0L, 1e19L, -1e30L,
                                       std::numeric_limits<long double>::infinity(),
                                       -std::numeric_limits<long double>::infinity(),
                                       std::numeric_limits<long double>::denorm_min(),
                                       std::nextafter(9223372036854775808.0L, 0.0L)};
    std::mt19937_64 random(71);
    for (int i = 0; i < 200000; ++i) {
        // Shifting a random 64-bit number by 0 to 63 bits spreads the whole parts over all
        // lengths. Without the shift nearly all of them would be huge, and small numbers would
        // hardly occur.
        const long double whole = (long double)(int64_t(random()) >> (random() % 64));
        const long double fraction = (long double)(random() % 4096) / 4096;
        values.push_back(whole + fraction);
        // The neighbour towards zero is the hard case: for 5 it is the largest value below 5, and
        // its whole part must be 4, not a 5 reached by rounding.
        values.push_back(std::nextafter(whole, 0.0L));
        values.push_back(std::nextafter(whole, std::numeric_limits<long double>::infinity()));
        values.push_back((long double)std::uniform_real_distribution<double>(-1e6, 1e6)(random) * 10000);
    }
    for (long double v : values)
        ASSERT_EQ(bits(TruncLongDouble(v)), bits(std::trunc(v))) << double(v);
    // NaN is checked on its own, since only its being NaN is required here, not its exact bytes.
    EXPECT_TRUE(std::isnan(TruncLongDouble(std::numeric_limits<long double>::quiet_NaN())));
}

// With long double arithmetic narrower than the type (53 bits, as an emulator or another machine's x87
// setting computes), the whole part is still std::trunc's and numbers of the plan text round to
// themselves: what one machine wrote reads back the same on another.
TEST(Numbers, WholePartAndRoundingHoldWithNarrowerLongDoubleArithmetic)
{
    // GTEST_SKIP returns from the test, so nothing below runs on a machine that cannot narrow the
    // arithmetic.
    if (!KavroTest::TNarrowLongDouble::Available())
        GTEST_SKIP() << "this machine has no x87 precision control to narrow";
    std::vector<long double> values = {0.5L, -0.5L, 1250, -1250, 2.5L, -2.5L, 12.5L, 4503599627370495.5L,
                                       4503599627370496.0L, 9007199254740993.0L, 1e19L, -1e30L};
    std::mt19937_64 random(72);
    for (int i = 0; i < 20000; ++i) {
        values.push_back((long double)std::uniform_real_distribution<double>(-1e6, 1e6)(random) * 10000);
        values.push_back((long double)std::uniform_real_distribution<double>(-2e3, 2e3)(random));
        values.push_back((long double)(double(int64_t(random()) >> (random() % 64)) + 0.5));
    }
    struct Case { int n; double x; double expected; };
    const Case cases[] = {
        {2, 12.5, 12.5}, {4, 323.1749, 323.1749}, {4, -416.3497, -416.3497}, {4, 1062.6994, 1062.6994},
        {4, 195, 195}, {4, 359.9999, 359.9999}, {2, 0.125, 0.13}, {2, -0.125, -0.13}, {0, 2.5, 3},
        {0, -1249.5, -1250}, {-2, 1250, 1300}, {3, 94.2477796076938, 94.248},
    };
    // The expected whole parts are worked out before the narrowing object below is created, so
    // they come from the normal arithmetic. They are kept as double, and the results are converted
    // to double as well before the comparison.
    std::vector<double> wide;
    for (long double v : values)
        wide.push_back(double(std::trunc(v)));
    const KavroTest::TNarrowLongDouble narrow;
    // An index is used because each value has to be matched with the result stored for it above.
    for (size_t i = 0; i < values.size(); ++i)
        ASSERT_EQ(double(TruncLongDouble(values[i])), wide[i]) << double(values[i]);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " " << c.x);
        EXPECT_EQ(double(RoundToDigits(c.n, c.x)), c.expected);
    }
}

TEST(Numbers, FloatToStrGWritesTheGeneralFormat)
{
    struct Case { double x; const char *expected; };
    // The text has up to 15 significant digits without trailing zeros, so 0.1 + 0.2 gives 0.3. The
    // exponent form starts at 1E15 and below 0.00001. The choice is made on the rounded value:
    // 999999999999999.9 becomes 1E15. Negative zero loses its sign.
    const Case cases[] = {
        {0, "0"}, {1, "1"}, {-2.5, "-2.5"}, {0.1, "0.1"}, {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"}, {123456.789, "123456.789"}, {0.1 + 0.2, "0.3"},
        {1e15, "1E15"}, {999999999999999.0, "999999999999999"}, {999999999999999.9, "1E15"},
        {1.23456789012345678e20, "1.23456789012346E20"}, {0.00001, "0.00001"}, {0.000012, "0.000012"}, {-0.0000099, "-9.9E-6"},
        {0.0001, "0.0001"}, {1.5e-6, "1.5E-6"}, {1e-6, "1E-6"}, {-2.5e-10, "-2.5E-10"},
        {12.345, "12.345"}, {100, "100"}, {1e14, "100000000000000"}, {-0.0, "0"},
        {NaN, "NAN"}, {Inf, "INF"}, {-Inf, "-INF"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(FloatToStrG(c.x).toStdString(), c.expected);
    }
}

// FloatToStrG writes its digits straight into a buffer; the format routine's %g still goes through
// the general formatter digit string by digit string. Both must give the same text, also where the
// 18-digit and 15-digit roundings meet, at the format's limits and at the ends of the double range.
TEST(Numbers, FloatToStrGAndItsByteFormAgreeWithTheGeneralFormatter)
{
    const double cases[] = {
        0.0, -0.0, 1e-7, -1e-7, 0.1 + 0.2, 1e15, -1e15, 1e15 - 1, 1e-5, 9.99999999999999e-6, 0.000099999999999999995,
        9.999999999999995, 9.9999999999999947, 9.9999999999999964, 999999999999999.4, 999999999999999.6,
        99999.999999999993, 0.12345678901234549, 0.12345678901234551, 1.0000000000000002, 0.99999999999999989,
        123456789012345.67, 9007199254740993.0, 5e-324, -2.2250738585072014e-308, 1.7976931348623157e308,
        0.5, 2.675, 1.005, 33.333333333333336, 1e100, 1e-100, -123.456e-20, NaN, Inf, -Inf};
    // An ASSERT in this lambda ends only the current check; later values are still tried. hexfloat
    // prints the exact double, which a decimal message could hide.
    auto check = [](double x) {
        const std::optional<QString> reference = TryFormatDelphi(QStringLiteral("%g"), {x});
        ASSERT_TRUE(reference.has_value());
        EXPECT_EQ(FloatToStrG(x).toStdString(), reference->toStdString()) << std::hexfloat << x;
        // The buffer starts with a character of its own, so the check also shows that the function
        // appends and leaves earlier content in place.
        QByteArray bytes("|");
        AppendFloatToStrG(bytes, x);
        EXPECT_EQ(bytes.toStdString(), "|" + reference->toStdString()) << std::hexfloat << x;
    };
    for (double x : cases)
        check(x);
    // Values of every magnitude, and short decimals (the values plans hold) with their neighbours.
    std::mt19937_64 random(14);
    for (int i = 0; i < 20000; ++i) {
        double x;
        // Random bits read as a double give all exponents alike, and now and then a NaN or an
        // infinity. Uniform values from a range would hardly contain small magnitudes.
        const uint64_t bits = random();
        std::memcpy(&x, &bits, sizeof x);
        check(x);
        // This gives a number from -1000000 to 1000000 divided by a power of ten from 1 to 10^11.
        // Its two neighbouring doubles often round to the same 15 digits, where the fast writer
        // must not let the tiny difference show.
        const double decimal = double(int64_t(random() % 2000001) - 1000000) / std::pow(10.0, double(random() % 12));
        check(decimal);
        check(std::nextafter(decimal, Inf));
        check(std::nextafter(decimal, -Inf));
    }
}

TEST(Numbers, FloatToStrFHasExactDecimalsAndRoundsTheDecimalValueHalfUp)
{
    struct Case { double x; int decimals; const char *expected; };
    // The number of decimals is fixed, so zeros are kept. Ties go away from zero, -2.5 to -3, but
    // judged on the stored value: 1.005 lies slightly below itself and gives 1.00. A carry may
    // lengthen the number, 999.999 to 1000.0, and a negative value that rounds to zero has no
    // minus sign.
    const Case cases[] = {
        {1, 2, "1.00"}, {2.5, 0, "3"}, {-2.5, 0, "-3"}, {0.125, 2, "0.13"}, {1.005, 2, "1.00"}, {2.675, 2, "2.67"},
        {0.004, 2, "0.00"}, {-0.004, 2, "0.00"}, {0.996, 2, "1.00"}, {999.999, 1, "1000.0"},
        {1234567.891, 3, "1234567.891"}, {0.05, 1, "0.1"}, {-12.3456, 3, "-12.346"}, {1e-20, 2, "0.00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(FloatToStrF(c.x, c.decimals).toStdString(), c.expected);
    }
}

TEST(Numbers, FormatDelphiFormatsEachPlaceholderKind)
{
    struct Case { const char *pattern; TFormatArgs args; const char *expected; };
    // For integers the precision is a minimum number of digits, sign not counted: -7 with .3 gives
    // -007. For %g and %e it counts significant digits. %u and %X take -1 as 32 bits. An index
    // such as %0:s also moves the position, so the plain %s after it takes argument 1. A star
    // takes its width or precision from the arguments first, then the value follows.
    const Case cases[] = {
        {"%d pieces", {int64_t(42)}, "42 pieces"},
        {"%5d|%-5d|", {int64_t(42), int64_t(-7)}, "   42|-7   |"},
        {"%.5d %.3d", {int64_t(42), int64_t(-7)}, "00042 -007"},
        {"%u", {int64_t(-1)}, "4294967295"},
        {"%x %X %.4X", {int64_t(255), int64_t(255), int64_t(10)}, "ff FF 000A"},
        {"%X", {int64_t(-1)}, "FFFFFFFF"},
        {"%s-%s", {QString("a"), QString("bc")}, "a-bc"},
        {"[%.2s][%6s][%-4s]", {QString("abcdef"), QString("ab"), QString("x")}, "[ab][    ab][x   ]"},
        {"%f %.1f %.0f", {1.0, 2.25, 2.5}, "1.00 2.3 3"},
        {"%8.3f|", {-3.14159}, "  -3.142|"},
        {"%g %g %g", {0.1, 1e20, 2.0 / 3}, "0.1 1E20 0.666666666666667"},
        {"%.3g", {1234.5}, "1.23E3"},
        {"%e", {1234.5}, "1.23450000000000E+003"},
        {"%.3e %e", {-0.000123456, 0.0}, "-1.23E-004 0.00000000000000E+000"},
        {"%n %.0n", {1234567.891, -1234.5}, "1,234,567.89 -1,235"},
        {"%n", {999.999}, "1,000.00"},
        {"%p", {int64_t(0xBEEF)}, "0000BEEF"},
        {"100%%", {}, "100%"},
        {"%1:s %0:s %s", {QString("a"), QString("b")}, "b a b"},
        {"%*d|%-*d|%.*f", {int64_t(4), int64_t(1), int64_t(3), int64_t(2), int64_t(1), 2.25}, "   1|2  |2.3"},
        {"%D %S %F", {int64_t(3), QString("s"), 1.5}, "3 s 1.50"},
        {"", {}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pattern);
        const auto text = TryFormatDelphi(QString::fromLatin1(c.pattern), c.args);
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(text->toStdString(), c.expected);
    }
}

TEST(Numbers, FormatDelphiRefusesPatternsThatDoNotMatchTheArguments)
{
    struct Case { const char *pattern; TFormatArgs args; };
    // Any mismatch refuses the whole pattern; no partly filled text is returned. Kinds are not
    // converted into each other, so even an integer for %f is refused.
    const Case cases[] = {
        {"%d", {}},                              // too few
        {"%s %s", {QString("a")}},               // too few
        {"%d", {1.5}},                           // wrong kind
        {"%f", {int64_t(1)}},
        {"%s", {int64_t(1)}},
        {"%x", {QString("a")}},
        {"%2:s", {QString("a"), QString("b")}},  // index past the arguments
        {"%*d", {int64_t(5)}},                   // width taken, no value left
        {"%*d", {QString("a"), int64_t(5)}},     // width of the wrong kind
        {"50%", {}},                             // lone % at the end
        {"%q", {int64_t(1)}},                    // unknown type
        {"%5", {int64_t(1)}},
        {"%.", {1.0}},
        {"%999999999d", {int64_t(1)}},           // absurd width from a language file
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_FALSE(TryFormatDelphi(QString::fromLatin1(c.pattern), c.args).has_value());
    }
}

TEST(Numbers, FormatDelphiFallsBackToTheBuiltInText)
{
    const TFormatArgs args{QString("plan.olph")};
    // The three steps in order: the given pattern, then the built-in one if the first does not fit
    // the argument, and if neither fits, or there is no second, the given pattern itself with its
    // placeholder left in.
    EXPECT_EQ(FormatDelphi("Datei %s", args, "File %s"), "Datei plan.olph");
    EXPECT_EQ(FormatDelphi("Datei %d", args, "File %s"), "File plan.olph");
    EXPECT_EQ(FormatDelphi("Datei %d", args, "File %d"), "Datei %d");
    EXPECT_EQ(FormatDelphi("Datei %d", args), "Datei %d");
}

TEST(Numbers, TryStrToFloatReadsDotAndRetriesWithComma)
{
    struct Case { const char *text; double expected; };
    // Blanks around the number are allowed, and either side of the separator may be empty, but not
    // both. A comma is accepted only as the sole separator: "1,2.3" fails both as it stands and
    // with the comma read as a dot.
    const Case cases[] = {
        {"1.5", 1.5}, {"-2", -2}, {"+3.25", 3.25}, {"  7.5  ", 7.5}, {"1,5", 1.5}, {"-0,25", -0.25},
        {"1e3", 1000}, {"1.5E-2", 0.015}, {"2E+2", 200}, {".5", 0.5}, {"5.", 5}, {"0012.5", 12.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const auto value = TryStrToFloat(QString::fromLatin1(c.text));
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(*value, c.expected);
    }
    // A number too large for a double, such as 1e400, is refused instead of becoming infinite, and
    // the words inf and nan are not numbers here.
    const char *bad[] = {"", "   ", "1,2.3", "1.2.3", "abc", "0x10", "$10", "1e", "1e+", ".", "-", "1 2",
                         "1.5x", "inf", "nan", "1e400", "--1"};
    for (const char *text : bad) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(TryStrToFloat(QString::fromLatin1(text)).has_value());
    }
    EXPECT_THROW(StrToFloatDot("abc"), EConvertError);
    try {
        StrToFloatDot("x1");
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message, "'x1' is not a valid floating point value");
    }
    EXPECT_EQ(StrToFloatDot("2.5"), 2.5);
}

TEST(Numbers, TryStrToIntReadsDecimalAndHexadecimal)
{
    struct Case { const char *text; int32_t expected; };
    // Hexadecimal may be written with $ or 0x and may fill all 32 bits, so $FFFFFFFF is -1.
    // Decimal numbers have to stay in the signed range: 2147483648 is refused.
    const Case cases[] = {
        {"0", 0}, {"42", 42}, {"-42", -42}, {"+7", 7}, {"  12", 12}, {"$FF", 255}, {"$ff", 255},
        {"0x1A", 26}, {"-$10", -16}, {"$FFFFFFFF", -1}, {"2147483647", INT32_MAX}, {"-2147483648", INT32_MIN},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const auto value = TryStrToInt(QString::fromLatin1(c.text));
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(*value, c.expected);
    }
    // Leading blanks are accepted but trailing ones are not, unlike in TryStrToFloat, so "12 "
    // fails. $100000000 needs a 33rd bit and is refused rather than cut off.
    const char *bad[] = {"", " ", "12 ", "1.5", "abc", "$", "0x", "$1G", "2147483648", "-2147483649",
                         "$100000000", "1e3", "--1"};
    for (const char *text : bad) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(TryStrToInt(QString::fromLatin1(text)).has_value());
    }
    // The three readers differ only in how they report bad text: an empty optional, an exception,
    // or the default given by the caller.
    EXPECT_THROW(StrToIntDelphi("x"), EConvertError);
    EXPECT_EQ(StrToIntDelphi("-5"), -5);
    EXPECT_EQ(StrToIntDef("x", 9), 9);
    EXPECT_EQ(StrToIntDef("8", 9), 8);
}
