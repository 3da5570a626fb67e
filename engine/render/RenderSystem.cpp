/*
 * Draws a world into the window once per frame with OpenGL: sun shadow map, sky, instanced shapes,
 * text labels, sprites, then the UI in window pixels. OnRender drives it all: SetUpView fills a
 * FrameView with the camera, sun and shadow volume, Gather sorts the visible shapes into instance
 * lists per primitive, and the passes read both. The GL objects live in Gpu, which is created on
 * the first rendered frame and belongs to one GL context. A timed warm-up picks the quality level
 * when none is stored, using the time between frame starts. Code that binds GL objects directly,
 * past the shared GlState, has to call Invalidate afterwards, or later passes may trust bindings
 * that have moved.
 */
#include "engine/render/RenderSystem.h"

#include <epoxy/gl.h>
#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <unordered_map>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/DriverCommands.h"
#include "engine/core/Image.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/GlProgram.h"
#include "engine/render/GlState.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Png.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/render/Shaders.h"
#include "engine/render/SpritePass.h"
#include "engine/render/UiDrawList.h"
#include "engine/render/WorldLabel.h"

#if __has_include("engine/text/TextShaper.h")
#include "engine/text/TextShaper.h"
// With the text engine present labels are shaped and drawn. Without it DrawLabels compiles to an
// empty body and Gpu carries no label cache.
#define CC_RENDER_HAS_TEXT 1
#else
#define CC_RENDER_HAS_TEXT 0
#endif

namespace cc {

namespace {

// Per-instance data as the shaders read it (locations 2..7).
struct InstanceData {
  // Takes locations 2 to 5, one per column, because a vertex attribute holds at most four floats;
  // color and params follow at 6 and 7.
  Mat4 model;
  Vec4 color;
  Vec4 params;  // emissive, receives shadows, variation
};
// 16 + 4 + 4 floats. Init steps through this struct in six Vec4 strides, so padding or a new
// member would shift what the shaders read.
static_assert(sizeof(InstanceData) == 24 * sizeof(float));

// A label corner already in world space, so the label shader needs just the view-projection
// matrix. Init describes this layout with offsetof; a changed member type needs a matching change
// there.
struct LabelVertex {
  Vec3 position;
  Vec2 uv;
  Color color;
};

// Approximates sRGB decoding with a 2.2 power, so 0.5 becomes about 0.218. The clamp comes first
// because a power of a negative base is undefined; brightness above 1 has to be multiplied in
// afterwards, as SetUpView does with the light's intensity. Alpha is dropped.
Vec3 ToLinear(const Color& c) { return glm::pow(Vec3(glm::clamp(Vec3(c), Vec3(0.0f), Vec3(1.0f))), Vec3(2.2f)); }

// Hashes a serial into 0..1 so that neighbouring serials give unrelated values. The result depends
// on the serial alone, so a shape keeps its variation from frame to frame. The multiplications
// wrap, which is well defined for unsigned integers.
float Variation(uint64_t serial) {
  uint64_t x = serial * 0x9E3779B97F4A7C15ull;
  x ^= x >> 29;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 32;
  // Keeps the low 16 bits: 0 maps to 0.0 and 65535 to 1.0.
  return float(x & 0xffff) / 65535.0f;
}

// Points p with dot(n, p) + d >= 0 are on the inner side; n has unit length, so that sum is a
// distance in world units.
struct Plane {
  Vec3 n;
  float d;
};

// Reads the six clip planes straight out of a view-projection matrix, in the order left, right,
// bottom, top, near, far. A point is inside when -w <= x <= w, which gives r3 + r0 and r3 - r0,
// and likewise for y and z. The near plane r3 + r2 assumes clip depth from -w to w, the convention
// the light projection in SetUpView also uses.
std::array<Plane, 6> FrustumPlanes(const Mat4& m) {
  std::array<Plane, 6> planes;
  // glm stores matrices by column, so a row is gathered across the four columns.
  auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
  const Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  const Vec4 raw[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  for (int i = 0; i < 6; ++i) {
    // Dividing by the normal's length turns the plane value into a true distance, which
    // SphereVisible compares with a radius.
    const float len = glm::length(Vec3(raw[i]));
    planes[size_t(i)] = {Vec3(raw[i]) / len, raw[i].w / len};
  }
  return planes;
}

// Rejects a sphere that lies wholly outside one plane: with r = 2 a centre 1.5 outside is kept and
// one 2.5 outside is dropped. The test is conservative, as a sphere near a corner of the volume
// can pass without touching it, so it costs an extra instance but drops nothing visible.
bool SphereVisible(const std::array<Plane, 6>& planes, const Vec3& c, float r) {
  for (const Plane& p : planes) {
    if (glm::dot(p.n, c) + p.d < -r) return false;
  }
  return true;
}

}  // namespace

namespace {

// The shape shader for a quality level: its switches after the version line.
std::string MeshSource(const char* source, const QualityLevel& level) {
  // Level 0 gets 0 filter taps, level 1 gets 4 and level 2 gets 12. The count is compiled in,
  // which is why there is one shape program per level.
  const int taps = level.shadows == ShadowQuality::Off ? 0 : level.shadows == ShadowQuality::Low ? 4 : 12;
  const std::string defines = "#define FAST_NORMALS " + std::string(level.surfaceDetail ? "0" : "1") +
                              "\n#define SHADOW_TAPS " + std::to_string(taps) +
                              "\n#define DETAIL " + (level.surfaceDetail ? "1" : "0") + "\n";
  // GLSL requires the version directive before anything else but comments and blanks, so the
  // switches go in right after the first newline. The source must therefore start with its version
  // line.
  std::string s = source;
  s.insert(s.find('\n') + 1, defines);
  return s;
}

}  // namespace

// Holds the GL names and CPU-side buffers of one context. EnsureGpu replaces the whole object when
// another context is current, so nothing here may be carried over to a new window.
struct RenderSystem::Gpu {
  SDL_GLContext context = nullptr;
  GlState state;
  int uniformLookups = 0;  // since the last frame started

  // Programs with their uniform locations, looked up once when linked.
  struct MeshProgram {
    GLuint id = 0;
    GLint viewProj = -1, cameraPos = -1, sunDir = -1, sunColor = -1, ambientSky = -1, ambientGround = -1, fogColor = -1,
          fog = -1, shadowStrength = -1, shadowOn = -1, shadowMatrix = -1, shadowTexel = -1, shadowWorldTexel = -1;
  };
  // Indexed by the quality level that SetUpView copies into FrameView.
  std::array<MeshProgram, RenderQuality::kHighest + 1> mesh;  // one per quality level
  struct {
    GLuint id = 0;
    GLint lightViewProj = -1;
  } shadow;
  struct {
    GLuint id = 0;
    GLint invViewProj = -1, cameraPos = -1, sunDir = -1, sunColor = -1, top = -1, horizon = -1, ground = -1;
  } sky;
  struct {
    GLuint id = 0;
    GLint screen = -1, alphaMask = -1;
  } ui;
  struct {
    GLuint id = 0;
    GLint viewProj = -1, alphaMask = -1;
  } label;
  GLuint upscaleProgram = 0;

