// The game in its window (under X; the suite runs window tests under Xvfb): --demo-seconds ends
// the run there as it does headless, with the bot's summary when the bot plays.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/DriverProcess.h"
#include "support/TempDir.h"

namespace flow_test {
namespace {

struct WindowedCase {
  const char* name;
  bool autoplay;
};

class WindowedRunTest : public ::testing::TestWithParam<WindowedCase> {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY: window tests need X (the suite runs them under Xvfb)";
    mDir = cc::test::MakeTempDir("cc-windowed");
    ASSERT_FALSE(mDir.empty());
  }
  void TearDown() override {
    std::error_code ec;
    if (!mDir.empty()) std::filesystem::remove_all(mDir, ec);
  }
  static std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::filesystem::path mDir;
};

TEST_P(WindowedRunTest, demoSeconds_should_endTheRunInTheWindow) {
  std::vector<std::string> args = {CC_APP_PATH, "--data-dir", (mDir / "data").string(), "--probe-url", "http://127.0.0.1:1/",
                                   "--language", "English", "--window", "640x360", "--demo-seconds", "3"};
  if (GetParam().autoplay) args.push_back("--autoplay");
  const std::string out = (mDir / "stdout").string(), err = (mDir / "stderr").string();
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr) || !freopen("/dev/null", "r", stdin)) _exit(127);
    // Under the sanitizers the window's system libraries (the desktop bus) leave allocations at
    // exit that are not ours; every other check stays on.
    setenv("LSAN_OPTIONS", "detect_leaks=0", 1);
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(CC_APP_PATH, argv.data());
    _exit(127);
  }
  int status = 0;
  bool ended = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      ended = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  ASSERT_TRUE(ended) << "still running 60 s after a 3 s run was asked for\n" << Read(err);
  ASSERT_TRUE(WIFEXITED(status)) << Read(err);
  EXPECT_EQ(WEXITSTATUS(status), 0) << Read(err);
  if (GetParam().autoplay) {
    EXPECT_NE(Read(out).find("autoplay: "), std::string::npos) << "the bot's summary";
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, WindowedRunTest,
                         ::testing::Values(WindowedCase{"Play", false}, WindowedCase{"Autoplay", true}),
                         [](const ::testing::TestParamInfo<WindowedCase>& i) { return std::string(i.param.name); });

// F9 hands the controls to the bot on the key going down: a tap whose down and up both come
// between two frames (a slow frame) is not missed. The driver runs the two key lines between the
// same two frames of the windowed game.
TEST_F(WindowedRunTest, quickF9Tap_should_handTheControlsToTheBot) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY";
  const std::string err = (mDir / "stderr").string();
  {
    cc::test::DriverProcess game((mDir / "data").string(), err, {"--window", "640x360"}, /*windowed=*/true);
    ASSERT_TRUE(game.Running());
    EXPECT_TRUE(game.Send("step 10").value("ok", false));
    // Both key lines arrive before the next frame: a tap shorter than a frame.
    const std::vector<nlohmann::json> answers = game.SendAtOnce({"key F9 down", "key F9 up", "step 5"});
    ASSERT_EQ(answers.size(), 3u);
    for (size_t i = 0; i < answers.size(); ++i) EXPECT_TRUE(answers[i].value("ok", false)) << "answer " << i;
  }
  EXPECT_NE(Read(err).find("the bot has the controls"), std::string::npos) << Read(err);
}

}  // namespace
}  // namespace flow_test
