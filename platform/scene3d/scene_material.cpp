/** @file scene_material.cpp Face colours, textures and named material libraries. */
#include "platform/scene3d/scene_material.h"

#include <algorithm>

#include "platform/check.h"

void TSceneFaceProperties::SetShininess(int value)
{
    Shininess = std::clamp(value, 0, 128);
}

QImage CapTextureImage(const QImage &image)
{
    if (image.isNull())
        return QImage();
    QImage result = image;
    // Either side over the limit triggers scaling, and the longer one ends at the limit: 4096 ×
    // 1024 becomes 2048 × 512. Smaller images are not enlarged.
    if (result.width() > MaxTextureImageSide || result.height() > MaxTextureImageSide)
        result = result.scaled(MaxTextureImageSide, MaxTextureImageSide, Qt::KeepAspectRatio,
                               Qt::SmoothTransformation);
    if (result.format() != QImage::Format_RGBA8888)
        result = result.convertToFormat(QImage::Format_RGBA8888);
    return result;
}

void TSceneTexture::SetImage(const QImage &image)
{
    FImage = CapTextureImage(image);
}

TSceneMaterial *TSceneMaterialLibrary::AddMaterial(const QString &name)
{
    // Inserting a taken name would redirect its FIndex entry to the new material and leave the old
    // one unreachable by name.
    if (name.isEmpty() || FIndex.contains(name))
        return nullptr;
    auto material = std::make_unique<TSceneMaterial>();
    material->Name = name;
    // Taken before the push, the size is the slot the material is about to fill, 0 for the first.
    // Materials are never removed singly or reordered, so these numbers stay right.
    FIndex.insert(name, int(FMaterials.size()));
    FMaterials.push_back(std::move(material));
    return FMaterials.back().get();
}

TSceneMaterial *TSceneMaterialLibrary::Find(const QString &name)
{
    const auto it = FIndex.constFind(name);
    return it == FIndex.constEnd() ? nullptr : FMaterials[std::size_t(*it)].get();
}

const TSceneMaterial *TSceneMaterialLibrary::Find(const QString &name) const
{
    // The non-const Find must stay a pure lookup, since const callers run it too.
    return const_cast<TSceneMaterialLibrary *>(this)->Find(name);
}

TSceneMaterial &TSceneMaterialLibrary::At(int index)
{
    KAVRO_CHECK(index >= 0 && index < Count(), "material index out of range");
    return *FMaterials[std::size_t(index)];
}

const TSceneMaterial &TSceneMaterialLibrary::At(int index) const
{
    return const_cast<TSceneMaterialLibrary *>(this)->At(index);
}

void TSceneMaterialLibrary::Clear()
{
    FMaterials.clear();
    // The index must go with the materials, or Find would use an old slot number on the emptied
    // vector.
    FIndex.clear();
    FImages.clear();
}

bool TSceneMaterialLibrary::SetImage(const QString &name, const QImage &image)
{
    if (name.isEmpty() || image.isNull())
        return false;
    FImages.insert(name, CapTextureImage(image));
    return true;
}

QImage TSceneMaterialLibrary::Image(const QString &name) const
{
    return FImages.value(name);
}
