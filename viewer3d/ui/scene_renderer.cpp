/** @file scene_renderer.cpp OpenGL 3.3 core drawing of the merged scene batches. */
#include "viewer3d/ui/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QOpenGLFunctions>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>
#include <QOpenGLVersionFunctionsFactory>

#include "platform/scene3d/scene_material.h"
#include "platform/scene3d/scene_object.h"

namespace SceneRendererImpl {

// Lighting is computed per vertex in the eye frame, as the fixed-function pipeline did: emission,
// the scene's ambient light, and per light its ambient, diffuse and (Blinn) specular parts scaled
// by distance attenuation and the spot cone. Both faces are lit; the fragment shader picks the side.
// The program is built once for each number of lights it draws with (LIGHT_COUNT, defined before this
// text): a loop of a fixed count over arrays of that size takes the software rasteriser far less time
// per vertex than one that reads its count and indexes its arrays at run time.
const char *const VertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aTexCoord;
layout(location = 3) in vec3 aObjectPosition;
layout(location = 4) in vec4 aColor;

struct TFace {
    vec4 Diffuse;
    vec4 Ambient;
    vec4 Specular;
    vec4 Emission;
    float Shininess;
};

const int LightCount = LIGHT_COUNT;
const int MaxLights = LightCount > 0 ? LightCount : 1;

uniform mat4 uModel;
uniform mat4 uView;
uniform mat4 uProjection;
uniform mat3 uNormalMatrix;
uniform TFace uFront;
uniform TFace uBack;
uniform bool uVertexColors;
uniform bool uTwoSided;
uniform vec4 uSceneAmbient;
uniform vec4 uLightPosition[MaxLights];
uniform vec4 uLightAmbient[MaxLights];
uniform vec4 uLightDiffuse[MaxLights];
uniform vec4 uLightSpecular[MaxLights];
uniform vec3 uLightAttenuation[MaxLights];
uniform vec3 uLightSpotDirection[MaxLights];
uniform float uLightSpotCosCutOff[MaxLights];
uniform float uLightSpotExponent[MaxLights];
uniform int uTexGen;
uniform vec4 uTexPlaneS;
uniform vec4 uTexPlaneT;
uniform vec2 uTexScale;
uniform vec2 uTexOffset;

out vec4 vFrontColor;
out vec4 vBackColor;
out vec2 vTexCoord;

vec4 Shade(TFace face, vec3 p, vec3 n)
{
    vec4 diffuseColor = uVertexColors ? aColor : face.Diffuse;
    vec4 ambientColor = uVertexColors ? aColor : face.Ambient;
    vec3 c = face.Emission.rgb + ambientColor.rgb * uSceneAmbient.rgb;
    vec3 toEye = normalize(-p);
    for (int i = 0; i < LightCount; ++i) {
        vec3 d = uLightPosition[i].xyz - p;
        float dist = length(d);
        vec3 l = d / max(dist, 1e-6);
        vec3 k = uLightAttenuation[i];
        float att = 1.0 / max(k.x + k.y * dist + k.z * dist * dist, 1e-6);
        if (uLightSpotCosCutOff[i] > -1.5) {
            float s = dot(-l, normalize(uLightSpotDirection[i]));
            att *= s >= uLightSpotCosCutOff[i] ? pow(max(s, 0.0), uLightSpotExponent[i]) : 0.0;
        }
        float nl = max(dot(n, l), 0.0);
        vec3 term = ambientColor.rgb * uLightAmbient[i].rgb + diffuseColor.rgb * uLightDiffuse[i].rgb * nl;
        if (nl > 0.0) {
            float nh = max(dot(n, normalize(l + toEye)), 0.0);
            float spec = face.Shininess > 0.0 ? pow(nh, face.Shininess) : 1.0;
            term += face.Specular.rgb * uLightSpecular[i].rgb * spec;
        }
        c += att * term;
    }
    return vec4(clamp(c, 0.0, 1.0), diffuseColor.a);
}

void main()
{
    vec4 scenePosition = uModel * vec4(aPosition, 1.0);
    vec4 eyePosition = uView * scenePosition;
    vec3 n = normalize(uNormalMatrix * aNormal);
    vFrontColor = Shade(uFront, eyePosition.xyz, n);
    vBackColor = uTwoSided ? Shade(uBack, eyePosition.xyz, -n) : vFrontColor;
    vec2 st = aTexCoord;
    if (uTexGen == 1)
        st = vec2(dot(uTexPlaneS, vec4(aObjectPosition, 1.0)), dot(uTexPlaneT, vec4(aObjectPosition, 1.0)));
    else if (uTexGen == 2)
        st = vec2(dot(uTexPlaneS, scenePosition), dot(uTexPlaneT, scenePosition));
    vTexCoord = st * uTexScale + uTexOffset;
    gl_Position = uProjection * eyePosition;
}
)";

// Takes the lit colour of the visible side, or the front colour for both sides when two-sided
// lighting is off, and combines it with the texture. Mode 0 lays the texture over the lit colour
// by the texture's alpha and keeps the lit alpha: a texel alpha of 0.25 leaves three quarters of
// the lit colour. Mode 1 multiplies all four components, and any other mode shows the texture
// unlit.
const char *const FragmentShader = R"(#version 330 core
in vec4 vFrontColor;
in vec4 vBackColor;
in vec2 vTexCoord;

uniform bool uTwoSided;
uniform bool uTextured;
uniform sampler2D uTexture;
uniform int uTextureMode;

