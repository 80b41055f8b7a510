/** @file flex_rail_3d.cpp 3D model of flexible track: the sections build their own models (sharing the
 *  piece's roadbed profile and markers); the piece adds supports and tunnel portals at its two joints. */
#include "track/flex_rail.h"

#include <utility>

#include "platform/check.h"
#include "track/supports_3d.h"

namespace FlexRail3DImpl {

// Lends the piece's accessory groups to a section for one build and takes them back on every exit, so
// the groups always have exactly one owner, also when the build throws.
class TLentAccessories {
public:
    TLentAccessories(TRail &piece, TRail &section, bool lend) : Piece(piece), Section(section), Lent(lend)
    {
        if (Lent)
            std::swap(Piece.Accessories, Section.Accessories);
    }
    ~TLentAccessories()
    {
        if (Lent)
            std::swap(Piece.Accessories, Section.Accessories);
    }
    TLentAccessories(const TLentAccessories &) = delete;
    TLentAccessories &operator=(const TLentAccessories &) = delete;

private:
    TRail &Piece;
    TRail &Section;
    bool Lent;
};

// A roadbed profile or other marker accessory ("<RB3D>"…) heads the first group: the sections build it
// along their own course.
bool SectionsShareAccessories(const TRail &piece)
{
    return !piece.Accessories.empty() && !piece.Accessories.front().empty() &&
           piece.Accessories.front().front().Kind.startsWith(QLatin1Char('<'));
}

// Supports at every joint whatever its height (the support kind decides), then the portals where a tunnel
// joint meets a piece outside the tunnel.
void BuildFlexEnds3D(const TBuild3DContext &context, TRail &piece, TSceneObject *parent, uint8_t supports)
{
    if (supports)
        for (const TJunctionPoint &joint : piece.Joints)
            BuildSupport3D(parent, joint, piece.Metrics.SleeperWidth * 1.75f, 5);
    for (int32_t i = 0; i < 2 && i < piece.JointCount(); ++i)
        if (NeedsTunnelPortal(piece, i))
            BuildTunnelPortal3D(context, parent, piece.Joints[size_t(i)]);
}

} // namespace FlexRail3DImpl

TSceneObject *TFlexRail::Build3D(const TBuild3DContext &context, TSceneObject *parent, uint8_t supports, int32_t ownerTag)
{
    using namespace FlexRail3DImpl;
    KAVRO_CHECK(parent, "flexible piece built without a parent object");
    if (Finished) {
        const bool share = SectionsShareAccessories(*this);
        for (const std::unique_ptr<TRail> &section : Sections) {
            const TLentAccessories lent(*this, *section, share);
            section->Build3D(context, parent, 0, -1);
        }
    }
    BuildFlexEnds3D(context, *this, parent, supports);
    return nullptr;
}

void TFlexRail::Build3DSections(const TBuild3DContext &context, TSceneObject *parent, uint8_t supports, std::vector<TSceneObject *> &objects,
                                int32_t ownerTag)
{
    using namespace FlexRail3DImpl;
    KAVRO_CHECK(parent, "flexible piece built without a parent object");
    objects.assign(Sections.size(), nullptr);
    if (Finished) {
        const bool share = SectionsShareAccessories(*this);
        for (size_t i = 0; i < Sections.size(); ++i) {
            const TLentAccessories lent(*this, *Sections[i], share);
            objects[i] = Sections[i]->Build3D(context, parent, 0, ownerTag);
            if (objects[i])
                objects[i]->TagObject = this;
        }
    }
    BuildFlexEnds3D(context, *this, parent, supports);
}
