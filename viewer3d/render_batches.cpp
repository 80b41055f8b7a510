/** @file render_batches.cpp Merging the scene tree into per-unit, per-material vertex batches and
 *  choosing each frame's vertex ranges. */
#include "viewer3d/render_batches.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include <QMatrix3x3>

namespace RenderBatchesImpl {

bool SameFace(const TSceneFaceProperties &a, const TSceneFaceProperties &b)
{
    return a.Diffuse == b.Diffuse && a.Ambient == b.Ambient && a.Specular == b.Specular &&
           a.Emission == b.Emission && a.Shininess == b.Shininess;
}

// FNV-1a over the values that make a material or a vertex distinct, taken four bytes at a time.
struct THasher {
    std::size_t Value = 1469598103934665603ull;
    void Add(const void *data, std::size_t size)
    {
        const auto *bytes = static_cast<const unsigned char *>(data);
        std::size_t i = 0;
        for (; i + 4 <= size; i += 4) {
            uint32_t word;
            std::memcpy(&word, bytes + i, 4);
            Value = (Value ^ word) * 1099511628211ull;
        }
        for (; i < size; ++i)
            Value = (Value ^ bytes[i]) * 1099511628211ull;
    }
    // Folds the high bits in, for a table that uses only the low ones.
    std::size_t Mixed() const { return Value ^ (Value >> 29); }
    void Add(const QVector4D &v)
    {
        const float f[4] = {v.x(), v.y(), v.z(), v.w()};
        Add(f, sizeof f);
    }
    void Add(const TSceneFaceProperties &face)
    {
        Add(face.Diffuse);
        Add(face.Ambient);
        Add(face.Specular);
        Add(face.Emission);
        Add(&face.Shininess, sizeof face.Shininess);
    }
};

std::size_t MaterialHash(const TRenderMaterial &material)
{
    THasher hasher;
    hasher.Add(material.Front);
    hasher.Add(material.Back);
    const uint8_t modes[2] = {material.BlendingMode, material.PolygonMode};
    hasher.Add(modes, sizeof modes);
    hasher.Add(&material.Texture, sizeof material.Texture);
    return hasher.Value;
}

uint8_t ColorByte(float value)
{
    if (!(value > 0))
        return 0;
    if (value >= 1)
        return 255;
    return uint8_t(value * 255 + 0.5f);
}

// A vector of length 1 in the direction of v, as QVector3D::normalized gives it (v itself when its length
// is within rounding of 1, the null vector for a null one), with a plain square root in place of the
// three-argument hypot, which takes several times as long.
QVector3D Normalized(const QVector3D &v)
{
    const float length =
        float(std::sqrt(double(v.x()) * v.x() + double(v.y()) * v.y() + double(v.z()) * v.z()));
    if (qFuzzyIsNull(length - 1.0f))
        return v;
    if (qFuzzyIsNull(length))
        return QVector3D();
    return QVector3D(v.x() / length, v.y() / length, v.z() / length);
}

// The triangles of one unit in one material, collected in tree order as chunks of corners that
// each belong to one control; they are put in control order when the unit is finished. A builder
// keeps its pending batches from unit to unit, so that their arrays are allocated once.
struct TPendingBatch {
    int Material = 0;
    bool VertexColors = false;
    bool Plain = false;
    std::vector<TRenderVertex> Vertices;           // when not plain
    std::vector<TRenderPlainVertex> PlainVertices; // when plain
    std::vector<uint32_t> Indices;                 // corners, into this batch's vertices
    TSceneBounds Bounds;
    struct TChunk {
        int Control;
        bool Own;
        uint32_t First; // into Indices
        uint32_t Count;
    };
    std::vector<TChunk> Chunks;

