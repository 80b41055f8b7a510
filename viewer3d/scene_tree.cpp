/** @file scene_tree.cpp The viewer's library materials and their per-scale copies, the detail update
 *  before a frame, and the rules of picking in the scene. */
#include "viewer3d/scene_tree.h"

#include <cmath>
#include <cstdint>

#include <QImage>

#include "foundation/numbers.h"
#include "platform/scene3d/scene_material.h"
#include "platform/scene3d/scene_object.h"
#include "switchwork/turntable_rail.h"
#include "track/rail.h"

// CreateScaledMaterials compares names with this one, so it must stay equal to the name in the
// material table below.
const QString BallastMaterialName = QStringLiteral("Gravel_Light_Grey");

namespace ViewerSceneTreeImpl {

// A small repeatable noise picture: the base colour with a grain of the given strength, and every
// `stripe` rows (when set) a darker band, as sleepers in gravel or courses in a wall.
QImage NoisePicture(QRgb base, int grain, int stripe, int seed)
{
    QImage image(64, 64, QImage::Format_RGB32);
    // The state depends on the seed alone, so a material gets the same picture on every run.
    uint32_t state = 0x9E3779B9u ^ uint32_t(seed);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            // Takes the top eight bits, as the low bits of such a generator repeat after few
            // steps. A grain of 40 gives a remainder of 0 to 80 and so −40 to 40.
            const int n = int((state >> 24) % uint32_t(2 * grain + 1)) - grain;
            // The first quarter of each stripe is darkened: with 8, rows 0 and 1 of every eight. A
            // stripe below 4 gives no band, since the division yields 0.
            const int band = stripe > 0 && (y % stripe) < stripe / 4 ? -45 : 0;
            // All three channels get the same shift, so the grain changes the brightness and,
            // short of the limits, leaves the differences between the channels alone.
            const auto c = [&](int v) { return std::clamp(v + n + band, 0, 255); };
            image.setPixel(x, y, qRgb(c(qRed(base)), c(qGreen(base)), c(qBlue(base))));
        }
    }
    return image;
}

// The table fills these members by position, so a change in their order must be made in every row
// too.
struct TLibraryMaterialDef {
    const char *Name;
    int Tag;
    TTextureMappingMode Mapping;
    QVector4D PlaneS;
    QVector4D PlaneT;
    QVector3D Scale;
    QVector3D Offset;
    float Brightness;
    float Gamma;
    bool LinearMinification;
    TTextureMode Mode;
    TTextureImageAlpha Alpha;
    QRgb Colour;
    int Grain;
    int Stripe;
};

} // namespace ViewerSceneTreeImpl

void MakeViewerLibraryMaterials(TSceneMaterialLibrary &library)
{
    using namespace ViewerSceneTreeImpl;
    const QVector4D defaultT(0, 1, 0, 0);
    const TLibraryMaterialDef defs[] = {
        {"Gravel_Light_Grey", 12000, tmmObjectLinear, {0, 1, 1, 0}, defaultT, {2.75f, 2.75f, 2.75f}, {}, 1.25f, 1.5f,
         true, tmModulate, tiaDefault, qRgb(150, 148, 142), 40, 0},
        {"Briks_Test", 0, tmmObjectLinear, {1, 0, 1, 0}, {0, 1, 0, 0}, {3, 4, 1}, {}, 1, 1, false, tmDecal, tiaOpaque,
         qRgb(160, 70, 50), 25, 8},
        {"Grass1", 0, tmmObjectLinear, {0, 0, 1, 0}, defaultT, {2, 2, 1}, {}, 1, 1, false, tmDecal,
         tiaInverseLuminance, qRgb(70, 130, 50), 35, 0},
        {"Stone_Wall_Medium", 0, tmmEyeLinear, {0, -1, 0, 0}, defaultT, {3, 3, 3}, {}, 1.15f, 1, false, tmDecal,
         tiaDefault, qRgb(128, 120, 110), 45, 16},
        {"Asphalt", 87000, tmmEyeLinear, {0, 1, 1, 1}, defaultT, {50, 50, 50}, {}, 1, 1, true, tmModulate, tiaDefault,
         qRgb(70, 70, 72), 20, 0},
        {"Gravel_Ties_test_S", 12000, tmmObjectLinear, {0, 0, 1, 0}, defaultT, {2, 2, 1}, {0, 0.5f, 0}, 1, 1, true,
         tmModulate, tiaDefault, qRgb(140, 136, 128), 40, 8},
        {"Gravel_Ties_test_C", 12000, tmmUser, {0, 0, 1, 0}, defaultT, {35, 2, 1}, {0, 0.75f, 0}, 1, 1, true,
         tmModulate, tiaDefault, qRgb(140, 136, 128), 40, 8},
    };
    int seed = 0;
    for (const TLibraryMaterialDef &def : defs) {
        TSceneMaterial *m = library.AddMaterial(QString::fromLatin1(def.Name));
        // Counted before the null check, so a material that could not be added does not change the
        // pictures of those after it.
        ++seed;
        if (!m)
            continue;
        // CreateScaledMaterials divides this value by the scale's own tag to size the texture; 0
        // means that the size is left alone.
        m->Tag = def.Tag;
        TSceneTexture &t = m->Texture;
        t.Disabled = false;
        t.MappingMode = def.Mapping;
        t.MappingSCoordinates = def.PlaneS;
        t.MappingTCoordinates = def.PlaneT;
        t.TextureScale = def.Scale;
        t.TextureOffset = def.Offset;
        t.ImageBrightness = def.Brightness;
        t.ImageGamma = def.Gamma;
        t.LinearMinification = def.LinearMinification;
        t.TextureMode = def.Mode;
        t.ImageAlpha = def.Alpha;
        t.SetImage(NoisePicture(def.Colour, def.Grain, def.Stripe, seed));
        // Modulate multiplies the texture by the lit material colour, so white keeps the picture's
        // own tones.
        if (def.Mode == tmModulate)
            m->Front.Diffuse = QVector4D(1, 1, 1, 1);
    }
}

