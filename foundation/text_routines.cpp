#include "foundation/text_routines.h"

#include <iterator>

#include <QByteArray>
#include <QFile>
#include <QStringDecoder>

#include "foundation/numbers.h"
#include "platform/file_reading.h"

namespace TextRoutinesImpl {

// Removes control characters and blanks (code ≤ 32) from both ends, as the program's trim does;
// other white space (a non-breaking space) stays.
QString TrimControl(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() <= ' ')
        ++first;
    while (last > first && text.at(last - 1).unicode() <= ' ')
        --last;
    return text.mid(first, last - first);
}

struct TNamedColor {
    const char *Name;
    TColor Color;
};

// Names as the text files spell them: CLNAVI and CLFUCHISTA, and CLSILVER lighter than CLLTGRAY.
constexpr TNamedColor NamedColors[] = {
    {"CLBALLAST", clBallast}, {"CLLTGRAY", 0xC0C0C0}, {"CLGRAY", 0x808080},   {"CLDKGRAY", 0x404040},
    {"CLSILVER", 0xE0E0E0},   {"CLWHITE", 0xFFFFFF},  {"CLBLACK", 0x000000},  {"CLMAROON", 0x000080},
    {"CLGREEN", 0x008000},    {"CLNAVI", 0x800000},   {"CLPURPLE", 0x800080}, {"CLAQUA", 0xFFFF00},
    {"CLTEAL", 0x808000},     {"CLRED", 0x0000FF},    {"CLLIME", 0x00FF00},   {"CLYELLOW", 0x00FFFF},
    {"CLBLUE", 0xFF0000},     {"CLFUCHISTA", 0xFF00FF}, {"CLOLIVE", 0x008080},
};

// Element colours of the window system by index (the low byte of a negative colour), as RGB colour
// integers: the usual light desktop defaults.
constexpr TColor SystemColors[] = {
    RGBColor(200, 200, 200), // 0 scroll bar
    RGBColor(0, 0, 0),       // 1 desktop
    RGBColor(153, 180, 209), // 2 active caption
    RGBColor(191, 205, 219), // 3 inactive caption
    RGBColor(240, 240, 240), // 4 menu
    RGBColor(255, 255, 255), // 5 window
    RGBColor(100, 100, 100), // 6 window frame
    RGBColor(0, 0, 0),       // 7 menu text
    RGBColor(0, 0, 0),       // 8 window text
    RGBColor(0, 0, 0),       // 9 caption text
    RGBColor(180, 180, 180), // 10 active border
    RGBColor(244, 247, 252), // 11 inactive border
    RGBColor(171, 171, 171), // 12 application work space
    RGBColor(0, 120, 215),   // 13 highlight
    RGBColor(255, 255, 255), // 14 highlight text
    RGBColor(240, 240, 240), // 15 button face
    RGBColor(160, 160, 160), // 16 button shadow
    RGBColor(109, 109, 109), // 17 grey text
    RGBColor(0, 0, 0),       // 18 button text
    RGBColor(0, 0, 0),       // 19 inactive caption text
    RGBColor(255, 255, 255), // 20 button highlight
    RGBColor(105, 105, 105), // 21 3D dark shadow
    RGBColor(227, 227, 227), // 22 3D light
    RGBColor(0, 0, 0),       // 23 info text
    RGBColor(255, 255, 225), // 24 info background
    RGBColor(0, 0, 0),       // 25 (unused)
    RGBColor(0, 102, 204),   // 26 hot light
    RGBColor(185, 209, 234), // 27 active caption gradient
    RGBColor(215, 228, 242), // 28 inactive caption gradient
    RGBColor(51, 153, 255),  // 29 menu highlight
    RGBColor(240, 240, 240), // 30 menu bar
};

// A first line longer than this is cut: the routine serves short one-line files.
constexpr qint64 MaxFirstLineBytes = 1 << 20;

} // namespace TextRoutinesImpl

QString ExtractToken(QString &text, QChar delimiter)
{
    const qsizetype p = text.indexOf(delimiter);
    if (p < 0) {
        QString token = text;
        text.clear();
        return token;
    }
    QString token = text.left(p);
    text.remove(0, p + 1);
    return token;
}

