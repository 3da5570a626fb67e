#pragma once
/// Where a built or installed game keeps its content, found from the running program's own path, so
/// the game runs from wherever it is installed. The build tree has the same layout: it links
/// <build>/share/closedcity/content to the source tree's content/.
#include <filesystem>
#include <string>
#include <vector>

namespace cc {

/// The folders searched, in order, for the program at `executable`:
/// <its folder>/../share/closedcity/content (an install under a prefix, and the build tree), then
/// <its folder>/content (a folder unpacked as it is).
std::vector<std::filesystem::path> ContentFolderCandidates(const std::filesystem::path& executable);

/// The first candidate that holds content (a scenes/build.json), or an empty path.
std::filesystem::path FindContentFolder(const std::filesystem::path& executable);

/// The running program's path, or an empty path when the system does not tell.
std::filesystem::path ExecutablePath();

}  // namespace cc
