/*
 * Checks where the data folder, cache folder and prefs file land for different environments. Each
 * table row sets HOME and the XDG variables inside a fresh scratch folder, may add an override,
 * then compares the paths with those the row expects.
 */
#include "engine/platform/Paths.h"

#include <gtest/gtest.h>

#include <optional>

#include "PlatformTestSupport.h"

namespace cc {
namespace {

// Paths relative to the scratch folder; nullopt leaves the variable unset.
struct PathsCase {
  const char* name;
  // The override is joined to the scratch folder directly; only the two XDG values go through
  // Under().
  std::optional<std::string> xdgData, xdgCache, dataDirOverride;
  const char* data;   // expected data dir, relative to the scratch folder
  const char* cache;  // expected cache dir
};

class PathsTable : public ::testing::TestWithParam<PathsCase> {
 protected:
  // The override is set through a static call and outlives the fixture, so it is cleared before
  // the next row runs.
  void TearDown() override { Paths::SetDataDirOverride({}); }
  // "xd" becomes <scratch>/xd, while "./rel" and "" reach the environment unchanged and nullopt
  // makes ScopedEnv unset the variable.
  std::optional<std::string> Under(const std::optional<std::string>& relative) const {
    if (!relative) return std::nullopt;
    if (relative->empty() || relative->front() == '.') return relative;  // kept as given
    return (mDir / *relative).string();
  }
  test::ScratchDir mDir;
};

TEST_P(PathsTable, environmentAndOverride_should_placeDataAndCache) {
  const PathsCase& c = GetParam();
  // Set in every row, so a fallback to HOME stays inside the scratch folder.
  test::ScopedEnv home("HOME", (mDir / "home").string());
  test::ScopedEnv data("XDG_DATA_HOME", Under(c.xdgData));
  test::ScopedEnv cache("XDG_CACHE_HOME", Under(c.xdgCache));
  if (c.dataDirOverride) Paths::SetDataDirOverride(mDir / *c.dataDirOverride);

  EXPECT_EQ(Paths::DataDir(), mDir / c.data);
  EXPECT_EQ(Paths::CacheDir(), mDir / c.cache);
  EXPECT_EQ(Paths::PrefsFile(), mDir / c.data / "prefs.sqlite3");
  // Nothing in the test creates these folders, so they exist only if the Paths calls above made
  // them.
  EXPECT_TRUE(std::filesystem::is_directory(mDir / c.data));
  EXPECT_TRUE(std::filesystem::is_directory(mDir / c.cache));
}

// Row names become test name suffixes, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Table, PathsTable,
    ::testing::Values(
        PathsCase{"Xdg", "xd", "xc", std::nullopt, "xd/closedcity", "xc/closedcity"},
        PathsCase{"HomeFallback", std::nullopt, std::nullopt, std::nullopt, "home/.local/share/closedcity",
                  "home/.cache/closedcity"},
        // Relative or empty XDG values are invalid and ignored.
        PathsCase{"RelativeXdgIgnored", "./rel", "", std::nullopt, "home/.local/share/closedcity",
                  "home/.cache/closedcity"},
        PathsCase{"OverrideWins", "xd", "xc", "saves", "saves", "saves/cache"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cc
