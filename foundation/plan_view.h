#pragma once
/** @file plan_view.h The view one picture of the plan is drawn through (offsets, zoom, the visible plan
 *  rectangle, the roadbed brushes) and the draw context that carries it with the canvas. The screen,
 *  a print page, a picture export and a library preview each make their own; nothing reads a view
 *  from anywhere else. Also the fixed texts the piece drawings write. */
#include <cstdint>
#include <optional>

#include <QString>

#include "platform/types.h"

class QImage;
class TCanvas;

/** The two 32 × 32 roadbed brushes the main window makes at start; not owned, none until made. */
struct TBallastBrushes {
    const QImage *Noise = nullptr;        ///< grey noise: the ballast brush
    const QImage *CheckerNoise = nullptr; ///< checkerboard noise: the ballast brush inside tunnels
};

/** The drawing options one picture is drawn with: what the piece labels show and how, the route-mark
 *  colour, the units of drawn lengths and grades. Each picture carries its own, so a print, an export
 *  and the screen can differ; the drawing reads them only through its view. */
struct TDrawOptions {
    uint16_t LabelContent = 0;             ///< piece label: 0 name, 1 part number, 2 grade
    bool GradientsInPercent = true;        ///< grades in percent (else per mille)
    bool LabelsOverlappingAllowed = false; ///< a label may be longer than its piece
    bool VehicleLabels2D = false;          ///< rolling stock shows its name
    TColor RouteColor = clLime;            ///< colour of the turnout route marks
    bool UnitsMm = false;                  ///< drawn lengths and heights in millimetres (else inches)
    int32_t FontPercent = 100;             ///< piece-label text size, percent
    QString Font = QStringLiteral("Arial"); ///< font face of the piece labels
    bool HideTrackColorsAtPower = false;   ///< no track background colours while trains run

    /** Returns the options the program's settings give. */
    static TDrawOptions FromSettings();
    bool operator==(const TDrawOptions &) const = default;
};

/**
 * What one picture of the plan is drawn through. A plan point (x, y) in mm lies on the picture at
 * ((OffsetX + x) × Zoom, (OffsetY + y) × Zoom) pixels.
 */
struct TPlanView {
    int32_t OffsetX = 0;            ///< whole plan mm
    int32_t OffsetY = 0;            ///< whole plan mm
    double Zoom = 1.0;              ///< pixels per mm
    /** The part of the plan this picture shows, plan mm (right and bottom outside), which the piece
     *  labels are tested against. The painter sets it from the canvas's extent before the pieces are
     *  drawn, for the screen as for printing and export. A rectangle whose left lies right of its right
     *  lets every label through. */
    TRect VisiblePlan{0, 0, -1, 0};
    TBallastBrushes Brushes;        ///< roadbed brushes; none draws the ballast grey
    double LibrarySleeperWidth = 0; ///< the current library's sleeper width, mm: sizes a piece's start tick
    int32_t PixelsPerInch = 96;     ///< the main window's pixels per inch: sizes the figure handles
    /** Detail smaller than a pixel is left out or drawn as its band: sleepers closer than about two
     *  pixels become one band, rails closer than a pixel one line. The picture then differs from the
     *  full drawing in a small share of pixels and draws in a fraction of the time. */
    bool DetailRule = true;
    /** Plain track whose widest band is under a pixel and a half is drawn as its axis, a run of linked
     *  pieces as one line. Such a picture loses the tracks' sleeper and ballast greys and moves no ink
     *  more than two pixels; it is the same as the full drawing wherever the pieces are wider. The joint
     *  height labels are drawn alike with and without it, every one of them, a later label over an
     *  earlier. */
    bool CoarseRule = true;
    /** This picture's drawing options; none draws with the program's settings as they are now. */
    std::optional<TDrawOptions> Options;

    /** Returns the drawing options of this picture: its own, else the program's settings. */
    TDrawOptions DrawOptions() const { return Options ? *Options : TDrawOptions::FromSettings(); }
    /** Returns the picture column of plan X: round(single((OffsetX + x) × Zoom)), halves to even. */
    int32_t PlanToScreenX(double x) const;
    /** Returns the picture row of plan Y, likewise with OffsetY. */
    int32_t PlanToScreenY(double y) const;
    /** Returns the picture pixel of the plan point (x, y). */
    TPoint PlanToScreen(double x, double y) const { return TPoint{PlanToScreenX(x), PlanToScreenY(y)}; }
    /** Returns the picture pixel of a plan point. */
    TPoint PlanToScreen(const TCoord &p) const { return PlanToScreen(p.X, p.Y); }
    /** Returns the plan X (mm, unrounded) under a picture column. */
    double ScreenToPlanX(double x) const { return x / Zoom - OffsetX; }
    /** Returns the plan Y (mm, unrounded) under a picture row. */
    double ScreenToPlanY(double y) const { return y / Zoom - OffsetY; }
};

/** A canvas with the view to draw on it through and the drawing flags of this pass. The canvas and
 *  the view are the caller's and must outlive the context. */
struct TDrawContext {
    TCanvas &Canvas;       ///< where to draw
    const TPlanView &View; ///< how plan mm map to the canvas's pixels
    int32_t Flags = 0;     ///< drawing-flag bits of this pass

    /** Returns the same canvas and view with other flags. */
    TDrawContext WithFlags(int32_t flags) const { return TDrawContext{Canvas, View, flags}; }
};

/** The per-mille sign written after a grade in per mille ("‰"). */
inline const QString PerMilleSign = QString(QChar(0x2030));

/** The mark drawn in front of a cut piece's label: the scissors U+2702 in the label font (the font
 *  substitution falls back to DejaVu Sans, which has it). WingdingsIndent leaves room for it. */
inline const QString ScissorsMark = QString(QChar(0x2702));