out vec4 oColor;

void main()
{
    vec4 c = (gl_FrontFacing || !uTwoSided) ? vFrontColor : vBackColor;
    if (uTextured) {
        vec4 t = texture(uTexture, vTexCoord);
        if (uTextureMode == 0)
            c = vec4(mix(c.rgb, t.rgb, t.a), c.a);
        else if (uTextureMode == 1)
            c = c * t;
        else
            c = t;
    }
    oColor = c;
}
)";

// The program's uniforms, looked up once after linking.
enum TUniform {
    // Each value is an index both into UniformNames and into a program's row of locations, so an
    // entry added here needs its name at the same position there.
    UModel,
    UView,
    UProjection,
    UNormalMatrix,
    UVertexColors,
    UTwoSided,
    USceneAmbient,
    ULightPosition,
    ULightAmbient,
    ULightDiffuse,
    ULightSpecular,
    ULightAttenuation,
    ULightSpotDirection,
    ULightSpotCosCutOff,
    ULightSpotExponent,
    UTexGen,
    UTexPlaneS,
    UTexPlaneT,
    UTexScale,
    UTexOffset,
    UTextured,
    UTexture,
    UTextureMode,
    // The five front entries, like the five back ones below, must stay together and in this order:
    // SetFace receives only the index of the first and counts on from it.
    UFrontDiffuse,
    UFrontAmbient,
    UFrontSpecular,
    UFrontEmission,
    UFrontShininess,
    UBackDiffuse,
    UBackAmbient,
    UBackSpecular,
    UBackEmission,
    UBackShininess,
    UniformCount
};
// Array uniforms are looked up by their bare name, which gives the location of element 0, where
// the array setters start. A uniform that the linker dropped, such as a light array in the program
// for no lights, gets location -1, and setting that does nothing.
const char *const UniformNames[UniformCount] = {
    "uModel",
    "uView",
    "uProjection",
    "uNormalMatrix",
    "uVertexColors",
    "uTwoSided",
    "uSceneAmbient",
    "uLightPosition",
    "uLightAmbient",
    "uLightDiffuse",
    "uLightSpecular",
    "uLightAttenuation",
    "uLightSpotDirection",
    "uLightSpotCosCutOff",
    "uLightSpotExponent",
    "uTexGen",
    "uTexPlaneS",
    "uTexPlaneT",
    "uTexScale",
    "uTexOffset",
    "uTextured",
    "uTexture",
    "uTextureMode",
    "uFront.Diffuse",
    "uFront.Ambient",
    "uFront.Specular",
    "uFront.Emission",
    "uFront.Shininess",
    "uBack.Diffuse",
    "uBack.Ambient",
    "uBack.Specular",
    "uBack.Emission",
    "uBack.Shininess",
};

// Applies a texture's brightness, gamma and alpha source to its pixels, as they are uploaded.
QImage PreparedTextureImage(const TSceneTexture &texture)
{
    // This format stores red, green, blue and alpha as bytes in that order on every platform,
    // which the indexes 0 to 3 below and the GL_RGBA byte upload both rely on.
    QImage image = texture.Image().convertToFormat(QImage::Format_RGBA8888);
    const bool adjust = texture.ImageBrightness != 1 || texture.ImageGamma != 1;
    // A gamma of zero or less counts as 1, which avoids a division by zero.
    const float gamma = texture.ImageGamma > 0 ? 1 / texture.ImageGamma : 1;
    for (int y = 0; y < image.height(); ++y) {
        uchar *row = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            uchar *px = row + 4 * x;
            if (adjust) {
                for (int c = 0; c < 3; ++c) {
                    // Gamma is applied before brightness, and the result is clamped and rounded.
                    // With gamma 2 and brightness 1 a byte of 64 becomes the root of 0.251, about
                    // 0.501, and is stored as 128.
                    const float v = std::pow(px[c] / 255.0f, gamma) * texture.ImageBrightness;
                    px[c] = uchar(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f);
                }
            }
            // The alpha source is applied after the colour change, so the luminance is that of the
            // adjusted pixel. The weights add up to 1000: white gives alpha 0, black gives 255 and
            // pure red gives 255 - 76 = 179. With any other source the image's own alpha stays.
            if (texture.ImageAlpha == tiaOpaque)
                px[3] = 255;
            else if (texture.ImageAlpha == tiaInverseLuminance)
                px[3] = uchar(255 - (px[0] * 299 + px[1] * 587 + px[2] * 114) / 1000);
        }
    }
    // OpenGL's first row is the bottom one: texture coordinate (0, 0) shows the image's lower left.
    return image.mirrored();
}

// Sets the five uniforms of one face, where `first` is the index of its Diffuse entry. The program
// must be bound, since the values go to the bound program.
void SetFace(QOpenGLShaderProgram &program, const int *locations, int first, const TSceneFaceProperties &face)
{
    program.setUniformValue(locations[first], face.Diffuse);
    program.setUniformValue(locations[first + 1], face.Ambient);
    program.setUniformValue(locations[first + 2], face.Specular);
    program.setUniformValue(locations[first + 3], face.Emission);
    program.setUniformValue(locations[first + 4], float(face.Shininess));
}

} // namespace SceneRendererImpl

TSceneRenderer::TSceneRenderer(QObject *parent) : QObject(parent) {}

TSceneRenderer::~TSceneRenderer()
{
    // FContext is reset when its context goes away, so a value still set here means that the GPU
    // objects exist and have to be freed.
    if (FContext)
        ContextAboutToBeDestroyed();
}

