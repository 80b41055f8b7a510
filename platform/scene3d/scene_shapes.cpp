/** @file scene_shapes.cpp Meshes and bounds of the simple scene solids. */
#include "platform/scene3d/scene_shapes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "platform/scene3d/tessellator.h"

namespace SceneShapesImpl {

// Turns the fields of each solid into triangles in its own local frame, and works out a box for it
// straight from the same fields without building the mesh. The curved solids walk a grid of slices
// by stacks or loops, compute four corners per cell and pass them to AddQuad with a facing
// direction. The polygon is projected to its plane, tessellated there and lifted back, while the
// height field crosses its grid twice, first for normals and then for triangles. No result is
// cached, so a changed field counts from the next call, and a change to a shape's geometry has to
// be made in both BuildMesh and LocalBounds.
constexpr double DegToRad = std::numbers::pi / 180.0;

// A point of the sweep about local Y: angle a (radians) from +X towards −Z.
QVector3D SweepPoint(double r, double y, double a)
{
    // The minus on the sine makes positive angles run counter-clockwise seen from +Y: r = 1 and a
    // = 90° give (0, y, −1). The cylinder also uses this to turn directions, with r as the radial
    // part and y as the axial part.
    return QVector3D(float(r * std::cos(a)), float(y), float(-r * std::sin(a)));
}

// Adds the quad a-b-c-d (in order round its edge) as two triangles facing `facing`.
void AddQuad(TMeshData &mesh, const QVector3D p[4], const QVector3D n[4], const QVector2D t[4],
             const QVector3D &facing)
{
    // Both triangles share the diagonal p[0]–p[2], so the corners must follow the quad's edge; in
    // a crossed order the two halves would overlap instead of filling it.
    mesh.AddFacingTriangle(p[0], p[1], p[2], n[0], n[1], n[2], t[0], t[1], t[2], facing);
    mesh.AddFacingTriangle(p[0], p[2], p[3], n[0], n[2], n[3], t[0], t[2], t[3], facing);
}

} // namespace SceneShapesImpl

// ---- cube -------------------------------------------------------------------------------------

void TSceneCube::BuildMesh(TMeshData &mesh) const
{
    // Half sizes, because the box is centred: a width of 3 spans x from −1.5 to 1.5.
    const float x = CubeWidth / 2, y = CubeHeight / 2, z = CubeDepth / 2;
    struct TFace {
        uint8_t Part;
        QVector3D Normal;
        // The list starts at the lower left corner seen from outside, and the texture corners are
        // paired with it by index, so reordering a face also turns its texture.
        QVector3D Corner[4]; // counter-clockwise seen from outside
    };
    const TFace faces[6] = {
        {cpFront, {0, 0, 1}, {{-x, -y, z}, {x, -y, z}, {x, y, z}, {-x, y, z}}},
        {cpBack, {0, 0, -1}, {{x, -y, -z}, {-x, -y, -z}, {-x, y, -z}, {x, y, -z}}},
        {cpRight, {1, 0, 0}, {{x, -y, z}, {x, -y, -z}, {x, y, -z}, {x, y, z}}},
        {cpLeft, {-1, 0, 0}, {{-x, -y, -z}, {-x, -y, z}, {-x, y, z}, {-x, y, -z}}},
        {cpTop, {0, 1, 0}, {{-x, y, z}, {x, y, z}, {x, y, -z}, {-x, y, -z}}},
        {cpBottom, {0, -1, 0}, {{-x, -y, -z}, {x, -y, -z}, {x, -y, z}, {-x, -y, z}}},
    };
    const QVector2D uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const TFace &face : faces) {
        if (!(Parts & face.Part))
            continue;
        // One normal for all four corners keeps the face flat; corners are repeated for each face,
        // never shared, which keeps the cube's edges sharp.
        const QVector3D n[4] = {face.Normal, face.Normal, face.Normal, face.Normal};
        SceneShapesImpl::AddQuad(mesh, face.Corner, n, uv, face.Normal);
    }
}

