// 2D drawing of flexible track: the sections draw themselves; the piece adds joint markers, section
// marks, tunnel portals, the unbent rest and the continuous look of an easement.
#include "track/flex_rail.h"

#include "platform/canvas.h"
#include "track/straight_rail.h"

void TFlexRail::Draw(TCanvas &canvas, int32_t drawFlags)
{
    for (const std::unique_ptr<TRail> &section : Sections)
        section->Draw(canvas, drawFlags);
    if (!Finished && Remainder)
        Remainder->Draw(canvas, drawFlags);
}
