// The journal of an interrupted installation is outside input: whoever can write the data folder can write
// it. Recovery follows it only where every location is one a package may write, and refuses anything else
// whole, before any change.
#include <functional>
#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "foundation/translation.h"
#include "simulation/packages/package_journal.h"
#include "tests/simulation/package_fixture.h"

namespace PackageJournalTest {

using namespace PackageInstallerTest;

class TJournalTest : public TInstallerTest {
public:
    QString Journal;

    void SetUp() override
    {
        TInstallerTest::SetUp();
        Journal = Data + QLatin1String(PackageJournalName);
    }

    static QByteArray InodeOf(const QString &path)
    {
        struct stat st {};
        EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
        return QByteArray::number(qulonglong(st.st_ino));
    }

    // A journal of one file not yet committed whose staged file is recorded as the file at `victim`:
    // followed, undoing it removes that file.
    QByteArray Uncommitted(const QByteArray &location, const QString &victim) const
    {
        return "KAVROPLAN PACKAGE JOURNAL 1\nF 0 0 .x.new-1 .x.old-1 " + location + "\nB\nS 0 " + InodeOf(victim) + "\n";
    }
};

TEST_F(TJournalTest, AJournalNamingAnyOtherPlaceIsRefusedWholeAndNothingChanges)
{
    ASSERT_TRUE(QDir().mkpath(Lib + QStringLiteral("empty")));
    QByteArray manyFiles = "KAVROPLAN PACKAGE JOURNAL 1\n";
    for (int i = 0; i <= PackageMaxFiles; ++i)
        manyFiles += "F " + QByteArray::number(i) + " 0 .f" + QByteArray::number(i) + ".new-1 .f" + QByteArray::number(i) +
                     ".old-1 Kavrolph2ext/f" + QByteArray::number(i) + ".ext\n";
    manyFiles += "B\n";
    struct TCase {
        const char *Name;
        std::function<void()> Make; // writes the journal
        QString Why;                // part of the refusal
    };
    const TCase cases[] = {
        {"a name that decodes to \"..\" and a NUL",
         [&] { Write(Journal, Uncommitted("Kavrolph2ext/..%00/decoy/secret.txt", Decoy + QStringLiteral("secret.txt"))); },
         QStringLiteral("\"Kavrolph2ext/..?/decoy/secret.txt\", which is no place a package may write")},
        {"\"..\" written in another form",
         [&] { Write(Journal, Uncommitted("Kavrolph2ext/%2E%2E/decoy/secret.txt", Decoy + QStringLiteral("secret.txt"))); },
         QStringLiteral("\"Kavrolph2ext/../decoy/secret.txt\"")},
        {"a file directly in the data folder",
         [&] { Write(Journal, Uncommitted("Kavrolph2/kavroplan.conf", Data + QStringLiteral("kavroplan.conf"))); },
         QStringLiteral("\"Kavrolph2/kavroplan.conf\"")},
        {"another sibling of the data folder",
         [&] { Write(Journal, Uncommitted("decoy/secret.txt", Decoy + QStringLiteral("secret.txt"))); },
         QStringLiteral("\"decoy/secret.txt\"")},
        {"a line separator in a name",
         [&] { Write(Journal, Uncommitted("Kavrolph2lib/user%E2%80%A8.lib", Lib + QStringLiteral("user.lib"))); },
         QStringLiteral("\"Kavrolph2lib/user?.lib\"")},
        {"a folder made that is on the way to none of its files",
         [&] {
             Write(Journal, "KAVROPLAN PACKAGE JOURNAL 1\nF 0 0 .t.new-1 .t.old-1 Kavrolph2ext/trains.ext\nB\n"
                            "D Kavrolph2lib/empty\n");
         },
         QStringLiteral("\"Kavrolph2lib/empty\"")},
        {"more files than a package may hold", [&] { Write(Journal, manyFiles); },
         QStringLiteral("more files than a package may hold")},
        {"a side name that leaves its folder",
         [&] { Write(Journal, "KAVROPLAN PACKAGE JOURNAL 1\nF 0 0 .x.new-1/../../y .x.old-1 Kavrolph2ext/trains.ext\nB\n"); },
         QStringLiteral("a file's record is damaged")},
        {"a journal far larger than any installation writes",
         [&] {
             Write(Journal, "KAVROPLAN PACKAGE JOURNAL 1\n");
             ASSERT_EQ(::truncate(QFile::encodeName(Journal).constData(), off_t(1) << 30), 0);
         },
         QStringLiteral("larger than any installation writes")},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(Journal).constData(), 0600), 0); },
         QStringLiteral("it is not a regular file")},
        {"a folder", [&] { ASSERT_TRUE(QDir().mkpath(Journal)); }, QStringLiteral("it is not a regular file")},
        // A link is refused whether it leads nowhere or to a journal of its own.
        {"a link that leads nowhere", [&] { ASSERT_TRUE(QFile::link(Home + QStringLiteral("gone"), Journal)); },
         QStringLiteral("it is a symbolic link, not a regular file")},
        {"a link to a journal",
         [&] {
             Write(Decoy + QStringLiteral("journal"), "KAVROPLAN PACKAGE JOURNAL 1\n");
             ASSERT_TRUE(QFile::link(Decoy + QStringLiteral("journal"), Journal));
         },
         QStringLiteral("it is a symbolic link, not a regular file")},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        c.Make();
        const std::map<QString, QString> before = Listing();
        const QString text = RecoverPackageInstallation(Environment);
        EXPECT_TRUE(text.startsWith(QStringLiteral("The journal of an interrupted installation, ") + Journal +
                                    QStringLiteral(", is refused: ")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(c.Why)) << text.toStdString();
        EXPECT_EQ(Listing(), before);

        // An installation does not begin over it either: its box says the same.
        Box.Shown.clear();
        EXPECT_FALSE(Install(Plain(Main())));
        ASSERT_EQ(Box.Shown.size(), 1u);
        EXPECT_EQ(Box.LastMessage(), text);
        EXPECT_EQ(Listing(), before);

        if (QFileInfo(Journal).isDir() && !QFileInfo(Journal).isSymLink())
            QDir(Journal).removeRecursively();
        else
            QFile::remove(Journal);
    }
}

