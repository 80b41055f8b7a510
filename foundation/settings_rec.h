#pragma once
/** @file settings_rec.h The program settings record, its one instance `Settings`, and the file
 *  "settings.dat" that stores it: defaults, load with repair of out-of-range fields, save. */
#include <cstdint>

#include <QByteArray>
#include <QString>

#include "platform/types.h"

struct TDefPrefsRec;

/** Program-wide options read throughout the program; stored as a packed 292-byte record. */
struct TSettingsRec {
    uint16_t Version = 20002;              ///< record version; every save writes 20002
    bool UnitsMm = false;                  ///< lengths shown in millimetres (else inches)
    bool ShowRails = true;                 ///< plan view: rails
    bool ShowSleepers = false;             ///< plan view: sleepers (only while rails are drawn)
    bool ShowBorders = false;              ///< plan view: piece outlines
    bool ShowSeparators = true;            ///< plan view: separator marks at joints
    bool ShowAccessories = true;           ///< plan view: track accessories
    bool ShowLabels = true;                ///< plan view: piece labels
    QString DrawFont = QStringLiteral("Arial"); ///< font face of piece labels, at most 128 bytes stored
    bool ShowRulers = true;                ///< rulers along the plan view
    bool ShowGrid = true;                  ///< 2D grid
    bool GridDots = false;                 ///< 2D grid as dots (else lines)
    bool ShowSeparators3D = true;          ///< 3D: joint separators
    bool InverseMovement3D = false;        ///< 3D: inverted camera movement
    bool ShowGrid3D = true;                ///< 3D: grid points
    bool PartsListImage = true;            ///< parts list: picture column
    bool PartsListNumber = true;           ///< parts list: part number column
    bool PartsListName = true;             ///< parts list: name column
    bool PartsListScale = true;            ///< parts list: scale column
    bool PartsListProducer = true;         ///< parts list: producer column
    uint8_t LibSort = 1;                   ///< library list order: 0 none, 1 producer, 2 scale
    bool GradientsInPercent = true;        ///< grades in percent (else per mille)
    bool ShowSleepers3D = true;            ///< 3D: sleepers
    uint8_t FlexMinRadiusMode = 0;         ///< flex minimum radius: 0 from each library, 1 the user's
    float FlexMinRadius = 0.0f;            ///< the user's flex minimum radius, mm; 0 none, else >= 24.99
    float FlexMinAngle = 2.0f;             ///< degrees below which a flex section is straight; 0.5..10
    bool ShowFlexTracksDimensions = true;  ///< show the dimensions of flex sections
    bool FlexRadiusAngle = true;           ///< flex curves dimensioned by radius and angle (else length)
    bool ReducedFlexJoinTolerances = true; ///< reduced joining tolerances for flex track
    int32_t FavSlots = 5;                  ///< favourite-library slots, 0..10; 0 switches them off
    int32_t FavOrder = 0;                  ///< favourites ordered automatically (0) or fixed (1)
    bool ScrollButtons = true;             ///< scroll buttons of the plan view
    uint16_t LabelContent = 0;             ///< piece label: 0 name, 1 number, 2 slope
    bool ShowCenters = false;              ///< plan view: piece centre lines
    bool Gravity = false;                  ///< simulation: gravity on grades
    bool NoCarBrakes = false;              ///< simulation: cars have no brakes
    bool FrictionInCurve = false;          ///< simulation: side friction in curves
    bool DerailAtTrackEnd = false;         ///< simulation: derail at open track ends, wrong routes
    bool DerailAtHighSpeedInCurve = false; ///< simulation: derail entering sharp curves fast
    bool CrashAtHighSpeedBumpering = false; ///< simulation: derail hitting a buffer stop fast
    bool CrashAtHighSpeedCoupling = false; ///< simulation: derail when coupling fast
    bool AutoThrowSwitches = true;         ///< simulation: throw wrongly set turnouts automatically
    int32_t Inertia = 0;                   ///< simulation: simulated inertia, 0 or 1
    bool DigitalDisplay = true;            ///< train controller display digital (else analogue)
    bool ShowSpeedInRealScale = false;     ///< speedometer in real scale
    bool ShowTimer = false;                ///< show the time since the simulation started
    bool AutoResetTimer = false;           ///< reset that time when the power is switched on
    bool MouseWheelAsThrottle = true;      ///< the mouse wheel drives the throttle
    bool MouseWheelInControllerOnly = true; ///< wheel throttle only over the train controller
    bool MouseActivatedLocos = true;       ///< activate a locomotive by clicking it
    bool VisualMarkOfActiveLoco = true;    ///< mark the active locomotive
    bool VehicleLabels2D = false;          ///< labels on rolling stock in 2D
    int32_t SoundVolume = 80;              ///< simulation sound volume, 0..100
    bool MuteLocos = false;                ///< mute the locomotives
    bool AutoSave = true;                  ///< write a recovery file periodically
    int32_t AutoSaveTime = 15;             ///< autosave interval, minutes, 5..180
    bool BackupOnSave = true;              ///< back up a plan when it is saved
    bool KeepOldBackups = false;           ///< keep the previous backups
    bool FitToScreenAtStart = true;        ///< simulation: fit the plan at start
    bool RestorePosZoom = false;           ///< simulation: restore position and zoom on exit
    bool RestoreLayers = false;            ///< simulation: restore the layers on exit
    bool WarnForBadTracks = true;          ///< simulation: warn about incompatible track
    bool HandleMixedScaleTracks = true;    ///< simulation: handle joined track of different scales
    TColor TurnoutRoutes2DColor = clLime;  ///< turnout route marks in 2D
    TColor TurnoutRoutes3DColor = clLime;  ///< turnout route marks in 3D
    TColor CoupledCouplers2DColor = clGray; ///< coupled couplers in 2D
    TColor CoupledCouplers3DColor = clGray; ///< coupled couplers in 3D
    TColor FreeCouplers2DColor = clGray;   ///< free couplers in 2D
    TColor FreeCouplers3DColor = clGray;   ///< free couplers in 3D
    bool HideTrackColorsAtPower = false;   ///< drop track background colours while running
    bool KeysAsThrottle = false;           ///< keyboard keys drive the throttle
    bool DerailOnAbruptSlopes = false;     ///< simulation: derail on an abrupt change of grade
    int32_t VehicleGrouping = 4;           ///< rolling-stock panel grouping, 0..4
    bool HighTaskPriority = false;         ///< high process priority while simulating
    bool BoostFrameRate = false;           ///< maximise the frame rate
    int32_t UndoSteps = 50;                ///< depth of the plan's undo history, 1..100
    int32_t Reserved1 = 50;                ///< reserved, read by nothing
    int32_t FontPercent = 100;             ///< piece-label text size: 75, 100, 125, 150, 200 or 300 %
    int32_t GridStep = 6;                  ///< grid step, whole current length units
    bool GlobalValueTakesPrecedence = false; ///< the user's flex minimum radius overrides libraries
    bool AutoCheckForUpdates = true;       ///< check for updates at start
    TColor GridColor3D = clBlue;           ///< 3D grid points
    uint8_t CameraPosition = 8;            ///< initial 3D camera position: 4, 6, 7 or 8
    uint8_t LightPosition = 8;             ///< primary 3D light position, 0..8
    uint8_t Reserved2 = 0;                 ///< reserved, read by nothing
    bool LabelsOverlappingAllowed = false; ///< piece labels may overlap
    bool LayersIn3D = false;               ///< layer visibility applies in 3D
    int32_t PartsListContents = 0;         ///< parts list: 0 ask, 1 all, 2 visible layers, 3 active layer
    bool PartsListGroupByLayers = false;   ///< parts list grouped by layers
    bool GridAlwaysOnTop = false;          ///< 2D grid drawn over the plan
    TColor GridColor2D = 0xDCDCDC;         ///< 2D grid colour
    bool ButtonAsName = true;              ///< part buttons captioned by name (else number)
    bool ShowRoadbed = false;              ///< plan view: roadbed (ballast)
    TColor HighlightTPColor = 0xFFD8D8;    ///< marks part buttons already used in the plan
    bool HighlightTPButtons = true;        ///< mark part buttons already used in the plan
    bool Clear3DMemoryInBkg = true;        ///< free the 3D scene in a background thread

