#pragma once
/** @file render_batches.h The 3D view's scene tree turned into merged vertex batches, ready for the
 *  renderer to upload, and the per-frame list of what to draw. No OpenGL here.
 *
 *  Merging: every direct child of the drawn root is a unit (the group of one piece, figure,
 *  vehicle or the terrain); the root's own geometry is a unit of its own. The triangles of a unit
 *  are merged per material into one batch, in the unit's frame, so a moving unit (a vehicle) needs
 *  no rebuild and a plan of thousands of pieces draws with a few draw calls per piece. An object
 *  below a unit that moves on its own (MovesOnItsOwn: a turning wheel) is a unit of its own after
 *  it, placed through the objects above it, so that its turning needs no rebuild either.
 *
 *  Switching: objects whose visibility can change on their own (a hint text such as "Tie3D",
 *  "Sep3D", "R3D", "Tnl3D"; a detail distance; hidden when built; the root and unit roots) are
 *  controls. Each batch keeps the corner range of every control's geometry (its own, and that of
 *  the objects below it up to the next control), so a hidden control's ranges are left out while
 *  the rest of the batch still draws as one call. The face colours of a control are read again
 *  every frame (highlights change them), so a control whose colours differ from its batch's is
 *  drawn on its own with its current colours.
 *
 *  Anything else that changes (objects added or removed, geometry, placement below a unit root,
 *  materials of objects that are not controls, library materials, an object switching between its
 *  own colours and a library material) needs a rebuild. */
#include <cstddef>
#include <cstdint>
#include <vector>

#include <QVector3D>

#include "platform/scene3d/scene_object.h"
#include "viewer3d/render_vertex_array.h"

/** One vertex of a batch with a texture or vertex colours as the renderer uploads it (48 bytes). */
struct TRenderVertex {
    float Position[3];       ///< the unit's frame
    float Normal[3];         ///< the unit's frame, length 1
    float TexCoord[2];       ///< the mesh's own texture coordinates
    float ObjectPosition[3]; ///< the object's own frame, for object-linear texture coordinates
    uint8_t Color[4];        ///< per-vertex colour (0..255), white when the mesh has none
};

/** One vertex of a plain batch (no texture, no vertex colours), which reads nothing else (16 bytes): most
 *  of a plan's vertices, in a third of the memory. */
struct TRenderPlainVertex {
    float Position[3]; ///< the unit's frame
    uint32_t Normal;   ///< the unit's frame, length 1, packed by PackRenderNormal
};

/** Packs a normal of length 1 into the 10-bit signed normalized x, y, z of one 32-bit word (x in the low
 *  bits, the top two bits 0), as OpenGL reads GL_INT_2_10_10_10_REV: a step of 1/511 per component,
 *  which the shader's normalising makes a direction within a tenth of a degree. */
uint32_t PackRenderNormal(const QVector3D &normal);
/** Returns the normal a packed one stands for (each component −1 … 1, not normalised again). */
QVector3D UnpackRenderNormal(uint32_t packed);

/** A material as drawn: the colours of both faces, blending, polygon mode and texture. */
struct TRenderMaterial {
    TSceneFaceProperties Front;
    TSceneFaceProperties Back;
    TBlendingMode BlendingMode = bmOpaque;
    TPolygonMode PolygonMode = pmFill;
    const TSceneTexture *Texture = nullptr; ///< an enabled texture with an image; not owned

    bool operator==(const TRenderMaterial &other) const;
    bool operator!=(const TRenderMaterial &other) const { return !(*this == other); }
    /** Returns whether the material is drawn in the blended pass after the opaque one. */
    bool Blended() const { return BlendingMode != bmOpaque; }
};

/** Returns the material an object is drawn with: the library material it names when the library
 *  has it (its colours for both faces, its blending, polygon mode and texture), else its own. */
TRenderMaterial ResolveRenderMaterial(const TSceneObjectMaterial &material);

/** A range of triangle corners of one control inside a batch. */
struct TRenderRange {
    int Control = 0;     ///< index into TRenderBatchSet::Controls
    bool Own = false;    ///< the control object's own geometry (else objects below it)
    uint32_t First = 0;  ///< first corner, index into the batch's index array
    uint32_t Count = 0;  ///< corners
};

