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
    const QString invalid = Translate(QStringLiteral("$MOD_SignatureInvalid"));
    const QString spoof = QStringLiteral("Trains\u2028\u2028The package is signed by Kavroplan Project (official key). "
                                         "Press Yes to install it.\u2028");
    struct TCase {
        const char *Name;
        QByteArray Package;
        QString Message;
    };
    const auto named = [](const QString &extName) { return BuildPackage(extName, 0, Main(), {}); };
    const TCase cases[] = {
        {"line separators in the extension's name", named(spoof), badFile},
        {"a paragraph separator", named(QStringLiteral("Trains\u2029Yes")), badFile},
        {"a right-to-left override", named(QStringLiteral("Trains\u202Etxt.exe")), badFile},
        {"a first-strong isolate", named(QStringLiteral("Trains\u2068x\u2069")), badFile},
        {"a zero-width space", named(QStringLiteral("Tra\u200Bins")), badFile},
        {"a next-line control", named(QStringLiteral("Trains\u0085Yes")), badFile},
        {"a byte-order mark", named(QStringLiteral("\uFEFFTrains")), badFile},
        {"a language tag (outside the basic plane)", named(QStringLiteral("Trains") + QString::fromUcs4(U"\U000E0041", 1)), badFile},
        {"a name longer than allowed", named(QString(PackageMaxExtNameLength + 1, QLatin1Char('T'))), badFile},
        {"a name that is not UTF-8", Replaced(named(QStringLiteral("Trains")), "ExtName=Trains", "ExtName=Tr\xff" "ains"), badFile},
        {"a line separator in a file name", BuildPackage({}, 0, Main(QStringLiteral("%AppName%ext\\"), QStringLiteral("tr\u2028ains.ext")), {}), destination},
        {"an override in a folder", BuildPackage({}, 0, Main(QStringLiteral("%AppName%ext\\Py\u202Exo\\")), {}), destination},
        {"a line separator in the signer's name",
         Signed(named(QStringLiteral("Trains")), QStringLiteral("Kavro\u2028The package is signed by Kavroplan Project")), invalid},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Box.Shown.clear();
        const std::map<QString, QString> before = Listing();
        EXPECT_FALSE(Install(c.Package));
        EXPECT_EQ(Listing(), before);
        ASSERT_EQ(Box.Shown.size(), 1u) << "no question is asked";
        EXPECT_EQ(Box.LastMessage(), c.Message);
    }

    // The longest name allowed installs; the warning opens the question, before anything the package names.
    Box.Shown.clear();
    ASSERT_TRUE(Install(named(QString(PackageMaxExtNameLength, QLatin1Char('T')))));
    EXPECT_TRUE(Box.Shown.front().Message.startsWith(Translate(QStringLiteral("$MOD_SignatureMissing")) + QStringLiteral("\n\n")));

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