void TSceneRenderer::SetScene(TSceneObject *root, const TSceneObject *unitParent)
{
    // Both pointers are only borrowed. Render reads matrices through the objects recorded in the
    // batches, so after objects are added or removed SceneChanged must be called before the next
    // Render.
    FScene = root;
    FUnitParent = unitParent;
    SceneChanged();
}

void TSceneRenderer::SceneChanged()
{
    // Only sets a mark and makes no OpenGL call, so it may be called without a current context,
    // and many changes between two frames cost a single rebuild.
    FSceneDirty = true;
}

bool TSceneRenderer::Initialize()
{
    // The caller must have made its context current. Calling again with the same context returns
    // at once, so this can be called before every frame.
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (!context) {
        FLastError = QStringLiteral("no current OpenGL context");
        return false;
    }
    if (context == FContext)
        return true;
    // Moving to another context first frees what was made in the old one. That call may switch
    // contexts for a moment, but it makes the present one current again before the work below goes
    // on.
    if (FContext)
        ContextAboutToBeDestroyed();
    const QSurfaceFormat format = context->format();
    // OpenGL ES is turned down whatever its version, because its numbers do not compare with
    // desktop OpenGL and the shaders are written for desktop GLSL 3.30.
    if (context->isOpenGLES() || format.version() < qMakePair(3, 3)) {
        FLastError = QStringLiteral("OpenGL 3.3 is not available (context %1.%2)")
                         .arg(format.majorVersion())
                         .arg(format.minorVersion());
        return false;
    }
    QOpenGLFunctions_3_3_Core *gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_3_Core>(context);
    if (!gl || !gl->initializeOpenGLFunctions()) {
        FLastError = QStringLiteral("the OpenGL 3.3 core functions could not be resolved");
        return false;
    }
    // UseProgram creates its objects through FGl, so both members are set before it runs and are
    // taken back if it fails. A later call then starts afresh instead of taking the context as
    // ready.
    FContext = context;
    FGl = gl;
    // The viewer draws with one light: building that program first proves that the shaders build.
    if (!UseProgram(1)) {
        ReleaseGpuObjects();
        FContext = nullptr;
        FGl = nullptr;
        return false;
    }
    // The connection has to be direct: the slot must run inside the signal, while the context
    // still exists. A queued call would arrive after it was destroyed.
    FContextConnection = connect(context, &QOpenGLContext::aboutToBeDestroyed, this,
                                 &TSceneRenderer::ContextAboutToBeDestroyed, Qt::DirectConnection);
    // A new context starts from the tree again.
    FSceneDirty = true;
    // Buffers belong to a context, so data sent to the former one does not count here.
    FUploaded = false;
    return true;
}

// Makes the program for `lights` lights the current choice, building it on first use, and points
// FUniforms at that program's locations. It does not bind the program. `lights` indexes the
// program table directly, so callers must keep it within 0 to MaxRenderLights. On failure the slot
// stays empty, FProgram keeps its former value and the next call tries to build again.
bool TSceneRenderer::UseProgram(int lights)
{
    std::unique_ptr<QOpenGLShaderProgram> &slot = FPrograms[lights];
    if (slot) {
        FProgram = slot.get();
        FUniforms = FProgramUniforms[lights];
        return true;
    }
    auto program = std::make_unique<QOpenGLShaderProgram>();
    // GLSL wants the version directive first, so the light count is defined just after it. The
    // shader text begins with a line break, which ends the definition's line: for 2 lights the
    // second line reads "#define LIGHT_COUNT 2".
    const QByteArray vertexShader =
        "#version 330 core\n#define LIGHT_COUNT " + QByteArray::number(lights) + SceneRendererImpl::VertexShader;
    if (!program->addShaderFromSourceCode(QOpenGLShader::Vertex, vertexShader) ||
        !program->addShaderFromSourceCode(QOpenGLShader::Fragment, SceneRendererImpl::FragmentShader) ||
        !program->link()) {
        FLastError = QStringLiteral("the scene shaders do not build: ") + program->log();
        return false;
    }
    // The width of the location table is declared apart from the enum; this stops the build if the
    // enum outgrows it.
    static_assert(SceneRendererImpl::UniformCount <= int(sizeof FProgramUniforms[0] / sizeof FProgramUniforms[0][0]));
    for (int i = 0; i < SceneRendererImpl::UniformCount; ++i)
        FProgramUniforms[lights][i] = program->uniformLocation(SceneRendererImpl::UniformNames[i]);
    slot = std::move(program);
    FProgram = slot.get();
    FUniforms = FProgramUniforms[lights];
    // Vertex arrays and buffers are made once, with the first program, and serve every light
    // count, because the shader text fixes the attribute locations. FVao stands for the whole set:
    // it is zero exactly when none of them exist.
    if (FVao)
        return true;
    FGl->glGenVertexArrays(1, &FVao);
    FGl->glGenBuffers(1, &FVbo);
    FGl->glGenVertexArrays(1, &FPlainVao);
    FGl->glGenBuffers(1, &FPlainVbo);
    FGl->glGenBuffers(1, &FIbo);
    FGl->glGenBuffers(1, &FPlainIbo);
    FGl->glGenVertexArrays(1, &FPlainShortVao);
    FGl->glGenBuffers(1, &FPlainShortIbo);
    return true;
}

