// The content folder is found from the program's own path: an install under a prefix (or the build
// tree, which has the same layout) first, then a content folder beside the program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/content/ContentFolder.h"
#include "support/TempContent.h"

namespace cc::test {
namespace {
namespace fs = std::filesystem;

TEST(ContentFolder, search_should_prefer_the_installed_folder_and_skip_folders_without_scenes) {
  struct Case {
    const char* name;
    std::vector<std::string> folders;  // content folders made under the root (with scenes/build.json)
    std::vector<std::string> empty;    // folders made without one
    const char* found;                 // relative to the root; "" for none
  } const cases[] = {
      {"installed", {"usr/share/closedcity/content"}, {}, "usr/share/closedcity/content"},
      {"beside the program", {"usr/bin/content"}, {}, "usr/bin/content"},
      {"both: the installed one",
       {"usr/share/closedcity/content", "usr/bin/content"},
       {},
       "usr/share/closedcity/content"},
      {"installed one empty", {"usr/bin/content"}, {"usr/share/closedcity/content"}, "usr/bin/content"},
      {"none", {}, {"usr/share/closedcity/content"}, ""},
  };
  for (const Case& c : cases) {
    TempContent temp("cc-folder");
    const fs::path& root = temp.Dir();
    for (const auto& f : c.folders) {
      fs::create_directories(root / f / "scenes");
      std::ofstream(root / f / "scenes" / "build.json") << "[]";
    }
    for (const auto& f : c.empty) fs::create_directories(root / f / "scenes");
    const fs::path found = FindContentFolder(root / "usr" / "bin" / "closedcity");
    EXPECT_EQ(found, std::string(c.found).empty() ? fs::path() : (root / c.found).lexically_normal()) << c.name;
  }
}

TEST(ContentFolder, running_test_program_should_find_the_build_trees_content) {
  const fs::path self = ExecutablePath();
  ASSERT_FALSE(self.empty());
  const fs::path found = FindContentFolder(self);
  ASSERT_FALSE(found.empty()) << "no content found from " << self;
  EXPECT_TRUE(fs::equivalent(found, CC_SOURCE_CONTENT_DIR)) << found << " is not the source content";
}

}  // namespace
}  // namespace cc::test
