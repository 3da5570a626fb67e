/*
 * Works out where saves and caches live and creates those folders on request. DataDir and CacheDir
 * resolve the path afresh on each call, trying the override, then the XDG variable, then the home
 * folder. SetDataDirOverride therefore affects later calls only; paths already handed out stay as
 * they were.
 */
#include "engine/platform/Paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

#include "engine/core/Log.h"

namespace cc {
namespace {

std::filesystem::path& Override() {
  static std::filesystem::path dir;
  return dir;
}

std::filesystem::path Home() {
  // An empty or relative HOME is passed over in favour of the password database, then the current
  // directory.
  if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  // getpwuid_r also returns 0 when the user has no entry, leaving `found` null. pw_dir points into
  // `buffer`, so it is copied into the returned path.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr) {
    return found->pw_dir;
  }
  return std::filesystem::current_path();
}

// An XDG variable counts only when it holds an absolute path; otherwise the fallback under home.
std::filesystem::path XdgDir(const char* variable, const char* fallbackUnderHome) {
  if (const char* value = std::getenv(variable); value != nullptr && *value == '/') {
    return std::filesystem::path(value) / "closedcity";
  }
  return Home() / fallbackUnderHome / "closedcity";
}

std::filesystem::path Ensure(std::filesystem::path dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) LogWarning("cannot create the folder " + dir.string() + ": " + ec.message());
  return dir;
}

}  // namespace

std::filesystem::path Paths::DataDir() {
  if (!Override().empty()) return Ensure(Override());
  return Ensure(XdgDir("XDG_DATA_HOME", ".local/share"));
}

std::filesystem::path Paths::CacheDir() {
  if (!Override().empty()) return Ensure(Override() / "cache");
  return Ensure(XdgDir("XDG_CACHE_HOME", ".cache"));
}

std::filesystem::path Paths::PrefsFile() { return DataDir() / "prefs.sqlite3"; }

std::string Paths::CheckDataDir(const std::string& dir) {
  if (dir.empty()) return "an empty path names no folder";
  // System calls stop at a NUL, so they would check a shorter path than the one given.
  if (dir.find('\0') != std::string::npos) return "the path holds a NUL byte";
  std::error_code ec;
  const auto status = std::filesystem::status(dir, ec);
  if (std::filesystem::exists(status) && !std::filesystem::is_directory(status)) return "'" + dir + "' is not a folder";
  if (!std::filesystem::exists(status)) {
    std::filesystem::create_directories(dir, ec);
    if (ec) return "'" + dir + "' cannot be made: " + ec.message();
  }
  if (access(dir.c_str(), R_OK | X_OK) != 0) return "'" + dir + "' cannot be opened: " + std::strerror(errno);
  return {};
}

void Paths::SetDataDirOverride(const std::filesystem::path& dir) {
  std::error_code ec;
  // Made absolute now so that a later change of directory cannot move it: "../saves" from
  // /srv/game becomes /srv/saves.
  Override() = dir.empty() ? dir : std::filesystem::absolute(dir, ec).lexically_normal();
  if (ec) Override() = dir;
}

}  // namespace cc
