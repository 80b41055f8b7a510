#pragma once
/** @file scene_shapes.h The simple scene solids: cube, cylinder and cone, sphere, disk, polygon,
 *  triangle mesh and height field. Every kind is centred or anchored as its brief says, in its own
 *  frame (see scene_object.h for axes and angle senses). */
#include <cstdint>
#include <vector>

#include <QVector3D>

#include "platform/scene3d/scene_object.h"

/** A box centred on its origin: CubeWidth along X, CubeHeight along Y, CubeDepth along Z. Each face
 *  has texture coordinates 0..1. A cube with no parts has no geometry and no bounds. */
class TSceneCube : public TSceneSolid {
public:
    TSceneCube() : TSceneSolid(TSceneKind::Cube) {}
    float CubeWidth = 1;
    float CubeHeight = 1;
    float CubeDepth = 1;
    uint8_t Parts = cpAll; ///< TCubePart flags
    void BuildMesh(TMeshData &mesh) const override;
    TSceneBounds LocalBounds() const override;
};

/** A cylinder or cone along the local Y axis, centred: the bottom (BottomRadius) at y = −Height / 2,
 *  the top (TopRadius; 0 for a cone) at y = Height / 2. Slices run round the axis from +X as the
 *  sweep convention says; stacks divide the height. Smooth side normals. */
class TSceneCylinder : public TSceneSolid {
public:
    TSceneCylinder() : TSceneSolid(TSceneKind::Cylinder) {}
    float BottomRadius = 0.5f;
    float TopRadius = 0.5f;
    float Height = 1;
    uint8_t Parts = cyAll; ///< TCylinderPart flags
    int Slices() const { return FSlices; }
    int Stacks() const { return FStacks; }
    /** Sets the slice count, clamped to MinSlices..MaxSlices. */
    void SetSlices(int value);
    /** Sets the stack count, clamped to MinCylinderStacks..MaxCylinderStacks. */
    void SetStacks(int value);
    void BuildMesh(TMeshData &mesh) const override;
    TSceneBounds LocalBounds() const override;

private:
    int FSlices = 16;
    int FStacks = 1;
};

/** A sphere (or a part of one) centred on its origin. Longitudes Start..Stop (degrees, measured as
 *  the sweep convention says) and latitudes Bottom..Top (degrees, −90 south pole .. 90 north pole,
 *  +Y) bound the part; Slices divide the longitude range, Stacks the latitude range. A part is
 *  open (no caps). Texture coordinates: longitude and latitude fractions of the whole sphere. */
class TSceneSphere : public TSceneSolid {
public:
    TSceneSphere() : TSceneSolid(TSceneKind::Sphere) {}
    float Radius = 0.5f;
    float Start = 0;
    float Stop = 360;
    float Bottom = -90;
    float Top = 90;
    int Slices() const { return FSlices; }
    int Stacks() const { return FStacks; }
    /** Sets the slice count, clamped to MinSlices..MaxSlices. */
    void SetSlices(int value);
    /** Sets the stack count, clamped to MinSphereStacks..MaxSphereStacks. */
    void SetStacks(int value);
    void BuildMesh(TMeshData &mesh) const override;
    TSceneBounds LocalBounds() const override;

private:
    int FSlices = 16;
    int FStacks = 16;
};

/** A flat disk or ring in the local XY plane, facing +Z: radii InnerRadius..OuterRadius, angles
 *  StartAngle .. StartAngle + SweepAngle (degrees, from +X towards +Y). */
class TSceneDisk : public TSceneSolid {
public:
    TSceneDisk() : TSceneSolid(TSceneKind::Disk) {}
    float InnerRadius = 0;
    float OuterRadius = 0.5f;
    float StartAngle = 0;
    float SweepAngle = 360;
    int Slices() const { return FSlices; }
    int Loops() const { return FLoops; }
    /** Sets the slice count, clamped to MinSlices..MaxSlices. */
    void SetSlices(int value);
    /** Sets the ring count, clamped to MinDiskLoops..MaxDiskLoops. */
    void SetLoops(int value);
    void BuildMesh(TMeshData &mesh) const override;
    TSceneBounds LocalBounds() const override;

private:
    int FSlices = 16;
    int FLoops = 1;
};

/** A flat polygon through its nodes (concave allowed, self-crossings resolved), one face. Its front
 *  is the side from which the nodes run counter-clockwise. Texture coordinates are the node
 *  positions in the polygon's plane, in scene units. */
class TScenePolygon : public TSceneSolid {
public:
    TScenePolygon() : TSceneSolid(TSceneKind::Polygon) {}
    std::vector<QVector3D> Nodes;
    void BuildMesh(TMeshData &mesh) const override;
    TSceneBounds LocalBounds() const override;
};

/** A triangle list given outright (three vertices per triangle, per-vertex colours allowed). */
class TSceneMesh : public TSceneSolid {
public:
    TSceneMesh() : TSceneSolid(TSceneKind::Mesh) {}
    TMeshData Data;
    /** Gives every vertex the normal of its triangle (counter-clockwise corners face front). */
    void ComputeFlatNormals();
    void BuildMesh(TMeshData &mesh) const override;
    TSceneBounds LocalBounds() const override;
};

/** A grid of heights: sample (i, j) lies at (i × Step, height, j × Step); a NaN height is a hole.
 *  Each grid square gives up to two triangles, (i−1, j−1) (i−1, j) (i, j−1) and (i, j−1) (i−1, j)
 *  (i, j), each only when its three samples are valid; they face up. A sample's normal is the mean
 *  of the normals of the triangles that use it. Texture coordinates: (i, j) over the grid, 0..1. */
class TSceneHeightField : public TSceneSolid {
public:
    TSceneHeightField() : TSceneSolid(TSceneKind::HeightField) {}
    float Step = 1; ///< scene units between samples
    /** Resizes the grid (every sample a hole); each side is clamped to 0..MaxHeightFieldSide. */
    void SetSize(int xCount, int zCount);
    int XCount() const { return FXCount; }
    int ZCount() const { return FZCount; }
    /** Returns a sample's height, NaN for a hole or an index outside the grid. */
    float HeightAt(int i, int j) const;
    /** Sets a sample's height (NaN makes a hole); indexes outside the grid are ignored. */
    void SetHeight(int i, int j, float height);
    void BuildMesh(TMeshData &mesh) const override;
    TSceneBounds LocalBounds() const override;

private:
    std::vector<float> FHeights;
    int FXCount = 0;
    int FZCount = 0;
};
