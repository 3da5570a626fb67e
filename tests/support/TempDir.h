#pragma once
// Temporary folders for tests: a fresh folder under the system's temporary folder, and one that
// removes itself with everything in it.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace cc::test {

/// Makes a new, empty folder "<temp>/<prefix>-XXXXXX" (a unique suffix); an empty path when it
/// cannot be made. The caller removes it.
inline std::filesystem::path MakeTempDir(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  return mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
}

/// A new temporary folder, removed with its contents when this goes. Path() is empty when it could
/// not be made.
class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "cc-test") : mPath(MakeTempDir(prefix)) {}
  ~TempDir() {
    std::error_code ec;
    if (!mPath.empty()) std::filesystem::remove_all(mPath, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return mPath; }

 private:
  std::filesystem::path mPath;
};

}  // namespace cc::test
