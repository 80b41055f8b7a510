#pragma once
// Shared set-up of the track library tests: reset globals, a scripted message box, a recording
// library listener, library folders in a temporary directory and small library texts.
#include <memory>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "foundation/message_box.h"
#include "foundation/plan_preferences.h"
#include "foundation/settings_rec.h"
#include "foundation/translation.h"
#include "layout/library_collections.h"
#include "layout/library_model.h"
#include "layout/plan_file_state.h"
#include "layout/railway.h"
#include "platform/paths.h"
#include "tests/scripted_message_box.h"
#include "tests/test_support.h"
#include "track/library_piece_source.h"

namespace LibraryTest {

/** Records what the library panel is told. */
class TRecordingListener : public TLibraryListener {
public:
    int MenuChanges = 0;
    int PaletteBuilds = 0;
    int PaletteClears = 0;
    int FavouriteBuilds = 0;
    int FiguresShown = 0;
    int MarkClears = 0;
    QString ShownName;
    std::vector<int32_t> Tooltips;
    QStringList UsedKeys;
    QStringList UnusedKeys;
    std::vector<double> FigureScales; ///< the scales the figure properties window was given

    void LibraryMenuChanged() override { ++MenuChanges; }
    void LibraryNameChanged(const QString &name) override { ShownName = name; }
    void PaletteChanged() override { ++PaletteBuilds; }
    void PaletteCleared() override { ++PaletteClears; }
    void ShowLibraryTooltip(int32_t index) override { Tooltips.push_back(index); }
    void FavouritesChanged() override { ++FavouriteBuilds; }
    void FigureScaleChanged(double scale) override { FigureScales.push_back(scale); }
    void FiguresTabShown() override { ++FiguresShown; }
    void PartUsed(const QString &key) override { UsedKeys.append(key); }
    void UsedMarksCleared() override { ++MarkClears; }
    void PartUnused(const QString &key) override { UnusedKeys.append(key); }
};

/** A library header with the usual track keys; `extra` lines follow it. */
inline QString TrackHeader(const QString &name, const QString &scaleName, double scale, const QString &extra = QString())
{
    return QStringLiteral("LIBNAME=%1\r\nLIBPRODUCER=Test Works\r\nLIBSCALENAME=%2\r\nLIBSCALE=%3\r\n"
                          "LIBGAUGE=16.5\r\nLIBRAILWIDTH=0.8\r\nLIBRAILHEIGHT=2.1\r\nLIBSLEEPERWIDTH=28\r\n"
                          "LIBSLEEPERHEIGHT=1.5\r\nLIBSLEEPERDEPTH=2.5\r\n")
               .arg(name, scaleName)
               .arg(scale) +
           extra;
}

class TLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSettings();
        Settings.UnitsMm = true;
        ApplyUnitFactor();
        ResetPlanPreferences();
        ResetMessageBoxState();
        ResetRailwayGlobals();
        ResetPlanFileState();
        FreeLibraryFileCache();
        ResetTrackLibraries();
        // Texts of their own for the library keys, so that each line of a text can be told apart.
        ResetTranslation();
        TranslationTables().SetMessageLines(
            {QStringLiteral("$ObjectLibs=Object libraries"), QStringLiteral("$Figures=Figures"),
             QStringLiteral("$UnhideAllButtons=Show hidden parts"), QStringLiteral("$ShowOne=Show %s"),
             QStringLiteral("$ShowAll=Show all"), QStringLiteral("$ObsoletePart=obsolete"),
             QStringLiteral("$AllScales=all scales"), QStringLiteral("$TrackScale=Scale"),
             QStringLiteral("$TrackGauge=Gauge"), QStringLiteral("$TrackProducer=Producer"),
             QStringLiteral("$NoProducer=none"), QStringLiteral("$LibFile=File"), QStringLiteral("$LibAuthor=Author"),
             QStringLiteral("$LibContributors=Contributors"), QStringLiteral("$LibLastUpdated=Updated"),
             QStringLiteral("$ObjectCount=Objects"), QStringLiteral("$RTS_VehicleCount=Vehicles"),
             QStringLiteral("$RoadSectionCount=Road sections"), QStringLiteral("$TrackCount=Track pieces"),
             QStringLiteral("$DoNotShowAgain=Do not show again"), QStringLiteral("$eCannotShowSite=Cannot show the site"),
             QStringLiteral("$Positions=positions")});
        ASSERT_TRUE(Dir.isValid());
        Model.SetListener(&Listener);
        // Leftovers of other tests in the data folder (start library, favourites, hidden parts).
        for (const QString &name : QDir(GetDataFolderPath()).entryList(QDir::Files))
            QFile::remove(GetDataFolderPath() + name);
    }
    void TearDown() override
    {
        InstallLibrarySources(nullptr);
        ResetTrackLibraries();
        FreeLibraryFileCache();
        ResetMessageBoxState();
        ResetSettings();
        ResetTranslation();
    }

    static QString GetDataFolderPath() { return DataFolder(); }

    /** Makes a folder below the temporary directory and returns its path with a trailing "/". */
    QString Folder(const QString &name)
    {
        QDir(Dir.path()).mkpath(name);
        return Dir.filePath(name) + QLatin1Char('/');
    }
    /** Writes a library file (text with CR LF lines as given) and dates it. */
    static QString WriteLibrary(const QString &folder, const QString &fileName, const QString &text,
                                const QDateTime &date = QDateTime(QDate(2024, 1, 1), QTime(12, 0)))
    {
        const QString path = folder + fileName;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
        file.close();
        file.open(QIODevice::ReadWrite);
        file.setFileTime(date, QFileDevice::FileModificationTime);
        file.close();
        return path;
    }
    /** Reads a library's header into a fresh record. */
    static TLibrary Header(const QString &path, TLibraryScanNotes *notes = nullptr)
    {
        TLibraryScanNotes own;
        TLibrary library = DefaultLibraryRecord(path, QDateTime());
        ReadLibraryHeader(path, library, notes ? *notes : own);
        return library;
    }

    QTemporaryDir Dir;
    KavroTest::TScriptedMessageBox Box;
    TRecordingListener Listener;
    TLibraryModel Model;
};

} // namespace LibraryTest