TIntArray StrToIntArray(const QString &text)
{
    TIntArray out;
    for (const QString &item : text.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        out.push_back(StrToIntDelphi(item));
    return out;
}

TColor ParseColorName(const QString &text)
{
    if (text.isEmpty())
        return clNone;
    const QString upper = text.toUpper();
    if (upper == QLatin1String("CLDEFAULT") || text == QLatin1String("-1"))
        return clDefault;
    if (upper == QLatin1String("CLOPPOSITE"))
        return clOpposite;
    const QChar first = text.at(0);
    if (first == QLatin1Char('$') || (first >= QLatin1Char('0') && first <= QLatin1Char('9')))
        return StrToIntDelphi(text);
    for (const auto &named : TextRoutinesImpl::NamedColors)
        if (upper == QLatin1String(named.Name))
            return named.Color;
    return clNone;
}

void ColorToRGBBytes(TColor color, uint8_t &red, uint8_t &green, uint8_t &blue)
{
    if (color < 0) {
        const size_t index = size_t(color & 0xFF);
        color = index < std::size(TextRoutinesImpl::SystemColors) ? TextRoutinesImpl::SystemColors[index] : 0;
    }
    red = uint8_t(color & 0xFF);
    green = uint8_t((color >> 8) & 0xFF);
    blue = uint8_t((color >> 16) & 0xFF);
}

QString SplitOnLastChar(QString &text, QChar c)
{
    const qsizetype p = text.lastIndexOf(c);
    if (p <= 0) {
        QString tail = text;
        text.clear();
        return tail;
    }
    QString tail = text.mid(p + 1);
    text.truncate(p);
    return tail;
}

QString StripTrailingChar(const QString &text, QChar c)
{
    if (!text.isEmpty() && text.back() == c)
        return text.left(text.size() - 1);
    return text;
}

QString StripTrailingDot(const QString &text)
{
    return StripTrailingChar(text, QLatin1Char('.'));
}

QString WithoutFirstAmpersand(QString text)
{
    if (const qsizetype at = text.indexOf(QLatin1Char('&')); at >= 0)
        text.remove(at, 1);
    return text;
}

QString CharsToStr(const std::vector<QChar> &chars)
{
    return QString(chars.data(), qsizetype(chars.size()));
}

QString HtmlNoBreak(const QString &text)
{
    QString out = TextRoutinesImpl::TrimControl(text);
    out.replace(QLatin1Char(' '), QLatin1String("&nbsp;"));
    out = TextRoutinesImpl::TrimControl(out);
    out.replace(QLatin1Char('-'), QLatin1String("&#8209;"));
    return out;
}

QString UrlEncode(const QString &text)
{
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    for (const char ch : text.toUtf8()) {
        const auto b = uint8_t(ch);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '.' ||
            b == '_' || b == '~') {
            out += QLatin1Char(char(b));
        } else {
            out += QLatin1Char('%');
            out += QLatin1Char(hex[b >> 4]);
            out += QLatin1Char(hex[b & 0xF]);
        }
    }
    return out;
}

QString Utf8ToWide(const QByteArray &utf8)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString wide = decoder.decode(utf8);
    if (decoder.hasError())
        return QString();
    if (wide.size() > 255) {
        wide.truncate(255);
        // Do not leave half of a surrogate pair at the end.
        if (wide.back().isHighSurrogate())
            wide.chop(1);
    }
    return wide;
}

bool IsBlankFillCharacter(char32_t c)
{
    return c == 0x034F || c == 0x115F || c == 0x1160 || c == 0x17B4 || c == 0x17B5 || (c >= 0x180B && c <= 0x180F) ||
           c == 0x2800 || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFFA0 || (c >= 0x1D159 && c <= 0x1D15A) ||
           (c >= 0x1D173 && c <= 0x1D17A) || (c >= 0xE0000 && c <= 0xE0FFF);
}

QString ShownFileText(QString text, qsizetype maxLength)
{
    // Characters outside the basic plane are judged whole: a tag character is a format character only
    // as a pair, and a pair is replaced by one "?".
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        char32_t code = c.unicode();
        const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        if (pair)
            code = QChar::surrogateToUcs4(c, text.at(i + 1));
        const QChar::Category category = QChar::category(code);
        if (category == QChar::Other_Control || category == QChar::Other_Format ||
            category == QChar::Separator_Line || category == QChar::Separator_Paragraph ||
            category == QChar::Other_Surrogate || IsBlankFillCharacter(code)) {
            shown += QLatin1Char('?');
        } else {
            shown += c;
            if (pair)
                shown += text.at(i + 1);
        }
        i += pair ? 1 : 0;
    }
    if (shown.size() > maxLength) {
        // A character outside the basic plane is not cut in half.
        const qsizetype cut = maxLength > 0 && shown.at(maxLength - 1).isHighSurrogate() ? maxLength - 1 : maxLength;
        shown = shown.left(cut) + QStringLiteral("...");
    }
    return shown;
}

QString TypedFileExtension(const QString &typedName)
{
    const qsizetype slash = typedName.lastIndexOf(QLatin1Char('/'));
    const QString name = typedName.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot <= 0 ? QString() : name.mid(dot + 1).toLower();
}

QString LoadTextFile(const QString &fileName)
{
    // Only a regular file is read, and only as far as its first line may go.
    QByteArray line = ReadRegularFileStart(fileName, TextRoutinesImpl::MaxFirstLineBytes - 1).Bytes;
    // A line ends at CR LF, LF or a lone CR.
    const qsizetype end = line.indexOf('\r');
    if (end >= 0)
        line.truncate(end);
    const qsizetype feed = line.indexOf('\n');
    if (feed >= 0)
        line.truncate(feed);
    return QString::fromUtf8(line);
}

QString DecodeHiddenText(const QString &text)
{
    return text;
}
