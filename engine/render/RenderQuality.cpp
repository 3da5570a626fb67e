#include "engine/render/RenderQuality.h"

#include <algorithm>
#include <iterator>

namespace cc {

namespace {
// Low: no shadows, a near view in fog, plain surfaces. Medium: small soft shadows close by.
// High: the full look (what the game was made with).
constexpr QualityLevel kLevels[] = {
    {ShadowQuality::Off, 0, 0.0f, 150.0f, false},
    {ShadowQuality::Low, 1024, 35.0f, 300.0f, true},
    {ShadowQuality::High, 2048, 60.0f, 0.0f, true},
};
static_assert(std::size(kLevels) == RenderQuality::kHighest + 1);
}  // namespace

const QualityLevel& RenderQuality::Level(int level) { return kLevels[std::clamp(level, kLowest, kHighest)]; }

RenderQuality RenderQuality::Clamped() const {
  return {std::clamp(level, kLowest, kHighest), std::clamp(scalePercent, kMinScale, kMaxScale)};
}

bool QualityWarmup::AddFrame(double seconds) {
  if (mFinished) return true;
  if (mLeadIn < kLeadInFrames) {
    ++mLeadIn;
    return false;
  }
  const int measured = mFrames - kSettleFrames;
  ++mFrames;
  if (measured < 0) return false;
  mTimes[measured] = seconds;
  if (measured + 1 < kMeasuredFrames) return false;
  double sorted[kMeasuredFrames];
  std::copy(std::begin(mTimes), std::end(mTimes), sorted);
  std::nth_element(sorted, sorted + kMeasuredFrames / 2, sorted + kMeasuredFrames);
  const double median = sorted[kMeasuredFrames / 2];
  const bool holds = median <= kTargetSeconds;
  if (!holds || mStep + 1 == kStepCount) {
    // Too slow: the step below is the last that held (the cheapest when the first fails).
    mChoice = holds || mStep == 0 ? mStep : mStep - 1;
    mFinished = true;
    return true;
  }
  ++mStep;
  mFrames = 0;
  return false;
}

}  // namespace cc
