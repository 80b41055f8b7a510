/** @file package_installer.cpp Installing a package: the trusted keys, the questions, the writing as one
 *  transaction and the result. Reading lives in package_reader.cpp, the transaction in package_journal.cpp. */
#include "simulation/packages/package_installer.h"

#include <algorithm>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "foundation/numbers.h"
#include "foundation/startup_state.h"
#include "foundation/text_routines.h"
#include "foundation/translation.h"
#include "platform/config.h"
#include "platform/file_reading.h"
#include "platform/paths.h"
#include "platform/signing.h"
#include "simulation/packages/package_journal.h"
#include "simulation/packages/package_places.h"

namespace PackageInstallerImpl {

const QString ProductTitle = QStringLiteral("Kavroplan");
const char *const BuiltInTrustedKeys[] = {nullptr}; // none until the project signs packages

// A box that stops the installation.
TMessageRequest ErrorBox(const QString &text)
{
    TMessageRequest request;
    request.Message = text;
    request.Type = TMsgDlgType::mtError;
    return request;
}

// A question with the installer's title; a question that warns has No as the button Return presses.
int Ask(const TPackageAsk &ask, const QString &text, TMsgDlgType type, TMsgDlgButtons buttons, int iconIndex,
        bool warns)
{
    TMessageRequest request;
    request.Message = text;
    request.Type = type;
    request.Buttons = buttons;
    request.Caption = PackageInstallerTitle();
    request.IconIndex = iconIndex;
    if (warns)
        request.DefaultButton = TMsgDlgBtn::mbNo;
    return ask(request);
}

// The questions before installing; true when the user goes on. The signature's state has lines of its
// own before and after the names the package gives, so that nothing a name says can stand after it.
bool AskUser(const TPackageContents &contents, const TPackageAsk &ask)
{
    const TPackageFile &main = contents.Files.front();
    const bool update = main.Exists;
    QString query;
    if (!contents.ExtName.isEmpty())
        query = TranslateFormat(update ? QStringLiteral("$MOD_PackUpdateQuery") : QStringLiteral("$MOD_PackInstallQuery"),
                                {contents.ExtName, ProductTitle});
    else
        query = TranslateFormat(update ? QStringLiteral("$MOD_FileUpdateQuery") : QStringLiteral("$MOD_FileInstallQuery"),
                                {main.Location.back(), ProductTitle});
    const auto framed = [&query](const QString &state) { return state + QStringLiteral("\n\n") + query + QStringLiteral("\n\n") + state; };
    if (contents.Signature == TPackageSignature::Valid) {
        const QString question = framed(TranslateFormat(QStringLiteral("$MOD_SignatureOK"), {contents.Signer}));
        const int answer = Ask(ask, question, TMsgDlgType::mtConfirmation, mbYesNo, 0, false);
        return answer == mrYes || answer == mrOk;
    }
    const QString question = framed(Translate(QStringLiteral("$MOD_SignatureMissing")));
    const int answer = Ask(ask, question, TMsgDlgType::mtWarning, mbYesNo, -1, true);
    if (answer != mrYes && answer != mrOk)
        return false;
    const QString warning = QStringLiteral(" ") + TranslateFormat(QStringLiteral("$MOD_SignatureWarning"),
                                                                  {QStringLiteral("\n"), QStringLiteral("\n\n")});
    return Ask(ask, warning, TMsgDlgType::mtWarning, mbYesNoCancel, -1, true) == mrYes;
}

QString ResultText(const TPackageContents &contents, const TPackageEnvironment &environment)
{
    const bool update = contents.Files.front().Exists;
    QString text;
    if (!contents.ExtName.isEmpty())
        text = TranslateFormat(update ? QStringLiteral("$MOD_PackUpdated") : QStringLiteral("$MOD_PackInstalled"),
                               {contents.ExtName});
    else
        // The file the question named: the package's main file.
        text = TranslateFormat(update ? QStringLiteral("$MOD_FileUpdated") : QStringLiteral("$MOD_FileInstalled"),
                               {contents.Files.front().Location.back()});
    const auto count = static_cast<int64_t>(contents.Files.size());
    if (!contents.ExtName.isEmpty() && count > 1)
        text += QStringLiteral("\n\n") +
                TranslateFormat(update ? QStringLiteral("$MOD_UpdatedFilesCount") : QStringLiteral("$MOD_InstalledFilesCount"),
                                {count, ProductTitle});
    if (environment.AnotherCopyRuns)
        text += QStringLiteral("\n\n") + Translate(QStringLiteral("$MOD_RestartRequired"));
    return text;
}

} // namespace PackageInstallerImpl

QString PackageInstallerTitle()
{
    return QStringLiteral("Olph 2 Modules Manager");
}

