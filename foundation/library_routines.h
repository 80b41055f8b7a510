#pragma once
/** @file library_routines.h Small routines for the track libraries, printing, the plan file and turntable
 *  insertion: scale names, the hidden-parts file name, the version text, print placeholders, the selected
 *  track length, the picture block, the turntable position menu and the custom position count. */
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "platform/types.h"

class TSceneObject;

// ---- libraries --------------------------------------------------------------------------------

/** Returns the name of a model scale for a scale ratio ("HO" for 87), else "1/" and the ratio ("%g"). */
QString ScaleNameOfRatio(float ratio);
/** Returns the line form of a library's scale in the hidden-scales list: name + " - 1:" + ratio. */
QString LibraryScaleText(const QString &scaleName, double scaleRatio);
/** Returns the hidden-parts file name of a library file: the name without folder, with ".lib" replaced
 *  by ".hid", or ".hid" appended when the extension is not exactly ".lib". */
QString HiddenListFileName(const QString &libraryFileName);
/** Reads a library header line "LIBSLEEPERWIDTH=<mm>" (key in any case) into width, mm; the plan
 *  reader hands what it reads to the plan it reads (layout/).
 *  @return false, leaving width unchanged, for any other key.
 *  @throws EConvertError when the key matches but the value is not a number. */
bool ParseLibSleeperWidth(const QString &line, double &width);

// ---- version and print texts ------------------------------------------------------------------

/** Returns the program version, "2.0.2". */
QString GetVersionText();

/** The address to which the program asks its users to report a fault. */
inline constexpr const char *MakerContactAddress = "kavroplan@users.noreply.example.org";
/** Returns a print header or footer text with its placeholders replaced, case-insensitively:
 *  "<#DS>", "<#DL>", "<#TS>", "<#TL>" (short/long date/time of the moment in the system's formats),
 *  "<#FN>" (planFileName without folder, or "untitled.olph" when empty), "<#A>" ("OLPH"), "<#V>". */
QString ExpandPlaceholders(const QString &text, const QDateTime &moment, const QString &planFileName);

// ---- selected track length --------------------------------------------------------------------

/** One piece of the plan as the length summary sees it. */
struct TTrackLengthEntry {
    bool Selected = false;
    int32_t PropFlags = 0; ///< bit $0001 leaves the piece out
    double Length = 0;     ///< GetLength, mm
    double Scale = 0;      ///< the scale ratio of the piece's metrics, 0 when none
};
/** Returns the message with the length of the selected track, in the unit of Settings.UnitsMm and at
 *  model and real scale; empty when the selected pieces have no length. */
QString SelectedTrackLengthText(const std::vector<TTrackLengthEntry> &pieces);

// ---- picture block ----------------------------------------------------------------------------

/** A picture control as the plan file stores it. */
struct TPictureControl {
    QString Name;        ///< the control's name; the block names the picture Name + ".jpg"
    QByteArray Picture;  ///< the picture as its own format writes it
};
/** Returns the picture block of the plan file ("TImage|name.jpg", one Base64 line, "</TImage>", each
 *  with CR LF), or "# Error - Missing image/texture" without line end when there is no control. */
QString ImageToText(const TPictureControl *image);

// ---- turntable --------------------------------------------------------------------------------

/** One entry of the turntable position menu. */
struct TTurntableMenuEntry {
    QString Caption;
    int PartIndex = 0;        ///< the library part to insert (the item's tag)
    int PositionCount = 0;    ///< the item's help context
    bool Default = false;     ///< the count of the library part itself (shown bold)
};
/** Returns the position-count entries of the turntable menu: the offered counts with the part's own count
 *  (the first) moved into ascending order, captioned "n positions / step°". Counts below 1 (bad library
 *  data) are left out. The custom entries follow in the menu; TurntableCustomCaptions gives them. */
std::vector<TTurntableMenuEntry> TurntableMenuEntries(const TIntArray &offeredCounts, int partIndex);

/** Captions of the custom sub-menu: [0] the sub-menu, [1] positions (mode 1), [2] angle (mode 2). */
std::vector<QString> TurntableCustomCaptions();

/** Inserts a turntable part with a chosen position count; the editor implements it. */
class TTurntableInserter {
public:
    virtual ~TTurntableInserter() = default;
    /** Inserts library part partIndex with positionCount positions at the active free joint. */
    virtual void InsertTurntable(int partIndex, int positionCount) = 0;
};

/** The questions and messages of the custom position count; the window code implements them. */
class TTurntablePrompter {
public:
    virtual ~TTurntablePrompter() = default;
    /** Asks for a text; nullopt when cancelled. */
    virtual std::optional<QString> InputQuery(const QString &caption, const QString &prompt) = 0;
    /** Shows an error message with an OK button. */
    virtual void ShowError(const QString &message) = 0;
};

/** Custom-count modes. */
constexpr int TurntableModePositions = 1;
constexpr int TurntableModeAngle = 2;

/** Asks for a custom position count (mode 1) or angle step in degrees (mode 2) and, when it gives 2 to
 *  180 positions whose step rounded to 4 decimals gives back 360, inserts part partIndex with it.
 *  @return the inserted count, or nullopt when cancelled or refused (the message was shown). */
std::optional<int> AskTurntablePositions(int mode, int partIndex, TTurntablePrompter &prompter,
                                         TTurntableInserter &inserter);

/** Colours the front face of a scene object's own material: clNone or a transparency of 100 % give a
 *  white wire frame; otherwise diffuse and ambient take the colour, filled, with alpha 1 − transparency/100
 *  and transparent blending when the transparency is not 0. Objects without a material are left alone.
 *  @param transparency percent, 0–100 */
void SetSceneObjectColor(TSceneObject *object, TColor color, uint8_t transparency);

/** What the current entry of the library table says of its track system (doubles as the library
 *  file holds them). */
struct TLibraryTrackSystem {
    double Gauge = 0;
    double Scale = 0;
    QString ScaleName;
    double RailWidth = 0;
    double RailHeight = 0;
    double SleeperWidth = 0;
    double SleeperHeight = 0;
    double SleeperDepth = 0;
    bool CenterRail = false;
    QString Producer;
    QString Brand;   ///< empty when the library names none
    bool IsPath = false;
};

/** Installs the library table's answer to "which track system is current"; an empty function or an
 *  empty answer means no library exists. */
void SetCurrentLibrarySource(std::function<std::optional<TLibraryTrackSystem>()> source);

/** Returns the current library's track system; none when no library exists. */
std::optional<TLibraryTrackSystem> CurrentLibraryTrackSystem();
