#pragma once
/** @file scene_object.h The scene-object tree of the 3D view: the base object with its placement,
 *  tags and children, the dummy cube, and the material-carrying solid base.
 *
 *  Conventions of the whole scene layer (fixed here, relied on by every builder):
 *
 *  - Axes: right-handed. Scene X = plan X × 0.01, scene Y = height × 0.01 (up), scene Z = plan Y ×
 *    0.01. One scene unit is 100 plan millimetres. A plan heading h (degrees, direction
 *    (cos h, sin h) in plan axes) is the scene direction (cos h, 0, sin h).
 *  - An object's frame: local X is its right, local Y its up, local Z its direction. Its local
 *    matrix is translate(Position) × rotation × scale(Scale): Scale stretches along the object's own
 *    (already turned) axes, Position is in the parent's frame.
 *  - Angles are degrees. Each of TurnAngle, PitchAngle and RollAngle rotates the object about its
 *    OWN CURRENT axis by the change of the value, at the moment it is set; so the order in which a
 *    builder sets them is the order in which they act (set turn then pitch: turned first, then
 *    tilted about the turned X axis). Signs:
 *      turn  about local Y, positive swings +Z towards +X: turn θ takes +Z to (sin θ, 0, cos θ), so
 *            turn 90 − h lays local +Z on plan heading h;
 *      pitch about local X, positive raises the +Z end (nose up): +Z goes towards +Y;
 *      roll  about local Z, positive swings +X towards +Y.
 *    SetDirectionUp sets the orientation outright and restarts the three stored angles at 0.
 *  - Sweeps about the local Y axis (revolution solids, cylinders, spheres) measure the angle a from
 *    local +X towards local −Z: a profile point (r, y) at angle a lies at (r cos a, y, −r sin a).
 *    This is the same sense as turn: a point at angle a is the +X axis turned by a.
 *  - Back-face orientation: front faces run counter-clockwise seen from outside; normals point out.
 *
 *  Ownership: a parent owns its children (std::unique_ptr); Parent() is a plain back pointer.
 *  Objects are small; meshes are generated on demand (BuildMesh), never stored, except by the mesh
 *  and height-field kinds whose data is their shape. Hint texts repeated on many objects ("Tie3D")
 *  should be built with QStringLiteral so that they share one static text. */
#include <cstdint>
#include <memory>
#include <vector>

#include <QMatrix4x4>
#include <QString>
#include <QVector3D>

#include "platform/scene3d/scene_material.h"
#include "platform/scene3d/scene_types.h"

/** Returns the number of changes so far, in any scene tree, to what a frame shows without its
 *  vertex batches being built again: an object shown or hidden, a highlight switched. A renderer that
 *  finds the same number as at its last frame can draw the same list of draws again. */
uint64_t SceneStateGeneration();
/** Counts one change of what a frame shows. Visibility counts itself; code that changes the face
 *  colours of a built object directly (not through SetHighlightByHint) calls this afterwards. */
void NoteSceneStateChanged();

/** Returns the number of changes so far, in any scene tree, to where objects lie in the scene frame
 *  or to their detail distances: a child added, taken or deleted, an object destroyed, a position,
 *  scale or orientation set, a TagFloat set. A cache of absolute positions that finds the same
 *  number as when it was built is still right. */
uint64_t SceneStructureGeneration();
/** Counts one change of where objects lie. The placement members count themselves. */
void NoteSceneStructureChanged();

/** A placement vector of a scene object (its Position or Scale): reads as a QVector3D; every write
 *  through the member counts in SceneStructureGeneration. Write through the member itself, never
 *  through a QVector3D reference bound to it, which would not be counted. */
class TScenePlacement : public QVector3D {
public:
    using QVector3D::QVector3D;
    TScenePlacement(const QVector3D &value) : QVector3D(value) {}
    TScenePlacement(const TScenePlacement &other) = default;
    TScenePlacement &operator=(const TScenePlacement &other) { return Set(other); }
    TScenePlacement &operator=(const QVector3D &value) { return Set(value); }

