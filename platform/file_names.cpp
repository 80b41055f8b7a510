/*
 * Turns the bytes of a file name into a QString and back without loss, and runs simple file calls
 * on names kept that way. FileNameText decodes and FileNameBytes encodes; the two must agree on
 * how a byte outside valid UTF-8 is stored. The functions that touch a named file pass it through
 * FileNameBytes first, so the system sees the original bytes.
 */
#include "platform/file_names.h"

#include <climits>

#include <QDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

/** Returns the length of the valid UTF-8 sequence at `at`, or 0 where the byte starts none. */
int Utf8SequenceLength(const QByteArray &bytes, qsizetype at)
{
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes.at(i)); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return 1;
    int length = 0;
    char32_t code = 0;
    char32_t least = 0;
    // C0 and C1 are left out because they could only start over-long forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the name counts as invalid, which also keeps the reads
    // below in bounds.
    if (at + length > bytes.size())
        return 0;
    for (int i = 1; i < length; ++i) {
        const unsigned char next = byte(at + i);
        if ((next & 0xC0) != 0x80)
            return 0;
        // Each following byte adds six bits: C3 A9 gives 0x03, then 0x03 << 6 | 0x29 = 0xE9.
        code = (code << 6) | (next & 0x3F);
    }
    // Over-long forms, surrogates and code points past Unicode are no valid UTF-8: their bytes are kept.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

QString FileNameText(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (qsizetype at = 0; at < bytes.size();) {
        const int length = Utf8SequenceLength(bytes, at);
        if (length == 0) {
            // ASCII never gets here, so the result lies in U+DC80..U+DCFF. Only one byte is used
            // up: E2 82 41 becomes U+DCE2, U+DC82 and "A".
            text += QChar(static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(bytes.at(at))));
            ++at;
        } else {
            text += QString::fromUtf8(bytes.constData() + at, length);
            at += length;
        }
    }
    return text;
}

QByteArray FileNameBytes(const QString &name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype start = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t unit = name.at(i).unicode();
        // A low surrogate after a high one is half of a real character: U+1F4C4 is D83D DCC4, and
        // its DCC4 must not turn into the byte C4.
        const bool kept = unit >= 0xDC80 && unit <= 0xDCFF && (i == 0 || !name.at(i - 1).isHighSurrogate());
        if (!kept)
            continue;
        bytes += QStringView(name).mid(start, i - start).toUtf8();
        bytes += static_cast<char>(unit - 0xDC00);
        start = i + 1;
    }
    bytes += QStringView(name).mid(start).toUtf8();
    return bytes;
}

// Links are not looked at: "/a/link/../b" becomes "/a/b" wherever the link leads.
QString AbsoluteFileName(const QString &name)
{
    if (name.isEmpty())
        return name;
    QString path = name;
    if (!name.startsWith(QLatin1Char('/'))) {
        char folder[PATH_MAX];
        // Without a current folder the name comes back still relative.
        if (!::getcwd(folder, sizeof(folder)))
            return name;
        path = FileNameText(QByteArray(folder)) + QLatin1Char('/') + name;
    }
    // Resolving "." and ".." moves text only: the stand-ins for bytes that are not UTF-8 stay as they are.
    return QDir::cleanPath(path);
}

QString AbsoluteFolderOfName(const QString &name)
{
    const QString path = AbsoluteFileName(name);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // For "/a.txt" the slash is at 0, and left(0) would be empty.
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

bool FileExistsAtName(const QString &name)
{
    // A link whose target is missing counts as nothing there.
    struct stat status {};
    return !name.isEmpty() && ::stat(FileNameBytes(name).constData(), &status) == 0;
}

int64_t FileModifiedMilliseconds(const QString &name)
{
    struct stat status {};
    if (name.isEmpty() || ::stat(FileNameBytes(name).constData(), &status) != 0)
        return -1;
    // Parts of a millisecond are cut off: 5 s and 1999999 ns give 5001.
    return static_cast<int64_t>(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
}

bool RemoveFileAtName(const QString &name)
{
    return !name.isEmpty() && ::unlink(FileNameBytes(name).constData()) == 0;
}

int OpenToReadAtName(const QString &name)
{
    return ::open(FileNameBytes(name).constData(), O_RDONLY | O_CLOEXEC);
}

int64_t FileSizeAtName(const QString &name)
{
    struct stat status {};
    if (name.isEmpty() || ::stat(FileNameBytes(name).constData(), &status) != 0)
        return -1;
    return static_cast<int64_t>(status.st_size);
}
