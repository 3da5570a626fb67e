#pragma once
/// Where the game keeps its files: saves under the XDG data directory, rebuildable caches (such
/// as the navmesh) under the XDG cache directory, both movable with --data-dir.
/// Process-wide state; use from the main thread.
#include <filesystem>
#include <string>

namespace cc {

class Paths {
 public:
  /// $XDG_DATA_HOME/closedcity, else ~/.local/share/closedcity; with an override, the override
  /// itself. Created on demand (a failure is reported on stderr and the path is still returned).
  static std::filesystem::path DataDir();
  /// $XDG_CACHE_HOME/closedcity, else ~/.cache/closedcity; with an override, <override>/cache.
  /// Created on demand.
  static std::filesystem::path CacheDir();
  /// The prefs store: DataDir()/prefs.sqlite3.
  static std::filesystem::path PrefsFile();
  /// Puts data and cache under `dir` (made absolute against the current directory); an empty
  /// path goes back to the XDG directories.
  static void SetDataDirOverride(const std::filesystem::path& dir);
  /// Why `dir` cannot hold the saves (empty, not a folder, cannot be made, cannot be entered), or
  /// an empty string when it can; makes the folder when it is missing. A folder that can be read
  /// but not written is usable: its saves are read and new ones wait in memory.
  static std::string CheckDataDir(const std::string& dir);
};

}  // namespace cc
