// Physics costs on a generated city block grid: ray casts (gun shots, lines of sight, pointer
// picking) and physics steps with many trigger volumes and moving colliders (spawn points, sensors,
// agents, the player). Each benchmark iteration is one query or one frame with one physics step.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace {

using namespace cc;

constexpr float kPitch = 30.0f;  // metres between building centres
constexpr float kStep = 0.02f;

SceneObject& AddBox(World& w, const std::string& name, Vec3 centre, Vec3 size, bool trigger = false) {
  SceneObject& o = w.CreateObject(name);
  o.GetTransform().SetPosition(centre);
  auto* b = o.AddComponent<BoxCollider>();
  b->size = size;
  b->isTrigger = trigger;
  return o;
}

// A ground slab and a `side` × `side` grid of buildings 8..40 m tall, streets between them.
void MakeCity(World& w, int side, std::mt19937& rng) {
  std::uniform_real_distribution<float> height(8.0f, 40.0f);
  const float half = float(side) * kPitch * 0.5f;
  AddBox(w, "Ground", Vec3(0, -0.5f, 0), Vec3(2 * half + 100, 1, 2 * half + 100));
  for (int i = 0; i < side; ++i) {
    for (int j = 0; j < side; ++j) {
      const float h = height(rng);
      AddBox(w, "Building", Vec3(-half + (float(i) + 0.5f) * kPitch, h / 2, -half + (float(j) + 0.5f) * kPitch),
             Vec3(20, h, 20));
    }
  }
}

// Random street-level rays of 40 m, as the gun and line-of-sight checks cast them.
void BM_RaycastCity(benchmark::State& state) {
  World world;
  std::mt19937 rng(7);
  const int side = int(state.range(0));
  MakeCity(world, side, rng);
  world.RunStartPass();
  world.Frame(kStep);
  const float half = float(side) * kPitch * 0.5f;
  std::uniform_real_distribution<float> coord(-half, half);
  std::uniform_real_distribution<float> angle(0.0f, 6.2831853f);
  std::uniform_real_distribution<float> pitch(-0.3f, 0.3f);
  struct Ray {
    Vec3 origin, dir;
  };
  std::vector<Ray> rays(4096);
  for (Ray& r : rays) {
    const float a = angle(rng);
    r.origin = Vec3(coord(rng), 1.6f, coord(rng));
    r.dir = Vec3(std::cos(a), pitch(rng), std::sin(a));
  }
  size_t i = 0;
  int64_t hits = 0;
  RaycastHit hit;
  for (auto _ : state) {
    const Ray& r = rays[i++ & (rays.size() - 1)];
    hits += Physics::Raycast(r.origin, r.dir, 40.0f, Layers::DefaultRaycastMask, hit);
    benchmark::DoNotOptimize(hit);
  }
  state.counters["colliders"] = double(world.GetSystem<PhysicsWorld>().ColliderCount());
  state.counters["hitRate"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_RaycastCity)->Arg(10)->Arg(20)->Arg(40);

// Frames of one physics step: `triggers` static trigger volumes spread over the city streets and
// `movers` dynamic colliders (kinematic boxes and one walking controller) moving every frame.
void BM_TriggerStep(benchmark::State& state) {
  World world;
  std::mt19937 rng(11);
  const int side = 20;
  MakeCity(world, side, rng);
  const float half = side * kPitch * 0.5f;
  std::uniform_real_distribution<float> coord(-half, half);
  const int triggers = int(state.range(0));
  for (int t = 0; t < triggers; ++t) AddBox(world, "Spawn", Vec3(coord(rng), 1, coord(rng)), Vec3(6, 2, 6), true);
  const int movers = int(state.range(1));
  std::vector<SceneObject*> boxes;
  for (int m = 0; m < movers; ++m) {
    SceneObject& o = AddBox(world, "Car", Vec3(coord(rng), 1, coord(rng)), Vec3(2, 1.5f, 4));
    o.AddComponent<Rigidbody>()->isKinematic = true;
    AddBox(world, "Sensor", o.GetTransform().Position() + Vec3(0, 0, 3), Vec3(2, 1, 2), true).GetTransform().SetParent(&o.GetTransform());
    boxes.push_back(&o);
  }
  SceneObject& player = world.CreateObject("Player");
  player.GetTransform().SetPosition(Vec3(kPitch / 2, 1.1f, 0));  // on a street
  auto* cc = player.AddComponent<CharacterController>();
  world.RunStartPass();
  world.Frame(kStep);

  int64_t frame = 0;
  for (auto _ : state) {
    ++frame;
    for (size_t m = 0; m < boxes.size(); ++m) {
      // Cars drive back and forth along their street at ~10 m/s.
      Transform& t = boxes[m]->GetTransform();
      t.SetPosition(t.Position() + Vec3(0, 0, ((frame / 200 + int64_t(m)) % 2 ? 0.2f : -0.2f)));
    }
    cc->Move(Vec3(0, -0.85f, (frame / 300) % 2 ? 0.1f : -0.1f));
    world.Frame(kStep);
  }
  state.counters["overlaps"] = double(world.GetSystem<PhysicsWorld>().OverlapCount());
  state.counters["colliders"] = double(world.GetSystem<PhysicsWorld>().ColliderCount());
}
BENCHMARK(BM_TriggerStep)->Args({200, 10})->Args({200, 40})->Args({800, 40})->Unit(benchmark::kMicrosecond);

// A physics step of the city with nothing moving: the floor cost of the step itself.
void BM_StaticCityStep(benchmark::State& state) {
  World world;
  std::mt19937 rng(3);
  MakeCity(world, int(state.range(0)), rng);
  world.RunStartPass();
  world.Frame(kStep);
  for (auto _ : state) world.Frame(kStep);
  state.counters["colliders"] = double(world.GetSystem<PhysicsWorld>().ColliderCount());
}
BENCHMARK(BM_StaticCityStep)->Arg(20)->Arg(40)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
