/** @file scene_object.cpp Scene tree, placement and orientation of scene objects. */
#include "platform/scene3d/scene_object.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>

#include "platform/check.h"

namespace SceneObjectImpl {

// Relaxed is enough: the number is only compared for equality by the thread that draws, and the
// background clearing of a scene deletes objects without changing their flags.
std::atomic<uint64_t> StateGeneration{0};
// The same for changes of the trees' shape and placements; builders on other threads may count too.
std::atomic<uint64_t> StructureGeneration{0};

// Double-precision working vector for orientation steps; QVector3D holds floats, so rounding to
// float happens only when a result is stored.
struct TVec {
    double X, Y, Z;
};

TVec ToVec(const QVector3D &v)
{
    return {v.x(), v.y(), v.z()};
}

QVector3D ToQt(const TVec &v)
{
    return QVector3D(float(v.X), float(v.Y), float(v.Z));
}

// Weighted sum a × ka + b × kb. With cosine and sine as weights it rotates within the plane of a
// and b; with 1 and a negative dot product it removes the part of a along b.
TVec Mix(const TVec &a, double ka, const TVec &b, double kb)
{
    return {a.X * ka + b.X * kb, a.Y * ka + b.Y * kb, a.Z * ka + b.Z * kb};
}

double Dot(const TVec &a, const TVec &b)
{
    return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
}

TVec Cross(const TVec &a, const TVec &b)
{
    // Operand order sets the sign: up (0, 1, 0) crossed with direction (0, 0, 1) gives right (1,
    // 0, 0).
    return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}

bool Normalize(TVec &v)
{
    const double length = std::sqrt(Dot(v, v));
    // The negated comparison also rejects a NaN length, which a plain "length <= 1e-12" would let
    // through. On failure v is left as it was.
    if (!(length > 1e-12) || !std::isfinite(length))
        return false;
    v = {v.X / length, v.Y / length, v.Z / length};
    return true;
}

} // namespace SceneObjectImpl

uint64_t SceneStateGeneration()
{
    return SceneObjectImpl::StateGeneration.load(std::memory_order_relaxed);
}

void NoteSceneStateChanged()
{
    SceneObjectImpl::StateGeneration.fetch_add(1, std::memory_order_relaxed);
}

uint64_t SceneStructureGeneration()
{
    return SceneObjectImpl::StructureGeneration.load(std::memory_order_relaxed);
}

void NoteSceneStructureChanged()
{
    SceneObjectImpl::StructureGeneration.fetch_add(1, std::memory_order_relaxed);
}

// ---- material ---------------------------------------------------------------------------------

TSceneObjectMaterial::TSceneObjectMaterial(const TSceneObjectMaterial &other)
    : Front(other.Front), BlendingMode(other.BlendingMode), PolygonMode(other.PolygonMode),
      MaterialLibrary(other.MaterialLibrary), LibMaterialName(other.LibMaterialName),
      FBack(other.FBack ? std::make_unique<TSceneFaceProperties>(*other.FBack) : nullptr)
{
}

TSceneObjectMaterial &TSceneObjectMaterial::operator=(const TSceneObjectMaterial &other)
{
    if (this != &other) {
        // Copying into a local first gets the allocation for FBack done before any member changes.
        TSceneObjectMaterial copy(other);
        Front = copy.Front;
        BlendingMode = copy.BlendingMode;
        PolygonMode = copy.PolygonMode;
        MaterialLibrary = copy.MaterialLibrary;
        LibMaterialName = copy.LibMaterialName;
        FBack = std::move(copy.FBack);
    }
    return *this;
}

TSceneFaceProperties &TSceneObjectMaterial::Back()
{
    // The first call starts the back colours from the current Front; later changes to Front no
    // longer reach them. Use BackProperties for reading, as even an unused call here separates the
    // sides.
    if (!FBack)
        FBack = std::make_unique<TSceneFaceProperties>(Front);
    return *FBack;
}

const TSceneMaterial *TSceneObjectMaterial::LibMaterial() const
{
    if (!MaterialLibrary || LibMaterialName.isEmpty())
        return nullptr;
    // Looked up by name at each call, so no material pointer is kept that clearing the library
    // would leave dangling.
    return MaterialLibrary->Find(LibMaterialName);
}

// ---- tree -------------------------------------------------------------------------------------

// A cache may hold pointers into the subtree going away.
TSceneObject::~TSceneObject()
{
    NoteSceneStructureChanged();
}

void TSceneObject::AdoptChild(std::unique_ptr<TSceneObject> child)
{
    KAVRO_CHECK(child != nullptr, "null scene child");
    KAVRO_CHECK(child->FParent == nullptr, "scene object already has a parent");
    KAVRO_CHECK(child.get() != this, "scene object added to itself");
    child->FParent = this;
    FChildren.push_back(std::move(child));
    NoteSceneStructureChanged();
}

TSceneObject *TSceneObject::Child(int index) const
{
    KAVRO_CHECK(index >= 0 && index < ChildCount(), "scene child index out of range");
    return FChildren[std::size_t(index)].get();
}

