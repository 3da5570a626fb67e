#include "BGsound.h"

#include "engine/core/Time.h"
#include "engine/core/Registration.h"

CC_REGISTER_COMPONENT(BGsound, cc::Component) {
  t.Field("_AudioSource", &BGsound::_AudioSource);
  t.Field("oneShots", &BGsound::oneShots);
  t.Field("minGap", &BGsound::minGap);
  t.Field("maxGap", &BGsound::maxGap);
  t.Field("oneShotVolume", &BGsound::oneShotVolume);
}

float BGsound::NextGap() {
  // xorshift32: its own sequence, the same in every run.
  mState ^= mState << 13;
  mState ^= mState >> 17;
  mState ^= mState << 5;
  const float unit = float(mState >> 8) / float(1u << 24);
  return minGap + (maxGap - minGap) * unit;
}

void BGsound::Update() {
  if (oneShots.empty()) return;
  if (mUntilNext < 0.0f) mUntilNext = NextGap();
  mUntilNext -= cc::Time::deltaTime;
  if (mUntilNext > 0.0f) return;
  mUntilNext = NextGap();
  // Never the same one twice in a row when there is a choice.
  size_t pick = size_t(mState % uint32_t(oneShots.size()));
  if (oneShots.size() > 1 && pick == mLast) pick = (pick + 1) % oneShots.size();
  mLast = pick;
  if (cc::AudioSource* source = _AudioSource.Get()) source->PlayOneShot(oneShots[pick], oneShotVolume);
}
