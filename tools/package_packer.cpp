/** @file package_packer.cpp Builds an extension package and signs it with a private key held in a file
 *  outside the program and the repository. Not installed with the program.
 *
 *    kavro_packer keygen <key file>
 *        makes a new key pair: the private seed goes (Base64, mode 0600) into the key file, which must not
 *        exist yet; the public key is printed, for "PackageTrustedKeys" in kavroplan.conf.
 *    kavro_packer pack <key file | -> <signer> <package> [--ext-name <name>] [--min-ver <n>]
 *                 <install path> <file name> <module file> [<install path> <file name> <file>]...
 *        builds the package from the module file (its text) and the further files (in Base64) and signs it
 *        (with "-" in place of the key file it stays unsigned). Install paths look like "%AppName%ext\". */
#include <cstdio>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/crypto.h"
#include "platform/signing.h"
#include "simulation/packages/package_installer.h"

namespace package_packer {

int Usage()
{
    std::fprintf(stderr, "usage: kavro_packer keygen <key file>\n"
                         "       kavro_packer pack <key file|-> <signer> <package> [--ext-name <name>] [--min-ver <n>]\n"
                         "                    <install path> <file name> <module file> [<install path> <file name> <file>]...\n");
    return 2;
}

std::optional<QByteArray> ReadAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return std::nullopt;
    }
    return file.readAll();
}

int KeyGen(const QString &keyFile)
{
    const TEd25519KeyPair pair = MakeEd25519KeyPair();
    const int fd = ::open(QFile::encodeName(keyFile).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::fprintf(stderr, "cannot create %s (it must not exist yet)\n", qPrintable(keyFile));
        return 1;
    }
    const QByteArray text = Base64OfBuffer(pair.Seed).toLatin1() + "\n";
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!written) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(keyFile));
        return 1;
    }
    std::printf("%s\n", qPrintable(Base64OfBuffer(pair.PublicKey)));
    return 0;
}

int Pack(QStringList arguments)
{
    if (arguments.size() < 3)
        return Usage();
    const QString keyFile = arguments.takeFirst();
    const QString signer = arguments.takeFirst();
    const QString output = arguments.takeFirst();
    QString extName;
    int64_t minReqVer = 0;
    while (arguments.size() >= 2 && arguments.front().startsWith(QLatin1String("--"))) {
        const QString option = arguments.takeFirst();
        const QString value = arguments.takeFirst();
        if (option == QLatin1String("--ext-name")) {
            extName = value;
        } else if (option == QLatin1String("--min-ver")) {
            bool ok = false;
            minReqVer = value.toLongLong(&ok);
            if (!ok)
                return Usage();
        } else {
            return Usage();
        }
    }
    if (arguments.isEmpty() || arguments.size() % 3 != 0)
        return Usage();
    std::vector<TPackageSource> sources;
    for (qsizetype i = 0; i < arguments.size(); i += 3) {
        const std::optional<QByteArray> bytes = ReadAll(arguments.at(i + 2));
        if (!bytes)
            return 1;
        sources.push_back({arguments.at(i), arguments.at(i + 1), *bytes});
    }
    const TPackageSource main = sources.front();
    sources.erase(sources.begin());
    QByteArray package = BuildPackage(extName, minReqVer, main, sources);
    if (keyFile != QLatin1String("-")) {
        const std::optional<QByteArray> keyText = ReadAll(keyFile);
        if (!keyText)
            return 1;
        const std::optional<QByteArray> seed = DecodeBase64(QString::fromLatin1(keyText->trimmed()));
        const std::optional<QByteArray> signedPackage =
            seed ? SignPackage(package, signer, *seed) : std::optional<QByteArray>();
        if (!signedPackage) {
            std::fprintf(stderr, "%s holds no private key\n", qPrintable(keyFile));
            return 1;
        }
        package = *signedPackage;
    }
    QFile file(output);
    if (!file.open(QIODevice::WriteOnly) || file.write(package) != package.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(output));
        return 1;
    }
    return 0;
}

} // namespace package_packer

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (arguments.size() == 2 && arguments.front() == QLatin1String("keygen"))
        return package_packer::KeyGen(arguments.at(1));
    if (!arguments.isEmpty() && arguments.front() == QLatin1String("pack")) {
        arguments.removeFirst();
        return package_packer::Pack(arguments);
    }
    return package_packer::Usage();
}
