// Tests of plan text as bytes: trimming, line splitting, the per-text encoding choice and numbers,
// each against the text form the reader used to work in or against known values.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include <QStringList>

#include "foundation/numbers.h"
#include "layout/plan_envelope.h"
#include "layout/piece_records.h"
#include "layout/plan_text.h"
#include "tests/test_support.h"

namespace PlanTextTest {

QByteArray Utf8(char32_t code)
{
    return QString::fromUcs4(&code, 1).toUtf8();
}

// Trimming removes what QString::trimmed removes and the control characters the writers turn into
// blanks; every character of the Basic Multilingual Plane is tried at both ends of a text.
TEST(TPlanText, TrimmingRemovesSpacesAndControlCharacters)
{
    for (char32_t c = 0; c < 0x10000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const QByteArray one = Utf8(c);
        const QByteArray text = one + one + "x" + one;
        const bool control = c < 0x20 || c == 0x7F;
        const QString expected = control ? QStringLiteral("x") : QString::fromUtf8(text).trimmed();
        ASSERT_EQ(PlanString(TrimmedPlanText(text)), expected) << "U+" << std::hex << uint32_t(c);
        ASSERT_EQ(TrimmedPlanString(QString::fromUtf8(text)), expected) << "U+" << std::hex << uint32_t(c);
    }
    EXPECT_TRUE(TrimmedPlanText(Utf8(0x3000) + " \t\r\n" + Utf8(0xA0) + '\0').isEmpty());
}

// Written lines lose the blanks at their ends (which reading would drop) and keep their line ends.
TEST(TPlanText, LineEndsLoseTheirBlanks)
{
    struct Case {
        QByteArray text, trimmed;
    } cases[] = {
        {"", ""},
        {"a \r\n  b\t\x05\r\n", "a\r\n  b\r\n"},
        {"keep\r\n\r\n", "keep\r\n\r\n"},
        {"  \r\nx\xC2\xA0", "\r\nx"},
        {"last line \x7F", "last line"},
        {"a\r \n", "a\n"},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text.toStdString()));
        TrimPlanLineEnds(c.text);
        EXPECT_EQ(c.text, c.trimmed);
    }
}

TEST(TPlanText, LinesSplitAsTheLineListSplitsThem)
{
    const char *texts[] = {"",        "\n",         "\r",        "a",          "a\r",          "a\n",
                           "a\r\n",   "a\n\r",      "a\r\r\n",   "\r\n\r\n",   "a\n\nb",       "a\rb\n",
                           "\n\r\n\r", "a\n\r\r",   "\r\r",      "x\r\ny\r",   "\n\n\n",       "a\n \r\n"};
    for (const char *text : texts) {
        SCOPED_TRACE(::testing::PrintToString(std::string(text)));
        const QByteArray bytes(text);
        QStringList lines;
        for (TPlanLineCursor cursor(bytes); !cursor.AtEnd();)
            lines << PlanString(cursor.Next());
        EXPECT_EQ(lines, SplitPlanLines(QString::fromUtf8(bytes)));
        EXPECT_EQ(TPlanLineCursor(bytes).CountLeft(), lines.size());
    }
}