TSceneBounds TSceneCube::LocalBounds() const
{
    TSceneBounds bounds;
    // Any one part is enough for the box of the whole cube; it does not shrink to the chosen
    // faces. Bits outside cpAll do not count.
    if (Parts & cpAll) {
        const QVector3D half(std::abs(CubeWidth) / 2, std::abs(CubeHeight) / 2, std::abs(CubeDepth) / 2);
        bounds.Include(-half);
        bounds.Include(half);
    }
    return bounds;
}

// ---- cylinder ---------------------------------------------------------------------------------

void TSceneCylinder::SetSlices(int value)
{
    // BuildMesh divides by FSlices without a test of its own, so it relies on the range kept here.
    FSlices = ClampCount(value, MinSlices, MaxSlices);
}

void TSceneCylinder::SetStacks(int value)
{
    FStacks = ClampCount(value, MinCylinderStacks, MaxCylinderStacks);
}

void TSceneCylinder::BuildMesh(TMeshData &mesh) const
{
    using SceneShapesImpl::SweepPoint;
    const double h = Height;
    const double rb = BottomRadius, rt = TopRadius;
    // Angle of one slice in radians; 16 slices give π / 8, or 22.5°.
    const double step = 2 * std::numbers::pi / FSlices;
    if (Parts & cySides) {
        for (int i = 0; i < FSlices; ++i) {
            const double a0 = i * step, a1 = (i + 1) * step;
            // Side normal of a cone: square to the slanted side line.
            const QVector3D n0 = SweepPoint(h, rb - rt, a0).normalized();
            // The side line runs by (rt − rb, h) in radius and height, so (h, rb − rt) is square
            // to it. For a cone with rb = 0.5, rt = 0 and h = 1 this is (1, 0.5), normalized to
            // about (0.894, 0.447), leaning up towards the tip. It does not depend on the height
            // along the side, so one pair of normals serves all stacks of a slice.
            const QVector3D n1 = SweepPoint(h, rb - rt, a1).normalized();
            // Horizontal direction through the middle of the slice. It only has to tell outside
            // from inside, so the slope of the side is left out.
            const QVector3D facing = SweepPoint(1, 0, (a0 + a1) / 2);
            for (int k = 0; k < FStacks; ++k) {
                const double f0 = double(k) / FStacks, f1 = double(k + 1) / FStacks;
                const double y0 = -h / 2 + h * f0, y1 = -h / 2 + h * f1;
                const double r0 = rb + (rt - rb) * f0, r1 = rb + (rt - rb) * f1;
                // The corners go round the quad: lower edge from a0 to a1, then the upper edge
                // back. At a cone's tip r1 is 0, so p[2] and p[3] coincide and the second triangle
                // has no area.
                const QVector3D p[4] = {SweepPoint(r0, y0, a0), SweepPoint(r0, y0, a1),
                                        SweepPoint(r1, y1, a1), SweepPoint(r1, y1, a0)};
                const QVector3D n[4] = {n0, n1, n1, n0};
                const QVector2D t[4] = {{float(i) / FSlices, float(f0)}, {float(i + 1) / FSlices, float(f0)},
                                        {float(i + 1) / FSlices, float(f1)}, {float(i) / FSlices, float(f1)}};
                SceneShapesImpl::AddQuad(mesh, p, n, t, facing);
            }
        }
    }
    for (const bool top : {false, true}) {
        const double r = top ? rt : rb;
        // A cap of radius 0, such as the top of a cone, would be a fan of triangles without area,
        // so it is skipped even when its flag is set.
        if (!(Parts & (top ? cyTop : cyBottom)) || r == 0)
            continue;
        const QVector3D normal(0, top ? 1 : -1, 0);
        const QVector3D centre(0, float(top ? h / 2 : -h / 2), 0);
        for (int i = 0; i < FSlices; ++i) {
            const double a0 = i * step, a1 = (i + 1) * step;
            const QVector3D p0 = SweepPoint(r, centre.y(), a0), p1 = SweepPoint(r, centre.y(), a1);
            // The same corner order serves both ends; the normal passed as the facing direction
            // tells top from bottom. The texture is a circle of radius 0.5 round (0.5, 0.5), so
            // angle 0 falls on (1, 0.5).
            mesh.AddFacingTriangle(centre, p0, p1, normal, normal, normal, QVector2D(0.5f, 0.5f),
                                   QVector2D(0.5f + float(std::cos(a0)) / 2, 0.5f + float(std::sin(a0)) / 2),
                                   QVector2D(0.5f + float(std::cos(a1)) / 2, 0.5f + float(std::sin(a1)) / 2),
                                   normal);
        }
    }
}

