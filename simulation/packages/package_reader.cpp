/** @file package_reader.cpp Reading a package: its bytes are cut into lines and sections as byte ranges,
 *  never copied as a whole, so that the largest package costs little more than itself and the files it
 *  carries. The text the installer reads is exactly the text the signature covers. */
#include "simulation/packages/package_installer.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>

#include <QCryptographicHash>
#include <QStringDecoder>

#include "foundation/text_routines.h"
#include "foundation/translation.h"
#include "platform/crypto.h"
#include "platform/signing.h"
#include "simulation/packages/package_places.h"

namespace PackageReaderImpl {

constexpr QByteArrayView MarkerBytes("<--FILE-->");
constexpr QByteArrayView SignatureBytes("# Signature=");
// The line that ends a module file's head (the module reader matches it in any letter case).
const QByteArray PackageDataLine("<--DATA-->");
constexpr QByteArrayView CrLfBytes("\r\n");

// One line of the package: its bytes [Begin, End) and where the next line begins.
struct TLine {
    qsizetype Begin = 0;
    qsizetype End = 0;
    qsizetype Next = 0;
    bool Empty() const { return Begin == End; }
};

// A part of the package read line by line: lines end at CR LF, LF or CR; a line break at the end of the
// range ends its last line.
struct TSection {
    qsizetype Begin = 0;
    qsizetype End = 0;
    bool SkipEmpty = false; ///< a section that ends at a marker keeps only its non-empty lines
};

// The text the installer reads, with the lines taken out of it so far (key lines, by their start).
class TPackageText {
public:
    TPackageText(const char *data, qsizetype size) : Data(data), Size(size) {}

    TLine LineAt(qsizetype at, qsizetype end) const
    {
        qsizetype e = at;
        while (e < end && Data[e] != '\r' && Data[e] != '\n')
            ++e;
        qsizetype next = e;
        if (next < end)
            next += (Data[next] == '\r' && next + 1 < end && Data[next + 1] == '\n') ? 2 : 1;
        return {at, e, next};
    }
    QByteArrayView View(const TLine &line) const { return {Data + line.Begin, line.End - line.Begin}; }
    bool Removed(const TLine &line) const { return Taken.count(line.Begin) != 0; }

    // Calls `visit` with each line of the section that is still there; `visit` returns false to stop.
    template <typename TVisit>
    void EachLine(const TSection &section, TVisit visit) const
    {
        for (qsizetype at = section.Begin; at < section.End;) {
            const TLine line = LineAt(at, section.End);
            at = line.Next;
            if (Removed(line) || (section.SkipEmpty && line.Empty()))
                continue;
            if (!visit(line))
                return;
        }
    }

    // Takes the first line of the key (any capitals, "=", the value) out of the section.
    std::optional<QByteArrayView> TakeKey(const TSection &section, QByteArrayView key)
    {
        std::optional<QByteArrayView> value;
        EachLine(section, [&](const TLine &line) {
            const QByteArrayView text = View(line);
            if (text.size() <= key.size() || text.at(key.size()) != '=' ||
                qstrnicmp(text.data(), key.size(), key.data(), key.size()) != 0)
                return true;
            Taken.insert(line.Begin);
            value = text.sliced(key.size() + 1);
            return false;
        });
        return value;
    }

    // Moves the section's start past the empty lines (and lines taken out) that begin it.
    void DropEmptyFirst(TSection &section) const
    {
        while (section.Begin < section.End) {
            const TLine line = LineAt(section.Begin, section.End);
            if (!line.Empty() && !Removed(line))
                return;
            section.Begin = line.Next;
        }
    }

    const char *Data;
    qsizetype Size;
    std::set<qsizetype> Taken;
};

// A name in UTF-8; none when the bytes are not well-formed UTF-8.
std::optional<QString> Utf8Text(QByteArrayView bytes)
{
    // A byte-order mark at the start is kept as a character, so that the name checks see it.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    const QByteArray back = text.toUtf8();
    if (decoder.hasError() || back.size() != bytes.size() ||
        std::memcmp(back.constData(), bytes.data(), size_t(bytes.size())) != 0)
        return std::nullopt;
    return text;
}

// The names a question shows.
const QString ExtNameWhat = QStringLiteral("The extension's name");
const QString SignerWhat = QStringLiteral("The signer's name");

// Strict Base64 decoded piece by piece (the lines of a section): the alphabet and the closing padding
// only, whole groups of four. The bytes go to the sink in pieces of a fixed buffer.
class TBase64Decoder {
public:
    explicit TBase64Decoder(const std::function<bool(QByteArrayView)> &sink) : Sink(sink) {}