    void Start(int material, bool colors, bool plain)
    {
        Material = material;
        VertexColors = colors;
        Plain = plain;
        Vertices.clear();
        PlainVertices.clear();
        Indices.clear();
        Bounds = TSceneBounds();
        Chunks.clear();
    }
};

// Finds equal vertices (or corners) among the corners of one mesh: an open-addressed table of
// indexes, cleared for every mesh, sized to twice its corners.
class TVertexTable {
public:
    void Clear(std::size_t corners)
    {
        std::size_t size = 16;
        while (size < 2 * corners)
            size *= 2;
        FSlots.assign(size, -1);
    }
    // Returns the slot holding an entry for which same(entry) is true, or the empty slot (−1) where
    // such an entry goes, for the caller to fill.
    template <class TSame>
    int32_t &Slot(std::size_t hash, TSame same)
    {
        const std::size_t mask = FSlots.size() - 1;
        for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            int32_t &entry = FSlots[slot];
            if (entry < 0 || same(uint32_t(entry)))
                return entry;
        }
    }
    // Returns the index of a vertex equal to v (byte for byte) among `vertices`, adding v when there is none.
    template <class TVertex>
    uint32_t Find(std::vector<TVertex> &vertices, const TVertex &v)
    {
        THasher hasher;
        hasher.Add(&v, sizeof v);
        int32_t &entry = Slot(hasher.Mixed(), [&](uint32_t index) {
            return std::memcmp(&vertices[index], &v, sizeof v) == 0;
        });
        if (entry < 0) {
            entry = int32_t(vertices.size());
            vertices.push_back(v);
        }
        return uint32_t(entry);
    }

private:
    std::vector<int32_t> FSlots;
};

// Copies the pending vertices to the end of the set's array; returns the index of the first.
template <class TVertex>
uint32_t AppendPendingVertices(TRenderVertexArray<TVertex> &out, const std::vector<TVertex> &pending)
{
    const uint32_t base = uint32_t(out.size());
    if (!pending.empty())
        std::memcpy(out.AppendUninitialized(pending.size()), pending.data(), pending.size() * sizeof(TVertex));
    return base;
}

class TBatchBuilder {
public:
    explicit TBatchBuilder(TRenderBatchSet &set) : FSet(set) {}

    void Build(TSceneObject &root, const TSceneObject *unitParent)
    {
        FSet.Root = &root;
        FSet.UnitParent = unitParent;
        const int rootControl = AddControl(root, -1);
        // The root's own geometry is a unit of its own; then every child of the root is one, and
        // with a unit parent, every child of it too.
        AddGeometry(root, QMatrix4x4(), rootControl);
        FinishUnit(&root);
        for (const auto &child : root.Children()) {
            const int control = AddControl(*child, rootControl);
            if (child.get() != unitParent) {
                WalkUnit(*child, control);
                continue;
            }
            AddGeometry(*child, QMatrix4x4(), control);
            FinishUnit(child.get());
            for (const auto &grandchild : child->Children())
                WalkUnit(*grandchild, AddControl(*grandchild, control));
        }
    }

private:
    int AddControl(TSceneObject &object, int parent)
    {
        TRenderControl control;
        control.Object = &object;
        control.Parent = parent;
        FSet.Controls.push_back(control);
        return int(FSet.Controls.size()) - 1;
    }

    // A unit, then the objects below it that move on their own, each a unit of its own after it.
    void WalkUnit(TSceneObject &unit, int control)
    {
        const std::size_t first = FOwnUnits.size();
        Walk(unit, QMatrix4x4(), control);
        FinishUnit(&unit);
        for (std::size_t i = first; i < FOwnUnits.size(); ++i) {
            const auto [object, objectControl] = FOwnUnits[i];
            Walk(*object, QMatrix4x4(), objectControl);
            FinishUnit(object);
        }
        FOwnUnits.resize(first);
    }

    void Walk(TSceneObject &object, const QMatrix4x4 &matrix, int control)
    {
        AddGeometry(object, matrix, control);
        for (const auto &child : object.Children()) {
            if (child->MovesOnItsOwn) {
                FOwnUnits.emplace_back(child.get(), AddControl(*child, control));
                continue;
            }
            int childControl = control;
            if (IsRenderControl(*child, false))
                childControl = AddControl(*child, control);
            Walk(*child, matrix * child->LocalMatrix(), childControl);
        }
    }