TSceneBounds TSceneCylinder::LocalBounds() const
{
    TSceneBounds bounds;
    if (!(Parts & cyAll))
        return bounds;
    // The larger radius covers both ends, and the box is taken round the full circle rather than
    // the sliced outline. As with the cube, one chosen part gives the box of the whole solid.
    const float r = std::max(std::abs(BottomRadius), std::abs(TopRadius));
    bounds.Include(QVector3D(-r, -std::abs(Height) / 2, -r));
    bounds.Include(QVector3D(r, std::abs(Height) / 2, r));
    return bounds;
}

// ---- sphere -----------------------------------------------------------------------------------

void TSceneSphere::SetSlices(int value)
{
    FSlices = ClampCount(value, MinSlices, MaxSlices);
}

void TSceneSphere::SetStacks(int value)
{
    FStacks = ClampCount(value, MinSphereStacks, MaxSphereStacks);
}

void TSceneSphere::BuildMesh(TMeshData &mesh) const
{
    using SceneShapesImpl::DegToRad;
    // Limits are clamped one by one and not wrapped: 350..370 becomes 350..360, while 350..10
    // counts as reversed and gives no mesh.
    const double lon0 = std::clamp(double(Start), 0.0, 360.0), lon1 = std::clamp(double(Stop), 0.0, 360.0);
    const double lat0 = std::clamp(double(Bottom), -90.0, 90.0), lat1 = std::clamp(double(Top), -90.0, 90.0);
    if (lon1 <= lon0 || lat1 <= lat0 || Radius == 0)
        return;
    const double r = Radius;
    auto point = [&](int i, int k, QVector3D &n, QVector2D &t) {
        // With the full range and 16 slices, i = 4 is 90°; on the equator that gives the normal
        // (0, 0, −1) and the texture point (0.25, 0.5). The texture uses the absolute angle, so a
        // partial sphere shows just its own piece of the image.
        const double lon = (lon0 + (lon1 - lon0) * i / FSlices) * DegToRad;
        const double lat = (lat0 + (lat1 - lat0) * k / FStacks) * DegToRad;
        n = QVector3D(float(std::cos(lat) * std::cos(lon)), float(std::sin(lat)),
                      float(-std::cos(lat) * std::sin(lon)));
        t = QVector2D(float(lon / (2 * std::numbers::pi)), float(lat / std::numbers::pi + 0.5));
        return n * float(r);
    };
    for (int k = 0; k < FStacks; ++k) {
        for (int i = 0; i < FSlices; ++i) {
            QVector3D p[4], n[4];
            QVector2D t[4];
            p[0] = point(i, k, n[0], t[0]);
            // Corners are computed afresh for each quad, so on a full sphere the last slice ends
            // at u = 1 although it meets the first slice at u = 0. Sharing those vertices would
            // squeeze the whole image backwards into one slice.
            p[1] = point(i + 1, k, n[1], t[1]);
            p[2] = point(i + 1, k + 1, n[2], t[2]);
            p[3] = point(i, k + 1, n[3], t[3]);
            // The sum of the corner normals points through the middle of the quad. The factor r
            // turns it round for a negative radius, where the points lie opposite to their n.
            const QVector3D facing = (n[0] + n[1] + n[2] + n[3]) * float(r);
            SceneShapesImpl::AddQuad(mesh, p, n, t, facing);
        }
    }
}

