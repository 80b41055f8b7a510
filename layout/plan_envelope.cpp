#include "layout/plan_envelope.h"

#include <cerrno>
#include <cstring>

#include <QFile>

#include "platform/check.h"
#include "foundation/library_routines.h"
#include "foundation/text_routines.h"
#include "layout/plan_text.h"
#include "platform/config.h"
#include "platform/crypto.h"
#include "platform/file_names.h"

namespace PlanEnvelopeImpl {

// The quick test of a header: the part of the header every plan and library text begins with.
const QString HeaderStart = QStringLiteral("# DRELM");
const QString BuiltInIvText = QStringLiteral("OLPH plan body vector, 2.0");

// Decodes the body: the whole text when it is valid Base64, else the longest run of whole groups of
// Base64 letters it begins with; `cut` tells which.
QByteArray DecodeBody(const QString &text, bool &cut)
{
    const QByteArray bytes = text.toUtf8();
    QByteArray decoded(Base64DecodedBound(bytes.size()), Qt::Uninitialized);
    const TBase64Prefix prefix = DecodeBase64Prefix(bytes, decoded.data());
    decoded.truncate(prefix.Size);
    cut = !prefix.Whole;
    return decoded;
}

// Moves past the lines that are empty once trimmed; returns the offset of the next line.
qsizetype DropEmptyLines(TPlanLineCursor &lines)
{
    while (!lines.AtEnd() && TrimmedPlanText(lines.Peek()).isEmpty())
        lines.Next();
    return lines.Offset();
}

// The offset in the text of the start of its last line (0 when it has one line or none).
qsizetype LastLineStart(QByteArrayView text)
{
    TPlanLineCursor lines(text);
    qsizetype last = 0;
    while (!lines.AtEnd()) {
        last = lines.Offset();
        lines.Next();
    }
    return last;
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

QByteArray EnvelopePlanPayload(QByteArray payload, const QString &envelopeDigits)
{
    if (!CipherBytesInPlace(payload.data(), payload.size(), PlanBodyIvText(), QString()))
        return QByteArray();
    const QByteArray head = (PlanFileHeader + QStringLiteral("\r\n\r\n") + EnvelopeVersionLine(envelopeDigits) +
                             QStringLiteral("\r\n\r\n") + PlanBodyMarker + QStringLiteral("\r\n"))
                                .toUtf8();
    // Base64 straight into the bytes of the file: the enciphered body is never copied.
    QByteArray bytes(head.size() + Base64EncodedSize(payload.size()), Qt::Uninitialized);
    std::memcpy(bytes.data(), head.constData(), size_t(head.size()));
    EncodeBase64Into(payload, bytes.data() + head.size());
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
        header = TrimmedPlanString(lines.takeFirst());
        headerKept = true;
    }
    while (!lines.isEmpty() && TrimmedPlanString(lines.first()).isEmpty())
        lines.removeFirst();
    QString version;
    bool versionKept = false;
    if (headerKept && header == PlanFileHeader) {
        if (lines.isEmpty() || !lines.first().startsWith(QLatin1String("V=")))
            return false;
        version = TrimmedPlanString(lines.takeFirst());
        if (version.indexOf(QLatin1String("MRV=")) > 0)
            version.remove(0, 9);
        versionKept = true;
        while (!lines.isEmpty() && TrimmedPlanString(lines.first()).isEmpty())
            lines.removeFirst();
    }
    if (lines.isEmpty() || TrimmedPlanString(lines.first()) != PlanBodyMarker)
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

bool HasPlanBodyMarker(QByteArrayView text)
{
    const QByteArray marker = PlanBodyMarker.toLatin1();
    for (qsizetype at = text.indexOf(marker); at >= 0; at = text.indexOf(marker, at + 1)) {
        const qsizetype lineStart = text.lastIndexOf('\n', at) + 1;
        qsizetype lineEnd = text.indexOf('\n', at);
        if (lineEnd < 0)
            lineEnd = text.size();
        if (TrimmedPlanText(text.sliced(lineStart, lineEnd - lineStart)) == marker)
            return true;
    }
    return false;
}

// The steps of DecipherPlanBody on bytes. The new text is one buffer: the kept header and version
// lines, then the body decoded straight from the file's Base64 and deciphered where it lies.
bool DecipherPlanText(QByteArray &text, qsizetype &start, bool checkHeader)
{
    using namespace PlanEnvelopeImpl;
    TPlanLineCursor lines(text, start);
    QByteArray head;
    bool headerIsPlanHeader = false;
    if (checkHeader) {
        if (lines.AtEnd() || !lines.Peek().startsWith(HeaderStart.toLatin1()))
            return false;
        const QByteArrayView header = TrimmedPlanText(lines.Next());
        headerIsPlanHeader = header == PlanFileHeader.toLatin1();
        head = header.toByteArray() + "\n\n";
        start = lines.Offset();
    }
    start = DropEmptyLines(lines);
    if (headerIsPlanHeader) {
        if (lines.AtEnd() || !lines.Peek().startsWith("V="))
            return false;
        // The version line is short; its shortening counts UTF-16 units, as the line list does.
        QString version = PlanString(TrimmedPlanText(lines.Next()));
        if (version.indexOf(QLatin1String("MRV=")) > 0)
            version.remove(0, 9);
        head += version.toUtf8() + "\n\n";
        start = lines.Offset();
        start = DropEmptyLines(lines);
    }
    if (lines.AtEnd() || TrimmedPlanText(lines.Peek()) != PlanBodyMarker.toLatin1())
        return false;
    lines.Next();
    start = lines.Offset();

    const QByteArrayView body = QByteArrayView(text).sliced(start);
    QByteArray plain(head.size() + Base64DecodedBound(body.size()), Qt::Uninitialized);
    std::memcpy(plain.data(), head.constData(), size_t(head.size()));
    const TBase64Prefix decoded = DecodeBase64Prefix(body, plain.data() + head.size());
    plain.truncate(head.size() + decoded.Size);
    // The file's bytes are no longer needed: free them before the body is read.
    text = QByteArray();
    start = 0;
    if (!CipherBytesInPlace(plain.data() + head.size(), decoded.Size, PlanBodyIvText(), QString()))
        plain.truncate(head.size());
    if (!IsPlanUtf8(QByteArrayView(plain).sliced(head.size())))
        plain = head + PlanTextAsUtf8(plain.sliced(head.size()));
    // The last line of a body that stops early is incomplete; reading half a line would misread it.
    if (!decoded.Whole)
        plain.truncate(head.size() + LastLineStart(QByteArrayView(plain).sliced(head.size())));
    text = std::move(plain);
    return true;
}

QString DecodePlanText(const QByteArray &bytes)
{
    const QByteArray text = PlanTextAsUtf8(bytes);
    return QString::fromUtf8(text);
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
    // Opened by the name's own bytes: a name that is no UTF-8 is the file the plan was saved to.
    QFile file;
    const int fd = OpenToReadAtName(fileName);
    const int error = errno;
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        throw EKavroError(QStringLiteral("Cannot open file \"%1\". %2")
                              .arg(ShownFileText(fileName, MaxShownPathLength),
                                   fd < 0 ? QString::fromLocal8Bit(std::strerror(error)) : file.errorString()));
    return file.size() == expectedSize;
}

int32_t FileHasZeroByte(const QString &fileName)
{
    QFile file;
    const int fd = OpenToReadAtName(fileName);
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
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
