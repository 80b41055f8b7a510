#include "figures/figure.h"

#include <typeinfo>

#include "platform/check.h"

TFigureGroupMaker MakeFigureGroup;

void TFigure::SetSelected(bool value)
{
    Selected = value;
    if (!value) {
        ActivePoint = -1;
        ShowPoints = false;
    }
}

void TFigure::SetShowPoints(bool value) { ShowPoints = value; }
void TFigure::SetGroundInside(bool value) { GroundInside = value; }
void TFigure::SetGrounded(bool value) { Grounded = value; }
void TFigure::SetLayer(int32_t layer) { Layer = layer; }

bool TFigure::SameFigure(const TFigure &other) const
{
    return typeid(*this) == typeid(other) && Layer == other.Layer && Selected == other.Selected &&
           Grounded == other.Grounded && GroundInside == other.GroundInside;
}

const TFigure &TFigure::GetChild(int32_t) const
{
    KAVRO_CHECK(false, "GetChild of a figure that is not a group");
    return *this;
}
