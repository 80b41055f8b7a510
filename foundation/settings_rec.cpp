/** @file settings_rec.cpp The settings record: defaults, the stored 292-byte image, repair of out-of-range fields, "settings.dat". */
#include "foundation/settings_rec.h"
#include "platform/file_reading.h"

#include <cmath>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "foundation/binary_record.h"
#include "platform/check.h"
#include "foundation/plan_preferences.h"
#include "platform/paths.h"
#include "platform/file_writing.h"

TSettingsRec Settings;
float UnitFactor = 25.4f;
QString SettingsFileName;
QString PreferencesFileName;
QString HiddenScalesFileName;

namespace SettingsRecImpl {

// The data folder, or the program folder when the data folder can be neither found nor made.
QString SettingsFolder()
{
    const QString folder = DataFolder();
    return folder.isEmpty() ? ProgramFolder() : folder;
}

// The one field list of the stored record, in stored order; TIo is TRecordWriter or TRecordReader.
template <class TIo, class TRec>
void VisitFields(TIo &io, TRec &r)
{
    io.U16(r.Version);
    io.Bool(r.UnitsMm);
    io.Bool(r.ShowRails);
    io.Bool(r.ShowSleepers);
    io.Bool(r.ShowBorders);
    io.Bool(r.ShowSeparators);
    io.Bool(r.ShowAccessories);
    io.Bool(r.ShowLabels);
    io.ShortString(r.DrawFont, MaxDrawFontLength);
    io.Bool(r.ShowRulers);
    io.Bool(r.ShowGrid);
    io.Bool(r.GridDots);
    io.Bool(r.ShowSeparators3D);
    io.Bool(r.InverseMovement3D);
    io.Bool(r.ShowGrid3D);
    io.Bool(r.PartsListImage);
    io.Bool(r.PartsListNumber);
    io.Bool(r.PartsListName);
    io.Bool(r.PartsListScale);
    io.Bool(r.PartsListProducer);
    io.U8(r.LibSort);
    io.Bool(r.GradientsInPercent);
    io.Bool(r.ShowSleepers3D);
    io.U8(r.FlexMinRadiusMode);
    io.F32(r.FlexMinRadius);
    io.F32(r.FlexMinAngle);
    io.Bool(r.ShowFlexTracksDimensions);
    io.Bool(r.FlexRadiusAngle);
    io.Bool(r.ReducedFlexJoinTolerances);
    io.I32(r.FavSlots);
    io.I32(r.FavOrder);
    io.Bool(r.ScrollButtons);
    io.U16(r.LabelContent);
    io.Bool(r.ShowCenters);
    io.Bool(r.Gravity);
    io.Bool(r.NoCarBrakes);
    io.Bool(r.FrictionInCurve);
    io.Bool(r.DerailAtTrackEnd);
    io.Bool(r.DerailAtHighSpeedInCurve);
    io.Bool(r.CrashAtHighSpeedBumpering);
    io.Bool(r.CrashAtHighSpeedCoupling);
    io.Bool(r.AutoThrowSwitches);
    io.I32(r.Inertia);
    io.Bool(r.DigitalDisplay);
    io.Bool(r.ShowSpeedInRealScale);
    io.Bool(r.ShowTimer);
    io.Bool(r.AutoResetTimer);
    io.Bool(r.MouseWheelAsThrottle);
    io.Bool(r.MouseWheelInControllerOnly);
    io.Bool(r.MouseActivatedLocos);
    io.Bool(r.VisualMarkOfActiveLoco);
    io.Bool(r.VehicleLabels2D);
    io.I32(r.SoundVolume);
    io.Bool(r.MuteLocos);
    io.Bool(r.AutoSave);
    io.I32(r.AutoSaveTime);
    io.Bool(r.BackupOnSave);
    io.Bool(r.KeepOldBackups);
    io.Bool(r.FitToScreenAtStart);
    io.Bool(r.RestorePosZoom);
    io.Bool(r.RestoreLayers);
    io.Bool(r.WarnForBadTracks);
    io.Bool(r.HandleMixedScaleTracks);
    io.I32(r.TurnoutRoutes2DColor);
    io.I32(r.TurnoutRoutes3DColor);
    io.I32(r.CoupledCouplers2DColor);
    io.I32(r.CoupledCouplers3DColor);
    io.I32(r.FreeCouplers2DColor);
    io.I32(r.FreeCouplers3DColor);
    io.Bool(r.HideTrackColorsAtPower);
    io.Bool(r.KeysAsThrottle);
    io.Bool(r.DerailOnAbruptSlopes);
    io.I32(r.VehicleGrouping);
    io.Bool(r.HighTaskPriority);
    io.Bool(r.BoostFrameRate);
    io.I32(r.UndoSteps);
    io.I32(r.Reserved1);
    io.I32(r.FontPercent);
    io.I32(r.GridStep);
    io.Bool(r.GlobalValueTakesPrecedence);
    io.Bool(r.AutoCheckForUpdates);
    io.I32(r.GridColor3D);
    io.U8(r.CameraPosition);
    io.U8(r.LightPosition);
    io.U8(r.Reserved2);
    io.Bool(r.LabelsOverlappingAllowed);
    io.Bool(r.LayersIn3D);
    io.I32(r.PartsListContents);
    io.Bool(r.PartsListGroupByLayers);
    io.Bool(r.GridAlwaysOnTop);
    io.I32(r.GridColor2D);
    io.Bool(r.ButtonAsName);
    io.Bool(r.ShowRoadbed);
    io.I32(r.HighlightTPColor);
    io.Bool(r.HighlightTPButtons);
    io.Bool(r.Clear3DMemoryInBkg);
}

template <class T>
void KeepInRange(T &value, T low, T high, T fallback)
{
    if (value < low || value > high)
        value = fallback;
}

void KeepColor(TColor &value, TColor fallback)
{
    KeepInRange<TColor>(value, 0, 0xFFFFFF, fallback);
}

bool IsPlainFontName(const QString &name)
{
    if (name.trimmed().isEmpty())
        return false;
    for (QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}

} // namespace SettingsRecImpl

void RepairUndoSteps(int32_t &steps)
{
    if (steps > MaxUndoSteps)
        steps = MaxUndoSteps;
    else if (steps < MinUndoSteps)
        steps = TSettingsRec().UndoSteps;
}

void ResetSettings()
{
    Settings = TSettingsRec();
    ApplyUnitFactor();
}

void SetSettingsDefaults(TDefPrefsRec *planPreferences)
{
    const uint8_t mode = Settings.FlexMinRadiusMode; // not a default the routine writes
    Settings = TSettingsRec();
    Settings.FlexMinRadiusMode = mode;
    SetFlexDefaults();
    if (planPreferences)
        SetToleranceDefaults(*planPreferences);
}

void SetFlexDefaults()
{
    Settings.FlexMinRadius = 0.0f;
    Settings.FlexMinAngle = 2.0f;
    Settings.ReducedFlexJoinTolerances = true;
}

void ApplyUnitFactor()
{
    UnitFactor = Settings.UnitsMm ? 1.0f : 25.4f;
}

void BuildSettingsFileNames(const QString &folder)
{
    const QDir dir(folder.isEmpty() ? SettingsRecImpl::SettingsFolder() : folder);
    SettingsFileName = dir.filePath(QStringLiteral("settings.dat"));
    PreferencesFileName = dir.filePath(QStringLiteral("defprefs.dat"));
    HiddenScalesFileName = dir.filePath(QStringLiteral("hdnscls.dat"));
}

QByteArray SettingsToBytes(const TSettingsRec &rec)
{
    TRecordWriter writer;
    SettingsRecImpl::VisitFields(writer, rec);
    KAVRO_CHECK(writer.Bytes.size() == SettingsRecSize, "settings record layout");
    return writer.Bytes;
}

TSettingsRec SettingsFromBytes(const QByteArray &image)
{
    KAVRO_CHECK(image.size() == SettingsRecSize, "settings record image size");
    // Start from the defaults: a field whose stored form is invalid keeps them.
    TSettingsRec rec;
    TRecordReader reader(image);
    SettingsRecImpl::VisitFields(reader, rec);
    RepairSettings(rec);
    return rec;
}

void RepairSettings(TSettingsRec &rec)
{
    using namespace SettingsRecImpl;
    const TSettingsRec d;

    if (!IsPlainFontName(rec.DrawFont))
        rec.DrawFont = d.DrawFont;
    KeepInRange<uint8_t>(rec.LibSort, 0, 2, d.LibSort);
    KeepInRange<uint8_t>(rec.FlexMinRadiusMode, 0, 1, d.FlexMinRadiusMode);

    if (!std::isfinite(rec.FlexMinAngle))
        rec.FlexMinAngle = d.FlexMinAngle;
    KeepInRange(rec.FlexMinAngle, MinFlexMinAngle, MaxFlexMinAngle, d.FlexMinAngle);

    // The user's radius is 0 (none) or at least 24.99 mm, at least 25 when it overrides the
    // libraries; with no radius there is nothing to override and the libraries decide.
    if (!std::isfinite(rec.FlexMinRadius) || rec.FlexMinRadius < MinFlexMinRadius || rec.FlexMinRadius > MaxFlexMinRadius)
        rec.FlexMinRadius = 0.0f;
    if (rec.GlobalValueTakesPrecedence && rec.FlexMinRadius > 0.0f && rec.FlexMinRadius < MinGlobalFlexMinRadius)
        rec.FlexMinRadius = MinGlobalFlexMinRadius;
    if (rec.FlexMinRadius == 0.0f) {
        rec.FlexMinRadiusMode = 0;
        rec.GlobalValueTakesPrecedence = false;
    }

    KeepInRange(rec.FavSlots, 0, MaxFavSlots, d.FavSlots);
    KeepInRange(rec.FavOrder, 0, 1, d.FavOrder);
    KeepInRange<uint16_t>(rec.LabelContent, 0, 2, d.LabelContent);
    KeepInRange(rec.Inertia, 0, 1, d.Inertia);
    KeepInRange(rec.SoundVolume, 0, MaxSoundVolume, d.SoundVolume);
    KeepInRange(rec.AutoSaveTime, MinAutoSaveTime, MaxAutoSaveTime, d.AutoSaveTime);
    KeepInRange(rec.VehicleGrouping, 0, 4, d.VehicleGrouping);
    KeepInRange(rec.PartsListContents, 0, 3, d.PartsListContents);

    RepairUndoSteps(rec.UndoSteps);

    switch (rec.FontPercent) {
    case 75: case 100: case 125: case 150: case 200: case 300:
        break;
    default:
        rec.FontPercent = d.FontPercent;
    }

    // A whole number of the current unit: at least 25 mm or 1 inch, at most four digits. The
    // fallback is the step the program gives each unit when the unit is switched.
    if (rec.UnitsMm)
        KeepInRange(rec.GridStep, MinGridStepMm, MaxGridStep, 100);
    else
        KeepInRange(rec.GridStep, MinGridStepIn, MaxGridStep, d.GridStep);

    KeepColor(rec.TurnoutRoutes2DColor, d.TurnoutRoutes2DColor);
    KeepColor(rec.TurnoutRoutes3DColor, d.TurnoutRoutes3DColor);
    KeepColor(rec.CoupledCouplers2DColor, d.CoupledCouplers2DColor);
    KeepColor(rec.CoupledCouplers3DColor, d.CoupledCouplers3DColor);
    KeepColor(rec.FreeCouplers2DColor, d.FreeCouplers2DColor);
    KeepColor(rec.FreeCouplers3DColor, d.FreeCouplers3DColor);
    KeepColor(rec.GridColor3D, d.GridColor3D);
    KeepColor(rec.GridColor2D, d.GridColor2D);
    KeepColor(rec.HighlightTPColor, d.HighlightTPColor);

    switch (rec.CameraPosition) {
    case 4: case 6: case 7: case 8:
        break;
    default:
        rec.CameraPosition = d.CameraPosition;
    }
    KeepInRange<uint8_t>(rec.LightPosition, 0, 8, d.LightPosition);
}

bool LoadSettings()
{
    if (SettingsFileName.isEmpty())
        BuildSettingsFileNames();

    // Only a regular file is read, and only the record's bytes: a pipe or a device at the name is never
    // opened for reading. A shorter file is no failure: its bytes replace the start of the record.
    const TFileReadResult file = ReadRegularFileStart(SettingsFileName, SettingsRecSize);
    const QByteArray &stored = file.Bytes;
    const bool read = file.Ok();

    LoadHiddenScales();

    // Without both version bytes there is no version to accept.
    if (read && stored.size() >= 2) {
        QByteArray image = SettingsToBytes(Settings);
        image.replace(0, stored.size(), stored);
        const TSettingsRec scratch = SettingsFromBytes(image);
        if (scratch.Version >= SettingsMinVersion)
            Settings = scratch;
    }
    return read;
}

bool SaveSettings(bool withHiddenScales)
{
    if (SettingsFileName.isEmpty())
        BuildSettingsFileNames();

    Settings.Version = SettingsVersion;
    const QByteArray image = SettingsToBytes(Settings);
    if (!WriteFileAtomically(SettingsFileName, image).Ok())
        return false;
    return !withHiddenScales || SaveHiddenScales();
}

void InitSettings(const QString &folder)
{
    // The record as the program starts: the defaults leave the flexible-radius source alone, and it
    // is 0 at start.
    Settings = TSettingsRec();
    SetSettingsDefaults();
    BuildSettingsFileNames(folder);
    if (QFileInfo::exists(SettingsFileName) && !LoadSettings())
        SetSettingsDefaults();
    RepairUndoSteps(Settings.UndoSteps);
    ApplyUnitFactor();
}
