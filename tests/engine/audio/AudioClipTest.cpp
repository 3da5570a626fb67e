// Synthesised clips: every built-in recipe yields a usable, deterministic sound; loops join cleanly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Reflection.h"

namespace cc {
namespace {

// Each test in this suite runs once per built-in clip, with the clip's name as its parameter.
class BuiltInClip : public ::testing::TestWithParam<std::string> {};

TEST_P(BuiltInClip, synthesis_should_give_finite_audible_samples_within_full_scale) {
  const AudioClip* clip = AudioClips::Get(GetParam());
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->name, GetParam());
  EXPECT_EQ(clip->sampleRate, 44100);
  // At 44100 samples a second, 1000 samples are about 23 ms. The assertion also keeps the averages
  // below from dividing by zero.
  ASSERT_GT(clip->samples.size(), 1000u);
  float peak = 0.0f;
  double energy = 0.0;
  for (float v : clip->samples) {
    ASSERT_TRUE(std::isfinite(v));
    peak = std::max(peak, std::fabs(v));
    // Summed in double, as adding many small squares in float would lose precision on long clips.
    energy += double(v) * v;
  }
  EXPECT_LE(peak, 1.0f);
  EXPECT_GT(peak, 0.1f) << "too quiet to hear";
  // This is the root mean square of the samples. A clip with one loud spike passes the peak check
  // but fails here if the rest is near zero.
  EXPECT_GT(std::sqrt(energy / double(clip->samples.size())), 0.005) << "mostly silence";
}

TEST_P(BuiltInClip, clip_ends_should_join_without_a_click) {
  const AudioClip* clip = AudioClips::Get(GetParam());
  ASSERT_NE(clip, nullptr);
  const auto& s = clip->samples;
  if (clip->loopable) {
    // The wrap from the last sample to the first must be no bigger a step than the sound makes anyway.
    float largestStep = 0.0f;
    // The largest jump between neighbouring samples is the clip's own roughness, against which the
    // seam is measured.
    for (size_t i = 1; i < s.size(); ++i) largestStep = std::max(largestStep, std::fabs(s[i] - s[i - 1]));
    const float seam = std::fabs(s.front() - s.back());
    EXPECT_LE(seam, largestStep);
    EXPECT_LT(seam, 0.1f);
  } else {
    // One-shots start and end at rest.
    EXPECT_LT(std::fabs(s.front()), 0.01f);
    EXPECT_LT(std::fabs(s.back()), 0.01f);
  }
}

TEST_P(BuiltInClip, synthesis_should_be_deterministic) {
  // Synthesize builds a new clip on each call, so two results can be compared; Get is then checked
  // to hold the same samples.
  const AudioClip a = AudioClips::Synthesize(GetParam());
  const AudioClip b = AudioClips::Synthesize(GetParam());
  EXPECT_EQ(a.samples, b.samples);
  EXPECT_EQ(a.samples, AudioClips::Get(GetParam())->samples);
}

// Headless runs play silence in place of each sound: it must last exactly as long, or sources would
// stop at other times with and without a device.
TEST_P(BuiltInClip, silent_stand_in_should_be_as_long_as_the_sound) {
  const AudioClip sound = AudioClips::Synthesize(GetParam());
  const AudioClip silent = AudioClips::Silent(GetParam());
  EXPECT_EQ(silent.samples.size(), sound.samples.size());
  EXPECT_EQ(silent.loopable, sound.loopable);
  EXPECT_EQ(silent.sampleRate, sound.sampleRate);
  EXPECT_TRUE(std::all_of(silent.samples.begin(), silent.samples.end(), [](float v) { return v == 0.0f; }));
}

// The clip name becomes part of the test name, and GoogleTest accepts only letters, digits and
// underscores there, so a built-in name with a hyphen would break this suite.
INSTANTIATE_TEST_SUITE_P(Recipes, BuiltInClip, ::testing::ValuesIn(AudioClips::BuiltInNames()),
                         [](const auto& info) { return info.param; });

TEST(AudioClips, looping_clips_should_be_marked_and_music_last_seconds) {
  for (const char* name : {"engine", "horror", "ambience"}) {
    ASSERT_TRUE(AudioClips::Get(name)) << name;
    EXPECT_TRUE(AudioClips::Get(name)->loopable) << name;
  }
  EXPECT_FALSE(AudioClips::Get("gunshot")->loopable);
  EXPECT_GE(AudioClips::Get("horror")->Length(), 3.0f);
  // The two footsteps must be distinct sounds, not one recipe under two names.
  EXPECT_NE(AudioClips::Get("footstep1")->samples, AudioClips::Get("footstep2")->samples);
}

TEST(AudioClips, lookup_should_cache_and_refuse_unknown_names) {
  // Compares addresses, not samples: repeated lookups must return the same clip object.
  EXPECT_EQ(AudioClips::Get("coins"), AudioClips::Get("coins"));
  EXPECT_EQ(AudioClips::Get("no-such-clip"), nullptr);
  EXPECT_FALSE(AudioClips::Exists("no-such-clip"));
  EXPECT_EQ(AudioClips::Get(""), nullptr);
}

TEST(AudioClips, register_should_replace_samples_in_place) {
  // Registering a name again keeps the clip's address, so pointers already held stay valid and see
  // the new samples. The higher revision tells a holder that its copy of the data is stale.
  const AudioClip* first = AudioClips::Register("test-beep", {0.0f, 0.5f, 0.0f});
  const int revision = first->revision;
  const AudioClip* second = AudioClips::Register("test-beep", {0.0f, -0.5f, 0.0f, 0.0f}, true);
  EXPECT_EQ(first, second);
  EXPECT_EQ(AudioClips::Get("test-beep"), first);
  EXPECT_EQ(second->samples.size(), 4u);
  EXPECT_TRUE(second->loopable);
  EXPECT_GT(second->revision, revision);
}

TEST(AudioClips, clip_fields_should_read_names_and_reject_unknown_ones) {
  ReadContext ctx;
  const AudioClip* clip = nullptr;
  EXPECT_TRUE(FieldCodec<const AudioClip*>::FromJson(Json("footstep2"), clip, ctx));
  EXPECT_EQ(clip, AudioClips::Get("footstep2"));
  EXPECT_EQ(FieldCodec<const AudioClip*>::ToJson(clip), Json("footstep2"));
  EXPECT_TRUE(ctx.errors.empty());

  // An unknown name must fail and leave one message in the context, which was empty until now.
  EXPECT_FALSE(FieldCodec<const AudioClip*>::FromJson(Json("nope"), clip, ctx));
  EXPECT_EQ(ctx.errors.size(), 1u);
  // JSON null is a valid value that clears the field, unlike an unknown name, and null is written
  // back as JSON null.
  EXPECT_TRUE(FieldCodec<const AudioClip*>::FromJson(Json(nullptr), clip, ctx));
  EXPECT_EQ(clip, nullptr);
  EXPECT_EQ(FieldCodec<const AudioClip*>::ToJson(nullptr), Json(nullptr));
}

}  // namespace
}  // namespace cc

namespace cc {
namespace {

// Headless (and deviceless) runs get stand-ins that hold no samples yet last as long as the sound,
// so sources stop at the same times as with a device. Clips this process already made stay real.
TEST(AudioStandIn, deaf_run_should_get_lengths_without_samples) {
  AudioSystem::SetHeadless(true);
  int checked = 0;
  for (const std::string& name : AudioClips::BuiltInNames()) {
    const AudioClip* standIn = AudioClips::Get(name);
    ASSERT_TRUE(standIn) << name;
    if (!standIn->samples.empty()) continue;  // made earlier in this process
    ++checked;
    const AudioClip sound = AudioClips::Synthesize(name);
    EXPECT_FALSE(standIn->Empty()) << name;
    EXPECT_FLOAT_EQ(standIn->Length(), sound.Length()) << name;
    EXPECT_EQ(standIn->loopable, sound.loopable) << name;
  }
  AudioSystem::SetHeadless(false);
  EXPECT_GT(checked, 0);
  EXPECT_FALSE(AudioClips::Get("click")->samples.empty()) << "with sound again, clips are made in full";
}

}  // namespace
}  // namespace cc
