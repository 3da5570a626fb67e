// The rendered frame of the populated map at each quality level and render scale, beside a bare GL
// loop that draws the same triangles (the shapes the lowest level draws) with one flat shader, all
// interleaved in one run. Needs a display: run it under scripts/with-xvfb.sh (Mesa's llvmpipe).
// CC_BENCH_SCREENSHOTS=DIR also saves one frame per level as DIR/render-quality-<name>.png.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "engine/audio/AudioSystem.h"
#include "engine/content/Content.h"
#include "engine/core/World.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/platform/AppServices.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UISystem.h"
#include "Scripts/ObjectsGL.h"
#include "bench/MapAtCaps.h"

namespace {

using namespace cc;
// Both the engine's frames and the bare loop's advance the world by this fixed step, however long
// the drawing took, so a slow level doesn't simulate more than a fast one.
constexpr float kDt = 1.0f / 60.0f;

struct Config {
  const char* name;
  RenderQuality quality;
};
// The warm-up's steps, from the full look down to the lowest level at half size.
constexpr Config kConfigs[] = {{"high", {2, 100}}, {"medium", {1, 100}}, {"low", {0, 100}}, {"low-75", {0, 75}}, {"lowest", {0, 50}}};
// Index kConfigCount, one past the table, is the bare loop's slot in the timing arrays. The ratios
// at the end need the table's first entry to be the full look and its last to be the lowest level.
constexpr int kConfigCount = int(std::size(kConfigs));

// The bare side: instanced shapes, model matrix and colour per instance, colour out.
constexpr const char* kFlatVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec4 iM0;
layout(location = 3) in vec4 iM1;
layout(location = 4) in vec4 iM2;
layout(location = 5) in vec4 iM3;
layout(location = 6) in vec4 iColor;
uniform mat4 uViewProj;
out vec3 vColor;
void main() {
  vColor = iColor.rgb;
  gl_Position = uViewProj * (mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0));
}
)";
constexpr const char* kFlatFragment = R"(#version 330 core
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

// Uploaded as it stands, so the layout must match the vertex attributes: four matrix columns at
// locations 2 to 5, then the colour at location 6, which starts at byte 4 * 16 = 64.
struct Instance {
  Mat4 model;
  Vec4 color;
};