    void setX(float x) { Set(QVector3D(x, y(), z())); }
    void setY(float y) { Set(QVector3D(x(), y, z())); }
    void setZ(float z) { Set(QVector3D(x(), y(), z)); }
    TScenePlacement &operator+=(const QVector3D &v) { return Set(*this + v); }
    TScenePlacement &operator-=(const QVector3D &v) { return Set(*this - v); }
    TScenePlacement &operator*=(float factor) { return Set(*this * factor); }
    TScenePlacement &operator*=(const QVector3D &v) { return Set(*this * v); }
    TScenePlacement &operator/=(float divisor) { return Set(*this / divisor); }
    TScenePlacement &operator/=(const QVector3D &v) { return Set(*this / v); }
    /** Reads one coordinate; writing one goes through setX/setY/setZ. */
    float operator[](int i) const { return QVector3D::operator[](i); }
    void normalize() { Set(normalized()); }

private:
    TScenePlacement &Set(const QVector3D &value)
    {
        QVector3D::operator=(value);
        NoteSceneStructureChanged();
        return *this;
    }
};

/** The detail distance of a scene object (its TagFloat): reads as a float; a write counts in
 *  SceneStructureGeneration, since it decides which objects the detail update looks at. */
class TSceneDetailDistance {
public:
    TSceneDetailDistance(float value = 0) : FValue(value) {}
    TSceneDetailDistance(const TSceneDetailDistance &other) = default;
    TSceneDetailDistance &operator=(float value)
    {
        FValue = value;
        NoteSceneStructureChanged();
        return *this;
    }
    TSceneDetailDistance &operator=(const TSceneDetailDistance &other) { return *this = other.FValue; }
    operator float() const { return FValue; }

private:
    float FValue;
};

/** The visibility flag of a scene object: reads as a bool; a change of value counts in
 *  SceneStateGeneration (setting the value it already has does not). */
class TSceneVisibleFlag {
public:
    TSceneVisibleFlag(bool value = true) : FValue(value) {}
    TSceneVisibleFlag(const TSceneVisibleFlag &other) : FValue(other.FValue) {}
    TSceneVisibleFlag &operator=(bool value)
    {
        if (value != FValue) {
            FValue = value;
            NoteSceneStateChanged();
        }
        return *this;
    }
    TSceneVisibleFlag &operator=(const TSceneVisibleFlag &other) { return *this = other.FValue; }
    operator bool() const { return FValue; }

private:
    bool FValue;
};

/** Base of anything a scene object can be attached to as its TagObject (a piece, a figure, a
 *  vehicle); callers find the owner's type with dynamic_cast. */
class TSceneTagObject {
public:
    virtual ~TSceneTagObject() = default;
};

/** The kinds of scene objects. */
enum class TSceneKind : uint8_t {
    DummyCube, Cube, Cylinder, Sphere, Disk, Polygon, ExtrusionSolid, RevolutionSolid, Mesh,
    HeightField,
};

/** The colours an object draws with: its own face colours, or a material of a library by name. */
struct TSceneObjectMaterial {
    TSceneFaceProperties Front;
    TBlendingMode BlendingMode = bmOpaque;
    TPolygonMode PolygonMode = pmFill;
    TSceneMaterialLibrary *MaterialLibrary = nullptr; ///< not owned; with LibMaterialName overrides Front
    QString LibMaterialName;

    /** Returns the back face colours: those set through Back(), else the front ones. */
    const TSceneFaceProperties &BackProperties() const { return FBack ? *FBack : Front; }
    /** Returns the back face colours for change, separating them from the front ones. */
    TSceneFaceProperties &Back();
    /** Returns the library material named by LibMaterialName, or nullptr. */
    const TSceneMaterial *LibMaterial() const;

    TSceneObjectMaterial() = default;
    TSceneObjectMaterial(const TSceneObjectMaterial &other);
    TSceneObjectMaterial &operator=(const TSceneObjectMaterial &other);

private:
    std::unique_ptr<TSceneFaceProperties> FBack; // only the few objects with distinct back faces
};

/** One node of the scene tree. */
class TSceneObject {
public:
    explicit TSceneObject(TSceneKind kind) : FKind(kind) {}
    virtual ~TSceneObject();
    TSceneObject(const TSceneObject &) = delete;
    TSceneObject &operator=(const TSceneObject &) = delete;

    TSceneKind Kind() const { return FKind; }

    // ---- tree ----
    TSceneObject *Parent() const { return FParent; }
    /** Adds a child at the end and returns it; the parent takes ownership. @pre child has no parent */
    template <class T>
    T *AddChild(std::unique_ptr<T> child)
    {
        T *raw = child.get();
        AdoptChild(std::unique_ptr<TSceneObject>(std::move(child)));
        return raw;
    }
    /** Creates a default object of kind T as the last child and returns it. */
    template <class T>
    T *AddNewChild() { return AddChild(std::make_unique<T>()); }
    int ChildCount() const { return int(FChildren.size()); }
    /** Returns the child at an index. @pre 0 <= index < ChildCount() */
    TSceneObject *Child(int index) const;
    const std::vector<std::unique_ptr<TSceneObject>> &Children() const { return FChildren; }
    /** Removes a child from this object and hands it over; nullptr when it is not a child. */
    std::unique_ptr<TSceneObject> TakeChild(TSceneObject *child);
    /** Deletes every child (and their subtrees). */
    void DeleteChildren();

