// Frame cost of the renderer on a city of instanced primitives (needs a display; run it under
// scripts/with-xvfb.sh). CC_BENCH_SCREENSHOT=PATH also saves one frame of the city.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"

namespace {

using namespace cc;

uint32_t gSeed = 12345;
float Rand01() {
  gSeed = gSeed * 1664525u + 1013904223u;
  return float(gSeed >> 8) / float(1u << 24);
}

MeshRenderer* Shape(World& w, Primitive p, Vec3 pos, Vec3 size, Color c, SceneObject* parent = nullptr) {
  SceneObject& o = w.CreateObject("shape", parent);
  o.GetTransform().SetLocalPosition(pos);
  auto* r = o.AddComponent<MeshRenderer>();
  r->primitive = p;
  r->size = size;
  r->color = c;
  return r;
}

// A grid of city blocks: roads, sidewalks, buildings with windows bands, cars, people, trees, lamps.
// Returns the number of shapes.
int BuildCity(World& w, int blocks) {
  int count = 0;
  const float block = 40.0f, road = 12.0f, pitch = block + road;
  const float extent = pitch * float(blocks);
  Shape(w, Primitive::Plane, {extent * 0.5f - pitch * 0.5f, 0, extent * 0.5f - pitch * 0.5f}, {extent + 400, 1, extent + 400},
        {0.30f, 0.31f, 0.32f, 1});  // asphalt everywhere
  ++count;
  const Color facades[] = {{0.78f, 0.72f, 0.62f, 1}, {0.62f, 0.60f, 0.58f, 1}, {0.72f, 0.52f, 0.42f, 1},
                           {0.85f, 0.82f, 0.74f, 1}, {0.55f, 0.62f, 0.68f, 1}, {0.66f, 0.44f, 0.36f, 1}};
  const Color cars[] = {{0.75f, 0.1f, 0.1f, 1}, {0.1f, 0.25f, 0.6f, 1}, {0.9f, 0.9f, 0.88f, 1}, {0.15f, 0.15f, 0.16f, 1}, {0.9f, 0.75f, 0.1f, 1}};
  for (int bx = 0; bx < blocks; ++bx) {
    for (int bz = 0; bz < blocks; ++bz) {
      const Vec3 c(float(bx) * pitch, 0, float(bz) * pitch);
      Shape(w, Primitive::Box, c + Vec3(0, 0.1f, 0), {block, 0.2f, block}, {0.62f, 0.60f, 0.57f, 1});  // sidewalk
      ++count;
      for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
          const float h = 8.0f + Rand01() * 30.0f;
          const Vec3 p = c + Vec3((float(i) - 0.5f) * 18.0f, h * 0.5f + 0.2f, (float(j) - 0.5f) * 18.0f);
          const Color f = facades[size_t(Rand01() * 5.99f)];
          Shape(w, Primitive::Box, p, {15, h, 15}, f);
          // Window bands: darker glass inset slightly proud of the wall.
          for (float y = 3.0f; y < h - 1.0f; y += 3.2f) {
            Shape(w, Primitive::Box, c + Vec3((float(i) - 0.5f) * 18.0f, y + 0.2f, (float(j) - 0.5f) * 18.0f), {15.2f, 1.3f, 15.2f},
                  {0.25f, 0.32f, 0.40f, 1});
            ++count;
          }
          Shape(w, Primitive::Box, p + Vec3(0, h * 0.5f + 0.3f, 0), {15.4f, 0.6f, 15.4f}, f * 0.8f);  // roof edge
          count += 2;
        }
      }
      // Street furniture along the sidewalk.
      for (int k = 0; k < 4; ++k) {
        const Vec3 t = c + Vec3(-block * 0.5f + 2.0f + float(k) * 12.0f, 0, -block * 0.5f + 1.5f);
        Shape(w, Primitive::Cylinder, t + Vec3(0, 1.2f, 0), {0.3f, 2.4f, 0.3f}, {0.4f, 0.3f, 0.2f, 1});
        Shape(w, Primitive::Sphere, t + Vec3(0, 3.2f, 0), {2.4f, 2.4f, 2.4f}, {0.25f, 0.5f, 0.2f, 1});
        Shape(w, Primitive::Cylinder, t + Vec3(6, 2.5f, 0), {0.15f, 5.0f, 0.15f}, {0.2f, 0.2f, 0.22f, 1});
        Shape(w, Primitive::Sphere, t + Vec3(6, 5.1f, 0), {0.5f, 0.5f, 0.5f}, {1.0f, 0.95f, 0.8f, 1})->emissive = 1.0f;
        count += 4;
      }
      // Cars on the road beside the block and people on the sidewalk.
      for (int k = 0; k < 3; ++k) {
        SceneObject& car = w.CreateObject("car");
        car.GetTransform().SetPosition(c + Vec3(-15.0f + float(k) * 14.0f, 0, -block * 0.5f - road * 0.3f));
        car.GetTransform().SetEulerAngles({0, 90, 0});
        const Color body = cars[size_t(Rand01() * 4.99f)];
        Shape(w, Primitive::Box, {0, 0.75f, 0}, {1.8f, 0.8f, 4.2f}, body, &car);
        Shape(w, Primitive::Box, {0, 1.4f, -0.2f}, {1.6f, 0.6f, 2.2f}, {0.2f, 0.25f, 0.3f, 1}, &car);
        for (float wx : {-0.85f, 0.85f})
          for (float wz : {-1.3f, 1.3f}) {
            SceneObject& wheel = w.CreateObject("wheel", &car);
            wheel.GetTransform().SetLocalPosition({wx, 0.35f, wz});
            wheel.GetTransform().SetLocalEulerAngles({0, 0, 90});
            auto* r = wheel.AddComponent<MeshRenderer>();
            r->primitive = Primitive::Cylinder;
            r->size = {0.7f, 0.3f, 0.7f};
            r->color = {0.08f, 0.08f, 0.08f, 1};
          }
        count += 6;
        Shape(w, Primitive::Capsule, c + Vec3(-12.0f + float(k) * 11.0f, 0.9f, -block * 0.5f + 3.0f), {0.5f, 1.8f, 0.5f},
              {0.2f + Rand01() * 0.6f, 0.2f + Rand01() * 0.5f, 0.3f + Rand01() * 0.5f, 1});
        ++count;
      }
    }
  }
  SceneObject& sun = w.CreateObject("Sun");
  sun.GetTransform().SetEulerAngles({38, 60, 0});
  sun.AddComponent<Light>();
  return count;
}

