#pragma once
// Shared set-up of the plan-file tests: a plan document with no windows listening, reset globals, a
// scripted message box, a temporary folder and small builders of pieces and plans.
#include <memory>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "foundation/plan_preferences.h"
#include "layout/kept_figure_record.h"
#include "layout/library_collections.h"
#include "layout/named_pictures.h"
#include "layout/plan_envelope.h"
#include "layout/plan_file_state.h"
#include "layout/plan_reader.h"
#include "layout/plan_writer.h"
#include "layout/railway.h"
#include "tests/scripted_message_box.h"
#include "tests/test_support.h"
#include "track/curved_rail.h"
#include "track/rail_file_lines.h"
#include "track/rail_services.h"
#include "track/straight_rail.h"

namespace PlanFileTest {

inline TRailMetrics TestMetrics()
{
    return KavroTest::H0TrackMetrics(0.8f, 2.1f, 28, 1.5f, 2.5f, QStringLiteral("Test Brand"));
}

inline TJunctionPoint Placement(double x, double y, double direction)
{
    TJunctionPoint j;
    j.X = x;
    j.Y = y;
    j.Direction = direction;
    return j;
}

inline std::unique_ptr<TRail> Straight(double x, double y, double direction, double length)
{
    return std::make_unique<TStraightRail>(QStringLiteral("G1"), QStringLiteral("24188"), TestMetrics(),
                                           Placement(x, y, direction), length, false);
}

/** A small JPEG picture's bytes. */
inline QByteArray JpegBytes()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::darkRed);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

/** Shows the messages a read returned through the message box, in their order, as the command that
 *  asked for the read shows them, and hands the result on: the scripted box then records what the
 *  user would see. */
inline TPlanReadResult Shown(TPlanReadResult result)
{
    ShowCommandMessages(result.Messages);
    return result;
}

class TPlanFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetPlanPreferences();
        ResetRailServices();
        ResetPlanFileState();
        ResetRailwayGlobals();
        ClearNamedPictures();
        FreeLibraryFileCache();
        Plan = std::make_unique<TRailway>();
        Plan->SetSaveStamp(QStringLiteral("#@123test"));
        ASSERT_TRUE(Dir.isValid());
    }
    void TearDown() override
    {
        Plan.reset();
        ResetPlanFileState();
        ClearNamedPictures();
        FreeLibraryFileCache();
        ResetPlanPreferences();
    }

    QString PathOf(const QString &name) const { return Dir.filePath(name); }

    static QByteArray ReadBytes(const QString &path)
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }
    static void WriteBytes(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    /** The plain lines of an enciphered file (header and version lines first). */
    static QStringList PlainLines(const QString &path)
    {
        QStringList lines = PlanTextLines(ReadBytes(path));
        DecipherPlanBody(lines, true);
        return lines;
    }
    /** Opens plan records (the body between the version lines and "TLES=1") written by hand as a plan
     *  file, "opened.olph" in the test's folder, and shows what the read had to say. */
    TPlanReadResult OpenPlanBody(const QString &body)
    {
        const QString path = PathOf(QStringLiteral("opened.olph"));
        WriteBytes(path, (QStringLiteral("# DRELM Project File\r\n\r\nV=2.0.2\r\n\r\n") + body +
                          QStringLiteral("\r\nTLES=1\r\n\r\n# DRELM EOF\r\n"))
                             .toUtf8());
        return Shown(LoadPlanFromFile(*Plan, path, false));
    }
    /** Saves the plan (as train-running mode writes it when asked) and checks that the save succeeded. */
    void Save(const QString &path, bool trainRunningMode = false)
    {
        const TPlanSaveResult result = SavePlanToFile(*Plan, path, trainRunningMode);
        ASSERT_GT(result.Size, 0) << result.Error.toStdString();
    }

    KavroTest::TScriptedMessageBox Box;
    std::unique_ptr<TRailway> Plan;
    QTemporaryDir Dir;
};

/** The metrics line of an H0 test piece in a hand-written plan body. */
const QString TestMetricsLine = QStringLiteral("  RM|16.5|87|0.8|2.1|28|1.5|2.5|0|Test Brand|H0|0|0\r\n");

} // namespace PlanFileTest
