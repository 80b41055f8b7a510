// The extension package installer: hostile packages change nothing anywhere and say why; good packages
// install after the right questions, all files or none.
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "foundation/message_box.h"
#include "foundation/numbers.h"
#include "foundation/translation.h"
#include "platform/config.h"
#include "platform/crypto.h"
#include "platform/signing.h"
#include "simulation/module_file.h"
#include "simulation/packages/package_installer.h"
#include "tests/scripted_message_box.h"
#include "tests/simulation/package_fixture.h"

namespace PackageInstallerTest {

// ---- hostile packages --------------------------------------------------------------------------------

struct THostileCase {
    const char *Name;
    // Called inside the loop, after the home folder has been rebuilt and Prepare has run. It gets
    // the fixture so that a case can name folders such as Decoy or put files in place before the
    // listing is taken.
    std::function<QByteArray(TInstallerTest &)> Package;
    QString Message; // the text the error box shows, or a start of it
    // Sets the scene for one case: a link, a changed program folder or a failing step. It runs
    // before the first listing, so what it creates counts as the state that must be kept. Empty by
    // default, so the loop tests it before the call.
    std::function<void(TInstallerTest &)> Prepare = {};
};

// Each case gets a rebuilt home folder, lists it, tries the installation and lists it again; the
// two listings must be equal and the last box must be an error with the expected text. SetUp makes
// Yes the default answer, so a refusal comes from the installer and not from an answer in a box.
TEST_F(TInstallerTest, AHostilePackageChangesNothingAndSaysWhy)
{
    const QString destination = Translate(QStringLiteral("$MOD_BadDestination"));
    const QString badFile = Translate(QStringLiteral("$MOD_BadFile"));
    const QString badContent = Translate(QStringLiteral("$MOD_BadContent"));
    const QString invalid = Translate(QStringLiteral("$MOD_SignatureInvalid"));
    // The two failing-write cases stop at the third file, yet the expected text names trains.ext,
    // the package's main file.
    const QString writeError = TranslateFormat(QStringLiteral("$MOD_UpdateError"), {QStringLiteral("trains.ext")});
    // ASSERT_TRUE can stand here because the lambda returns nothing; a failure leaves the lambda,
    // not the test around it.
    const auto link = [](const QString &target, const QString &path) {
        ASSERT_TRUE(QFile::link(target, path)) << path.toStdString();
    };
    // Builds a Prepare function that makes one kind of step fail. FileIndex counts from 0, so
    // index 2 is the third file, and two files have already passed that step when the exception
    // comes. The hook copies the step kind because it is called long after this function has
    // returned.
    const auto failAtThird = [](TPackageWriteStep failing) {
        return [failing](TInstallerTest &test) {
            test.Environment.StepHook = [failing](const TPackageStep &step) {
                if (step.Kind == failing && step.FileIndex == 2)
                    throw std::runtime_error("disk full");
            };
        };
    };
    // Serves as a Package function but also writes the old files. That works because the loop
    // takes its first listing after the package is built, so the old files belong to the state
    // that must come back.
    const auto fourFiles = [](TInstallerTest &test) {
        // Two of the four replace files that are there already.
        Write(test.Ext + QStringLiteral("trains.ext"), "old module");
        // EXPECT_TRUE and not ASSERT_TRUE, because this lambda returns a value and a fatal
        // assertion needs a function without one.
        EXPECT_TRUE(QDir().mkpath(test.Ext + QStringLiteral("Pyxo")));
        // The old file is empty on purpose: after the failure it must be there again with no
        // content, which Listing tells apart from a file that is missing.
        Write(test.Ext + QStringLiteral("Pyxo/a.bin"), "");
        return Plain(Main(), {Further(QStringLiteral("%AppName%ext\\Pyxo\\"), QStringLiteral("a.bin"), "new a"),
                              Further(QStringLiteral("%AppName%lib\\"), QStringLiteral("b.lib"), "new b"),
                              Further(QStringLiteral("%AppName%\\Sounds\\"), QStringLiteral("c.wav"), "new c")});
    };
    // The packages are built when their case runs, not with the table. Where the bytes are altered
    // decides which check answers: \"bad Base64\" is changed before signing, so its signature fits
    // and the content is what is refused, while \"a signature of other text\" is changed after
    // signing. \"a changed header\" is also changed after signing but expects the bad file text,
    // so the header is judged before the signature.
    const std::vector<THostileCase> cases = {
        {"'..' in the destination", [](auto &) { return Plain(Main(QStringLiteral("%AppName%ext\\..\\decoy\\"))); }, destination},
        {"'..\\' in the file name", [](auto &) { return Plain(Main(QStringLiteral("%AppName%ext\\"), QStringLiteral("..\\..\\decoy\\x.ext"))); }, destination},
        {"'..' in the file name", [](auto &) { return Plain(Main(QStringLiteral("%AppName%ext\\"), QStringLiteral("../x.ext"))); }, destination},
        {"'..' in a further file",
         [](auto &) { return Plain(Main(), {Further(QStringLiteral("%AppName%lib\\..\\"), QStringLiteral("x.bin"), "x")}); },
         destination},
        {"an absolute destination", [](TInstallerTest &t) { return Plain(Main(t.Decoy)); }, destination},
        {"an absolute file name", [](TInstallerTest &t) { return Plain(Main(QStringLiteral("%AppName%ext\\"), t.Decoy + QStringLiteral("x"))); }, destination},
        {"no %AppName%", [](auto &) { return Plain(Main(QStringLiteral("ext\\"))); }, destination},
        {"%AppName% not first", [](auto &) { return Plain(Main(QStringLiteral("x%AppName%ext\\"))); }, destination},
        {"another sibling", [](auto &) { return Plain(Main(QStringLiteral("%AppName%decoy\\"))); }, destination},
        {"the program folder", [](auto &) { return Plain(Main()); }, destination,
         [](TInstallerTest &t) { t.Environment.ProgramFolder = t.Ext; }},
        {"a folder link on the way", [](auto &) { return Plain(Main(QStringLiteral("%AppName%ext\\Pyxo\\"))); }, destination,
         [link](TInstallerTest &t) { link(t.Decoy, t.Ext + QStringLiteral("Pyxo")); }},
        {"a link as the target", [](auto &) { return Plain(Main()); }, destination,
         [link](TInstallerTest &t) { link(t.Decoy + QStringLiteral("secret.txt"), t.Ext + QStringLiteral("trains.ext")); }},
        {"a target with another hard link", [](auto &) { return Plain(Main()); }, destination,
         [](TInstallerTest &t) {
             // The target and the decoy become two names of one file with a link count of 2.
             // Listing records content and link count, so writing through the name or replacing it
             // would both show up as a difference.
             ASSERT_EQ(::link(QFile::encodeName(t.Decoy + QStringLiteral("secret.txt")).constData(),
                              QFile::encodeName(t.Ext + QStringLiteral("trains.ext")).constData()), 0);
         }},
        {"a file directly in the data folder", [](auto &) { return Plain(Main(QStringLiteral("%AppName%\\"), QStringLiteral("kavroplan.conf"))); }, destination},
        {"a control character in a name", [](auto &) { return Plain(Main(QStringLiteral("%AppName%ext\\"), QStringLiteral("tr\x01" "ains.ext"))); }, destination},
        {"a package too large", [](auto &) { return Plain(Main()) + QByteArray(PackageMaxBytes, 'A'); }, badFile},
        {"a file too large",
         [](auto &) { return Plain(Main(), {Further(QStringLiteral("%AppName%ext\\"), QStringLiteral("big.bin"), QByteArray(PackageFileMaxBytes + 1, 'x'))}); },
         badContent},
        {"too many files",
         [](auto &) {
             // One more than the limit: the loop adds PackageMaxFiles further files and the main
             // file comes on top. The names differ by number, so the count is the reason for the
             // refusal and not two files with one target.
             std::vector<TPackageSource> further;
             for (int i = 0; i < PackageMaxFiles; ++i)
                 further.push_back(Further(QStringLiteral("%AppName%ext\\"), QStringLiteral("f%1.bin").arg(i), "x"));
             return Plain(Main(), further);
         },
         badFile},
        {"bad Base64",
         [](auto &) { return Signed(Replaced(BuildPackage(QStringLiteral("Trains"), 0, Main(), {Further(QStringLiteral("%AppName%ext\\"), QStringLiteral("a.bin"), "abcdef")}), "YWJjZGVm", "YWJj ZGVm")); },
         badContent},
        {"two files with one target",
         [](auto &) { return Plain(Main(), {Further(QStringLiteral("%APPNAME%ext\\"), QStringLiteral("trains.ext"), "x")}); }, badContent},
        {"an untrusted key", [](auto &) { return Signed(BuildPackage({}, 0, Main(), {}), QStringLiteral("Kavro Works"), MakeEd25519KeyPair().Seed); }, invalid},
        {"a signature of other text", [](auto &) { return Replaced(Plain(Main()), "ModID=1001", "ModID=1002"); }, invalid},
        {"a changed header", [](auto &) { return Replaced(Plain(Main()), "# Kavroplan Extension", "#  Kavroplan Extension"); }, badFile},
        {"an empty signer", [](auto &) { return Signed(BuildPackage({}, 0, Main(), {}), QString()); }, invalid},
        {"a write failing at the third of four files", fourFiles, writeError, failAtThird(TPackageWriteStep::Stage)},
        {"a replacement failing at the third of four files", fourFiles, writeError, failAtThird(TPackageWriteStep::Place)},
    };
    for (const THostileCase &hostile : cases) {
        SCOPED_TRACE(hostile.Name);
        // The framework has called SetUp once before the test body, so each round closes that
        // state and later sets up a new one. Root itself stays, and with it the paths the cases
        // use.
        TearDown();
        Box.Shown.clear();
        // SetUp does not touch the hook, so one left by an earlier case would go on throwing in
        // the cases after it.
        Environment.StepHook = {};
        Environment.ProgramFolder = Root.path() + QStringLiteral("/program/");
        // SetUp only adds folders and files; without this removal, links and old files from the
        // case before would still be there.
        QDir(Home).removeRecursively();
        SetUp();
        if (hostile.Prepare)
            hostile.Prepare(*this);
        const QByteArray package = hostile.Package(*this);
        // Taken after both Prepare and Package, since either may write files. The package file
        // itself lies in Root, beside the home folder, so writing it does not alter the listing.
        const std::map<QString, QString> before = Listing();
        EXPECT_FALSE(Install(package));
        EXPECT_EQ(Listing(), before);
        // Fatal, because the next lines read the last box and there would be none.
        ASSERT_FALSE(Box.Shown.empty());
        EXPECT_EQ(Box.Shown.back().Type, TMsgDlgType::mtError);
        // Compared as a start, since the installer may add details after the translated text.
        EXPECT_TRUE(Box.LastMessage().startsWith(hostile.Message)) << Box.LastMessage().toStdString();
    }
}

// ---- signatures --------------------------------------------------------------------------------------

TEST_F(TInstallerTest, WhatTheSignatureCovers)
{
    // Takes one signed package apart into the covered text and its signature line, then puts the
    // parts together in changed forms. This shows which changes the signature tolerates, which
    // make it invalid and which make the package count as unsigned.
    const QByteArray good = Plain(Main());
    // The last occurrence, so that the body holds everything before the final signature line. The
    // body still ends in its own CR LF, which is why cases below cut two characters before they
    // add to the last line.
    const qsizetype signatureLine = good.lastIndexOf("# Signature=");
    const QByteArray body = good.left(signatureLine);
    const QByteArray line = good.mid(signatureLine);
    struct TCase {
        const char *Name;
        QByteArray Package;
        TPackageSignature Expected;
    };
    // Line ends, blanks at the end of a line and empty lines before the signature line do not
    // count; a blank inside a line does. The signature line must be the very last, or the package
    // counts as unsigned. AAAA decodes to 3 bytes where an Ed25519 signature has 64. In the last
    // case \"Ka\" moves from the signer to the text: simply joined, text and signer would give the
    // same bytes as before, so the signed data must keep the two apart.
    const std::vector<TCase> cases = {
        {"as signed", good, TPackageSignature::Valid},
        {"empty lines before the signature line", body + "\r\n\r\n" + line, TPackageSignature::Valid},
        {"blanks at the end of the last covered line", body.chopped(2) + "  \t\r\n" + line, TPackageSignature::Valid},
        {"LF line ends", QByteArray(good).replace("\r\n", "\n"), TPackageSignature::Valid},
        {"an empty line after the signature line", good + "\r\n", TPackageSignature::Missing},
        {"no signature line", body, TPackageSignature::Missing},
        {"an empty name and signature", body + "# Signature=|\r\n", TPackageSignature::Missing},
        {"a signature of the wrong length", body + "# Signature=Kavro Works|AAAA\r\n", TPackageSignature::Invalid},
        {"a changed signer", Replaced(good, "Signature=Kavro Works", "Signature=Kavro Work"), TPackageSignature::Invalid},
        {"a blank inside a line", Replaced(good, "ModName=Trains", "ModName= Trains"), TPackageSignature::Invalid},
        {"letters moved from the name to the last line",
         body.chopped(2) + "Ka\r\n" + Replaced(line, "Signature=Kavro Works", "Signature=vro Works"),
         TPackageSignature::Invalid},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const TPackageReading reading = ReadPackage(c.Package, Environment);
        // An invalid signature yields no contents at all, only the error. A missing one still
        // yields contents, because an unsigned package may be installed after a warning.
        if (c.Expected == TPackageSignature::Invalid) {
            EXPECT_FALSE(reading.Contents.has_value());
            EXPECT_EQ(reading.Error, Translate(QStringLiteral("$MOD_SignatureInvalid")));
            continue;
        }
        ASSERT_TRUE(reading.Contents.has_value()) << reading.Error.toStdString();
        EXPECT_EQ(reading.Contents->Signature, c.Expected);
        if (c.Expected == TPackageSignature::Valid) {
            EXPECT_EQ(reading.Contents->Signer, QStringLiteral("Kavro Works"));
        }
    }
}

// Goes the whole way from the line in the configuration file to an accepted package: the key is
// read, handed to the environment and used to check a signature made with its seed.
TEST_F(TInstallerTest, AKeyNamedInTheConfigurationIsTrusted)
{
    const QString conf = ConfigFilePath();
    ASSERT_FALSE(conf.isEmpty());
    // The test writes to the configuration file the program itself reads, so the earlier content
    // is kept here and put back straight after the keys are read, before an assertion can end the
    // test.
    const QByteArray kept = QFile::exists(conf) ? Read(conf) : QByteArray();
    const TEd25519KeyPair other = MakeEd25519KeyPair();
    Write(conf, "PackageTrustedKeys=" + Base64OfBuffer(other.PublicKey).toUtf8() + ", not-a-key\n");
    const TTrustedPackageKeys trusted = TrustedPackageKeys();
    if (kept.isEmpty())
        QFile::remove(conf);
    else
        Write(conf, kept);
    EXPECT_EQ(trusted.Keys, QStringList{Base64OfBuffer(other.PublicKey)});
    ASSERT_EQ(trusted.Refused.size(), 1);
    // A refused key is named by its place in the list, counted from 1: the good key is key 1, so
    // \"not-a-key\" is key 2.
    EXPECT_TRUE(trusted.Refused.front().startsWith(QStringLiteral("Key 2 of PackageTrustedKeys"))) << trusted.Refused.front().toStdString();
    // Replaces the fixture's own trusted key, so only the key from the configuration can make this
    // signature valid.
    Environment.TrustedKeys = trusted.Keys;
    ASSERT_TRUE(Install(Signed(BuildPackage(QStringLiteral("Trains"), 0, Main(), {}), QStringLiteral("Other"), other.Seed)));
    // One question and the result. An unsigned package would bring a second question and so three
    // boxes.
    ASSERT_EQ(Box.Shown.size(), 2u);
    EXPECT_EQ(Box.Shown.front().Type, TMsgDlgType::mtConfirmation);
    EXPECT_TRUE(Box.Shown.front().Message.startsWith(TranslateFormat(QStringLiteral("$MOD_SignatureOK"), {QStringLiteral("Other")})));
}

// Checks two rules at once: how many keys are read at most, and that a refused key is shown
// without the characters that could break up the message.
TEST_F(TInstallerTest, TrustedKeysAreBoundedAndARefusedKeyIsShownClean)
{
    const QString conf = ConfigFilePath();
    ASSERT_FALSE(conf.isEmpty());
    const QByteArray kept = QFile::exists(conf) ? Read(conf) : QByteArray();
    const QByteArray key = Base64OfBuffer(MakeEd25519KeyPair().PublicKey).toUtf8();
    // Every installation checks the package against each key: a list of 1,400 is cut, and says so.
    QByteArray line = "PackageTrustedKeys=bad\x01\xe2\x80\xa8key";
    // Starts at 1 because the bad key already is the first entry; the list then holds 1400.
    for (int i = 1; i < 1400; ++i)
        line += " " + key;
    Write(conf, line + "\n");
    const TTrustedPackageKeys trusted = TrustedPackageKeys();
    if (kept.isEmpty())
        QFile::remove(conf);
    else
        Write(conf, kept);
    // The refused key uses up one of the places that are read, so one good key fewer than the
    // limit gets through.
    EXPECT_EQ(trusted.Keys.size(), PackageMaxTrustedKeys - 1);
    // One entry for the bad key and a single one for the whole unread rest, not one for each
    // unread key.
    ASSERT_EQ(trusted.Refused.size(), 2);
    EXPECT_EQ(trusted.Refused.front(), QStringLiteral("Key 1 of PackageTrustedKeys in kavroplan.conf (\"bad??key\") is refused: "
                                                      "not the canonical Base64 form of 32 bytes."));
    EXPECT_EQ(trusted.Refused.back(),
              QStringLiteral("Keys %1 to 1400 of PackageTrustedKeys in kavroplan.conf were left unread: at most %2 keys are read.")
                  .arg(PackageMaxTrustedKeys + 1)
                  .arg(PackageMaxTrustedKeys));
}

TEST_F(TInstallerTest, APackageSignedByAKeyLeftUnreadSaysTheKeysWereLeftUnread)
{
    const QString conf = ConfigFilePath();
    ASSERT_FALSE(conf.isEmpty());
    const QByteArray kept = QFile::exists(conf) ? Read(conf) : QByteArray();
    const TEd25519KeyPair signer = MakeEd25519KeyPair();
    // The signer's key comes after the most keys that are read.
    QByteArray line = "PackageTrustedKeys=";
    const QByteArray key = Base64OfBuffer(MakeEd25519KeyPair().PublicKey).toUtf8();
    // Fills every place that is read with a good key, so the signer's key lands at exactly one
    // past the limit.
    for (int i = 0; i < PackageMaxTrustedKeys; ++i)
        line += key + " ";
    line += Base64OfBuffer(signer.PublicKey).toUtf8();
    Write(conf, line + "\n");
    const TTrustedPackageKeys trusted = TrustedPackageKeys();
    if (kept.isEmpty())
        QFile::remove(conf);
    else
        Write(conf, kept);
    Environment.TrustedKeys = trusted.Keys;
    // The installer can explain the failure only if it gets the refused entries too; it adds them
    // below the text about the invalid signature.
    Environment.RefusedKeys = trusted.Refused;
    const std::map<QString, QString> before = Listing();
    EXPECT_FALSE(Install(Signed(BuildPackage(QStringLiteral("Trains"), 0, Main(), {}), QStringLiteral("Other"), signer.Seed)));
    // A single box: the invalid signature ends the installation before a question is asked.
    ASSERT_EQ(Box.Shown.size(), 1u);
    // Just one key is left over, so the text uses the singular with one number, where the longer
    // list in the test before gives a range.
    EXPECT_EQ(Box.LastMessage(),
              Translate(QStringLiteral("$MOD_SignatureInvalid")) + QStringLiteral("\n\n") +
                  QStringLiteral("Key %1 of PackageTrustedKeys in kavroplan.conf was left unread: at most %2 keys are read.")
                      .arg(PackageMaxTrustedKeys + 1)
                      .arg(PackageMaxTrustedKeys));
    EXPECT_EQ(Listing(), before);
}

// ---- installing --------------------------------------------------------------------------------------

TEST_F(TInstallerTest, ASignedPackageInstallsAfterOneQuestionAndAnUpdateSaysSo)
{
    // The length is given because the bytes contain zeros; without it the array would end after
    // \"RIFF\". The byte FF is not valid UTF-8, so a detour through text would change the file.
    const QByteArray wave = QByteArray("RIFF\0\0\xff\x01", 8);
    // Three files in three folders, of which Pyxo does not exist yet. The placeholder is written
    // once in small letters, which must work as well.
    const QByteArray package = Plain(Main(), {Further(QStringLiteral("%AppName%ext\\Pyxo\\"), QStringLiteral("horn.wav"), wave),
                                             Further(QStringLiteral("%appname%lib\\"), QStringLiteral("Trains.lib"), "library")});
    const std::map<QString, QString> before = Listing();
    ASSERT_TRUE(Install(package));
    ASSERT_EQ(Box.Shown.size(), 2u);
    const TMessageRequest &question = Box.Shown.at(0);
    EXPECT_EQ(question.Type, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(question.Buttons, mbYesNo);
    EXPECT_EQ(question.IconIndex, 0);
    EXPECT_EQ(question.Caption, PackageInstallerTitle());
    // The signature's state stands on lines of its own before and after the names the package gives.
    const QString signedBy = TranslateFormat(QStringLiteral("$MOD_SignatureOK"), {QStringLiteral("Kavro Works")});
    // Compared as a whole, so a missing or an added paragraph fails too.
    EXPECT_EQ(question.Message, signedBy + QStringLiteral("\n\n") +
                                    TranslateFormat(QStringLiteral("$MOD_PackInstallQuery"), {QStringLiteral("Trains"), QStringLiteral("Kavroplan")}) +
                                    QStringLiteral("\n\n") + signedBy);
    const TMessageRequest &result = Box.Shown.at(1);
    EXPECT_EQ(result.Type, TMsgDlgType::mtInformation);
    EXPECT_EQ(result.IconIndex, 1);
    EXPECT_EQ(result.Message, TranslateFormat(QStringLiteral("$MOD_PackInstalled"), {QStringLiteral("Trains")}) + QStringLiteral("\n\n") +
                                  TranslateFormat(QStringLiteral("$MOD_InstalledFilesCount"), {int64_t(3), QStringLiteral("Kavroplan")}));
    EXPECT_EQ(Read(Ext + QStringLiteral("trains.ext")), "Ext_Name=Trains\r\n<--DATA-->\r\n" + ModuleText.toUtf8());
    EXPECT_EQ(Read(Ext + QStringLiteral("Pyxo/horn.wav")), wave);
    EXPECT_EQ(Read(Lib + QStringLiteral("Trains.lib")), "library");
    // Only the three files and the new folder appear, each file 0644, nothing staged is left.
    std::map<QString, QString> after = Listing();
    // Three files and the folder Pyxo make four new entries. A staged file or a journal left in
    // the home folder would make the number larger.
    EXPECT_EQ(after.size(), before.size() + 4);
    for (const auto &[path, what] : after)
        if (!before.count(path) && what != QStringLiteral("folder")) {
            // Listing writes this ending for regular files only, so a link or a special file would
            // fail here. A link count of 1 also shows that no second name of the file remains.
            EXPECT_TRUE(what.endsWith(QStringLiteral(" links 1 mode 644"))) << path.toStdString();
        }

    // The same package again, now over its own files: the texts must speak of an update, and the
    // folders must end up exactly as after the first time.
    Box.Shown.clear();
    ASSERT_TRUE(Install(package));
    ASSERT_EQ(Box.Shown.size(), 2u);
    EXPECT_TRUE(Box.Shown.at(0).Message.endsWith(TranslateFormat(QStringLiteral("$MOD_PackUpdateQuery"), {QStringLiteral("Trains"), QStringLiteral("Kavroplan")})));
    EXPECT_EQ(Box.Shown.at(1).Message, TranslateFormat(QStringLiteral("$MOD_PackUpdated"), {QStringLiteral("Trains")}) + QStringLiteral("\n\n") +
                                           TranslateFormat(QStringLiteral("$MOD_UpdatedFilesCount"), {int64_t(3), QStringLiteral("Kavroplan")}));
    EXPECT_EQ(Listing(), after);
}

// The extension's name goes in front of the module; a module with a head of its own keeps it, and the
// module reader finds the header after it either way.
TEST_F(TInstallerTest, AnInstalledModulePassesTheModuleReader)
{
    struct TCase {
        const char *Name;
        QByteArray Head;      ///< what the package's main file holds before the module
        QByteArray Installed; ///< what the installed file holds before the module
    };
    // The Ext_Name line is put first in every case. The data line is added only where the package
    // brings none, and one in small letters counts as present, so the second and third cases do
    // not get another.
    const TCase cases[] = {
        {"no head", "", "Ext_Name=Trains\r\n<--DATA-->\r\n"},
        {"a head of its own", "Read me first.\r\n<--DATA-->\r\n",
         "Ext_Name=Trains\r\nRead me first.\r\n<--DATA-->\r\n"},
        {"a data line in small letters", "Notes\r\n<--data-->\r\n", "Ext_Name=Trains\r\nNotes\r\n<--data-->\r\n"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TPackageSource main = Main();
        main.Bytes = c.Head + ModuleText.toUtf8();
        // The file of the case before is still there, so from the second case on this is an
        // update. SetUp's default answer Yes covers its question.
        ASSERT_TRUE(Install(Plain(main)));
        EXPECT_EQ(Read(Ext + QStringLiteral("trains.ext")), c.Installed + ModuleText.toUtf8());
        // Reads the installed file through the module reader's own steps: the lines first, then
        // the header found in them.
        const std::optional<QStringList> lines = ReadModuleLines(Ext + QStringLiteral("trains.ext"));
        ASSERT_TRUE(lines.has_value());
        const std::optional<TModuleHeader> header = CheckModule(TModuleText(*lines));
        ASSERT_TRUE(header.has_value());
        EXPECT_EQ(header->Kind, ModuleKindTrainRunning);
        // The caption comes from the ModMenuName line and not from ModName, which is \"Trains\".
        EXPECT_EQ(header->Caption, QStringLiteral("Run trains"));
    }
}

TEST_F(TInstallerTest, AnUnsignedPackageNeedsYesTwice)
{
    // Built without an extension name, so the question and the result name the file trains.ext
    // instead.
    const QByteArray unsignedPackage = BuildPackage({}, 0, Main(), {});
    struct TCase {
        const char *Name;
        QByteArray Package;
        // Given to the scripted box in order, one for each question the case expects.
        std::vector<int> Answers;
        bool Installs;
    };
    const std::vector<TCase> cases = {
        {"yes twice", unsignedPackage, {mrYes, mrYes}, true},
        {"an empty line after the signature line", Signed(unsignedPackage) + "\r\n", {mrYes, mrYes}, true},
        {"no to the first question", unsignedPackage, {mrNo}, false},
        {"cancel at the warning", unsignedPackage, {mrYes, mrCancel}, false},
        {"no at the warning", unsignedPackage, {mrYes, mrNo}, false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // Without this, a case after a successful one would find the file in place and be asked
        // about an update.
        QFile::remove(Ext + QStringLiteral("trains.ext"));
        Box.Shown.clear();
        for (int answer : c.Answers)
            Box.Answer(answer);
        // Takes the place of Yes as the default. It closes the result box, while a question beyond
        // the listed answers would not be agreed to by accident.
        Box.DefaultAnswer = mrOk;
        const std::map<QString, QString> before = Listing();
        EXPECT_EQ(Install(c.Package), c.Installs);
        ASSERT_GE(Box.Shown.size(), c.Answers.size());
        const TMessageRequest &first = Box.Shown.at(0);
        EXPECT_EQ(first.Type, TMsgDlgType::mtWarning);
        EXPECT_EQ(first.IconIndex, -1);
        EXPECT_EQ(first.Message, Translate(QStringLiteral("$MOD_SignatureMissing")) + QStringLiteral("\n\n") +
                                     TranslateFormat(QStringLiteral("$MOD_FileInstallQuery"), {QStringLiteral("trains.ext"), QStringLiteral("Kavroplan")}) +
                                     QStringLiteral("\n\n") + Translate(QStringLiteral("$MOD_SignatureMissing")));
        // A No to the first question ends the installation, so that case has no second box to look
        // at.
        if (c.Answers.size() > 1) {
            EXPECT_EQ(Box.Shown.at(1).Buttons, mbYesNoCancel);
            EXPECT_TRUE(Box.Shown.at(1).Message.startsWith(QLatin1Char(' ')));
        }
        if (c.Installs) {
            // Two questions and the result. A refusal by the user, in the other branch, ends
            // without a further box: the count equals the number of answers.
            ASSERT_EQ(Box.Shown.size(), 3u);
            EXPECT_EQ(Box.Shown.back().Message, TranslateFormat(QStringLiteral("$MOD_FileInstalled"), {QStringLiteral("trains.ext")}));
            EXPECT_TRUE(QFile::exists(Ext + QStringLiteral("trains.ext")));
        } else {
            EXPECT_EQ(Box.Shown.size(), c.Answers.size());
            EXPECT_EQ(Listing(), before);
        }
    }
}

TEST_F(TInstallerTest, TheRequiredVersionIsCheckedBeforeAnyQuestion)
{
    // The two sides of the limit: 2002 is still accepted and 2003 is the first that is refused.
    for (const int64_t version : {int64_t(2002), int64_t(2003)}) {
        SCOPED_TRACE(version);
        QFile::remove(Ext + QStringLiteral("trains.ext"));
        Box.Shown.clear();
        const std::map<QString, QString> before = Listing();
        const bool installed = Install(Signed(BuildPackage(QStringLiteral("Trains"), version, Main(), {})));
        // A package the program cannot use is refused without asking the user first.
        ASSERT_EQ(Box.Shown.size(), version == 2002 ? 2u : 1u);
        if (version == 2002) {
            EXPECT_EQ(Box.Shown.front().Type, TMsgDlgType::mtConfirmation);
            EXPECT_TRUE(installed);
            EXPECT_TRUE(QFile::exists(Ext + QStringLiteral("trains.ext")));
        } else {
            EXPECT_FALSE(installed);
            EXPECT_EQ(Box.Shown.back().Type, TMsgDlgType::mtError);
            // The translated text contains a placeholder for a value, so only the part before its
            // first percent sign is compared.
            EXPECT_TRUE(Box.LastMessage().startsWith(Translate(QStringLiteral("$MOD_NewVerNeeded")).section(QLatin1Char('%'), 0, 0)));
            EXPECT_EQ(Listing(), before);
        }
    }
}

TEST_F(TInstallerTest, Base64SplitAnywhereDecodesTheSame)
{
    QByteArray bytes;
    // 37 is odd, so the products taken modulo 256 run through all 256 byte values before they
    // repeat. 1000 bytes also leave one over when divided by 3, so the Base64 text ends in
    // padding.
    for (int i = 0; i < 1000; ++i)
        bytes.append(static_cast<char>((i * 37) & 0xff));
    const QString base64 = Base64OfBuffer(bytes);
    // Put together by hand so that the test decides where lines break. Empty lines between the
    // fields and around the data must not matter either.
    QByteArray package = PackageHeaderLine.toUtf8() + "\r\nInstallPath=%AppName%ext\\\r\nModFileName=trains.ext\r\n" +
                         ModuleText.toUtf8() + "<--FILE-->\r\n\r\nInstallPath=%AppName%ext\\Pyxo\\\r\n\r\nModFileName=data.bin\r\n\r\n";
    // Line lengths run from 1 to 13 and start again, so the lines begin at 0, 1, 3, 6, 10 and so
    // on, and the breaks fall at differing places within the groups of four characters. The
    // position moves on by the old length before the length changes.
    for (qsizetype at = 0, step = 1; at < base64.size(); at += step, step = step % 13 + 1)
        package += base64.mid(at, step).toUtf8() + "\r\n";
    package += "\r\n\r\n";
    // Signed only after the lines are split, since the signature covers the line breaks'
    // positions.
    ASSERT_TRUE(Install(Signed(package)));
    EXPECT_EQ(Read(Ext + QStringLiteral("Pyxo/data.bin")), bytes);
    // Without an extension name the result names the file the question named, the package's main file,
    // and counts nothing.
    EXPECT_EQ(Box.LastMessage(), TranslateFormat(QStringLiteral("$MOD_FileInstalled"), {QStringLiteral("trains.ext")}));
}

TEST_F(TInstallerTest, TheRestartNoteOnlyWhenAnotherCopyRuns)
{
    // The comparison with the flag works both ways: the note must be there when another copy runs
    // and must be absent when none does. The second round installs over the first, so the note is
    // checked for an update.
    for (const bool another : {false, true}) {
        Environment.AnotherCopyRuns = another;
        Box.Shown.clear();
        ASSERT_TRUE(Install(Plain(Main())));
        EXPECT_EQ(Box.LastMessage().endsWith(QStringLiteral("\n\n") + Translate(QStringLiteral("$MOD_RestartRequired"))), another);
    }
}

// The installer shows no box itself: it asks through the caller's callback and hands back the box that
// ends the installation, which the caller's window shows.
TEST_F(TInstallerTest, TheInstallerAsksThroughItsCallerAndReturnsTheLastBox)
{
    struct TCase {
        const char *Name;
        QByteArray Package;
        std::vector<int> Answers;            // the callback's answers, in order
        size_t Asked;                        // boxes that went through the callback
        bool Installed;
        std::optional<TMsgDlgType> Returned; // the returned box's type, none: no box
    };
    // Together the cases cover the three ways to end: installed with an information box, refused
    // with an error box and no question asked, and given up by the user with no box at all.
    const std::vector<TCase> cases = {
        {"signed, Yes", Plain(Main()), {mrYes}, 1, true, TMsgDlgType::mtInformation},
        {"unsigned, Yes twice", BuildPackage(QStringLiteral("Trains"), 0, Main(), {}), {mrYes, mrYes}, 2, true,
         TMsgDlgType::mtInformation},
        {"unsigned, Cancel at the warning", BuildPackage(QStringLiteral("Trains"), 0, Main(), {}), {mrYes, mrCancel}, 2,
         false, std::nullopt},
        {"signed, No", Plain(Main()), {mrNo}, 1, false, std::nullopt},
        {"not a package", "not a package\r\n", {}, 0, false, TMsgDlgType::mtError},
        {"a newer program needed", Signed(BuildPackage(QStringLiteral("Trains"), PackageProgramVersion + 1, Main(), {})), {}, 0,
         false, TMsgDlgType::mtError},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        QFile::remove(Ext + QStringLiteral("trains.ext"));
        Box.Shown.clear();
        const QString path = Root.path() + QStringLiteral("/asked.drpem");
        Write(path, c.Package);
        std::vector<TMessageRequest> asked;
        // Calls the installer directly, since the fixture's Install would send the questions to
        // the scripted box. The request is stored first, so with one stored the answer is number
        // 0. Beyond the listed answers it cancels, so an unexpected question cannot lead to an
        // installation.
        const TPackageInstallation done = InstallPackageFile(path, Environment, [&](TMessageRequest &request) {
            asked.push_back(request);
            return asked.size() <= c.Answers.size() ? c.Answers[asked.size() - 1] : mrCancel;
        });
        // Nothing may reach the scripted box: every box has to come through the callback or the
        // return value.
        EXPECT_TRUE(Box.Shown.empty()) << Box.LastMessage().toStdString();
        EXPECT_EQ(asked.size(), c.Asked);
        EXPECT_EQ(done.Installed, c.Installed);
        EXPECT_EQ(QFile::exists(Ext + QStringLiteral("trains.ext")), c.Installed);
        // Fatal, because the lines below read both values once the returned box is known to exist.
        ASSERT_EQ(done.Message.has_value(), c.Returned.has_value());
        if (done.Message) {
            EXPECT_EQ(done.Message->Type, *c.Returned);
            EXPECT_EQ(done.Message->Buttons, mbOKOnly);
        }
        if (done.Installed) {
            EXPECT_EQ(done.Message->Caption, PackageInstallerTitle());
            // Compared as a whole: a package of one file gets no line with a file count, unlike
            // the package of three files above.
            EXPECT_EQ(done.Message->Message, TranslateFormat(QStringLiteral("$MOD_PackInstalled"), {QStringLiteral("Trains")}));
        }
    }
}

TEST_F(TInstallerTest, DestinationsInsideTheAllowedFolders)
{
    struct TCase {
        QString InstallPath;
        QString Name;
        // The full path where the file must appear; empty means that the package must be refused.
        QString Lands;
    };
    // The placeholder may be in any case, but the folder name after it may not: EXT is refused
    // where ext is accepted. A backslash after the placeholder leads into the data folder, so
    // \"%appname%\\ext\" is Data's own subfolder ext and not the sibling Ext. The closing
    // backslash may be left out, and one inside the file name makes a further folder.
    const std::vector<TCase> cases = {
        {QStringLiteral("%AppName%ext\\"), QStringLiteral("a.ext"), Ext + QStringLiteral("a.ext")},
        {QStringLiteral("%APPNAME%EXT"), QString(), QString()},
        {QStringLiteral("%appname%\\ext"), QStringLiteral("b.ext"), Data + QStringLiteral("ext/b.ext")},
        {QStringLiteral("%AppName%lib\\Deep\\Er\\"), QStringLiteral("c\\d.lib"), Lib + QStringLiteral("Deep/Er/c/d.lib")},
        {QStringLiteral("%AppName%ext"), QStringLiteral("e.ext"), Ext + QStringLiteral("e.ext")},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.InstallPath.toStdString());
        Box.Shown.clear();
        // The refused case has no name of its own and gets x.ext, so it is the folder that is
        // refused and not an empty name.
        const bool installed = Install(Plain({c.InstallPath, c.Name.isEmpty() ? QStringLiteral("x.ext") : c.Name, ModuleText.toUtf8()}));
        EXPECT_EQ(installed, !c.Lands.isEmpty()) << Box.LastMessage().toStdString();
        if (!c.Lands.isEmpty()) {
            EXPECT_TRUE(QFileInfo(c.Lands).isFile());
        }
    }
}

} // namespace PackageInstallerTest
