#include "figures/baseboard.h"

#include <algorithm>

#include "platform/check.h"

void TBaseboard::Clear()
{
    Points.clear();
    Selected = 0;
    SelectedPoint = -1;
    ShowPoints = 0;
}

// Repeated neighbours (also the last point repeating the first) would give zero-length edges.
void TBaseboard::SetPoints(const TPoints &points)
{
    Points.clear();
    for (const TPoint &p : points) {
        if (Points.empty() || !(Points.back() == p))
            Points.push_back(p);
    }
    while (Points.size() > 1 && Points.back() == Points.front())
        Points.pop_back();
}

TPoint TBaseboard::GetPoint(int32_t index) const
{
    if (index < 0 || index >= PointCount())
        throw EKavroError(QStringLiteral("Range check error"));
    return Points[size_t(index)];
}

void TBaseboard::SelectPoint(int32_t index)
{
    SelectedPoint = (index >= 0 && index < PointCount()) ? index : -1;
}

void TBaseboard::GetBounds(double &minX, double &minY, double &maxX, double &maxY) const
{
    minX = minY = maxX = maxY = 0;
    for (size_t i = 0; i < Points.size(); ++i) {
        const TPoint &p = Points[i];
        if (i == 0) {
            minX = maxX = p.X;
            minY = maxY = p.Y;
        }
        minX = std::min(minX, double(p.X));
        minY = std::min(minY, double(p.Y));
        maxX = std::max(maxX, double(p.X));
        maxY = std::max(maxY, double(p.Y));
    }
}