/** The triangles of one unit in one material. */
struct TRenderBatch {
    int Unit = 0;
    int Material = 0;          ///< index into TRenderBatchSet::Materials
    bool VertexColors = false; ///< vertex colours replace the diffuse and ambient colours
    /** Neither textured nor with vertex colours: its corners are in TRenderBatchSet::PlainShortIndices
     *  or PlainIndices (into PlainVertices), else in Indices (into Vertices). */
    bool Plain = false;
    /** A plain batch of at most 65,536 vertices: its corners are 16 bits in PlainShortIndices, counted
     *  from BaseVertex, which halves the bytes of most of a plan's corners. */
    bool ShortIndices = false;
    uint32_t BaseVertex = 0;   ///< with ShortIndices: the vertex its corners count from, else 0
    uint32_t First = 0;        ///< the batch's corners are First .. First + Count − 1 of its index array
    uint32_t Count = 0;
    QVector3D Center;          ///< centre of its vertices' box, unit frame (sorts blended batches)
    std::vector<TRenderRange> Ranges; ///< in corner order, covering the batch
};

/** An object whose visibility is read every frame. */
struct TRenderControl {
    TSceneObject *Object = nullptr;
    int Parent = -1;      ///< nearest control above it; −1 for the root
    int OwnBatch = -1;    ///< batch of its own geometry, −1 without
    int OwnRange = -1;    ///< range of its own geometry in that batch
    /** Its own colours, read every frame; null without own geometry or with a library material
     *  (which is not changed through the object). Points into Object. */
    const TSceneObjectMaterial *OwnMaterial = nullptr;
};

/** The batches of one tree. Triangles are three corners each, indexes into a vertex array: corners of
 *  one object that are the same vertex (position, normal and the rest alike) share it, which roughly
 *  halves the vertices of a plan. Corners of a batch are contiguous; batches of a unit follow each
 *  other; controls are in tree order (a parent before its children). */
struct TRenderBatchSet {
    TSceneObject *Root = nullptr;
    std::vector<TSceneObject *> Units;
    const TSceneObject *UnitParent = nullptr; ///< a child of Root whose children are units too
    std::vector<TRenderMaterial> Materials;
    std::vector<TRenderBatch> Batches;
    std::vector<TRenderControl> Controls;
    TRenderVertexArray<TRenderVertex> Vertices;           ///< of the batches that are not plain
    TRenderVertexArray<uint32_t> Indices;                 ///< their corners, into Vertices
    TRenderVertexArray<TRenderPlainVertex> PlainVertices; ///< of the plain batches
    TRenderVertexArray<uint32_t> PlainIndices;            ///< corners of larger plain batches, into PlainVertices
    TRenderVertexArray<uint16_t> PlainShortIndices;       ///< corners of plain batches with ShortIndices

    std::size_t TriangleCount() const
    {
        return (Indices.size() + PlainIndices.size() + PlainShortIndices.size()) / 3;
    }
    /** Returns the vertex of a corner of a plain batch (First ≤ corner < First + Count). */
    const TRenderPlainVertex &PlainCorner(const TRenderBatch &batch, uint32_t corner) const
    {
        return PlainVertices[batch.ShortIndices ? batch.BaseVertex + PlainShortIndices[corner] : PlainIndices[corner]];
    }
};

/** Builds the batches of root and everything below it (hidden objects included, so that they can
 *  be shown without a rebuild). With a unitParent (a direct child of root, the layout root of the
 *  viewer), that object's own geometry is a unit and each of its children is a unit of its own, so a
 *  plan's pieces stay separate units below the scene's fixed objects. */
TRenderBatchSet BuildRenderBatches(TSceneObject &root, const TSceneObject *unitParent = nullptr);

/** Returns whether an object is a control: it can be shown or hidden on its own. */
bool IsRenderControl(const TSceneObject &object, bool isRootOrUnit);

/** One draw: the listed corner ranges of a batch with one material. */
struct TRenderDraw {
    int Batch = 0;
    int Material = 0;      ///< ≥ 0: TRenderBatchSet::Materials; < 0: LiveMaterials[−1 − Material]
    int RangeStart = 0;    ///< into TRenderDrawList::Firsts and Counts
    int RangeCount = 0;
};

/** What one frame draws, in batch order: first and count per corner range for a multi-draw. */
struct TRenderDrawList {
    std::vector<TRenderDraw> Draws;
    std::vector<int32_t> Firsts;
    std::vector<int32_t> Counts;
    std::vector<TRenderMaterial> LiveMaterials; ///< current colours of controls drawn on their own
    std::vector<uint8_t> Visible;               ///< per control, from the last CollectRenderDraws
    std::vector<int> Live;                      ///< per control: index + 1 into LiveMaterials, or 0

    /** Returns the material of a draw. */
    const TRenderMaterial &MaterialOf(const TRenderBatchSet &set, const TRenderDraw &draw) const;
};

/** Fills the list from the tree's current visibility and control colours: adjacent visible ranges
 *  of a batch join into one, ranges of hidden controls are left out, a control whose own colours
 *  have changed gets a draw of its own. */
void CollectRenderDraws(const TRenderBatchSet &set, TRenderDrawList &list);