// Frees the GPU objects of the current context. The context may be about to go: make it current
// on a surface of our own when it is not, and hand back whatever was current before.
void TSceneRenderer::ContextAboutToBeDestroyed()
{
    if (!FContext)
        return;
    QOpenGLContext *previous = QOpenGLContext::currentContext();
    // Read before the switch below, so that the caller's context can be handed back on the surface
    // it was using.
    QSurface *previousSurface = previous ? previous->surface() : nullptr;
    bool madeCurrent = false;
    if (previous != FContext) {
        // A context can be made current only on a surface, and the window's own may no longer be
        // usable here. The offscreen one takes the context's format so that the two match.
        if (!FCleanupSurface) {
            FCleanupSurface = std::make_unique<QOffscreenSurface>();
            FCleanupSurface->setFormat(FContext->format());
            FCleanupSurface->create();
        }
        madeCurrent = FContext->makeCurrent(FCleanupSurface.get());
    }
    // Object names are plain numbers that mean something only in their own context; deleting them
    // with another one current could destroy that context's objects. If the context cannot be made
    // current, the names are merely forgotten below.
    if (previous == FContext || madeCurrent)
        ReleaseGpuObjects();
    if (madeCurrent) {
        FContext->doneCurrent();
        if (previous && previousSurface)
            previous->makeCurrent(previousSurface);
    }
    // Stops a later signal of this context from reaching a renderer that has moved on to another
    // one.
    disconnect(FContextConnection);
    FContext = nullptr;
    FGl = nullptr;
    // Repeats the clearing of ReleaseGpuObjects for the case in which that was skipped, so the
    // object ends in the same empty state either way.
    for (std::unique_ptr<QOpenGLShaderProgram> &program : FPrograms)
        program.reset();
    FProgram = nullptr;
    FUniforms = nullptr;
    FVao = FVbo = FIbo = FPlainVao = FPlainVbo = FPlainIbo = FPlainShortVao = FPlainShortIbo = 0;
    FTextures.clear();
    FUploaded = false;
}

// Deletes everything made through FGl, and needs FContext to be current. It leaves FContext and
// FGl alone; the callers reset those.
void TSceneRenderer::ReleaseGpuObjects()
{
    if (!FGl)
        return;
    for (const auto &entry : FTextures)
        FGl->glDeleteTextures(1, &entry.second);
    FTextures.clear();
    for (unsigned *buffer : {&FVbo, &FIbo, &FPlainVbo, &FPlainIbo, &FPlainShortIbo})
        if (*buffer)
            FGl->glDeleteBuffers(1, buffer);
    for (unsigned *arrays : {&FVao, &FPlainVao, &FPlainShortVao})
        if (*arrays)
            FGl->glDeleteVertexArrays(1, arrays);
    // The zeros matter: UseProgram tests FVao to decide whether it must create the arrays and
    // buffers again.
    FVao = FVbo = FIbo = FPlainVao = FPlainVbo = FPlainIbo = FPlainShortVao = FPlainShortIbo = 0;
    for (std::unique_ptr<QOpenGLShaderProgram> &program : FPrograms)
        program.reset();
    FProgram = nullptr;
    FUniforms = nullptr;
}

// Works in two stages, each skipped when up to date: rebuild the batches from the object tree when
// the scene is marked changed, then send them to the GPU. Render calls it first, since all its
// later steps index into the batches.
void TSceneRenderer::UploadBatches()
{
    if (FSceneDirty) {
        FBatches = FScene ? BuildRenderBatches(*FScene, FUnitParent) : TRenderBatchSet();
        FSceneDirty = false;
        FUploaded = false;
        // Collected draws refer to batches by number, so they are worthless once the batches are
        // rebuilt.
        FDrawsValid = false;
        ++FStats.Rebuilds;
    }
    if (FUploaded)
        return;
    // Texture pointers of a former build may name other textures now.
    for (const auto &entry : FTextures)
        FGl->glDeleteTextures(1, &entry.second);
    FTextures.clear();
    // With a buffer bound, OpenGL reads the pointer argument as a byte offset into that buffer.
    const auto offset = [](std::size_t bytes) { return reinterpret_cast<const void *>(bytes); };
    // Each vertex array object holds its index buffer: binding the object binds both. The vertex
    // buffer an attribute reads is the one bound when its pointer is set.
    const auto upload = [&](GLenum target, unsigned buffer, const auto &array) {
        // An empty array yields a size of 0 and a null pointer; the element type is still known,
        // as sizeof does not evaluate array[0].
        const std::size_t bytes = array.size() * sizeof(array[0]);
        FGl->glBindBuffer(target, buffer);
        FGl->glBufferData(target, GLsizeiptr(bytes), bytes ? array.data() : nullptr, GL_STATIC_DRAW);
    };
    GLsizei stride = sizeof(TRenderVertex);
    // The vertex array must be bound before the index upload, because an index buffer binding is
    // recorded in whichever vertex array is bound at that moment.
    FGl->glBindVertexArray(FVao);
    upload(GL_ARRAY_BUFFER, FVbo, FBatches.Vertices);
    upload(GL_ELEMENT_ARRAY_BUFFER, FIbo, FBatches.Indices);
    FGl->glEnableVertexAttribArray(0);
    FGl->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, offset(offsetof(TRenderVertex, Position)));
    FGl->glEnableVertexAttribArray(1);
    FGl->glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, offset(offsetof(TRenderVertex, Normal)));
    FGl->glEnableVertexAttribArray(2);
    FGl->glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, offset(offsetof(TRenderVertex, TexCoord)));
    FGl->glEnableVertexAttribArray(3);
    FGl->glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, stride,
                               offset(offsetof(TRenderVertex, ObjectPosition)));
    FGl->glEnableVertexAttribArray(4);
    // Colours are four bytes and are normalised, so 255 reaches the shader as 1.0.
    FGl->glVertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, offset(offsetof(TRenderVertex, Color)));
    // A plain batch reads neither texture coordinates nor vertex colours: those attributes stay off
    // and read their constant values. The plain vertices have two arrays, one per width of the
    // corners' indexes.
    stride = sizeof(TRenderPlainVertex);
    // The plain vertices are sent once. The array buffer binding is not part of a vertex array, so
    // it outlasts the switches below and both plain arrays read this same buffer.
    FGl->glBindVertexArray(0);
    upload(GL_ARRAY_BUFFER, FPlainVbo, FBatches.PlainVertices);
    const auto plainArrays = [&](unsigned vao, unsigned ibo, const auto &indices) {
        FGl->glBindVertexArray(vao);
        upload(GL_ELEMENT_ARRAY_BUFFER, ibo, indices);
        FGl->glEnableVertexAttribArray(0);
        FGl->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, offset(offsetof(TRenderPlainVertex, Position)));
        FGl->glEnableVertexAttribArray(1);
        // The packed normal's fourth component (the top two bits) is left unread by the shader.
        FGl->glVertexAttribPointer(1, 4, GL_INT_2_10_10_10_REV, GL_TRUE, stride,
                                   offset(offsetof(TRenderPlainVertex, Normal)));
    };
    plainArrays(FPlainVao, FPlainIbo, FBatches.PlainIndices);
    plainArrays(FPlainShortVao, FPlainShortIbo, FBatches.PlainShortIndices);
    // Unbinding keeps later index buffer bindings by other code from changing the last array.
    FGl->glBindVertexArray(0);
    FUploaded = true;
}