    bool operator==(const TSettingsRec &) const = default;
};

constexpr int SettingsRecSize = 292;       ///< bytes of the stored record
constexpr uint16_t SettingsVersion = 20002; ///< version every save writes
constexpr uint16_t SettingsMinVersion = 2000; ///< oldest record version that is read

// Ranges of the record's fields: the file loader keeps every field within them and the settings window
// accepts nothing outside them, so a value the window takes always survives a save and load.
constexpr int32_t MinUndoSteps = 1;          ///< smallest undo depth
constexpr int32_t MaxUndoSteps = 100;        ///< largest undo depth
constexpr int32_t MinAutoSaveTime = 5;       ///< shortest autosave interval, minutes
constexpr int32_t MaxAutoSaveTime = 180;     ///< longest autosave interval, minutes
constexpr int32_t MaxFavSlots = 10;          ///< most favourite-library slots
constexpr int32_t MaxSoundVolume = 100;      ///< loudest simulation sound volume
constexpr float MinFlexMinAngle = 0.5f;      ///< smallest flex minimum angle, degrees
constexpr float MaxFlexMinAngle = 10.0f;     ///< largest flex minimum angle, degrees
constexpr float MinFlexMinRadius = 24.99f;   ///< smallest user flex minimum radius, mm (below: none)
constexpr float MinGlobalFlexMinRadius = 25.0f; ///< smallest radius that overrides the libraries, mm
/// Largest user flex minimum radius, mm: anything larger is not a radius a model layout can use and
/// would only upset the flex geometry.
constexpr float MaxFlexMinRadius = 100000.0f;
constexpr int32_t MinGridStepMm = 25;        ///< smallest grid step in millimetre mode
constexpr int32_t MinGridStepIn = 1;         ///< smallest grid step in inch mode
constexpr int32_t MaxGridStep = 9999;        ///< largest grid step (four digits) in either unit
constexpr int MaxDrawFontLength = 128;       ///< longest label font name, characters