    int MaterialIndex(const TRenderMaterial &material)
    {
        // Objects one after the other mostly have the same colours: compare before hashing.
        if (FLastMaterial >= 0 && FSet.Materials[FLastMaterial] == material)
            return FLastMaterial;
        std::vector<int> &candidates = FMaterialIndex[MaterialHash(material)];
        for (int index : candidates)
            if (FSet.Materials[index] == material)
                return FLastMaterial = index;
        FSet.Materials.push_back(material);
        candidates.push_back(int(FSet.Materials.size()) - 1);
        return FLastMaterial = candidates.back();
    }

    // Adds the object's own triangles, in the unit's frame (matrix: object frame → unit frame).
    void AddGeometry(TSceneObject &object, const QMatrix4x4 &matrix, int control)
    {
        const TSceneObjectMaterial *objectMaterial = object.Material();
        if (!objectMaterial)
            return;
        FMesh.Clear();
        object.BuildMesh(FMesh);
        if (FMesh.TriangleCount() == 0)
            return;
        const int material = MaterialIndex(ResolveRenderMaterial(*objectMaterial));
        const bool colors = !FMesh.Colors.empty();
        // A unit has a few materials: a search of its pending batches is quicker than any index.
        TPendingBatch *pending = nullptr;
        for (std::size_t i = 0; i < FPendingCount && !pending; ++i)
            if (FPending[i].Material == material && FPending[i].VertexColors == colors)
                pending = &FPending[i];
        if (!pending) {
            if (FPendingCount == FPending.size())
                FPending.emplace_back();
            pending = &FPending[FPendingCount++];
            pending->Start(material, colors, !colors && !FSet.Materials[material].Texture);
        }
        const bool own = FSet.Controls[control].Object == &object;
        const std::size_t corners = FMesh.TriangleCount() * 3;
        pending->Chunks.push_back({control, own, uint32_t(pending->Indices.size()), uint32_t(corners)});
        if (pending->Plain)
            AppendVertices(pending->PlainVertices, *pending, matrix);
        else
            AppendVertices(pending->Vertices, *pending, matrix);
    }