// Returns the OpenGL name for a texture, uploading it on first use. The key is the texture's
// address, so changed pixels or settings show only after SceneChanged has led to a new upload,
// which empties the cache. A hit does not bind the texture; the caller does that.
unsigned TSceneRenderer::TextureFor(const TSceneTexture &texture)
{
    const auto found = FTextures.find(&texture);
    if (found != FTextures.end())
        return found->second;
    const QImage image = SceneRendererImpl::PreparedTextureImage(texture);
    GLuint name = 0;
    FGl->glGenTextures(1, &name);
    FGl->glBindTexture(GL_TEXTURE_2D, name);
    // Rows of four-byte pixels are multiples of 4 long at any width, so this alignment adds no
    // padding: 3 pixels take 12 bytes.
    FGl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    FGl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width(), image.height(), 0, GL_RGBA,
                      GL_UNSIGNED_BYTE, image.constBits());
    FGl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    FGl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    FGl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Plain linear filtering needs only the image itself. The other filter reads the smaller
    // levels, which must be generated or the texture counts as incomplete and cannot be sampled.
    if (texture.LinearMinification) {
        FGl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    } else {
        FGl->glGenerateMipmap(GL_TEXTURE_2D);
        FGl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    }
    FTextures.emplace(&texture, name);
    return name;
}

// Sends the lights to the bound program in the eye frame, where the vertex shader computes its
// lighting. The count is limited just as Render limits it when choosing the program, so it matches
// the size of the shader's arrays; lights beyond MaxRenderLights are ignored.
void TSceneRenderer::SetLights(const TRenderView &view)
{
    const int count = std::min(int(view.Lights.size()), MaxRenderLights);
    QVector4D position[MaxRenderLights], ambient[MaxRenderLights], diffuse[MaxRenderLights],
        specular[MaxRenderLights];
    QVector3D attenuation[MaxRenderLights], spotDirection[MaxRenderLights];
    // The shader treats a cosine above -1.5 as a spot. Real cosines never fall below -1, so the -2
    // of an omni light cannot be mistaken for one; a cut-off of 60 degrees gives 0.5.
    GLfloat spotCos[MaxRenderLights], spotExponent[MaxRenderLights];
    for (int i = 0; i < count; ++i) {
        const TRenderLight &light = view.Lights[i];
        // The fourth component 1 lets the view matrix shift the position as well as turn it. The
        // spot direction goes through mapVector instead, which leaves out the shift.
        position[i] = view.ViewMatrix * QVector4D(light.Position, 1);
        ambient[i] = light.Ambient;
        diffuse[i] = light.Diffuse;
        specular[i] = light.Specular;
        attenuation[i] = QVector3D(light.ConstantAttenuation, light.LinearAttenuation, light.QuadraticAttenuation);
        spotDirection[i] = view.ViewMatrix.mapVector(light.SpotDirection);
        // A cut-off of 180 or more is an omni light, marked by a cosine below −1.
        spotCos[i] = light.SpotCutOff >= 180 ? -2.0f : float(std::cos(light.SpotCutOff * M_PI / 180));
        spotExponent[i] = light.SpotExponent;
    }
    // With no lights the arrays above hold no values and the shader's loop does not run.
    if (count == 0)
        return;
    FProgram->setUniformValueArray(FUniforms[SceneRendererImpl::ULightPosition], position, count);
    FProgram->setUniformValueArray(FUniforms[SceneRendererImpl::ULightAmbient], ambient, count);
    FProgram->setUniformValueArray(FUniforms[SceneRendererImpl::ULightDiffuse], diffuse, count);
    FProgram->setUniformValueArray(FUniforms[SceneRendererImpl::ULightSpecular], specular, count);
    FProgram->setUniformValueArray(FUniforms[SceneRendererImpl::ULightAttenuation], attenuation, count);
    FProgram->setUniformValueArray(FUniforms[SceneRendererImpl::ULightSpotDirection], spotDirection, count);
    FProgram->setUniformValueArray(FUniforms[SceneRendererImpl::ULightSpotCosCutOff], spotCos, count, 1);
    FProgram->setUniformValueArray(FUniforms[SceneRendererImpl::ULightSpotExponent], spotExponent, count, 1);
}