  // The two vertex arrays share the mesh buffers but have an instance buffer each, because the
  // camera and the shadow volume see different sets of shapes in the same frame.
  struct Shape {
    GLuint vbo = 0, ibo = 0;
    GLuint vao[2] = {0, 0};          // camera pass, shadow pass
    GLuint instanceVbo[2] = {0, 0};
    GLsizei indexCount = 0;
  };
  std::array<Shape, kPrimitiveCount> shapes;
  // Has no attributes. A core profile context refuses to draw without a bound vertex array, so the
  // sky and upscale triangles use this one.
  GLuint emptyVao = 0;
  GLuint shadowFbo = 0, shadowTex = 0;
  // The size last allocated; EnsureShadowMap compares against it to decide whether the texture can
  // be reused.
  int shadowSize = 0;
  // The world view below 100% render scale: colour texture and depth, upscaled to the window.
  GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
  int sceneWidth = 0, sceneHeight = 0;
  // The world view at 100%: a 4× multisampled target resolved into the window. The window has no
  // multisampling of its own, so the levels below 100% (and the HUD) pay nothing for it.
  GLuint smoothFbo = 0, smoothColor = 0, smoothDepth = 0;
  int smoothWidth = 0, smoothHeight = 0;
  bool smoothFailed = false;  // the driver cannot make it: the view is drawn without samples
  bool windowDepth = false;   // the window has a depth buffer (else a full-scale view without samples needs a target)
  GLuint uiVao = 0, uiVbo = 0, uiIbo = 0;
  GLuint labelVao = 0, labelVbo = 0;
  GLuint whiteTex = 0;
  SpritePass sprites;
  struct Texture {
    GLuint tex = 0;
    uint64_t version = 0;
    PixelFormat format = PixelFormat::RGBA8;
  };
  // Keyed by image id; the stored version tells TextureFor when the pixels have to be uploaded
  // again.
  std::unordered_map<uint32_t, Texture> textures;
  // Refilled by Gather in each frame that has a camera; clearing a vector keeps its capacity, so a
  // steady scene stops allocating.
  std::array<std::vector<InstanceData>, kPrimitiveCount> cameraInstances, shadowInstances;
  // Limits the GL error log to one line for each Gpu, since a faulty draw would otherwise report
  // on every frame.
  bool errorReported = false;
#if CC_RENDER_HAS_TEXT
  // Laid-out label text, by label serial, until the text or its look changes.
  struct LabelCache {
    std::string text;
    Color color{0.0f};
    TextAlignment alignment = TextAlignment::Center;
    ShapedText shaped;
    // The value of the frame counter when the label was last used. 0 means the entry was just
    // created and has no layout yet.
    uint64_t frame = 0;
  };
  std::unordered_map<uint64_t, LabelCache> labels;
  std::unique_ptr<TextShaper> shaper;
  std::vector<LabelVertex> labelVertices;
  uint64_t frame = 0;
#endif

  void Init();
  void Release();
  GLint Locate(GLuint program, const char* name);
  void EnsureShadowMap(int size);
  void EnsureSceneTarget(int width, int height);
  // A level without shadows, or the full scale, frees what the warm-up's higher levels made (a
  // 2048² shadow map is 8 MB, held in system memory by a software driver).
  void ReleaseShadowMap();
  void ReleaseSceneTarget();
  // True when the multisampled target of the full-scale view is ready at this size.
  bool EnsureSmoothTarget(int width, int height);
  void ReleaseSmoothTarget();
  // The GL texture for an image id (0 or unknown: white) and whether it is an alpha mask.
  GLuint TextureFor(uint32_t id, bool& alphaMask);
};

// Counts as it looks up, so the statistics show when a frame asks the driver for locations, which
// can be slow. A name the linker dropped gives -1, and GL ignores uniforms set at -1.
GLint RenderSystem::Gpu::Locate(GLuint program, const char* name) {
  ++uniformLookups;
  return glGetUniformLocation(program, name);
}

// Builds everything that does not depend on the window size or quality choice. A context must be
// current. The shadow map and the two view targets are left to their Ensure methods.
void RenderSystem::Gpu::Init() {
  context = SDL_GL_GetCurrentContext();
  GLint depthBits = 0;
  // The queries below ask about the bound framebuffer, so the window's own has to be bound first.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
#ifdef __EMSCRIPTEN__
  depthBits = 24;  // the canvas is made with one (engine/platform/Window.cpp)
#else
  GLint depthType = GL_NONE;  // asking the size of an attachment that is not there is an error
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &depthType);
  if (depthType != GL_NONE)
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depthBits);
#endif
  windowDepth = depthBits > 0;
  // All levels are linked up front, so the warm-up can change level between frames without a
  // compile landing in its measurements.
  for (int level = 0; level <= RenderQuality::kHighest; ++level) {
    const QualityLevel& q = RenderQuality::Level(level);
    MeshProgram& m = mesh[size_t(level)];
    // Both stages get the same switches, so what the vertex shader passes on matches what the
    // fragment shader expects.
    m.id = LinkProgram(MeshSource(shaders::kMeshVertex, q).c_str(), MeshSource(shaders::kMeshFragment, q).c_str());
    m.viewProj = Locate(m.id, "uViewProj");
    m.cameraPos = Locate(m.id, "uCameraPos");
    m.sunDir = Locate(m.id, "uSunDir");
    m.sunColor = Locate(m.id, "uSunColor");
    m.ambientSky = Locate(m.id, "uAmbientSky");
    m.ambientGround = Locate(m.id, "uAmbientGround");
    m.fogColor = Locate(m.id, "uFogColor");
    m.fog = Locate(m.id, "uFog");
    m.shadowStrength = Locate(m.id, "uShadowStrength");
    m.shadowOn = Locate(m.id, "uShadowOn");
    m.shadowMatrix = Locate(m.id, "uShadowMatrix");
    m.shadowTexel = Locate(m.id, "uShadowTexel");
    m.shadowWorldTexel = Locate(m.id, "uShadowWorldTexel");
    // Samplers read unit 0 for the life of the program.
    glUseProgram(m.id);
    glUniform1i(Locate(m.id, "uShadowMap"), 0);
  }
  shadow.id = LinkProgram(shaders::kShadowVertex, shaders::kShadowFragment);
  shadow.lightViewProj = Locate(shadow.id, "uLightViewProj");
  sky.id = LinkProgram(shaders::kSkyVertex, shaders::kSkyFragment);
  sky.invViewProj = Locate(sky.id, "uInvViewProj");
  sky.cameraPos = Locate(sky.id, "uCameraPos");
  sky.sunDir = Locate(sky.id, "uSunDir");
  sky.sunColor = Locate(sky.id, "uSunColor");
  sky.top = Locate(sky.id, "uTop");
  sky.horizon = Locate(sky.id, "uHorizon");
  sky.ground = Locate(sky.id, "uGround");
  ui.id = LinkProgram(shaders::kUiVertex, shaders::kUiFragment);
  ui.screen = Locate(ui.id, "uScreen");
  ui.alphaMask = Locate(ui.id, "uAlphaMask");
  glUseProgram(ui.id);
  glUniform1i(Locate(ui.id, "uTex"), 0);
  // Labels reuse the UI fragment shader with a vertex shader of their own, so the alpha-mask
  // switch works the same way in both.
  label.id = LinkProgram(shaders::kLabelVertex, shaders::kUiFragment);
  label.viewProj = Locate(label.id, "uViewProj");
  label.alphaMask = Locate(label.id, "uAlphaMask");
  glUseProgram(label.id);
  glUniform1i(Locate(label.id, "uTex"), 0);
  upscaleProgram = LinkProgram(shaders::kUpscaleVertex, shaders::kUpscaleFragment);
  glUseProgram(upscaleProgram);
  glUniform1i(Locate(upscaleProgram, "uTex"), 0);
  glUseProgram(0);

