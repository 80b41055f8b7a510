/** @file rail_3d.cpp Shared parts of the straight and curved 3D builders: colours, roadbed profiles
 *  and material, sleeper colour. */
#include "track/rail_3d.h"

#include <algorithm>

#include "platform/check.h"
#include "foundation/settings_rec.h"
#include "foundation/text_routines.h"
#include "platform/scene3d/scene_object.h"
#include "platform/scene3d/scene_shapes.h"
#include "track/build_context_3d.h"

int32_t SleeperCount3D = 0;

TColor ParseColorName3D(const QString &text)
{
    try {
        return ParseColorName(text);
    } catch (const std::exception &) {
        return clNone;
    }
}

bool BothJointsAre(const TRail &piece, uint8_t structure)
{
    // The joint count is tested first so that a piece with one joint or none is never indexed past
    // its end; such a piece counts as neither bridge nor tunnel.
    return piece.JointCount() >= 2 && piece.Joints[0].Structure == structure &&
           piece.Joints[1].Structure == structure;
}

std::vector<const TRailAccessory *> RoadbedProfiles(const TRail &piece)
{
    // The pointers lead into the piece's own accessory group, so they hold only until that group
    // is changed. The list can come back empty, when the group has nothing but "<RB2D>" records
    // and the piece is not a bridge at both ends.
    std::vector<const TRailAccessory *> out;
    const int32_t group = piece.FindAccessoryGroup(QStringLiteral("<RB3D>"), false);
    // Returning here keeps a bridge without a group from getting nullptr twice.
    if (group < 0) {
        out.push_back(nullptr);
        return out;
    }
    for (const TRailAccessory &record : piece.GetAccessoryGroup(group)) {
        if (record.Kind != QLatin1String("<RB2D>"))
            out.push_back(&record);
    }
    // A bridge keeps its deck under whatever profiles the library adds.
    if (BothJointsAre(piece, 2))
        out.push_back(nullptr);
    return out;
}

void ApplyRoadbedMaterial(const TBuild3DContext &context, TSceneObjectMaterial &material, const TRail &piece,
                          const TRailAccessory *record)
{
    using namespace TRail3DColours;
    // Bridges and tunnels are settled first and return, so no library material is ever set on them
    // here, even if the record names a texture.
    if (BothJointsAre(piece, 2)) {
        material.Front.Diffuse = record ? WinColorToVector(ParseColorName3D(record->Colour3D)) : Grey70;
        return;
    }
    if (BothJointsAre(piece, 1)) {
        material.Front.Diffuse = Grey30;
        return;
    }
    if (!record) {
        // Without the scaled library the material keeps whatever it had on entry.
        if (context.ScaledMaterials) {
            material.MaterialLibrary = context.ScaledMaterials;
            material.LibMaterialName =
                FindScaledMaterial(*context.ScaledMaterials, QStringLiteral("Gravel_Light_Grey"), piece.Metrics.Scale);
        }
        return;
    }
    material.Front.Diffuse = WinColorToVector(ParseColorName3D(record->Colour3D));
    // The first character picks the library and mid(1) strips it: "$Brick" looks up "Brick" among
    // the fixed materials. A name with neither prefix leaves just the diffuse colour set above.
    const QString &texture = record->Texture.Name;
    if (texture.startsWith(QLatin1Char('$')) && context.FixedMaterials) {
        material.MaterialLibrary = context.FixedMaterials;
        material.LibMaterialName = texture.mid(1);
    } else if (texture.startsWith(QLatin1Char('%')) && context.ScaledMaterials) {
        material.MaterialLibrary = context.ScaledMaterials;
        material.LibMaterialName = FindScaledMaterial(*context.ScaledMaterials, texture.mid(1), piece.Metrics.Scale);
    }
}

TColor SleeperColour3D(TRail &piece)
{
    const int32_t group = piece.FindAccessoryGroup(QStringLiteral("<CSLP>"), false);
    if (group < 0)
        return -1;
    TRailAccessory &record = piece.GetAccessoryGroup(group).front();
    // The parsed colour is stored in the record, which is why the piece is not const; later calls
    // skip the parsing.
    if (record.FillColour == -1)
        record.FillColour = ParseColorName3D(record.FillColourText);
    return record.FillColour;
}

QVector4D SleeperDiffuse(const TRail &piece, TColor colour)
{
    if (colour != -1)
        return WinColorToVector(colour);
    return BothJointsAre(piece, 2) ? TRail3DColours::BridgeSleeper : TRail3DColours::WoodSleeper;
}

bool HasSleeperBoxes3D(const TRailMetrics &metrics)
{
    return metrics.SleeperHeight > 0 && metrics.SleeperDepth > 0;
}

int32_t ClaimSleepers3D(int32_t wanted)
{
    // A count of -5 gives 0 and 25000 gives 20000; the counter grows by the held value, not the
    // wanted one.
    const int32_t n = std::clamp(wanted, 0, MaxSleepers3D);
    SleeperCount3D += n;
    return n;
}

TSceneCube *AddSleeper3D(TSceneObject *holder, const TRailMetrics &metrics, const QVector4D &diffuse)
{
    auto *tie = holder->AddNewChild<TSceneCube>();
    tie->Hint = HintSleeper3D();
    // Sizes shrink by a hundred on the way into the scene: a metric of 15 becomes 0.15.
    tie->CubeHeight = float(metrics.SleeperHeight * 0.01);
    tie->CubeWidth = float(metrics.SleeperWidth * 0.01);
    tie->CubeDepth = float(metrics.SleeperDepth * 0.01);
    tie->Mat().Front.Diffuse = diffuse;
    tie->Parts = uint8_t(tie->Parts & ~cpBottom);
    // The box is created even when sleepers are switched off; the setting decides its visibility
    // alone.
    tie->Visible = Settings.ShowSleepers3D;
    return tie;
}

void ResetRail3D()
{
    SleeperCount3D = 0;
}
