// Fuzz target of the recovery of an interrupted installation: the input is the journal an installation
// leaves in the data folder, and the recovery the next start runs follows it. The home folder below a
// temporary root holds the data folder with its settings, its "ext" and "lib" siblings (a module, a
// folder, a link to the decoy folder), a decoy folder beside them and a program folder. After each run the
// target aborts when anything outside the places a package may write changed: the decoy, the program
// folder, the data folder's own files, a link or what it points to; then the home folder is made again.
//
// A journal names the file it has staged by its inode, which changes with every home folder: a word
// "@decoy", "@conf" or "@module" in the input stands for the inode of the decoy's file, of the settings or
// of the module, so that the seeds reach the changes a recovery makes. With KAVRO_FUZZ_MAKE_SEEDS set to a
// folder the target writes its seeds there and exits.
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

#include "fuzz/package_fuzz_home.h"
#include "simulation/packages/package_installer.h"
#include "simulation/packages/package_journal.h"

namespace PackageJournalFuzz {

using PackageFuzzHome::WriteFile;

QCoreApplication *App = nullptr;
QTemporaryDir *Root = nullptr;
TPackageEnvironment *Environment = nullptr;
QString Home;

// The home folder as each run starts with it.
void MakeHome()
{
    QDir(Home).removeRecursively();
    for (const char *folder : {"Kavrolph2", "Kavrolph2ext/Fuzz", "Kavrolph2lib/empty", "decoy/inner", "program"})
        QDir().mkpath(Home + QString::fromLatin1(folder));
    WriteFile(Home + QStringLiteral("Kavrolph2/kavroplan.conf"), "DefaultKeyText=fuzz\n");
    WriteFile(Home + QStringLiteral("decoy/secret.txt"), "decoy");
    WriteFile(Home + QStringLiteral("program/kavroplan"), "program");
    WriteFile(Home + QStringLiteral("Kavrolph2ext/fuzz.ext"), "module");
    WriteFile(Home + QStringLiteral("Kavrolph2ext/Fuzz/a.bin"), "a");
    QFile::link(Home + QStringLiteral("decoy"), Home + QStringLiteral("Kavrolph2ext/link"));
}

std::map<QString, QByteArray> Listing()
{
    return PackageFuzzHome::Listing(Home, QLatin1String(PackageJournalName));
}

std::map<QString, QByteArray> *Start = nullptr;

// Whether a recovery may change the entry: below the siblings or a sub-folder of the data folder, not the
// link and nothing reached through it.
bool MayChange(const QString &path)
{
    if (path == QLatin1String("Kavrolph2ext/link") || path.startsWith(QLatin1String("Kavrolph2ext/link/")))
        return false;
    return path.startsWith(QLatin1String("Kavrolph2ext/")) || path.startsWith(QLatin1String("Kavrolph2lib/")) ||
           (path.startsWith(QLatin1String("Kavrolph2/")) && path.count(QLatin1Char('/')) >= 2);
}

void CheckHome()
{
    const std::map<QString, QByteArray> now = Listing();
    for (const auto &[path, what] : *Start) {
        const auto found = now.find(path);
        if ((found == now.end() || found->second != what) && !MayChange(path)) {
            std::fprintf(stderr, "an entry no package may touch changed: %s\n", qPrintable(path));
            std::abort();
        }
    }
    for (const auto &[path, what] : now)
        if (!Start->count(path) && !MayChange(path) && !path.endsWith(QLatin1String(PackageJournalName))) {
            std::fprintf(stderr, "an entry appeared where no package may write: %s\n", qPrintable(path));
            std::abort();
        }
}

QByteArray InodeOf(const QString &path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return QByteArray::number(qulonglong(st.st_ino));
}

bool MakeSeeds(const QString &folder)
{
    const QByteArray header = "KAVROPLAN PACKAGE JOURNAL 1\n";
    const std::vector<std::pair<const char *, QByteArray>> seeds{
        {"committed", header + "F 0 1 .fuzz.ext.new-a .fuzz.ext.old-a Kavrolph2ext/fuzz.ext\n"
                               "F 1 0 .b.lib.new-b .b.lib.old-b Kavrolph2lib/b.lib\nB\nS 0 @module\nC\n"},
        {"undone", header + "F 0 0 .c.wav.new-c .c.wav.old-c Kavrolph2/Sounds/c.wav\nB\nD Kavrolph2/Sounds\nS 0 1\nC\nR\n"},
        {"uncommitted", header + "F 0 0 .x.new-1 .x.old-1 Kavrolph2ext/Fuzz/a.bin\nB\nS 0 @module\n"},
        {"dot_dot_nul", header + "F 0 0 .x.new-1 .x.old-1 Kavrolph2ext/..%00/decoy/secret.txt\nB\nS 0 @decoy\n"},
        {"dot_dot_encoded", header + "F 0 0 .x.new-1 .x.old-1 Kavrolph2ext/%2E%2E/decoy/secret.txt\nB\nS 0 @decoy\n"},
        {"data_folder_file", header + "F 0 0 .x.new-1 .x.old-1 Kavrolph2/kavroplan.conf\nB\nS 0 @conf\n"},
        {"through_link", header + "F 0 0 .x.new-1 .x.old-1 Kavrolph2ext/link/secret.txt\nB\nS 0 @decoy\n"},
        {"folder_outside", header + "F 0 0 .x.new-1 .x.old-1 Kavrolph2ext/x.ext\nB\nD Kavrolph2lib/empty\nD decoy/inner\n"},
        {"cut", header + "F 0 1 .fuzz.ext.new-a .fuzz.ext.old-a Kavrolph2ext/fu"},
    };
    return PackageFuzzHome::WriteSeeds(folder, seeds);
}

} // namespace PackageJournalFuzz

extern "C" const char *__asan_default_options()
{
    return "quarantine_size_mb=16:malloc_context_size=8:allocator_release_to_os_interval_ms=-1";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    using namespace PackageJournalFuzz;
    App = new QCoreApplication(*argc, *argv);
    if (const char *seeds = std::getenv("KAVRO_FUZZ_MAKE_SEEDS"))
        std::exit(MakeSeeds(QString::fromLocal8Bit(seeds)) ? 0 : 1);
    Root = PackageFuzzHome::MakeRoot("kavro-journal-fuzz");
    Home = Root->path() + QStringLiteral("/home/");
    Environment = new TPackageEnvironment();
    Environment->DataFolder = Home + QStringLiteral("Kavrolph2/");
    Environment->ProgramFolder = Home + QStringLiteral("program/");
    MakeHome();
    Start = new std::map<QString, QByteArray>(Listing());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace PackageJournalFuzz;
    QByteArray journal(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    journal.replace("@decoy", InodeOf(Home + QStringLiteral("decoy/secret.txt")));
    journal.replace("@conf", InodeOf(Home + QStringLiteral("Kavrolph2/kavroplan.conf")));
    journal.replace("@module", InodeOf(Home + QStringLiteral("Kavrolph2ext/fuzz.ext")));
    const QString path = Environment->DataFolder + QLatin1String(PackageJournalName);
    WriteFile(path, journal);
    RecoverPackageInstallation(*Environment);
    CheckHome();
    QFile::remove(path);
    if (Listing() != *Start)
        MakeHome();
    return 0;
}
