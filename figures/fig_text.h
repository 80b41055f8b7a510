#pragma once
/** @file fig_text.h The text label figure TFigText2D: one line of text in a font, a size in plan
 *  millimetres, a colour and a direction, centred on a point. It has no handles and no 3D body; its
 *  text box is measured on a canvas, so that the screen, a printer and an export measure on their own
 *  device. */
#include <cstdint>
#include <memory>

#include <QString>

#include "figures/figure.h"

/** A label's font size (plan mm) lies in 1 … MaxLabelFontSize; a file naming another is damaged. */
constexpr int32_t MaxLabelFontSize = 1000;

/** The measured text box of a label: w × h plan mm (the pixels of its font at zoom 1). */
struct TLabelBox {
    double W = 0; ///< width of the text, mm
    double H = 0; ///< height of the string "0", mm
};

/**
 * A text label. X, Y is the centre of the text box; the box is turned by Angle about it. The text is
 * measured with the label's font at a character height of FontSize pixels on MeasureCanvas (or, while
 * none is set, on a canvas of the figure module's own, which measures as the screen does); drawing
 * measures on the canvas it draws on, so a printer or an export lays the label out with its own measure
 * and a print job hands the labels nothing.
 */
class TFigText2D : public TFigure {
public:
    /** Makes a label: defaults, black, angle 0, elevation 0.
     *  @param canvas the measuring canvas (not owned; none: the module's own) */
    TFigText2D(TCanvas *canvas, double x, double y, const QString &text, const QString &fontName, int32_t fontSize);

    QString Text;                    ///< the label text, one line
    QString FontName;                ///< the font's face name as asked for (substituted when measured)
    int32_t FontSize = 0;            ///< character height, plan mm (pixels at zoom 1)
    double Angle = 0;                ///< direction of the text line, degrees, clockwise on the screen
    TCanvas *MeasureCanvas = nullptr;///< where the text is measured; not owned
    double X = 0;                    ///< centre of the text box, plan mm
    double Y = 0;                    ///< centre of the text box, plan mm
    double Z = 0;                    ///< elevation; kept, copied and written only

    /** Sets FontSize; nothing is redrawn. */
    void SetFontSize(int32_t size) { FontSize = size; }
    /** Sets FontName; nothing is redrawn. */
    void SetFontName(const QString &name) { FontName = name; }
    /** Returns the top-left corner of the text box, plan mm; `unturned`: of the box as if Angle were 0. */
    TCoord TextTopLeft(bool unturned) const;
    /** Returns the text box measured on the measuring canvas. */
    TLabelBox MeasureBox() const;
    /** Returns the text box measured on `canvas` (its font is given back). */
    TLabelBox MeasureBoxOn(TCanvas &canvas) const;
    /** Returns the corners TL, TR, BR, BL of a box of that size about the centre, turned by Angle. */
    TCoords BoxCorners(const TLabelBox &box) const;

    double GetElevation() const override;                                               // 6
    /** Returns 0: a label has no height. */
    double GetHeight() const override { return 0; }                                     // 7
    void SetElevation(float elevation) override;                                        // 8
    /** Does nothing: a label has no height. */
    void SetHeight(float) override {}                                                   // 11
    TCoord GetCenter() const override { return TCoord{X, Y}; }                          // 17
    /** Returns a copy at the same place and angle, measured on the same canvas. */
    std::unique_ptr<TFigure> CreateCopy() const override;                               // 21
    /** Draws the turned text (a grey dash-dot line while the zoomed font is 2 pixels high or less) and,
     *  when selected, its box with the caller's pen. */
    void Draw(const TDrawContext &dc) const override;                                   // 23
    /** Draws nothing: a label has no handles. */
    void DrawHandles(const TDrawContext &, int32_t) const override {}                   // 24
    /** Builds nothing: a label has no 3D body. */
    void Build3D(const TBuild3DContext &, TSceneObject *) const override {}             // 25
    void Move(float dx, float dy) override;                                             // 26
    /** Turns the text by `angle` degrees (kept in [0, 360)); 0 does nothing. */
    void Rotate(float angle) override;                                                  // 27
    void RotateAround(const TCoord &centre, float angle) override;                      // 28
    bool CanMirror() const override { return true; }                                    // 29
    /** Mirrors the centre; the angle becomes 360 − Angle (not reduced), so the text stays readable. */
    void Mirror(bool flipX, double axis) override;                                      // 30
    void GetBounds(double &minX, double &minY, double &maxX, double &maxY) const override; // 31
    /** Gives the text box as one polygon TL, TR, BR, BL. */
    void GetScreenRegion(const TPlanView *toScreen, TRegions &regions) const override;  // 32
    /** Gives none: a label shapes no terrain. */
    void GetTerrainRegion(TRegions &regions, float) const override { regions.clear(); } // 33
    int32_t MemorySize() const override;                                                // 36
    /** Returns the label line and the text line ("0=" and the text, two blanks deeper). */
    QString SaveToStream(int32_t indent, TPlanWriteState &state) const override;       // 37

    TFigureClass FigureClass() const override { return TFigureClass::Text2D; }
    bool SameAs(const TFigure &other) const override;

protected:
    int32_t InstanceSize() const override { return int32_t(sizeof(TFigText2D)); }
};

/** Returns the text with every line break (CR LF, CR, LF, the Unicode line and paragraph separators)
 *  made one blank: a label's text is one line of the plan file. */
QString LabelLineText(const QString &text);
/** Returns the family a label's font name is measured and drawn in: the name itself when it or its
 *  substitute is installed, else "Arial" (whose substitute is installed), so a label is never drawn
 *  in no font. */
QString LabelFontName(const QString &fontName);
