/** @file package_installer.cpp Installing a package: the trusted keys, the questions, the writing as one
 *  transaction and the result. Reading lives in package_reader.cpp, the transaction in package_journal.cpp. */
#include "simulation/packages/package_installer.h"

#include <algorithm>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "foundation/message_box.h"
#include "foundation/numbers.h"
#include "foundation/startup_state.h"
#include "foundation/system_routines.h"
#include "foundation/translation.h"
#include "platform/config.h"
#include "platform/paths.h"
#include "platform/signing.h"
#include "simulation/packages/package_journal.h"
#include "simulation/packages/package_places.h"

namespace PackageInstallerImpl {

const QString ProductTitle = QStringLiteral("Kavroplan");
const char *const BuiltInTrustedKeys[] = {nullptr}; // none until the project signs packages

void ShowError(const QString &text)
{
    ShowMessageEx(text, TMsgDlgType::mtError, mbOKOnly);
}

// A question with the installer's title; a question that warns has No as the button Return presses.
int Ask(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons, int iconIndex, bool warns)
{
    TMessageRequest request;
    request.Message = text;
    request.Type = type;
    request.Buttons = buttons;
    request.Caption = PackageInstallerTitle();
    request.IconIndex = iconIndex;
    if (warns)
        request.DefaultButton = TMsgDlgBtn::mbNo;
    return ShowMessageExWithCheckBox(request);
}

// The questions before installing; true when the user goes on. The signature's state comes first, where
// nothing from the package can push it out of sight; the names follow, quoted by the query texts.
bool AskUser(const TPackageContents &contents)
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
        const int answer = Ask(question, TMsgDlgType::mtConfirmation, mbYesNo, 0, false);
        return answer == mrYes || answer == mrOk;
    }
    const QString question = Translate(QStringLiteral("$MOD_SignatureMissing")) + QStringLiteral("\n\n") + query;
    const int answer = Ask(question, TMsgDlgType::mtWarning, mbYesNo, -1, true);
    if (answer != mrYes && answer != mrOk)
        return false;
    const QString warning = QStringLiteral(" ") + TranslateFormat(QStringLiteral("$MOD_SignatureWarning"),
                                                                  {QStringLiteral("\n"), QStringLiteral("\n\n")});
    return Ask(warning, TMsgDlgType::mtWarning, mbYesNoCancel, -1, true) == mrYes;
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

bool InstallExtensionPackage(const QString &fileName, const TPackageEnvironment &environment)
{
    using namespace PackageInstallerImpl;
    // What an interrupted installation left is put in order before anything is looked at.
    const QString earlier = RecoverPackageInstallation(environment);
    if (!earlier.isEmpty()) {
        ShowError(earlier);
        return false;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowError(file.errorString());
        return false;
    }
    if (file.size() > PackageMaxBytes) {
        ShowError(Translate(QStringLiteral("$MOD_BadFile")));
        return false;
    }
    // Reads what the file holds (a file grown since is cut one byte over the limit, which the reader refuses).
    QByteArray bytes = file.read(std::min<int64_t>(file.size(), PackageMaxBytes) + 1);
    if (file.error() != QFileDevice::NoError) {
        ShowError(file.errorString());
        return false;
    }
    file.close();

    const TPackageReading reading = ReadPackage(bytes, environment);
    // The files are decoded: the package's own bytes are not needed any more.
    bytes = QByteArray();
    if (!reading.Contents) {
        ShowError(reading.Error);
        return false;
    }
    const TPackageContents &contents = *reading.Contents;
    // Everything that can refuse the package is checked before the user is asked.
    if (contents.MinReqVer > PackageProgramVersion) {
        const QString pattern = Translate(QStringLiteral("$MOD_NewVerNeeded")) + QStringLiteral("\n\n") +
                                Translate(QStringLiteral("$MOD_GetNewVerFrom"));
        const QString shop = ConfigText(QStringLiteral("ShopUrl"), QStringLiteral("https://kavroplan.example/shop/"));
        ShowMessageEx(FormatDelphi(pattern, {ProductTitle, shop}), TMsgDlgType::mtError, mbOKOnly);
        return false;
    }
    if (!environment.RefusedKeys.isEmpty())
        ShowMessageEx(environment.RefusedKeys.join(QLatin1Char('\n')), TMsgDlgType::mtWarning, mbOKOnly, 0, 0,
                      PackageInstallerTitle());
    if (!AskUser(contents))
        return false;

    try {
        WritePackageFiles(contents.Files, environment);
    } catch (const std::exception &error) {
        const TPackageFile &main = contents.Files.front();
        const QString text =
            main.Exists ? TranslateFormat(QStringLiteral("$MOD_UpdateError"), {main.Location.back()})
                        : TranslateFormat(QStringLiteral("$MOD_InstallError"), {QFileInfo(fileName).fileName()});
        ShowError(text + QStringLiteral("\n\n(") + QString::fromLocal8Bit(error.what()) + QStringLiteral(")"));
        return false;
    }

    bool checked = false;
    MessageDlgWithCheckBox(PackageInstallerTitle(), ResultText(contents, environment), QString(), QString(), QString(),
                           TMsgDlgType::mtInformation, mbOKOnly, checked, 1);
    return true;
}

bool InstallExtensionPackage(const QString &fileName)
{
    return InstallExtensionPackage(fileName, ProgramPackageEnvironment());
}
