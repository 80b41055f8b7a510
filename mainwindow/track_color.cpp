/*
 * Describes, draws the place of and applies the track colour. Reading and painting both walk the
 * plan's pieces by their selected flag; changes go through a TPlanEdit, so that one commit covers
 * the whole selection.
 */
#include "mainwindow/track_color.h"

#include "foundation/numbers.h"
#include "foundation/translation.h"
#include "layout/plan_edit.h"
#include "layout/railway.h"
#include "track/rail.h"

QString TrackColorHint(TColor color)
{
    QString inner;
    if (color == clNone) {
        inner = Translate(QStringLiteral("$NoColor"));
    } else {
        // The window-system colour keeps red in its lowest byte; the hint reads red, green, blue.
        const auto value = uint32_t(color);
        // For the value 0xFF8040 the lowest byte comes first, giving "4080FF". Padding to two
        // digits keeps the length at six.
        inner = QStringLiteral("%1%2%3")
                    .arg(value & 0xFF, 2, 16, QLatin1Char('0'))
                    .arg((value >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
                    .arg((value >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
                    .toUpper();
    }
    return Translate(QStringLiteral("$TrackColor")) + QStringLiteral(" (") + inner + QLatin1Char(')');
}

QRect TrackColorSwatchRect(int ppi, int glyphWidth, int glyphHeight)
{
    int left = 0, top = 11, right = 17, bottom = 16;
    if (ppi >= 106) {
        const double h = glyphHeight;
        left = 4;
        // A 24 by 24 glyph gives top 15, right 21 and bottom 22.
        top = DRound(h / 2) + 3;
        right = glyphWidth - 3;
        bottom = DRound(h / 2 + h / 4) + 4;
    }
    // QRect includes its second corner, hence the 1 taken off.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

bool ApplyTrackColor(TRailway &plan, TColor color)
{
    bool any = false;
    TPlanEdit edit(plan);
    for (int32_t i = 0; i < plan.RailCount(); ++i) {
        if (!plan.ReadRail(i).Selected)
            continue;
        edit.Rail(i)->SetColor(color);
        any = true;
    }
    // Without a selected piece nothing is committed.
    if (any)
        edit.Commit(QStringLiteral("Track colour"));
    return any;
}

TSelectionColor SelectedPiecesColor(const TRailway &plan)
{
    TSelectionColor result;
    for (int32_t i = 0; i < plan.RailCount(); ++i) {
        const TRail &piece = plan.ReadRail(i);
        if (!piece.Selected)
            continue;
        if (!result.AnySelected) {
            result.AnySelected = true;
            result.Color = piece.Color;
        } else if (result.Color && *result.Color != piece.Color) {
            // One differing piece settles it: AnySelected stays true and the empty colour means
            // mixed.
            result.Color.reset();
            break;
        }
    }
    return result;
}