  // Each mesh is uploaded once and stays on the GPU; from then on only the instance buffers
  // change.
  for (int p = 0; p < kPrimitiveCount; ++p) {
    const MeshData meshData = BuildPrimitiveMesh(Primitive(p));
    Shape& s = shapes[size_t(p)];
    glGenBuffers(1, &s.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(meshData.vertices.size() * sizeof(MeshVertex)), meshData.vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &s.ibo);
    s.indexCount = GLsizei(meshData.indices.size());
    glGenBuffers(2, s.instanceVbo);
    glGenVertexArrays(2, s.vao);
    for (int pass = 0; pass < 2; ++pass) {
      glBindVertexArray(s.vao[pass]);
      // The index buffer binding is stored in the vertex array, so it is made once for each of the
      // two. The data itself is uploaded on the first pass alone, since both share the buffer.
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.ibo);
      if (pass == 0)
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(meshData.indices.size() * sizeof(uint32_t)), meshData.indices.data(), GL_STATIC_DRAW);
      // An attribute pointer remembers the array buffer bound at the time of the call, so the mesh
      // buffer must be bound before attributes 0 and 1 and the instance buffer before 2 to 7.
      glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
      glEnableVertexAttribArray(0);
      glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, position)));
      glEnableVertexAttribArray(1);
      glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
      glBindBuffer(GL_ARRAY_BUFFER, s.instanceVbo[pass]);
      for (GLuint i = 0; i < 6; ++i) {
        glEnableVertexAttribArray(2 + i);
        // The offset grows by 16 bytes per attribute: the model columns at 0, 16, 32 and 48, the
        // colour at 64 and the params at 80.
        glVertexAttribPointer(2 + i, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData), reinterpret_cast<void*>(size_t(i) * sizeof(Vec4)));
        // A divisor of 1 advances these attributes once per instance instead of once per vertex.
        glVertexAttribDivisor(2 + i, 1);
      }
    }
  }
  glGenVertexArrays(1, &emptyVao);

  glGenVertexArrays(1, &uiVao);
  glGenBuffers(1, &uiVbo);
  glGenBuffers(1, &uiIbo);
  glBindVertexArray(uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, color)));

  glGenVertexArrays(1, &labelVao);
  glGenBuffers(1, &labelVbo);
  glBindVertexArray(labelVao);
  glBindBuffer(GL_ARRAY_BUFFER, labelVbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LabelVertex), reinterpret_cast<void*>(offsetof(LabelVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(LabelVertex), reinterpret_cast<void*>(offsetof(LabelVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(LabelVertex), reinterpret_cast<void*>(offsetof(LabelVertex, color)));
  // Unbinding keeps a later index-buffer bind from altering the label vertex array.
  glBindVertexArray(0);

  // One opaque white pixel, bound wherever there is no usable image.
  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &whiteTex);
  glBindTexture(GL_TEXTURE_2D, whiteTex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  sprites.Init();
  // Everything above bound objects directly, so the state tracker must forget what it knew.
  state.Invalidate();
}

// Makes a square depth texture of the wanted size and attaches it, or returns at once when it
// already fits. The framebuffer object outlives the texture and is reused. Leaves the window's
// framebuffer bound, so ShadowPass binds the shadow one after this call.
void RenderSystem::Gpu::EnsureShadowMap(int size) {
  if (shadowTex && shadowSize == size) return;
  if (shadowTex) glDeleteTextures(1, &shadowTex);
  if (!shadowFbo) glGenFramebuffers(1, &shadowFbo);
  shadowSize = size;
  glGenTextures(1, &shadowTex);
  glBindTexture(GL_TEXTURE_2D, shadowTex);
  // 16 bits of depth: the sun's box is a few hundred metres deep, so a step is under a centimetre
  // and the lookup's bias some 25 steps; the map is half the size (8 MB at 2048² instead of 16,
  // held in system memory by a software driver).
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
  // With the comparison mode set below, linear filtering blends the results of neighbouring depth
  // tests rather than the depths, which softens shadow edges.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // A lookup outside the map reads the border depth 1.0. With the less-or-equal comparison that
  // counts as lit, so ground beyond the shadow volume is not darkened; clamping to the edge would
  // smear the outermost casters outwards.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
  const float border[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
  // The framebuffer has no colour attachment, and some GL versions call it incomplete unless the
  // draw and read buffers are switched off. This setting belongs to the framebuffer object, not
  // the context.
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) LogError("render: the shadow-map framebuffer is incomplete");
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  state.Invalidate();  // texture and framebuffer bindings moved
}

// Does nothing when there is no map, so OnRender can call it in each frame without shadows. The
// framebuffer object stays; zeroing shadowTex makes the next EnsureShadowMap create and attach a
// new texture.
void RenderSystem::Gpu::ReleaseShadowMap() {
  if (!shadowTex) return;
  glDeleteTextures(1, &shadowTex);
  shadowTex = 0;
  shadowSize = 0;
  state.Invalidate();
}

// Zeroes the names as well as deleting them, because sceneFbo being 0 is what tells
// EnsureSceneTarget to generate new ones.
void RenderSystem::Gpu::ReleaseSceneTarget() {
  if (!sceneFbo) return;
  glDeleteFramebuffers(1, &sceneFbo);
  glDeleteTextures(1, &sceneColor);
  glDeleteRenderbuffers(1, &sceneDepth);
  sceneFbo = sceneColor = sceneDepth = 0;
  sceneWidth = sceneHeight = 0;
  state.Invalidate();
}

void RenderSystem::Gpu::ReleaseSmoothTarget() {
  if (!smoothFbo) return;
  glDeleteFramebuffers(1, &smoothFbo);
  glDeleteRenderbuffers(1, &smoothColor);
  glDeleteRenderbuffers(1, &smoothDepth);
  smoothFbo = smoothColor = smoothDepth = 0;
  smoothWidth = smoothHeight = 0;
  state.Invalidate();
}

// Returns true when the target can be drawn into. A failure is remembered, so the driver is asked
// once and not on every frame; a new Gpu, made for a new context, tries again.
bool RenderSystem::Gpu::EnsureSmoothTarget(int width, int height) {
#ifdef __EMSCRIPTEN__
  // WebGL2 refuses to resolve samples into a canvas whose format differs from the target's; the
  // canvas is made antialiased instead (engine/platform/Window.cpp), so the view is drawn straight
  // into it.
  (void)width;
  (void)height;
  return false;
#else
  if (smoothFailed) return false;
  if (smoothFbo && smoothWidth == width && smoothHeight == height) return true;
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  // Asks for four samples or whatever smaller number the driver allows. Fewer than two would
  // smooth nothing, so that counts as failure.
  const GLsizei samples = std::min<GLsizei>(4, maxSamples);
  if (samples < 2) {
    smoothFailed = true;
    return false;
  }
  if (!smoothFbo) {
    glGenFramebuffers(1, &smoothFbo);
    glGenRenderbuffers(1, &smoothColor);
    glGenRenderbuffers(1, &smoothDepth);
  }
  smoothWidth = width;
  smoothHeight = height;
  // On a resize the names are kept and just their storage is allocated anew. Colour and depth must
  // have the same sample count, or the framebuffer is incomplete.
  glBindRenderbuffer(GL_RENDERBUFFER, smoothColor);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, smoothDepth);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, smoothFbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, smoothColor);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, smoothDepth);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  state.Invalidate();
  if (!complete) {
    LogWarning("render: no multisampled target for the world view; it is drawn without smoothing");
    // Release clears the names and sizes first, so no half-made target is left for the next frame
    // to find.
    ReleaseSmoothTarget();
    smoothFailed = true;
  }
  return complete;
#endif
}

// Allocates the single-sample target at the given size, reusing the GL names on a resize. Unlike
// the multisampled one its colour is a texture, because UpscalePass samples it.
void RenderSystem::Gpu::EnsureSceneTarget(int width, int height) {
  if (sceneFbo && sceneWidth == width && sceneHeight == height) return;
  if (!sceneFbo) {
    glGenFramebuffers(1, &sceneFbo);
    glGenTextures(1, &sceneColor);
    glGenRenderbuffers(1, &sceneDepth);
  }
  sceneWidth = width;
  sceneHeight = height;
  glBindTexture(GL_TEXTURE_2D, sceneColor);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // Linear filtering does the actual upscaling, and clamping keeps the opposite border from
  // bleeding in at the window's edges.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) LogError("render: the scaled view's framebuffer is incomplete");
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  state.Invalidate();
}

// Uploads an image on first use and again whenever its version changes; otherwise it returns the
// cached texture. Callers need alphaMask on each call, so it is set before the early return for a
// cached texture.
GLuint RenderSystem::Gpu::TextureFor(uint32_t id, bool& alphaMask) {
  alphaMask = false;
  Image* image = id ? ImageRegistry::Instance().Get(id) : nullptr;
  if (!image || image->width <= 0 || image->height <= 0) return whiteTex;
  const size_t bpp = image->format == PixelFormat::R8 ? 1 : 4;
  // glTexImage2D reads width * height * bpp bytes without knowing the buffer's length. A 64x64
  // RGBA image needs 16384 bytes; with fewer the white pixel is used instead of reading past the
  // end.
  if (image->pixels.size() < size_t(image->width) * size_t(image->height) * bpp) return whiteTex;
  Texture& t = textures[id];
  alphaMask = image->format == PixelFormat::R8;
  if (t.tex && t.version == image->version) return t.tex;
  if (!t.tex) glGenTextures(1, &t.tex);
  // Bound through the state tracker, so its record stays right even when this runs in the middle
  // of a UI or label pass.
  state.BindTexture(t.tex);
  // GL assumes rows padded to 4 bytes by default. An R8 image 5 pixels wide would then be read as
  // 8 bytes per row and come out skewed.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (alphaMask)
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, image->width, image->height, 0, GL_RED, GL_UNSIGNED_BYTE, image->pixels.data());
  else
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image->width, image->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, image->pixels.data());
  const GLint filter = image->linearFilter ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  t.version = image->version;
  t.format = image->format;
  return t.tex;
}

