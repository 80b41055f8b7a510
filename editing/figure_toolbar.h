#pragma once
/** @file figure_toolbar.h The figure tool bar's model: the seven tool buttons of the figures
 *  pseudo-library laid out for a panel width and screen resolution, what choosing a tool does to the
 *  editor and the window, and the one-line description of a figure the status bar shows. */
#include <cstdint>
#include <vector>

#include <QString>

class TEditor;
class TEditorHost;
class TFigure;

/** One tool button of the figure tool bar. */
struct TFigureToolButton {
    uint8_t Tool = 0;        ///< tool number 0 to 6 (the button's tag)
    QString Caption;         ///< translated caption
    int32_t Top = 0;         ///< pixels in the part-button panel
    int32_t Width = 0;       ///< the library panel's width
    int32_t Height = 0;      ///< round(PPI × 0.46875)
    int32_t FontSize = 0;    ///< points, at most 14
    bool GlyphAbove = false; ///< narrow buttons put the glyph above the caption
    int32_t Spacing = -1;    ///< glyph-to-caption spacing; −1 the default
    int32_t GroupIndex = 1;  ///< 1: the radio group of the drawing tools; 0: the roof button
};

/** Returns the seven buttons, cursor first, for a panel `width` pixels wide at `ppi` pixels per inch. */
std::vector<TFigureToolButton> FigureToolButtons(int32_t ppi, int32_t width);

/** What choosing a tool leaves for the window to do. */
struct TFigureToolClick {
    uint8_t Tool = 0;                   ///< the tool that stays chosen (the roof falls back to the cursor)
    QString Status;                     ///< the message panel's text (empty clears it)
    bool RoofNeedsRect = false;         ///< show "$RectangleFigNeeded": no single plain box is selected
    bool ShowRoofChooser = false;       ///< open the roof chooser beside the roof button
};

/** Chooses figure tool `tool` (0 cursor … 5 ramp, 6 roof): the measuring tape goes off, the editor takes
 *  the tool, a drawing tool disables the menu (leaving the cancel text) and the tool panels and hides the
 *  tool windows, the cursor gives them back. The roof needs a single selected plain box; without one the cursor is chosen
 *  again. */
TFigureToolClick FigureToolButtonClick(TEditor &editor, TEditorHost &host, uint8_t tool);

/** Returns the status-bar description of a figure: its kind, its sizes, elevation (VP) and height (H)
 *  in display units; with a layer caption (the layers window is shown) the layer it is on follows. */
QString FigureDescription(const TFigure &figure, const QString &layerCaption = QString());
