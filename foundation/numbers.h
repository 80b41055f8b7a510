#pragma once
/** @file numbers.h Number rules shared by every folder: rounding as the program defines it, checked
 *  float-to-integer conversion, and locale-free number texts ("." always; reading retries with ","). */
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <variant>
#include <vector>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "platform/check.h"

/** The conversion error of a text that is not a number (the runtime's conversion exception). */
class EConvertError : public EKavroError {
public:
    using EKavroError::EKavroError;
};

// ---- rounding and conversion ------------------------------------------------------------------

/** Returns x rounded to the nearest integer, halves to the even neighbour; NaN or a value outside
 *  the 32-bit range gives INT32_MIN (the masked-conversion result stored data relies on). */
int32_t DRound(long double x);
/** The same with a 64-bit result; NaN or out of range gives INT64_MIN. */
int64_t DRound64(long double x);
/** Returns x truncated toward zero, checked like DRound. */
int32_t DTrunc(long double x);
/** The same with a 64-bit result. */
int64_t DTrunc64(long double x);
/** Converts an already whole value (or any float) to int32 through the one checked path: NaN and
 *  out-of-range give INT32_MIN, otherwise truncation toward zero. */
int32_t CheckedInt(long double x);

/** Returns x rounded to n decimal places, halves away from zero, decided on the stored base-2 value of
 *  x · 10^n (1.005 to 2 places gives 1.00). n may be negative. */
long double RoundToDigits(int n, long double x);
/** double(RoundToDigits(n, x)) bit for bit, for the plan's numbers: worked out in double arithmetic where
 *  that is provably the same (0 <= n <= 4 and |x| · 10^n < 2^52, away from a tie of the last rounding),
 *  and through RoundToDigits otherwise. A plan's reader and writer round every position this way. */
double RoundedToDigits(int n, double x);
/** std::trunc of an extended-precision value, bit for bit, computed without changing the rounding mode. */
long double TruncLongDouble(long double y);

// ---- number texts -----------------------------------------------------------------------------

/** Returns x in the general format: up to 15 significant digits, no trailing zeros, "." as separator,
 *  exponent form ("1.5E-6", "1E15") only outside 1e-5 <= |x| < 1e15; "NAN", "INF", "-INF" for the specials. */
QString FloatToStrG(double x);
/** Appends FloatToStrG's text of x to bytes (a plan text being built). */
void AppendFloatToStrG(QByteArray &out, double x);

/** Returns x with exactly `decimals` digits after "." (fixed format, halves away from zero on the
 *  decimal value as printed). */
QString FloatToStrF(double x, int decimals);

/** One argument of FormatDelphi. */
using TFormatArg = std::variant<int64_t, double, QString>;
using TFormatArgs = std::vector<TFormatArg>;

/** Formats like the program's Format: %d %u %x %X %s %f %g %e %n %m %p %%, with optional index
 *  ("%1:s"), "-", width and ".precision" ("%.1f", "%5d", "%-8s"). Defaults: %f and %n 2 decimals, %g 15
 *  significant digits. "." is always the decimal separator. Returns nullopt when a placeholder has no
 *  argument or an argument of the wrong kind, or the pattern is malformed; never reads past args. */
std::optional<QString> TryFormatDelphi(const QString &pattern, const TFormatArgs &args);

/** Formats `pattern`; when it does not match the arguments, formats `fallback` (the built-in text)
 *  instead, and when that fails too returns the pattern unformatted. */
QString FormatDelphi(const QString &pattern, const TFormatArgs &args, const QString &fallback = QString());

/** Reads a real number: "." as separator, retried with "," when it does not convert. Leading and
 *  trailing blanks are allowed; an empty text does not convert. */
std::optional<double> TryStrToFloat(const QString &text);
/** The same, raising EConvertError ("'<text>' is not a valid floating point value"). */
double StrToFloatDot(const QString &text);

/** Reads a 32-bit integer: optional sign, decimal digits, or "$"/"0x" followed by hexadecimal digits. */
std::optional<int32_t> TryStrToInt(const QString &text);
/** The same, read from bytes (a plan file's text). */
std::optional<int32_t> TryStrToInt(QByteArrayView text);
/** The same, raising EConvertError ("'<text>' is not a valid integer value"). */
int32_t StrToIntDelphi(const QString &text);
/** The same, giving `fallback` for a text that does not convert. */
int32_t StrToIntDef(const QString &text, int32_t fallback);
