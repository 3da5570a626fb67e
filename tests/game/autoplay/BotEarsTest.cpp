// The bot hears the sounds that play now: the chase music while it plays (not before it starts,
// not once it is stopped), and where a gunshot placed in the city came from, only just after it
// began; a sound that is not placed has no direction.
#include <gtest/gtest.h>

#include <cmath>

#include "Autoplay/BotEars.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"

namespace {

using cc::Vec3;

class BotEarsTest : public ::testing::Test {
 protected:
  BotEarsTest() { cc::AudioSystem::SetHeadless(true); }
  ~BotEarsTest() override { cc::AudioSystem::SetHeadless(false); }
  cc::AudioSource& Source(const char* clip, const Vec3& at, float spatial) {
    cc::SceneObject& o = world.CreateObject("Speaker");
    o.GetTransform().SetPosition(at);
    auto* s = o.AddComponent<cc::AudioSource>();
    s->clipName = clip;
    s->spatialBlend = spatial;
    return *s;
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.Frame(1.0f / 60.0f);
  }
  cc::World world;
};

TEST_F(BotEarsTest, HearsAClipOnlyWhileItPlays) {
  cc::AudioSource& music = Source("chase", Vec3(0.0f), 0.0f);
  EXPECT_FALSE(BotEars::Hears(world, "chase"));  // not started yet
  Step();
  EXPECT_TRUE(BotEars::Hears(world, "chase"));
  EXPECT_FALSE(BotEars::Hears(world, "gunshot"));
  music.Stop();
  EXPECT_FALSE(BotEars::Hears(world, "chase"));
}

TEST_F(BotEarsTest, HearsWhereAShotCameFromJustAfterItBegan) {
  ASSERT_NE(cc::AudioClips::Get("gunshot"), nullptr);
  ASSERT_GT(cc::AudioClips::Get("gunshot")->Length(), 0.4f);
  Source("gunshot", Vec3(10.0f, 0.0f, -4.0f), 1.0f);
  Source("gunshot", Vec3(-30.0f, 0.0f, 0.0f), 0.0f);  // not placed: no direction
  Step();
  const auto heard = BotEars::HeardFrom(world, "gunshot", 0.2f);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_FLOAT_EQ(heard[0].x, 10.0f);
  EXPECT_FLOAT_EQ(heard[0].z, -4.0f);
  Step(20);  // a third of a second on: still sounding, but no longer a new shot
  EXPECT_TRUE(BotEars::Hears(world, "gunshot"));
  EXPECT_TRUE(BotEars::HeardFrom(world, "gunshot", 0.2f).empty());
}

}  // namespace
