// What a package cannot do to the user: spoof the question with names, install what its signature does not
// cover, sign the same text twice, or be installed by Return at a warning.
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "foundation/translation.h"
#include "foundation/ui/message_form.h"
#include "tests/simulation/package_fixture.h"

namespace PackageSafetyTest {

using namespace PackageInstallerTest;

TEST_F(TInstallerTest, NamesThatCouldSpoofTheQuestionAreRefused)
{
    const QString badFile = Translate(QStringLiteral("$MOD_BadFile"));
    const QString destination = Translate(QStringLiteral("$MOD_BadDestination"));
    const QString spoof = QStringLiteral("Trains\u2028\u2028The package is signed by Kavroplan Project (official key). "
                                         "Press Yes to install it.\u2028");
    const QString extName = QStringLiteral("The extension's name holds the character U+%1, which does not show as visible text");
    struct TCase {
        const char *Name;
        QByteArray Package;
        QString Message; ///< how the box begins: a refused name says why
    };
    const auto named = [](const QString &extName) { return BuildPackage(extName, 0, Main(), {}); };
    // A name that looks blank pushes what follows it out of sight, so that the rest can pass for the
    // program's own words.
    const QString filled = QStringLiteral("Trains") + QString(40, QChar(0x3000)) + QStringLiteral("It is signed by the Kavroplan Project");
    const TCase cases[] = {
        {"line separators in the extension's name", named(spoof), extName.arg(QStringLiteral("2028"))},
        {"a paragraph separator", named(QStringLiteral("Trains\u2029Yes")), extName.arg(QStringLiteral("2029"))},
        {"a right-to-left override", named(QStringLiteral("Trains\u202Etxt.exe")), extName.arg(QStringLiteral("202E"))},
        {"a first-strong isolate", named(QStringLiteral("Trains\u2068x\u2069")), extName.arg(QStringLiteral("2068"))},
        {"a zero-width space", named(QStringLiteral("Tra\u200Bins")), extName.arg(QStringLiteral("200B"))},
        {"a next-line control", named(QStringLiteral("Trains\u0085Yes")), extName.arg(QStringLiteral("0085"))},
        {"a byte-order mark", named(QStringLiteral("\uFEFFTrains")), extName.arg(QStringLiteral("FEFF"))},
        {"a language tag (outside the basic plane)", named(QStringLiteral("Trains") + QString::fromUcs4(U"\U000E0041", 1)),
         extName.arg(QStringLiteral("E0041"))},
        {"ideographic spaces", named(filled), extName.arg(QStringLiteral("3000"))},
        {"a Hangul filler", named(QStringLiteral("Trains\u3164Yes")), extName.arg(QStringLiteral("3164"))},
        {"a blank Braille pattern", named(QStringLiteral("Trains\u2800Yes")), extName.arg(QStringLiteral("2800"))},
        {"a Hangul initial filler", named(QStringLiteral("\u115FTrains")), extName.arg(QStringLiteral("115F"))},
        {"a Hangul medial filler", named(QStringLiteral("\u1160Trains")), extName.arg(QStringLiteral("1160"))},
        {"a half-width Hangul filler", named(QStringLiteral("Trains\uFFA0")), extName.arg(QStringLiteral("FFA0"))},
        {"a no-break space", named(QStringLiteral("Trains\u00A0Yes")), extName.arg(QStringLiteral("00A0"))},
        {"a name of blanks only", named(QStringLiteral("   ")), QStringLiteral("The extension's name is blank.")},
        {"a name longer than allowed", named(QString(PackageMaxExtNameLength + 1, QLatin1Char('T'))),
         QStringLiteral("The extension's name is longer than 64 characters.")},
        {"a name that is not UTF-8", Replaced(named(QStringLiteral("Trains")), "ExtName=Trains", "ExtName=Tr\xff" "ains"), badFile},
        {"a line separator in a file name", BuildPackage({}, 0, Main(QStringLiteral("%AppName%ext\\"), QStringLiteral("tr\u2028ains.ext")), {}),
         destination + QStringLiteral("\n\nThe destination \"tr?ains.ext\" holds the character U+2028")},
        {"an override in a folder", BuildPackage({}, 0, Main(QStringLiteral("%AppName%ext\\Py\u202Exo\\")), {}),
         destination + QStringLiteral("\n\nThe destination \"%AppName%ext\\Py?xo\\\" holds the character U+202E")},
        {"a filler in a file name", BuildPackage({}, 0, Main(QStringLiteral("%AppName%ext\\"), QStringLiteral("trains\u3164.ext")), {}),
         destination + QStringLiteral("\n\nThe destination \"trains?.ext\" holds the character U+3164")},
        {"a line separator in the signer's name",
         Signed(named(QStringLiteral("Trains")), QStringLiteral("Kavro\u2028The package is signed by Kavroplan Project")),
         QStringLiteral("The signer's name holds the character U+2028")},
        {"a blank signer's name", Signed(named(QStringLiteral("Trains")), QStringLiteral("\u3000")),
         QStringLiteral("The signer's name holds the character U+3000")},
        {"a signer's name of spaces", Signed(named(QStringLiteral("Trains")), QStringLiteral("  ")),
         QStringLiteral("The signer's name is blank.")},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Box.Shown.clear();
        const std::map<QString, QString> before = Listing();
        EXPECT_FALSE(Install(c.Package));
        EXPECT_EQ(Listing(), before);
        ASSERT_EQ(Box.Shown.size(), 1u) << "no question is asked";
        EXPECT_TRUE(Box.LastMessage().startsWith(c.Message)) << Box.LastMessage().toStdString();
        EXPECT_EQ(Box.LastMessage().contains(QStringLiteral("U+")), c.Message.contains(QStringLiteral("U+")));
    }

    // The longest name allowed installs; the warning opens the question, before anything the package names,
    // and closes it, after everything the package names.
    Box.Shown.clear();
    ASSERT_TRUE(Install(named(QString(PackageMaxExtNameLength, QLatin1Char('T')))));
    const QString missing = Translate(QStringLiteral("$MOD_SignatureMissing"));
    EXPECT_TRUE(Box.Shown.front().Message.startsWith(missing + QStringLiteral("\n\n")));
    EXPECT_TRUE(Box.Shown.front().Message.endsWith(QStringLiteral("\n\n") + missing));

    // A printable character outside the basic plane is text like any other: its two halves are read as
    // one character, not as two surrogates.
    Box.Shown.clear();
    EXPECT_TRUE(Install(named(QStringLiteral("Trains") + QString::fromUcs4(U"\U0001F682", 1))));
}

TEST_F(TInstallerTest, WhatIsInstalledIsExactlyWhatTheSignatureCovers)
{
    const QByteArray good = Plain(Main());
    const qsizetype signatureLine = good.lastIndexOf("# Signature=");
    const QByteArray body = good.left(signatureLine);
    const QByteArray line = good.mid(signatureLine);
    // Blanks and control characters after the module's last line are outside the signed text: they are
    // not installed either.
    ASSERT_TRUE(Install(body.chopped(2) + "\t\x01\x1b  \r\n\r\n" + line));
    EXPECT_EQ(Read(Ext + QStringLiteral("trains.ext")), "Ext_Name=Trains\r\n<--DATA-->\r\n" + ModuleText.toUtf8());
    EXPECT_EQ(Box.Shown.front().Type, TMsgDlgType::mtConfirmation);

    // A signature has one written form: stray bits in the last Base64 letter make it invalid.
    const qsizetype digest = line.indexOf('|') + 1;
    const QByteArray base64 = line.mid(digest, 88);
    ASSERT_TRUE(base64.endsWith("=="));
    static const QByteArray alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    QByteArray stray = base64;
    stray[85] = alphabet.at(alphabet.indexOf(base64.at(85)) ^ 1);
    ASSERT_EQ(QByteArray::fromBase64(stray), QByteArray::fromBase64(base64));
    QFile::remove(Ext + QStringLiteral("trains.ext"));
    Box.Shown.clear();
    EXPECT_FALSE(Install(body + QByteArray(line).replace(base64, stray)));
    EXPECT_EQ(Box.LastMessage(), Translate(QStringLiteral("$MOD_SignatureInvalid")));
    EXPECT_FALSE(QFile::exists(Ext + QStringLiteral("trains.ext")));
}

TEST_F(TInstallerTest, ReturnAtAWarningAnswersNo)
{
    // Every question that warns has No as its default button; the signed package's question does not warn.
    Box.DefaultAnswer = mrYes;
    ASSERT_TRUE(Install(BuildPackage({}, 0, Main(), {})));
    ASSERT_EQ(Box.Shown.size(), 3u);
    EXPECT_EQ(Box.Shown.at(0).DefaultButton, TMsgDlgBtn::mbNo);
    EXPECT_EQ(Box.Shown.at(1).DefaultButton, TMsgDlgBtn::mbNo);
    Box.Shown.clear();
    ASSERT_TRUE(Install(Plain(Main())));
    EXPECT_FALSE(Box.Shown.front().DefaultButton.has_value());

    // The real dialog: Return at the first warning stops the installation.
    QFile::remove(Ext + QStringLiteral("trains.ext"));
    IMessageBoxHandler *scripted = MessageBoxHandler();
    InstallQtMessageBox();
    int questions = 0;
    QString pressed;
    QTimer presser;
    QObject::connect(&presser, &QTimer::timeout, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog)
            return;
        ++questions;
        for (const QPushButton *button : dialog->findChildren<QPushButton *>())
            if (button->isDefault())
                pressed = button->objectName();
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    presser.start(20);
    const bool installed = Install(BuildPackage({}, 0, Main(), {}));
    presser.stop();
    SetMessageBoxHandler(scripted);
    EXPECT_FALSE(installed);
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(pressed, ButtonNameOf(TMsgDlgBtn::mbNo));
    EXPECT_FALSE(QFile::exists(Ext + QStringLiteral("trains.ext")));
}

} // namespace PackageSafetyTest
