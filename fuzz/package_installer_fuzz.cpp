// Fuzz target of the extension package installer: the input is a package file, installed with every
// question answered Yes into a home folder of its own below a temporary root. The home folder holds the
// data folder, its "ext" and "lib" siblings, a decoy folder beside them and a program folder; the "ext"
// sibling holds a link to the decoy folder and the "lib" sibling a second hard link of a decoy file. After
// each run the target aborts when anything outside the allowed places changed (the decoy, the program
// folder, a file directly in the data folder), when a staged or replaced file was left behind, or when an
// installed file is not mode 0644; then the written files are removed for the next run.
//
// The trusted key is made from a fixed seed (all bytes 7), so that seeds signed with it reach the
// signed paths: with KAVRO_FUZZ_MAKE_SEEDS set to a folder the target writes its seeds there and exits.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include "foundation/message_box.h"
#include "platform/crypto.h"
#include "platform/signing.h"
#include "fuzz/package_fuzz_home.h"
#include "simulation/packages/package_installer.h"

namespace PackageInstallerFuzz {

using PackageFuzzHome::WriteFile;

QCoreApplication *App = nullptr;
QTemporaryDir *Root = nullptr;
TPackageEnvironment *Environment = nullptr;
QString Home;

const QByteArray Seed(32, '\x07');

// Answers every question Yes and every other box OK, unseen.
class TYesMessageBox : public IMessageBoxHandler {
public:
    int Show(TMessageRequest &request) override { return (request.Buttons & ButtonBit(TMsgDlgBtn::mbYes)) ? mrYes : mrOk; }
    // A run is silent: nobody listens for the boxes' beeps.
    void Beep(TMsgDlgType) override {}
};

// The home folder as each run starts with it.
void MakeHome()
{
    QDir(Home).removeRecursively();
    for (const char *folder : {"Kavrolph2", "Kavrolph2ext", "Kavrolph2lib", "decoy", "program"})
        QDir().mkpath(Home + QString::fromLatin1(folder));
    WriteFile(Home + QStringLiteral("Kavrolph2/kavroplan.conf"), "DefaultKeyText=fuzz\n");
    WriteFile(Home + QStringLiteral("decoy/secret.txt"), "decoy");
    WriteFile(Home + QStringLiteral("program/kavroplan"), "program");
    // The seeds' module replaces this one: updates reach the exchange of a file that is there.
    WriteFile(Home + QStringLiteral("Kavrolph2ext/fuzz.ext"), "old module");
    QFile::link(Home + QStringLiteral("decoy"), Home + QStringLiteral("Kavrolph2ext/link"));
    ::link(QFile::encodeName(Home + QStringLiteral("decoy/secret.txt")).constData(),
           QFile::encodeName(Home + QStringLiteral("Kavrolph2lib/hard.lib")).constData());
}

std::map<QString, QByteArray> Listing()
{
    return PackageFuzzHome::Listing(Home);
}

std::map<QString, QByteArray> *Start = nullptr;

void Fail(const char *what, const QString &path)
{
    std::fprintf(stderr, "%s: %s\n", what, qPrintable(path));
    std::abort();
}

// What a run may have changed: new entries below the siblings and the data folder's sub-folders only,
// each file 0644 and alone; nothing that was there at the start changed but the files replaced there.
void CheckHome()
{
    const std::map<QString, QByteArray> now = Listing();
    for (const auto &[path, what] : *Start) {
        const auto found = now.find(path);
        const bool replaceable = path.startsWith(QLatin1String("Kavrolph2ext/")) ||
                                 path.startsWith(QLatin1String("Kavrolph2lib/"));
        if (found == now.end() || (found->second != what && !(replaceable && what.startsWith("100"))))
            Fail("an entry the package may not touch changed", path);
    }
    for (const auto &[path, what] : now) {
        if (Start->count(path))
            continue;
        const QString name = QFileInfo(path).fileName();
        if (name.startsWith(QLatin1Char('.')) && (name.contains(QLatin1String(".new-")) || name.contains(QLatin1String(".old-"))))
            Fail("a staged or replaced file was left", path);
        const bool below = path.startsWith(QLatin1String("Kavrolph2ext/")) || path.startsWith(QLatin1String("Kavrolph2lib/")) ||
                           (path.startsWith(QLatin1String("Kavrolph2/")) && path.count(QLatin1Char('/')) >= 1 &&
                            (what.startsWith("40") || path.count(QLatin1Char('/')) >= 2));
        if (!below)
            Fail("a file outside the allowed folders", path);
        if (what.startsWith("100") && !what.startsWith("100644 1"))
            Fail("an installed file with another mode or link count", path);
    }
}

QByteArray Module()
{
    return "# Drelm Extension Module\r\nModID=1001\r\nModName=Fuzz\r\n# Drelm PEM EOF\r\n";
}

bool MakeSeeds(const QString &folder)
{
    const TPackageSource main{QStringLiteral("%AppName%ext\\"), QStringLiteral("fuzz.ext"), Module()};
    const std::vector<TPackageSource> further{
        {QStringLiteral("%AppName%ext\\Fuzz\\"), QStringLiteral("a.bin"), QByteArray("\x00\x01\x02\xff", 4)},
        {QStringLiteral("%AppName%lib\\"), QStringLiteral("b.lib"), "library"},
        {QStringLiteral("%AppName%\\Sounds\\"), QStringLiteral("c.wav"), "RIFF"}};
    const QByteArray plain = BuildPackage(QStringLiteral("Fuzz"), 2002, main, further);
    const std::vector<std::pair<const char *, QByteArray>> seeds{
        {"unsigned", plain},
        {"signed", SignPackage(plain, QStringLiteral("Fuzz"), Seed).value_or(QByteArray())},
        {"main_only", SignPackage(BuildPackage({}, 0, main, {}), QStringLiteral("Fuzz"), Seed).value_or(QByteArray())},
        {"link_way", BuildPackage({}, 0, {QStringLiteral("%AppName%ext\\link\\"), QStringLiteral("x.ext"), Module()}, {})},
        {"hard_link", BuildPackage({}, 0, main, {{QStringLiteral("%AppName%lib\\"), QStringLiteral("hard.lib"), "x"}})},
    };
    return PackageFuzzHome::WriteSeeds(folder, seeds);
}

} // namespace PackageInstallerFuzz

