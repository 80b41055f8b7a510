#include "foundation/numbers.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace NumbersImpl {

// ---- checked conversion -------------------------------------------------------------------------

// A whole long double converted to int32 when it fits; NaN and out-of-range give INT32_MIN, the
// integer the masked hardware conversion produces and stored data relies on.
int32_t WholeToInt32(long double whole)
{
    if (std::isnan(whole) || whole < -2147483648.0L || whole > 2147483647.0L)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(whole);
}

int64_t WholeToInt64(long double whole)
{
    // 2^63 is exact in long double; the valid range is [-2^63, 2^63).
    constexpr long double limit = 9223372036854775808.0L;
    if (std::isnan(whole) || whole < -limit || whole >= limit)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(whole);
}

// ---- decimal digits of a double ------------------------------------------------------------------

// A number as significant decimal digits: value = 0.Digits × 10^Exponent. Empty Digits is zero.
struct TDecimalDigits {
    bool Negative = false;
    std::string Digits;
    int Exponent = 0;
};

void StripTrailingZeros(TDecimalDigits &d)
{
    while (!d.Digits.empty() && d.Digits.back() == '0')
        d.Digits.pop_back();
}

// The value's 18 leading significant digits, correctly rounded from its exact binary value (as the
// program's float-to-text conversion takes them before rounding to the requested precision).
TDecimalDigits DecimalDigits18(double x)
{
    TDecimalDigits d;
    d.Negative = std::signbit(x);
    if (x == 0)
        return d;
    char buf[64];
    // to_chars is locale-free, unlike printf (the application sets the user's locale on start-up).
    const auto res = std::to_chars(buf, buf + sizeof(buf), std::fabs(x), std::chars_format::scientific, 17);
    const std::string text(buf, res.ptr);
    const size_t e = text.find('e');
    for (size_t i = 0; i < e; ++i)
        if (text[i] != '.')
            d.Digits += text[i];
    d.Exponent = std::stoi(text.substr(e + 1)) + 1;
    StripTrailingZeros(d);
    return d;
}

// Keeps `count` significant digits, rounding a following digit of 5 or more up (away from zero on
// the decimal digits). A count below 0 gives zero; 0 keeps nothing but may round up to one unit.
void RoundDigitsAt(TDecimalDigits &d, int count)
{
    if (count >= int(d.Digits.size()))
        return;
    if (count < 0) {
        d.Digits.clear();
        return;
    }
    const bool up = d.Digits[size_t(count)] >= '5';
    d.Digits.resize(size_t(count));
    if (up) {
        int i = count - 1;
        while (i >= 0 && d.Digits[size_t(i)] == '9')
            d.Digits[size_t(i--)] = '0';
        if (i >= 0) {
            ++d.Digits[size_t(i)];
        } else {
            d.Digits.insert(d.Digits.begin(), '1');
            ++d.Exponent;
        }
    }
    StripTrailingZeros(d);
}

