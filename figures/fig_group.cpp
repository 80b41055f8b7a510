/*
 * Makes several figures act as one by passing each operation to the owned members and merging
 * their answers into one elevation, height, box, region list or text. Geometry is worked out from
 * the members on every call, whereas the common colour and transparency are stored:
 * TakeCommonValues sets them when the group is made and the setters replace them, so a change made
 * directly to a member does not reach them. Members may be groups themselves, so most calls
 * recurse.
 */
#include "figures/fig_group.h"

#include <algorithm>

#include "figures/figure_lines.h"
#include "foundation/geometry.h"
#include "platform/check.h"

TFigGroup::TFigGroup(const std::vector<const TFigure *> &figures)
{
    Members.reserve(figures.size());
    for (const TFigure *figure : figures) {
        KAVRO_CHECK(figure != nullptr, "a group made of no figure");
        Members.push_back(figure->CreateCopy());
    }
    TakeCommonValues();
}

std::unique_ptr<TFigGroup> TFigGroup::FromMembers(TFigures members)
{
    // Plain new is needed because make_unique cannot reach the private default constructor.
    std::unique_ptr<TFigGroup> group(new TFigGroup());
    for (const auto &m : members)
        KAVRO_CHECK(m != nullptr, "a group made of no figure");
    group->Members = std::move(members);
    group->TakeCommonValues();
    return group;
}

// Marks the members and takes their common colour and transparency; −1 where they differ.
void TFigGroup::TakeCommonValues()
{
    for (auto &m : Members)
        m->GroupMark = true;
    if (Members.empty())
        return;
    Color = Members.front()->Color;
    Transparency = Members.front()->Transparency;
    // Once set, −1 stays. For the colours 5, 7, 5 the second member sets −1, and the third differs
    // from −1 and sets it again.
    for (const auto &m : Members) {
        if (m->Color != Color)
            Color = -1;
        if (m->Transparency != Members.front()->Transparency)
            Transparency = -1;
    }
}

double TFigGroup::GetElevation() const
{
    if (Members.empty())
        return 0;
    double lowest = Members.front()->GetElevation();
    for (const auto &m : Members)
        lowest = std::min(lowest, m->GetElevation());
    return lowest;
}

double TFigGroup::GetHeight() const
{
    if (Members.empty())
        return 0;
    // The highest top and the lowest elevation may belong to different members: 0 with height 100
    // and 50 with height 80 give 130 − 0 = 130.
    double top = Members.front()->GetElevation() + Members.front()->GetHeight();
    for (const auto &m : Members)
        top = std::max(top, m->GetElevation() + m->GetHeight());
    return top - GetElevation();
}

void TFigGroup::SetElevation(float elevation)
{
    // Taken once before the loop, since raising members changes GetElevation. Members at 10 and 30
    // set to 25 shift by 15, to 25 and 45.
    const double shift = double(elevation) - GetElevation();
    for (auto &m : Members)
        m->SetElevation(float(m->GetElevation() + shift));
}

void TFigGroup::SetColor(TColor color)
{
    for (auto &m : Members)
        m->SetColor(color);
    Color = color;
}

void TFigGroup::SetTransparency(int32_t transparency)
{
    // The base call comes first because the members get the value it stored, not the raw argument.
    TFigure::SetTransparency(transparency);
    for (auto &m : Members)
        m->SetTransparency(Transparency);
}

void TFigGroup::SetHeight(float)
{
}

void TFigGroup::SetSelected(bool value)
{
    for (auto &m : Members)
        m->SetSelected(value);
    TFigure::SetSelected(value);
}

void TFigGroup::SetShowPoints(bool)
{
    ShowPoints = false;
}

TCoord TFigGroup::GetPoint(int32_t) const
{
    return TCoord{};
}

void TFigGroup::SetPoint(int32_t, const TCoord &)
{
}

TCoord TFigGroup::GetCenter() const
{
    double minX, minY, maxX, maxY;
    GetBounds(minX, minY, maxX, maxY);
    return TCoord{minX + (maxX - minX) / 2, minY + (maxY - minY) / 2};
}

void TFigGroup::SetLayer(int32_t layer)
{
    for (auto &m : Members)
        m->SetLayer(layer);
    TFigure::SetLayer(layer);
}

std::unique_ptr<TFigure> TFigGroup::CreateCopy() const
{
    std::vector<const TFigure *> members;
    members.reserve(Members.size());
    for (const auto &m : Members)
        members.push_back(m.get());
    auto copy = std::make_unique<TFigGroup>(members);
    copy->SetLayer(Layer);
    CopyCommonInto(*copy);
    return copy;
}

void TFigGroup::Draw(const TDrawContext &dc) const
{
    // Only direct members are sorted this way; a nested group makes its two passes inside its own
    // Draw.
    for (const auto &m : Members)
        if (m->FigureClass() != TFigureClass::Text2D)
            m->Draw(dc);
    for (const auto &m : Members)
        if (m->FigureClass() == TFigureClass::Text2D)
            m->Draw(dc);
}

void TFigGroup::DrawHandles(const TDrawContext &, int32_t) const
{
}

void TFigGroup::Build3D(const TBuild3DContext &context, TSceneObject *parent) const
{
    for (const auto &m : Members)
        m->Build3D(context, parent);
}

