/*
 * Checks the text routines mainly through tables of cases, where a row holds an input beside its
 * exact result and a loop runs the routine on it. ExtractToken and SplitOnLastChar hand back one
 * part and shorten the string passed to them, so their rows carry both halves. Failure has two
 * forms that callers must tell apart: StrToIntArray and ParseColorName raise EConvertError, while
 * Utf8ToWide and LoadTextFile give an empty text. The tests share no state and can run in any
 * order.
 */
#include "foundation/text_routines.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "foundation/numbers.h"

namespace TextRoutinesTest {
// Converts to UTF-8, so results compare directly with narrow literals and a failed check prints
// readable text.
std::string S(const QString &text) { return text.toStdString(); }
} // namespace TextRoutinesTest

using TextRoutinesTest::S;

TEST(TextRoutines, ExtractTokenCutsTheFirstField)
{
    // A separator at the end leaves the same empty rest as no separator at all: "ab|" and "abc"
    // both end with nothing left, so a caller cannot tell the two apart afterwards.
    struct Case { const char *text, *token, *rest; };
    const Case cases[] = {
        {"a|b|c", "a", "b|c"}, {"|b", "", "b"}, {"abc", "abc", ""}, {"", "", ""}, {"ab|", "ab", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The routine cuts this variable in place, so every row needs its own copy.
        QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(S(ExtractToken(text, QLatin1Char('|'))), c.token);
        EXPECT_EQ(S(text), c.rest);
    }
}

TEST(TextRoutines, StrToIntArraySkipsEmptyItemsAndRaisesOnBadOnes)
{
    EXPECT_TRUE(StrToIntArray("").empty());
    EXPECT_EQ(StrToIntArray("5"), (TIntArray{5}));
    EXPECT_EQ(StrToIntArray("1;;2"), (TIntArray{1, 2}));
    // The $ prefix marks hexadecimal, so $10 is 16. The empty items before and after the
    // separators add no zeros.
    EXPECT_EQ(StrToIntArray(";-3;$10;"), (TIntArray{-3, 16}));
    EXPECT_THROW(StrToIntArray("1;x"), EConvertError);
    EXPECT_THROW(StrToIntArray("1;2.5"), EConvertError);
}

TEST(TextRoutines, ParseColorNameFollowsItsTable)
{
    // A name that is not in the table gives clNone instead of raising, and surrounding blanks are
    // not trimmed, so " clRed" is unknown too. Numbers are also accepted, in decimal, $ or 0x
    // form; -1 stands for clDefault and -2 for clNone.
    struct Case { const char *text; TColor expected; };
    const Case cases[] = {
        {"", clNone}, {"clRed", 0x0000FF}, {"CLDEFAULT", clDefault}, {"cldefault", clDefault},
        {"-1", clDefault}, {"clOpposite", clOpposite}, {"clballast", clBallast}, {"-2", clNone},
        {"$FF8000", 0xFF8000}, {"255", 255}, {"0x10", 16}, {"CLNAVY", clNone}, {"clNavi", 0x800000},
        {"CLFUCHSIA", clNone}, {"clFuchista", 0xFF00FF}, {"clSilver", 0xE0E0E0}, {"clLtGray", 0xC0C0C0},
        {"clDkGray", 0x404040}, {"clGray", 0x808080}, {"clWhite", 0xFFFFFF}, {"clBlack", 0},
        {"clMaroon", 0x80}, {"clGreen", 0x8000}, {"clPurple", 0x800080}, {"clAqua", 0xFFFF00},
        {"clTeal", 0x808000}, {"clLime", 0xFF00}, {"clYellow", 0xFFFF}, {"clBlue", 0xFF0000},
        {"clOlive", 0x8080}, {"clBtnFace", clNone}, {" clRed", clNone},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseColorName(QString::fromLatin1(c.text)), c.expected);
    }
    // Text that begins like a number but does not convert raises, unlike an unknown name.
    EXPECT_THROW(ParseColorName("$GG"), EConvertError);
    EXPECT_THROW(ParseColorName("12abc"), EConvertError);
}

