#pragma once
/** @file course_3d.h What the courses of the plain track and road pieces have in common in 3D: the
 *  holder their parts hang under and the height their accessories stand at. */

class TSceneObject;

/** The course a plain piece's 3D model runs along from joint 0 to joint 1. Made for one build:
 *  MakeHolder comes first, every other call adds under the holder it made. */
class TCourse3D {
public:
    TCourse3D() = default;
    virtual ~TCourse3D() = default;
    TCourse3D(const TCourse3D &) = delete;
    TCourse3D &operator=(const TCourse3D &) = delete;

    /** Adds the object the parts along the piece hang under to the parent, placed on the piece and
     *  following its grade. @return the holder */
    virtual TSceneObject *MakeHolder(TSceneObject *parent) = 0;
    /** Returns the height in the parent's frame at which the piece's accessories stand (the rail foot
     *  of a track piece, the band's top of a road), scene units. */
    virtual float AccessoryHeight() const = 0;
};
