#include "foundation/numbers.h"
#include "layout/plan_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include <QChar>

namespace PlanTextImpl {

// Windows-1252 in place of the C1 controls; 0 marks the five bytes the code page leaves undefined,
// which are kept as their Latin-1 code points.
constexpr char16_t Cp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                     0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char16_t Cp1252(uint8_t b)
{
    if (b >= 0x80 && b < 0xA0 && Cp1252High[b - 0x80] != 0)
        return Cp1252High[b - 0x80];
    return char16_t(b);
}

// Length of the valid UTF-8 sequence at position i, 0 when the bytes there are none.
int SequenceAt(const uint8_t *s, qsizetype size, qsizetype i, char32_t &code)
{
    const uint8_t b = s[i];
    int length;
    char32_t min;
    if (b < 0x80) {
        code = b;
        return 1;
    } else if ((b & 0xE0) == 0xC0) {
        length = 2, code = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        length = 3, code = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        length = 4, code = b & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (i + length > size)
        return 0;
    for (int k = 1; k < length; ++k) {
        const uint8_t c = s[i + k];
        if ((c & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (c & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

void AppendUtf8(QByteArray &out, char16_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

const uint8_t *Bytes(QByteArrayView text)
{
    return reinterpret_cast<const uint8_t *>(text.data());
}

// The blanks and control characters of ASCII: every byte up to the space, and DEL.
bool IsAsciiBlank(uint8_t b)
{
    return b <= ' ' || b == 0x7F;
}

// Length of the white-space character at the start of the text, 0 when it starts with none.
int SpaceAtStart(const uint8_t *p, qsizetype n)
{
    if (p[0] < 0x80)
        return IsAsciiBlank(p[0]) ? 1 : 0;
    char32_t code = 0;
    const int length = SequenceAt(p, n, 0, code);
    return length > 0 && IsPlanBlank(code) ? length : 0;
}

// Length of the white-space character that ends the text, 0 when it ends with none.
int SpaceAtEnd(const uint8_t *p, qsizetype n)
{
    if (p[n - 1] < 0x80)
        return IsAsciiBlank(p[n - 1]) ? 1 : 0;
    qsizetype start = n - 1;
    while (start > 0 && n - start < 4 && (p[start] & 0xC0) == 0x80)
        --start;
    char32_t code = 0;
    const int length = SequenceAt(p, n, start, code);
    return length == n - start && IsPlanBlank(code) ? length : 0;
}

// ASCII upper case of a key byte; QString::toUpper agrees with it on ASCII.
char Upper(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

std::optional<double> FromChars(const char *begin, const char *end)
{
    double value = 0;
    const auto res = std::from_chars(begin, end, value);
    if (res.ec != std::errc() || res.ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace PlanTextImpl

bool IsPlanUtf8(QByteArrayView bytes)
{
    using namespace PlanTextImpl;
    const uint8_t *p = Bytes(bytes);
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        // Runs of ASCII 32 and then eight bytes at a time: plan text is mostly ASCII.
        while (i + 32 <= n) {
            uint64_t a, b, c, d;
            std::memcpy(&a, p + i, 8);
            std::memcpy(&b, p + i + 8, 8);
            std::memcpy(&c, p + i + 16, 8);
            std::memcpy(&d, p + i + 24, 8);
            if ((a | b | c | d) & 0x8080808080808080ull)
                break;
            i += 32;
        }
        while (i + 8 <= n) {
            uint64_t block;
            std::memcpy(&block, p + i, 8);
            if (block & 0x8080808080808080ull)
                break;
            i += 8;
        }
        if (i >= n)
            break;
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        char32_t code = 0;
        const int length = SequenceAt(p, n, i, code);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

QByteArray PlanTextAsUtf8(QByteArray bytes)
{
    using namespace PlanTextImpl;
    if (IsPlanUtf8(bytes))
        return bytes;
    const uint8_t *p = Bytes(bytes);
    const qsizetype n = bytes.size();
    QByteArray out;
    out.reserve(n + n / 2);
    qsizetype i = 0;
    while (i < n) {
        char32_t code = 0;
        const int length = SequenceAt(p, n, i, code);
        if (length == 0) {
            AppendUtf8(out, Cp1252(p[i]));
            ++i;
        } else {
            out.append(bytes.constData() + i, length);
            i += length;
        }
    }
    return out;
}

QByteArrayView TrimmedPlanText(QByteArrayView text)
{
    using namespace PlanTextImpl;
    const uint8_t *p = Bytes(text);
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Most lines and fields start and end with a printable ASCII character: nothing to trim.
    if (end > 0 && p[0] > ' ' && p[0] < 0x7F && p[end - 1] > ' ' && p[end - 1] < 0x7F)
        return text;
    while (begin < end) {
        const int length = SpaceAtStart(p + begin, end - begin);
        if (length == 0)
            break;
        begin += length;
    }
    while (end > begin) {
        const int length = SpaceAtEnd(p + begin, end - begin);
        if (length == 0)
            break;
        end -= length;
    }
    return text.sliced(begin, end - begin);
}

bool IsPlanBlank(char32_t c)
{
    return c <= 0x20 || c == 0x7F || QChar::isSpace(c);
}

QString TrimmedPlanString(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsPlanBlank(text.at(begin).unicode()))
        ++begin;
    while (end > begin && IsPlanBlank(text.at(end - 1).unicode()))
        --end;
    return begin == 0 && end == text.size() ? text : text.mid(begin, end - begin);
}

void TrimPlanLineEnds(QByteArray &text)
{
    using namespace PlanTextImpl;
    char *data = text.data();
    const qsizetype n = text.size();
    qsizetype out = 0;
    qsizetype at = 0;
    while (at < n) {
        const void *lf = std::memchr(data + at, '\n', size_t(n - at));
        const qsizetype next = lf ? static_cast<const char *>(lf) - data + 1 : n;
        // The line's end (CR LF, LF or none) stays; the blanks before it go.
        qsizetype contentEnd = lf ? next - 1 : n;
        if (lf && contentEnd > at && data[contentEnd - 1] == '\r')
            --contentEnd;
        qsizetype end = contentEnd;
        while (end > at) {
            const int length = SpaceAtEnd(reinterpret_cast<const uint8_t *>(data + at), end - at);
            if (length == 0)
                break;
            end -= length;
        }
        std::memmove(data + out, data + at, size_t(end - at));
        out += end - at;
        std::memmove(data + out, data + contentEnd, size_t(next - contentEnd));
        out += next - contentEnd;
        at = next;
    }
    text.truncate(out);
}

// Fields are a few bytes long and every number of a plan is cut out here: the delimiter is looked
// for with memchr directly, without the general search of the view.
QByteArrayView CutPlanField(QByteArrayView &text, char delimiter)
{
    const void *found = text.isEmpty() ? nullptr : std::memchr(text.data(), delimiter, size_t(text.size()));
    const qsizetype at = found ? qsizetype(static_cast<const char *>(found) - text.data()) : -1;
    if (at < 0) {
        const QByteArrayView field = text;
        text = QByteArrayView();
        return field;
    }
    const QByteArrayView field = text.first(at);
    text = text.sliced(at + 1);
    return field;
}

qsizetype PlanTextUtf16Size(QByteArrayView text)
{
    qsizetype units = 0;
    for (const char c : text) {
        const uint8_t b = uint8_t(c);
        if ((b & 0xC0) != 0x80)
            units += b >= 0xF0 ? 2 : 1;
    }
    return units;
}

bool IsPlanAscii(QByteArrayView text)
{
    for (const char c : text)
        if (uint8_t(c) >= 0x80)
            return false;
    return true;
}

bool PlanKeyEqualsUpper(QByteArrayView key, QLatin1StringView upper)
{
    if (!IsPlanAscii(key))
        return PlanString(key).toUpper() == upper;
    if (key.size() != upper.size())
        return false;
    for (qsizetype i = 0; i < key.size(); ++i)
        if (PlanTextImpl::Upper(key[i]) != upper[i].toLatin1())
            return false;
    return true;
}

bool PlanKeyStartsWithUpper(QByteArrayView key, QLatin1StringView upper)
{
    if (!IsPlanAscii(key))
        return PlanString(key).toUpper().startsWith(upper);
    return key.size() >= upper.size() && PlanKeyEqualsUpper(key.first(upper.size()), upper);
}

// The text is copied into the canonical form std::from_chars reads ("+" dropped, the separator
// turned into ".") only when it has to be; plain numbers are read where they stand.
std::optional<double> ParsePlanReal(QByteArrayView text, char separator)
{
    using PlanTextImpl::FromChars;
    const char *p = text.data();
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto at = [&](qsizetype k) { return k < n ? p[k] : char(0); };
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const bool plus = at(0) == '+';
    if (at(i) == '+' || at(i) == '-')
        ++i;
    int mantissaDigits = 0;
    while (isDigit(at(i)))
        ++i, ++mantissaDigits;
    qsizetype separatorAt = -1;
    if (at(i) == separator) {
        separatorAt = i++;
        while (isDigit(at(i)))
            ++i, ++mantissaDigits;
    }
    if (mantissaDigits == 0)
        return std::nullopt;
    if (at(i) == 'e' || at(i) == 'E') {
        ++i;
        if (at(i) == '+' || at(i) == '-')
            ++i;
        int exponentDigits = 0;
        while (isDigit(at(i)))
            ++i, ++exponentDigits;
        if (exponentDigits == 0)
            return std::nullopt;
    }
    if (i != n)
        return std::nullopt;
    const qsizetype from = plus ? 1 : 0;
    if (separatorAt < 0 || separator == '.')
        return FromChars(p + from, p + n);
    std::string canonical(p + from, size_t(n - from));
    canonical[size_t(separatorAt - from)] = '.';
    return FromChars(canonical.data(), canonical.data() + canonical.size());
}

std::optional<double> PlainPlanDecimal(QByteArrayView text)
{
    // Powers of ten that doubles hold exactly.
    static constexpr double Tens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char *p = text.data();
    const qsizetype n = text.size();
    qsizetype i = 0;
    const bool negative = n > 0 && p[0] == '-';
    if (n > 0 && (p[0] == '-' || p[0] == '+'))
        ++i;
    uint64_t mantissa = 0;
    int digits = 0;
    int fraction = -1; // digits after the point; -1: no point yet
    for (; i < n; ++i) {
        const char c = p[i];
        if (c >= '0' && c <= '9') {
            if (++digits > 19)
                return std::nullopt;
            mantissa = mantissa * 10 + uint64_t(c - '0');
            if (fraction >= 0)
                ++fraction;
        } else if (c == '.' && fraction < 0) {
            fraction = 0;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0 || mantissa > (uint64_t(1) << 53) || fraction > 22)
        return std::nullopt;
    // Both operands are exact, so the one division rounds correctly, as reading the digits does.
    const double value = fraction > 0 ? double(mantissa) / Tens[fraction] : double(mantissa);
    return negative ? -value : value;
}

std::optional<double> TryPlanFloat(QByteArrayView text)
{
    const QByteArrayView trimmed = TrimmedPlanText(text);
    if (auto value = ParsePlanReal(trimmed, '.'))
        return value;
    return ParsePlanReal(trimmed, ',');
}

std::optional<int32_t> TryPlanInt(QByteArrayView text)
{
    return TryStrToInt(text);
}

// ---- shared texts ---------------------------------------------------------------------------

QString TPlanTextPool::Text(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return QString();
    if (bytes.size() > MaxKept)
        return PlanString(bytes);
    // FNV-1a picks the slot; a slot holds the last text that hashed there.
    uint32_t hash = 2166136261u;
    for (const char c : bytes)
        hash = (hash ^ uint8_t(c)) * 16777619u;
    TEntry &entry = Entries[hash % Entries.size()];
    if (entry.Bytes != bytes) {
        entry.Bytes = bytes.toByteArray();
        entry.Text = PlanString(bytes);
    }
    return entry.Text;
}

// ---- lines ----------------------------------------------------------------------------------

// A text that ends in a line holding only CR has no line there: that line is empty once its CR is
// dropped, and an empty last line is no line.
TPlanLineCursor::TPlanLineCursor(QByteArrayView text, qsizetype from) : Text(text), Pos(from), End(text.size())
{
    if (End > Pos && Text[End - 1] == '\r' && (End - 1 == Pos || Text[End - 2] == '\n'))
        --End;
}

// Every line loses one CR at its end, the last one too.
QByteArrayView TPlanLineCursor::LineAt(qsizetype at, qsizetype &next) const
{
    const char *begin = Text.data() + at;
    const qsizetype left = End - at;
    const void *lf = std::memchr(begin, '\n', size_t(left));
    qsizetype length = lf ? static_cast<const char *>(lf) - begin : left;
    next = lf ? at + length + 1 : End;
    if (length > 0 && begin[length - 1] == '\r')
        --length;
    return QByteArrayView(begin, length);
}

QByteArrayView TPlanLineCursor::Next()
{
    return LineAt(Pos, Pos);
}

QByteArrayView TPlanLineCursor::Peek() const
{
    if (AtEnd())
        return QByteArrayView();
    qsizetype next = 0;
    return LineAt(Pos, next);
}

qsizetype TPlanLineCursor::CountLeft() const
{
    if (AtEnd())
        return 0;
    const QByteArrayView left = Text.sliced(Pos, End - Pos);
    const qsizetype breaks = qsizetype(std::count(left.begin(), left.end(), '\n'));
    return breaks + (left.back() == '\n' ? 0 : 1);
}