// Draws one frame into the current framebuffer: bring the GPU data up to date, clear, choose the
// program, place the units, refresh the list of draws if needed, then draw opaque before blended.
// Without a successful Initialize for the current context it does nothing and leaves the
// framebuffer as it was.
void TSceneRenderer::Render(const TRenderView &view, const QSize &size)
{
    if (!FContext || !FGl || QOpenGLContext::currentContext() != FContext)
        return;
    UploadBatches();

    FGl->glViewport(0, 0, size.width(), size.height());
    FGl->glClearColor(view.Background.x(), view.Background.y(), view.Background.z(), view.Background.w());
    FGl->glClearDepth(1.0);
    // Clearing the depth buffer obeys the depth mask, so writing has to be on even if other code
    // using this context turned it off.
    FGl->glDepthMask(GL_TRUE);
    FGl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The counters are reset before the early returns, so an empty frame reports zeros and not the
    // last frame's figures.
    FStats.DrawCalls = 0;
    FStats.Triangles = 0;
    FStats.Batches = int(FBatches.Batches.size());
    if (FBatches.Batches.empty())
        return;

    FGl->glEnable(GL_DEPTH_TEST);
    FGl->glDepthFunc(GL_LESS);
    // Both sides of each triangle are drawn; the fragment shader needs the back ones for two-sided
    // lighting.
    FGl->glDisable(GL_CULL_FACE);
    FGl->glDisable(GL_BLEND);
    // The program for this number of lights; one that does not build leaves the frame empty.
    if (!UseProgram(std::min(int(view.Lights.size()), MaxRenderLights)))
        return;
    FProgram->bind();
    FProgram->setUniformValue(FUniforms[SceneRendererImpl::UView], view.ViewMatrix);
    FProgram->setUniformValue(FUniforms[SceneRendererImpl::UProjection], view.ProjectionMatrix);
    FProgram->setUniformValue(FUniforms[SceneRendererImpl::USceneAmbient], view.SceneAmbient);
    FProgram->setUniformValue(FUniforms[SceneRendererImpl::UTwoSided], view.TwoSidedLighting);
    // The sampler reads texture unit 0, the unit that DrawList activates before it binds a
    // texture.
    FProgram->setUniformValue(FUniforms[SceneRendererImpl::UTexture], 0);
    SetLights(view);

    // Units are the root itself, its direct children and the children of the unit parent: one
    // absolute matrix for the root and one for the unit parent, one local matrix per unit (and the
    // few above an object that moves on its own below its unit).
    const QMatrix4x4 rootMatrix = FBatches.Root ? FBatches.Root->AbsoluteMatrix() : QMatrix4x4();
    // The unit parent is placed as a direct child of the root. Without one its matrix equals the
    // root's, so the comparisons below still give a usable result.
    const QMatrix4x4 parentMatrix =
        FBatches.UnitParent ? rootMatrix * FBatches.UnitParent->LocalMatrix() : rootMatrix;
    // Matrices are indexed by unit number, as batch.Unit expects, and are worked out afresh each
    // frame, so a moved unit needs no new upload.
    FUnitMatrices.resize(FBatches.Units.size());
    for (std::size_t u = 0; u < FBatches.Units.size(); ++u) {
        const TSceneObject *unit = FBatches.Units[u];
        if (unit == FBatches.Root)
            FUnitMatrices[u] = rootMatrix;
        else if (unit->Parent() == FBatches.Root)
            FUnitMatrices[u] = rootMatrix * unit->LocalMatrix();
        else if (unit->Parent() == FBatches.UnitParent)
            FUnitMatrices[u] = parentMatrix * unit->LocalMatrix();
        else {
            // An object moving on its own below a unit: placed through the objects above it.
            QMatrix4x4 local = unit->LocalMatrix();
            // Each step up multiplies from the left, so for an object C in B in A below the root
            // the result is A * B * C. The walk stops at the root or the unit parent, whose matrix
            // is already known and is put in front last.
            const TSceneObject *above = unit->Parent();
            for (; above && above != FBatches.Root && above != FBatches.UnitParent; above = above->Parent())
                local = above->LocalMatrix() * local;
            FUnitMatrices[u] = (above == FBatches.UnitParent ? parentMatrix : rootMatrix) * local;
        }
    }
    const uint64_t generation = SceneStateGeneration();
    // Collecting is repeated only after a rebuild or when the scene's state generation has
    // changed. A frame in which only the view differs reuses the draws and merely sorts the
    // blended ones again.
    if (!FDrawsValid || generation != FDrawsGeneration) {
        CollectRenderDraws(FBatches, FDraws);
        FDrawOffsets.resize(FDraws.Firsts.size());
        FDrawBaseVertices.resize(FDraws.Firsts.size());
        for (const TRenderDraw &draw : FDraws.Draws) {
            const TRenderBatch &batch = FBatches.Batches[draw.Batch];
            // OpenGL wants the start of a range in bytes while Firsts counts indexes: a range
            // starting at index 300 lies at byte 600 with 16-bit indexes and at byte 1200 with
            // 32-bit ones.
            const std::size_t width = batch.ShortIndices ? sizeof(uint16_t) : sizeof(uint32_t);
            for (int i = draw.RangeStart; i < draw.RangeStart + draw.RangeCount; ++i) {
                FDrawOffsets[i] = reinterpret_cast<const void *>(std::size_t(FDraws.Firsts[i]) * width);
                // Short indexes count from the batch's base vertex, which lets 16 bits reach
                // beyond vertex 65535: index 5 with base 70000 reads vertex 70005. The multi-draw
                // call wants one base for each range, so the value is repeated.
                FDrawBaseVertices[i] = GLint(batch.BaseVertex);
            }
        }
        FDrawsValid = true;
        FDrawsGeneration = generation;
        ++FStats.Collections;
        // Both lists hold positions in FDraws.Draws, so they have to be refilled whenever the
        // draws are collected.
        FOpaqueDraws.clear();
        FBlendedDraws.clear();
        for (std::size_t i = 0; i < FDraws.Draws.size(); ++i)
            (FDraws.MaterialOf(FBatches, FDraws.Draws[i]).Blended() ? FBlendedDraws : FOpaqueDraws).push_back(int(i));
    }

    // Opaque draws in batch order (units together), then the blended ones from far to near.
    FDrawDepths.resize(FDraws.Draws.size());
    // Only blended draws get a depth; the other entries are not read. It is the eye-frame z of the
    // batch's centre, so a whole batch is sorted as one piece and triangles within it keep their
    // order.
    for (int i : FBlendedDraws) {
        const TRenderBatch &batch = FBatches.Batches[FDraws.Draws[i].Batch];
        FDrawDepths[i] = (view.ViewMatrix * FUnitMatrices[batch.Unit]).map(batch.Center).z();
    }
    // The eye looks along negative z, so ascending order means far to near: -50 comes before -10.
    // Equal depths keep the order they had in the list, which stays sorted from frame to frame, so
    // such draws do not swap places.
    std::stable_sort(FBlendedDraws.begin(), FBlendedDraws.end(),
                     [this](int a, int b) { return FDrawDepths[a] < FDrawDepths[b]; });
    const std::vector<int> &opaque = FOpaqueDraws;
    const std::vector<int> &blended = FBlendedDraws;

    // Opaque surfaces go first and fill the depth buffer, so that blended ones behind them are
    // hidden and those in front mix with a finished colour.
    DrawList(opaque, view.ViewMatrix);
    if (!blended.empty()) {
        FGl->glEnable(GL_BLEND);
        // Blended surfaces are still tested against the depth buffer but do not write to it, so
        // one cannot hide another that is drawn later.
        FGl->glDepthMask(GL_FALSE);
        DrawList(blended, view.ViewMatrix);
        FGl->glDepthMask(GL_TRUE);
        FGl->glDisable(GL_BLEND);
    }
    FGl->glBindVertexArray(0);
    // DrawList changes the polygon mode and the front-face order to suit each draw. Both return to
    // OpenGL's defaults here, so that other drawing in this context is not affected.
    FGl->glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    FGl->glFrontFace(GL_CCW);
    FProgram->release();
}