TEST_F(TJournalTest, RecoveryPutsOnlyRegularFilesInPlace)
{
    // A link planted under the name the journal gives beside the module: neither finishing nor undoing
    // may make it the module, which every later update would then refuse (a symbolic link) or write
    // into the file it shares (a hard link).
    const QString module = Ext + QStringLiteral("trains.ext");
    const QString side = Ext + QStringLiteral(".t.new-1");
    const QByteArray record = "KAVROPLAN PACKAGE JOURNAL 1\nF 0 1 .t.new-1 .t.old-1 Kavrolph2ext/trains.ext\nB\n";
    struct TCase {
        const char *Name;
        bool Hard;                           // a hard link, else a symbolic one
        std::function<QByteArray()> Journal; // written once the link is there
        QString Why;
    };
    const QString notFinished = QStringLiteral("Cannot finish installing ") + module +
                                QStringLiteral(": its new content is not a regular file with a single link");
    const QString notPutBack = QStringLiteral("Cannot put back ") + module +
                               QStringLiteral(": the replaced file is not a regular file with a single link");
    const TCase cases[] = {
        {"finishing: a symbolic link is recorded as the staged new file", false,
         [&] { return record + "S 0 " + InodeOf(side) + "\nC\n"; }, notFinished},
        {"undoing: the module is the staged file, a symbolic link stands for the replaced one", false,
         [&] { return record + "S 0 " + InodeOf(module) + "\n"; }, notPutBack},
        {"finishing: a hard link is recorded as the staged new file", true,
         [&] { return record + "S 0 " + InodeOf(side) + "\nC\n"; }, notFinished},
        {"undoing: the module is the staged file, a hard link stands for the replaced one", true,
         [&] { return record + "S 0 " + InodeOf(module) + "\n"; }, notPutBack},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Write(module, "module");
        if (c.Hard)
            ASSERT_EQ(::link(QFile::encodeName(Decoy + QStringLiteral("secret.txt")).constData(),
                             QFile::encodeName(side).constData()), 0);
        else
            ASSERT_TRUE(QFile::link(Decoy + QStringLiteral("secret.txt"), side));
        Write(Journal, c.Journal());
        const QString text = RecoverPackageInstallation(Environment);
        EXPECT_TRUE(text.contains(c.Why)) << text.toStdString();
        EXPECT_FALSE(QFileInfo(module).isSymLink());
        EXPECT_EQ(Read(module), "module");
        EXPECT_EQ(Read(Decoy + QStringLiteral("secret.txt")), "decoy");
        // The journal stays, and the next start says the same.
        EXPECT_TRUE(QFile::exists(Journal));
        EXPECT_EQ(RecoverPackageInstallation(Environment), text);
        ASSERT_TRUE(QFile::remove(Journal));
        ASSERT_TRUE(QFile::remove(side));
    }
}