    bool Failed() const { return Bad; }

    void Feed(QByteArrayView text)
    {
        for (const char c : text) {
            if (Bad)
                return;
            if (c == '=') {
                ++Pads;
                Bad = Letters < 2 || Letters + Pads > 4;
                continue;
            }
            const int value = ValueOf(c);
            if (value < 0 || Pads > 0) {
                Bad = true;
                return;
            }
            Bits = (Bits << 6) | uint32_t(value);
            if (++Letters == 4) {
                Put(char(Bits >> 16));
                Put(char(Bits >> 8));
                Put(char(Bits));
                Letters = 0;
                Bits = 0;
            }
        }
    }

    bool Finish()
    {
        if (Bad || (Pads == 0 && Letters != 0) || (Pads > 0 && Letters + Pads != 4))
            return false;
        if (Letters == 2) {
            Put(char(Bits >> 4));
        } else if (Letters == 3) {
            Put(char(Bits >> 10));
            Put(char(Bits >> 2));
        }
        Flush();
        return !Bad;
    }

private:
    static int ValueOf(char c)
    {
        if (c >= 'A' && c <= 'Z')
            return c - 'A';
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 26;
        if (c >= '0' && c <= '9')
            return c - '0' + 52;
        if (c == '+')
            return 62;
        if (c == '/')
            return 63;
        return -1;
    }
    void Put(char byte)
    {
        Buffer[Used++] = byte;
        if (Used == sizeof Buffer)
            Flush();
    }
    void Flush()
    {
        if (Used > 0 && !Bad && !Sink(QByteArrayView(Buffer, Used)))
            Bad = true;
        Used = 0;
    }

    const std::function<bool(QByteArrayView)> &Sink;
    char Buffer[65536];
    qsizetype Used = 0;
    uint32_t Bits = 0;
    int Letters = 0;
    int Pads = 0;
    bool Bad = false;
};

// The covered text ends before the blanks, control characters and line ends that end it.
qsizetype TrimmedEnd(const char *data, qsizetype end)
{
    while (end > 0 && static_cast<unsigned char>(data[end - 1]) <= 0x20)
        --end;
    return end;
}

struct TSignatureLine {
    QByteArrayView Signer;
    QByteArrayView Digest;
    bool Present = false;
};

TPackageSignature JudgeSignature(QByteArrayView covered, const TSignatureLine &line, const QStringList &trustedKeys,
                                 QString &signer)
{
    if (!line.Present || (line.Signer.isEmpty() && line.Digest.isEmpty()))
        return TPackageSignature::Missing;
    if (line.Signer.isEmpty() || line.Digest.size() != Base64EncodedSize(Ed25519SignatureSize))
        return TPackageSignature::Invalid;
    const std::optional<QString> name = Utf8Text(line.Signer);
    if (!name || !ShownNameProblem(*name, SignerWhat, PackageMaxSignerLength).isEmpty())
        return TPackageSignature::Invalid;
    const std::optional<QByteArray> signature = PackageCanonicalBase64(line.Digest);
    if (!signature || signature->size() != Ed25519SignatureSize)
        return TPackageSignature::Invalid;
    signer = *name;
    const QByteArray message = PackageSignedMessage(covered, signer);
    for (const QString &key : trustedKeys) {
        const std::optional<QByteArray> publicKey = PackageCanonicalBase64(key.toLatin1());
        if (publicKey && Ed25519Verify(*publicKey, message, *signature))
            return TPackageSignature::Valid;
    }
    return TPackageSignature::Invalid;
}

// A section's destination lines: "InstallPath" (not empty), then "ModFileName", each followed by the
// empty lines after it.
struct TDestination {
    QString InstallPath;
    QString ModFileName;
    bool WellFormed = true; ///< both are UTF-8
};

std::optional<TDestination> TakeDestination(TPackageText &text, TSection &section)
{
    const std::optional<QByteArrayView> path = text.TakeKey(section, "InstallPath");
    if (!path || path->isEmpty())
        return std::nullopt;
    text.DropEmptyFirst(section);
    const std::optional<QByteArrayView> name = text.TakeKey(section, "ModFileName");
    if (!name)
        return std::nullopt;
    text.DropEmptyFirst(section);
    const std::optional<QString> installPath = Utf8Text(*path);
    const std::optional<QString> modFileName = Utf8Text(*name);
    TDestination destination;
    destination.InstallPath = installPath.value_or(QString());
    destination.ModFileName = modFileName.value_or(QString());
    destination.WellFormed = installPath && modFileName;
    return destination;
}

// The checks of one file's destination.
struct TPlacing {
    std::optional<TPackageFile> File;
    QString Error;
};

TPlacing PlaceFile(const TDestination &destination, const TPackagePlace &place, const TPackageEnvironment &environment,
                   const TPackageFolderId &program)
{
    TPlacing placing;
    placing.Error = Translate(QStringLiteral("$MOD_BadDestination"));
    if (!destination.WellFormed)
        return placing;
    for (const QString &name : {destination.InstallPath, destination.ModFileName})
        if (const QString problem = HiddenCharacterProblem(name, QStringLiteral("The destination \"%1\"").arg(ShownFileText(name)));
            !problem.isEmpty()) {
            placing.Error += QStringLiteral("\n\n") + problem;
            return placing;
        }
    const std::optional<QStringList> location =
        ResolvePackageLocation(destination.InstallPath, destination.ModFileName, place);
    if (!location)
        return placing;
    TPackageFile file;
    file.ModFileName = destination.ModFileName;
    file.Location = *location;
    file.Path = PackageLocationPath(*location, place);
    if (InPackageProgramFolder(file.Path, environment.ProgramFolder))
        return placing;
    const TPackageWalk walk = CheckPackageLocation(*location, place, program);
    if (!walk.Allowed)
        return placing;
    file.Exists = walk.TargetExists;
    placing.File = std::move(file);
    placing.Error.clear();
    return placing;
}

TPackageReading Stop(const QString &key)
{
    TPackageReading reading;
    reading.Error = Translate(key);
    return reading;
}

// A name the question would show is refused, and the box says why.
TPackageReading Refused(const QString &problem)
{
    TPackageReading reading;
    reading.Error = problem + QStringLiteral("\n\nThe package is not installed.");
    return reading;
}

} // namespace PackageReaderImpl

