#pragma once
// A temporary content folder that is the content root while it lives, for tests that need small
// stand-in templates; the previous root and an empty template cache come back when it goes.
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/content/Content.h"
#include "support/TempDir.h"

namespace cc::test {

class TempContent {
 public:
  explicit TempContent(const std::string& prefix = "cc-content") {
    mDir = MakeTempDir(prefix);
    mSavedRoot = Content::Root();
    Content::SetRoot((mDir / "content").string());
    Content::ClearCache();
  }
  ~TempContent() {
    Content::SetRoot(mSavedRoot);
    Content::ClearCache();
    std::error_code ec;
    std::filesystem::remove_all(mDir, ec);
  }
  TempContent(const TempContent&) = delete;
  TempContent& operator=(const TempContent&) = delete;

  /// Writes `json` to `relative` under the content folder ("templates/UI/PanelDead.json").
  void Write(const std::string& relative, const std::string& json) {
    const auto path = mDir / "content" / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << json;
    Content::ClearCache();
  }
  /// Writes the template of a resource path ("Sounds/Kick").
  void WriteTemplate(const std::string& resourcePath, const std::string& json) {
    Write("templates/" + resourcePath + ".json", json);
  }
  const std::filesystem::path& Dir() const { return mDir; }

 private:
  std::filesystem::path mDir;
  std::string mSavedRoot;
};

}  // namespace cc::test
