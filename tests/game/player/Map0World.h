#pragma once
// The real city, "Map0", built headless from the repository's content once per test suite, with
// its navmesh cache in a temporary data folder that goes with it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/content/Content.h"
#include "engine/core/World.h"
#include "engine/platform/Paths.h"
#include "PlayerFixture.h"
#include "support/TempDir.h"

namespace player_test {

class Map0World {
 public:
  /// Loads "Map0" into a new world and runs `frames` frames of 1/60 s; false when it did not build.
  static bool Load(int frames) {
    cc::AudioSystem::SetHeadless(true);
    ResetPlayerGlobals();
    sDir = cc::test::MakeTempDir("cc-map0");
    if (sDir.empty()) return false;
    cc::Paths::SetDataDirOverride(sDir);  // the navmesh cache goes here
    cc::Content::SetRoot(CC_SOURCE_CONTENT_DIR);
    cc::Content::ClearCache();
    sWorld = new cc::World();
    cc::Content::Install(*sWorld);
    const bool loaded = sWorld->LoadSceneImmediately("Map0");
    for (int i = 0; i < frames && loaded; ++i) sWorld->Frame(1.0f / 60.0f);
    return loaded;
  }
  static void Unload() {
    delete sWorld;
    sWorld = nullptr;
    cc::Paths::SetDataDirOverride({});
    std::error_code ec;
    if (!sDir.empty()) std::filesystem::remove_all(sDir, ec);
    sDir.clear();
    ResetPlayerGlobals();
  }
  static cc::World& W() { return *sWorld; }

 private:
  static inline cc::World* sWorld = nullptr;
  static inline std::filesystem::path sDir;
};

}  // namespace player_test