// Deletes the GL objects and clears the context, so a second call returns at the guard.
void RenderSystem::Gpu::Release() {
  // Only while our context is current: after the window closed the names died with it.
  if (!context || SDL_GL_GetCurrentContext() != context) return;
  for (const MeshProgram& m : mesh) glDeleteProgram(m.id);
  for (GLuint p : {shadow.id, sky.id, ui.id, label.id, upscaleProgram}) glDeleteProgram(p);
  for (Shape& s : shapes) {
    glDeleteBuffers(1, &s.vbo);
    glDeleteBuffers(1, &s.ibo);
    glDeleteBuffers(2, s.instanceVbo);
    glDeleteVertexArrays(2, s.vao);
  }
  glDeleteVertexArrays(1, &emptyVao);
  glDeleteVertexArrays(1, &uiVao);
  glDeleteBuffers(1, &uiVbo);
  glDeleteBuffers(1, &uiIbo);
  glDeleteVertexArrays(1, &labelVao);
  glDeleteBuffers(1, &labelVbo);
  glDeleteTextures(1, &whiteTex);
  sprites.Release();
  if (shadowTex) glDeleteTextures(1, &shadowTex);
  if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
  if (sceneFbo) {
    glDeleteFramebuffers(1, &sceneFbo);
    glDeleteTextures(1, &sceneColor);
    glDeleteRenderbuffers(1, &sceneDepth);
  }
  ReleaseSmoothTarget();
  for (auto& [id, t] : textures) glDeleteTextures(1, &t.tex);
  textures.clear();
  context = nullptr;
}

// What the passes of one frame share: the camera, the sun, the shadow volume and the level.
struct RenderSystem::FrameView {
  // World to clip space for the camera. Its inverse gives SkyPass the view rays, and its planes
  // give Gather the culling volume.
  Mat4 viewProj{1.0f};
  Vec3 camPos{0.0f}, camRight{1, 0, 0}, camUp{0, 1, 0};
  Vec3 sunDir{0, -1, 0}, sunColor{1.0f};
  float shadowStrength = 0.75f;
  // When false the shadow fields below keep their defaults, and the passes do not use them.
  bool shadows = false;
  int shadowSize = 0;
  // Width of one shadow texel in metres, used to snap the volume and passed on to the shape
  // shader.
  float texelWorld = 0.0f;
  // The first maps the world to the light's clip space for drawing the map, the second to 0..1 for
  // looking it up.
  Mat4 lightViewProj{1.0f}, shadowMatrix{1.0f};
  float viewDistance = 0.0f;  // 0: no limit
  int level = RenderQuality::kHighest;
};

// Touches no GL: there may be no window yet, so the Gpu waits for the first frame.
RenderSystem::RenderSystem(World& world) : mWorld(world) { LoadQuality(); }

RenderSystem::~RenderSystem() {
  if (mGpu) mGpu->Release();
}

// Holds a single request, so a second one before the next frame replaces the first. The frame that
// serves it clears the path.
void RenderSystem::RequestScreenshot(std::string path) { mScreenshotPath = std::move(path); }

// Reads the stored choice and drops any warm-up in progress. Without a valid choice the full look
// is set, until OnRender or the warm-up lowers it.
void RenderSystem::LoadQuality() {
  Prefs& prefs = Prefs::Instance();
  // -1 is outside both ranges, so a missing key also fails the comparison with the clamped value.
  const int level = prefs.GetInt(RenderQuality::kLevelKey, -1);
  const int scale = prefs.GetInt(RenderQuality::kScaleKey, -1);
  // A stored level of 5 clamps to 2 and so differs from itself, which rejects the pair. A scale of
  // 60 lies within 50..100 and is accepted, though the settings steps are 25 apart.
  const RenderQuality saved{level, scale};
  // Old saves have neither key; a damaged value counts as none: the warm-up chooses again.
  mQualityChosen = prefs.Has(RenderQuality::kLevelKey) && prefs.Has(RenderQuality::kScaleKey) && saved.Clamped() == saved;
  mQuality = mQualityChosen ? saved : RenderQuality{};
  mWarmup.reset();
  mWarmupFramePending = false;
}

// Ends any warm-up, so a choice made while it runs is not overwritten by its result. The values
// are clamped before saving, which means LoadQuality will accept them.
void RenderSystem::SetQuality(RenderQuality quality, bool save) {
  mQuality = quality.Clamped();
  mQualityChosen = true;
  mWarmup.reset();
  mWarmupFramePending = false;
  if (save) {
    Prefs::Batch together;  // both keys in one commit
    Prefs::Instance().SetInt(RenderQuality::kLevelKey, mQuality.level);
    Prefs::Instance().SetInt(RenderQuality::kScaleKey, mQuality.scalePercent);
  }
}

// Feeds the finished frame to the warm-up and sets the quality for the one about to be drawn.
// drewView tells whether the last frame drew any shapes; empty frames such as menus would make
// each step look cheap. A full run takes 16 lead-in frames plus 8 for each of up to 5 steps, 56 at
// most.
void RenderSystem::UpdateWarmup(bool drewView) {
  // Called at the start of a frame: the time since the last frame's start is that frame's cost.
  const auto now = std::chrono::steady_clock::now();
  const double seconds = std::chrono::duration<double>(now - mLastRenderStart).count();
  // Updated before any return, so the interval spans one frame even if automatic quality is
  // switched on later.
  mLastRenderStart = now;
  if (mQualityChosen || !mSettings.autoQuality) return;
  // The pending flag is tested first, so the time of a frame that was not drawn for the warm-up is
  // not counted.
  if (mWarmup && mWarmupFramePending && mWarmup->AddFrame(seconds)) {
    const RenderQuality choice = mWarmup->Choice();
    LogInfo("render: quality level " + std::to_string(choice.level) + " at " + std::to_string(choice.scalePercent) +
            "% chosen from a warm-up (saved; the settings panel changes it)");
    // SetQuality destroys the warm-up, which is why the choice was copied out beforehand.
    SetQuality(choice, true);
    return;
  }
  // Stays false when nothing was drawn, so the warm-up pauses with its step and times kept and
  // resumes when shapes appear again.
  mWarmupFramePending = false;
  if (!drewView) return;
  if (!mWarmup) {
    // A choice may have been stored since start-up (the driver's prefs set): it wins.
    LoadQuality();
    if (mQualityChosen) return;
    mWarmup = std::make_unique<QualityWarmup>();
  }
  // The frame now being built uses this step, and its cost arrives with the next call.
  mQuality = mWarmup->Current();
  mWarmupFramePending = true;
}

// The old Gpu is dropped without Release, since its names belong to a context that is no longer
// current and could match live objects in the new one.
void RenderSystem::EnsureGpu() {
  if (mGpu && mGpu->context != SDL_GL_GetCurrentContext()) mGpu.reset();  // a new window: start afresh
  if (!mGpu) {
    mGpu = std::make_unique<Gpu>();
    mGpu->Init();
  }
}

