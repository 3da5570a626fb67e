// Command-line options: good values land, bad ones are reported instead of guessed.
#include <gtest/gtest.h>

#include <vector>

#include "engine/driver/Options.h"

namespace cc {
namespace {

// Adds the program name that ParseOptions expects as the first argument, so the cases list only
// options.
AppOptions Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "closedcity");
  return ParseOptions(int(args.size()), args.data());
}

TEST(Options, good_values_should_be_taken) {
  const AppOptions o = Parse({"--headless", "--driver", "--dt", "0.02", "--seed", "42", "--data-dir", "/tmp/x",
                              "--language", "German", "--scene", "Map0", "--probe-url", "http://127.0.0.1:9/"});
  EXPECT_TRUE(o.errors.empty());
  EXPECT_TRUE(o.headless);
  EXPECT_TRUE(o.driver);
  EXPECT_FLOAT_EQ(o.dt, 0.02f);
  // An assertion, because the next line reads the optional and that is undefined when it is empty.
  ASSERT_TRUE(o.seed.has_value());
  EXPECT_EQ(*o.seed, 42u);
  EXPECT_EQ(o.dataDir, "/tmp/x");
  EXPECT_EQ(o.language, "German");
  EXPECT_EQ(o.scene, "Map0");
  EXPECT_EQ(o.probeUrl, "http://127.0.0.1:9/");
}

// The trace option switches the bot on as well, but the bot alone does not switch on the trace.
TEST(Options, autoplayTrace_should_playWithTheBotAndTrace) {
  const AppOptions traced = Parse({"--autoplay-trace"});
  EXPECT_TRUE(traced.errors.empty());
  EXPECT_TRUE(traced.autoplay);
  EXPECT_TRUE(traced.autoplayTrace);
  const AppOptions plain = Parse({"--autoplay"});
  EXPECT_TRUE(plain.autoplay);
  EXPECT_FALSE(plain.autoplayTrace);
}

// The ends of each range are valid values themselves: 0.0001 and 1 for the frame time, 1000000 for
// the demo length.
TEST(Options, bounds_of_the_frame_time_should_be_taken) {
  EXPECT_FLOAT_EQ(Parse({"--dt", "0.0001"}).dt, 0.0001f);
  EXPECT_FLOAT_EQ(Parse({"--dt", "1"}).dt, 1.0f);
  EXPECT_FLOAT_EQ(Parse({"--demo-seconds", "1000000"}).demoSeconds, 1e6f);
}

// The arguments and a piece of the first error they must cause; later errors are not looked at.
struct BadCase {
  std::vector<const char*> args;
  const char* fragment;
};

class BadOptions : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadOptions, bad_value_should_be_reported) {
  const AppOptions o = Parse(GetParam().args);
  // Stops the test here when nothing was reported, since front() on an empty list is undefined.
  ASSERT_FALSE(o.errors.empty());
  EXPECT_NE(o.errors.front().find(GetParam().fragment), std::string::npos) << o.errors.front();
}

// The frame-time cases fall on both sides of [0.0001, 1]: 0.00005 is half the minimum, 1e-30 is
// positive but far too small, 1.5 is too long. "12x" begins with a valid number, so parsing must
// reach the end of the text. "--scene" stands last with nothing after it. /dev/null exists but is
// no folder, so it fails one way by itself and another as the parent of a new folder.
INSTANTIATE_TEST_SUITE_P(Cases, BadOptions,
                         ::testing::Values(BadCase{{"--dt", "0"}, "--dt"}, BadCase{{"--dt", "fast"}, "--dt"},
                                           BadCase{{"--dt", "nan"}, "--dt"}, BadCase{{"--seed", "-3"}, "--seed"},
                                           BadCase{{"--seed", "12x"}, "--seed"}, BadCase{{"--scene"}, "needs a value"},
                                           BadCase{{"--dt", "1e-30"}, "--dt must be a number of seconds in [0.0001, 1]"},
                                           BadCase{{"--dt", "0.00005"}, "--dt"}, BadCase{{"--dt", "1.5"}, "--dt"},
                                           BadCase{{"--demo-seconds", "1e30"}, "--demo-seconds"},
                                           BadCase{{"--demo-seconds", "inf"}, "--demo-seconds"},
                                           BadCase{{"--fly"}, "unknown option"},
                                           // An unusable data folder is refused, never swapped for the real saves.
                                           BadCase{{"--data-dir", ""}, "--data-dir: an empty path names no folder"},
                                           BadCase{{"--data-dir", "/dev/null"}, "--data-dir: '/dev/null' is not a folder"},
                                           BadCase{{"--data-dir", "/dev/null/saves"}, "cannot be made"}));

}  // namespace
}  // namespace cc
