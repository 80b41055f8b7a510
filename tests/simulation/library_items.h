#pragma once
/** @file library_items.h Records of rolling-stock library items as the tests build them: full size
 *  (scale 1) unless given, in the shapes the vehicle builder reads. */
#include <QString>

#include "track/rail_accessory.h"

namespace StockTest {

/** A record of a library item, at full size (scale 1) unless given. */
inline TRailAccessory ItemRecord(const QString &name, uint8_t shape, TCoords points, double scale = 1)
{
    TRailAccessory r;
    InitRailAccessory(r);
    r.Name = name;
    r.Enabled = 1;
    r.Colour2D = clBlack;
    r.FillColour = clWhite;
    r.Shape = shape;
    r.Points = std::move(points);
    r.Scale = scale;
    return r;
}

/** A full-size outline, 3 m wide and `length` long. */
inline TRailAccessory ItemOutline(const QString &name, double length = 14000)
{
    return ItemRecord(name, asPolygon, {{-1500, 0}, {0, -length}, {3000, 0}, {0, length}});
}

} // namespace StockTest