// Fills the FrameView that Gather and the passes depend on, so it runs first. Every path returns
// true.
bool RenderSystem::SetUpView(const Camera& camera, float aspect, const RenderSettings& rs, FrameView& v) const {
  const QualityLevel& q = RenderQuality::Level(mQuality.level);
  v.level = mQuality.level;
  const Mat4 view = camera.ViewMatrix();
  const Mat4 proj = camera.ProjectionMatrix(aspect);
  v.viewProj = proj * view;
  const Transform& ct = camera.GetTransform();
  v.camPos = ct.Position();
  v.camRight = ct.Right();
  v.camUp = ct.Up();
  // The level's limit counts when it is nearer than the camera's far clip: 150 against a far clip
  // of 1000 gives 150, while against 100 it gives 0, as the far clip already cuts sooner.
  v.viewDistance = q.viewDistance > 0.0f && q.viewDistance < camera.farClip ? q.viewDistance : 0.0f;

  // The sun: the scene's light, or a default warm one from the south-east.
  const Light* light = Light::Main(mWorld);
  v.sunDir = Normalized(Vec3(-0.35f, -0.75f, 0.55f));
  v.sunColor = ToLinear(Color(1.0f, 0.94f, 0.82f, 1.0f)) * 1.1f;
  v.shadowStrength = 0.75f;
  v.shadows = mSettings.shadows && q.shadows != ShadowQuality::Off;
  if (light) {
    v.sunDir = Normalized(light->Direction());
    // A unit vector has a squared length of 1, so a value under 0.5 means there was no usable
    // direction to normalise. Straight down is used instead.
    if (glm::dot(v.sunDir, v.sunDir) < 0.5f) v.sunDir = Vec3(0.0f, -1.0f, 0.0f);
    // The intensity is applied after the conversion to linear, so the sun may be brighter than 1;
    // a negative value gives no light.
    v.sunColor = ToLinear(light->color) * std::max(0.0f, light->intensity);
    v.shadowStrength = Clamp(light->shadowStrength, 0.0f, 1.0f);
    // The render settings, the quality level and the light must all allow shadows.
    v.shadows = v.shadows && light->shadows;
  }
  (void)rs;
  if (!v.shadows) return true;

  // Shadow cascade: a sphere around the part of the view that receives shadows.
  const Vec3 camFwd = ct.Forward();
  // The clamp keeps the half angle below 90 degrees, where the tangent has no finite value.
  const float tanV = std::tan(Clamp(camera.fieldOfView, 1.0f, 179.0f) * kDeg2Rad * 0.5f);
  // The squared tangent of the angle from the view axis to a corner of the view, so a corner at
  // depth d lies sqrt(k) * d from the axis.
  const float k = tanV * tanV * (1.0f + aspect * aspect);
  const float dist = std::min(q.shadowDistance, camera.farClip);
  // The centre of the smallest sphere through the camera and the far corners, held at the far
  // plane for wide views. With a 40 degree field of view, aspect 1 and dist 60, k is about 0.265
  // and along about 37.9; at 60 degrees and 16:9, k is about 1.39 and along is capped at 60.
  const float along = std::min(dist * (1.0f + k) * 0.5f, dist);
  // Has to cover both the camera and the far corners. In the two cases above it is about 37.9 and
  // 70.7. A sphere keeps its size as the camera turns, so the texel size stays constant too.
  const float radius = std::max(along, std::sqrt((dist - along) * (dist - along) + k * dist * dist));
  v.shadowSize = std::clamp(q.shadowMapSize, 256, 8192);
  // A radius of 37.9 on a 2048 map gives texels of about 3.7 cm.
  v.texelWorld = 2.0f * radius / float(v.shadowSize);
  // A look-at matrix collapses when up is parallel to the view direction, so a nearly vertical sun
  // uses Z instead.
  const Vec3 up = std::abs(v.sunDir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  // Looks from the world origin rather than the camera, so the texel grid is fixed in the world
  // and the snapping below has a steady reference.
  const Mat4 lightView = glm::lookAtLH(Vec3(0.0f), v.sunDir, up);
  // Snap the centre to whole texels in light space so shadows do not shimmer as the camera moves.
  Vec3 centerLs = Vec3(lightView * Vec4(v.camPos + camFwd * along, 1.0f));
  // With texels of 0.05 a centre at 12.37 moves to 12.35. The volume then shifts by whole texels,
  // and a still object covers the same ones each time. Depth needs no snapping.
  centerLs.x = std::floor(centerLs.x / v.texelWorld) * v.texelWorld;
  centerLs.y = std::floor(centerLs.y / v.texelWorld) * v.texelWorld;
  const float backReach = 250.0f;  // casters this far towards the sun still shadow the area
  // The light looks along +z, so pulling the near side back takes in casters between the sun and
  // the visible area. The _NO form yields depth from -1 to 1, as FrustumPlanes and the bias matrix
  // expect.
  const Mat4 lightProj = glm::orthoLH_NO(centerLs.x - radius, centerLs.x + radius, centerLs.y - radius, centerLs.y + radius,
                                         centerLs.z - radius - backReach, centerLs.z + radius);
  v.lightViewProj = lightProj * lightView;
  // Halves and then shifts: -1 becomes 0, 0 becomes 0.5 and 1 becomes 1, the range of texture
  // coordinates and stored depth.
  const Mat4 bias = glm::translate(Mat4(1.0f), Vec3(0.5f)) * glm::scale(Mat4(1.0f), Vec3(0.5f));
  v.shadowMatrix = bias * v.lightViewProj;
  return true;
}

// Makes one pass over the live renderers and copies each visible one into the camera list, the
// shadow list, both or neither. All() covers every world, so shapes of other worlds are filtered
// out here.
void RenderSystem::Gather(World& world, const FrameView& v) {
  Gpu& g = *mGpu;
  const auto frustum = FrustumPlanes(v.viewProj);
  // Without shadows this comes from an identity matrix, and the planes are not consulted.
  const auto shadowFrustum = FrustumPlanes(v.lightViewProj);
  for (int p = 0; p < kPrimitiveCount; ++p) {
    g.cameraInstances[size_t(p)].clear();
    g.shadowInstances[size_t(p)].clear();
  }
  const auto gatherStart = std::chrono::steady_clock::now();
  const float far = v.viewDistance;
  for (MeshRenderer* r : MeshRenderer::All()) {
    if (!r->IsActiveAndEnabled() || &r->GetWorld() != &world) continue;
    const size_t p = size_t(r->primitive);
    // An invalid enum value would index past the arrays; a negative one becomes a huge size_t and
    // is caught as well.
    if (p >= size_t(kPrimitiveCount)) continue;
    const Mat4& m = r->ShapeMatrix();
    const Vec3 natural = MeshRenderer::NaturalSize(r->primitive);
    // The meshes are centred on the origin, so the matrix's translation is the centre of the
    // shape.
    const Vec3 c(m[3]);
    // Half the diagonal of the scaled box, where each column's length is the scale along that
    // axis. A 2 x 2 x 1 metre box gives 0.5 * sqrt(4 + 4 + 1) = 1.5, whatever its rotation.
    const float rad = 0.5f * std::sqrt(glm::dot(Vec3(m[0]), Vec3(m[0])) * natural.x * natural.x +
                                       glm::dot(Vec3(m[1]), Vec3(m[1])) * natural.y * natural.y +
                                       glm::dot(Vec3(m[2]), Vec3(m[2])) * natural.z * natural.z);
    const InstanceData inst{m, r->color, Vec4(r->emissive, r->receiveShadows ? 1.0f : 0.0f, Variation(r->Serial()), 0.0f)};
    // Beyond the view distance a shape is not drawn at all (the fog has closed in by then).
    const bool near = far <= 0.0f || glm::distance(c, v.camPos) - rad <= far;
    if (near && (!mSettings.frustumCulling || SphereVisible(frustum, c, rad))) g.cameraInstances[p].push_back(inst);
    // Tested apart from the camera's frustum and view distance, because a shape off screen can
    // still throw its shadow into view.
    if (v.shadows && r->castShadows && SphereVisible(shadowFrustum, c, rad)) g.shadowInstances[p].push_back(inst);
  }
  mStats.gatherMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - gatherStart).count();
}

// Renders depth from the sun into the shadow map. It must run before ShapePass, which samples the
// map.
void RenderSystem::ShadowPass(const FrameView& v) {
  Gpu& g = *mGpu;
  GlState& st = g.state;
  g.EnsureShadowMap(v.shadowSize);
  st.BindFramebuffer(g.shadowFbo);
  st.Viewport(v.shadowSize, v.shadowSize);
  // glClear obeys the depth mask, so writes have to be on before the clear.
  st.DepthMask(true);
  glClear(GL_DEPTH_BUFFER_BIT);
  st.Enable(GL_DEPTH_TEST, true);
  glDepthFunc(GL_LEQUAL);
  // Both sides cast, so a Plane or Quad throws a shadow whichever way it faces.
  st.Enable(GL_CULL_FACE, false);
  st.Enable(GL_POLYGON_OFFSET_FILL, true);
  // Pushes the stored depth slightly away from the sun, more on steep slopes, so that a lit
  // surface does not shadow itself in stripes.
  glPolygonOffset(1.5f, 3.0f);
  st.UseProgram(g.shadow.id);
  glUniformMatrix4fv(g.shadow.lightViewProj, 1, GL_FALSE, glm::value_ptr(v.lightViewProj));
  for (int p = 0; p < kPrimitiveCount; ++p) {
    auto& list = g.shadowInstances[size_t(p)];
    if (list.empty()) continue;
    Gpu::Shape& s = g.shapes[size_t(p)];
    glBindBuffer(GL_ARRAY_BUFFER, s.instanceVbo[1]);
    // Replaces the whole buffer, so the driver can hand out fresh storage instead of waiting for
    // draws that still read the old one. The vertex array refers to the buffer's name and needs no
    // change.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list.size() * sizeof(InstanceData)), list.data(), GL_STREAM_DRAW);
    st.BindVertexArray(s.vao[1]);
    glDrawElementsInstanced(GL_TRIANGLES, s.indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(list.size()));
    mStats.shadowInstances += int(list.size());
    // Widened before multiplying, since thousands of instances of a dense mesh can exceed 32 bits.
    mStats.triangles += (long long)(s.indexCount / 3) * (long long)list.size();
    ++mStats.drawCalls;
  }
  st.Enable(GL_POLYGON_OFFSET_FILL, false);
}