    template <class TVertex>
    void AppendVertices(std::vector<TVertex> &vertices, TPendingBatch &pending, const QMatrix4x4 &matrix)
    {
        constexpr bool full = std::is_same_v<TVertex, TRenderVertex>;
        const QMatrix3x3 normalMatrix = matrix.normalMatrix();
        const float *m = normalMatrix.constData(); // column-major
        // The placements of objects are affine: a point is mapped by the upper three rows alone, as
        // QMatrix4x4::map computes it, without its dispatch on the matrix's kind for every corner.
        const float *a = matrix.constData(); // column-major
        // A mirroring placement turns counter-clockwise corners clockwise: swap two corners back.
        const bool mirrored = matrix.determinant() < 0;
        const std::size_t count = FMesh.TriangleCount() * 3;
        FTable.Clear(count);
        // Corners given alike (position, normal and, for a full vertex, texture coordinates and colour)
        // become the same vertex: found among the corners before, the vertex is not computed again.
        FCorners.Clear(count);
        FCornerVertex.resize(count);
        const QVector3D up(0, 1, 0);
        const QVector2D noTexCoord;
        const QVector4D white(1, 1, 1, 1);
        const auto normalOf = [&](std::size_t i) -> const QVector3D & {
            return i < FMesh.Normals.size() ? FMesh.Normals[i] : up;
        };
        const auto texCoordOf = [&](std::size_t i) -> const QVector2D & {
            return i < FMesh.TexCoords.size() ? FMesh.TexCoords[i] : noTexCoord;
        };
        const auto colorOf = [&](std::size_t i) -> const QVector4D & {
            return i < FMesh.Colors.size() ? FMesh.Colors[i] : white;
        };
        const auto alike = [&](std::size_t i, std::size_t j) {
            bool same = std::memcmp(&FMesh.Positions[i], &FMesh.Positions[j], sizeof(QVector3D)) == 0 &&
                        std::memcmp(&normalOf(i), &normalOf(j), sizeof(QVector3D)) == 0;
            if constexpr (full)
                same = same && std::memcmp(&texCoordOf(i), &texCoordOf(j), sizeof(QVector2D)) == 0 &&
                       std::memcmp(&colorOf(i), &colorOf(j), sizeof(QVector4D)) == 0;
            return same;
        };
        for (std::size_t tri = 0; tri < count; tri += 3) {
            for (std::size_t k = 0; k < 3; ++k) {
                const std::size_t i = tri + (mirrored && k > 0 ? 3 - k : k);
                THasher given;
                given.Add(&FMesh.Positions[i], sizeof(QVector3D));
                given.Add(&normalOf(i), sizeof(QVector3D));
                if constexpr (full) {
                    given.Add(&texCoordOf(i), sizeof(QVector2D));
                    given.Add(&colorOf(i), sizeof(QVector4D));
                }
                int32_t &corner = FCorners.Slot(given.Mixed(), [&](uint32_t j) { return alike(i, j); });
                if (corner >= 0) {
                    pending.Indices.push_back(FCornerVertex[std::size_t(corner)]);
                    continue;
                }
                corner = int32_t(i);
                TVertex v;
                std::memset(&v, 0, sizeof v); // no padding left undefined: vertices compare as bytes
                const QVector3D &local = FMesh.Positions[i];
                const QVector3D p(a[0] * local.x() + a[4] * local.y() + a[8] * local.z() + a[12],
                                  a[1] * local.x() + a[5] * local.y() + a[9] * local.z() + a[13],
                                  a[2] * local.x() + a[6] * local.y() + a[10] * local.z() + a[14]);
                const QVector3D &n = normalOf(i);
                const QVector3D tn = Normalized(QVector3D(m[0] * n.x() + m[3] * n.y() + m[6] * n.z(),
                                                          m[1] * n.x() + m[4] * n.y() + m[7] * n.z(),
                                                          m[2] * n.x() + m[5] * n.y() + m[8] * n.z()));
                pending.Bounds.Include(p);
                v.Position[0] = p.x(), v.Position[1] = p.y(), v.Position[2] = p.z();
                if constexpr (!full) {
                    v.Normal = PackRenderNormal(tn);
                } else {
                    v.Normal[0] = tn.x(), v.Normal[1] = tn.y(), v.Normal[2] = tn.z();
                    const QVector2D &t = texCoordOf(i);
                    const QVector4D &c = colorOf(i);
                    v.TexCoord[0] = t.x(), v.TexCoord[1] = t.y();
                    v.ObjectPosition[0] = local.x(), v.ObjectPosition[1] = local.y(),
                    v.ObjectPosition[2] = local.z();
                    v.Color[0] = ColorByte(c.x()), v.Color[1] = ColorByte(c.y());
                    v.Color[2] = ColorByte(c.z()), v.Color[3] = ColorByte(c.w());
                }
                FCornerVertex[i] = FTable.Find(vertices, v);
                pending.Indices.push_back(FCornerVertex[i]);
            }
        }
    }

    // Appends a pending batch's corners to an index array in the order of its sorted chunks, each plus
    // base, and the batch's ranges with them.
    template <class TIndex>
    static void AppendCorners(TRenderVertexArray<TIndex> &indices, const TPendingBatch &pending, uint32_t base,
                              TRenderBatch &batch)
    {
        batch.First = uint32_t(indices.size());
        for (const TPendingBatch::TChunk &chunk : pending.Chunks) {
            const uint32_t first = uint32_t(indices.size());
            TIndex *out = indices.AppendUninitialized(chunk.Count);
            const uint32_t *in = pending.Indices.data() + chunk.First;
            for (uint32_t i = 0; i < chunk.Count; ++i)
                out[i] = TIndex(base + in[i]);
            if (!batch.Ranges.empty() && batch.Ranges.back().Control == chunk.Control &&
                batch.Ranges.back().Own == chunk.Own) {
                batch.Ranges.back().Count += chunk.Count;
            } else {
                batch.Ranges.push_back({chunk.Control, chunk.Own, first, chunk.Count});
            }
        }
        batch.Count = uint32_t(indices.size()) - batch.First;
    }

