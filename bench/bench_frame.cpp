// Whole-frame cost of the game's map, headless: every component, physics step, navigation and UI
// layout, without rendering. The game aims at 160 frames per second, a budget of 6.25 ms per frame.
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

// `drawList`: also build the UI draw list (text shaping included), as a windowed frame does before
// the renderer runs; a headless frame skips it.
void Map0Frame(benchmark::State& state, bool drawList) {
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
  world.SetRendering(drawList);  // no render system exists, so only the UI's draw list is added
  // Walk in a slow circle so the player keeps moving through the streets.
  int frame = 0;
  for (auto _ : state) {
    const float a = float(frame++) * 0.01f;
    ui.SetMoveOverride(cc::Vec2(std::sin(a), std::cos(a)));
    world.Frame(1.0f / 60.0f);
  }
  state.counters["objects"] = double(world.ObjectCount());
}
void BM_Map0Frame(benchmark::State& state) { Map0Frame(state, false); }
void BM_Map0FrameWithUiDrawList(benchmark::State& state) { Map0Frame(state, true); }
BENCHMARK(BM_Map0Frame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_Map0FrameWithUiDrawList)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