TSceneBounds TSceneSphere::LocalBounds() const
{
    TSceneBounds bounds;
    // The box is that of the full sphere whatever the longitude and latitude limits, so for a part
    // it can be larger than the mesh.
    const float r = std::abs(Radius);
    bounds.Include(QVector3D(-r, -r, -r));
    bounds.Include(QVector3D(r, r, r));
    return bounds;
}

// ---- disk -------------------------------------------------------------------------------------

void TSceneDisk::SetSlices(int value)
{
    FSlices = ClampCount(value, MinSlices, MaxSlices);
}

void TSceneDisk::SetLoops(int value)
{
    FLoops = ClampCount(value, MinDiskLoops, MaxDiskLoops);
}

void TSceneDisk::BuildMesh(TMeshData &mesh) const
{
    using SceneShapesImpl::DegToRad;
    // The sign is kept, so a negative sweep runs clockwise from StartAngle; the facing passed to
    // AddQuad is +Z in either case.
    const double sweep = std::clamp(double(SweepAngle), -360.0, 360.0);
    const double outer = OuterRadius;
    // The test for a zero outer radius must come before texScale, which divides by it.
    if (sweep == 0 || outer == 0)
        return;
    const QVector3D normal(0, 0, 1);
    // Maps the outer rim to 0.5 from the texture's centre: with a radius of 2 the scale is 0.25,
    // and the point (2, 0) gets (1, 0.5). A ring therefore shows the matching ring of the image,
    // not a stretched copy.
    const float texScale = float(0.5 / std::abs(outer));
    auto point = [&](int i, int l, QVector2D &t) {
        const double a = (StartAngle + sweep * i / FSlices) * DegToRad;
        const double r = InnerRadius + (outer - InnerRadius) * l / FLoops;
        const QVector3D p(float(r * std::cos(a)), float(r * std::sin(a)), 0);
        t = QVector2D(0.5f + p.x() * texScale, 0.5f + p.y() * texScale);
        return p;
    };
    const QVector3D n[4] = {normal, normal, normal, normal};
    for (int l = 0; l < FLoops; ++l) {
        for (int i = 0; i < FSlices; ++i) {
            QVector3D p[4];
            QVector2D t[4];
            // Inner point, out along angle i, round to i + 1 and back in. With InnerRadius 0 the
            // first ring has p[0] equal to p[3], so its second triangle has no area.
            p[0] = point(i, l, t[0]);
            p[1] = point(i, l + 1, t[1]);
            p[2] = point(i + 1, l + 1, t[2]);
            p[3] = point(i + 1, l, t[3]);
            SceneShapesImpl::AddQuad(mesh, p, n, t, normal);
        }
    }
}

TSceneBounds TSceneDisk::LocalBounds() const
{
    TSceneBounds bounds;
    // Full circle whatever the sweep, and flat: both corners have z = 0.
    const float r = std::max(std::abs(OuterRadius), std::abs(InnerRadius));
    bounds.Include(QVector3D(-r, -r, 0));
    bounds.Include(QVector3D(r, r, 0));
    return bounds;
}

// ---- polygon ----------------------------------------------------------------------------------

