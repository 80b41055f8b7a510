#pragma once
/** @file plan_preferences.h A plan's preferences (held by the plan document), the defaults a new plan
 *  starts with ("defprefs.dat"), their "PREF|" lines in a plan file, and the hidden scales ("hdnscls.dat"). */
#include <cstdint>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/types.h"

/** Preferences that belong to one plan; stored as a packed 22-byte record. */
struct TDefPrefsRec {
    uint16_t Version = 20002;             ///< written as 20002, not tested when read
    bool BridgesAlwaysOnTop = false;      ///< bridges drawn over everything in 2D
    bool TunnelsAlwaysAtBottom = false;   ///< tunnels drawn under everything in 2D
    TColor BaseboardColor3D = 0x238E23;   ///< baseboard surface in 3D
    TColor BackgroundColor3D = 0xFFE0C4;  ///< background of the 3D view
    bool Terrain3D = true;                ///< build terrain in 3D
    uint8_t RenderingQuality = 0;         ///< terrain quality: 0 automatic, 1 medium … 4 very good
    float JoinDistanceTolerance = 2.0f;   ///< mm within which two joints link, 0.5..10
    float JoinAngleTolerance = 2.0f;      ///< degrees from opposite within which joints link, 1..7.5

    bool operator==(const TDefPrefsRec &) const = default;
};

constexpr int DefPrefsRecSize = 22; ///< bytes of the stored record

// Ranges of the record's fields, kept by the defaults file's loader and by the plan preferences window.
constexpr float MinJoinDistanceTolerance = 0.5f; ///< mm
constexpr float MaxJoinDistanceTolerance = 10.0f; ///< mm
constexpr float MinJoinAngleTolerance = 1.0f;    ///< degrees
constexpr float MaxJoinAngleTolerance = 7.5f;    ///< degrees
constexpr uint8_t MaxRenderingQuality = 4;       ///< highest terrain rendering quality

/** Scale texts ("name - 1:ratio") of the libraries the user has hidden: a program setting kept in
 *  "hdnscls.dat" beside the settings, not in any plan. */
extern QStringList HiddenScales;

/** Empties `HiddenScales` (tests). */
void ResetPlanPreferences();

/** Writes 2.0 into both joint tolerances of `prefs`. */
void SetToleranceDefaults(TDefPrefsRec &prefs);

/** Returns the 22-byte stored image of `rec`, `Version` as it is. */
QByteArray PreferencesToBytes(const TDefPrefsRec &rec);
/** Decodes a 22-byte image; fields out of range (a Boolean byte above 1, a colour outside
 *  0..$FFFFFF, a quality above 4, a tolerance outside its range) take their defaults.
 *  @pre image holds DefPrefsRecSize bytes */
TDefPrefsRec PreferencesFromBytes(const QByteArray &image);

/** Reads "defprefs.dat" over `prefs`; the bytes of a shorter file replace the start of the record and
 *  the rest keep their values. @return false when the file could not be opened or read (`prefs` then
 *  unchanged) */
bool LoadPreferences(TDefPrefsRec &prefs);
/** Writes `prefs` with version 20002 as "defprefs.dat". @return false when not written */
bool SavePreferences(const TDefPrefsRec &prefs);

/** Returns the preferences a new plan starts with: the defaults, then "defprefs.dat" when it exists
 *  (the defaults again when it cannot be read). Taken for a new plan and before a plan is read, so a
 *  plan without "PREF|" lines never keeps the previous plan's values. */
TDefPrefsRec NewPlanPreferences();

/** Returns the eight "PREF|key=value" lines of `prefs`, each ended by CR LF. */
QString WritePlanPreferenceLines(const TDefPrefsRec &prefs);
/** Appends the same lines as UTF-8 bytes (a plan text being built). */
void WritePlanPreferenceLines(QByteArray &out, const TDefPrefsRec &prefs);
/** Stores one plan-file preference (key and value of a "PREF|" line) into `prefs`.
 *  @return 1 applied, 0 unknown key, 2 value not a number or out of range (nothing changes) */
int ApplyPlanPreferenceText(TDefPrefsRec &prefs, const QString &key, const QString &value);

/** Replaces `HiddenScales` with the lines of "hdnscls.dat" when it exists and can be read;
 *  otherwise the list stays as it was. */
void LoadHiddenScales();
/** Writes `HiddenScales` to "hdnscls.dat", one per line, or deletes the file when the list is empty.
 *  @return false when the file could not be written or deleted */
bool SaveHiddenScales();