// Paints the background with no depth test and no depth writes, so it has to come before the
// shapes, which would otherwise be covered.
void RenderSystem::SkyPass(const FrameView& v, const RenderSettings& rs) {
  Gpu& g = *mGpu;
  GlState& st = g.state;
  st.Enable(GL_DEPTH_TEST, false);
  st.DepthMask(false);
  st.UseProgram(g.sky.id);
  const Mat4 skyInv = glm::inverse(v.viewProj);
  glUniformMatrix4fv(g.sky.invViewProj, 1, GL_FALSE, glm::value_ptr(skyInv));
  glUniform3fv(g.sky.cameraPos, 1, glm::value_ptr(v.camPos));
  glUniform3fv(g.sky.sunDir, 1, glm::value_ptr(v.sunDir));
  glUniform3fv(g.sky.sunColor, 1, glm::value_ptr(v.sunColor));
  const Vec3 top = ToLinear(rs.skyTopColor), hor = ToLinear(rs.skyHorizonColor), gnd = ToLinear(rs.groundColor);
  glUniform3fv(g.sky.top, 1, glm::value_ptr(top));
  glUniform3fv(g.sky.horizon, 1, glm::value_ptr(hor));
  glUniform3fv(g.sky.ground, 1, glm::value_ptr(gnd));
  st.BindVertexArray(g.emptyVao);
  // One triangle from three vertices without attributes; the vertex shader has to place them from
  // the vertex index.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++mStats.drawCalls;
  ++mStats.triangles;
  // ShapePass does not set the depth mask itself and relies on finding it on.
  st.DepthMask(true);
}

// Draws each primitive's visible instances with one call, using the program of the frame's quality
// level.
void RenderSystem::ShapePass(const FrameView& v, const RenderSettings& rs) {
  Gpu& g = *mGpu;
  GlState& st = g.state;
  st.Enable(GL_DEPTH_TEST, true);
  glDepthFunc(GL_LEQUAL);
  st.Enable(GL_CULL_FACE, true);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  st.Enable(GL_BLEND, false);
  const Gpu::MeshProgram& mp = g.mesh[size_t(v.level)];
  st.UseProgram(mp.id);
  glUniformMatrix4fv(mp.viewProj, 1, GL_FALSE, glm::value_ptr(v.viewProj));
  glUniform3fv(mp.cameraPos, 1, glm::value_ptr(v.camPos));
  glUniform3fv(mp.sunDir, 1, glm::value_ptr(v.sunDir));
  glUniform3fv(mp.sunColor, 1, glm::value_ptr(v.sunColor));
  const float amb = std::max(0.0f, rs.ambientIntensity);
  const Vec3 ambSky = ToLinear(rs.ambientSkyColor) * amb, ambGround = ToLinear(rs.ambientGroundColor) * amb;
  glUniform3fv(mp.ambientSky, 1, glm::value_ptr(ambSky));
  glUniform3fv(mp.ambientGround, 1, glm::value_ptr(ambGround));
  const Vec3 fog = ToLinear(rs.fogColor);
  glUniform3fv(mp.fogColor, 1, glm::value_ptr(fog));
  // The end is kept at least 0.01 beyond the configured start, so the fog range does not shrink to
  // nothing.
  float fogStart = std::max(0.0f, rs.fogStart), fogEnd = std::max(rs.fogStart + 0.01f, rs.fogEnd);
  if (v.viewDistance > 0.0f && fogEnd > v.viewDistance) {
    // A shorter view: the fog closes in so that shapes fade out before they are left out.
    fogEnd = v.viewDistance;
    // With a view distance of 150 and fog set to 100..600, the end becomes 150 and the start
    // min(100, 60) = 60, leaving 90 metres to fade over.
    fogStart = std::min(fogStart, fogEnd * 0.4f);
  }
  glUniform2f(mp.fog, fogStart, fogEnd);
  glUniform1f(mp.shadowStrength, v.shadowStrength);
  glUniform1i(mp.shadowOn, v.shadows ? 1 : 0);
  // These uniforms go with a shadow map that exists; otherwise shadowSize is 0 and the division
  // would be meaningless.
  if (v.shadows) {
    glUniformMatrix4fv(mp.shadowMatrix, 1, GL_FALSE, glm::value_ptr(v.shadowMatrix));
    glUniform1f(mp.shadowTexel, 1.0f / float(v.shadowSize));
    glUniform1f(mp.shadowWorldTexel, v.texelWorld);
  }
  st.BindTexture(v.shadows ? g.shadowTex : 0);
  for (int p = 0; p < kPrimitiveCount; ++p) {
    auto& list = g.cameraInstances[size_t(p)];
    if (list.empty()) continue;
    Gpu::Shape& s = g.shapes[size_t(p)];
    glBindBuffer(GL_ARRAY_BUFFER, s.instanceVbo[0]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list.size() * sizeof(InstanceData)), list.data(), GL_STREAM_DRAW);
    st.BindVertexArray(s.vao[0]);
    // Flat shapes are seen from both sides.
    const bool flat = Primitive(p) == Primitive::Plane || Primitive(p) == Primitive::Quad;
    // Set for each primitive, as the one drawn before may have left culling the other way.
    st.Enable(GL_CULL_FACE, !flat);
    glDrawElementsInstanced(GL_TRIANGLES, s.indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(list.size()));
    mStats.meshInstances += int(list.size());
    mStats.triangles += (long long)(s.indexCount / 3) * (long long)list.size();
    ++mStats.drawCalls;
  }
  st.BindTexture(0);
  st.Enable(GL_CULL_FACE, false);
}

// Hands the sprites the camera's axes and the same fog range as the shapes. It runs after the
// shapes have filled the depth buffer.
void RenderSystem::SpritesPass(World& world, const Camera& camera, const FrameView& v, const RenderSettings& rs) {
  SpriteView sv;
  sv.viewProj = v.viewProj;
  sv.eye = v.camPos;
  sv.right = v.camRight;
  sv.up = v.camUp;
  sv.forward = camera.GetTransform().Forward();
  sv.fogColor = Vec3(rs.fogColor);
  // The shapes' fog (see ShapePass), so sprites fade into it alike.
  sv.fogStart = std::max(0.0f, rs.fogStart);
  sv.fogEnd = std::max(rs.fogStart + 0.01f, rs.fogEnd);
  if (v.viewDistance > 0.0f && sv.fogEnd > v.viewDistance) {
    sv.fogEnd = v.viewDistance;
    sv.fogStart = std::min(sv.fogStart, sv.fogEnd * 0.4f);
  }
  mGpu->sprites.Draw(world, sv, mGpu->state, mStats);
}