    // Moves the unit's pending batches into the set, each one's chunks sorted by control (a
    // control's own geometry before that of the objects below it) and joined where they meet.
    void FinishUnit(TSceneObject *unitRoot)
    {
        if (FPendingCount == 0)
            return;
        FSet.Units.push_back(unitRoot);
        const int unit = int(FSet.Units.size()) - 1;
        for (std::size_t p = 0; p < FPendingCount; ++p) {
            TPendingBatch &pending = FPending[p];
            std::stable_sort(pending.Chunks.begin(), pending.Chunks.end(),
                             [](const TPendingBatch::TChunk &a, const TPendingBatch::TChunk &b) {
                                 return a.Control != b.Control ? a.Control < b.Control : a.Own > b.Own;
                             });
            TRenderBatch batch;
            batch.Unit = unit;
            batch.Material = pending.Material;
            batch.VertexColors = pending.VertexColors;
            batch.Plain = pending.Plain;
            const uint32_t base = pending.Plain ? AppendPendingVertices(FSet.PlainVertices, pending.PlainVertices)
                                                : AppendPendingVertices(FSet.Vertices, pending.Vertices);
            batch.ShortIndices = pending.Plain && pending.PlainVertices.size() <= 65536;
            if (batch.ShortIndices) {
                batch.BaseVertex = base;
                AppendCorners(FSet.PlainShortIndices, pending, 0, batch);
            } else {
                AppendCorners(pending.Plain ? FSet.PlainIndices : FSet.Indices, pending, base, batch);
            }
            batch.Center = pending.Bounds.Center();
            const int batchIndex = int(FSet.Batches.size());
            for (std::size_t r = 0; r < batch.Ranges.size(); ++r) {
                if (batch.Ranges[r].Own) {
                    TRenderControl &control = FSet.Controls[batch.Ranges[r].Control];
                    control.OwnBatch = batchIndex;
                    control.OwnRange = int(r);
                    const TSceneObjectMaterial *material = control.Object->Material();
                    if (material && material->LibMaterialName.isEmpty())
                        control.OwnMaterial = material;
                }
            }
            FSet.Batches.push_back(std::move(batch));
        }
        FPendingCount = 0;
    }

    TRenderBatchSet &FSet;
    TMeshData FMesh;
    std::unordered_map<std::size_t, std::vector<int>> FMaterialIndex;
    int FLastMaterial = -1; ///< the material of the last object with geometry
    TVertexTable FTable;   ///< the vertices of the mesh being added, by their bytes
    TVertexTable FCorners; ///< its corners computed so far, by what the mesh gives for them
    std::vector<uint32_t> FCornerVertex; ///< per corner of the mesh: its vertex, once computed
    std::vector<TPendingBatch> FPending; ///< the first FPendingCount belong to the unit being built
    std::size_t FPendingCount = 0;
    std::vector<std::pair<TSceneObject *, int>> FOwnUnits; ///< objects moving on their own, with their controls
};

} // namespace RenderBatchesImpl

uint32_t PackRenderNormal(const QVector3D &normal)
{
    const auto component = [](float value, int shift) {
        // NaN and values beyond ±1 (a normal of a degenerate triangle) end on the nearest valid step;
        // halves round away from zero.
        const float clamped = value > 1 ? 1.0f : value < -1 ? -1.0f : value == value ? value : 0.0f;
        const int32_t step = int32_t(clamped * 511 + (clamped < 0 ? -0.5f : 0.5f));
        return (uint32_t(step) & 0x3FFu) << shift;
    };
    return component(normal.x(), 0) | component(normal.y(), 10) | component(normal.z(), 20);
}

QVector3D UnpackRenderNormal(uint32_t packed)
{
    const auto component = [packed](int shift) {
        const int32_t value = int32_t(packed << (22 - shift)) >> 22; // the 10 bits, sign extended
        return std::max(float(value) / 511, -1.0f);
    };
    return QVector3D(component(0), component(10), component(20));
}

bool TRenderMaterial::operator==(const TRenderMaterial &other) const
{
    return RenderBatchesImpl::SameFace(Front, other.Front) &&
           RenderBatchesImpl::SameFace(Back, other.Back) && BlendingMode == other.BlendingMode &&
           PolygonMode == other.PolygonMode && Texture == other.Texture;
}

