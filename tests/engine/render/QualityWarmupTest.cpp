// The first-run choice: from the full look down, the first step whose median frame holds 30 fps.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "engine/render/RenderQuality.h"

namespace cc::test {
namespace {

// Feeds made-up frame times to QualityWarmup and checks which quality it settles on, then checks
// how RenderQuality limits its values. Each case lists one frame time per step it expects to be
// tried, so the list's length also fixes how many frames the warm-up may take.
struct WarmupCase {
  const char* name;
  std::vector<double> stepSeconds;  // the frame time of every frame of each step in turn
  RenderQuality choice;
};

// GoogleTest finds this overload by argument type and prints the case name instead of the raw
// bytes.
void PrintTo(const WarmupCase& c, std::ostream* os) { *os << c.name; }

class QualityWarmupTest : public ::testing::TestWithParam<WarmupCase> {};

TEST_P(QualityWarmupTest, warmup_should_keep_the_first_step_that_holds_30fps) {
  const WarmupCase& c = GetParam();
  QualityWarmup w;
  int frames = 0;
  for (double seconds : c.stepSeconds) {
    ASSERT_FALSE(w.Finished());
    const RenderQuality step = w.Current();
    // Stopping early on Finished leaves the frame count short, which the last check then reports.
    for (int i = 0; i < QualityWarmup::kSettleFrames + QualityWarmup::kMeasuredFrames && !w.Finished(); ++i, ++frames) {
      ASSERT_EQ(w.Current(), step) << "a step keeps its setting for all its frames";
      // Settling frames are slow (targets are made) and must not count.
      w.AddFrame(i < QualityWarmup::kSettleFrames ? 1.0 : seconds);
    }
  }
  ASSERT_TRUE(w.Finished());
  EXPECT_EQ(w.Choice(), c.choice);
  EXPECT_EQ(frames, int(c.stepSeconds.size()) * (QualityWarmup::kSettleFrames + QualityWarmup::kMeasuredFrames));
}

// With a limit of 1/30 s, about 0.033, mediumHolds fails at 0.050 and stops at 0.030 on the second
// step. A time of exactly 1/30 counts as holding. In nothingHolds even the fifth step is too slow,
// yet its setting is kept because there is nothing lower to try.
INSTANTIATE_TEST_SUITE_P(
    Steps, QualityWarmupTest,
    ::testing::Values(WarmupCase{"fast", {0.010}, {2, 100}}, WarmupCase{"exactly30", {1.0 / 30.0}, {2, 100}},
                      WarmupCase{"mediumHolds", {0.050, 0.030}, {1, 100}},
                      WarmupCase{"halfScale", {0.2, 0.1, 0.06, 0.04, 0.02}, {0, 50}},
                      WarmupCase{"nothingHolds", {0.5, 0.4, 0.3, 0.2, 0.1}, {0, 50}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QualityWarmup, one_slow_frame_should_not_drop_a_level) {
  QualityWarmup w;
  for (int i = 0; i < QualityWarmup::kSettleFrames; ++i) w.AddFrame(1.0);
  // The single 0.5 s frame is far over the limit, but the middle value of the sorted times stays
  // 0.012.
  for (int i = 0; i < QualityWarmup::kMeasuredFrames; ++i) w.AddFrame(i == 3 ? 0.5 : 0.012);
  ASSERT_TRUE(w.Finished());
  EXPECT_EQ(w.Choice(), (RenderQuality{2, 100})) << "the median, not the worst frame";
}

TEST(RenderQuality, clamped_should_bring_level_and_scale_into_range) {
  EXPECT_EQ((RenderQuality{-3, 10}.Clamped()), (RenderQuality{0, 50}));
  EXPECT_EQ((RenderQuality{9, 400}.Clamped()), (RenderQuality{2, 100}));
  // Level and scale are limited separately, and a scale between the ends, such as 75, passes
  // unchanged.
  EXPECT_EQ((RenderQuality{1, 75}.Clamped()), (RenderQuality{1, 75}));
  EXPECT_EQ(RenderQuality::Level(2).shadows, ShadowQuality::High) << "the default level is the full look";
  EXPECT_EQ(RenderQuality::Level(0).shadows, ShadowQuality::Off);
  EXPECT_GT(RenderQuality::Level(0).viewDistance, 0.0f);
}

}  // namespace
}  // namespace cc::test
