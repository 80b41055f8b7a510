#pragma once
/** @file rail_accessory.h The accessory record a piece carries (signals, masts, markings, vehicle parts),
 *  its groups, and the record's defaults. */
#include <array>
#include <cstdint>
#include <vector>

#include <QString>

#include "foundation/cow_vector.h"
#include "platform/types.h"

/** Motion values of an accessory (rotation or translation parameters read from library tags). */
using TSpecData = std::vector<double>;

/** Shape codes of an accessory record. */
enum TAccessoryShape : uint8_t {
    asPolygon = 0,     ///< chained outline; a prism in 3D
    asCircle = 1,      ///< circle, ring or sector
    asCone = 2,
    asSphere = 3,
    asProfile2D = 4,   ///< parameters only (road markings); never drawn as an outline in 2D
    asProfile3D = 5,
    asRevolution = 6   ///< solid of revolution
};

/** The texture of an accessory: name and mapping values as the "[TEX=" tag carries them. */
struct TRailAccessoryTexture {
    QString Name;                                             ///< source[">"name]; empty = no texture
    std::array<double, 3> TextureOffset{0, 0, 0};             ///< X, Y, Z offsets
    std::array<double, 3> TextureScale{1, 1, 1};              ///< X, Y, Z scales
    float ImageBrightness = 1;
    float ImageGamma = 1;
    int32_t EmissionColor = 0;                                ///< material emission colour
    int32_t MappingMode = 0;                                  ///< 0 none; 1 and above a mapping mode
    std::array<double, 6> Planes{1, 0, 0, 1, 0, 0};           ///< S plane then T plane (both (1,0,0) by default)
    bool operator==(const TRailAccessoryTexture &) const = default;
};

/**
 * One accessory record. Record 0 of a group carries the group's name, switches and placement; further
 * records (sub-accessories) are drawn relative to it. Defaults are those of InitRailAccessory.
 */
struct TRailAccessory {
    QString Name;                 ///< group name (record 0); "<…>" = system names
    QString Kind;                 ///< kind or sub-name; "<…>" = system kinds ("<RB3D>", "<CAR>" …)
    uint8_t Shape = 0;            ///< a TAccessoryShape value, 0–6
    uint8_t Fixed = 1;            ///< group always present, not offered for choice
    QString ColourText2D;         ///< 2D line colour name
    /// Resolved line colour; −1 until the first drawing resolves it from the text (a cache: the file keeps
    /// the text, and comparisons of pieces pass over a colour only one side has resolved).
    mutable TColor Colour2D = 0;
    QString FillColourText;       ///< 2D fill colour name
    /// Resolved fill colour; −1 until resolved as the line colour is; clBallast = ballast pattern.
    mutable TColor FillColour = 0;
    double Scale = 1;             ///< scale factor (3D, texture names)
    double Rotation = 0;          ///< heading relative to the piece's running direction, degrees
    uint8_t OtherSide = 0;        ///< side flag toggled by the curved piece's group placement
    uint8_t OnTop = 0;            ///< drawn in 2D after the track
    TCoords Points;               ///< point 0 = position (side, back); then outline steps or shape parameters
    double Elevation = 0;         ///< base height above the group, mm
    double Height = 0;            ///< extrusion length, cone height, rise per turn; vehicle copy limit on record 0
    double TiltA = 0;             ///< roll of the object or group cube, degrees
    double TiltB = 0;             ///< pitch of the object or group cube, degrees
    double Yaw = 0;               ///< turn; on record 0 a value ≠ 0 turns the whole group about its first point
    uint8_t Upright = 0;          ///< other 3D placement of sub-records
    QString Colour3D;             ///< 3D colour text ("CLPATH")
    QString EmissionText;         ///< emission colour or "%n" transparency
    uint8_t SpareFlag = 0;        ///< stored and read back only
    uint8_t Show2D = 1;           ///< drawn and hit-tested in 2D
    uint8_t Show3D = 1;           ///< built in 3D
    uint8_t Enabled = 0;          ///< group switched on (2D, 3D, hit tests); held on every record
    uint8_t FollowPitch = 0;      ///< 3D pitch follows the grade
    uint8_t FollowRoll = 0;       ///< roll follows the grade
    uint8_t FollowTurn = 0;       ///< turn follows the grade
    float PreviewX = 0;           ///< library preview offset X
    float PreviewY = 0;           ///< library preview offset Y
    float PreviewZoom = 1;        ///< library preview zoom
    float PreviewTurn = 0;        ///< library preview turn
    float TexScale2 = 1;          ///< sphere texture factor; library previews' reference scale
    uint8_t Selected = 0;         ///< record 0: the piece is selected (not written)
    uint8_t Picked = 0;           ///< record 0: the group is picked for editing (not written)
    uint8_t Movable = 0;          ///< the group may be dragged
    uint8_t FixedX = 0;           ///< dragging keeps the side offset
    uint8_t FixedY = 0;           ///< dragging keeps the along offset
    uint8_t Continue = 0;         ///< the 3D contour continues the previous solid
    uint8_t Free = 0;             ///< free-standing library accessory
    QString Hint;                 ///< hint text
    float VehicleValue = 0;       ///< vertical offset / additional height for vehicles and free accessories, mm
    uint8_t TurnOnCross = 0;      ///< placement turns or flips the group when it crosses the track axis
    uint8_t Stb = 0;              ///< stored and written back only
    float DetailDistance = 0;     ///< TagFloat of the 3D objects
    uint8_t LightKind = 0;        ///< 1 "[LTF]", 2 "[LTB]", 3 "[LTA]"
    char NormalsMode = 0;         ///< 'F', 'S', 'N' or 0
    float CircleStep = 0;         ///< angle step of circles and tori
    uint8_t Flip = 0;             ///< switchwork mirrors this group with the piece
    TRailAccessoryTexture Texture;
    uint8_t NoOutlineFlag = 0;    ///< the 2D outline is left out under drawing flag $4
    uint8_t Exclusive = 0;        ///< checking it unchecks the other groups of its option group
    uint16_t OptionGroup = 0;     ///< option group number
    TSpecData Motion;             ///< motion values
    uint8_t MotionKind = 0;       ///< 0–3; InitRailAccessory leaves it as it was
    QString ScaleList;            ///< per-scale length factors of vehicle parts

    bool operator==(const TRailAccessory &) const = default;
};

/** One accessory group: record 0 and its sub-records; never empty on a piece. Copies of a group share its
 *  records until one of them changes (copies of pieces for undo, vehicles copied with their trains). */
using TRailAccessories = TCowVector<TRailAccessory>;
/** The accessory groups of a piece. */
using TAccessories = std::vector<TRailAccessories>;

/** Puts the record to its defaults: empty texts, points, motion values and scale list; Fixed, Show2D,
 *  Show3D 1; Scale, texture scales, brightness, gamma, PreviewZoom, TexScale2 1; texture planes
 *  (1,0,0,1,0,0); everything else 0, except MotionKind, which keeps its value. */
void InitRailAccessory(TRailAccessory &record);

/** Returns whether the kind or name is a system text (begins with "<"). */
bool IsSystemAccessoryText(const QString &text);