// Issues the draws in the given order and changes OpenGL state only where it differs from the draw
// before. The program must be bound, and FUnitMatrices and FDrawOffsets filled, beforehand.
void TSceneRenderer::DrawList(const std::vector<int> &order, const QMatrix4x4 &view)
{
    // These starting values match no real unit, material or vertex array, so the first draw sets
    // everything. Each call therefore stands alone and relies on nothing left by the one before.
    int currentUnit = -1;
    const TRenderMaterial *currentMaterial = nullptr;
    bool currentColors = false;
    unsigned currentArrays = 0;
    for (int index : order) {
        const TRenderDraw &draw = FDraws.Draws[index];
        const TRenderBatch &batch = FBatches.Batches[draw.Batch];
        // Full vertices have one array with 32-bit indexes; plain ones have two, chosen by index
        // width. Using the wrong one would read the indexes at the wrong size.
        const unsigned arrays = !batch.Plain ? FVao : batch.ShortIndices ? FPlainShortVao : FPlainVao;
        if (arrays != currentArrays) {
            currentArrays = arrays;
            FGl->glBindVertexArray(arrays);
        }
        if (batch.Unit != currentUnit) {
            currentUnit = batch.Unit;
            const QMatrix4x4 &model = FUnitMatrices[batch.Unit];
            FProgram->setUniformValue(FUniforms[SceneRendererImpl::UModel], model);
            // The normal matrix is the inverse transpose of view times model, which keeps normals
            // at right angles to their surface under uneven scaling. It leads to the eye frame,
            // where the lights are.
            FProgram->setUniformValue(FUniforms[SceneRendererImpl::UNormalMatrix], (view * model).normalMatrix());
            // A mirroring unit placement turns the corners' order round.
            FGl->glFrontFace(model.determinant() < 0 ? GL_CW : GL_CCW);
        }
        const TRenderMaterial &material = FDraws.MaterialOf(FBatches, draw);
        // Materials are compared by address, so neighbouring draws that share one skip all of
        // this. The vertex colour switch belongs to the batch, not to the material, and so is
        // checked as well.
        if (&material != currentMaterial || batch.VertexColors != currentColors) {
            currentMaterial = &material;
            currentColors = batch.VertexColors;
            SceneRendererImpl::SetFace(*FProgram, FUniforms, SceneRendererImpl::UFrontDiffuse, material.Front);
            SceneRendererImpl::SetFace(*FProgram, FUniforms, SceneRendererImpl::UBackDiffuse, material.Back);
            FProgram->setUniformValue(FUniforms[SceneRendererImpl::UVertexColors], batch.VertexColors);
            FGl->glPolygonMode(GL_FRONT_AND_BACK, material.PolygonMode == pmLines    ? GL_LINE
                                                  : material.PolygonMode == pmPoints ? GL_POINT
                                                                                     : GL_FILL);
            // Set for opaque draws too, where it has no effect because blending is off. Additive
            // blending adds the source to what is there; the other kind also fades what is there
            // by one minus the source's alpha.
            if (material.BlendingMode == bmAdditive)
                FGl->glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            else
                FGl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            const TSceneTexture *texture = material.Texture;
            // Without a texture the other texture uniforms keep their old values, which is
            // harmless because the fragment shader then does not sample.
            FProgram->setUniformValue(FUniforms[SceneRendererImpl::UTextured], texture != nullptr);
            if (texture) {
                FGl->glActiveTexture(GL_TEXTURE0);
                // Binding here is needed even after an upload inside TextureFor, since a cached
                // texture is returned unbound.
                FGl->glBindTexture(GL_TEXTURE_2D, TextureFor(*texture));
                // These codes are the ones the vertex shader tests: 1 applies the planes to the
                // position within the object, 2 to the position in the scene, and 0 uses the
                // vertices' own coordinates.
                const int texGen = texture->MappingMode == tmmObjectLinear ? 1
                                   : texture->MappingMode == tmmEyeLinear  ? 2
                                                                           : 0;
                FProgram->setUniformValue(FUniforms[SceneRendererImpl::UTexGen], texGen);
                // A coordinate is the plane's dot product with (x, y, z, 1): the plane (0.1, 0, 0,
                // 0) gives 2.5 at x = 25, so the image repeats every 10 units before TextureScale
                // is applied.
                FProgram->setUniformValue(FUniforms[SceneRendererImpl::UTexPlaneS], texture->MappingSCoordinates);
                FProgram->setUniformValue(FUniforms[SceneRendererImpl::UTexPlaneT], texture->MappingTCoordinates);
                FProgram->setUniformValue(FUniforms[SceneRendererImpl::UTexScale], texture->TextureScale.toVector2D());
                FProgram->setUniformValue(FUniforms[SceneRendererImpl::UTexOffset], texture->TextureOffset.toVector2D());
                FProgram->setUniformValue(FUniforms[SceneRendererImpl::UTextureMode], int(texture->TextureMode));
            }
        }
        // A single call draws all ranges of the draw, reading counts, byte offsets and bases from
        // RangeStart onwards. The 32-bit variant takes no base, so its indexes count from the
        // start of the vertex buffer.
        if (batch.ShortIndices)
            FGl->glMultiDrawElementsBaseVertex(GL_TRIANGLES, FDraws.Counts.data() + draw.RangeStart, GL_UNSIGNED_SHORT,
                                               FDrawOffsets.data() + draw.RangeStart, draw.RangeCount,
                                               FDrawBaseVertices.data() + draw.RangeStart);
        else
            FGl->glMultiDrawElements(GL_TRIANGLES, FDraws.Counts.data() + draw.RangeStart, GL_UNSIGNED_INT,
                                     FDrawOffsets.data() + draw.RangeStart, draw.RangeCount);
        ++FStats.DrawCalls;
        // Three indexes make a triangle, so a range of 36 adds 12.
        for (int r = 0; r < draw.RangeCount; ++r)
            FStats.Triangles += std::size_t(FDraws.Counts[draw.RangeStart + r] / 3);
    }
}