void TScenePolygon::BuildMesh(TMeshData &mesh) const
{
    // Newell's normal: the polygon's facing, robust for concave outlines and nearly repeated nodes.
    QVector3D normal;
    const std::size_t count = Nodes.size();
    for (std::size_t i = 0; i < count; ++i) {
        const QVector3D &a = Nodes[i];
        const QVector3D &b = Nodes[(i + 1) % count];
        // Each edge adds its share, and the sum is twice the enclosed area along the normal: a
        // counter-clockwise unit square in the XY plane gives (0, 0, 2). No single corner decides
        // the direction.
        normal += QVector3D((a.y() - b.y()) * (a.z() + b.z()), (a.z() - b.z()) * (a.x() + b.x()),
                            (a.x() - b.x()) * (a.y() + b.y()));
    }
    // Nodes that are too few, all on one line or all in one place have no usable normal, and
    // normalizing a near-zero sum would give a meaningless plane. With no nodes the loop above
    // does not run, so its remainder by count is never taken.
    if (count < 3 || normal.lengthSquared() < 1e-20f)
        return;
    normal.normalize();
    // A basis (u, v) of the polygon's plane with u × v = normal, so counter-clockwise stays so.
    QVector3D u = QVector3D::crossProduct(std::abs(normal.y()) < 0.9f ? QVector3D(0, 1, 0)
                                                                      : QVector3D(1, 0, 0), normal);
    // The helper axis changes to X when the normal is close to Y, since the cross product of
    // nearly parallel vectors almost vanishes. A normal of +Z gives u = +X and v = +Y.
    u.normalize();
    const QVector3D v = QVector3D::crossProduct(normal, u);
    const QVector3D origin = Nodes.front();
    TContour2D contour;
    contour.reserve(count);
    for (const QVector3D &p : Nodes)
        contour.emplace_back(QVector3D::dotProduct(p - origin, u), QVector3D::dotProduct(p - origin, v));
    // Offset of the plane along the normal, so that slightly uneven nodes keep their mean plane.
    double offset = 0;
    for (const QVector3D &p : Nodes)
        offset += QVector3D::dotProduct(p - origin, normal);
    // The mean of the nodes' signed distances from the first node's plane: distances 0, 0.02, 0
    // and 0.02 move the base by 0.01. The flat coordinates were measured from origin, so adding
    // them to base puts the whole face on the mean plane.
    const QVector3D base = origin + normal * float(offset / double(count));
    const std::vector<QPointF> triangles = TessellateContours({contour});
    // Written as i + 2 < size so that an empty result ends the loop at once; size − 2 would wrap
    // round in unsigned arithmetic.
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
        QVector3D p[3];
        QVector2D t[3];
        for (int k = 0; k < 3; ++k) {
            const QPointF &q = triangles[i + std::size_t(k)];
            p[k] = base + u * float(q.x()) + v * float(q.y());
            t[k] = QVector2D(float(q.x()), float(q.y()));
        }
        mesh.AddFacingTriangle(p[0], p[1], p[2], normal, normal, normal, t[0], t[1], t[2], normal);
    }
}

TSceneBounds TScenePolygon::LocalBounds() const
{
    TSceneBounds bounds;
    for (const QVector3D &p : Nodes)
        bounds.Include(p);
    return bounds;
}

// ---- mesh -------------------------------------------------------------------------------------

void TSceneMesh::ComputeFlatNormals()
{
    Data.Normals.resize(Data.Positions.size());
    for (std::size_t i = 0; i + 2 < Data.Positions.size(); i += 3) {
        // A triangle without area gets a zero normal. One or two positions left over after the
        // last full triangle are not given a normal here.
        const QVector3D n = QVector3D::normal(Data.Positions[i], Data.Positions[i + 1], Data.Positions[i + 2]);
        Data.Normals[i] = Data.Normals[i + 1] = Data.Normals[i + 2] = n;
    }
}

void TSceneMesh::BuildMesh(TMeshData &mesh) const
{
    // A default QMatrix4x4 is the identity, so the data goes in unmoved. Normals are taken as they
    // stand; ComputeFlatNormals has to be called again after positions change if they are to
    // follow.
    mesh.Append(Data, QMatrix4x4());
}

TSceneBounds TSceneMesh::LocalBounds() const
{
    return Data.Bounds();
}

// ---- height field -----------------------------------------------------------------------------

void TSceneHeightField::SetSize(int xCount, int zCount)
{
    FXCount = ClampCount(xCount, 0, MaxHeightFieldSide);
    FZCount = ClampCount(zCount, 0, MaxHeightFieldSide);
    // Assigning, not resizing, drops the old heights: with a new FZCount the old values would land
    // on other samples.
    FHeights.assign(std::size_t(FXCount) * std::size_t(FZCount), std::numeric_limits<float>::quiet_NaN());
}

float TSceneHeightField::HeightAt(int i, int j) const
{
    if (i < 0 || j < 0 || i >= FXCount || j >= FZCount)
        return std::numeric_limits<float>::quiet_NaN();
    // Samples with the same i lie together: with FZCount = 4, sample (2, 1) is element 9.
    // SetHeight and the index lambda in BuildMesh use the same formula and must change with it.
    return FHeights[std::size_t(i) * std::size_t(FZCount) + std::size_t(j)];
}

