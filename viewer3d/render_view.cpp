/** @file render_view.cpp Camera matrices and pick rays of the 3D view. */
#include "viewer3d/render_view.h"

#include <QVector4D>

QMatrix4x4 TRenderCamera::ViewMatrix() const
{
    QMatrix4x4 matrix;
    matrix.lookAt(Position, Target, Up);
    return matrix;
}

QMatrix4x4 TRenderCamera::ProjectionMatrix(float aspect) const
{
    QMatrix4x4 matrix;
    matrix.perspective(FieldOfView, aspect > 0 ? aspect : 1.0f, NearPlane, FarPlane);
    return matrix;
}

TPickRay PickRayAt(const QMatrix4x4 &view, const QMatrix4x4 &projection, const QSize &size,
                   const QPointF &point)
{
    TPickRay ray;
    if (size.width() <= 0 || size.height() <= 0)
        return ray;
    bool invertible = false;
    const QMatrix4x4 inverse = (projection * view).inverted(&invertible);
    if (!invertible)
        return ray;
    // Normalised device coordinates: x and y in −1..1 with y up, z −1 on the near plane and 1 on
    // the far plane.
    const float x = float(2 * point.x() / size.width() - 1);
    const float y = float(1 - 2 * point.y() / size.height());
    const QVector4D nearPoint = inverse * QVector4D(x, y, -1, 1);
    const QVector4D farPoint = inverse * QVector4D(x, y, 1, 1);
    if (nearPoint.w() == 0 || farPoint.w() == 0)
        return ray;
    ray.Origin = nearPoint.toVector3DAffine();
    ray.Direction = (farPoint.toVector3DAffine() - ray.Origin).normalized();
    return ray;
}