QString SpecialText(double x)
{
    if (std::isnan(x))
        return QStringLiteral("NAN");
    return x < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

QString ExponentText(int exponent, bool alwaysSign, int minDigits)
{
    QString digits = QString::number(std::abs(exponent));
    while (digits.size() < minDigits)
        digits.prepend(QLatin1Char('0'));
    if (exponent < 0)
        return QLatin1Char('-') + digits;
    return alwaysSign ? QLatin1Char('+') + digits : digits;
}

// General format: `precision` significant digits, no trailing zeros; scientific when the value has
// more than `precision` digits before the point or lies below 0.00001.
QString FormatGeneral(double x, int precision, int expDigits)
{
    if (!std::isfinite(x))
        return SpecialText(x);
    TDecimalDigits d = DecimalDigits18(x);
    RoundDigitsAt(d, precision);
    if (d.Digits.empty())
        return QStringLiteral("0");
    QString out;
    if (d.Negative)
        out += QLatin1Char('-');
    const QString digits = QString::fromLatin1(d.Digits);
    if (d.Exponent > precision || d.Exponent < -4) {
        out += digits.at(0);
        if (digits.size() > 1)
            out += QLatin1Char('.') + digits.mid(1);
        out += QLatin1Char('E') + ExponentText(d.Exponent - 1, false, expDigits);
    } else if (d.Exponent <= 0) {
        out += QStringLiteral("0.") + QString(-d.Exponent, QLatin1Char('0')) + digits;
    } else if (digits.size() <= d.Exponent) {
        out += digits + QString(d.Exponent - digits.size(), QLatin1Char('0'));
    } else {
        out += digits.left(d.Exponent) + QLatin1Char('.') + digits.mid(d.Exponent);
    }
    return out;
}

// Scientific format with exactly `precision` significant digits and a signed exponent of at least
// three digits ("1.50000000000000E+003").
QString FormatExponent(double x, int precision)
{
    if (!std::isfinite(x))
        return SpecialText(x);
    TDecimalDigits d = DecimalDigits18(x);
    RoundDigitsAt(d, precision);
    const bool zero = d.Digits.empty();
    std::string digits = d.Digits;
    digits.resize(size_t(precision), '0');
    QString out;
    if (d.Negative && !zero)
        out += QLatin1Char('-');
    out += QLatin1Char(digits[0]);
    if (precision > 1)
        out += QLatin1Char('.') + QString::fromLatin1(digits.substr(1));
    out += QLatin1Char('E') + ExponentText(zero ? 0 : d.Exponent - 1, true, 3);
    return out;
}

// Fixed format with exactly `decimals` digits after the point, rounded half away from zero on the
// decimal digits; `thousands` groups the whole part with ",". Values with more than 18 whole digits
// fall back to the general format.
QString FormatFixed(double x, int decimals, bool thousands)
{
    if (!std::isfinite(x))
        return SpecialText(x);
    TDecimalDigits d = DecimalDigits18(x);
    if (d.Exponent > 18)
        return FormatGeneral(x, 18, 0);
    RoundDigitsAt(d, d.Exponent + decimals);
    const bool zero = d.Digits.empty();
    const int exponent = zero ? 0 : d.Exponent;
    // Digit at position i (0 = first digit after the leading "0.").
    auto digitAt = [&](int i) {
        return i >= 0 && i < int(d.Digits.size()) ? QLatin1Char(d.Digits[size_t(i)]) : QLatin1Char('0');
    };
    QString whole;
    if (exponent <= 0) {
        whole = QStringLiteral("0");
    } else {
        for (int i = 0; i < exponent; ++i) {
            if (thousands && i > 0 && (exponent - i) % 3 == 0)
                whole += QLatin1Char(',');
            whole += digitAt(i);
        }
    }
    QString out;
    if (d.Negative && !zero)
        out += QLatin1Char('-');
    out += whole;
    if (decimals > 0) {
        out += QLatin1Char('.');
        for (int i = 0; i < decimals; ++i)
            out += digitAt(exponent + i);
    }
    return out;
}

// ---- Format -------------------------------------------------------------------------------------

// Widths and precisions above this are refused: patterns come from language files.
constexpr int MaxFormatWidth = 1000;

// Reads a non-negative decimal number at pos; false when there is none or it is too large.
bool ReadFormatNumber(const QString &pattern, qsizetype &pos, int &value)
{
    const qsizetype start = pos;
    int64_t v = 0;
    while (pos < pattern.size() && pattern.at(pos).isDigit() && pattern.at(pos).unicode() < 128) {
        v = v * 10 + (pattern.at(pos).unicode() - '0');
        if (v > MaxFormatWidth)
            return false;
        ++pos;
    }
    value = int(v);
    return pos > start;
}

QString HexText(int64_t v, bool upper)
{
    // Values of the 32-bit range print as 32-bit two's complement, as the program's integers do.
    const uint64_t bits = (v >= INT32_MIN && v <= INT32_MAX) ? uint64_t(uint32_t(int32_t(v))) : uint64_t(v);
    QString s = QString::number(bits, 16);
    return upper ? s.toUpper() : s;
}

std::optional<QString> FormatOne(QChar type, const TFormatArg &arg, bool hasPrecision, int precision)
{
    const char16_t t = type.unicode();
    const char16_t lower = (t >= 'A' && t <= 'Z') ? char16_t(t + 32) : t;
    switch (lower) {
    case 'd':
    case 'u':
    case 'x':
    case 'p': {
        const auto *v = std::get_if<int64_t>(&arg);
        if (!v)
            return std::nullopt;
        QString digits;
        bool negative = false;
        if (lower == 'd') {
            negative = *v < 0;
            digits = QString::number(negative ? uint64_t(0) - uint64_t(*v) : uint64_t(*v));
        } else if (lower == 'u') {
            const uint64_t bits = (*v < 0 && *v >= INT32_MIN) ? uint64_t(uint32_t(int32_t(*v))) : uint64_t(*v);
            digits = QString::number(bits);
        } else if (lower == 'x') {
            digits = HexText(*v, t == 'X');
        } else {
            digits = HexText(*v, true);
            hasPrecision = true;
            precision = 8;
        }
        if (hasPrecision)
            while (digits.size() < precision)
                digits.prepend(QLatin1Char('0'));
        return negative ? QLatin1Char('-') + digits : digits;
    }
    case 's': {
        const auto *v = std::get_if<QString>(&arg);
        if (!v)
            return std::nullopt;
        return hasPrecision ? v->left(precision) : *v;
    }
    case 'f':
    case 'n':
    case 'm':
    case 'e':
    case 'g': {
        const auto *v = std::get_if<double>(&arg);
        if (!v)
            return std::nullopt;
        if (lower == 'e' || lower == 'g') {
            const int digits = hasPrecision ? std::clamp(precision, 1, 18) : 15;
            return lower == 'e' ? FormatExponent(*v, digits) : FormatGeneral(*v, digits, 0);
        }
        const int decimals = hasPrecision ? std::min(precision, 18) : 2;
        return FormatFixed(*v, decimals, lower != 'f');
    }
    default:
        return std::nullopt;
    }
}

// ---- number parsing -----------------------------------------------------------------------------

// Parses sign, digits, one `separator`, digits, optional exponent; the whole text must match.
std::optional<double> ParseReal(const QString &text, char16_t separator)
{
    std::string ascii;
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto at = [&](qsizetype k) { return k < n ? text.at(k).unicode() : char16_t(0); };
    auto isDigit = [](char16_t c) { return c >= '0' && c <= '9'; };
    if (at(i) == '+' || at(i) == '-') {
        if (at(i) == '-')
            ascii += '-';
        ++i;
    }
    int mantissaDigits = 0;
    while (isDigit(at(i))) {
        ascii += char(at(i++));
        ++mantissaDigits;
    }
    if (at(i) == separator) {
        ascii += '.';
        ++i;
        while (isDigit(at(i))) {
            ascii += char(at(i++));
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0)
        return std::nullopt;
    if (at(i) == 'e' || at(i) == 'E') {
        ascii += 'e';
        ++i;
        if (at(i) == '+' || at(i) == '-')
            ascii += char(at(i++));
        int exponentDigits = 0;
        while (isDigit(at(i))) {
            ascii += char(at(i++));
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return std::nullopt;
    }
    if (i != n)
        return std::nullopt;
    double value = 0;
    const auto res = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (res.ec != std::errc() || res.ptr != ascii.data() + ascii.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace NumbersImpl

// ---- rounding and conversion --------------------------------------------------------------------

// rint rounds as nearbyint does in the current (default: halves to even) rounding mode; it only also
// raises the inexact flag, which nothing reads. It compiles to one instruction where the library's
// nearbyint for long double saves and restores the whole floating-point environment, and drawing
// rounds every pixel coordinate through here.
int32_t DRound(long double x)
{
    return NumbersImpl::WholeToInt32(std::rint(x));
}

int64_t DRound64(long double x)
{
    return NumbersImpl::WholeToInt64(std::rint(x));
}

int32_t DTrunc(long double x)
{
    return NumbersImpl::WholeToInt32(std::trunc(x));
}

int64_t DTrunc64(long double x)
{
    return NumbersImpl::WholeToInt64(std::trunc(x));
}

int32_t CheckedInt(long double x)
{
    return NumbersImpl::WholeToInt32(std::trunc(x));
}

// s = 10^|n| by repeated squaring in long double, y = x·s, then the whole part plus one unit when the
// fraction is a half or more (away from zero): (trunc(y) + trunc(2·frac(y))) / s. The halves are
// decided on the stored base-2 value of y, so 1.005 (stored below itself) to 2 places gives 1.00.
long double TruncLongDouble(long double y)
{
    // Below 2^(p−1), p the digits of long double (2^63 in x87 extended precision), the whole part is found
    // by rounding through 2^(p−1) (whose neighbours lie one apart) and stepping back where that rounded
    // away from zero. This gives std::trunc's value bit for bit, the sign of a zero included, without the
    // rounding-mode switch around frndint that std::trunc takes, which stalls the pipeline and costs the
    // most when another thread shares the core.
    constexpr long double Big = [] {
        long double big = 1;
        for (int i = 1; i < std::numeric_limits<long double>::digits; ++i)
            big *= 2;
        return big;
    }();
    if (!(std::fabs(y) < Big))
        return std::trunc(y); // large, infinite or not a number
    long double whole;
    bool found;
    if (y >= 0) {
        whole = (y + Big) - Big;
        if (whole > y)
            whole -= 1;
        found = whole <= y && y - whole < 1;
    } else {
        whole = (y - Big) + Big;
        if (whole < y)
            whole += 1;
        found = whole >= y && whole - y < 1;
    }
    // Arithmetic narrower than the type (the x87 precision control set to fewer bits, an emulator that
    // computes in double) rounds through Big to a coarser step, which leaves no whole number within one
    // of y: std::trunc then decides, whatever the precision.
    if (!found)
        return std::trunc(y);
    return std::copysign(whole, y);
}

long double RoundToDigits(int n, long double x)
{
    // The powers the plan's numbers use, each exact in 53 bits already, so that they equal the squaring
    // below bit for bit however narrow the arithmetic is.
    static constexpr long double Powers[] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,
                                             1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L};
    long double s = 1.0L;
    if (n >= 0 && n < int(std::size(Powers))) {
        s = Powers[n];
    } else {
        long double base = 10.0L;
        for (unsigned k = n < 0 ? 0u - unsigned(n) : unsigned(n); k != 0; k >>= 1) {
            if (k & 1u)
                s *= base;
            base *= base;
        }
        if (n < 0)
            s = 1.0L / s;
    }
    const long double y = x * s;
    if (!std::isfinite(y))
        return x; // infinities and NaN (and products beyond range) stay as they are
    const long double whole = TruncLongDouble(y);
    // The fraction y − whole is exact and lies in (−1, 1): its doubled whole part is ±1 from a half on,
    // otherwise a zero of the fraction's sign.
    const long double fraction = y - whole;
    const long double half = fraction >= 0.5L ? 1.0L : fraction <= -0.5L ? -1.0L : std::copysign(0.0L, fraction);
    return (whole + half) / s;
}

namespace NumbersImpl {

// The product x · s and its rounding error, both exact (Dekker's product: s has at most 14 bits, so
// only x is split in halves of 26 and 27 bits).
void ExactProduct(double x, double s, double &product, double &error)
{
    constexpr double Split = 134217729.0; // 2^27 + 1
    const double c = Split * x;
    const double high = c - (c - x);
    const double low = x - high;
    product = x * s;
    error = (high * s - product) + low * s;
}

} // namespace NumbersImpl

double RoundedToDigits(int n, double x)
{
    using namespace NumbersImpl;
    static constexpr double Scales[] = {1, 10, 100, 1000, 10000};
    constexpr double Limit = 4503599627370496.0; // 2^52
    if (n < 0 || n >= int(std::size(Scales)) || !(std::fabs(x) * Scales[n] < Limit))
        return double(RoundToDigits(n, x));
    const double s = Scales[n];
    // x · s is exact in extended precision (5^4 needs 10 bits), so the whole number RoundToDigits takes
    // is decided on the exact product y + e.
    double y, e;
    ExactProduct(x, s, y, e);
    const double whole = double(int64_t(y));
    const double fraction = y - whole; // exact: |y| < 2^52
    double m = whole;
    if (y > 0 && fraction - 0.5 >= -e)
        m += 1;
    else if (y < 0 && fraction + 0.5 <= -e)
        m -= 1;
    if (m == 0)
        return x == 0 ? 0.0 : std::copysign(0.0, x);
    // The extended path divides in extended precision and rounds that quotient again to double; both give
    // m / s rounded once. A tie between two doubles is an odd multiple of half a unit of the result, and m / s (s =
    // 2^n · 5^n with n <= 4, |m| < 2^52) is either that tie or at least 2^-10.3 units away from it, farther
    // than the extended rounding moves it (2^-12 units at most).
    return m / s;
}

// ---- number texts -------------------------------------------------------------------------------

namespace NumbersImpl {

// The general format with 15 significant digits written into `out` (at least 24 characters), the
// same text FormatGeneral(x, 15, 0) makes, without building strings: the writers call it for every
// number of a plan. Returns the length.
int WriteGeneral15(double x, char *out)
{
    constexpr int Precision = 15;
    if (!std::isfinite(x)) {
        const char *special = std::isnan(x) ? "NAN" : x < 0 ? "-INF" : "INF";
        const int n = int(std::strlen(special));
        std::memcpy(out, special, size_t(n));
        return n;
    }
    if (x == 0) {
        out[0] = '0';
        return 1;
    }
    // 18 significant digits correctly rounded, then rounded again to 15 on the decimal digits, as
    // DecimalDigits18 and RoundDigitsAt do: "d.ddddddddddddddddde±x".
    char text[40];
    const auto res = std::to_chars(text, text + sizeof(text), std::fabs(x), std::chars_format::scientific, 17);
    char digits[20];
    int count = 0;
    const char *p = text;
    for (; p < res.ptr && *p != 'e'; ++p)
        if (*p != '.')
            digits[count++] = *p;
    int exponent = 0;
    std::from_chars(p + (p[1] == '+' ? 2 : 1), res.ptr, exponent);
    exponent += 1; // value = 0.digits × 10^exponent
    while (count > 0 && digits[count - 1] == '0')
        --count;
    if (count > Precision) {
        const bool up = digits[Precision] >= '5';
        count = Precision;
        if (up) {
            int i = count - 1;
            while (i >= 0 && digits[i] == '9')
                digits[i--] = '0';
            if (i >= 0) {
                ++digits[i];
            } else {
                digits[0] = '1';
                count = 1;
                ++exponent;
            }
        }
        while (count > 0 && digits[count - 1] == '0')
            --count;
    }
    char *o = out;
    if (std::signbit(x))
        *o++ = '-';
    if (exponent > Precision || exponent < -4) {
        *o++ = digits[0];
        if (count > 1) {
            *o++ = '.';
            std::memcpy(o, digits + 1, size_t(count - 1));
            o += count - 1;
        }
        *o++ = 'E';
        const int e = exponent - 1;
        if (e < 0)
            *o++ = '-';
        o = std::to_chars(o, o + 4, e < 0 ? -e : e).ptr;
    } else if (exponent <= 0) {
        *o++ = '0';
        *o++ = '.';
        for (int i = 0; i < -exponent; ++i)
            *o++ = '0';
        std::memcpy(o, digits, size_t(count));
        o += count;
    } else if (count <= exponent) {
        std::memcpy(o, digits, size_t(count));
        o += count;
        for (int i = count; i < exponent; ++i)
            *o++ = '0';
    } else {
        std::memcpy(o, digits, size_t(exponent));
        o += exponent;
        *o++ = '.';
        std::memcpy(o, digits + exponent, size_t(count - exponent));
        o += count - exponent;
    }
    return int(o - out);
}

} // namespace NumbersImpl

QString FloatToStrG(double x)
{
    char text[32];
    return QString::fromLatin1(text, NumbersImpl::WriteGeneral15(x, text));
}

void AppendFloatToStrG(QByteArray &out, double x)
{
    char text[32];
    out.append(text, NumbersImpl::WriteGeneral15(x, text));
}

QString FloatToStrF(double x, int decimals)
{
    return NumbersImpl::FormatFixed(x, std::clamp(decimals, 0, 18), false);
}

// Placeholder: "%" [index ":"] ["-"] [width] ["." precision] type, where index, width and precision
// may be "*" (taken from the arguments as integers). After an index the next placeholders go on
// from the argument after it.
std::optional<QString> TryFormatDelphi(const QString &pattern, const TFormatArgs &args)
{
    QString out;
    size_t nextArg = 0;
    qsizetype pos = 0;
    const qsizetype n = pattern.size();

    // Reads a number or "*"; false when malformed or when "*" has no integer argument.
    auto readNumberOrStar = [&](int &value, bool &present) {
        present = false;
        if (pos < n && pattern.at(pos) == QLatin1Char('*')) {
            if (nextArg >= args.size())
                return false;
            const auto *v = std::get_if<int64_t>(&args[nextArg++]);
            if (!v || *v > NumbersImpl::MaxFormatWidth || *v < -NumbersImpl::MaxFormatWidth)
                return false;
            value = int(*v);
            present = true;
            ++pos;
            return true;
        }
        const qsizetype start = pos;
        if (!NumbersImpl::ReadFormatNumber(pattern, pos, value))
            return pos == start; // no digits is fine, too many is not
        present = true;
        return true;
    };

    while (pos < n) {
        const QChar c = pattern.at(pos++);
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        if (pos >= n)
            return std::nullopt;
        if (pattern.at(pos) == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++pos;
            continue;
        }
        int first = 0;
        bool hasFirst = false;
        if (!readNumberOrStar(first, hasFirst))
            return std::nullopt;
        if (hasFirst && pos < n && pattern.at(pos) == QLatin1Char(':')) {
            if (first < 0)
                return std::nullopt;
            nextArg = size_t(first);
            hasFirst = false;
            ++pos;
        }
        bool leftAlign = false;
        int width = 0;
        bool hasWidth = false;
        if (hasFirst) {
            width = first;
            hasWidth = true;
        } else {
            if (pos < n && pattern.at(pos) == QLatin1Char('-')) {
                leftAlign = true;
                ++pos;
            }
            if (!readNumberOrStar(width, hasWidth))
                return std::nullopt;
        }
        if (hasWidth && width < 0) {
            leftAlign = true;
            width = -width;
        }
        int precision = 0;
        bool hasPrecision = false;
        if (pos < n && pattern.at(pos) == QLatin1Char('.')) {
            ++pos;
            if (!readNumberOrStar(precision, hasPrecision))
                return std::nullopt;
            if (precision < 0)
                return std::nullopt;
            hasPrecision = true;
        }
        if (pos >= n || nextArg >= args.size())
            return std::nullopt;
        const auto text = NumbersImpl::FormatOne(pattern.at(pos++), args[nextArg++], hasPrecision, precision);
        if (!text)
            return std::nullopt;
        const qsizetype pad = hasWidth ? qsizetype(width) - text->size() : 0;
        if (pad > 0 && !leftAlign)
            out += QString(pad, QLatin1Char(' '));
        out += *text;
        if (pad > 0 && leftAlign)
            out += QString(pad, QLatin1Char(' '));
    }
    return out;
}

QString FormatDelphi(const QString &pattern, const TFormatArgs &args, const QString &fallback)
{
    if (auto text = TryFormatDelphi(pattern, args))
        return *text;
    if (!fallback.isEmpty())
        if (auto text = TryFormatDelphi(fallback, args))
            return *text;
    return pattern;
}

std::optional<double> TryStrToFloat(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (auto value = NumbersImpl::ParseReal(trimmed, u'.'))
        return value;
    return NumbersImpl::ParseReal(trimmed, u',');
}

double StrToFloatDot(const QString &text)
{
    if (auto value = TryStrToFloat(text))
        return *value;
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
}

// Leading blanks are skipped; then an optional sign and decimal digits, or "$", "0x" or "0X" and
// hexadecimal digits. Hexadecimal values up to $FFFFFFFF are taken as 32-bit patterns ($FFFFFFFF is
// -1), as the program's integer reader does; nothing may follow the digits.
namespace NumbersImpl {

template <class TCharAt>
std::optional<int32_t> TryIntOfChars(qsizetype n, TCharAt at)
{
    qsizetype i = 0;
    while (i < n && at(i) == ' ')
        ++i;
    bool negative = false;
    if (i < n && (at(i) == '+' || at(i) == '-')) {
        negative = at(i) == '-';
        ++i;
    }
    int base = 10;
    if (i < n && at(i) == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < n && at(i) == '0' && (at(i + 1) == 'x' || at(i + 1) == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= n)
        return std::nullopt;
    uint64_t value = 0;
    for (; i < n; ++i) {
        const char16_t c = at(i);
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return std::nullopt;
        value = value * uint64_t(base) + uint64_t(digit);
        if (value > 0xFFFFFFFFull)
            return std::nullopt;
    }
    if (base == 16) {
        const int32_t bits = int32_t(uint32_t(value));
        return negative ? int32_t(0u - uint32_t(bits)) : bits;
    }
    if (negative) {
        if (value > 2147483648ull)
            return std::nullopt;
        return int32_t(-int64_t(value));
    }
    if (value > 2147483647ull)
        return std::nullopt;
    return int32_t(value);
}

} // namespace NumbersImpl

std::optional<int32_t> TryStrToInt(const QString &text)
{
    return NumbersImpl::TryIntOfChars(text.size(), [&](qsizetype i) { return text.at(i).unicode(); });
}

std::optional<int32_t> TryStrToInt(QByteArrayView text)
{
    return NumbersImpl::TryIntOfChars(text.size(), [&](qsizetype i) { return char16_t(uint8_t(text[i])); });
}

int32_t StrToIntDelphi(const QString &text)
{
    if (auto value = TryStrToInt(text))
        return *value;
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

int32_t StrToIntDef(const QString &text, int32_t fallback)
{
    return TryStrToInt(text).value_or(fallback);
}