bool DecodePackageBase64(const TPackageBase64Source &source, const std::function<bool(QByteArrayView bytes)> &sink)
{
    using namespace PackageReaderImpl;
    TPackageText text(source.Package.constData(), source.Package.size());
    text.Taken.insert(source.Skipped.begin(), source.Skipped.end());
    TBase64Decoder decoder(sink);
    text.EachLine({source.Begin, std::min(source.End, source.Package.size()), false}, [&](const TLine &line) {
        decoder.Feed(text.View(line));
        return !decoder.Failed();
    });
    return decoder.Finish();
}

QByteArray PackageSignedMessage(QByteArrayView coveredText, const QString &signer)
{
    const char *data = coveredText.data();
    const qsizetype end = PackageReaderImpl::TrimmedEnd(data, coveredText.size());
    // Runs of the text whose line ends are CR LF already go to the digest as they are; every other line
    // end goes as CR LF.
    QCryptographicHash hash(QCryptographicHash::Sha512);
    qsizetype run = 0;
    for (qsizetype i = 0; i < end; ++i) {
        const char c = data[i];
        if (c != '\r' && c != '\n')
            continue;
        if (c == '\r' && i + 1 < end && data[i + 1] == '\n') {
            ++i;
            continue;
        }
        hash.addData(QByteArrayView(data + run, i - run));
        hash.addData(PackageReaderImpl::CrLfBytes);
        run = i + 1;
    }
    hash.addData(QByteArrayView(data + run, end - run));
    hash.addData(QByteArrayView("\n"));
    hash.addData(signer.toUtf8());
    return QByteArray("Kavroplan extension package, SHA-512:") + hash.result();
}

