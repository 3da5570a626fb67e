#pragma once
// The headless application under its driver, one command at a time: each answer can be read before
// the next command is written (object ids found by one command are used by the next).
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace story_test {

class DriverSession {
 public:
  using Json = nlohmann::json;

  /// Starts the application on a fresh store in a folder of its own, with English texts.
  DriverSession() {
    std::string pattern = (std::filesystem::temp_directory_path() / "cc-story-driver-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    mDir = pattern;
    int toApp[2], fromApp[2];
    if (pipe(toApp) != 0 || pipe(fromApp) != 0) return;
    mPid = fork();
    if (mPid == 0) {
      dup2(toApp[0], 0);
      dup2(fromApp[1], 1);
      close(toApp[1]);
      close(fromApp[0]);
      const std::string data = (mDir / "data").string(), err = (mDir / "stderr.txt").string();
      if (!freopen(err.c_str(), "w", stderr)) _exit(127);
      execl(CC_APP_PATH, CC_APP_PATH, "--headless", "--driver", "--data-dir", data.c_str(), "--probe-url",
            "http://127.0.0.1:1/", "--language", "English", "--scene", "Policy", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(toApp[0]);
    close(fromApp[1]);
    mIn = fdopen(toApp[1], "w");
    mOut = fdopen(fromApp[0], "r");
  }
  ~DriverSession() {
    if (mIn) {
      fputs("quit\n", mIn);
      fclose(mIn);
    }
    if (mOut) fclose(mOut);
    if (mPid > 0) waitpid(mPid, nullptr, 0);
    std::error_code ec;
    std::filesystem::remove_all(mDir, ec);
  }

  /// Sends one command and returns its answer (an object with "ok" false when there was none).
  Json Send(const std::string& command) {
    if (!mIn || !mOut) return {{"ok", false}, {"error", "no application"}};
    fputs((command + "\n").c_str(), mIn);
    fflush(mIn);
    std::string line;
    char buffer[8192];
    while (fgets(buffer, sizeof buffer, mOut)) {
      line += buffer;
      if (!line.empty() && line.back() == '\n') break;
    }
    Json answer = Json::parse(line, nullptr, false);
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
  std::filesystem::path mDir;
  pid_t mPid = -1;
  FILE* mIn = nullptr;
  FILE* mOut = nullptr;
};

}  // namespace story_test
