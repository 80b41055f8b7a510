/** @file package_installer.cpp Installing a package: the trusted keys, the questions, the writing as one
 *  transaction and the result. Reading lives in package_reader.cpp, the transaction in package_journal.cpp. */
#include "simulation/packages/package_installer.h"

#include <algorithm>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "foundation/numbers.h"
#include "foundation/startup_state.h"
#include "foundation/translation.h"
#include "platform/config.h"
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

// The questions before installing; true when the user goes on. The signature's state comes first, where
// nothing from the package can push it out of sight; the names follow, quoted by the query texts.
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
    if (contents.Signature == TPackageSignature::Valid) {
        const QString question = TranslateFormat(QStringLiteral("$MOD_SignatureOK"), {contents.Signer}) +
                                 QStringLiteral("\n\n") + query;
        const int answer = Ask(ask, question, TMsgDlgType::mtConfirmation, mbYesNo, 0, false);
        return answer == mrYes || answer == mrOk;
    }
    const QString question = Translate(QStringLiteral("$MOD_SignatureMissing")) + QStringLiteral("\n\n") + query;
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
        text = TranslateFormat(update ? QStringLiteral("$MOD_FileUpdated") : QStringLiteral("$MOD_FileInstalled"),
                               {contents.Files.back().ModFileName});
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
    int number = 0;
    for (const QString &word : configured.split(separators, Qt::SkipEmptyParts)) {
        ++number;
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
                                       .arg(QLatin1String(PackageTrustedKeysConfigKey), word.left(60), problem));
    }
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
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return stop(file.errorString());
    if (file.size() > PackageMaxBytes)
        return stop(Translate(QStringLiteral("$MOD_BadFile")));
    // Reads what the file holds (a file grown since is cut one byte over the limit, which the reader refuses).
    QByteArray bytes = file.read(std::min<int64_t>(file.size(), PackageMaxBytes) + 1);
    if (file.error() != QFileDevice::NoError)
        return stop(file.errorString());
    file.close();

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

    try {
        WritePackageFiles(contents.Files, environment);
    } catch (const std::exception &error) {
        const TPackageFile &main = contents.Files.front();
        const QString text =
            main.Exists ? TranslateFormat(QStringLiteral("$MOD_UpdateError"), {main.Location.back()})
                        : TranslateFormat(QStringLiteral("$MOD_InstallError"), {QFileInfo(fileName).fileName()});
        return stop(text + QStringLiteral("\n\n(") + QString::fromLocal8Bit(error.what()) + QStringLiteral(")"));
    }

    TMessageRequest result;
    result.Message = ResultText(contents, environment);
    result.Caption = PackageInstallerTitle();
    result.IconIndex = 1;
    return {true, result};
}