TEST_F(TJournalTest, AFolderReplacedByALinkWhileTheQuestionIsOpenIsNoUndoToReport)
{
    // The question is open: the modules folder becomes a link to another folder.
    const TPackageAsk ask = [&](TMessageRequest &) {
        QDir(Ext).removeRecursively();
        EXPECT_TRUE(QFile::link(Decoy, Home + QStringLiteral("Kavrolph2ext")));
        return int(mrYes);
    };
    const QString file = Root.path() + QStringLiteral("/pack.drpem");
    Write(file, Plain(Main(), {Further(QStringLiteral("%AppName%ext\\Pyxo\\"), QStringLiteral("a.bin"), "a")}));
    const TPackageInstallation done = InstallPackageFile(file, Environment, ask);
    EXPECT_FALSE(done.Installed);
    ASSERT_TRUE(done.Message.has_value());
    // What stopped it, and nothing about files that were never put anywhere.
    EXPECT_TRUE(done.Message->Message.contains(QStringLiteral("Unable to access destination folder."))) << done.Message->Message.toStdString();
    EXPECT_FALSE(done.Message->Message.contains(QStringLiteral("Not put back"))) << done.Message->Message.toStdString();
    EXPECT_FALSE(QFile::exists(Journal));
    EXPECT_EQ(QFile(Decoy + QStringLiteral("secret.txt")).size(), 5);
    EXPECT_FALSE(QFile::exists(Decoy + QStringLiteral("trains.ext")));
    // The next start has nothing to say.
    EXPECT_EQ(RecoverPackageInstallation(Environment), QString());
}

TEST_F(TJournalTest, ACleanUpFailureAfterEveryFileWasPlacedIsAnInstallation)
{
    Write(Ext + QStringLiteral("trains.ext"), "old module");
    const QByteArray package = Signed(BuildPackage({}, 0, Main(), {Further(QStringLiteral("%AppName%lib\\"), QStringLiteral("b.lib"), "b")}));
    Environment.StepHook = [](const TPackageStep &step) {
        if (step.Kind == TPackageWriteStep::Cleanup && step.FileIndex == 0)
            throw std::runtime_error("read-only now");
    };
    EXPECT_TRUE(Install(package));
    // One box: the result, naming the file the question named, and what the next start finishes.
    ASSERT_EQ(Box.Shown.size(), 2u);
    const TMessageRequest &result = Box.Shown.back();
    EXPECT_NE(result.Type, TMsgDlgType::mtError);
    EXPECT_TRUE(result.Message.startsWith(TranslateFormat(QStringLiteral("$MOD_FileUpdated"), {QStringLiteral("trains.ext")})))
        << result.Message.toStdString();
    EXPECT_TRUE(result.Message.contains(QStringLiteral("read-only now")));
    EXPECT_EQ(Read(Ext + QStringLiteral("trains.ext")), ModuleText.toUtf8());
    EXPECT_EQ(Read(Lib + QStringLiteral("b.lib")), "b");

    // The next start removes what was left.
    Environment.StepHook = {};
    EXPECT_EQ(RecoverPackageInstallation(Environment), QString());
    EXPECT_FALSE(QFile::exists(Journal));
    for (const auto &[path, what] : Listing())
        EXPECT_FALSE(path.contains(QStringLiteral(".old-")) || path.contains(QStringLiteral(".new-"))) << path.toStdString();
}

TEST_F(TJournalTest, APackageThatIsNoRegularFileIsRefusedAtOnce)
{
    const QString pipe = Root.path() + QStringLiteral("/fifo.drpem");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const TPackageInstallation done = InstallPackageFile(pipe, Environment, ShowMessageExWithCheckBox);
    EXPECT_FALSE(done.Installed);
    ASSERT_TRUE(done.Message.has_value());
    EXPECT_EQ(done.Message->Message,
              TranslateFormat(QStringLiteral("$MOD_InstallError"), {QStringLiteral("fifo.drpem")}) +
                  QStringLiteral("\n\n(It is a pipe, not a file.)"));
    EXPECT_TRUE(Box.Shown.empty());
}

} // namespace PackageJournalTest
