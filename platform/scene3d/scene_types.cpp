/** @file scene_types.cpp Bounds, triangle lists, colour vectors and count limits of the scene layer. */
#include "platform/scene3d/scene_types.h"

#include <algorithm>
#include <cmath>

// Limits counts and angle steps, unpacks colour integers, and keeps the boxes and triangle lists
// that the scene layer works on. A box starts empty and grows point by point; the box overload,
// Transformed and TMeshData::Bounds all go through the single-point Include. A mesh keeps parallel
// vertex arrays, so code that adds a vertex must extend them together, with Colors either empty or
// of full length.
int ClampCount(int value, int lo, int hi)
{
    return std::clamp(value, lo, hi);
}

double ClampCircleStep(double step)
{
    // The negated comparison also catches NaN, which compares false with everything. Infinity
    // gives the default too, whereas a finite step of 10 is clamped to a full turn.
    if (!(step > 0) || !std::isfinite(step))
        return DefaultCircleStep;
    return std::clamp(step, MinCircleStep, MaxCircleStep);
}

QVector4D WinColorToVector(TColor color, float alpha)
{
    const uint32_t c = uint32_t(color);
    // For example, 0x0080FF has 0xFF in the low byte and 0x80 in the next, giving red 1.0, green
    // about 0.502 and blue 0.
    return QVector4D(float(c & 0xFF) / 255.0f, float((c >> 8) & 0xFF) / 255.0f,
                     float((c >> 16) & 0xFF) / 255.0f, alpha);
}

void TSceneBounds::Include(const QVector3D &p)
{
    // The first point sets both corners; growing from the default zero corners would wrongly pull
    // the origin into the box.
    if (!Valid) {
        Min = Max = p;
        Valid = true;
        return;
    }
    Min = QVector3D(std::min(Min.x(), p.x()), std::min(Min.y(), p.y()), std::min(Min.z(), p.z()));
    Max = QVector3D(std::max(Max.x(), p.x()), std::max(Max.y(), p.y()), std::max(Max.z(), p.z()));
}

void TSceneBounds::Include(const TSceneBounds &other)
{
    if (!other.Valid)
        return;
    Include(other.Min);
    Include(other.Max);
}

TSceneBounds TSceneBounds::Transformed(const QMatrix4x4 &matrix) const
{
    TSceneBounds result;
    if (!Valid)
        return result;
    // The three bits of corner choose Max or Min per axis: corner 5 takes Max.x, Min.y and Max.z.
    // All eight are needed because a rotation can make any of them the outermost.
    for (int corner = 0; corner < 8; ++corner) {
        const QVector3D p((corner & 1) ? Max.x() : Min.x(), (corner & 2) ? Max.y() : Min.y(),
                          (corner & 4) ? Max.z() : Min.z());
        result.Include(matrix.map(p));
    }
    return result;
}

void TMeshData::AddVertex(const QVector3D &p, const QVector3D &n, const QVector2D &t)
{
    Positions.push_back(p);
    Normals.push_back(n);
    TexCoords.push_back(t);
    if (!Colors.empty())
        Colors.push_back(QVector4D(1, 1, 1, 1));
}

bool TMeshData::AddFacingTriangle(const QVector3D &p0, const QVector3D &p1, const QVector3D &p2,
                                  const QVector3D &n0, const QVector3D &n1, const QVector3D &n2,
                                  const QVector2D &t0, const QVector2D &t1, const QVector2D &t2,
                                  const QVector3D &facing)
{
    const QVector3D cross = QVector3D::crossProduct(p1 - p0, p2 - p0);
    // Slivers below a square micrometre (in scene units) carry no visible surface.
    if (cross.lengthSquared() < 1e-20f)
        return false;
    AddVertex(p0, n0, t0);
    // Corners (0,0,0), (1,0,0), (0,1,0) give a cross product along +Z; with facing (0,0,-1) the
    // dot product is negative and p2 goes in before p1. Normals and texture coordinates move with
    // their corners, and the normals are not flipped.
    if (QVector3D::dotProduct(cross, facing) >= 0) {
        AddVertex(p1, n1, t1);
        AddVertex(p2, n2, t2);
    } else {
        AddVertex(p2, n2, t2);
        AddVertex(p1, n1, t1);
    }
    return true;
}

void TMeshData::Append(const TMeshData &other, const QMatrix4x4 &matrix)
{
    // Normals need the inverse transpose, as the plain matrix would tilt them off the surface
    // under uneven scaling.
    const QMatrix3x3 normalMatrix = matrix.normalMatrix();
    // A mirroring transform turns counter-clockwise corners clockwise: swap two corners back.
    const bool mirrored = matrix.determinant() < 0;
    const bool withColors = !Colors.empty() || !other.Colors.empty();
    // Vertices already present get white first, so that the appended colours line up with their
    // positions.
    if (withColors && Colors.empty())
        Colors.assign(Positions.size(), QVector4D(1, 1, 1, 1));
    const std::size_t count = other.TriangleCount() * 3;
    Positions.reserve(Positions.size() + count);
    Normals.reserve(Normals.size() + count);
    TexCoords.reserve(TexCoords.size() + count);
    for (std::size_t tri = 0; tri < count; tri += 3) {
        for (std::size_t k = 0; k < 3; ++k) {
            // When mirrored, k = 0, 1, 2 reads corners 0, 2, 1, which reverses the winding and
            // keeps the first corner in place.
            const std::size_t i = tri + (mirrored && k > 0 ? 3 - k : k);
            Positions.push_back(matrix.map(other.Positions[i]));
            const QVector3D &n = other.Normals[i];
            const float *m = normalMatrix.constData(); // column-major
            const QVector3D tn(m[0] * n.x() + m[3] * n.y() + m[6] * n.z(),
                               m[1] * n.x() + m[4] * n.y() + m[7] * n.z(),
                               m[2] * n.x() + m[5] * n.y() + m[8] * n.z());
            Normals.push_back(tn.normalized());
            TexCoords.push_back(i < other.TexCoords.size() ? other.TexCoords[i] : QVector2D());
            if (withColors)
                Colors.push_back(i < other.Colors.size() ? other.Colors[i] : QVector4D(1, 1, 1, 1));
        }
    }
}

double TMeshData::Area() const
{
    double area = 0;
    // Half the length of the cross product of two edges is a triangle's area, whichever way it is
    // wound.
    for (std::size_t i = 0; i + 2 < Positions.size(); i += 3)
        area += 0.5 * double(QVector3D::crossProduct(Positions[i + 1] - Positions[i],
                                                     Positions[i + 2] - Positions[i]).length());
    return area;
}

TSceneBounds TMeshData::Bounds() const
{
    TSceneBounds bounds;
    for (const QVector3D &p : Positions)
        bounds.Include(p);
    return bounds;
}

// Emptying Colors as well returns the list to its uncoloured state, so AddVertex stops adding
// white entries.
void TMeshData::Clear()
{
    Positions.clear();
    Normals.clear();
    TexCoords.clear();
    Colors.clear();
}
