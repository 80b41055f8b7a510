// An installation is all or none across a crash: killed at any of its steps, the folders hold exactly the
// old or exactly the new set once the program has started again, with nothing staged or replaced left.
#include <csignal>
#include <stdexcept>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "foundation/translation.h"
#include "simulation/packages/package_journal.h"
#include "tests/simulation/package_fixture.h"

namespace PackageCrashTest {

using namespace PackageInstallerTest;

/** Four files over an old set: two replace files that are there, one is new, one goes into a new folder. */
class TCrashTest : public TInstallerTest {
public:
    QByteArray Package;

    void SetUp() override
    {
        TInstallerTest::SetUp();
        Package = Plain(Main(), {Further(QStringLiteral("%AppName%ext\\Pyxo\\"), QStringLiteral("a.bin"), "new a"),
                                 Further(QStringLiteral("%AppName%lib\\"), QStringLiteral("b.lib"), "new b"),
                                 Further(QStringLiteral("%AppName%\\Sounds\\"), QStringLiteral("c.wav"), "new c")});
    }

    // The home folder as the test begins it, with the old set.
    void Reset()
    {
        TearDown();
        QDir(Home).removeRecursively();
        TInstallerTest::SetUp();
        Write(Ext + QStringLiteral("trains.ext"), "old module");
        ASSERT_TRUE(QDir().mkpath(Ext + QStringLiteral("Pyxo")));
        Write(Ext + QStringLiteral("Pyxo/a.bin"), "old a");
        Box.Shown.clear();
        Environment.StepHook = {};
    }

    /** Kills an installation at each of its steps in turn and checks what the next start finds. */
    void KillAtEveryStep(bool refuseExchange);

    // Installs in a child process that is killed at the step of the number, as kill -9 would.
    void InstallKilledAt(int step)
    {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Environment.StepHook = [step](const TPackageStep &now) {
                if (now.Number == step)
                    ::kill(::getpid(), SIGKILL);
            };
            Install(Package);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ran to its end";
    }
};

TEST_F(TCrashTest, AKillAtEveryStepLeavesTheOldOrTheNewSet)
{
    for (const bool refuseExchange : {false, true}) {
        SCOPED_TRACE(refuseExchange ? "a file system without the exchange" : "with the exchange");
        KillAtEveryStep(refuseExchange);
    }
}

void TCrashTest::KillAtEveryStep(bool refuseExchange)
{
    Reset();
    Environment.RefuseExchange = refuseExchange;
    const std::map<QString, QString> oldSet = Listing();
    int steps = 0;
    Environment.StepHook = [&steps](const TPackageStep &) { ++steps; };
    ASSERT_TRUE(Install(Package));
    const std::map<QString, QString> newSet = Listing();
    ASSERT_NE(oldSet, newSet);
    // The journal, a folder, four staged files, the commit, four places and the clean-up at least.
    ASSERT_GE(steps, 12);

    int oldCount = 0;
    int newCount = 0;
    for (int step = 0; step < steps; ++step) {
        SCOPED_TRACE(step);
        Reset();
        Environment.RefuseExchange = refuseExchange;
        InstallKilledAt(step);
        if (step % 2 == 0) {
            // The program starts again.
            EXPECT_EQ(RecoverPackageInstallation(Environment), QString());
        } else {
            // The next installation puts in order what the last one left first.
            Box.Shown.clear();
            EXPECT_TRUE(Install(Package)) << Box.LastMessage().toStdString();
            EXPECT_EQ(Listing(), newSet);
            continue;
        }
        const std::map<QString, QString> now = Listing();
        EXPECT_TRUE(now == oldSet || now == newSet);
        oldCount += now == oldSet;
        newCount += now == newSet;
    }
    // Early kills undo, late ones finish.
    EXPECT_GT(oldCount, 0);
    EXPECT_GT(newCount, 0);
}

TEST_F(TCrashTest, WhatCannotBePutBackIsNamedAndPutBackAtTheNextStart)
{
    Reset();
    const std::map<QString, QString> oldSet = Listing();
    // The third file cannot take its place, and putting back the first fails as well.
    bool undoFails = true;
    Environment.StepHook = [&undoFails](const TPackageStep &step) {
        if (step.Kind == TPackageWriteStep::Place && step.FileIndex == 2)
            throw std::runtime_error("disk full");
        if (step.Kind == TPackageWriteStep::Undo && step.FileIndex == 0 && undoFails) {
            undoFails = false;
            throw std::runtime_error("device gone");
        }
    };
    EXPECT_FALSE(Install(Package));
    const QString error = Box.LastMessage();
    EXPECT_TRUE(error.startsWith(TranslateFormat(QStringLiteral("$MOD_UpdateError"), {QStringLiteral("trains.ext")})));
    EXPECT_TRUE(error.contains(QStringLiteral("disk full")));
    EXPECT_TRUE(error.contains(QStringLiteral("Not put back:\nCannot put back ") + QDir(Ext).canonicalPath() +
                               QStringLiteral("/trains.ext: device gone")))
        << error.toStdString();
    // What the user can do is said once, after everything that could not be put back.
    EXPECT_EQ(error.count(QStringLiteral("Put in order what is named above")), 1);
    EXPECT_TRUE(error.endsWith(QStringLiteral("removes the journal ") + Data + QLatin1String(PackageJournalName) +
                               QStringLiteral(".)")))
        << error.toStdString();
    EXPECT_TRUE(QFile::exists(Data + QLatin1String(PackageJournalName)));
    EXPECT_NE(Listing(), oldSet);

    Environment.StepHook = {};
    EXPECT_EQ(RecoverPackageInstallation(Environment), QString());
    EXPECT_EQ(Listing(), oldSet);
}

TEST_F(TCrashTest, ADamagedJournalIsNamedAndKept)
{
    Reset();
    const QString journal = Data + QLatin1String(PackageJournalName);
    Write(journal, "KAVROPLAN PACKAGE JOURNAL 1\nF 0 1 ../x .y.old-1 Kavrolph2ext/trains.ext\nB\n");
    const QString error = RecoverPackageInstallation(Environment);
    EXPECT_TRUE(error.contains(QStringLiteral("damaged"))) << error.toStdString();
    EXPECT_TRUE(QFile::exists(journal));
    // An installation does not begin over it.
    EXPECT_FALSE(Install(Package));
    EXPECT_EQ(Read(Ext + QStringLiteral("trains.ext")), "old module");
}

} // namespace PackageCrashTest