std::unique_ptr<TSceneObject> TSceneObject::TakeChild(TSceneObject *child)
{
    const auto it = std::find_if(FChildren.begin(), FChildren.end(),
                                 [child](const auto &c) { return c.get() == child; });
    if (it == FChildren.end())
        return nullptr;
    // Moved out before the erase, which would otherwise delete the child with its slot.
    std::unique_ptr<TSceneObject> taken = std::move(*it);
    FChildren.erase(it);
    // Without this AdoptChild would refuse the object under a new parent.
    taken->FParent = nullptr;
    NoteSceneStructureChanged();
    return taken;
}

void TSceneObject::DeleteChildren()
{
    FChildren.clear();
    NoteSceneStructureChanged();
}

// ---- orientation ------------------------------------------------------------------------------

// axis 0 = own X (pitch), 1 = own Y (turn), 2 = own Z (roll). The rotation works on the stored
// direction and up vectors in double and squares them up again, so long chains of angle changes
// do not drift.
void TSceneObject::RotateAboutOwnAxis(int axis, double degrees)
{
    using namespace SceneObjectImpl;
    // A zero change must not count as a structure change, or caches of absolute positions would be
    // rebuilt for nothing.
    if (degrees == 0 || !std::isfinite(degrees))
        return;
    const double a = degrees * std::numbers::pi / 180.0;
    const double c = std::cos(a);
    const double s = std::sin(a);
    TVec d = ToVec(FDirection);
    TVec u = ToVec(FUp);
    const TVec r = Cross(u, d);
    switch (axis) {
    case 0: { // pitch: +Z towards +Y
        // The new direction waits in nd because the next line still needs the old d. A pitch of 90
        // from the default frame gives direction (0, 1, 0) and up (0, 0, -1).
        const TVec nd = Mix(d, c, u, s);
        u = Mix(u, c, d, -s);
        d = nd;
        break;
    }
    case 1: // turn: +Z towards +X; up stays
        d = Mix(d, c, r, s);
        break;
    default: // roll: +X towards +Y; direction stays
        // As +X swings towards +Y, up swings towards -X, hence the minus: a roll of 90 from the
        // default frame gives up (-1, 0, 0).
        u = Mix(u, c, r, -s);
        break;
    }
    if (!Normalize(d))
        return;
    // Removes the part of up that lies along the direction. This is exact only for a unit d, so d
    // is normalized first.
    u = Mix(u, 1, d, -Dot(u, d));
    if (!Normalize(u))
        return;
    // Stored only once both vectors have normalized, so a failure never leaves a half-changed
    // frame.
    FDirection = ToQt(d);
    FUp = ToQt(u);
    NoteSceneStructureChanged();
}

void TSceneObject::SetTurnAngle(float value)
{
    // Only the difference is applied, so going from 30 to 50 turns by 20 about the current up
    // axis. It must be taken before FTurn is overwritten.
    RotateAboutOwnAxis(1, double(value) - double(FTurn));
    FTurn = value;
}

void TSceneObject::SetPitchAngle(float value)
{
    RotateAboutOwnAxis(0, double(value) - double(FPitch));
    FPitch = value;
}

void TSceneObject::SetRollAngle(float value)
{
    RotateAboutOwnAxis(2, double(value) - double(FRoll));
    FRoll = value;
}

void TSceneObject::SetDirectionUp(const QVector3D &direction, const QVector3D &up)
{
    using namespace SceneObjectImpl;
    TVec d = ToVec(direction);
    TVec u = ToVec(up);
    if (!Normalize(d))
        return;
    // Direction (0, 0, 1) with up (0, 1, 1) has dot product 1, leaving up (0, 1, 0). A parallel up
    // leaves nothing, and Normalize then fails.
    u = Mix(u, 1, d, -Dot(u, d));
    if (!Normalize(u))
        return;
    FDirection = ToQt(d);
    FUp = ToQt(u);
    // The given orientation becomes the new zero: a following SetTurnAngle(30) turns by 30 from
    // here.
    FTurn = FPitch = FRoll = 0;
    NoteSceneStructureChanged();
}

QMatrix4x4 TSceneObject::LocalMatrix() const
{
    const QVector3D r = Right() * Scale.x();
    const QVector3D u = FUp * Scale.y();
    const QVector3D d = FDirection * Scale.z();
    // The constructor takes values row by row, so the scaled axes form the columns. With default
    // orientation, Scale (2, 1, 1) and Position (5, 0, 0), local (1, 0, 0) lands at (7, 0, 0).
    return QMatrix4x4(r.x(), u.x(), d.x(), Position.x(),
                      r.y(), u.y(), d.y(), Position.y(),
                      r.z(), u.z(), d.z(), Position.z(),
                      0, 0, 0, 1);
}

QMatrix4x4 TSceneObject::AbsoluteMatrix() const
{
    QMatrix4x4 matrix = LocalMatrix();
    for (const TSceneObject *p = FParent; p; p = p->FParent)
        matrix = p->LocalMatrix() * matrix;
    return matrix;
}

QVector3D TSceneObject::AbsolutePosition() const
{
    // Position is already in the parent's frame, so the object's own rotation and scale play no
    // part.
    return FParent ? FParent->AbsoluteMatrix().map(Position) : QVector3D(Position);
}
