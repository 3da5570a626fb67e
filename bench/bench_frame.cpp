// Whole-frame cost of the game's map, headless: every component, physics step, navigation and UI,
// without rendering. The game aims at 160 frames per second, a budget of 6.25 ms per frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "engine/content/Content.h"
#include "engine/core/World.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/platform/AppServices.h"
#include "engine/audio/AudioSystem.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/UISystem.h"
#include "Scripts/Bots/People.h"
#include "Scripts/Catalogue.h"
#include "Scripts/Game/SpawnPeoplesController.h"
#include "Scripts/ObjectsGL.h"

namespace {

void BM_Map0Frame(benchmark::State& state) {
  cc::AppServices::SetHeadless(true);
  cc::AudioSystem::SetHeadless(true);
  const auto cache = std::filesystem::temp_directory_path() / "cc-bench-frame-cache";
  cc::World world;
  cc::Content::Install(world);
  world.GetSystem<cc::NavigationSystem>().SetCacheDirectory(cache.string());
  auto& ui = world.GetSystem<cc::ui::UISystem>();
  ui.SetScreenSize({1920, 1080});
  if (!world.LoadSceneImmediately("Map0")) {
    state.SkipWithError("Map0 did not load");
    return;
  }
  for (int i = 0; i < 120; ++i) world.Frame(1.0f / 60.0f);  // start-up, navmesh build or cache load
  // Walk in a slow circle so the player keeps moving through the streets.
  int frame = 0;
  for (auto _ : state) {
    const float a = float(frame++) * 0.01f;
    ui.SetMoveOverride(cc::Vec2(std::sin(a), std::cos(a)));
    world.Frame(1.0f / 60.0f);
  }
  state.counters["objects"] = double(world.ObjectCount());
}
BENCHMARK(BM_Map0Frame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The map at its caps: 9 registered pedestrians (two of them police chasing and shooting the
// player) and, once the traffic templates exist, 6 cars, with the player walking in a circle and
// kept alive so the frame stays the same kind of frame.
void BM_Map0FrameAtCaps(benchmark::State& state) {
  cc::AppServices::SetHeadless(true);
  cc::AudioSystem::SetHeadless(true);
  const auto cache = std::filesystem::temp_directory_path() / "cc-bench-frame-cache";
  cc::World world;
  cc::Content::Install(world);
  world.GetSystem<cc::NavigationSystem>().SetCacheDirectory(cache.string());
  auto& ui = world.GetSystem<cc::ui::UISystem>();
  ui.SetScreenSize({1920, 1080});
  if (!world.LoadSceneImmediately("Map0")) {
    state.SkipWithError("Map0 did not load");
    return;
  }
  for (int i = 0; i < 120; ++i) world.Frame(1.0f / 60.0f);
  cc::SceneObject* player = ObjectsGL::_Player.Get();
  SpawnPeoplesController* registry = world.FindObjectOfType<SpawnPeoplesController>();
  if (!player || !registry) {
    state.SkipWithError("no player or pedestrian registry");
    return;
  }
  // Keeps the registry at its cap around the player; the first two are police on the chase.
  int made = 0;
  auto fill = [&] {
    const cc::Vec3 here = player->GetTransform().Position();
    for (int tries = 0; registry->_CountPeoples() && tries < 64; ++tries, ++made) {
      const float a = float(made) * 0.7f;
      const cc::Vec3 at = here + cc::Vec3(std::cos(a), 0.0f, std::sin(a)) * (18.0f + 2.0f * float(made % 5));
      const bool police = made < 2;
      cc::SceneObject* o = cc::Content::Instantiate(world, Catalogue::Templates::People(police ? 3 + 5 * made : made % 14), at);
      if (!o) continue;
      People* p = o->GetComponent<People>();
      p->_SpawnPeoplesController = registry;
      if (police) p->_ShootingForMe = player;
      registry->_AddPeoples(o);
    }
  };
  fill();
  const cc::Vec3 here = player->GetTransform().Position();
  int cars = 0;
  for (int i = 0; i < 6; ++i) {
    const std::string car = Catalogue::Templates::Car(Catalogue::Templates::CarNumbers[size_t(i)]);
    if (!cc::Content::TemplateExists(car)) break;
    cars += cc::Content::Instantiate(world, car, here + cc::Vec3(-6.0f, 0.0f, -30.0f + 12.0f * float(i))) != nullptr;
  }
  for (int i = 0; i < 60; ++i) world.Frame(1.0f / 60.0f);
  int frame = 0;
  for (auto _ : state) {
    if (frame % 30 == 0) {  // wanderers walk off and leave at 60 m: bring the count back to the cap
      state.PauseTiming();
      fill();
      state.ResumeTiming();
    }
    const float a = float(frame++) * 0.01f;
    ObjectsGL::_Lifes = 100;
    ui.SetMoveOverride(cc::Vec2(std::sin(a), std::cos(a)));
    world.Frame(1.0f / 60.0f);
  }
  state.counters["objects"] = double(world.ObjectCount());
  state.counters["people"] = double(registry->_Peoples.size());
  state.counters["cars"] = double(cars);
}
BENCHMARK(BM_Map0FrameAtCaps)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
