#include "layout/plan_envelope.h"

#include <QFile>

#include "platform/check.h"
#include "foundation/library_routines.h"
#include "platform/config.h"
#include "platform/crypto.h"

namespace PlanEnvelopeImpl {

// The quick test of a header: the part of the header every plan and library text begins with.
const QString HeaderStart = QStringLiteral("# DRELM");
const QString BuiltInIvText = QStringLiteral("OLPH plan body vector, 2.0");

bool IsBase64Letter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'+' ||
           u == u'/';
}

// Decodes the body: the whole text when it is valid Base64, else the longest run of whole groups of
// Base64 letters it begins with; `cut` tells which.
QByteArray DecodeBody(const QString &text, bool &cut)
{
    cut = false;
    if (auto whole = DecodeBase64(text))
        return *whole;
    cut = true;
    QString letters;
    letters.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char(' ') || c == QLatin1Char('\t'))
            continue;
        if (!IsBase64Letter(c))
            break;
        letters.append(c);
    }
    letters.truncate(letters.size() - letters.size() % 4);
    return DecodeBase64(letters).value_or(QByteArray());
}

// Windows-1252 in place of the C1 controls; 0 marks the five bytes the code page leaves undefined,
// which are kept as their Latin-1 code points.
constexpr char16_t Cp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                     0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

QChar Cp1252(uint8_t b)
{
    if (b >= 0x80 && b < 0xA0 && Cp1252High[b - 0x80] != 0)
        return QChar(Cp1252High[b - 0x80]);
    return QChar(char16_t(b));
}

// Length of the valid UTF-8 sequence at position i, 0 when the bytes there are none.
int Utf8SequenceAt(const QByteArray &s, qsizetype i, char32_t &code)
{
    const auto at = [&](qsizetype k) { return uint8_t(s.at(k)); };
    const uint8_t b = at(i);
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
    if (i + length > s.size())
        return 0;
    for (int k = 1; k < length; ++k) {
        const uint8_t c = at(i + k);
        if ((c & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (c & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

} // namespace PlanEnvelopeImpl

QString PlanBodyIvText()
{
    return ConfigText(QLatin1String(PlanBodyIvConfigKey), PlanEnvelopeImpl::BuiltInIvText);
}

QString EnvelopeVersionLine(const QString &digits)
{
    return QStringLiteral("V=") + digits + QStringLiteral(" MRV=") + GetVersionText();
}

QByteArray EnvelopePlanPayload(const QByteArray &payload, const QString &envelopeDigits)
{
    const QByteArray cipher = EncryptText(payload, PlanBodyIvText(), QString());
    if (cipher.size() != payload.size() || (cipher.isEmpty() && !payload.isEmpty()))
        return QByteArray();
    const QString head = PlanFileHeader + QStringLiteral("\r\n\r\n") + EnvelopeVersionLine(envelopeDigits) +
                         QStringLiteral("\r\n\r\n") + PlanBodyMarker + QStringLiteral("\r\n");
    // Base64 straight into the bytes of the file, without a text copy of a large body.
    QByteArray bytes = head.toUtf8();
    bytes.reserve(bytes.size() + (cipher.size() + 2) / 3 * 4);
    bytes += cipher.toBase64();
    return bytes;
}

bool DecipherPlanBody(QStringList &lines, bool checkHeader)
{
    using namespace PlanEnvelopeImpl;
    QString header;
    bool headerKept = false;
    if (checkHeader) {
        if (lines.isEmpty() || !lines.first().startsWith(HeaderStart))
            return false;
        header = lines.takeFirst().trimmed();
        headerKept = true;
    }
    while (!lines.isEmpty() && lines.first().trimmed().isEmpty())
        lines.removeFirst();
    QString version;
    bool versionKept = false;
    if (headerKept && header == PlanFileHeader) {
        if (lines.isEmpty() || !lines.first().startsWith(QLatin1String("V=")))
            return false;
        version = lines.takeFirst().trimmed();
        if (version.indexOf(QLatin1String("MRV=")) > 0)
            version.remove(0, 9);
        versionKept = true;
        while (!lines.isEmpty() && lines.first().trimmed().isEmpty())
            lines.removeFirst();
    }
    if (lines.isEmpty() || lines.first().trimmed() != PlanBodyMarker)
        return false;
    lines.removeFirst();

    bool cut = false;
    const QByteArray cipher = DecodeBody(lines.join(QLatin1Char('\n')), cut);
    const QByteArray plain = DecryptText(cipher, PlanBodyIvText(), QString());
    QStringList body = SplitPlanLines(DecodePlanText(plain));
    // The last line of a body that stops early is incomplete; reading half a line would misread it.
    if (cut && !body.isEmpty())
        body.removeLast();

    lines.clear();
    if (headerKept)
        lines << header << QString();
    if (versionKept)
        lines << version << QString();
    lines += body;
    return true;
}

QString DecodePlanText(const QByteArray &bytes)
{
    using namespace PlanEnvelopeImpl;
    QString text;
    text.reserve(bytes.size());
    qsizetype i = 0;
    while (i < bytes.size()) {
        char32_t code = 0;
        const int length = Utf8SequenceAt(bytes, i, code);
        if (length == 0) {
            text.append(Cp1252(uint8_t(bytes.at(i))));
            ++i;
            continue;
        }
        if (code < 0x10000) {
            text.append(QChar(char16_t(code)));
        } else {
            text.append(QChar::highSurrogate(code));
            text.append(QChar::lowSurrogate(code));
        }
        i += length;
    }
    return text;
}

QStringList SplitPlanLines(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool FileSizeIs(const QString &fileName, int64_t expectedSize)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EKavroError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    return file.size() == expectedSize;
}

int32_t FileHasZeroByte(const QString &fileName)
{
    QFile file(fileName);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return -1;
    while (!file.atEnd()) {
        const QByteArray block = file.read(1 << 20);
        if (block.isEmpty() && file.error() != QFileDevice::NoError)
            return -1;
        if (block.contains('\0'))
            return 1;
    }
    return 0;
}