TRenderMaterial ResolveRenderMaterial(const TSceneObjectMaterial &material)
{
    TRenderMaterial result;
    if (const TSceneMaterial *library = material.LibMaterial()) {
        result.Front = library->Front;
        result.Back = library->Front;
        result.BlendingMode = library->BlendingMode;
        result.PolygonMode = library->PolygonMode;
        if (!library->Texture.Disabled && !library->Texture.Image().isNull())
            result.Texture = &library->Texture;
        return result;
    }
    result.Front = material.Front;
    result.Back = material.BackProperties();
    result.BlendingMode = material.BlendingMode;
    result.PolygonMode = material.PolygonMode;
    return result;
}

bool IsRenderControl(const TSceneObject &object, bool isRootOrUnit)
{
    return isRootOrUnit || !object.Hint.isEmpty() || object.TagFloat != 0 || !object.Visible;
}

TRenderBatchSet BuildRenderBatches(TSceneObject &root, const TSceneObject *unitParent)
{
    TRenderBatchSet set;
    RenderBatchesImpl::TBatchBuilder(set).Build(root, unitParent);
    return set;
}

const TRenderMaterial &TRenderDrawList::MaterialOf(const TRenderBatchSet &set, const TRenderDraw &draw) const
{
    return draw.Material >= 0 ? set.Materials.at(draw.Material) : LiveMaterials.at(-1 - draw.Material);
}

void CollectRenderDraws(const TRenderBatchSet &set, TRenderDrawList &list)
{
    list.Draws.clear();
    list.Firsts.clear();
    list.Counts.clear();
    list.LiveMaterials.clear();
    const std::size_t controlCount = set.Controls.size();
    list.Visible.assign(controlCount, 0);
    // Controls whose own geometry is drawn with its current colours: index + 1 into LiveMaterials.
    std::vector<int> &live = list.Live;
    live.assign(controlCount, 0);
    for (std::size_t i = 0; i < controlCount; ++i) {
        const TRenderControl &control = set.Controls[i];
        const bool visible = control.Object->Visible && (control.Parent < 0 || list.Visible[control.Parent]);
        list.Visible[i] = visible;
        const TSceneObjectMaterial *material = control.OwnMaterial;
        if (!visible || !material)
            continue;
        const TRenderMaterial &built = set.Materials[set.Batches[control.OwnBatch].Material];
        if (!RenderBatchesImpl::SameFace(material->Front, built.Front) ||
            !RenderBatchesImpl::SameFace(material->BackProperties(), built.Back) ||
            material->BlendingMode != built.BlendingMode || material->PolygonMode != built.PolygonMode) {
            list.LiveMaterials.push_back(ResolveRenderMaterial(*material));
            live[i] = int(list.LiveMaterials.size());
        }
    }

    for (std::size_t b = 0; b < set.Batches.size(); ++b) {
        const TRenderBatch &batch = set.Batches[b];
        const int start = int(list.Firsts.size());
        for (const TRenderRange &range : batch.Ranges) {
            if (!list.Visible[range.Control] || (range.Own && live[range.Control]))
                continue;
            if (int(list.Firsts.size()) > start &&
                uint32_t(list.Firsts.back() + list.Counts.back()) == range.First) {
                list.Counts.back() += int32_t(range.Count);
            } else {
                list.Firsts.push_back(int32_t(range.First));
                list.Counts.push_back(int32_t(range.Count));
            }
        }
        const int count = int(list.Firsts.size()) - start;
        if (count > 0)
            list.Draws.push_back({int(b), batch.Material, start, count});
    }

    for (std::size_t i = 0; i < controlCount; ++i) {
        if (!live[i])
            continue;
        const TRenderControl &control = set.Controls[i];
        const TRenderRange &range = set.Batches[control.OwnBatch].Ranges[control.OwnRange];
        list.Draws.push_back({control.OwnBatch, -live[i], int(list.Firsts.size()), 1});
        list.Firsts.push_back(int32_t(range.First));
        list.Counts.push_back(int32_t(range.Count));
    }
}