extern "C" const char *__asan_default_options()
{
    return "quarantine_size_mb=16:malloc_context_size=8:allocator_release_to_os_interval_ms=-1";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    using namespace PackageInstallerFuzz;
    App = new QCoreApplication(*argc, *argv);
    if (const char *seeds = std::getenv("KAVRO_FUZZ_MAKE_SEEDS"))
        std::exit(MakeSeeds(QString::fromLocal8Bit(seeds)) ? 0 : 1);
    Root = PackageFuzzHome::MakeRoot("kavro-package-fuzz");
    Home = Root->path() + QStringLiteral("/home/");
    setenv("KAVROPLAN_DATA_DIR", QString(Home + QStringLiteral("Kavrolph2")).toLocal8Bit().constData(), 1);
    SetMessageBoxHandler(new TYesMessageBox());
    Environment = new TPackageEnvironment();
    Environment->DataFolder = Home + QStringLiteral("Kavrolph2/");
    Environment->ProgramFolder = Home + QStringLiteral("program/");
    Environment->TrustedKeys = {Base64OfBuffer(Ed25519PublicKeyOf(Seed).value_or(QByteArray()))};
    MakeHome();
    Start = new std::map<QString, QByteArray>(Listing());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace PackageInstallerFuzz;
    const QString package = Root->path() + QStringLiteral("/input.drpem");
    WriteFile(package, QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
    InstallPackageFile(package, *Environment, ShowMessageExWithCheckBox);
    CheckHome();
    if (Listing() != *Start)
        MakeHome();
    return 0;
}
