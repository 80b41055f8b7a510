#pragma once
/** @file library_previews.h The small pictures of library parts: a track piece and an accessory group
 *  drawn into a picture through a view of their own, with the part's name or number under it. */
#include <cstdint>

#include <QImage>
#include <QString>

#include "track/rail.h"
#include "track/rail_accessory.h"

class TCanvas;

/** The screen facts a preview's lettering follows. */
struct TPreviewStyle {
    int32_t PixelsPerInch = 96;  ///< of the screen the palette is shown on
    QString FontName = QStringLiteral("Arial"); ///< the main window's font with the Japanese interface, else "Arial"
    double LibrarySleeperWidth = 0; ///< the current library's sleeper width (a piece's start tick), mm
};

/** Drawing flags of an accessory preview: only the accessories show. */
inline constexpr int32_t AccessoryPreviewFlags = 207;

/** Returns the point size of a preview's lettering for a picture width (the piece preview adds 1). */
int32_t PreviewFontSize(int32_t width, int32_t pixelsPerInch);

/**
 * Draws a library piece into the picture at `zoom` pixels per mm, laid across it from the left: curves
 * turned so that their arc lies level, turnouts moved up or down by class, flexible pieces shown as one
 * straight of their length; with `label`, the piece's name (or part number when the buttons show
 * numbers) is written centred at the bottom. The piece is placed for the drawing and put back where it
 * was; nothing else changes.
 */
void DrawPreview(TRail &piece, QImage &picture, int32_t drawFlags, bool label, double zoom,
                 const TPreviewStyle &style = {});
/** The same on a canvas of the given size (tests draw on the recording canvas). */
void DrawPreview(TRail &piece, TCanvas &canvas, int32_t width, int32_t height, int32_t drawFlags, bool label,
                 double zoom, const TPreviewStyle &style = {});

/**
 * Draws an accessory group into the picture at `zoom`: on a zero-length holder at the picture's centre
 * (moved `offset` mm along the holder, or by the group's preview offsets when `offset` is 0) turned to
 * `angle` degrees, the records positioned relative to the first one; with `caption`, the group's name
 * centred at the bottom, one line per tab-separated part, the last line lowest.
 */
void DrawAccessoryPreview(const TRailAccessories &group, QImage &picture, bool caption, double offset, double angle,
                          double zoom, const TPreviewStyle &style = {});
/** The same on a canvas of the given size. */
void DrawAccessoryPreview(const TRailAccessories &group, TCanvas &canvas, int32_t width, int32_t height, bool caption,
                          double offset, double angle, double zoom, const TPreviewStyle &style = {});
