// The balance of the game's sounds as the device plays them, measured through OpenAL's wave-file
// backend in whole seconds: the menu music as loud as the city (within 3 dB), a gunshot 10 m away
// at least 8 dB over the city's ambience (and still over it at 40 m), an explosion 10 m away at
// least 12 dB over. Runs in real time (about half a minute); docs/sound-mix.md gives the figures.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/content/Content.h"
#include "engine/core/World.h"
#include "support/WaveCapture.h"

namespace flow_test {
namespace {

using cc::test::WaveCapture;

struct Event {
  const char* templ;
  cc::Vec3 at;
  double when;  // seconds after the start
};

class SoundMixTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { WaveCapture::Arm(); }
  void SetUp() override { cc::AudioSystem::SetHeadless(false); }

  // Plays the loops from the start and the events at their times for `seconds` of real time, heard
  // at the origin facing +Z; the samples and their rate.
  static std::vector<float> Record(std::vector<const char*> loops, std::vector<Event> events, double seconds, int& rate) {
    {
      cc::World world;
      cc::Content::Install(world);
      cc::SceneObject& ears = world.CreateObject("Ears");
      ears.AddComponent<cc::AudioListener>();
      EXPECT_TRUE(world.GetSystem<cc::AudioSystem>().HasDevice()) << "the wave backend did not open";
      for (const char* t : loops) EXPECT_NE(cc::Content::Instantiate(world, t, cc::Vec3(0.0f)), nullptr) << t;
      const auto start = std::chrono::steady_clock::now();
      const int frames = int(seconds * 60.0);
      std::vector<bool> done(events.size(), false);
      for (int i = 0; i < frames; ++i) {
        for (size_t e = 0; e < events.size(); ++e) {
          if (done[e] || i / 60.0 < events[e].when) continue;
          done[e] = true;
          EXPECT_NE(cc::Content::Instantiate(world, events[e].templ, events[e].at), nullptr) << events[e].templ;
        }
        world.Frame(1.0f / 60.0f);
        std::this_thread::sleep_until(start + std::chrono::microseconds(int64_t((i + 1) * 1e6 / 60.0)));
      }
    }
    std::vector<float> samples = WaveCapture::ReadMono(&rate);
    EXPECT_GT(rate, 0);
    return samples;
  }
  // The loudness of each whole second from `from` on.
  static std::vector<double> Capture(std::vector<const char*> loops, std::vector<Event> events, double seconds, double from) {
    int rate = 0;
    const std::vector<float> samples = Record(std::move(loops), std::move(events), seconds, rate);
    return rate > 0 ? WaveCapture::SecondsDb(samples, rate, from) : std::vector<double>{};
  }
  // The loudest second from `from` on.
  static double Loudest(std::vector<const char*> loops, std::vector<Event> events, double seconds, double from) {
    int rate = 0;
    const std::vector<float> samples = Record(std::move(loops), std::move(events), seconds, rate);
    return rate > 0 ? WaveCapture::LoudestSecondDb(samples, rate, from) : -120.0;
  }
};

TEST_F(SoundMixTest, mix_should_keepMenuAndCityEvenAndShotsAndBlastsOverTheCity) {
  const double city = WaveCapture::MeanDb(Capture({"Sounds/CityAmbience"}, {}, 6.0, 0.5));
  const double menu = WaveCapture::MeanDb(Capture({"Sounds/MenuMusic"}, {}, 6.0, 0.5));
  const double shot10 = Loudest({"Sounds/CityAmbience"}, {{"Sounds/shoot00", {0.0f, 0.0f, 10.0f}, 1.5}}, 3.5, 1.0);
  const double shot40 = Loudest({"Sounds/CityAmbience"}, {{"Sounds/shoot00", {0.0f, 0.0f, 40.0f}, 1.5}}, 3.5, 1.0);
  const double blast10 = Loudest({"Sounds/CityAmbience"}, {{"FX/GrenadeExplosionFire", {0.0f, 0.0f, 10.0f}, 1.5}}, 3.5, 1.0);
  std::printf("sound mix, dBFS per second: city %.1f, menu %.1f (%+.1f), gunshot 10 m %.1f (%+.1f), gunshot 40 m %.1f (%+.1f), "
              "explosion 10 m %.1f (%+.1f)\n",
              city, menu, menu - city, shot10, shot10 - city, shot40, shot40 - city, blast10, blast10 - city);
  EXPECT_GT(city, -60.0) << "the city is heard";
  EXPECT_NEAR(menu, city, 3.0);
  EXPECT_GE(shot10 - city, 8.0);
  EXPECT_GE(shot40 - city, 3.0) << "a shot 40 m away stands out of the city";
  EXPECT_GE(blast10 - city, 12.0);
}

TEST_F(SoundMixTest, groupAtZero_should_silenceItsSourcesOnly) {
  struct Case {
    float music, effects;
    bool heard;
  };
  // The menu music is in the music group.
  for (const Case c : {Case{0.0f, 1.0f, false}, Case{1.0f, 0.0f, true}}) {
    cc::AudioSystem::SetGroupVolume(cc::AudioGroup::Music, c.music);
    cc::AudioSystem::SetGroupVolume(cc::AudioGroup::Effects, c.effects);
    const double level = WaveCapture::MeanDb(Capture({"Sounds/MenuMusic"}, {}, 2.0, 0.5));
    EXPECT_EQ(level > -90.0, c.heard) << "music " << c.music << ", effects " << c.effects << ": " << level << " dB";
  }
  cc::AudioSystem::SetGroupVolume(cc::AudioGroup::Music, 1.0f);
  cc::AudioSystem::SetGroupVolume(cc::AudioGroup::Effects, 0.0f);
  EXPECT_LT(WaveCapture::MeanDb(Capture({"Sounds/CityAmbience"}, {}, 2.0, 0.5)), -90.0) << "the city is an effect";
  cc::AudioSystem::SetGroupVolume(cc::AudioGroup::Effects, 1.0f);
}

}  // namespace
}  // namespace flow_test