struct Fixture {
  Window window;
  std::unique_ptr<World> world;
  Camera* camera = nullptr;
  int shapes = 0;
  bool ok = false;
  explicit Fixture(int blocks) {
    WindowSettings ws;
    ws.title = "bench";
    if (!window.Open(ws)) return;
    world = std::make_unique<World>();
    world->SetRendering(true);
    shapes = BuildCity(*world, blocks);
    SceneObject& cam = world->CreateObject("Camera");
    cam.GetTransform().SetPosition({-8, 1.7f, -28});
    cam.GetTransform().SetEulerAngles({-2, 40, 0});
    camera = cam.AddComponent<Camera>();
    world->GetSystem<RenderSystem>().Settings().swapBuffers = true;
    window.SetVSync(0);
    ok = true;
  }
};

void BM_RenderCityFrame(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("needs DISPLAY (run under scripts/with-xvfb.sh)");
    return;
  }
  Fixture f(int(state.range(0)));
  if (!f.ok) {
    state.SkipWithError("no window");
    return;
  }
  if (const char* shot = std::getenv("CC_BENCH_SCREENSHOT")) f.world->GetSystem<RenderSystem>().RequestScreenshot(shot);
  f.world->Frame(1.0f / 60.0f);
  float yaw = 40.0f;
  for (auto _ : state) {
    yaw += 0.5f;  // turn a little each frame so culling and the shadow fit work
    f.camera->GetTransform().SetEulerAngles({-2, yaw, 0});
    f.world->Frame(1.0f / 60.0f);
  }
  const RenderStats& s = f.world->GetSystem<RenderSystem>().Stats();
  state.counters["shapes"] = double(f.shapes);
  state.counters["drawn"] = double(s.meshInstances);
  state.counters["shadowCasters"] = double(s.shadowInstances);
  state.counters["drawCalls"] = double(s.drawCalls);
  state.counters["gatherMs"] = s.gatherMs;
}
BENCHMARK(BM_RenderCityFrame)->Arg(4)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
