#pragma once
/** @file language_files_fixture.h A fixture for the language files: installed files in a folder of the
 *  test's own, the data folder's language files and "init_lng.dat" removed before and after each test,
 *  and the translation engine at its start state. */
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

#include "foundation/language_files.h"
#include "foundation/message_box.h"
#include "foundation/startup_state.h"
#include "foundation/system_routines.h"
#include "foundation/translation.h"

namespace KavroTest {

/** Returns a QString of UTF-8 text (Cyrillic texts of the tests). */
inline QString U(const char *text)
{
    return QString::fromUtf8(text);
}

class TLanguageFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Installed.isValid());
        ClearDataFolder();
        ResetTranslation();
        ResetLanguageChoice();
        ResetStartupState();
        SetLanguageProgramFolder(Installed.path());
    }
    void TearDown() override
    {
        ClearDataFolder();
        SetTextLinesApplier(nullptr);
        SetInterfaceFontApplier(nullptr);
        ResetLanguageChoice();
        ResetStartupState();
        ResetTranslation();
    }

    static void ClearDataFolder()
    {
        QDir data(GetDataFolder());
        for (const QString &name : data.entryList({QStringLiteral("langdata.*"), QStringLiteral("init_lng.dat")},
                                                  QDir::Files))
            data.remove(name);
    }

    // Writes a file of raw bytes and gives it a modification time (seconds after a fixed moment).
    static void WriteBytes(const QString &path, const QByteArray &bytes, int ageSeconds = 0)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        ASSERT_EQ(file.write(bytes), bytes.size());
        ASSERT_TRUE(file.flush()); // a later flush would set the time again
        const QDateTime when = QDateTime(QDate(2024, 5, 1), QTime(12, 0), QTimeZone::utc()).addSecs(ageSeconds);
        ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
    }
    void WriteInstalled(const QString &name, const QString &text, int time = 0)
    {
        WriteBytes(Installed.path() + QLatin1Char('/') + name, text.toUtf8(), time);
    }
    static void WriteData(const QString &name, const QString &text, int time = 0)
    {
        WriteBytes(GetDataFolder() + name, text.toUtf8(), time);
    }

    QTemporaryDir Installed;
};

} // namespace KavroTest
