#pragma once
/** @file plan_text.h Plan text as UTF-8 bytes, the form the reader works in: the per-file choice
 *  between UTF-8 and the Windows-1252 fallback, lines as views into one buffer, white space as
 *  QString::trimmed sees it, fields, keys and numbers read from the bytes without string copies. */
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

#include <QByteArray>
#include <QByteArrayView>
#include <QLatin1StringView>
#include <QString>

/** Returns whether every byte belongs to a valid UTF-8 sequence (no overlong forms, no surrogates,
 *  nothing above U+10FFFF). */
bool IsPlanUtf8(QByteArrayView bytes);
/** Returns plan-text bytes as UTF-8: the bytes themselves when they are valid UTF-8, else a copy in
 *  which every byte that is not part of a valid UTF-8 sequence became its Windows-1252 character
 *  (the five bytes that code page leaves undefined become their Latin-1 code points). The choice is
 *  made once per text; QString::fromUtf8 of the result equals DecodePlanText of the bytes. */
QByteArray PlanTextAsUtf8(QByteArray bytes);

/** Returns whether the reader trims the character from the ends of lines and fields: the blanks and
 *  control characters up to the space, DEL, and the characters QString::trimmed removes (the Unicode
 *  spaces). The plan writers turn control characters into blanks, so they must trim alike. */
bool IsPlanBlank(char32_t c);
/** Returns the text without blanks (IsPlanBlank) at either end. @pre the text is valid UTF-8 */
QByteArrayView TrimmedPlanText(QByteArrayView text);
/** Returns the text without blanks (IsPlanBlank) at either end. */
QString TrimmedPlanString(const QString &text);
/** Removes the blanks (IsPlanBlank) before the end of every line of UTF-8 text, keeping the line ends:
 *  the reader trims them, so a text written without them reads back to itself. */
void TrimPlanLineEnds(QByteArray &text);
/** Returns the text up to the first `delimiter` and leaves what follows it in `text`; without a
 *  delimiter returns the whole text and leaves `text` empty (ExtractToken on bytes). */
QByteArrayView CutPlanField(QByteArrayView &text, char delimiter);
/** Returns the number of UTF-16 code units the UTF-8 text makes (what QString::size would say). */
qsizetype PlanTextUtf16Size(QByteArrayView text);
/** Returns whether every byte is ASCII. */
bool IsPlanAscii(QByteArrayView text);
/** Returns the text as a QString. */
inline QString PlanString(QByteArrayView text)
{
    return QString::fromUtf8(text.data(), text.size());
}
/** Returns whether the text is exactly the literal (a plain byte comparison, sized at compile time). */
template <qsizetype N>
inline bool PlanTextIs(QByteArrayView text, const char (&literal)[N])
{
    return text.size() == N - 1 && std::memcmp(text.data(), literal, N - 1) == 0;
}
/** Returns whether the text begins with the literal. */
template <qsizetype N>
inline bool PlanTextStarts(QByteArrayView text, const char (&literal)[N])
{
    return text.size() >= N - 1 && std::memcmp(text.data(), literal, N - 1) == 0;
}

/** Returns whether QString::toUpper of the text equals `upper` (an upper-case ASCII text): ASCII
 *  texts are compared letter by letter; others take the full Unicode mapping, so that "ı" still
 *  reads as "I". */
bool PlanKeyEqualsUpper(QByteArrayView key, QLatin1StringView upper);
/** Returns whether QString::toUpper of the text begins with `upper`, as PlanKeyEqualsUpper. */
bool PlanKeyStartsWithUpper(QByteArrayView key, QLatin1StringView upper);

/** Parses sign, digits, one `separator`, digits and an optional exponent; the whole text must match
 *  and the value must be finite (foundation's number syntax, on bytes). */
std::optional<double> ParsePlanReal(QByteArrayView text, char separator);
/** Returns the number of a text of the plain form sign, digits, "." and digits (no blank, no exponent)
 *  when its digits fit a double exactly; none for any other text, which the full syntax must read.
 *  The value is the one ParsePlanReal gives. */
std::optional<double> PlainPlanDecimal(QByteArrayView text);
/** Returns TryStrToFloat of the text: trimmed, then read with "." and else with ",". */
std::optional<double> TryPlanFloat(QByteArrayView text);
/** Returns TryStrToInt of the text: leading blanks, a sign, decimal digits or "$"/"0x" and
 *  hexadecimal digits (32-bit patterns); nothing may follow. */
std::optional<int32_t> TryPlanInt(QByteArrayView text);

/**
 * The texts a read makes for the objects it creates, kept in a small table by their bytes, so that the
 * pieces of a plan share one copy of a name or part number that many of them carry, and reading them
 * allocates once. Texts of any length are served; only short ones are kept.
 */
class TPlanTextPool {
public:
    /** Returns the text of the UTF-8 bytes, the kept copy when one matches. */
    QString Text(QByteArrayView bytes);

private:
    static constexpr qsizetype MaxKept = 64;
    struct TEntry {
        QByteArray Bytes;
        QString Text;
    };
    std::array<TEntry, 64> Entries;
};

/**
 * Lines of UTF-8 plan text as views into it: split at LF, the CR before an LF dropped, no empty line
 * after a final LF (SplitPlanLines on bytes). The text must outlive the views.
 */
class TPlanLineCursor {
public:
    TPlanLineCursor() = default;
    explicit TPlanLineCursor(QByteArrayView text, qsizetype from = 0);

    /** Returns whether no line is left. */
    bool AtEnd() const { return Pos >= End; }
    /** Returns the next line and moves past it. @pre !AtEnd() */
    QByteArrayView Next();
    /** Returns the next line without moving; empty at the end. */
    QByteArrayView Peek() const;
    /** Returns the offset of the next line in the text. */
    qsizetype Offset() const { return Pos; }
    /** Returns the number of lines left (counted on each call). */
    qsizetype CountLeft() const;

private:
    QByteArrayView Text;
    qsizetype Pos = 0;
    qsizetype End = 0; ///< the end of the last line: a last line that is a lone CR is none
    QByteArrayView LineAt(qsizetype at, qsizetype &next) const;
};
