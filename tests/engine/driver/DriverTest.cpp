// The automation protocol: one JSON object per command line, in-process and through the executable.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/content/Content.h"
#include "engine/core/Time.h"
#include "engine/driver/Application.h"
#include "engine/driver/Driver.h"
#include "support/TestWorld.h"

namespace cc::test {
namespace {
namespace fs = std::filesystem;
using Json = nlohmann::json;

// Drives the text command protocol from both ends. In process, DriverFixture hands a line to
// Driver::Execute through Run, which parses the answer, and FakeContext lets the driver advance a
// bare World with a fixed frame time and no window. Counter and Statics are registered under
// string names so that set, call, inspect and the global commands have members to reach. The
// DriverExecutable tests instead start the built program through a shell, feed it a file of
// commands and match the answers by their order. A separate test checks how a free screenshot name
// is picked.
class Counter : public Component {
 public:
  int value = 0;
  ObjectRef target;
  void _Bump() { ++value; }
};
// Commands address members by these strings, as in Counter.value or Counter._Bump, so renaming one
// here breaks the command lines below.
CC_REGISTER_COMPONENT(Counter, cc::Component) {
  t.Field("value", &Counter::value);
  t.Field("target", &Counter::target);
  t.Handler("_Bump", &Counter::_Bump);
}

struct Statics {
  static int Score;
  static ObjectRef Target;
};
int Statics::Score = 3;
ObjectRef Statics::Target;
CC_REGISTER_GLOBAL(Statics, Score);
CC_REGISTER_GLOBAL(Statics, Target);

class FakeContext : public DriverContext {
 public:
  World world;
  World& GetWorld() override { return world; }
  // Tests may change dt before a command: RunFrames advances by it and FrameSeconds reports it, so
  // the driver's frame arithmetic and the world agree.
  float dt = 1.0f / 60.0f;
  void RunFrames(int n) override {
    for (int i = 0; i < n; ++i) world.Frame(dt);
  }
  float FrameSeconds() const override { return dt; }
  bool HasWindow() const override { return false; }
};

class DriverFixture : public ::testing::Test {
 protected:
  // Sends one command and returns its parsed answer. The checks are EXPECT because the fatal
  // ASSERT macros need a function returning void, so a malformed answer is reported and still
  // returned.
  Json Run(const std::string& line) {
    const std::string out = driver.Execute(line);
    EXPECT_EQ(out.find('\n'), std::string::npos) << "one line per answer";
    Json j = Json::parse(out, nullptr, false);
    EXPECT_TRUE(j.is_object()) << out;
    return j;
  }
  FakeContext ctx;
  // ctx is declared before driver because members are constructed in that order and the driver is
  // built from it.
  Driver driver{ctx};
};

TEST_F(DriverFixture, step_and_wait_should_advance_frames_and_time) {
  Json a = Run("step 3");
  EXPECT_TRUE(a["ok"].get<bool>());
  EXPECT_EQ(a["frame"].get<int>(), 3);
  Json b = Run("wait 0.5");
  // Three steps give 0.05 s and the wait adds 0.5 s, so 0.55 s is expected; one frame of tolerance
  // allows for rounding the wait to whole frames.
  EXPECT_NEAR(b["time"].get<double>(), 3.0 / 60 + 0.5, 1.0 / 60 + 1e-6);
}

TEST_F(DriverFixture, find_inspect_set_and_call_should_reach_reflected_members) {
  SceneObject& o = ctx.world.CreateObject("Gadget");
  o.SetTag("Bots");
  o.AddComponent<Counter>();
  Run("step 1");
  Json found = Run("find type=Counter");
  ASSERT_EQ(found["objects"].size(), 1u);
  const uint64_t id = found["objects"][0]["id"].get<uint64_t>();
  EXPECT_EQ(Run("find tag=Bots")["objects"].size(), 1u);
  EXPECT_EQ(Run("find name=Nothing")["objects"].size(), 0u);

  // 41 is written and one _Bump raises it, so the 42 inspected later proves that both commands
  // reached the same component.
  EXPECT_TRUE(Run("set " + std::to_string(id) + " Counter.value 41")["ok"].get<bool>());
  EXPECT_TRUE(Run("call " + std::to_string(id) + " Counter._Bump")["ok"].get<bool>());
  EXPECT_TRUE(Run("set " + std::to_string(id) + " Transform.position [1,2,3]")["ok"].get<bool>());
  Json ins = Run("inspect " + std::to_string(id));
  EXPECT_EQ(ins["name"], "Gadget");
  EXPECT_EQ(ins["components"]["Counter"]["value"].get<int>(), 42);
  EXPECT_EQ(ins["components"]["Transform"]["position"], Json::array({1.0, 2.0, 3.0}));
}

// A command line that must fail and a piece of text its error must contain; matching a piece
// leaves the rest of the message free to change.
struct ErrorCase {
  const char* line;
  const char* fragment;
};

class DriverErrors : public DriverFixture, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(DriverErrors, bad_command_should_answer_ok_false_with_reason) {
  // Gadget and its Counter exist in each case, so a line naming them fails for the reason given
  // and not for want of a target.
  ctx.world.CreateObject("Gadget").AddComponent<Counter>();
  Json a = Run(GetParam().line);
  EXPECT_FALSE(a["ok"].get<bool>());
  EXPECT_NE(a["error"].get<std::string>().find(GetParam().fragment), std::string::npos) << a.dump();
}

// Limits are probed close by and far off: 10000001 frames is one past the maximum, 3e9 exceeds a
// 32-bit int and 1e39 exceeds even a float. An ID of twenty nines does not fit in 64 bits. nan
// needs its own cases because it compares false with both ends of a range.
INSTANTIATE_TEST_SUITE_P(Cases, DriverErrors,
                         ::testing::Values(ErrorCase{"fly away", "unknown command"},
                                           ErrorCase{"step -1", "whole number"},
                                           ErrorCase{"inspect 999999", "no object"},
                                           ErrorCase{"set Gadget Counter.value \"x\"", "expected an integer"},
                                           ErrorCase{"set Gadget Counter.nope 1", "no field"},
                                           ErrorCase{"set Gadget Counter.value {bad", "not valid JSON"},
                                           ErrorCase{"call Gadget Counter._Nope", "no handler"},
                                           ErrorCase{"global Statics.Nope", "no global"},
                                           ErrorCase{"spawn No/Such", "no template"},
                                           ErrorCase{"load Nowhere", "no scene"},
                                           // Bounds of counts and times.
                                           ErrorCase{"step 1e9", "whole number of frames in [0, 10000000]"},
                                           ErrorCase{"step 10000001", "whole number of frames"},
                                           ErrorCase{"wait 1e7", "seconds in [0, 1000000]"},
                                           ErrorCase{"wait nan", "seconds"},
                                           ErrorCase{"wait -inf", "seconds"},
                                           ErrorCase{"tap Gadget 3e7", "HOLD must be in [0, 3600]"},
                                           ErrorCase{"tap Gadget 1e9", "HOLD must be in [0, 3600]"},
                                           ErrorCase{"tap Gadget nan", "HOLD"},
                                           ErrorCase{"set Gadget Counter.value 1e39", "expected an integer"},
                                           ErrorCase{"set Gadget Counter.value 3e9", "expected an integer"},
                                           // Object references by "#ID" that name nothing.
                                           ErrorCase{"set Gadget Counter.target \"#abc\"", "names no object"},
                                           ErrorCase{"set Gadget Counter.target \"#\"", "names no object"},
                                           ErrorCase{"set Gadget Counter.target \"#99999999999999999999\"", "names no object"},
                                           ErrorCase{"set Gadget Counter.target \"#-1\"", "names no object"},
                                           ErrorCase{"setglobal Statics.Target \"#abc\"", "names no object"},
                                           ErrorCase{"setglobal Statics.Target \"#123456789012345678901\"", "names no object"},
                                           ErrorCase{"inspect #99999999999999999999", "no object"},
                                           // White space of any kind alone is no command.
                                           ErrorCase{"\v", "empty command"}, ErrorCase{"\f", "empty command"},
                                           ErrorCase{" \t\v\f ", "empty command"}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so other
                           // characters are replaced. The index keeps names apart that would then
                           // be equal: the lone vertical tab and the lone form feed become __27
                           // and __28.
                           std::string name = info.param.line;
                           for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name + "_" + std::to_string(info.index);
                         });

// A tiny frame time must not turn a short wait into an endless one.
TEST_F(DriverFixture, waitOfTooManyFrames_should_beRefusedAtOnce) {
  // At 0.0001 s a frame, 5000 s needs 50 million frames, over the limit of 10 million although the
  // seconds alone are within range. The later wait of 0.01 s takes about 100 and is accepted.
  ctx.dt = 1e-4f;
  const Json a = Run("wait 5000");
  EXPECT_FALSE(a["ok"].get<bool>());
  EXPECT_NE(a["error"].get<std::string>().find("would run more than 10000000 frames"), std::string::npos) << a.dump();
  EXPECT_EQ(Time::frameCount, 0) << "refused before running any frame";
  const Json b = Run("wait 0.01");
  EXPECT_TRUE(b["ok"].get<bool>()) << b.dump();
}

// A "#ID" reference that is well formed reaches the object, in set and setglobal alike.
TEST_F(DriverFixture, hashReference_should_resolveAWellFormedId) {
  SceneObject& o = ctx.world.CreateObject("Gadget");
  Counter* counter = o.AddComponent<Counter>();
  // The quotes belong to the command: the value is parsed as JSON, so the reference must arrive as
  // a string such as "#5".
  const std::string ref = "\"#" + std::to_string(o.Id().Packed()) + "\"";
  EXPECT_TRUE(Run("set Gadget Counter.target " + ref)["ok"].get<bool>());
  EXPECT_EQ(counter->target.Get(), &o);
  EXPECT_TRUE(Run("setglobal Statics.Target " + ref)["ok"].get<bool>());
  EXPECT_EQ(Statics::Target.Get(), &o);
  // Target is static and outlives the fixture's world, so the reference is cleared before that
  // world goes.
  Statics::Target.Reset();
}

TEST_F(DriverFixture, globals_should_read_and_write_static_members) {
  EXPECT_EQ(Run("global Statics.Score")["value"].get<int>(), 3);
  EXPECT_EQ(Run("setglobal Statics.Score 10")["value"].get<int>(), 10);
  EXPECT_EQ(Statics::Score, 10);
  // A value of the wrong type is refused as a whole: Score keeps the 10 written just before.
  EXPECT_FALSE(Run("setglobal Statics.Score \"ten\"")["ok"].get<bool>());
  EXPECT_EQ(Statics::Score, 10);
}

// The executable itself: every answer is one JSON line, and quit ends the process with 0.
TEST(DriverExecutable, headless_driver_should_answer_each_line_with_json) {
  const fs::path dir = fs::temp_directory_path() / ("cc-driver-" + std::to_string(::getpid()));
  fs::create_directories(dir / "content" / "scenes");
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // program starts.
  std::ofstream(dir / "content" / "scenes" / "Only.json") << R"({"objects": [{"name": "Hello"}]})";
  // Lines of white space only (vertical tab and form feed too) are skipped without an answer.
  std::ofstream(dir / "commands") << "scene\n\v\n \f\t\r\nstep 2\nfind name=Hello\nbogus\nquit\nstep 1\n";
  // Answers are read from standard output alone; anything on standard error is dropped and cannot
  // mix with the JSON lines.
  const std::string cmd = std::string(CC_APP_PATH) + " --headless --driver --content-dir " + (dir / "content").string() +
                          " --data-dir " + (dir / "data").string() + " < " + (dir / "commands").string() + " > " +
                          (dir / "out").string() + " 2>/dev/null";
  const int rc = std::system(cmd.c_str());
  EXPECT_EQ(rc, 0);
  std::ifstream in(dir / "out");
  std::vector<Json> answers;
  for (std::string line; std::getline(in, line);) answers.push_back(Json::parse(line, nullptr, false));
  // One answer each for scene, step 2, find, bogus and quit; the blank lines give none, and step 1
  // comes after quit.
  ASSERT_EQ(answers.size(), 5u) << "nothing after quit";
  EXPECT_EQ(answers[0]["name"], "Only");
  EXPECT_EQ(answers[1]["frame"].get<int>(), 2);
  EXPECT_EQ(answers[2]["objects"].size(), 1u);
  EXPECT_FALSE(answers[3]["ok"].get<bool>());
  EXPECT_TRUE(answers[4]["ok"].get<bool>());
  fs::remove_all(dir);
}


TEST_F(DriverFixture, stats_headless_should_answer_zero_counts_of_no_rendered_frame) {
  const Json j = Run("stats");
  // The defaults are the opposite of what is expected, so a missing key fails the test.
  EXPECT_TRUE(j.value("ok", false));
  EXPECT_FALSE(j.value("rendered", true));
  for (const char* key : {"drawCalls", "triangles", "stateChanges", "uniformLookups", "meshInstances", "sprites"}) {
    // Indexing a const Json with a missing key is undefined, so presence is settled first.
    ASSERT_TRUE(j.contains(key)) << key;
    EXPECT_EQ(j[key].get<long long>(), 0) << key;
  }
}

TEST(ScreenshotName, f12_should_take_the_first_free_number) {
  const fs::path dir = fs::temp_directory_path() / ("cc-shots-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  EXPECT_EQ(Application::FreeScreenshotName(dir.string()), (dir / "closedcity-1.png").string());
  // With 1, 2 and 4 taken, the search has to stop at the gap, 3, and not continue from the highest
  // number.
  for (const char* taken : {"closedcity-1.png", "closedcity-2.png", "closedcity-4.png"}) std::ofstream(dir / taken) << "x";
  EXPECT_EQ(Application::FreeScreenshotName(dir.string()), (dir / "closedcity-3.png").string());
  EXPECT_EQ(Application::FreeScreenshotName("."), "closedcity-1.png") << "the bare name in the current folder";
  fs::remove_all(dir);
}

// The windowed game answers stats with the counts of its last frame; steady frames look up no
// uniform by name; the warm-up's choice lands in the store.
TEST(DriverExecutable, windowed_stats_should_count_the_last_frame) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (the suite runs under Xvfb)";
  const fs::path dir = fs::temp_directory_path() / ("cc-stats-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "commands") << "step 60\nstats\nprefs get RenderQuality\nquit\n";
  // The software GL driver and D-Bus keep a few blocks that no call of ours frees (as in the window
  // tests): the windowed child runs without the leak check; every other sanitizer check stays.
  const std::string cmd = "ASAN_OPTIONS=\"${ASAN_OPTIONS}:detect_leaks=0\" " + std::string(CC_APP_PATH) + " --driver --scene Showcase --data-dir " + (dir / "data").string() +
                          " < " + (dir / "commands").string() + " > " + (dir / "out").string() + " 2>/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream in(dir / "out");
  std::vector<Json> answers;
  for (std::string line; std::getline(in, line);) answers.push_back(Json::parse(line, nullptr, false));
  // step, stats, prefs get and quit answer in that order, so index 1 is the stats and index 2 the
  // saved quality.
  ASSERT_EQ(answers.size(), 4u);
  const Json& stats = answers[1];
  EXPECT_TRUE(stats.value("rendered", false)) << stats.dump();
  EXPECT_GT(stats.value("drawCalls", 0), 2);
  EXPECT_GT(stats.value("triangles", 0LL), 100);
  EXPECT_GT(stats.value("stateChanges", 0), 2);
  // Zero is the wanted result here, so the default is -1: a missing key must not pass.
  EXPECT_EQ(stats.value("uniformLookups", -1), 0);
  EXPECT_TRUE(stats.value("chosen", false)) << "60 frames are enough for the warm-up";
  EXPECT_EQ(answers[2]["value"], stats["quality"]) << "the choice is saved";
  fs::remove_all(dir);
}

}  // namespace
}  // namespace cc::test
