#pragma once
/** @file figure_test_support.h Shared pieces of the figure tests: a view, lines written and read back,
 *  the 3D build context, mesh points in scene coordinates, and comparisons of plan points. */
#include <memory>
#include <vector>

#include <QStringList>
#include <QVector3D>
#include <gtest/gtest.h>

#include "figures/figure.h"
#include "foundation/geometry.h"
#include "platform/check.h"
#include "layout/figure_records_reader.h"
#include "platform/scene3d/scene_object.h"
#include "tests/track/build_context_test.h"
#include "track/rail_file_lines.h"

namespace FigureTest {

/** Expects two plan points to agree within `tolerance` mm. */
inline void ExpectPoint(const TCoord &actual, const TCoord &expected, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.X, expected.X, tolerance);
    EXPECT_NEAR(actual.Y, expected.Y, tolerance);
}

/** Returns the figure's record lines (without line ends), written at the indent. */
inline QStringList LinesOf(const TFigure &figure, int32_t indent = 0)
{
    TPlanWriteState state;
    QStringList lines = figure.SaveToStream(indent, state).split(QStringLiteral("\r\n"));
    EXPECT_TRUE(lines.last().isEmpty()) << "the last line ends with CR LF";
    lines.removeLast();
    return lines;
}

/** Returns the figure the reader makes of the lines; fails the test when it refuses them. */
inline std::unique_ptr<TFigure> ReadLines(const QStringList &lines)
{
    TFigureRecordResult read = ReadFigureRecord(lines, TFigureRecordOptions{});
    EXPECT_NE(read.Figure, nullptr) << lines.join(QLatin1Char('\n')).toStdString();
    return std::move(read.Figure);
}

/** Returns the figure written and read back. */
inline std::unique_ptr<TFigure> ReadBack(const TFigure &figure)
{
    return ReadLines(LinesOf(figure));
}

/** Returns the mesh vertices of a scene object in the root's frame. */
inline std::vector<QVector3D> SceneVertices(const TSceneObject &object)
{
    TMeshData mesh;
    object.BuildMesh(mesh);
    const QMatrix4x4 matrix = object.AbsoluteMatrix();
    std::vector<QVector3D> points;
    for (const QVector3D &p : mesh.Positions)
        points.push_back(matrix.map(p));
    return points;
}

/** Returns the box around an object's mesh in the root's frame. */
inline TSceneBounds SceneBox(const TSceneObject &object)
{
    TSceneBounds box;
    for (const QVector3D &p : SceneVertices(object))
        box.Include(p);
    return box;
}

/** Expects a scene point to agree with the plan point (x, y) at height z, mm (scene units are 0.01 mm). */
inline void ExpectScenePoint(const QVector3D &p, double x, double y, double z, double tolerance = 1e-4)
{
    EXPECT_NEAR(p.x(), x * 0.01, tolerance);
    EXPECT_NEAR(p.y(), z * 0.01, tolerance);
    EXPECT_NEAR(p.z(), y * 0.01, tolerance);
}

} // namespace FigureTest