// Needs a current GL context. Init runs once; after that each frame calls Gather to fill one
// instance list per primitive and then Frame to upload and draw those lists.
class BareLoop {
 public:
  bool Init() {
    auto compile = [](GLenum type, const char* src) {
      GLuint s = glCreateShader(type);
      glShaderSource(s, 1, &src, nullptr);
      glCompileShader(s);
      return s;
    };
    mProgram = glCreateProgram();
    const GLuint v = compile(GL_VERTEX_SHADER, kFlatVertex), f = compile(GL_FRAGMENT_SHADER, kFlatFragment);
    glAttachShader(mProgram, v);
    glAttachShader(mProgram, f);
    glLinkProgram(mProgram);
    // GL keeps a deleted shader alive while it is attached to a program, so the handles can go as
    // soon as the link is done.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    // A shader that failed to compile also makes the link fail, so this one status covers both
    // shaders.
    glGetProgramiv(mProgram, GL_LINK_STATUS, &ok);
    mViewProj = glGetUniformLocation(mProgram, "uViewProj");
    for (int p = 0; p < kPrimitiveCount; ++p) {
      const MeshData mesh = BuildPrimitiveMesh(Primitive(p));
      Shape& s = mShapes[size_t(p)];
      s.count = GLsizei(mesh.indices.size());
      glGenVertexArrays(1, &s.vao);
      glBindVertexArray(s.vao);
      GLuint vbo = 0, ibo = 0;
      glGenBuffers(1, &vbo);
      glBindBuffer(GL_ARRAY_BUFFER, vbo);
      glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh.vertices.size() * sizeof(MeshVertex)), mesh.vertices.data(), GL_STATIC_DRAW);
      glEnableVertexAttribArray(0);
      glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
      glGenBuffers(1, &ibo);
      // The vertex array records the index buffer binding, so this must happen while s.vao is
      // bound; Frame then only has to bind the vertex array.
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.indices.size() * sizeof(uint32_t)), mesh.indices.data(), GL_STATIC_DRAW);
      glGenBuffers(1, &s.instances);
      glBindBuffer(GL_ARRAY_BUFFER, s.instances);
      for (GLuint i = 0; i < 5; ++i) {
        glEnableVertexAttribArray(2 + i);
        glVertexAttribPointer(2 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(size_t(i) * sizeof(Vec4)));
        // Divisor 1 moves these attributes on once per instance rather than once per vertex, so
        // all vertices of a shape share one matrix and colour.
        glVertexAttribDivisor(2 + i, 1);
      }
    }
    glBindVertexArray(0);
    return ok != 0;
  }

  /// The shapes the lowest level draws: in the view and within its view distance.
  void Gather(World& world, const Mat4& viewProj, const Vec3& eye, float viewDistance) {
    // Clearing keeps each list's capacity, so later frames rarely allocate inside the timed span.
    for (auto& list : mLists) list.clear();
    // GLM matrices are indexed by column first, so a row has to be picked out of the four columns.
    auto row = [&](int i) { return Vec4(viewProj[0][i], viewProj[1][i], viewProj[2][i], viewProj[3][i]); };
    const Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    // A point is inside the clip volume when -w <= x, y, z <= w. Each bound becomes a plane whose
    // dot product with the point must be at least 0, such as r3 + r0 for -w <= x.
    const Vec4 planes[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (MeshRenderer* r : MeshRenderer::All()) {
      if (!r->IsActiveAndEnabled() || &r->GetWorld() != &world) continue;
      const Mat4& m = r->ShapeMatrix();
      const Vec3 n = MeshRenderer::NaturalSize(r->primitive);
      const Vec3 c(m[3]);
      // Radius of a sphere around the shape's box: the lengths of the matrix columns are the
      // scales, and half the box's diagonal is the radius. A natural size of 1, 1, 1 scaled by 2,
      // 1, 2 gives 0.5 * sqrt(4 + 1 + 4) = 1.5.
      const float rad = 0.5f * std::sqrt(glm::dot(Vec3(m[0]), Vec3(m[0])) * n.x * n.x + glm::dot(Vec3(m[1]), Vec3(m[1])) * n.y * n.y +
                                         glm::dot(Vec3(m[2]), Vec3(m[2])) * n.z * n.z);
      // The sphere's nearest point counts, so a large building stays while any of its sphere is in
      // range. A view distance of 0 or less means no limit.
      if (viewDistance > 0.0f && glm::distance(c, eye) - rad > viewDistance) continue;
      bool in = true;
      // The planes are not normalised, so the radius is scaled by the normal's length instead. A
      // sphere that touches a plane counts as inside.
      for (const Vec4& p : planes) in = in && glm::dot(Vec3(p), c) + p.w >= -rad * glm::length(Vec3(p));
      if (in) mLists[size_t(r->primitive)].push_back({m, r->color});
    }
  }

  /// One frame: clear, one instanced draw per primitive, swap.
  void Frame(Window& window, const Mat4& viewProj) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, window.Width(), window.Height());
    // glClear obeys the depth mask: if an earlier frame left it off, the old depth would stay and
    // hide new shapes.
    glDepthMask(GL_TRUE);
    glClearColor(0.5f, 0.6f, 0.7f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glUseProgram(mProgram);
    glUniformMatrix4fv(mViewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    mTriangles = 0;
    for (int p = 0; p < kPrimitiveCount; ++p) {
      const auto& list = mLists[size_t(p)];
      if (list.empty()) continue;
      const Shape& s = mShapes[size_t(p)];
      glBindVertexArray(s.vao);
      glBindBuffer(GL_ARRAY_BUFFER, s.instances);
      // Replacing the whole buffer lets the driver hand out fresh storage instead of waiting for a
      // draw that still reads the old one.
      glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list.size() * sizeof(Instance)), list.data(), GL_STREAM_DRAW);
      // Planes and quads are drawn without culling so that they show from both sides; culling
      // comes back on for the next shape.
      const bool flat = Primitive(p) == Primitive::Plane || Primitive(p) == Primitive::Quad;
      if (flat) glDisable(GL_CULL_FACE);
      glDrawElementsInstanced(GL_TRIANGLES, s.count, GL_UNSIGNED_INT, nullptr, GLsizei(list.size()));
      if (flat) glEnable(GL_CULL_FACE);
      // Three indices make a triangle: 36 indices drawn for 10 instances count as 120.
      mTriangles += (long long)(s.count / 3) * (long long)list.size();
    }
    glBindVertexArray(0);
    window.SwapBuffers();
  }
  long long Triangles() const { return mTriangles; }

 private:
  struct Shape {
    GLuint vao = 0, instances = 0;
    GLsizei count = 0;
  };
  GLuint mProgram = 0;
  GLint mViewProj = -1;
  std::array<Shape, kPrimitiveCount> mShapes;
  std::array<std::vector<Instance>, kPrimitiveCount> mLists;
  long long mTriangles = 0;
};

// Takes a copy because it sorts. With an even count it returns the upper of the two middle values:
// 24 samples give the 13th smallest. No samples give 0.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