// Uses the context's basic function set, which every version offers, so it can also name a context
// too old for Initialize.
QString CurrentContextRendererName()
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (!context)
        return QStringLiteral("(unknown)");
    QOpenGLFunctions *gl = context->functions();
    const auto text = [gl](GLenum name) {
        const GLubyte *value = gl->glGetString(name);
        // OpenGL returns null for a query it cannot answer; that becomes an empty string, which
        // the vendor test below takes as a sign that the context does not respond.
        return value ? QString::fromLatin1(reinterpret_cast<const char *>(value)) : QString();
    };
    if (text(GL_VENDOR).isEmpty())
        return QStringLiteral("(unknown)");
    return text(GL_RENDERER) + QStringLiteral(" (") + text(GL_VERSION) + QStringLiteral(")");
}

// Tries to create a context of its own, without making it current, so the caller's context stays
// in place. The answer is worked out on the first call and kept for the life of the process. Qt
// needs its GUI application object to exist by then.
bool OpenGLCoreAvailable()
{
    static const bool available = [] {
        QOpenGLContext context;
        QSurfaceFormat format = QSurfaceFormat::defaultFormat();
        format.setVersion(3, 3);
        format.setProfile(QSurfaceFormat::CoreProfile);
        context.setFormat(format);
        // A driver may hand out something other than what was requested, so the format of the
        // created context is checked and not the requested one.
        return context.create() && !context.isOpenGLES() && context.format().version() >= qMakePair(3, 3);
    }();
    return available;
}