TPackageReading ReadPackage(const QByteArray &bytes, const TPackageEnvironment &environment)
{
    using namespace PackageReaderImpl;
    if (bytes.size() > PackageMaxBytes)
        return Stop(QStringLiteral("$MOD_BadFile"));
    if (bytes.count('\n') + bytes.count('\r') > PackageMaxLines)
        return Stop(QStringLiteral("$MOD_BadFile"));
    const char *data = bytes.constData();
    const qsizetype size = bytes.size();

    // The signature line is the last line; what comes before it, without the blanks and line ends at its
    // end, is the text the signature covers and the only text read after this.
    TSignatureLine signatureLine;
    qsizetype coveredEnd = size;
    if (size > 0) {
        qsizetype e = size;
        if (data[e - 1] == '\n')
            e -= (e > 1 && data[e - 2] == '\r') ? 2 : 1;
        else if (data[e - 1] == '\r')
            --e;
        qsizetype b = e;
        while (b > 0 && data[b - 1] != '\r' && data[b - 1] != '\n')
            --b;
        const QByteArrayView last(data + b, e - b);
        if (last.startsWith(SignatureBytes)) {
            const QByteArrayView rest = last.sliced(SignatureBytes.size());
            const qsizetype bar = rest.indexOf('|');
            signatureLine.Present = true;
            signatureLine.Signer = bar < 0 ? rest : rest.first(bar);
            signatureLine.Digest = bar < 0 ? QByteArrayView() : rest.sliced(bar + 1);
            coveredEnd = b;
        }
    }
    coveredEnd = TrimmedEnd(data, coveredEnd);
    TPackageText text(data, coveredEnd);

    const TLine header = text.LineAt(0, coveredEnd);
    if (coveredEnd == 0 || text.View(header) != QByteArrayView(PackageHeaderLine.toUtf8()))
        return Stop(QStringLiteral("$MOD_BadFile"));
    TPackageContents contents;
    if (signatureLine.Present && !signatureLine.Signer.isEmpty())
        if (const std::optional<QString> signer = Utf8Text(signatureLine.Signer)) {
            const QString problem = ShownNameProblem(*signer, SignerWhat, PackageMaxSignerLength);
            if (!problem.isEmpty())
                return Refused(problem);
        }
    contents.Signature = JudgeSignature(QByteArrayView(data, coveredEnd), signatureLine, environment.TrustedKeys,
                                        contents.Signer);
    if (contents.Signature == TPackageSignature::Invalid) {
        // The key that signed may be one the configuration names but that was refused or left unread:
        // the box says so beside the refusal.
        TPackageReading reading = Stop(QStringLiteral("$MOD_SignatureInvalid"));
        if (!environment.RefusedKeys.isEmpty())
            reading.Error += QStringLiteral("\n\n") + environment.RefusedKeys.join(QLatin1Char('\n'));
        return reading;
    }

    TSection body{header.Next, coveredEnd, false};
    text.DropEmptyFirst(body);
    if (body.Begin >= body.End)
        return Stop(QStringLiteral("$MOD_BadFile"));
    if (const std::optional<QByteArrayView> name = text.TakeKey(body, "ExtName")) {
        const std::optional<QString> extName = Utf8Text(*name);
        if (!extName)
            return Stop(QStringLiteral("$MOD_BadFile"));
        if (!extName->isEmpty()) {
            const QString problem = ShownNameProblem(*extName, ExtNameWhat, PackageMaxExtNameLength);
            if (!problem.isEmpty())
                return Refused(problem);
        }
        contents.ExtName = *extName;
    }
    if (const std::optional<QByteArrayView> version = text.TakeKey(body, "MinReqVer")) {
        bool ok = false;
        contents.MinReqVer = QString::fromUtf8(*version).toLongLong(&ok);
        if (!ok)
            return Stop(QStringLiteral("$MOD_BadFile"));
    }

    // Sections are cut at the marker lines.
    std::vector<TSection> sections;
    qsizetype sectionBegin = body.Begin;
    for (qsizetype at = body.Begin; at < body.End;) {
        const TLine line = text.LineAt(at, body.End);
        at = line.Next;
        if (text.Removed(line) || text.View(line) != MarkerBytes)
            continue;
        sections.push_back({sectionBegin, line.Begin, true});
        sectionBegin = line.Next;
        if (sections.size() >= static_cast<size_t>(PackageMaxFiles))
            return Stop(QStringLiteral("$MOD_BadFile"));
    }
    sections.push_back({sectionBegin, body.End, false});
    const TPackagePlace place = PackagePlaceOf(environment.DataFolder);
    const TPackageFolderId program = PackageFolderIdOf(environment.ProgramFolder);

    // The main file: its lines as they stand, each ended by CR LF, with the extension's name put in front.
    TSection &main = sections.front();
    const std::optional<TDestination> mainDestination = TakeDestination(text, main);
    if (!mainDestination)
        return Stop(QStringLiteral("$MOD_BadFile"));
    TPlacing placing = PlaceFile(*mainDestination, place, environment, program);
    if (!placing.File)
        return TPackageReading{std::nullopt, placing.Error};
    // The name goes in front of the module's head: a main file without a head of its own gets one that
    // ends at a data line, so that the module reader still finds the header first after the head.
    QByteArray head;
    if (!contents.ExtName.isEmpty()) {
        bool ownHead = false;
        text.EachLine(main, [&](const TLine &line) {
            ownHead = QByteArrayView(PackageDataLine).compare(text.View(line), Qt::CaseInsensitive) == 0;
            return !ownHead;
        });
        head = "Ext_Name=" + contents.ExtName.toUtf8() + "\r\n";
        if (!ownHead)
            head += PackageDataLine + "\r\n";
    }
    qsizetype mainSize = head.size();
    text.EachLine(main, [&](const TLine &line) {
        mainSize += line.End - line.Begin + 2;
        return mainSize <= PackageFileMaxBytes;
    });
    if (mainSize > PackageFileMaxBytes)
        return Stop(QStringLiteral("$MOD_BadFile"));
    QByteArray &mainBytes = placing.File->Bytes;
    mainBytes.reserve(mainSize);
    mainBytes += head;
    text.EachLine(main, [&](const TLine &line) {
        mainBytes += text.View(line);
        mainBytes += CrLfBytes;
        return true;
    });
    contents.Files.push_back(std::move(*placing.File));

    // Further files: Base64 lines (empty ones add nothing), decoded strictly and within the size limit.
    for (size_t i = 1; i < sections.size(); ++i) {
        TSection &section = sections[i];
        const std::optional<TDestination> destination = TakeDestination(text, section);
        if (!destination)
            return Stop(QStringLiteral("$MOD_BadContent"));
        TPackageBase64Source source;
        source.Package = bytes;
        source.Begin = section.Begin;
        source.End = section.End;
        for (auto taken = text.Taken.lower_bound(section.Begin); taken != text.Taken.end() && *taken < section.End; ++taken)
            source.Skipped.push_back(*taken);
        // Checked and measured now, decoded again while it is written.
        const bool whole = DecodePackageBase64(source, [&source](QByteArrayView piece) {
            source.Size += piece.size();
            return source.Size <= PackageFileMaxBytes;
        });
        if (!whole)
            return Stop(QStringLiteral("$MOD_BadContent"));
        TPlacing further = PlaceFile(*destination, place, environment, program);
        if (!further.File)
            return TPackageReading{std::nullopt, further.Error};
        further.File->Base64 = std::move(source);
        contents.Files.push_back(std::move(*further.File));
    }

    std::set<QString> targets;
    for (const TPackageFile &file : contents.Files)
        if (!targets.insert(file.Path).second)
            return Stop(QStringLiteral("$MOD_BadContent"));
    TPackageReading reading;
    reading.Contents = std::move(contents);
    return reading;
}

