#pragma once
/** @file scene_material.h Materials of the 3D scene: face colours, textures with their mapping, and
 *  named material libraries that also hold texture images by name. */
#include <cstdint>
#include <memory>
#include <vector>

#include <QHash>
#include <QImage>
#include <QString>
#include <QVector3D>
#include <QVector4D>

/** Colours of one face side. Colour vectors are (red, green, blue, alpha), 0..1. */
struct TSceneFaceProperties {
    QVector4D Diffuse{0.8f, 0.8f, 0.8f, 1.0f};
    QVector4D Ambient{0.2f, 0.2f, 0.2f, 1.0f};
    QVector4D Specular{0.0f, 0.0f, 0.0f, 1.0f};
    QVector4D Emission{0.0f, 0.0f, 0.0f, 1.0f};
    int Shininess = 0; ///< 0..128; SetShininess clamps
    /** Sets the shininess, clamped to 0..128. */
    void SetShininess(int value);
};

/** How a material mixes with what lies behind it. */
enum TBlendingMode : uint8_t { bmOpaque, bmTransparency, bmAdditive };
/** How faces are drawn (filled, as lines for the wire-frame terrain, as points). */
enum TPolygonMode : uint8_t { pmFill, pmLines, pmPoints };

/** Where texture coordinates come from, in the order plan data counts them from 0: tmmUser takes the
 *  mesh's own coordinates (UV); object-linear and eye-linear compute them from the S and T planes. */
enum TTextureMappingMode : uint8_t {
    tmmUser, tmmObjectLinear, tmmEyeLinear, tmmSphere, tmmCubeMapReflection, tmmCubeMapNormal,
    tmmCubeMapLight0, tmmCubeMapCamera,
};
constexpr int TextureMappingModeCount = 8;

/** How a texture combines with the face colour. */
enum TTextureMode : uint8_t { tmDecal, tmModulate, tmReplace };
/** Where a texture's alpha comes from. */
enum TTextureImageAlpha : uint8_t { tiaDefault, tiaOpaque, tiaInverseLuminance };

/** Largest side of a texture image in pixels; larger images are scaled down to fit on arrival. */
constexpr int MaxTextureImageSide = 2048;

/** Returns the image converted to RGBA and scaled down (keeping its aspect) to fit
 *  MaxTextureImageSide; a null image stays null. */
QImage CapTextureImage(const QImage &image);

/** A texture: its image, mapping and adjustments. A texture coordinate is
 *  (coordinate × TextureScale) + TextureOffset. */
class TSceneTexture {
public:
    bool Disabled = true;                           ///< textures start switched off
    TTextureMappingMode MappingMode = tmmUser;
    QVector4D MappingSCoordinates{1, 0, 0, 0};       ///< S plane of the linear mappings
    QVector4D MappingTCoordinates{0, 1, 0, 0};       ///< T plane of the linear mappings
    QVector3D TextureScale{1, 1, 1};
    QVector3D TextureOffset{0, 0, 0};
    float ImageBrightness = 1;
    float ImageGamma = 1;
    TTextureMode TextureMode = tmDecal;
    TTextureImageAlpha ImageAlpha = tiaDefault;
    bool LinearMinification = false;                ///< linear instead of mip-mapped minification

    /** Sets the image through CapTextureImage (shares the pixels, no copy when already capped). */
    void SetImage(const QImage &image);
    const QImage &Image() const { return FImage; }

private:
    QImage FImage;
};

/** A named material of a library. Copying copies everything, the image shared. */
class TSceneMaterial {
public:
    QString Name;
    int Tag = 0;                    ///< free integer (the work library keeps Round(scale × 100) here)
    TSceneFaceProperties Front;
    TBlendingMode BlendingMode = bmOpaque;
    TPolygonMode PolygonMode = pmFill;
    TSceneTexture Texture;
};

/** Named materials in the order they were added, and texture images by name. Material pointers
 *  stay valid until Clear. Names are compared exactly. */
class TSceneMaterialLibrary {
public:
    /** Adds an empty material named `name`; returns nullptr when the name is taken or empty. */
    TSceneMaterial *AddMaterial(const QString &name);
    /** Returns the material of that name, or nullptr. */
    TSceneMaterial *Find(const QString &name);
    const TSceneMaterial *Find(const QString &name) const;
    int Count() const { return int(FMaterials.size()); }
    /** Returns the material at an index. @pre 0 <= index < Count() */
    TSceneMaterial &At(int index);
    const TSceneMaterial &At(int index) const;
    /** Removes every material and every image. */
    void Clear();

    /** Holds an image under a name (replacing one of the same name), capped by CapTextureImage;
     *  returns false for a null image or an empty name. */
    bool SetImage(const QString &name, const QImage &image);
    /** Returns the image of that name, or a null image. */
    QImage Image(const QString &name) const;
    bool HasImage(const QString &name) const { return FImages.contains(name); }

private:
    std::vector<std::unique_ptr<TSceneMaterial>> FMaterials;
    QHash<QString, int> FIndex;
    QHash<QString, QImage> FImages;
};