TTrustedPackageKeys TrustedPackageKeys()
{
    TTrustedPackageKeys trusted;
    for (const char *key : PackageInstallerImpl::BuiltInTrustedKeys)
        if (key)
            trusted.Keys.append(QString::fromLatin1(key));
    const QString configured = ConfigText(QLatin1String(PackageTrustedKeysConfigKey), QString());
    static const QRegularExpression separators(QStringLiteral("[\\s,;]+"));
    const QStringList words = configured.split(separators, Qt::SkipEmptyParts);
    // Every package is checked against every key: a long list would make each installation wait.
    const qsizetype read = std::min<qsizetype>(words.size(), PackageMaxTrustedKeys);
    for (qsizetype number = 1; number <= read; ++number) {
        const QString &word = words.at(number - 1);
        const std::optional<QByteArray> key = PackageCanonicalBase64(word.toUtf8());
        QString problem;
        if (!key || key->size() != Ed25519PublicKeySize)
            problem = QStringLiteral("not the canonical Base64 form of 32 bytes");
        else
            problem = Ed25519PublicKeyProblem(*key);
        if (problem.isEmpty())
            trusted.Keys.append(word);
        else
            trusted.Refused.append(QStringLiteral("Key %1 of %2 in kavroplan.conf (\"%3\") is refused: %4.")
                                       .arg(number)
                                       .arg(QLatin1String(PackageTrustedKeysConfigKey), ShownFileText(word, 60), problem));
    }
    if (words.size() == read + 1)
        trusted.Refused.append(QStringLiteral("Key %1 of %2 in kavroplan.conf was left unread: at most %3 keys are read.")
                                   .arg(read + 1)
                                   .arg(QLatin1String(PackageTrustedKeysConfigKey))
                                   .arg(PackageMaxTrustedKeys));
    else if (words.size() > read)
        trusted.Refused.append(QStringLiteral("Keys %1 to %2 of %3 in kavroplan.conf were left unread: at most %4 keys are read.")
                                   .arg(read + 1)
                                   .arg(words.size())
                                   .arg(QLatin1String(PackageTrustedKeysConfigKey))
                                   .arg(PackageMaxTrustedKeys));
    return trusted;
}

TPackageEnvironment ProgramPackageEnvironment()
{
    TPackageEnvironment environment;
    environment.DataFolder = DataFolder();
    environment.ProgramFolder = ProgramFolder();
    TTrustedPackageKeys trusted = TrustedPackageKeys();
    environment.TrustedKeys = std::move(trusted.Keys);
    environment.RefusedKeys = std::move(trusted.Refused);
    environment.AnotherCopyRuns = AnotherInstanceRunning;
    return environment;
}

TPackageInstallation InstallPackageFile(const QString &fileName, const TPackageEnvironment &environment,
                                        const TPackageAsk &ask)
{
    using namespace PackageInstallerImpl;
    const auto stop = [](const QString &text) { return TPackageInstallation{false, ErrorBox(text)}; };
    // What an interrupted installation left is put in order before anything is looked at.
    const QString earlier = RecoverPackageInstallation(environment);
    if (!earlier.isEmpty())
        return stop(earlier);
    // Only a regular file is read, opened without waiting: a pipe or a device named like a package is
    // refused at once.
    const QFileInfo info(fileName);
    if (info.isFile() && info.size() > PackageMaxBytes)
        return stop(Translate(QStringLiteral("$MOD_BadFile")));
    TFileReadResult read = ReadRegularFile(fileName, PackageMaxBytes);
    if (!read.Ok())
        return stop(TranslateFormat(QStringLiteral("$MOD_InstallError"), {ShownFileText(info.fileName())}) +
                    QStringLiteral("\n\n(") + read.Error + QStringLiteral(")"));
    QByteArray bytes = std::move(read.Bytes);

    const TPackageReading reading = ReadPackage(bytes, environment);
    // The files are decoded: the package's own bytes are not needed any more.
    bytes = QByteArray();
    if (!reading.Contents)
        return stop(reading.Error);
    const TPackageContents &contents = *reading.Contents;
    // Everything that can refuse the package is checked before the user is asked.
    if (contents.MinReqVer > PackageProgramVersion) {
        const QString pattern = Translate(QStringLiteral("$MOD_NewVerNeeded")) + QStringLiteral("\n\n") +
                                Translate(QStringLiteral("$MOD_GetNewVerFrom"));
        const QString shop = ConfigText(QStringLiteral("ShopUrl"), QStringLiteral("https://kavroplan.example/shop/"));
        return stop(FormatDelphi(pattern, {ProductTitle, shop}));
    }
    if (!environment.RefusedKeys.isEmpty()) {
        TMessageRequest refused;
        refused.Message = environment.RefusedKeys.join(QLatin1Char('\n'));
        refused.Type = TMsgDlgType::mtWarning;
        refused.Caption = PackageInstallerTitle();
        ask(refused);
    }
    if (!AskUser(contents, ask))
        return {};

    // Once every file is in place the package is installed, even when what the installation left
    // beside the files could not all be removed: the result says so, and the next start removes it.
    QString unfinished;
    try {
        unfinished = WritePackageFiles(contents.Files, environment);
    } catch (const std::exception &error) {
        const TPackageFile &main = contents.Files.front();
        const QString text =
            main.Exists ? TranslateFormat(QStringLiteral("$MOD_UpdateError"), {main.Location.back()})
                        : TranslateFormat(QStringLiteral("$MOD_InstallError"), {ShownFileText(info.fileName())});
        return stop(text + QStringLiteral("\n\n(") + QString::fromLocal8Bit(error.what()) + QStringLiteral(")"));
    }

    TMessageRequest result;
    result.Message = ResultText(contents, environment);
    if (!unfinished.isEmpty())
        result.Message += QStringLiteral("\n\nWhat the installation left beside the files is removed at the next start:\n") +
                          unfinished;
    result.Caption = PackageInstallerTitle();
    result.IconIndex = 1;
    return {true, result};
}