QByteArray BuildPackage(const QString &extName, int64_t minReqVer, const TPackageSource &mainFile,
                        const std::vector<TPackageSource> &furtherFiles)
{
    using namespace PackageReaderImpl;
    QByteArray bytes = PackageHeaderLine.toUtf8() + "\r\n";
    if (!extName.isEmpty())
        bytes += "ExtName=" + extName.toUtf8() + "\r\n";
    if (minReqVer != 0)
        bytes += "MinReqVer=" + QByteArray::number(qlonglong(minReqVer)) + "\r\n";
    bytes += "InstallPath=" + mainFile.InstallPath.toUtf8() + "\r\n";
    bytes += "ModFileName=" + mainFile.ModFileName.toUtf8() + "\r\n";
    const TPackageText main(mainFile.Bytes.constData(), mainFile.Bytes.size());
    main.EachLine({0, mainFile.Bytes.size(), false}, [&](const TLine &line) {
        bytes += main.View(line);
        bytes += CrLfBytes;
        return true;
    });
    for (const TPackageSource &further : furtherFiles) {
        bytes += MarkerBytes;
        bytes += CrLfBytes;
        bytes += "InstallPath=" + further.InstallPath.toUtf8() + "\r\n";
        bytes += "ModFileName=" + further.ModFileName.toUtf8() + "\r\n";
        const QByteArray base64 = further.Bytes.toBase64();
        for (qsizetype at = 0; at < base64.size(); at += 76) {
            bytes += QByteArrayView(base64).sliced(at, std::min<qsizetype>(76, base64.size() - at));
            bytes += CrLfBytes;
        }
    }
    return bytes;
}

std::optional<QByteArray> SignPackage(const QByteArray &package, const QString &signer, const QByteArray &seed)
{
    const std::optional<QByteArray> signature = Ed25519Sign(seed, PackageSignedMessage(package, signer));
    if (!signature)
        return std::nullopt;
    QByteArray signedPackage = package;
    if (!signedPackage.isEmpty() && !signedPackage.endsWith('\n') && !signedPackage.endsWith('\r'))
        signedPackage += "\r\n";
    signedPackage += PackageSignaturePrefix.toUtf8() + signer.toUtf8() + '|' + signature->toBase64();
    signedPackage += "\r\n";
    return signedPackage;
}
