/*
 * Writes small settings files into a temporary data folder and checks what ConfigText returns for
 * a key and its fallback. The fixture names that folder in KAVROPLAN_DATA_DIR before each test,
 * and WriteConf replaces the settings file between cases. ConfigText gets no path and is called
 * again after each rewrite, so the cases hold only if it sees the file's present content.
 */
#include "platform/config.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tests/platform/scoped_env.h"

// Each test gets a data folder of its own, so that no settings file of another test is seen.
class ConfigTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(DataRoot.isValid());
        Env.Set("KAVROPLAN_DATA_DIR", DataRoot.path().toUtf8());
    }

    // Truncate drops the text of the case before. The file closes when this method returns, which
    // puts the bytes on disk before ConfigText reads them. A failed ASSERT leaves only this
    // method, not the calling test.
    void WriteConf(const QByteArray &bytes)
    {
        QFile file(DataRoot.filePath(QStringLiteral("kavroplan.conf")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // Declared before Env and so destroyed after it: the folder exists for as long as Env does.
    QTemporaryDir DataRoot;
    PlatformTest::TScopedEnv Env;
};

TEST_F(ConfigTextTest, ReadsOverridesAndFallsBackToBuiltIn)
{
    struct Case {
        const char *name;
        QByteArray file;
        const char *key;
        const char *expected; ///< "BUILTIN" = the built-in value
    };
    const Case cases[] = {
        {"plain line", "IvText=0123456789abcdefXY\n", "IvText", "0123456789abcdefXY"},
        {"missing key", "Other=1\n", "IvText", "BUILTIN"},
        {"keys are case-sensitive", "ivtext=zz\n", "IvText", "BUILTIN"},
        {"blanks around key and value", "  IvText  =   some value  \n", "IvText", "some value"},
        {"quotes keep inner blanks", "IvText=\"  padded \"\n", "IvText", "  padded "},
        {"commas, equals signs and at-signs are plain text", "Key=a,b=c @ByteArray(x)\n", "Key",
         "a,b=c @ByteArray(x)"},
        {"comments are skipped", "; IvText=one\n# IvText=two\n", "IvText", "BUILTIN"},
        {"last line wins", "IvText=first\nIvText=second\n", "IvText", "second"},
        {"empty value keeps the built-in", "IvText=\n", "IvText", "BUILTIN"},
        {"empty quoted value keeps the built-in", "IvText=\"\"\n", "IvText", "BUILTIN"},
        {"CR LF and a byte-order mark", "\xEF\xBB\xBFIvText=crlf\r\nOther=x\r\n", "IvText", "crlf"},
        {"General section is the top level", "[General]\nIvText=general\n", "IvText", "general"},
        {"other sections prefix the key", "[Plan]\nIvText=sectioned\n", "IvText", "BUILTIN"},
        {"sectioned key by its full name", "[Plan]\nIvText=sectioned\n", "Plan/IvText", "sectioned"},
        {"UTF-8 value", "Marker=Gr\xC3\xBC\xC3\x9F" "e\n", "Marker", "Gr\u00FC\u00DFe"},
        {"line without equals sign is skipped", "IvText\nIvText=ok\n", "IvText", "ok"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WriteConf(c.file);
        // The marker stands for the fallback passed below: "missing key" has only Other=1 in its
        // file, so "built-in" must come back.
        const QString expected = QString::fromUtf8(c.expected) == QLatin1String("BUILTIN")
                                     ? QStringLiteral("built-in")
                                     : QString::fromUtf8(c.expected);
        EXPECT_EQ(ConfigText(QString::fromUtf8(c.key), QStringLiteral("built-in")).toStdString(),
                  expected.toStdString());
    }
}

TEST_F(ConfigTextTest, MissingOrOversizedFileGivesBuiltInAndNothingIsWritten)
{
    const QString path = DataRoot.filePath(QStringLiteral("kavroplan.conf"));
    EXPECT_EQ(ConfigFilePath(), path);
    EXPECT_EQ(ConfigText(QStringLiteral("IvText"), QStringLiteral("built-in")), QStringLiteral("built-in"));
    EXPECT_FALSE(QFileInfo::exists(path)) << "the settings file is never written by the program";

    // The wanted line comes first in a file of 21 + 71680 bytes. Finding the built-in value shows
    // that an oversized file is refused whole, not read up to a limit.
    QByteArray big = "IvText=from-big-file\n";
    big.append(QByteArray(70 * 1024, '#'));
    WriteConf(big);
    EXPECT_EQ(ConfigText(QStringLiteral("IvText"), QStringLiteral("built-in")), QStringLiteral("built-in"));
}