// Valid UTF-8 stays as it is; any other byte is a Windows-1252 character, the five the code page
// leaves out their Latin-1 code points.
TEST(TPlanText, BytesThatAreNoUtf8ReadAsWindows1252)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"ASCII", "plain", QStringLiteral("plain")},
        {"UTF-8", "\xC3\xA4\xE2\x82\xAC", QString::fromUtf8("\xC3\xA4\xE2\x82\xAC")},
        {"four bytes", "\xF0\x9F\x98\x80", QString::fromUtf8("\xF0\x9F\x98\x80")},
        {"one Windows-1252 byte", "Gleis \xE4", QString::fromUtf8("Gleis \xC3\xA4")},
        {"euro and undefined bytes", "\x80\x81\x9D", QString::fromUtf8("\xE2\x82\xAC\xC2\x81\xC2\x9D")},
        {"overlong form", "\xC0\x80", QString::fromUtf8("\xC3\x80\xE2\x82\xAC")},
        {"encoded surrogate", "\xED\xA0\x80", QString::fromUtf8("\xC3\xAD\xC2\xA0\xE2\x82\xAC")},
        {"above U+10FFFF", "\xF4\x90\x80\x80", QString::fromUtf8("\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC")},
        {"cut sequence at the end", "\xE2\x82", QString::fromUtf8("\xC3\xA2\xE2\x80\x9A")},
        {"mixed in one text", "\xE4 \xC3\xA4", QString::fromUtf8("\xC3\xA4 \xC3\xA4")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray utf8 = PlanTextAsUtf8(c.bytes);
        EXPECT_TRUE(IsPlanUtf8(utf8));
        EXPECT_EQ(QString::fromUtf8(utf8), c.text);
        EXPECT_EQ(DecodePlanText(c.bytes), c.text);
        EXPECT_EQ(IsPlanUtf8(c.bytes), utf8 == c.bytes);
    }
}

// The byte readers give what foundation's readers give for the same text, value and failure alike.
TEST(TPlanText, NumbersReadAsFoundationReadsThem)
{
    const char *texts[] = {"0",       "0.1",      "-0",        "+5",       "5.",        ".5",         "-.5",
                           "1,5",     " 1.5 ",    "\xC2\xA0" "2.5", "1.5e",  "e5",        "--1",        "1.2.3",
                           "1e5",     "1E-3",     "2.5e+2",    "",         ".",         "-",          "12a",
                           "123456.7891", "9007199254740992", "9007199254740993", "0.30000000000000004",
                           "0.0000000000000000000001", "123.4567890123456789", "1e400", "1e-400", "$FF",
                           "0x1A",    "-2147483648", "2147483648", "4294967295", "$FFFFFFFF", " 7", "7 ",
                           "007",     "000000012", "999999999", "1234567890", "12345678901", "3\t"};
    for (const char *text : texts) {
        SCOPED_TRACE(text);
        const QString qtext = QString::fromUtf8(text);
        const std::optional<double> expected = TryStrToFloat(qtext);
        const std::optional<double> value = TryPlanFloat(text);
        ASSERT_EQ(value.has_value(), expected.has_value());
        if (expected) {
            EXPECT_EQ(std::memcmp(&*value, &*expected, sizeof(double)), 0) << *value << " " << *expected;
        }
        if (const std::optional<double> plain = PlainPlanDecimal(text)) {
            ASSERT_TRUE(expected.has_value());
            EXPECT_EQ(std::memcmp(&*plain, &*expected, sizeof(double)), 0);
        }
        EXPECT_EQ(TryPlanInt(text), TryStrToInt(qtext));
        // A field's integer: the trimmed text as foundation reads it, or the conversion error.
        std::optional<int32_t> field;
        try {
            field = ReadPlanInteger(QByteArrayView(text));
        } catch (const EConvertError &) {
        }
        EXPECT_EQ(field, TryPlanInt(TrimmedPlanText(text)));
    }
}

// The quick reading of plain decimals must round exactly as the full reader does.
TEST(TPlanText, PlainDecimalsRoundAsTheFullReaderRounds)
{
    std::mt19937_64 random(2024);
    std::uniform_int_distribution<int> digits(1, 19), point(0, 19), sign(0, 3);
    for (int i = 0; i < 100000; ++i) {
        std::string text = sign(random) == 0 ? "-" : "";
        const int n = digits(random);
        for (int k = 0; k < n; ++k)
            text += char('0' + random() % 10);
        const int at = point(random);
        if (at <= n)
            text.insert(text.size() - size_t(at), ".");
        const std::optional<double> plain = PlainPlanDecimal(QByteArrayView(text.data(), qsizetype(text.size())));
        const std::optional<double> full = ParsePlanReal(QByteArrayView(text.data(), qsizetype(text.size())), '.');
        ASSERT_TRUE(full.has_value()) << text;
        if (plain) {
            ASSERT_EQ(std::memcmp(&*plain, &*full, sizeof(double)), 0) << text;
        }
    }
}

} // namespace PlanTextTest
