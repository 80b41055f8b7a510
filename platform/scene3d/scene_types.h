#pragma once
/** @file scene_types.h Small records of the 3D scene layer: bounds, triangle lists, face sets, colour
 *  vectors and the limits every count taken from data is clamped to. */
#include <cstddef>
#include <cstdint>
#include <vector>

#include <QMatrix4x4>
#include <QVector2D>
#include <QVector3D>
#include <QVector4D>

#include "platform/types.h"

// ---- limits -----------------------------------------------------------------------------------
// Counts come from plan and library data; each is clamped to these ranges when it is set, so a
// bad record can never ask for millions of triangles.

constexpr int MinSlices = 3;                 ///< cylinders, cones, spheres, disks
constexpr int MaxSlices = 256;
constexpr int MinCylinderStacks = 1;
constexpr int MaxCylinderStacks = 64;
constexpr int MinSphereStacks = 2;
constexpr int MaxSphereStacks = 128;
constexpr int MinDiskLoops = 1;
constexpr int MaxDiskLoops = 64;
constexpr int MinRevolutionSlices = 3;       ///< slices per full turn of a revolution solid
constexpr int MaxRevolutionSlices = 1000000;
constexpr int MaxRevolutionSegments = 4096;  ///< segments of one revolution solid's whole sweep
constexpr int MaxHeightFieldSide = 4096;     ///< samples per side of a height field
/** Largest deviation of a revolution solid's mesh from its true surface, in scene units (0.05 mm). */
constexpr double RevolutionChordTolerance = 0.0005;
constexpr double DefaultCircleStep = 0.1;    ///< radians, used for a step of 0 or less
constexpr double MinCircleStep = 6.283185307179586 / 4096; ///< at most 4096 nodes per circle
constexpr double MaxCircleStep = 6.283185307179586;

/** Returns value clamped to [lo, hi]. */
int ClampCount(int value, int lo, int hi);
/** Returns the angle step (radians) of circle and torus outlines: NaN or 0 or less gives
 *  DefaultCircleStep, otherwise the step clamped to [MinCircleStep, MaxCircleStep]. */
double ClampCircleStep(double step);

// ---- colours ----------------------------------------------------------------------------------

/** Returns the colour vector (red, green, blue, alpha; 0..1) of a window-system colour integer
 *  (red in the low byte); the high byte is ignored. */
QVector4D WinColorToVector(TColor color, float alpha = 1.0f);

// ---- face sets --------------------------------------------------------------------------------

/** Faces of a cube; front is +Z, back −Z, left −X, right +X, top +Y, bottom −Y. */
enum TCubePart : uint8_t {
    cpTop = 1, cpBottom = 2, cpFront = 4, cpBack = 8, cpLeft = 16, cpRight = 32,
};
constexpr uint8_t cpAll = 63;

/** Parts of a cylinder or cone. */
enum TCylinderPart : uint8_t { cySides = 1, cyBottom = 2, cyTop = 4 };
constexpr uint8_t cyAll = 7;

/** Parts of an extrusion solid: walls, cap at z = 0, cap at z = Height. */
enum TExtrusionSolidPart : uint8_t { espOutside = 1, espStartPolygon = 2, espStopPolygon = 4 };

/** Parts of a revolution solid: swept surface, cap at the start angle, cap at the stop angle. */
enum TRevolutionSolidPart : uint8_t { rspOutside = 1, rspStartPolygon = 2, rspStopPolygon = 4 };

/** Shading of extrusion and revolution solids. nsNone is shaded like nsSmooth here. */
enum TNormalSmoothing : uint8_t { nsFlat, nsSmooth, nsNone };

/** Which side of an extrusion solid's walls and caps faces out. */
enum TNormalDirection : uint8_t { ndOutside, ndInside };

// ---- bounds -----------------------------------------------------------------------------------

/** An axis-aligned box; Valid is false for an empty one. */
struct TSceneBounds {
    QVector3D Min;
    QVector3D Max;
    bool Valid = false;

    /** Grows the box to hold p. */
    void Include(const QVector3D &p);
    /** Grows the box to hold another box (an empty one changes nothing). */
    void Include(const TSceneBounds &other);
    /** Returns the box around the eight corners after the transform. */
    TSceneBounds Transformed(const QMatrix4x4 &matrix) const;
    QVector3D Size() const { return Valid ? Max - Min : QVector3D(); }
    QVector3D Center() const { return Valid ? (Min + Max) / 2 : QVector3D(); }
};

// ---- triangle lists ---------------------------------------------------------------------------

/** A list of separate triangles (three vertices each, none shared); front faces run
 *  counter-clockwise seen from the side the normals point to. TexCoords has one entry per vertex;
 *  Colors is empty or has one per vertex. */
struct TMeshData {
    std::vector<QVector3D> Positions;
    std::vector<QVector3D> Normals;
    std::vector<QVector2D> TexCoords;
    std::vector<QVector4D> Colors;

    std::size_t TriangleCount() const { return Positions.size() / 3; }
    /** Appends one vertex; a list with colours gets white for it. */
    void AddVertex(const QVector3D &p, const QVector3D &n, const QVector2D &t);
    /** Appends a triangle turned so that its front faces `facing` (its corners are swapped when
     *  they run the other way); a triangle without area is left out. Returns whether it was added. */
    bool AddFacingTriangle(const QVector3D &p0, const QVector3D &p1, const QVector3D &p2,
                           const QVector3D &n0, const QVector3D &n1, const QVector3D &n2,
                           const QVector2D &t0, const QVector2D &t1, const QVector2D &t2,
                           const QVector3D &facing);
    /** Appends another list after transforming its positions by `matrix` and its normals by the
     *  matrix's normal matrix; mirroring matrices keep the front faces outward. */
    void Append(const TMeshData &other, const QMatrix4x4 &matrix);
    /** Returns the sum of the triangle areas. */
    double Area() const;
    /** Returns the box around all vertices. */
    TSceneBounds Bounds() const;
    void Clear();
};
