/*
 * Derives possible content folders from the executable's path and picks the first that holds a
 * build order file.
 */
#include "engine/content/ContentFolder.h"

#include <system_error>

namespace cc {
namespace fs = std::filesystem;

std::vector<fs::path> ContentFolderCandidates(const fs::path& executable) {
  const fs::path dir = executable.parent_path();
  // For /opt/g/bin/game the first entry becomes /opt/g/share/closedcity/content.
  return {(dir / ".." / "share" / "closedcity" / "content").lexically_normal(), dir / "content"};
}

fs::path FindContentFolder(const fs::path& executable) {
  for (const fs::path& candidate : ContentFolderCandidates(executable)) {
    std::error_code ignored;
    // With an error_code, a candidate that cannot be examined counts as absent instead of
    // throwing.
    if (fs::is_regular_file(candidate / "scenes" / "build.json", ignored)) return candidate;
  }
  return {};
}

fs::path ExecutablePath() {
  std::error_code failed;
  fs::path self = fs::read_symlink("/proc/self/exe", failed);
  return failed ? fs::path() : self;
}

}  // namespace cc
