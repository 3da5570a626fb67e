// The first-run choice: from the cheapest look up, the last step whose median frame holds 30 fps;
// the steps above the first one too slow are never drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <ostream>
#include <vector>

#include "engine/render/RenderQuality.h"

namespace cc::test {
namespace {

struct WarmupCase {
  const char* name;
  double stepSeconds[QualityWarmup::kStepCount];  // the frame time of each step of kSteps
  RenderQuality choice;
  int stepsDrawn;  // how many steps (from the cheapest) the warm-up renders before it chooses
};

// GoogleTest finds this overload by argument type and prints the case name instead of the raw
// bytes.
void PrintTo(const WarmupCase& c, std::ostream* os) { *os << c.name; }

int StepIndex(RenderQuality q) {
  const auto* it = std::find(std::begin(QualityWarmup::kSteps), std::end(QualityWarmup::kSteps), q);
  return it == std::end(QualityWarmup::kSteps) ? -1 : int(it - std::begin(QualityWarmup::kSteps));
}

class QualityWarmupTest : public ::testing::TestWithParam<WarmupCase> {};

TEST_P(QualityWarmupTest, warmup_should_keep_the_best_step_that_holds_30fps_and_draw_none_above_the_first_too_slow) {
  const WarmupCase& c = GetParam();
  QualityWarmup w;
  for (int i = 0; i < QualityWarmup::kLeadInFrames; ++i) {
    ASSERT_EQ(w.Current(), QualityWarmup::kSteps[0]) << "the lead-in is drawn at the cheapest step";
    w.AddFrame(1.0);  // slow, and not counted
  }
  std::vector<int> drawn;  // steps in the order they were rendered
  int frames = 0;
  while (!w.Finished()) {
    ASSERT_LT(frames, QualityWarmup::kStepCount * (QualityWarmup::kSettleFrames + QualityWarmup::kMeasuredFrames))
        << "every step is rendered once at most";
    const int step = StepIndex(w.Current());
    ASSERT_GE(step, 0) << "the warm-up renders only its own steps";
    if (drawn.empty() || drawn.back() != step) {
      ASSERT_TRUE(std::find(drawn.begin(), drawn.end(), step) == drawn.end())
          << "a step keeps its setting for all its frames";
      drawn.push_back(step);
    }
    const int inStep =
        frames - (int(drawn.size()) - 1) * (QualityWarmup::kSettleFrames + QualityWarmup::kMeasuredFrames);
    // Settling frames are slow (targets are made) and must not count.
    w.AddFrame(inStep < QualityWarmup::kSettleFrames ? 1.0 : c.stepSeconds[step]);
    ++frames;
  }
  EXPECT_EQ(w.Choice(), c.choice);
  ASSERT_EQ(int(drawn.size()), c.stepsDrawn);
  for (int i = 0; i < c.stepsDrawn; ++i) EXPECT_EQ(drawn[size_t(i)], i) << "from the cheapest step up";
  EXPECT_EQ(frames, c.stepsDrawn * (QualityWarmup::kSettleFrames + QualityWarmup::kMeasuredFrames));
}

// Steps: level 0 at 50%, 75%, 100%, level 1, level 2 (both at 100%).
INSTANTIATE_TEST_SUITE_P(
    Steps, QualityWarmupTest,
    ::testing::Values(WarmupCase{"fast", {0.004, 0.005, 0.006, 0.008, 0.010}, {2, 100}, 5},
                      WarmupCase{
                          "exactly30", {1.0 / 30.0, 1.0 / 30.0, 1.0 / 30.0, 1.0 / 30.0, 1.0 / 30.0}, {2, 100}, 5},
                      WarmupCase{"mediumHolds", {0.010, 0.015, 0.020, 0.030, 0.050}, {1, 100}, 5},
                      WarmupCase{"lowAtFullScale", {0.010, 0.020, 0.030, 0.045, 0.080}, {0, 100}, 4},
                      WarmupCase{"halfScale", {0.02, 0.04, 0.06, 0.1, 0.2}, {0, 50}, 2},
                      WarmupCase{"nothingHolds", {0.1, 0.2, 0.3, 0.4, 0.5}, {0, 50}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QualityWarmup, one_slow_frame_should_not_drop_a_level) {
  QualityWarmup w;
  for (int i = 0; i < QualityWarmup::kLeadInFrames; ++i) w.AddFrame(0.012);
  for (int step = 0; step < QualityWarmup::kStepCount; ++step) {
    ASSERT_FALSE(w.Finished());
    for (int i = 0; i < QualityWarmup::kSettleFrames; ++i) w.AddFrame(1.0);
    for (int i = 0; i < QualityWarmup::kMeasuredFrames; ++i) w.AddFrame(i == 3 ? 0.5 : 0.012);
  }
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
