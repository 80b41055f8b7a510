#pragma once
/** @file figure_interface.h The least of a scenery figure that the figure-order routines need; TFigure
 *  implements it. */
#include <cstdint>
#include <memory>

/** Which figure classes the figure-order routines tell apart. */
enum class TFigureClass : uint8_t {
    Other,     ///< any other figure
    Text2D,    ///< a text label, TFigText2D
    Accessory, ///< an accessory figure, TFigAcc
    Roof,      ///< a roof, TRoof: a group leaves it out of its terrain region
};

/** A scenery figure of the plan as the figure-order routines see it. */
class TFigureInterface {
public:
    virtual ~TFigureInterface() = default;

    bool Selected = false; ///< the figure is part of the selection

    /** Returns the height of the figure's base above the baseboard, mm. */
    virtual double GetElevation() const = 0;
    /** Returns the figure's own height, mm; an accessory figure answers 999. */
    virtual double GetHeight() const = 0;
    /** Selects or deselects the figure (with whatever it holds). */
    virtual void SetSelected(bool selected) = 0;
    /** Returns a deep copy of the figure; the caller owns it. TFigure gives the same operation with its
     *  own return type, so that the figure kinds implement one CreateCopy only. */
    std::unique_ptr<TFigureInterface> CreateCopy() const { return NewCopy(); }
    /** Returns the class of the figure, for the classes the order routines tell apart. */
    virtual TFigureClass FigureClass() const = 0;

protected:
    /** Makes the copy CreateCopy hands out: a new figure of the same kind. */
    virtual std::unique_ptr<TFigureInterface> NewCopy() const = 0;
};