TEST(TextRoutines, ColorToRGBBytesResolvesSystemColours)
{
    // The lowest byte of a colour is red: 0x00336699 gives r 0x99, g 0x66 and b 0x33. With 0xFF in
    // the top byte the low byte is a system element number instead, and a number without an
    // element gives black.
    struct Case { TColor color; uint8_t r, g, b; };
    const Case cases[] = {
        {0x00336699, 0x99, 0x66, 0x33}, {clNone, 0xFF, 0xFF, 0xFF}, {clDefault, 0, 0, 0},
        {clOpposite, 0, 0, 0}, {clBallast, 0, 0, 0},
        {TColor(0xFF00000F), 240, 240, 240}, // button face
        {TColor(0xFF00000D), 0, 120, 215},   // highlight
        {TColor(0xFF000005), 255, 255, 255}, // window
        {TColor(0xFF000050), 0, 0, 0},       // no such element
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.color);
        // No row expects 1, so an output that the routine leaves unwritten fails the check.
        uint8_t r = 1, g = 1, b = 1;
        ColorToRGBBytes(c.color, r, g, b);
        EXPECT_EQ(r, c.r);
        EXPECT_EQ(g, c.g);
        EXPECT_EQ(b, c.b);
    }
}

TEST(TextRoutines, SplitOnLastCharAndStripping)
{
    // The separator itself is dropped from both halves. One at position 0 does not split: "\x"
    // comes back whole as the tail and the rest is empty.
    struct Case { const char *text, *tail, *rest; };
    const Case cases[] = {
        {"C:\\a\\b.txt", "b.txt", "C:\\a"}, {"\\x", "\\x", ""}, {"abc", "abc", ""}, {"a\\", "", "a"}, {"", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(S(SplitOnLastChar(text, QLatin1Char('\\'))), c.tail);
        EXPECT_EQ(S(text), c.rest);
    }
    EXPECT_EQ(S(StripTrailingChar("path/", QLatin1Char('/'))), "path");
    // Only one character is removed per call, even when several equal ones end the text.
    EXPECT_EQ(S(StripTrailingChar("path//", QLatin1Char('/'))), "path/");
    EXPECT_EQ(S(StripTrailingChar("path", QLatin1Char('/'))), "path");
    EXPECT_EQ(S(StripTrailingChar("", QLatin1Char('/'))), "");
    EXPECT_EQ(S(StripTrailingDot("1.")), "1");
    EXPECT_EQ(S(StripTrailingDot("1.5")), "1.5");
    // The literal is in two pieces because a hex escape takes every hex digit that follows;
    // written together, the c would become part of \x96.
    EXPECT_EQ(S(CharsToStr({QLatin1Char('a'), QChar(0x416), QLatin1Char('c')})), "a\xD0\x96" "c");
    EXPECT_TRUE(CharsToStr({}).isEmpty());
}

TEST(TextRoutines, HtmlAndUrlForms)
{
    EXPECT_EQ(S(HtmlNoBreak(" 2-rail track ")), "2&#8209;rail&nbsp;track");
    // Outer white space is trimmed before the replacement, and inner blanks are not merged: two
    // spaces become two entities.
    EXPECT_EQ(S(HtmlNoBreak("\ta  b\r\n")), "a&nbsp;&nbsp;b");
    EXPECT_EQ(S(UrlEncode("a b&c~")), "a%20b%26c~");
    // Letters, digits and - . _ ~ pass unchanged. Everything else is escaped, including a percent
    // sign, so encoding a text twice changes it again.
    EXPECT_EQ(S(UrlEncode("AZaz09-._~/?=%")), "AZaz09-._~%2F%3F%3D%25");
    EXPECT_EQ(S(UrlEncode(QString(QChar(0xE9)))), "%C3%A9"); // the UTF-8 bytes of é
    EXPECT_EQ(S(UrlEncode(QString::fromUtf8("Пл"))), "%D0%9F%D0%BB");
}

TEST(TextRoutines, Utf8ToWideIsBoundedAndRejectsInvalidText)
{
    EXPECT_EQ(Utf8ToWide(QByteArray("Gleis \xC3\xA9")), QString::fromUtf8("Gleis é"));
    // One bad byte rejects the whole text; the valid "ab" before it is not returned.
    EXPECT_TRUE(Utf8ToWide(QByteArray("ab\xE9")).isEmpty());     // a Latin-1 byte is not UTF-8
    EXPECT_TRUE(Utf8ToWide(QByteArray("\xC0\xAF")).isEmpty());   // overlong form
    EXPECT_TRUE(Utf8ToWide(QByteArray()).isEmpty());
    // The limit counts UTF-16 units, not bytes or characters.
    EXPECT_EQ(Utf8ToWide(QByteArray(300, 'x')).size(), 255);
    // 254 letters then a character outside the basic plane: its pair would straddle the limit.
    const QByteArray straddling = QByteArray(254, 'x') + QByteArray("\xF0\x9F\x9A\x82");
    EXPECT_EQ(Utf8ToWide(straddling), QString(254, QLatin1Char('x')));
}

TEST(TextRoutines, ShownFileTextReplacesWhatCouldHideOrMoveAMessage)
{
    // QChar holds a single UTF-16 unit, so characters above U+FFFF have to be built from their
    // code point.
    auto ucs4 = [](char32_t c) { return QString::fromUcs4(&c, 1); };
    const QString bear = ucs4(0x1F43B); // a visible character outside the basic plane stays
    // Replacement goes by character, not by UTF-16 unit: a tag character takes two units but
    // yields one question mark, while each half of a broken pair yields its own.
    const struct {
        const char *name;
        QString text;
        QString shown;
    } cases[] = {
        {"plain", QStringLiteral("Gleis 1.olph"), QStringLiteral("Gleis 1.olph")},
        {"line feed and carriage return", QStringLiteral("a\nb\rc"), QStringLiteral("a?b?c")},
        {"line and paragraph separators", QStringLiteral("a") + QChar(0x2028) + QStringLiteral("b") + QChar(0x2029),
         QStringLiteral("a?b?")},
        {"bidi override and isolate", QChar(0x202E) + QStringLiteral("hplo") + QChar(0x2066),
         QStringLiteral("?hplo?")},
        {"tag characters, one ? each", QStringLiteral("x") + ucs4(0xE0041) + ucs4(0xE007F) + QStringLiteral("y"),
         QStringLiteral("x??y")},
        {"fillers", QChar(0x3164) + QString(QChar(0x2800)) + QChar(0xFE0F) + QChar(0x115F) + QChar(0xFFA0),
         QStringLiteral("?????")},
        {"broken pairs", QString(QChar(0xD800)) + QStringLiteral("a") + QChar(0xDC00), QStringLiteral("?a?")},
        {"visible pair and non-breaking space", bear + QChar(0xA0) + QStringLiteral("é"),
         bear + QChar(0xA0) + QStringLiteral("é")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(S(ShownFileText(c.text)), S(c.shown)) << c.name;

    // The dots come on top of the limit: 10 letters and 3 dots make 13 characters.
    EXPECT_EQ(S(ShownFileText(QString(3000, QLatin1Char('W')), 10)), "WWWWWWWWWW...");
    // A cut in the middle of a pair keeps the pair out whole.
    EXPECT_EQ(ShownFileText(QStringLiteral("abc") + bear, 4), QStringLiteral("abc..."));
    // Without an explicit limit 80 characters are kept, and the dots make 83.
    EXPECT_EQ(ShownFileText(QString(90, QLatin1Char('x'))).size(), 83);
}

TEST(TextRoutines, LoadTextFileGivesTheFirstLineOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A line may end with CR LF, LF or a lone CR, and the ending is not part of the result.
    struct Case { const char *name; QByteArray content; const char *expected; };
    const Case cases[] = {
        {"crlf.txt", "first line\r\nsecond\r\n", "first line"},
        {"lf.txt", "only\nsecond", "only"},
        {"cr.txt", "old\rmac", "old"},
        {"single.txt", "no line end", "no line end"},
        {"empty.txt", "", ""},
        {"utf8.txt", "Wei\xC3\x9F\r\n", "Wei\xC3\x9F"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(dir.filePath(c.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        // Closing writes out the buffered bytes, which must be on disk before LoadTextFile opens
        // the same path.
        file.close();
        EXPECT_EQ(S(LoadTextFile(file.fileName())), c.expected);
    }
    // A file that cannot be read looks the same to the caller as an empty one; nothing is raised.
    EXPECT_TRUE(LoadTextFile(dir.filePath("missing.txt")).isEmpty());
    EXPECT_TRUE(LoadTextFile(dir.path()).isEmpty()); // a folder cannot be read as a file
}

TEST(TextRoutines, DecodeHiddenTextKeepsThePlainValue)
{
    // Text that is already readable has to come back letter for letter.
    EXPECT_EQ(S(DecodeHiddenText("lpw.dat")), "lpw.dat");
}
