#pragma once
/** @file scene_renderer.h Draws a scene tree with OpenGL 3.3 core: per-vertex lighting, blended
 *  materials, textures with user, object-linear and eye-linear coordinates, wire-frame and point
 *  materials. The only code of the 3D view that makes OpenGL calls.
 *
 *  GPU objects belong to the context the renderer was initialised on; they are freed when that
 *  context goes (its aboutToBeDestroyed signal) or with the renderer. A new context builds
 *  everything again from the tree. The merged vertex batches (render_batches.h) are rebuilt only
 *  after SceneChanged or SetScene; the list of draws (visibility and the colours of controls) is
 *  collected again only on frames where the scene layer counted a change (SceneStateGeneration), so
 *  a frame of an unchanged scene seen from a moving camera costs little more than the GPU's work. */
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <QObject>
#include <QSize>
#include <QString>

#include "viewer3d/render_batches.h"
#include "viewer3d/render_view.h"

class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFunctions_3_3_Core;
class QOpenGLShaderProgram;
class TSceneObject;
class TSceneTexture;

/** Counts of the last frame. */
struct TRenderStats {
    int DrawCalls = 0;
    std::size_t Triangles = 0; ///< triangles drawn (hidden ranges left out)
    int Batches = 0;           ///< batches of the current build
    int Rebuilds = 0;          ///< batch builds since the renderer was made
    int Collections = 0;       ///< draw lists collected since the renderer was made
};

/** The OpenGL renderer of the 3D view. */
class TSceneRenderer : public QObject {
    Q_OBJECT
public:
    explicit TSceneRenderer(QObject *parent = nullptr);
    ~TSceneRenderer() override;

    /** Sets the tree to draw (not owned; nullptr draws only the background) and marks it changed;
     *  the children of unitParent (a child of root) are merged as units of their own. */
    void SetScene(TSceneObject *root, const TSceneObject *unitParent = nullptr);
    /** Marks the tree changed: the batches are built again before the next frame. Needed after
     *  anything the per-frame reading does not see (see render_batches.h). */
    void SceneChanged();

    /** Prepares the renderer on the current context (made current by the caller); on a context
     *  other than the last one, frees what belonged to that one first. Returns false when the
     *  context offers no OpenGL 3.3 core functions or the shaders do not build; LastError says why. */
    bool Initialize();
    /** Returns whether Initialize succeeded on a context that still exists. */
    bool IsInitialized() const { return FContext != nullptr; }
    /** Draws a frame into the framebuffer bound on the current context, over a viewport of `size`
     *  pixels. Does nothing before a successful Initialize. */
    void Render(const TRenderView &view, const QSize &size);

    QString LastError() const { return FLastError; }
    const TRenderStats &Stats() const { return FStats; }
    /** Returns the batches of the last build (empty before the first frame). */
    const TRenderBatchSet &Batches() const { return FBatches; }

private:
    struct TGpuTexture;

    void ContextAboutToBeDestroyed();
    void ReleaseGpuObjects();
    /** Makes the program for `lights` lights (0 … MaxRenderLights) the current one, building it on first
     *  use; returns false, with LastError, when it does not build. */
    bool UseProgram(int lights);
    void UploadBatches();
    unsigned TextureFor(const TSceneTexture &texture);
    void SetLights(const TRenderView &view);
    void DrawList(const std::vector<int> &order, const QMatrix4x4 &view);

    QOpenGLContext *FContext = nullptr;
    QOpenGLFunctions_3_3_Core *FGl = nullptr;
    std::unique_ptr<QOpenGLShaderProgram> FPrograms[MaxRenderLights + 1]; ///< by number of lights
    int FProgramUniforms[MaxRenderLights + 1][40] = {}; ///< their uniform locations, by SceneRendererImpl::TUniform
    QOpenGLShaderProgram *FProgram = nullptr;          ///< the current one of FPrograms
    const int *FUniforms = nullptr;                    ///< its uniform locations
    std::unique_ptr<QOffscreenSurface> FCleanupSurface;
    QMetaObject::Connection FContextConnection;
    unsigned FVao = 0;      ///< the vertex arrays of FBatches.Vertices and Indices
    unsigned FVbo = 0;
    unsigned FIbo = 0;
    unsigned FPlainVao = 0; ///< the vertex arrays of FBatches.PlainVertices and PlainIndices
    unsigned FPlainVbo = 0;
    unsigned FPlainIbo = 0;
    unsigned FPlainShortVao = 0; ///< the vertex arrays of FBatches.PlainVertices and PlainShortIndices
    unsigned FPlainShortIbo = 0;
    std::unordered_map<const TSceneTexture *, unsigned> FTextures;

    TSceneObject *FScene = nullptr;
    const TSceneObject *FUnitParent = nullptr;
    bool FSceneDirty = true;
    bool FUploaded = false;
    TRenderBatchSet FBatches;
    TRenderDrawList FDraws;
    bool FDrawsValid = false;          ///< FDraws belongs to the current batches
    uint64_t FDrawsGeneration = 0;     ///< SceneStateGeneration when FDraws was collected
    std::vector<const void *> FDrawOffsets; ///< byte offsets of FDraws.Firsts in the index buffers
    std::vector<int> FDrawBaseVertices;     ///< per entry of FDraws.Firsts: its batch's BaseVertex
    std::vector<int> FOpaqueDraws;     ///< indexes into FDraws, in batch order
    std::vector<int> FBlendedDraws;    ///< indexes into FDraws, sorted far to near every frame
    std::vector<float> FDrawDepths;
    std::vector<QMatrix4x4> FUnitMatrices;
    TRenderStats FStats;
    QString FLastError;
};

/** Returns the current context's renderer and version as "renderer (version)", or "(unknown)"
 *  without a context or a vendor string. The caller makes the viewer's context current; the viewer
 *  hands it to SetOpenGLRendererNameSource for the system report. */
QString CurrentContextRendererName();

/** Returns whether the window system can make an OpenGL 3.3 core context, which the viewer's drawing
 *  needs: a platform without OpenGL cannot show the viewer at all. Asked once; the answer is kept. */
bool OpenGLCoreAvailable();
