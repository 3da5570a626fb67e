// Navigation costs on a generated city of about a square kilometre: a street grid of roads and
// raised sidewalk blocks with buildings as obstacles. Measures the navmesh build, loading it from
// the cache, and the per-frame cost of crowds of agents walking to random destinations.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/navigation/NavAreas.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshSource.h"
#include "engine/navigation/NavigationSystem.h"

namespace {

using namespace cc;

constexpr int kBlocks = 10;          // blocks per side
constexpr float kPitch = 100.0f;     // metres from one street's centre to the next
constexpr float kRoadWidth = 12.0f;
constexpr float kCityHalf = kBlocks * kPitch * 0.5f;

void AddBox(World& w, const std::string& name, Vec3 centre, Vec3 size, const char* area) {
  SceneObject& o = w.CreateObject(name);
  o.GetTransform().SetPosition(centre);
  auto* s = o.AddComponent<NavMeshSource>();
  s->size = size;
  s->area = area;
}

// Roads at y = 0, sidewalk blocks 0.15 m up (a kerb), four buildings of random height per block.
void MakeCity(World& w) {
  Random::Seed(2024);
  const float length = kBlocks * kPitch + kRoadWidth;
  for (int i = 0; i <= kBlocks; ++i) {
    const float c = -kCityHalf + float(i) * kPitch;
    AddBox(w, "RoadX" + std::to_string(i), Vec3(0, -0.1f, c), Vec3(length, 0.2f, kRoadWidth), "Road");
    AddBox(w, "RoadZ" + std::to_string(i), Vec3(c, -0.1f, 0), Vec3(kRoadWidth, 0.2f, length), "Road");
  }
  const float block = kPitch - kRoadWidth;  // sidewalk block edge
  const float house = (block - 8.0f - 4.0f) * 0.5f;  // 4 m sidewalk round the edge, 4 m alley between
  for (int bx = 0; bx < kBlocks; ++bx) {
    for (int bz = 0; bz < kBlocks; ++bz) {
      const Vec3 c(-kCityHalf + (float(bx) + 0.5f) * kPitch, 0.0f, -kCityHalf + (float(bz) + 0.5f) * kPitch);
      const std::string id = std::to_string(bx) + "_" + std::to_string(bz);
      AddBox(w, "Sidewalk" + id, c + Vec3(0, 0.0f, 0), Vec3(block, 0.3f, block), "Walkable");
      for (int q = 0; q < 4; ++q) {
        const float h = Random::Range(8.0f, 40.0f);
        const Vec3 offset(((q & 1) ? 1.0f : -1.0f) * (house * 0.5f + 2.0f), 0.15f + h * 0.5f,
                          ((q & 2) ? 1.0f : -1.0f) * (house * 0.5f + 2.0f));
        AddBox(w, "Building" + id + "_" + std::to_string(q), c + offset, Vec3(house, h, house), "NotWalkable");
      }
    }
  }
}

std::string CacheDir() {
  static const std::string dir =
      (std::filesystem::temp_directory_path() / ("cc_bench_nav_" + std::to_string(::getpid()))).string();
  return dir;
}

struct CleanUp {
  ~CleanUp() { std::filesystem::remove_all(CacheDir()); }
} gCleanUp;

// Argument: worker threads (0 = one per core).
void BM_BuildCityNavMesh(benchmark::State& state) {
  int tiles = 0;
  NavMeshBuildSettings settings;
  settings.threads = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto world = std::make_unique<World>();
    MakeCity(*world);
    NavigationSystem& nav = world->GetSystem<NavigationSystem>();
    state.ResumeTiming();
    if (!nav.Build(settings)) state.SkipWithError("build failed");
    tiles = nav.TileCount();
    state.PauseTiming();
    world.reset();
    state.ResumeTiming();
  }
  state.counters["tiles"] = tiles;
}
BENCHMARK(BM_BuildCityNavMesh)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_LoadCityNavMeshFromCache(benchmark::State& state) {
  {
    World w;
    MakeCity(w);
    NavigationSystem& nav = w.GetSystem<NavigationSystem>();
    nav.SetCacheDirectory(CacheDir());
    nav.Build();
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto world = std::make_unique<World>();
    MakeCity(*world);
    NavigationSystem& nav = world->GetSystem<NavigationSystem>();
    nav.SetCacheDirectory(CacheDir());
    state.ResumeTiming();
    // Gathering the sources and hashing them is part of a cached start.
    if (!nav.Build() || !nav.LastBuildWasCached()) state.SkipWithError("cache not used");
    state.PauseTiming();
    world.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadCityNavMeshFromCache)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

Vec3 RandomPoint(NavigationSystem& nav) {
  for (;;) {
    NavMeshHit hit;
    const Vec3 p(Random::Range(-kCityHalf, kCityHalf), 0.0f, Random::Range(-kCityHalf, kCityHalf));
    if (nav.SamplePosition(p, 8.0f, NavAreas::AllAreas, hit)) return hit.position;
  }
}

// One frame of the world with N agents, each sent to a new random point when it gets there.
void BM_CrowdFrame(benchmark::State& state) {
  const int n = int(state.range(0));
  World world;
  MakeCity(world);
  NavigationSystem& nav = world.GetSystem<NavigationSystem>();
  nav.SetCacheDirectory(CacheDir());
  if (!nav.Build()) {
    state.SkipWithError("build failed");
    return;
  }
  Random::Seed(7);
  std::vector<NavMeshAgent*> agents;
  for (int i = 0; i < n; ++i) {
    SceneObject& o = world.CreateObject("Agent" + std::to_string(i));
    o.GetTransform().SetPosition(RandomPoint(nav));
    auto* a = o.AddComponent<NavMeshAgent>();
    a->speed = (i % 4 == 0) ? 8.0f : 3.5f;
    a->areaMask = (i % 4 == 0) ? NavAreas::Mask("Road") : NavAreas::AllAreas;
    a->SetDestination(RandomPoint(nav));
    agents.push_back(a);
  }
  const float dt = 1.0f / 60.0f;
  for (int i = 0; i < 60; ++i) world.Frame(dt);  // settle the first path searches
  int retargets = 0;
  for (auto _ : state) {
    world.Frame(dt);
    state.PauseTiming();
    for (NavMeshAgent* a : agents) {
      if (!a->hasPath() || a->remainingDistance() < 1.0f) {
        a->SetDestination(RandomPoint(nav));
        ++retargets;
      }
    }
    state.ResumeTiming();
  }
  state.counters["simulated"] = nav.ActiveAgentCount();
  state.counters["retargets"] = retargets;
}
BENCHMARK(BM_CrowdFrame)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
