/** @file accessory_materials.cpp Colours, transparency, shine and textures of accessory objects. */
#include "track/accessory_materials.h"

#include <algorithm>

#include <QFileInfo>
#include <QHash>
#include <QImageReader>

#include "foundation/numbers.h"
#include "platform/paths.h"
#include "platform/scene3d/scene_object.h"
#include "track/rail.h"
#include "track/rail_3d.h"
#include "track/build_context_3d.h"

namespace AccessoryMaterialsImpl {

QHash<QString, QImage> &Pictures()
{
    static QHash<QString, QImage> pictures;
    return pictures;
}

// The path colour when a path piece has none of its own.
constexpr TColor DefaultPathColour = 0x605050;

// Largest picture (in pixels) a texture file may declare before it is refused outright; anything
// up to this is decoded scaled to the largest texture side.
constexpr qint64 MaxDeclaredPixels = qint64(32768) * 32768;

// A texture source as a relative path below a texture folder, or empty when it may not be used.
QString SafeRelativePath(const QString &source)
{
    QString path = source;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || (path.size() >= 2 && path[1] == QLatin1Char(':')))
        return QString();
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.contains(QStringLiteral("..")))
        return QString();
    return parts.join(QLatin1Char('/'));
}

QImage ReadCapped(const QString &file)
{
    QImageReader reader(file);
    const QSize size = reader.size();
    if (size.isValid()) {
        if (qint64(size.width()) * size.height() > MaxDeclaredPixels)
            return QImage();
        if (size.width() > MaxTextureImageSide || size.height() > MaxTextureImageSide)
            reader.setScaledSize(size.scaled(MaxTextureImageSide, MaxTextureImageSide, Qt::KeepAspectRatio));
    }
    return reader.read(); // a picture past QImageReader's allocation limit reads as null
}

} // namespace AccessoryMaterialsImpl

void ApplyAccessoryMaterial(TSceneObjectMaterial &material, const TRailAccessory &record, const TRail &piece,
                            TColor specular, int shininess)
{
    TColor diffuse;
    if (piece.Metrics.IsPath && record.Colour3D.toUpper() == QLatin1String("CLPATH"))
        diffuse = piece.Color != clNone ? piece.Color : AccessoryMaterialsImpl::DefaultPathColour;
    else
        diffuse = ParseColorName3D(record.Colour3D);
    TSceneFaceProperties &front = material.Front;
    front.Diffuse = WinColorToVector(diffuse);
    front.Ambient = front.Diffuse;
    if (!record.EmissionText.startsWith(QLatin1Char('%'))) {
        // An empty or unknown text names no colour: such an object does not glow.
        const TColor emission = ParseColorName3D(record.EmissionText);
        front.Emission = emission == clNone ? TRail3DColours::Black : WinColorToVector(emission);
    } else {
        // Percent of transparency; a text that is not a number counts as opaque.
        const int32_t percent = std::clamp(StrToIntDef(record.EmissionText.mid(1).trimmed(), 0), 0, 100);
        const float alpha = 1.0f - float(percent) / 100.0f;
        front.Diffuse.setW(alpha);
        front.Ambient.setW(alpha);
        material.BlendingMode = bmTransparency;
    }
    front.Specular = WinColorToVector(specular);
    front.SetShininess(shininess);
}

void ApplyAccessoryTexture(const TBuild3DContext &context, TSceneObjectMaterial &material, const TRailAccessory &record, const TRail &piece,
                           int32_t group)
{
    const TRailAccessoryTexture &tex = record.Texture;
    if (tex.Name.isEmpty())
        return;
    const int split = tex.Name.indexOf(QLatin1Char('>'));
    const QString source = split < 0 ? tex.Name : tex.Name.left(split);
    const QString name = split < 0 ? QString() : tex.Name.mid(split + 1);
    QString base = name;
    if (base.isEmpty()) {
        QString path = source;
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        base = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    }
    const QString materialName = base + QLatin1Char('_') + FloatToStrG(record.Scale);
    TSceneMaterialLibrary *library = context.ObjectMaterials;
    if (!library)
        return; // a build without an object library shows the objects in their own colours

    if (!library->Find(materialName)) {
        TSceneMaterial *m = library->AddMaterial(materialName);
        if (!m)
            return; // an empty name: nothing to share
        const QImage image = QFileInfo(source).suffix().isEmpty() ? TexturePicture(source) : LoadTextureFile(source);
        TSceneTexture &t = m->Texture;
        t.SetImage(image);
        t.TextureOffset = QVector3D(float(tex.TextureOffset[0]), float(tex.TextureOffset[1]), float(tex.TextureOffset[2]));
        double factor = record.Scale;
        if (record.Shape == asSphere) {
            factor = record.TexScale2;
            if (factor == 0 && group >= 0 && group < piece.AccessoryGroupCount())
                factor = piece.GetAccessoryGroup(group).front().TexScale2;
            if (factor == 0 && piece.AccessoryGroupCount() > 0)
                factor = piece.GetAccessoryGroup(0).front().TexScale2;
        }
        t.TextureScale = QVector3D(float(tex.TextureScale[0] * factor * 0.01), float(tex.TextureScale[1] * factor * 0.01),
                                   float(tex.TextureScale[2] * factor * 0.01));
        t.ImageBrightness = tex.ImageBrightness;
        t.ImageGamma = tex.ImageGamma;
        m->Front.Emission = WinColorToVector(tex.EmissionColor);
        if (tex.MappingMode >= 1) {
            // Modes past the last known one keep the mesh's own coordinates.
            t.MappingMode = tex.MappingMode < TextureMappingModeCount ? TTextureMappingMode(tex.MappingMode) : tmmUser;
            t.MappingSCoordinates = QVector4D(float(tex.Planes[0]), float(tex.Planes[1]), float(tex.Planes[2]), 0);
            t.MappingTCoordinates = QVector4D(float(tex.Planes[3]), float(tex.Planes[4]), float(tex.Planes[5]), 0);
        }
        // A missing picture leaves the texture off: the object keeps its own colours.
        t.Disabled = image.isNull();
    }
    material.MaterialLibrary = library;
    material.LibMaterialName = materialName;
}

void SetTexturePicture(const QString &name, const QImage &image)
{
    if (name.isEmpty() || image.isNull())
        return;
    AccessoryMaterialsImpl::Pictures().insert(name, CapTextureImage(image));
}

QImage TexturePicture(const QString &name)
{
    return AccessoryMaterialsImpl::Pictures().value(name);
}

void ClearTexturePictures()
{
    AccessoryMaterialsImpl::Pictures().clear();
}

QImage LoadTextureFile(const QString &source)
{
    const QString relative = AccessoryMaterialsImpl::SafeRelativePath(source);
    if (relative.isEmpty())
        return QImage();
    for (const QString &root : {ProgramFolder(), DataFolder()}) {
        if (root.isEmpty())
            continue;
        const QString folder = QFileInfo(root + TextureFolderName()).canonicalFilePath();
        const QString path = root + TextureFolderName() + QLatin1Char('/') + relative;
        const QFileInfo info(path);
        // The file itself must be a regular file, and no linked folder on the way may lead outside.
        if (folder.isEmpty() || !info.exists() || info.isSymLink() || !info.isFile() ||
            !info.canonicalFilePath().startsWith(folder + QLatin1Char('/')))
            continue;
        const QImage image = AccessoryMaterialsImpl::ReadCapped(path);
        if (!image.isNull())
            return image;
    }
    return QImage();
}
