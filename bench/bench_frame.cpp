// Whole-frame cost of the game's map, headless: every component, physics step, navigation and UI,
// without rendering. The game aims at 160 frames per second, a budget of 6.25 ms per frame.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/content/Content.h"
#include "engine/core/World.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/platform/AppServices.h"
#include "engine/audio/AudioSystem.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/UISystem.h"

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

}  // namespace

BENCHMARK_MAIN();