/** The one settings record. */
extern TSettingsRec Settings;

/** Millimetres per displayed length unit: 1 in millimetre mode, 25.4 in inch mode. */
extern float UnitFactor;

/** Full names of "settings.dat", "defprefs.dat" and "hdnscls.dat"; built once at start. */
extern QString SettingsFileName;
extern QString PreferencesFileName;
extern QString HiddenScalesFileName;

/** Puts every setting back to its default, `UnitFactor` with it (tests). */
void ResetSettings();

/** Writes every default into `Settings` (`FlexMinRadiusMode` excepted), and the default joint
 *  tolerances into `planPreferences` when given. */
void SetSettingsDefaults(TDefPrefsRec *planPreferences = nullptr);
/** Writes the flexible-track defaults into `Settings`: no minimum radius, angle 2, reduced tolerances. */
void SetFlexDefaults();
/** Sets `UnitFactor` from `Settings.UnitsMm`. */
void ApplyUnitFactor();

/** Builds the three settings file names in `folder` (the data folder when empty). */
void BuildSettingsFileNames(const QString &folder = QString());

/** Returns the 292-byte stored image of `rec`, `Version` as it is. */
QByteArray SettingsToBytes(const TSettingsRec &rec);
/** Decodes a 292-byte image; fields whose stored value is out of range take their defaults.
 *  @pre image holds SettingsRecSize bytes */
TSettingsRec SettingsFromBytes(const QByteArray &image);
/** Puts every out-of-range field of `rec` back to its default (the undo depth: above 100 gives 100,
 *  below 1 gives 50) and restores the flexible-radius invariants. */
void RepairSettings(TSettingsRec &rec);

/** Puts an undo depth back into range: above the largest gives the largest, below the smallest the default. */
void RepairUndoSteps(int32_t &steps);

/** Reads "settings.dat" into `Settings` when its version is 2000 or more, and the hidden scales.
 *  A file shorter than the record counts as read: the fields beyond its end keep their values.
 *  @return false when the file could not be opened or read */
bool LoadSettings();
/** Writes `Settings` with version 20002 to "settings.dat", and "hdnscls.dat" when `withHiddenScales`
 *  (outside rolling-stock mode). @return false when a file could not be written */
bool SaveSettings(bool withHiddenScales = true);

/** Start-up: defaults for the settings and plan preferences, file names in `folder` (the data folder
 *  when empty), "settings.dat" when it exists (defaults again when it cannot be read), undo depth
 *  repaired, `UnitFactor` applied. */
void InitSettings(const QString &folder = QString());
