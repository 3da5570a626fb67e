#pragma once
// Small helpers shared by the platform tests: a scratch folder and a scoped environment variable.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <stdlib.h>

#include "support/TempDir.h"

namespace cc::test {

/// A fresh folder under the system temp dir, removed with everything in it.
class ScratchDir {
 public:
  ScratchDir() {
    mPath = cc::test::MakeTempDir("cc-platform");
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(mPath, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& Path() const { return mPath; }
  std::filesystem::path operator/(const std::string& name) const { return mPath / name; }

 private:
  std::filesystem::path mPath;
};

/// Sets (or with nullopt unsets) an environment variable and restores the old value at scope end.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : mName(name) {
    if (const char* old = std::getenv(name)) mOld = old;
    Apply(value);
  }
  ~ScopedEnv() { Apply(mOld); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void Apply(const std::optional<std::string>& value) {
    if (value) setenv(mName.c_str(), value->c_str(), 1);
    else unsetenv(mName.c_str());
  }
  std::string mName;
  std::optional<std::string> mOld;
};

}  // namespace cc::test