void CreateScaledMaterials(const TSceneMaterialLibrary &library, TSceneMaterialLibrary &work, const QString &name,
                           const QList<double> &scales, double pixelsPerInch)
{
    const TSceneMaterial *source = library.Find(name);
    if (!source)
        return;
    int n = 0;
    for (double scale : scales) {
        // Skipped scales count as well, so the suffix is the position in the list: 87, 0 and 160
        // give the endings _1 and _3.
        ++n;
        const double tagValue = scale * 100;
        // The limit keeps the rounded value inside the 32-bit range, which ends at 2147483647.
        if (!std::isfinite(tagValue) || std::fabs(tagValue) > 2.0e9)
            continue;
        // Round to nearest of the single-precision value, halves to even.
        const int32_t tag = DRound(float(tagValue));
        // The tag is a divisor below.
        if (tag == 0)
            continue;
        TSceneMaterial *copy = work.AddMaterial(name + QLatin1Char('_') + QString::number(n));
        if (!copy)
            continue;
        // The assignment overwrites the name too, so the one the library gave is kept and put
        // back.
        const QString copyName = copy->Name;
        *copy = *source; // every property, brightness and gamma of the image included
        copy->Name = copyName;
        copy->Tag = tag;
        // For a source tag of 12000, scale 87 has tag 8700 and k is about 1.379 at 96 pixels per
        // inch, so a texture scale of 2.75 becomes about 1.99. Twice the pixel density doubles k.
        const double k = (double(source->Tag) / tag) * (pixelsPerInch / 96);
        if (name == BallastMaterialName) {
            copy->Texture.MappingSCoordinates = QVector4D(1, -1, 1, copy->Texture.MappingSCoordinates.w());
            copy->Texture.MappingTCoordinates = QVector4D(1, 1, -1, copy->Texture.MappingTCoordinates.w());
        }
        // k is 0 when the source has tag 0; its texture scale is then copied unchanged.
        if (k != 0 && std::isfinite(k))
            copy->Texture.TextureScale /= float(k);
    }
}

void BeforeRenderDetail(TSceneDetailVisibility &detail, TSceneObject &layoutRoot, const QVector3D &cameraPosition)
{
    detail.Update(layoutRoot, cameraPosition);
}

TPickFilter ViewerPickFilter(const TSceneObject &layoutRoot, bool sleepersShown)
{
    // The filter keeps the root's address, so it must not outlive that object. The sleeper setting
    // is copied, so a change needs a new filter.
    return [root = &layoutRoot, sleepersShown](const TSceneObject &object) {
        if (object.Parent() == root) {
            // Tested first, so such an object can be picked even without a tag.
            if (object.Hint.startsWith(QLatin1String("<LBD>")))
                return TPickRule::ForceVisible;
            // Without a tag, a direct child of the root leads to no piece or figure, so it is
            // passed over unless its hint contains "Cpl".
            if (!object.TagObject && !object.Hint.contains(QLatin1String("Cpl")))
                return TPickRule::Skip;
            return TPickRule::Default;
        }
        // Reached for objects that are not direct children of the root; sleepers there are ignored
        // while they are shown.
        if (sleepersShown && object.Hint == QLatin1String("Tie3D") && &object != root)
            return TPickRule::Skip;
        return TPickRule::Default;
    };
}

TRail *PickedPiece(const TSceneObject *picked)
{
    if (!picked)
        return nullptr;
    const TSceneObject *parent = picked->Parent();
    if (!parent || !(parent->Kind() == TSceneKind::DummyCube || parent->Kind() == TSceneKind::RevolutionSolid ||
                     parent->Kind() == TSceneKind::Cylinder))
        return nullptr;
    // A tag counts here when it is the piece itself, not a record pointing to one.
    const auto pieceOf = [](const TSceneObject *o) { return dynamic_cast<TRail *>(o->TagObject); };
    const auto turntableOf = [](const TSceneObject *o) { return dynamic_cast<TTurntableRail *>(o->TagObject); };
    // A turntable wins over other pieces, first on the picked object and then on its parent. For
    // the rest the parent comes first, so a part resolves to the piece that holds it.
    TRail *piece = turntableOf(picked) ? static_cast<TRail *>(turntableOf(picked))
                   : turntableOf(parent) ? static_cast<TRail *>(turntableOf(parent))
                   : pieceOf(parent)     ? pieceOf(parent)
                                         : pieceOf(picked);
    // Vehicle parts are pieces by type, but they are not reported as picked track.
    if (!piece || (piece->PropFlags & TRailProp::VehiclePart))
        return nullptr;
    return piece;
}