void BM_RenderMapLevels(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) return state.SkipWithError("needs DISPLAY (run under scripts/with-xvfb.sh)");
  AudioSystem::SetHeadless(true);
  Window window;
  WindowSettings ws;
  ws.title = "bench";
  ws.width = 1280;
  ws.height = 720;
  ws.depthBuffer = true;  // the bare libraries' frame is drawn straight into the window
  if (!window.Open(ws)) return state.SkipWithError("no window");
  window.SetVSync(0);
  {
    auto world = std::make_unique<World>();
    Content::Install(*world);
    world->GetSystem<NavigationSystem>().SetCacheDirectory((std::filesystem::temp_directory_path() / "cc-bench-frame-cache").string());
    world->GetSystem<ui::UISystem>();
    RenderSystem& renderer = world->GetSystem<RenderSystem>();
    renderer.Settings().autoQuality = false;
    renderer.SetQuality({2, 100}, false);
    world->SetRendering(false);  // the start-up frames need no pictures
    if (!world->LoadSceneImmediately("Map0")) return state.SkipWithError("Map0 did not load");
    for (int i = 0; i < 120; ++i) world->Frame(kDt);
    int made = 0;
    bench::FillPeopleToCap(*world, made);
    const int cars = bench::PlaceTrafficCars(*world);
    for (int i = 0; i < 30; ++i) world->Frame(kDt);
    world->SetRendering(true);
    Camera* camera = Camera::Main(*world);
    if (!camera) return state.SkipWithError("no camera on the map");

    BareLoop bare;
    if (!bare.Init()) return state.SkipWithError("the flat shader does not link");
    const int rounds = int(state.range(0)), frames = 8, settle = 2;
    std::vector<double> times[kConfigCount + 1];
    RenderStats stats[kConfigCount];
    long long bareTriangles = 0;
    const char* shots = std::getenv("CC_BENCH_SCREENSHOTS");
    auto now = [] { return std::chrono::steady_clock::now(); };
    for (auto _ : state) {
      for (int round = 0; round < rounds; ++round) {
        for (int c = 0; c <= kConfigCount; ++c) {
          const bool isBare = c == kConfigCount;
          if (!isBare) renderer.SetQuality(kConfigs[c].quality, false);
          for (int f = 0; f < settle + frames; ++f) {
            ObjectsGL::_Lifes = 100;
            const auto start = now();
            if (isBare) {
              world->SetRendering(false);
              world->Frame(kDt);  // the same simulation as the engine's frames, nothing drawn
              const Mat4 viewProj = camera->ProjectionMatrix(float(window.Width()) / float(window.Height())) * camera->ViewMatrix();
              bare.Gather(*world, viewProj, camera->GetTransform().Position(), RenderQuality::Level(RenderQuality::kLowest).viewDistance);
              bare.Frame(window, viewProj);
              world->SetRendering(true);
            } else {
              if (shots && round == 0 && f == settle)
                renderer.RequestScreenshot((std::filesystem::path(shots) / ("render-quality-" + std::string(kConfigs[c].name) + ".png")).string());
              world->Frame(kDt);
            }
            glFinish();
            if (f >= settle) times[c].push_back(std::chrono::duration<double, std::milli>(now() - start).count());
          }
          if (isBare) bareTriangles = bare.Triangles();
          else stats[c] = renderer.Stats();
        }
        bench::FillPeopleToCap(*world, made);
      }
    }
    double ms[kConfigCount + 1];
    for (int c = 0; c <= kConfigCount; ++c) ms[c] = Median(times[c]);
    for (int c = 0; c < kConfigCount; ++c) {
      const std::string n = kConfigs[c].name;
      state.counters[n + "_ms"] = ms[c];
      std::fprintf(stderr, "%-7s level %d at %3d%%: %7.1f ms (%5.1f fps)  draw calls %3d  triangles %7lld  state changes %3d  shapes %4d  shadow casters %4d  gather %.2f ms\n",
                   kConfigs[c].name, kConfigs[c].quality.level, kConfigs[c].quality.scalePercent, ms[c], 1000.0 / ms[c],
                   stats[c].drawCalls, stats[c].triangles, stats[c].stateChanges, stats[c].meshInstances, stats[c].shadowInstances,
                   stats[c].gatherMs);
    }
    state.counters["bare_ms"] = ms[kConfigCount];
    const double lowestOverBare = ms[kConfigCount - 1] / ms[kConfigCount];
    const double fpsGain = ms[0] / ms[kConfigCount - 1];
    state.counters["lowest_over_bare"] = lowestOverBare;
    state.counters["lowest_fps_over_highest"] = fpsGain;
    state.counters["cars"] = double(cars);
    std::fprintf(stderr, "bare    flat shader at 100%%: %7.1f ms (%5.1f fps)  triangles %7lld (the lowest level's shapes)\n",
                 ms[kConfigCount], 1000.0 / ms[kConfigCount], bareTriangles);
    std::fprintf(stderr, "lowest / bare = %.2f (goal <= 2), lowest fps / highest fps = %.2f (goal >= 3)\n", lowestOverBare, fpsGain);
  }
  window.Close();
}
BENCHMARK(BM_RenderMapLevels)->Arg(3)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
