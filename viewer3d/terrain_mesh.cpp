/** @file terrain_mesh.cpp The terrain mesh: the height grid as one smooth-shaded triangle list under the
 *  layout root, and the terrain display modes. */
#include "viewer3d/scene_build.h"

#include "platform/scene3d/scene_shapes.h"
#include "platform/scene3d/scene_solids.h"
#include "platform/scene3d/scene_tree.h"

namespace TerrainMeshImpl {

struct TCorner {
    int32_t I, J;
};

// Calls visit(a, b, c) for every triangle of the grid, in the mesh's order: per square with corners
// (i−1, j−1), (i−1, j), (i, j−1), (i, j), triangle A then triangle B, each when its corners are valid.
template <class F>
void ForEachTriangle(const TTerrain &t, F &&visit)
{
    const auto &g = t.TerrainGrid;
    const auto valid = [&g](TCorner c) { return g[size_t(c.I)][size_t(c.J)].Valid; };
    for (int32_t i = 1; i < t.Rows(); ++i) {
        for (int32_t j = 1; j < int32_t(g[size_t(i)].size()); ++j) {
            const TCorner a{i - 1, j - 1}, b{i - 1, j}, c{i, j - 1}, d{i, j};
            if (valid(a) && valid(b) && valid(c))
                visit(a, b, c);
            if (valid(c) && valid(b) && valid(d))
                visit(c, b, d);
        }
    }
}

} // namespace TerrainMeshImpl

using namespace TerrainMeshImpl;

TSceneMesh *BuildTerrainMesh(TScene3DObjects &scene, const TTerrain &t, TColor baseboardColour)
{
    // The terrain takes the colour; the slab is a sixth lighter (c + c / 6.25).
    const QVector4D colour = WinColorToVector(baseboardColour);
    QVector4D &slab = scene.GLBaseboard->Mat().Front.Diffuse;
    slab = colour;
    for (int k = 0; k < 3; ++k)
        slab[k] = colour[k] + colour[k] / 6.25f;

    if (scene.TerrainMesh) {
        scene.GLBase->TakeChild(scene.TerrainMesh);
        scene.TerrainMesh = nullptr;
    }
    auto mesh = std::make_unique<TSceneMesh>();
    mesh->Mat().Front.Diffuse = colour;
    TMeshData &data = mesh->Data;
    const double s = t.TerrainStep;
    const auto position = [&](TCorner c) {
        return QVector3D(float((t.TerrainOriginX + c.I) * s * 0.01),
                         t.TerrainGrid[size_t(c.I)][size_t(c.J)].Height * 0.01f,
                         float((t.TerrainOriginY + c.J) * s * 0.01));
    };
    ForEachTriangle(t, [&](TCorner a, TCorner b, TCorner c) {
        for (const TCorner &v : {a, b, c}) {
            data.Positions.push_back(position(v));
            data.Normals.emplace_back(0, 0, 0);
            data.Colors.push_back(colour);
        }
    });
    data.TexCoords.assign(data.Positions.size(), QVector2D(0, 0));
    mesh->ComputeFlatNormals();

    // Smooth shading: every vertex takes the mean (not renormalised) of the face normals at its point.
    const size_t cells = size_t(t.Cells());
    std::vector<QVector3D> sums(size_t(t.Rows()) * cells);
    std::vector<int32_t> counts(sums.size(), 0);
    size_t k = 0;
    ForEachTriangle(t, [&](TCorner a, TCorner b, TCorner c) {
        for (const TCorner &v : {a, b, c}) {
            sums[size_t(v.I) * cells + size_t(v.J)] += data.Normals[k++];
            ++counts[size_t(v.I) * cells + size_t(v.J)];
        }
    });
    k = 0;
    ForEachTriangle(t, [&](TCorner a, TCorner b, TCorner c) {
        for (const TCorner &v : {a, b, c}) {
            const size_t n = size_t(v.I) * cells + size_t(v.J);
            data.Normals[k++] = sums[n] / float(counts[n]);
        }
    });
    scene.TerrainMesh = scene.GLBase->AddChild(std::move(mesh));
    return scene.TerrainMesh;
}

bool ChangeTerrainVisibility(TScene3DObjects &scene, TTerrainMode mode)
{
    if (!scene.TerrainMesh)
        return false;
    TSceneMesh &mesh = *scene.TerrainMesh;
    mesh.Visible = mode != TTerrainMode::Hidden;
    if (mode == TTerrainMode::Visible)
        mesh.Mat().PolygonMode = pmFill;
    else if (mode == TTerrainMode::Wireframe)
        mesh.Mat().PolygonMode = pmLines;
    // Tunnel parts show only with the terrain.
    SetVisibleByHint(*scene.GLBase, QStringLiteral("Tnl3D"), mesh.Visible);
    return true;
}