void TFigGroup::Move(float dx, float dy)
{
    for (auto &m : Members)
        m->Move(dx, dy);
}

void TFigGroup::Rotate(float angle)
{
    if (angle == 0)
        return;
    // Fixed before the loop: each turned member changes the box, and a centre read afresh would
    // pull the members apart.
    const TCoord centre = GetCenter();
    for (auto &m : Members)
        m->RotateAround(centre, angle);
}

void TFigGroup::RotateAround(const TCoord &centre, float angle)
{
    if (angle == 0)
        return;
    const TCoord g = GetCenter();
    TCoord moved = g;
    // If the direction falls outside ±360, moved stays equal to g, so the group is only turned
    // about its own centre.
    const double d = DirectionAngle(centre, g);
    if (d > -360 && d < 360)
        moved = PolarPoint(centre.X, centre.Y, CoordDistance(centre, g), double((long double)(d + angle) * DegToRadFactor));
    Move(float(moved.X - g.X), float(moved.Y - g.Y));
    Rotate(angle);
}

bool TFigGroup::CanMirror() const
{
    return std::all_of(Members.begin(), Members.end(), [](const auto &m) { return m->CanMirror(); });
}

void TFigGroup::Mirror(bool flipX, double axis)
{
    // Tested for all members before the first is touched, so a group is never left half mirrored.
    if (!CanMirror())
        return;
    for (auto &m : Members)
        m->Mirror(flipX, axis);
}

void TFigGroup::GetBounds(double &minX, double &minY, double &maxX, double &maxY) const
{
    minX = minY = maxX = maxY = 0;
    // The first box replaces the zeros instead of being merged with them; otherwise a lone member
    // from 100 to 200 would give 0 to 200.
    bool first = true;
    for (const auto &m : Members) {
        double x1, y1, x2, y2;
        m->GetBounds(x1, y1, x2, y2);
        if (first) {
            minX = x1;
            minY = y1;
            maxX = x2;
            maxY = y2;
            first = false;
            continue;
        }
        minX = std::min(minX, x1);
        minY = std::min(minY, y1);
        maxX = std::max(maxX, x2);
        maxY = std::max(maxY, y2);
    }
}

void TFigGroup::GetScreenRegion(const TPlanView *toScreen, TRegions &regions) const
{
    regions.clear();
    for (const auto &m : Members) {
        // Each member gets a fresh list because GetScreenRegion may clear what it is given, as
        // this one does; passing regions itself would lose earlier polygons.
        TRegions own;
        m->GetScreenRegion(toScreen, own);
        regions.insert(regions.end(), std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()));
    }
}

void TFigGroup::GetTerrainRegion(TRegions &regions, float margin) const
{
    regions.clear();
    const double base = GetElevation();
    for (const auto &m : Members) {
        // The comparison is exact: of members at 0, 0 and 30 the last adds nothing, nor would one
        // at 0.001. A nested group is judged by its own lowest member.
        if (m->GetElevation() != base || m->FigureClass() == TFigureClass::Roof)
            continue;
        TRegions own;
        m->GetTerrainRegion(own, margin);
        regions.insert(regions.end(), std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()));
    }
}

int32_t TFigGroup::PointCount() const
{
    return 0;
}

int32_t TFigGroup::MemorySize() const
{
    // Summed in 64 bits and capped at the end, so a large group cannot wrap to a negative size.
    int64_t size = TFigure::MemorySize();
    for (const auto &m : Members)
        size += m->MemorySize();
    return int32_t(std::min<int64_t>(size, INT32_MAX));
}

QString TFigGroup::SaveToStream(int32_t indent, TPlanWriteState &state) const
{
    const QChar bar = QLatin1Char('|');
    // The four bars leave three empty fields before the count, which covers direct members only; a
    // nested group counts as one and writes its own line.
    QString text = FigureIndent(indent) + QStringLiteral("TFigGroup||||") + QString::number(Count()) + bar +
                   FigureFlag(Grounded) + bar + FigureFlag(GroundInside) + bar + FigureFlag(GroundShapeTerrain) +
                   FigureLineEnd;
    for (const auto &m : Members)
        text += m->SaveToStream(indent + 2, state);
    return text;
}

const TFigure &TFigGroup::GetChild(int32_t index) const
{
    // Tested before the cast to size_t, which would turn −1 into a huge index.
    if (index < 0 || index >= Count())
        throw EKavroError(QStringLiteral("Range check error"));
    return *Members[size_t(index)];
}

int32_t TFigGroup::LeafCount() const
{
    int32_t count = 0;
    // Two plain figures and a nested group of three give 5 here, while Count gives 3.
    for (const auto &m : Members)
        count += m->IsGroup() ? m->LeafCount() : 1;
    return count;
}

bool TFigGroup::SameAs(const TFigure &other) const
{
    if (!SameFigure(other))
        return false;
    const auto &o = static_cast<const TFigGroup &>(other);
    if (Members.size() != o.Members.size())
        return false;
    // Members are compared pairwise by position, so the same figures in another order do not
    // match.
    for (size_t i = 0; i < Members.size(); ++i)
        if (!Members[i]->SameAs(*o.Members[i]))
            return false;
    return true;
}
