#pragma once
/** @file types.h Plan coordinates, integer points and rectangles, colours: the small records every folder uses. */
#include <cstdint>
#include <vector>

/** A point in plan millimetres. */
struct TCoord {
    double X = 0; ///< mm
    double Y = 0; ///< mm
    bool operator==(const TCoord &) const = default;
};
using TCoords = std::vector<TCoord>;
using TCoordsArr = std::vector<TCoords>;

/** A point in plan millimetres with a height. */
struct TCoord3D {
    double X = 0;
    double Y = 0;
    double Z = 0;
    bool operator==(const TCoord3D &) const = default;
};
using TCoords3D = std::vector<TCoord3D>;

/** An integer point (screen pixels, or whole plan millimetres where a routine says so). */
struct TPoint {
    int32_t X = 0;
    int32_t Y = 0;
    bool operator==(const TPoint &) const = default;
};
using TPoints = std::vector<TPoint>;
using TRegions = std::vector<TPoints>;

/** An integer rectangle; Right and Bottom lie just outside, as in the window system. */
struct TRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    bool operator==(const TRect &) const = default;
};

using TIntArray = std::vector<int32_t>;

/** A window-system colour integer: red in the low byte, green in the second, blue in the third. */
using TColor = int32_t;

constexpr TColor clDefault = 0x20000000;  ///< "use the default colour"
constexpr TColor clNone = 0x1FFFFFFF;     ///< no colour
constexpr TColor clOpposite = -1;         ///< the opposite of the background
constexpr TColor clBallast = -2;          ///< the ballast colour of the track system

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clLtGray = 0xC0C0C0;
constexpr TColor clDkGray = 0x404040;

/** Builds a colour integer from its three bytes. */
constexpr TColor RGBColor(uint8_t r, uint8_t g, uint8_t b)
{
    return TColor(r) | (TColor(g) << 8) | (TColor(b) << 16);
}