// Stretches the scene texture over the window. It comes before the UI, so text and panels stay
// sharp at any render scale.
void RenderSystem::UpscalePass(int width, int height) {
  Gpu& g = *mGpu;
  GlState& st = g.state;
  st.BindFramebuffer(0);
  st.Viewport(width, height);
  st.Enable(GL_DEPTH_TEST, false);
  // The scene replaces what is in the window; blending would mix in the clear colour through the
  // texture's alpha.
  st.Enable(GL_BLEND, false);
  st.Enable(GL_CULL_FACE, false);
  st.UseProgram(g.upscaleProgram);
  st.BindTexture(g.sceneColor);
  st.BindVertexArray(g.emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++mStats.drawCalls;
  ++mStats.triangles;
  st.BindTexture(0);
}

// Draws the UI list in its own order, later commands over earlier ones. Without a list or with an
// empty one it leaves the GL state alone.
void RenderSystem::UiPass(int width, int height) {
  static const UiDrawList kNoUi;
  const UiDrawList& ui = mUiDrawList ? *mUiDrawList : kNoUi;
  if (ui.commands.empty() || ui.vertices.empty()) return;
  Gpu& g = *mGpu;
  GlState& st = g.state;
  st.Enable(GL_DEPTH_TEST, false);
  st.DepthMask(false);
  st.Enable(GL_CULL_FACE, false);
  st.Enable(GL_BLEND, true);
  st.AlphaBlendFunc();
  st.UseProgram(g.ui.id);
  glUniform2f(g.ui.screen, float(width), float(height));
  // Bound before the index buffer, because that binding is recorded in whichever vertex array is
  // current.
  st.BindVertexArray(g.uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, g.uiVbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(ui.vertices.size() * sizeof(UiVertex)), ui.vertices.data(), GL_STREAM_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.uiIbo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(ui.indices.size() * sizeof(uint32_t)), ui.indices.data(), GL_STREAM_DRAW);
  // Matches neither 0 nor 1, so the first command sets the uniform; after that it is sent on a
  // change alone.
  int mask = -1;
  for (const UiDrawCommand& cmd : ui.commands) {
    // Skips a command whose range runs past the index buffer: first 30 and count 6 need 36
    // indices, so with 33 it is not drawn.
    if (cmd.indexCount == 0 || size_t(cmd.firstIndex) + cmd.indexCount > ui.indices.size()) continue;
    bool alphaMask = false;
    st.BindTexture(g.TextureFor(cmd.image, alphaMask));
    if (int(alphaMask) != mask) {
      mask = int(alphaMask);
      glUniform1i(g.ui.alphaMask, mask);
    }
    // z and w are the clip's width and height; a clip without area means the command is not
    // clipped. The rectangle goes to glScissor as it is, so its origin is the window's bottom
    // left.
    if (cmd.clip.z > 0.0f && cmd.clip.w > 0.0f) {
      st.Enable(GL_SCISSOR_TEST, true);
      glScissor(GLint(std::floor(cmd.clip.x)), GLint(std::floor(cmd.clip.y)), GLsizei(std::ceil(cmd.clip.z)), GLsizei(std::ceil(cmd.clip.w)));
    } else {
      st.Enable(GL_SCISSOR_TEST, false);
    }
    glDrawElements(GL_TRIANGLES, GLsizei(cmd.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(size_t(cmd.firstIndex) * sizeof(uint32_t)));
    ++mStats.drawCalls;
    ++mStats.uiCommands;
    mStats.triangles += cmd.indexCount / 3;
  }
  // A scissor left on would also cut the clears and the resolve blit of later drawing.
  st.Enable(GL_SCISSOR_TEST, false);
  st.Enable(GL_BLEND, false);
  st.DepthMask(true);
}

// Renders one frame of its own world. The order is fixed: the GPU objects, then the quality
// choice, then the targets sized from it, then the passes, and last the screenshot and the swap.
void RenderSystem::OnRender(World& world) {
  Window* window = Window::Instance();
  if (!window || !window->IsOpen() || &world != &mWorld) return;
  EnsureGpu();
  Gpu& g = *mGpu;
  // The cost of the last frame feeds the warm-up before this frame picks its level.
  UpdateWarmup(mStats.meshInstances > 0);
  const int lookupsBefore = g.uniformLookups;
  // Cleared after UpdateWarmup has read the last frame's instance count.
  mStats = {};
  mStats.uniformLookups = lookupsBefore;  // made on this frame's start (first frame or a new window)
  g.uniformLookups = 0;
  // Other code may have used GL since the last frame, so no remembered state is relied on.
  g.state.Invalidate();
  g.state.ResetCount();
  const int width = window->Width(), height = window->Height();
  // A window without area draws nothing and does not swap. A requested screenshot stays pending,
  // and the aspect ratio below cannot divide by zero.
  if (width <= 0 || height <= 0) return;

  Camera* camera = Camera::Main(world);
  // Without a choice the first 3D frame is drawn at the warm-up's first step (the cheapest), not
  // at the full look: the warm-up starts on the next frame and has not measured anything above.
  if (camera && !mQualityChosen && mSettings.autoQuality && !mWarmup) mQuality = QualityWarmup::kSteps[0];
  static const RenderSettings kDefaultSettings;
  const RenderSettings* rsFound = RenderSettings::Main(world);
  const RenderSettings& rs = rsFound ? *rsFound : kDefaultSettings;

  // The world view: at 100% into the multisampled target that is resolved into the window, below
  // into a smaller target that is upscaled. Without samples at 100% it goes into the window when
  // that has a depth buffer, else into the plain target at full size.
  const bool reduced = camera && mQuality.scalePercent < RenderQuality::kMaxScale;
  // A 1920x1080 window at 75% gives 1440x810. The floor of 1 matters for tiny windows, where 1 *
  // 50 / 100 rounds down to an empty target.
  const int viewW = reduced ? std::max(1, width * mQuality.scalePercent / 100) : width;
  const int viewH = reduced ? std::max(1, height * mQuality.scalePercent / 100) : height;
  mStats.renderWidth = viewW;
  mStats.renderHeight = viewH;
  const bool wantSamples = camera && !reduced && mSettings.multisample;
  if (wantSamples && !g.smoothFailed) g.ReleaseSceneTarget();  // freed before the samples are made
  const bool smooth = wantSamples && g.EnsureSmoothTarget(width, height);
  // Also covers switching to a lower scale, turning multisampling off and having no camera.
  if (!smooth) g.ReleaseSmoothTarget();
  const bool scaled = reduced || (camera && !smooth && !g.windowDepth);
  if (scaled) g.EnsureSceneTarget(viewW, viewH);
  else g.ReleaseSceneTarget();

  GlState& st = g.state;
  st.BindFramebuffer(0);
  st.Viewport(width, height);
  st.Enable(GL_SCISSOR_TEST, false);
  st.DepthMask(true);
  // Colour mask, depth mask and scissor all limit glClear, so they are reset before it.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  const Color clear = camera ? camera->clearColor : Color(0.08f, 0.09f, 0.11f, 1.0f);
  glClearColor(clear.r, clear.g, clear.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  if (camera) {
    FrameView v;
    // Uses the window's aspect, not that of the reduced target, whose rounded size could stretch
    // the picture slightly.
    SetUpView(*camera, float(width) / float(height), rs, v);
    Gather(world, v);
    if (v.shadows) ShadowPass(v);
    else g.ReleaseShadowMap();
    // ShadowPass left its own framebuffer and viewport bound, so both are set again here.
    st.BindFramebuffer(scaled ? g.sceneFbo : smooth ? g.smoothFbo : 0);
    st.Viewport(viewW, viewH);
    // The window was cleared above; the offscreen targets still hold the last frame.
    if (scaled || smooth) glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (rs.drawSky) SkyPass(v, rs);
    ShapePass(v, rs);
    // Labels and sprites follow the shapes so that the depth test can hide them behind what is
    // already drawn.
    DrawLabels(world, v.viewProj, v.camRight, v.camUp);
    SpritesPass(world, *camera, v, rs);
    if (scaled) UpscalePass(width, height);
    if (smooth) {
      // Resolve the samples into the window.
      glBindFramebuffer(GL_READ_FRAMEBUFFER, g.smoothFbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
      // A blit from a multisampled source needs equal rectangles, which is why this target has the
      // window's exact size. Depth is not copied, as the UI does not use it.
      glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      st.Invalidate();
    }
  }

  // UI on top, in window pixels.
  st.BindFramebuffer(0);
  st.Viewport(width, height);
  UiPass(width, height);
  st.BindVertexArray(0);
  st.UseProgram(0);
  mStats.stateChanges = st.Changes();
  mStats.uniformLookups += g.uniformLookups;
  // Lookups made after this point are reported with the next frame.
  g.uniformLookups = 0;

  if (const GLenum err = glGetError(); err != GL_NO_ERROR && !g.errorReported) {
    g.errorReported = true;
    LogError("render: OpenGL error " + std::to_string(err) + " during the frame");
  }
  // Read before the swap, because the back buffer's content is undefined after it.
  if (!mScreenshotPath.empty()) TakeScreenshot(width, height);
  if (mSettings.swapBuffers) window->SwapBuffers();
}

// Copies the finished window, UI included, into a PNG and records the outcome for the driver
// command below. glReadPixels waits for the GPU, so this frame is slow.
void RenderSystem::TakeScreenshot(int width, int height) {
  RgbaImage image;
  image.width = width;
  image.height = height;
  std::vector<uint8_t> raw(size_t(width) * size_t(height) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  image.pixels.resize(raw.size());
  const size_t row = size_t(width) * 4;
  // With a height of 4, output row 0 comes from raw row 3 and row 3 from raw row 0.
  for (int y = 0; y < height; ++y) {
    // GL rows start at the bottom; PNG rows at the top.
    std::copy_n(raw.data() + size_t(height - 1 - y) * row, row, image.pixels.data() + size_t(y) * row);
  }
  // Blending leaves arbitrary alpha in the window, which would make parts of the PNG see-through.
  for (size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
  mLastScreenshotPath = mScreenshotPath;
  mLastScreenshotOk = WritePng(mScreenshotPath, image);
  if (mLastScreenshotOk) LogInfo("screenshot saved to " + mScreenshotPath);
  // An empty path means nothing is pending. It is cleared after a failed write too, so a bad path
  // is not retried every frame.
  mScreenshotPath.clear();
}


void RenderSystem::DrawLabels(World& world, const Mat4& viewProj, const Vec3& cameraRight, const Vec3& cameraUp) {
#if CC_RENDER_HAS_TEXT
  Gpu& g = *mGpu;
  // Incremented before use, so the first frame is 1 and 0 stays free to mark a new cache entry.
  ++g.frame;
  // Glyphs are laid out at this many pixels per line and scaled to the label's size in metres.
  constexpr float kRasterPixels = 64.0f;
  // Works in two passes: the first shapes new or changed labels and stamps the ones in use, the
  // second turns the cached glyphs into world-space triangles.
  bool any = false;
  for (WorldLabel* label : WorldLabel::All()) {
    if (!label->IsActiveAndEnabled() || &label->GetWorld() != &world || label->text.empty() || label->fontSize <= 0.0f) continue;
    if (!g.shaper) g.shaper = std::make_unique<TextShaper>();
    Gpu::LabelCache& cache = g.labels[label->Serial()];
    // The font size is not compared, because the layout is made at a fixed pixel size and scaled
    // when drawn. Moving or resizing a label therefore costs no shaping.
    if (cache.frame == 0 || cache.text != label->text || cache.color != label->color || cache.alignment != label->alignment) {
      ShapeOptions options;
      options.richText = true;
      options.color = label->color;
      options.align = label->alignment == TextAlignment::Left    ? HorizontalAlign::Left
                      : label->alignment == TextAlignment::Right ? HorizontalAlign::Right
                                                                 : HorizontalAlign::Center;
      cache.shaped = g.shaper->Shape(label->text, kRasterPixels, options);
      cache.text = label->text;
      cache.color = label->color;
      cache.alignment = label->alignment;
    }
    // Stamped before the check for glyphs, so a label whose text yields none keeps its entry and
    // is not shaped again each frame.
    cache.frame = g.frame;
    const ShapedText& shaped = cache.shaped;
    if (shaped.glyphs.empty() || shaped.lineCount <= 0) continue;
    any = true;
  }
  // Forget labels that were not drawn this frame (destroyed, hidden or emptied).
  std::erase_if(g.labels, [&](const auto& entry) { return entry.second.frame != g.frame; });
  if (!any) return;

  // One batch per atlas page.
  std::unordered_map<uint32_t, std::vector<LabelVertex>> batches;
  for (WorldLabel* label : WorldLabel::All()) {
    // An inactive label or one of another world looks up key 0, which relies on no cached label
    // having serial 0.
    auto it = g.labels.find(label->IsActiveAndEnabled() && &label->GetWorld() == &world ? label->Serial() : 0);
    if (it == g.labels.end()) continue;
    const ShapedText& shaped = it->second.shaped;
    if (shaped.glyphs.empty()) continue;
    const Transform& t = label->GetTransform();
    const float lineHeight = shaped.size.y / float(shaped.lineCount);
    // Makes one line as tall as fontSize: two lines with a total height of 128 pixels are 64 each,
    // so a font size of 0.5 gives 0.0078 metres per pixel. The minimum of 1 avoids dividing by
    // zero.
    const float metresPerPixel = label->fontSize / std::max(lineHeight, 1.0f);
    // Shifts the text so that the object's position is its left edge, right edge or middle,
    // according to the alignment.
    const float ox = label->alignment == TextAlignment::Left    ? 0.0f
                     : label->alignment == TextAlignment::Right ? -shaped.size.x
                                                                : -shaped.size.x * 0.5f;
    const float oy = shaped.size.y * 0.5f;
    Vec3 origin, right, up;
    // A facing label takes its axes from the camera and just its scale from the object; any other
    // lies in the object's own XY plane, with rotation and scale both contained in the matrix
    // columns.
    if (label->faceCamera) {
      const Vec3 scale = t.LossyScale();
      origin = t.Position();
      right = cameraRight * scale.x;
      up = cameraUp * scale.y;
    } else {
      const Mat4 m = t.LocalToWorld();
      origin = Vec3(m[3]);
      right = Vec3(m[0]);
      up = Vec3(m[1]);
    }
    right *= metresPerPixel;
    up *= metresPerPixel;
    // Layout pixels count downwards from the top while world up points upwards, hence oy - py.
    // With a height of 64 the top row lands 32 pixels above the origin and the bottom 32 below.
    auto corner = [&](float px, float py) { return origin + right * (px + ox) + up * (oy - py); };
    for (const PlacedGlyph& glyph : shaped.glyphs) {
      // A glyph without an image has nothing to draw, as with a space.
      if (!glyph.image) continue;
      auto& v = batches[glyph.image];
      const LabelVertex a{corner(glyph.quadMin.x, glyph.quadMax.y), {glyph.uvMin.x, glyph.uvMax.y}, glyph.color};
      const LabelVertex b{corner(glyph.quadMax.x, glyph.quadMax.y), {glyph.uvMax.x, glyph.uvMax.y}, glyph.color};
      const LabelVertex c{corner(glyph.quadMax.x, glyph.quadMin.y), {glyph.uvMax.x, glyph.uvMin.y}, glyph.color};
      const LabelVertex d{corner(glyph.quadMin.x, glyph.quadMin.y), {glyph.uvMin.x, glyph.uvMin.y}, glyph.color};
      // Two triangles sharing the diagonal a-c, six vertices per glyph; the glyph statistic below
      // divides by that six.
      v.insert(v.end(), {a, b, c, a, c, d});
    }
  }
  GlState& st = g.state;
  // Shapes in front hide a label, but with depth writes off the transparent corners of its quads
  // do not cut holes into what is drawn later.
  st.Enable(GL_DEPTH_TEST, true);
  st.DepthMask(false);
  st.Enable(GL_CULL_FACE, false);
  st.Enable(GL_BLEND, true);
  st.AlphaBlendFunc();
  st.UseProgram(g.label.id);
  glUniformMatrix4fv(g.label.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
  st.BindVertexArray(g.labelVao);
  glBindBuffer(GL_ARRAY_BUFFER, g.labelVbo);
  for (auto& [image, vertices] : batches) {
    bool mask = false;
    st.BindTexture(g.TextureFor(image, mask));
    glUniform1i(g.label.alphaMask, mask ? 1 : 0);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(LabelVertex)), vertices.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices.size()));
    ++mStats.drawCalls;
    mStats.triangles += (long long)(vertices.size() / 3);
    mStats.labelGlyphs += int(vertices.size() / 6);
  }
  st.Enable(GL_BLEND, false);
  // Clearing and later passes expect depth writes to be on.
  st.DepthMask(true);
#else
  (void)world;
  (void)viewProj;
  (void)cameraRight;
  (void)cameraUp;
#endif
}

namespace {
// screenshot PATH: a PNG of the next rendered frame.
const bool kScreenshotCommand = RegisterDriverCommand("screenshot", [](DriverContext& ctx, const DriverArgs& args) -> nlohmann::json {
  if (!ctx.HasWindow() || !Window::Instance()) return DriverError("screenshot needs a window");
  // Takes the rest of the line, so a path may contain spaces; those at either end are trimmed.
  std::string path = args.rest;
  while (!path.empty() && (path.front() == ' ' || path.front() == '\t')) path.erase(path.begin());
  while (!path.empty() && (path.back() == ' ' || path.back() == '\r' || path.back() == '\t')) path.pop_back();
  if (path.empty()) return DriverError("screenshot needs a file path");
  World& world = ctx.GetWorld();
  // Rendering may be off, for instance in a scripted run. It stays on after the command.
  world.SetRendering(true);
  RenderSystem& rs = world.GetSystem<RenderSystem>();
  rs.RequestScreenshot(path);
  // The request is served at the end of this frame, so the result can be checked right after.
  ctx.RunFrames(1);
  // Still pending means OnRender returned early or did not run, for example with a window of zero
  // size.
  if (rs.ScreenshotPending()) return DriverError("no frame was rendered");
  // The path is compared as well, so a success left over from an earlier screenshot is not
  // reported for this one.
  if (!rs.LastScreenshotOk() || rs.LastScreenshotPath() != path) return DriverError("could not write " + path);
  return {{"path", path}};
});
}  // namespace

}  // namespace cc