void TSceneHeightField::SetHeight(int i, int j, float height)
{
    if (i < 0 || j < 0 || i >= FXCount || j >= FZCount)
        return;
    FHeights[std::size_t(i) * std::size_t(FZCount) + std::size_t(j)] = height;
}

void TSceneHeightField::BuildMesh(TMeshData &mesh) const
{
    if (FXCount < 2 || FZCount < 2)
        return;
    // Infinite heights count as holes too, not just NaN.
    auto valid = [&](int i, int j) { return std::isfinite(HeightAt(i, j)); };
    auto point = [&](int i, int j) { return QVector3D(float(i) * Step, HeightAt(i, j), float(j) * Step); };
    // The two triangles of square (i, j), as grid corners, in the order listed on the class.
    auto corners = [](int i, int j, int which, int (&ci)[3], int (&cj)[3]) {
        // The two triangles share the diagonal (i, j−1)–(i−1, j), so a hole at (i, j) still leaves
        // the first one. The corner order matters: it makes the computed normals point up, and a
        // reversed triangle would cancel its neighbours in the sums.
        if (which == 0) {
            ci[0] = i - 1; cj[0] = j - 1; ci[1] = i - 1; cj[1] = j; ci[2] = i; cj[2] = j - 1;
        } else {
            ci[0] = i; cj[0] = j - 1; ci[1] = i - 1; cj[1] = j; ci[2] = i; cj[2] = j;
        }
    };
    std::vector<QVector3D> normals(FHeights.size());
    auto index = [&](int i, int j) { return std::size_t(i) * std::size_t(FZCount) + std::size_t(j); };
    // Pass 0 adds up normals and pass 1 emits triangles. They cannot be merged, because an inner
    // sample belongs to six triangles and some of them come later in the loop than the first that
    // needs its normal.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 1; i < FXCount; ++i) {
            for (int j = 1; j < FZCount; ++j) {
                for (int which = 0; which < 2; ++which) {
                    int ci[3], cj[3];
                    corners(i, j, which, ci, cj);
                    if (!valid(ci[0], cj[0]) || !valid(ci[1], cj[1]) || !valid(ci[2], cj[2]))
                        continue;
                    const QVector3D p0 = point(ci[0], cj[0]), p1 = point(ci[1], cj[1]), p2 = point(ci[2], cj[2]);
                    if (pass == 0) {
                        const QVector3D n = QVector3D::normal(p0, p1, p2);
                        for (int k = 0; k < 3; ++k)
                            normals[index(ci[k], cj[k])] += n;
                        continue;
                    }
                    QVector3D n[3];
                    QVector2D t[3];
                    for (int k = 0; k < 3; ++k) {
                        // Normalizing the sum gives the direction of the mean without counting
                        // triangles; each triangle weighs the same whatever its area.
                        n[k] = normals[index(ci[k], cj[k])].normalized();
                        // The divisors are at least 1 because grids with a side below 2 have
                        // already returned. With FXCount = 5, ci = 2 gives 0.5.
                        t[k] = QVector2D(float(ci[k]) / float(FXCount - 1), float(cj[k]) / float(FZCount - 1));
                    }
                    mesh.AddFacingTriangle(p0, p1, p2, n[0], n[1], n[2], t[0], t[1], t[2], QVector3D(0, 1, 0));
                }
            }
        }
    }
}

TSceneBounds TSceneHeightField::LocalBounds() const
{
    TSceneBounds bounds;
    // Valid samples count even when holes round them leave them in no triangle, so the box can
    // reach beyond the mesh. A grid of holes adds nothing to it.
    for (int i = 0; i < FXCount; ++i)
        for (int j = 0; j < FZCount; ++j)
            if (std::isfinite(HeightAt(i, j)))
                bounds.Include(QVector3D(float(i) * Step, HeightAt(i, j), float(j) * Step));
    return bounds;
}
