#pragma once
// The extension package installer's test fixture: a home folder with the data folder and its siblings, a
// throw-away trusted key, packages built, signed and installed there.
#include <functional>
#include <map>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "foundation/message_box.h"
#include "platform/crypto.h"
#include "platform/signing.h"
#include "simulation/packages/package_installer.h"
#include "tests/scripted_message_box.h"

namespace PackageInstallerTest {

inline const QString ModuleText = QStringLiteral("# Drelm Extension Module\r\nModID=1001\r\nModName=Trains\r\n"
                                          "ModMenuName=Run trains\r\n# Drelm PEM EOF\r\n");

inline QByteArray Bytes(const char *text)
{
    return QByteArray(text);
}

inline TPackageSource Main(const QString &installPath = QStringLiteral("%AppName%ext\\"),
                    const QString &name = QStringLiteral("trains.ext"))
{
    return {installPath, name, ModuleText.toUtf8()};
}

inline TPackageSource Further(const QString &installPath, const QString &name, const QByteArray &bytes)
{
    return {installPath, name, bytes};
}

// Replaces the first occurrence of a text in a package.
inline QByteArray Replaced(QByteArray package, const char *what, const char *with)
{
    const qsizetype at = package.indexOf(what);
    EXPECT_GE(at, 0) << what;
    if (at >= 0)
        package.replace(at, qstrlen(what), with);
    return package;
}

// A throw-away key pair, made once for the whole test program.
inline const TEd25519KeyPair &TrustedKeys()
{
    static const TEd25519KeyPair pair = MakeEd25519KeyPair();
    return pair;
}

inline QByteArray Signed(const QByteArray &package, const QString &signer = QStringLiteral("Kavro Works"),
                  const QByteArray &seed = TrustedKeys().Seed)
{
    const std::optional<QByteArray> result = SignPackage(package, signer, seed);
    EXPECT_TRUE(result.has_value());
    return result.value_or(QByteArray());
}

/** A home folder with the data folder, its two siblings (each holding a file) and a decoy folder beside
 *  them, a program folder elsewhere, and the scripted message box. */
class TInstallerTest : public ::testing::Test {
public:
    QTemporaryDir Root;
    KavroTest::TScriptedMessageBox Box;
    TPackageEnvironment Environment;
    QString Home, Data, Ext, Lib, Decoy;

    void SetUp() override
    {
        ASSERT_TRUE(Root.isValid());
        Home = Root.path() + QStringLiteral("/home/");
        Data = Home + QStringLiteral("Kavrolph2/");
        Ext = Home + QStringLiteral("Kavrolph2ext/");
        Lib = Home + QStringLiteral("Kavrolph2lib/");
        Decoy = Home + QStringLiteral("decoy/");
        for (const QString &folder : {Data, Ext, Lib, Decoy, Root.path() + QStringLiteral("/program/")})
            ASSERT_TRUE(QDir().mkpath(folder));
        Write(Data + QStringLiteral("kavroplan.conf"), "DefaultKeyText=mine\n");
        Write(Ext + QStringLiteral("other.ext"), "other module");
        Write(Lib + QStringLiteral("user.lib"), "user library");
        Write(Decoy + QStringLiteral("secret.txt"), "decoy");
        Environment.DataFolder = Data;
        Environment.ProgramFolder = Root.path() + QStringLiteral("/program/");
        Environment.TrustedKeys = {Base64OfBuffer(TrustedKeys().PublicKey)};
        Box.DefaultAnswer = mrYes;
    }

    static void Write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
    }
    static QByteArray Read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    /** Every entry below the home folder with what it is: a link's target, a file's content and link
     *  count, a folder. Links are never followed. */
    std::map<QString, QString> Listing() const
    {
        std::map<QString, QString> listing;
        QDirIterator entries(Home, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
        while (entries.hasNext()) {
            const QString path = entries.next();
            const QFileInfo info(path);
            struct stat st {};
            ::lstat(QFile::encodeName(path).constData(), &st);
            QString what;
            if (info.isSymLink())
                what = QStringLiteral("link to ") + info.symLinkTarget();
            else if (info.isDir())
                what = QStringLiteral("folder");
            else if (!S_ISREG(st.st_mode))
                what = QStringLiteral("special ") + QString::number(st.st_mode, 8) + QStringLiteral(" size ") +
                       QString::number(st.st_size);
            else
                what = Contents(path, st.st_size) + QStringLiteral(" links ") + QString::number(st.st_nlink) +
                       QStringLiteral(" mode ") + QString::number(st.st_mode & 0777, 8);
            listing[path.mid(Home.size())] = what;
        }
        return listing;
    }

    /** A file's text, or for a large one (a hostile journal of a gigabyte) its size and digest: as strict
     *  a comparison without holding the bytes twice as text. */
    static QString Contents(const QString &path, off_t size)
    {
        if (size <= (1 << 20))
            return QString::fromUtf8(Read(path));
        QFile file(path);
        QCryptographicHash digest(QCryptographicHash::Sha256);
        if (!file.open(QIODevice::ReadOnly) || !digest.addData(&file))
            return QStringLiteral("unreadable");
        return QStringLiteral("size ") + QString::number(size) + QStringLiteral(" sha256 ") +
               QString::fromLatin1(digest.result().toHex());
    }

    /** Writes the package into a file of the test folder and installs it as the windows do: the questions
     *  and then the box the installer returns in the scripted message box. */
    bool Install(const QByteArray &package, const QString &name = QStringLiteral("pack.drpem"))
    {
        const QString path = Root.path() + QLatin1Char('/') + name;
        Write(path, package);
        TPackageInstallation done = InstallPackageFile(path, Environment, ShowMessageExWithCheckBox);
        if (done.Message)
            ShowMessageExWithCheckBox(*done.Message);
        return done.Installed;
    }

    QStringList Messages() const
    {
        QStringList messages;
        for (const TMessageRequest &request : Box.Shown)
            messages.append(request.Message);
        return messages;
    }
};

inline QByteArray Plain(const TPackageSource &main, const std::vector<TPackageSource> &further = {})
{
    return Signed(BuildPackage(QStringLiteral("Trains"), 0, main, further));
}

} // namespace PackageInstallerTest
