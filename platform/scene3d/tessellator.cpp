/** @file tessellator.cpp Planar outline triangulation on the GLU tessellator. */
#include "platform/scene3d/tessellator.h"

#include <array>
#include <cmath>
#include <cstring>
#include <deque>

#include <GL/glu.h>

namespace TessellatorImpl {

// State shared with the GLU callbacks of one tessellation. Corners live in a deque so that the
// pointers handed to GLU stay valid while new crossing corners are appended.
struct TTessState {
    std::deque<std::array<GLdouble, 3>> Corners;
    std::vector<const std::array<GLdouble, 3> *> Pending;
    std::vector<QPointF> Triangles;
    bool Failed = false;
};

void GLAPIENTRY OnBegin(GLenum, void *) {}

void GLAPIENTRY OnEdgeFlag(GLboolean, void *)
{
    // Having an edge-flag callback makes GLU emit separate triangles only (no fans or strips).
}

void GLAPIENTRY OnVertex(void *vertex, void *data)
{
    auto *state = static_cast<TTessState *>(data);
    state->Pending.push_back(static_cast<const std::array<GLdouble, 3> *>(vertex));
    if (state->Pending.size() == 3) {
        QPointF p[3];
        for (int i = 0; i < 3; ++i)
            p[i] = QPointF((*state->Pending[std::size_t(i)])[0], (*state->Pending[std::size_t(i)])[1]);
        state->Pending.clear();
        const double cross = (p[1].x() - p[0].x()) * (p[2].y() - p[0].y()) -
                             (p[1].y() - p[0].y()) * (p[2].x() - p[0].x());
        if (cross == 0)
            return;
        state->Triangles.push_back(p[0]);
        // GLU's output orientation is not guaranteed: turn each triangle counter-clockwise.
        state->Triangles.push_back(cross > 0 ? p[1] : p[2]);
        state->Triangles.push_back(cross > 0 ? p[2] : p[1]);
    }
}

void GLAPIENTRY OnEnd(void *data)
{
    static_cast<TTessState *>(data)->Pending.clear();
}

void GLAPIENTRY OnCombine(GLdouble coords[3], void *[4], GLfloat[4], void **out, void *data)
{
    auto *state = static_cast<TTessState *>(data);
    state->Corners.push_back({coords[0], coords[1], coords[2]});
    *out = state->Corners.back().data();
}

void GLAPIENTRY OnError(GLenum, void *data)
{
    static_cast<TTessState *>(data)->Failed = true;
}

template <class F>
_GLUfuncptr Callback(F *function)
{
    return reinterpret_cast<_GLUfuncptr>(function);
}

// Outlines come in runs of the same one (the caps of the rails of every curve of a plan): each thread
// keeps its last cleaned outline with its triangles and hands them out again for the same corners.
struct TLastTessellation {
    std::vector<TContour2D> Contours;
    std::vector<QPointF> Triangles;
};
thread_local TLastTessellation LastTessellation;

// Compares bit for bit: the triangles of one outline are those of no other, not even of a corner at −0.
static_assert(sizeof(QPointF) == 2 * sizeof(double), "corners compare as their two coordinates");
bool SameCorners(const std::vector<TContour2D> &a, const std::vector<TContour2D> &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].size() != b[i].size() ||
            std::memcmp(a[i].data(), b[i].data(), a[i].size() * sizeof(QPointF)) != 0)
            return false;
    return true;
}

} // namespace TessellatorImpl

TContour2D CleanContour(const TContour2D &contour)
{
    TContour2D result;
    result.reserve(contour.size());
    for (const QPointF &p : contour) {
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            continue;
        if (!result.empty() && result.back() == p)
            continue;
        result.push_back(p);
    }
    while (result.size() > 1 && result.back() == result.front())
        result.pop_back();
    return result;
}

double ContourArea(const TContour2D &contour)
{
    double twice = 0;
    const std::size_t n = contour.size();
    for (std::size_t i = 0; i < n; ++i) {
        const QPointF &a = contour[i];
        const QPointF &b = contour[(i + 1) % n];
        twice += a.x() * b.y() - b.x() * a.y();
    }
    return twice / 2;
}

bool ContourContains(const TContour2D &contour, const QPointF &p)
{
    bool inside = false;
    const std::size_t n = contour.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const QPointF &a = contour[i];
        const QPointF &b = contour[j];
        if ((a.y() > p.y()) != (b.y() > p.y()) &&
            p.x() < (b.x() - a.x()) * (p.y() - a.y()) / (b.y() - a.y()) + a.x())
            inside = !inside;
    }
    return inside;
}

std::vector<QPointF> TessellateContours(const std::vector<TContour2D> &contours)
{
    using namespace TessellatorImpl;
    TTessState state;
    std::vector<TContour2D> cleaned;
    for (const TContour2D &contour : contours) {
        TContour2D c = CleanContour(contour);
        if (c.size() >= 3)
            cleaned.push_back(std::move(c));
    }
    if (cleaned.empty())
        return {};
    if (SameCorners(cleaned, LastTessellation.Contours))
        return LastTessellation.Triangles;

    GLUtesselator *tess = gluNewTess();
    if (!tess)
        return {};
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
    gluTessNormal(tess, 0, 0, 1);
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, Callback(&OnBegin));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, Callback(&OnEdgeFlag));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, Callback(&OnVertex));
    gluTessCallback(tess, GLU_TESS_END_DATA, Callback(&OnEnd));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, Callback(&OnCombine));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, Callback(&OnError));

    gluTessBeginPolygon(tess, &state);
    for (const TContour2D &contour : cleaned) {
        gluTessBeginContour(tess);
        for (const QPointF &p : contour) {
            state.Corners.push_back({p.x(), p.y(), 0});
            gluTessVertex(tess, state.Corners.back().data(), state.Corners.back().data());
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
    if (state.Failed)
        state.Triangles.clear();
    LastTessellation.Contours = std::move(cleaned);
    LastTessellation.Triangles = state.Triangles;
    return std::move(state.Triangles);
}
