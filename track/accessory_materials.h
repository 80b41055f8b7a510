#pragma once
/** @file accessory_materials.h The look of the 3D objects built from accessory records: colours,
 *  transparency and shine (the material step), and textures shared through the object material
 *  library ObjMatLib (the texture step); with the places texture pictures may come from. */
#include <cstdint>

#include <QImage>
#include <QString>

#include "platform/types.h"

class TRail;
struct TRailAccessory;
struct TSceneObjectMaterial;
struct TBuild3DContext;

/** Name of the texture folder inside the program folder and inside the data folder. */
inline QString TextureFolderName() { return QStringLiteral("Textures"); }

/** Sets an object's front colours from its record: diffuse (the path colour for "CLPATH" on a path
 *  piece), ambient = diffuse, emission or "%n" transparency, and the call's specular colour and
 *  shininess (0..128). */
void ApplyAccessoryMaterial(TSceneObjectMaterial &material, const TRailAccessory &record, const TRail &piece,
                            TColor specular, int shininess);

/** Links an object to the texture material its record names ("source" or "source>name"), creating
 *  the material in ObjMatLib under base name + "_" + the record's Scale when it is not there yet.
 *  Nothing happens for a record without texture text. @param group the record's group index */
void ApplyAccessoryTexture(const TBuild3DContext &context, TSceneObjectMaterial &material, const TRailAccessory &record, const TRail &piece,
                           int32_t group);

/** Holds a picture that a plan or library brings with it, under its name (without extension);
 *  texture sources without an extension are looked up here. The image is capped on arrival. */
void SetTexturePicture(const QString &name, const QImage &image);
/** Returns the picture of that name, or a null image. */
QImage TexturePicture(const QString &name);
/** Forgets every held picture. */
void ClearTexturePictures();

/** Returns the picture of a texture file named relative to a texture folder: first the program's,
 *  then the data folder's. Absolute paths, drive letters, ".." parts, and anything that is not a
 *  regular file (folders, links, devices) are refused; the picture is read scaled down to the scene
 *  layer's largest texture side. A null image when nothing usable is found. */
QImage LoadTextureFile(const QString &source);
