#pragma once
/** @file render_view.h What one frame of the 3D view is drawn with: camera matrices, light sources,
 *  background and the ambient light of the scene; and the pick ray through a pixel, so that CPU
 *  picking uses exactly the matrices the picture was drawn with. No OpenGL here. */
#include <vector>

#include <QMatrix4x4>
#include <QPointF>
#include <QSize>
#include <QVector3D>
#include <QVector4D>

/** Most light sources one frame can use. */
constexpr int MaxRenderLights = 8;

/** A light source in the scene frame. An omni light shines from its position in every direction;
 *  a spot cut-off below 180 degrees narrows it to a cone round SpotDirection. Its strength at a
 *  distance d is divided by Constant + Linear·d + Quadratic·d² (d in scene units). */
struct TRenderLight {
    QVector3D Position{25, 50, 25};
    QVector4D Ambient{0, 0, 0, 1};
    QVector4D Diffuse{1, 1, 1, 1};
    QVector4D Specular{1, 1, 1, 1};
    float ConstantAttenuation = 1;
    float LinearAttenuation = 0;
    float QuadraticAttenuation = 0;
    QVector3D SpotDirection{0, 0, -1}; ///< scene frame; used only with a cut-off below 180
    float SpotCutOff = 180;            ///< degrees, half the cone's opening; 180 = omni light
    float SpotExponent = 0;            ///< how fast a spot fades towards its rim
};

/** Everything a frame needs besides the scene tree. */
struct TRenderView {
    QMatrix4x4 ViewMatrix;       ///< scene frame → eye frame
    QMatrix4x4 ProjectionMatrix; ///< eye frame → clip space
    QVector4D Background{0, 0, 0, 1};
    QVector4D SceneAmbient{0.2f, 0.2f, 0.2f, 1}; ///< lights every material's ambient colour
    std::vector<TRenderLight> Lights;            ///< the first MaxRenderLights are used
    bool TwoSidedLighting = true; ///< back faces lit with their own normal turned round
};

/** A perspective camera looking from Position at Target. */
struct TRenderCamera {
    QVector3D Position{10, 10, 10};
    QVector3D Target{0, 0, 0};
    QVector3D Up{0, 1, 0};
    float FieldOfView = 45;  ///< vertical, degrees
    float NearPlane = 0.1f;  ///< scene units
    float FarPlane = 1000;   ///< scene units

    /** Returns the matrix from the scene frame to the eye frame. */
    QMatrix4x4 ViewMatrix() const;
    /** Returns the perspective projection for a viewport of the given width / height ratio. */
    QMatrix4x4 ProjectionMatrix(float aspect) const;
};

/** A ray in the scene frame. */
struct TPickRay {
    QVector3D Origin;    ///< on the near plane
    QVector3D Direction; ///< towards the far plane, length 1
};

/** Returns the ray through a point of a viewport of `size` pixels drawn with these matrices: x to
 *  the right and y downwards, in pixels from the top-left corner (a pixel's centre is at i + 0.5).
 *  An empty viewport or a matrix that cannot be inverted gives a ray of zero direction. */
TPickRay PickRayAt(const QMatrix4x4 &view, const QMatrix4x4 &projection, const QSize &size,
                   const QPointF &point);