    // ---- placement ----
    TScenePlacement Position;      ///< in the parent's frame, scene units
    TScenePlacement Scale{1, 1, 1}; ///< along the object's own axes
    float TurnAngle() const { return FTurn; }
    float PitchAngle() const { return FPitch; }
    float RollAngle() const { return FRoll; }
    /** Turns the object about its own Y axis by (value − TurnAngle()) and stores value. */
    void SetTurnAngle(float value);
    /** Tilts the object about its own X axis by (value − PitchAngle()), nose up, and stores value. */
    void SetPitchAngle(float value);
    /** Rolls the object about its own Z axis by (value − RollAngle()) and stores value. */
    void SetRollAngle(float value);
    QVector3D Direction() const { return FDirection; } ///< local +Z in the parent's frame
    QVector3D Up() const { return FUp; }               ///< local +Y in the parent's frame
    QVector3D Right() const { return QVector3D::crossProduct(FUp, FDirection); }
    /** Sets the orientation: Direction along `direction`, Up as near `up` as is square to it; the
     *  stored angles restart at 0. Zero or parallel vectors leave the orientation unchanged. */
    void SetDirectionUp(const QVector3D &direction, const QVector3D &up);

    /** Returns translate(Position) × rotation × scale(Scale). */
    QMatrix4x4 LocalMatrix() const;
    /** Returns the matrix from this object's frame to the scene root's frame. */
    QMatrix4x4 AbsoluteMatrix() const;
    /** Returns the object's origin in the root's frame. */
    QVector3D AbsolutePosition() const;

    // ---- tags and state ----
    QString Hint;                          ///< role text ("Tie3D", "R3D", "<LBD>", ...)
    TSceneTagObject *TagObject = nullptr;  ///< the owner the object belongs to; not owned
    int Tag = 0;
    TSceneDetailDistance TagFloat = 0;     ///< detail distance, scene units (see UpdateDetailVisibility)
    TSceneVisibleFlag Visible = true;      ///< a hidden object hides its subtree
    /** Placed anew between frames below the object it moves with (a turning wheel, a swinging rod): a
     *  renderer that merges objects draws it on its own, so that its placement needs no merging again. */
    bool MovesOnItsOwn = false;

    // ---- geometry ----
    /** Returns the object's colours, or nullptr for kinds without (the dummy cube). */
    virtual TSceneObjectMaterial *Material() { return nullptr; }
    const TSceneObjectMaterial *Material() const { return const_cast<TSceneObject *>(this)->Material(); }
    /** Appends the object's triangles in its own frame (before LocalMatrix). */
    virtual void BuildMesh(TMeshData &mesh) const {}
    /** Returns the box around the object's own geometry in its own frame; empty when it has none. */
    virtual TSceneBounds LocalBounds() const { return {}; }

private:
    void AdoptChild(std::unique_ptr<TSceneObject> child);
    void RotateAboutOwnAxis(int axis, double degrees);

    std::vector<std::unique_ptr<TSceneObject>> FChildren;
    TSceneObject *FParent = nullptr;
    QVector3D FDirection{0, 0, 1};
    QVector3D FUp{0, 1, 0};
    float FTurn = 0;
    float FPitch = 0;
    float FRoll = 0;
    TSceneKind FKind;
};

/** An invisible grouping object: a frame for its children, no geometry of its own. */
class TSceneDummyCube : public TSceneObject {
public:
    TSceneDummyCube() : TSceneObject(TSceneKind::DummyCube) {}
};

/** Base of every kind with geometry and colours. */
class TSceneSolid : public TSceneObject {
public:
    explicit TSceneSolid(TSceneKind kind) : TSceneObject(kind) {}
    TSceneObjectMaterial *Material() override { return &FMaterial; }
    /** Returns the object's colours (never null). */
    TSceneObjectMaterial &Mat() { return FMaterial; }
    const TSceneObjectMaterial &Mat() const { return FMaterial; }

private:
    TSceneObjectMaterial FMaterial;
};
