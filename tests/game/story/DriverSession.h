#pragma once
// The headless application under its driver, one command at a time: each answer can be read before
// the next command is written (object ids found by one command are used by the next).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "support/DriverProcess.h"
#include "support/TempDir.h"

namespace story_test {

class DriverSession {
 public:
  using Json = nlohmann::json;

  /// Starts the application on a fresh store in a folder of its own, with English texts.
  DriverSession() : mDir(MakeFolder()), mApp((mDir / "data").string(), (mDir / "stderr.txt").string(), {"--scene", "Policy"}) {}
  ~DriverSession() {
    std::error_code ec;
    std::filesystem::remove_all(mDir, ec);
  }

  /// Sends one command and returns its answer (an object with "ok" false when there was none).
  Json Send(const std::string& command) {
    if (mDir.empty() || !mApp.Running()) return {{"ok", false}, {"error", "no application"}};
    Json answer = mApp.Send(command);
    return answer.is_object() ? answer : Json{{"ok", false}, {"error", "no answer to " + command}};
  }
  /// Sends a command that must succeed.
  Json Must(const std::string& command) {
    Json a = Send(command);
    EXPECT_TRUE(a.value("ok", false)) << command << ": " << a.dump();
    return a;
  }

  /// Ids of the objects `find` answers for a query such as "type=ArrowToTask".
  std::vector<uint64_t> Find(const std::string& query) {
    std::vector<uint64_t> ids;
    for (const Json& o : Must("find " + query).value("objects", Json::array())) ids.push_back(o.value("id", uint64_t(0)));
    return ids;
  }
  int Count(const std::string& query) { return int(Find(query).size()); }
  /// The first object of a query; 0 (and a failure) when there is none.
  uint64_t One(const std::string& query) {
    const auto ids = Find(query);
    EXPECT_FALSE(ids.empty()) << "nothing found for " << query;
    return ids.empty() ? 0 : ids.front();
  }
  /// A reflected field of a component of object `id`.
  Json Field(uint64_t id, const std::string& component, const std::string& field) {
    return Must("inspect " + std::to_string(id))["components"][component][field];
  }
  Json Global(const std::string& member) { return Must("global " + member)["value"]; }
  /// True when some active UI text shows `text`.
  bool Shows(const std::string& text) {
    for (const Json& t : Must("ui").value("texts", Json::array()))
      if (t.value("text", "") == text) return true;
    return false;
  }

 private:
  static std::filesystem::path MakeFolder() {
    return cc::test::MakeTempDir("cc-story-driver");
  }

  std::filesystem::path mDir;   // the application's data folder and its log; empty when none could be made
  cc::test::DriverProcess mApp;
};

}  // namespace story_test
