#pragma once
// The real city, "Map0", built once for a test suite from the repository's content, headless,
// with a navmesh cache in a folder of its own. Callers reset the registry values they read.
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/content/Content.h"
#include "engine/core/World.h"
#include "engine/platform/Paths.h"

namespace cc::test {

class Map0World {
 public:
  /// Builds the map and runs `frames` frames of 1/60 s; false when the map did not build.
  static bool Open(int frames) {
    AudioSystem::SetHeadless(true);
    std::string pattern = (std::filesystem::temp_directory_path() / "cc-map0-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return false;
    Dir() = pattern;
    Paths::SetDataDirOverride(Dir());  // the navmesh cache goes here
    Content::SetRoot(CC_SOURCE_CONTENT_DIR);
    Content::ClearCache();
    Ptr() = std::make_unique<World>();
    Content::Install(*Ptr());
    LoadedFlag() = Ptr()->LoadSceneImmediately("Map0");
    for (int i = 0; i < frames && LoadedFlag(); ++i) Ptr()->Frame(1.0f / 60.0f);
    return LoadedFlag();
  }
  static void Close() {
    Ptr().reset();
    Paths::SetDataDirOverride({});
    std::error_code ec;
    std::filesystem::remove_all(Dir(), ec);
  }
  static World& W() { return *Ptr(); }
  static bool Loaded() { return LoadedFlag(); }

 private:
  static std::unique_ptr<World>& Ptr() {
    static std::unique_ptr<World> world;
    return world;
  }
  static std::filesystem::path& Dir() {
    static std::filesystem::path dir;
    return dir;
  }
  static bool& LoadedFlag() {
    static bool loaded = false;
    return loaded;
  }
};

}  // namespace cc::test
