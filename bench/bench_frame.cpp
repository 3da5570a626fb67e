// Whole-frame cost of the game's map, headless: every component, physics step, navigation and UI
// layout, without rendering. The game aims at 160 frames per second, a budget of 6.25 ms per frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/content/Content.h"
#include "engine/core/World.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/platform/AppServices.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/UISystem.h"
#include "Scripts/Bots/Car.h"
#include "Scripts/Bots/People.h"
#include "Scripts/Catalogue.h"
#include "Scripts/FPSController/CanvasCarControll.h"
#include "Scripts/FPSController/HandCarDoor.h"
#include "Scripts/Game/SpawnCarsController.h"
#include "Scripts/Game/SpawnPeoplesController.h"
#include "Scripts/ObjectsGL.h"
#include "bench/MapAtCaps.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

/// Map0 loaded headless and run through its start-up (navmesh build or cache load).
std::unique_ptr<cc::World> LoadMap(bool traffic) {
  cc::AppServices::SetHeadless(true);
  cc::AudioSystem::SetHeadless(true);
  const auto cache = std::filesystem::temp_directory_path() / "cc-bench-frame-cache";
  auto world = std::make_unique<cc::World>();
  cc::Content::Install(*world);
  world->GetSystem<cc::NavigationSystem>().SetCacheDirectory(cache.string());
  world->GetSystem<cc::ui::UISystem>().SetScreenSize({1920, 1080});
  if (!world->LoadSceneImmediately("Map0")) return nullptr;
  world->Frame(kDt);  // the city and its traffic places are made
  if (!traffic) {
    for (const char* name : {"Traffic", "TrafficSpawnPoints", "TrafficParkingSpots"})
      if (cc::SceneObject* o = world->FindByName(name)) o->SetActive(false);
    for (Car* car : world->FindObjectsOfType<Car>()) world->Destroy(&car->Object());
  }
  for (int i = 0; i < 119; ++i) world->Frame(kDt);
  return world;
}

/// Walks in a slow circle so the player keeps moving through the streets.
void Walk(cc::World& world, int frame) {
  const float a = float(frame) * 0.01f;
  world.GetSystem<cc::ui::UISystem>().SetMoveOverride(cc::Vec2(std::sin(a), std::cos(a)));
}

/// The measured frames of a walking player.
void WalkFrames(benchmark::State& state, cc::World& world) {
  int frame = 0;
  for (auto _ : state) {
    Walk(world, frame++);
    world.Frame(kDt);
  }
}

// `drawList`: also build the UI draw list (text shaping included), as a windowed frame does before
// the renderer runs; a headless frame skips it.
void Map0Frame(benchmark::State& state, bool drawList) {
  auto world = LoadMap(false);
  if (!world) return state.SkipWithError("Map0 did not load");
  world->SetRendering(drawList);  // no render system exists, so only the UI's draw list is added
  WalkFrames(state, *world);
  state.counters["objects"] = double(world->ObjectCount());
}
void BM_Map0Frame(benchmark::State& state) { Map0Frame(state, false); }
void BM_Map0FrameWithUiDrawList(benchmark::State& state) { Map0Frame(state, true); }
BENCHMARK(BM_Map0Frame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_Map0FrameWithUiDrawList)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

/// The map with its traffic brought up to the cap of six moving cars around a walking player.
std::unique_ptr<cc::World> LoadMapAtTrafficCap() {
  auto world = LoadMap(true);
  if (!world) return nullptr;
  for (int frame = 0; frame < 60 * 90; ++frame) {
    SpawnCarsController* registry = ObjectsGL::_SpawnCarsController.Get();
    if (registry && registry->_Cars.size() >= size_t(SpawnCarsController::kMaxCars)) break;
    Walk(*world, frame);
    world->Frame(kDt);
  }
  return world;
}

void CountTraffic(benchmark::State& state, cc::World& world) {
  int moving = 0, parked = 0;
  for (Car* car : world.FindObjectsOfType<Car>()) (car->_DefaultState == 3 ? parked : moving)++;
  state.counters["objects"] = double(world.ObjectCount());
  state.counters["moving cars"] = moving;
  state.counters["parked cars"] = parked;
}

void BM_Map0TrafficWalking(benchmark::State& state) {
  auto world = LoadMapAtTrafficCap();
  if (!world) return state.SkipWithError("Map0 did not load");
  WalkFrames(state, *world);
  CountTraffic(state, *world);
}
BENCHMARK(BM_Map0TrafficWalking)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_Map0TrafficDriving(benchmark::State& state) {
  auto world = LoadMapAtTrafficCap();
  if (!world) return state.SkipWithError("Map0 did not load");
  // Into the nearest parked car, as the door icon does it, and round in wide circles.
  world->GetSystem<cc::ui::UISystem>().SetMoveOverride(std::nullopt);
  Car* nearest = nullptr;
  const cc::Vec3 p = ObjectsGL::_Player->GetTransform().Position();
  for (Car* car : world->FindObjectsOfType<Car>()) {
    if (car->_DefaultState != 3) continue;
    if (!nearest || cc::Distance(car->GetTransform().Position(), p) < cc::Distance(nearest->GetTransform().Position(), p))
      nearest = car;
  }
  if (!nearest) {
    state.SkipWithError("no parked car");
    return;
  }
  cc::SceneObject* icon = cc::Content::Instantiate(*world, "UI/HandCarDoor");
  auto* door = icon ? icon->GetComponent<HandCarDoor>() : nullptr;
  if (!door) {
    state.SkipWithError("no door icon");
    return;
  }
  door->_Car = nearest;
  door->_Click();
  world->Frame(kDt);
  CanvasCarControll* controls = ObjectsGL::_CanvasCarControll.Get();
  if (!controls) {
    state.SkipWithError("not driving");
    return;
  }
  controls->_ClickUP = true;
  int frame = 0;
  for (auto _ : state) {
    controls->_ClickRight = (frame++ / 90) % 4 == 0;  // a quarter of the time turning
    world->Frame(kDt);
  }
  CountTraffic(state, *world);
}
BENCHMARK(BM_Map0TrafficDriving)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The map at its caps: 9 registered pedestrians (two of them police chasing and shooting the
// player) and 6 cars placed along the street, with the player walking in a circle and kept alive
// so the frame stays the same kind of frame.
void BM_Map0FrameAtCaps(benchmark::State& state) {
  auto world = LoadMap(true);
  if (!world) return state.SkipWithError("Map0 did not load");
  cc::SceneObject* player = ObjectsGL::_Player.Get();
  SpawnPeoplesController* registry = world->FindObjectOfType<SpawnPeoplesController>();
  if (!player || !registry) {
    state.SkipWithError("no player or pedestrian registry");
    return;
  }
  // Keeps the registry at its cap around the player; the first two are police on the chase.
  int made = 0;
  auto fill = [&] { bench::FillPeopleToCap(*world, made); };
  fill();
  const int cars = bench::PlaceTrafficCars(*world);
  for (int i = 0; i < 60; ++i) world->Frame(kDt);
  int frame = 0;
  for (auto _ : state) {
    if (frame % 30 == 0) {  // wanderers walk off and leave at 60 m: bring the count back to the cap
      state.PauseTiming();
      fill();
      state.ResumeTiming();
    }
    ObjectsGL::_Lifes = 100;
    Walk(*world, frame++);
    world->Frame(kDt);
  }
  state.counters["objects"] = double(world->ObjectCount());
  state.counters["people"] = double(registry->_Peoples.size());
  state.counters["cars"] = double(cars);
}
BENCHMARK(BM_Map0FrameAtCaps)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
