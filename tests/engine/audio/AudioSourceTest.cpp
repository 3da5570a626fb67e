// Audio sources and listeners behave the same with OpenAL's silent device and with no device at all.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/TestWorld.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/content/Content.h"
#include "engine/core/DriverCommands.h"
#include "engine/core/Reflection.h"

namespace cc {
namespace {

// The two ways to run without audible sound. Every AudioFixture test runs under both, so playback
// state may not depend on a device being there.
enum class Backend { NoDevice, NullDevice };

// A world whose audio runs headless (no device) or on OpenAL's null backend.
class AudioFixture : public ::testing::TestWithParam<Backend> {
 protected:
  // OpenAL Soft reads this variable when it picks its output, so it has to be set before the first
  // device is opened.
  static void SetUpTestSuite() { setenv("ALSOFT_DRIVERS", "null", 1); }
  // The member fx is already built when this body runs, so the flag takes effect only because the
  // audio system reads it after the world is constructed.
  AudioFixture() { AudioSystem::SetHeadless(GetParam() == Backend::NoDevice); }
  // The headless flag is static and outlives the fixture, so it is put back for the tests that
  // follow.
  ~AudioFixture() override { AudioSystem::SetHeadless(false); }

  // The fields are set before any frame runs, so the source's first start pass already sees the
  // clip, playOnAwake and loop.
  AudioSource* MakeSource(const std::string& clip, bool playOnAwake = true, bool loop = false) {
    SceneObject& o = fx.world.CreateObject("Speaker");
    auto* s = o.AddComponent<AudioSource>();
    s->clipName = clip;
    s->playOnAwake = playOnAwake;
    s->loop = loop;
    return s;
  }
  AudioSystem& Audio() { return fx.world.GetSystem<AudioSystem>(); }
  // Rounds up, so at least the time asked for passes.
  void StepSeconds(float seconds) { fx.Step(int(std::ceil(seconds * 60.0f))); }

  test::WorldFixture fx;
};

TEST_P(AudioFixture, play_on_awake_should_play_until_the_clip_has_run_its_length) {
  AudioSource* s = MakeSource("click");  // 0.06 s
  EXPECT_FALSE(s->IsPlaying());          // not before it starts
  fx.Step();
  EXPECT_TRUE(s->IsPlaying());
  EXPECT_EQ(Audio().PlayCount("click"), 1);
  // Three frames have now run, 0.05 s in all, still short of the clip's 0.06 s.
  fx.Step(2);  // 2/60 s < 0.06 s
  EXPECT_TRUE(s->IsPlaying());
  // Six frames make 0.1 s, past the end of the clip. Its playback time then returns to zero.
  fx.Step(3);
  EXPECT_FALSE(s->IsPlaying());
  EXPECT_EQ(s->PlaybackTime(), 0.0f);
}

TEST_P(AudioFixture, looping_source_should_keep_playing_and_wrap_its_time) {
  AudioSource* s = MakeSource("click", true, true);
  // Half a second is more than eight lengths of the click, so the time must have wrapped to stay
  // below one length.
  StepSeconds(0.5f);
  EXPECT_TRUE(s->IsPlaying());
  EXPECT_LT(s->PlaybackTime(), AudioClips::Get("click")->Length());
  // Clearing loop during playback lets the current pass run out; 0.1 s is longer than a whole pass
  // of 0.06 s.
  s->loop = false;
  StepSeconds(0.1f);
  EXPECT_FALSE(s->IsPlaying());
}

TEST_P(AudioFixture, source_without_play_on_awake_should_wait_for_play) {
  AudioSource* s = MakeSource("gunshot", false);
  fx.Step(3);
  EXPECT_FALSE(s->IsPlaying());
  s->Play();
  // Play takes effect at once, with no frame needed in between.
  EXPECT_TRUE(s->IsPlaying());
  fx.Step();
  EXPECT_TRUE(s->IsPlaying());
  EXPECT_EQ(Audio().PlayCount("gunshot"), 1);
}

TEST_P(AudioFixture, play_should_be_ignored_without_a_clip_or_while_disabled) {
  AudioSource* none = MakeSource("", false);
  AudioSource* unknown = MakeSource("no-such-sound", false);
  AudioSource* off = MakeSource("gunshot", false);
  off->SetEnabled(false);
  fx.Step();
  // The sources without a usable main clip each play "coins", which makes the count of 2 below;
  // the disabled one refuses everything. Unknown one-shots are not counted.
  for (AudioSource* s : {none, unknown, off}) {
    s->Play();
    s->PlayOneShot("coins");
    s->PlayOneShot("no-such-sound");
  }
  EXPECT_FALSE(none->IsPlaying());
  EXPECT_FALSE(unknown->IsPlaying());
  EXPECT_FALSE(off->IsPlaying());
  EXPECT_EQ(off->OneShotCount(), 0);
  EXPECT_EQ(none->OneShotCount(), 1);  // a source without a main clip still plays one-shots
  EXPECT_EQ(Audio().PlayCount("coins"), 2);
  EXPECT_EQ(Audio().PlayCount("no-such-sound"), 0);
}

TEST_P(AudioFixture, one_shots_should_be_counted_and_overlap_the_main_clip) {
  AudioSource* s = MakeSource("engine", true, true);
  fx.Step();
  s->PlayOneShot("footstep1");
  // One-shots can be given by name or by clip, here with a volume; both forms count alike.
  s->PlayOneShot(AudioClips::Get("footstep2"), 0.5f);
  EXPECT_EQ(s->OneShotCount(), 2);
  EXPECT_EQ(s->LastOneShot(), "footstep2");
  EXPECT_EQ(s->ActiveOneShots(), 2);
  EXPECT_TRUE(s->IsPlaying());
  // After 0.5 s both footsteps have ended, so the active number drops to zero while the total ever
  // played stays at 2.
  StepSeconds(0.5f);  // footsteps last 0.22 s
  EXPECT_EQ(s->ActiveOneShots(), 0);
  EXPECT_EQ(s->OneShotCount(), 2);
  EXPECT_TRUE(s->IsPlaying());
}

TEST_P(AudioFixture, disabling_should_stop_and_reenabling_should_replay_only_on_awake) {
  AudioSource* awake = MakeSource("horror", true, true);
  AudioSource* manual = MakeSource("horror", false, true);
  fx.Step();
  manual->Play();
  manual->PlayOneShot("kick");
  // Disabling stops the main clip and the one-shots together.
  for (AudioSource* s : {awake, manual}) s->SetEnabled(false);
  EXPECT_FALSE(awake->IsPlaying());
  EXPECT_FALSE(manual->IsPlaying());
  EXPECT_EQ(manual->ActiveOneShots(), 0);
  fx.Step();
  for (AudioSource* s : {awake, manual}) s->SetEnabled(true);
  fx.Step();
  EXPECT_TRUE(awake->IsPlaying());
  EXPECT_FALSE(manual->IsPlaying());
  // One awake start, one manual Play and one replay on re-enabling make 3.
  EXPECT_EQ(Audio().PlayCount("horror"), 3);
}

TEST_P(AudioFixture, deactivating_the_object_should_stop_even_before_start) {
  AudioSource* started = MakeSource("horror", true, true);
  fx.Step();
  AudioSource* early = MakeSource("horror", false, true);
  // Play works before the source has had its first frame, so deactivation must also stop a source
  // that never went through its start pass.
  early->Play();  // before its first start pass
  EXPECT_TRUE(early->IsPlaying());
  started->Object().SetActive(false);
  early->Object().SetActive(false);
  fx.Step();
  EXPECT_FALSE(started->IsPlaying());
  EXPECT_FALSE(early->IsPlaying());
  EXPECT_EQ(Audio().ActiveVoices(), 0);
}

TEST_P(AudioFixture, pause_should_hold_the_playback_time) {
  AudioSource* s = MakeSource("horror");
  StepSeconds(0.5f);
  s->Pause();
  const float held = s->PlaybackTime();
  StepSeconds(0.5f);
  EXPECT_TRUE(s->IsPaused());
  EXPECT_FALSE(s->IsPlaying());
  EXPECT_FLOAT_EQ(s->PlaybackTime(), held);
  s->UnPause();
  StepSeconds(0.5f);
  EXPECT_TRUE(s->IsPlaying());
  // Playback resumes from the held time, not from zero. Half a second more should add about 0.5;
  // 0.4 leaves room for frame timing.
  EXPECT_GT(s->PlaybackTime(), held + 0.4f);
}

TEST_P(AudioFixture, pitch_should_scale_how_fast_the_clip_runs) {
  AudioSource* fast = MakeSource("coins");  // 0.7 s
  // At pitch 2 the 0.7 s clip lasts 0.35 s, so after 0.5 s it is over while the normal one still
  // plays.
  fast->pitch = 2.0f;
  AudioSource* normal = MakeSource("coins");
  StepSeconds(0.5f);
  EXPECT_FALSE(fast->IsPlaying());
  EXPECT_TRUE(normal->IsPlaying());
}

TEST_P(AudioFixture, changing_the_clip_should_stop_the_playing_one) {
  AudioSource* s = MakeSource("horror");
  fx.Step();
  // SetClip stops the old sound and updates clipName but does not start the new clip; that takes a
  // call to Play.
  s->SetClip(AudioClips::Get("engine"));
  fx.Step();
  EXPECT_FALSE(s->IsPlaying());
  EXPECT_EQ(s->clipName, "engine");
  s->Play();
  fx.Step();
  EXPECT_TRUE(s->IsPlaying());
}

TEST_P(AudioFixture, destroying_playing_sources_should_free_every_voice) {
  AudioSource* a = MakeSource("horror", true, true);
  MakeSource("ambience", true, true);
  fx.Step();
  a->PlayOneShot("explosion");
  fx.Step();
  // Two looping clips and one explosion use 3 voices. Without a device no voices are taken, though
  // the sources still count as playing.
  EXPECT_EQ(Audio().ActiveVoices(), Audio().HasDevice() ? 3 : 0);
  fx.world.Destroy(&a->Object());
  fx.Step();
  // Destroying the object frees the voices of both its loop and its one-shot, leaving just the
  // ambience.
  EXPECT_EQ(Audio().ActiveVoices(), Audio().HasDevice() ? 1 : 0);
  EXPECT_EQ(Audio().PlayCount("explosion"), 1);  // remembered after the object is gone
}

TEST_P(AudioFixture, running_out_of_voices_should_only_silence_the_extra_sounds) {
  // Six sounds will compete for 2 voices. Whether a sound counts as playing is tracked apart from
  // whether it got a voice, so the source's own numbers stay complete.
  Audio().Settings().maxVoices = 2;
  AudioSource* s = MakeSource("horror", true, true);
  fx.Step();
  for (int i = 0; i < 5; ++i) s->PlayOneShot("explosion");
  fx.Step();
  EXPECT_LE(Audio().ActiveVoices(), 2);
  EXPECT_EQ(s->ActiveOneShots(), 5);
  EXPECT_EQ(s->OneShotCount(), 5);
  EXPECT_TRUE(s->IsPlaying());
}

TEST_P(AudioFixture, content_should_configure_a_self_playing_sound) {
  const Json description = {{"name", "Shot"},
                            {"components", {{{"type", "AudioSource"}, {"clipName", "gunshot"}, {"volume", 0.25},
                                             {"spatialBlend", 1.0}, {"minDistance", 2.0}}}}};
  std::vector<std::string> errors;
  SceneObject* o = Content::BuildObject(fx.world, description, nullptr, "test", &errors);
  ASSERT_NE(o, nullptr);
  EXPECT_TRUE(errors.empty());
  auto* s = o->GetComponent<AudioSource>();
  ASSERT_NE(s, nullptr);
  EXPECT_FLOAT_EQ(s->volume, 0.25f);
  fx.Step();
  EXPECT_TRUE(s->IsPlaying());
  // The playing state is also written out with the component's JSON.
  EXPECT_EQ(ComponentToJson(*s)["isPlaying"], true);
}

TEST_P(AudioFixture, most_recently_enabled_listener_should_be_active) {
  SceneObject& a = fx.world.CreateObject("EarsA");
  SceneObject& b = fx.world.CreateObject("EarsB");
  auto* la = a.AddComponent<AudioListener>();
  auto* lb = b.AddComponent<AudioListener>();
  EXPECT_EQ(Audio().ActiveListener(), nullptr);
  fx.Step();
  // Both listeners were enabled in the same frame, so the test only asks for some active one, then
  // toggles one to make the order certain.
  ASSERT_NE(Audio().ActiveListener(), nullptr);
  la->SetEnabled(false);
  la->SetEnabled(true);
  EXPECT_EQ(Audio().ActiveListener(), la);
  EXPECT_TRUE(la->IsActiveListener());
  EXPECT_FALSE(lb->IsActiveListener());
  la->SetEnabled(false);
  EXPECT_EQ(Audio().ActiveListener(), lb);  // falls back to the one still enabled
  // Deactivating the object takes its listener out just as disabling the component does.
  b.SetActive(false);
  EXPECT_EQ(Audio().ActiveListener(), nullptr);
  la->SetEnabled(true);
  // Here the active listener is destroyed, and the audio system must not keep a pointer to it.
  fx.world.Destroy(&a);
  fx.Step();
  EXPECT_EQ(Audio().ActiveListener(), nullptr);
}

TEST_P(AudioFixture, gain_should_follow_the_active_listener_and_spatial_blend) {
  SceneObject& near = fx.world.CreateObject("Near");
  SceneObject& far = fx.world.CreateObject("Far");
  near.GetTransform().SetPosition({0, 0, 9});
  far.GetTransform().SetPosition({0, 0, -90});
  auto* lNear = near.AddComponent<AudioListener>();
  far.AddComponent<AudioListener>();
  AudioSource* s3d = MakeSource("engine", true, true);
  s3d->Object().GetTransform().SetPosition({0, 0, 10});
  s3d->spatialBlend = 1.0f;
  s3d->minDistance = 2.0f;
  s3d->maxDistance = 50.0f;
  s3d->volume = 0.8f;
  AudioSource* s2d = MakeSource("ambience", true, true);
  s2d->volume = 0.5f;
  fx.Step();
  // Toggling makes Near the most recently enabled listener, and so the active one. It stands 1 m
  // from the source, inside the minDistance of 2.
  lNear->SetEnabled(false);
  lNear->SetEnabled(true);
  fx.Step();
  // Within minDistance: full volume.
  EXPECT_FLOAT_EQ(Audio().EffectiveGain(*s3d), 0.8f);
  EXPECT_EQ(Audio().ListenerPosition(), Vec3(0, 0, 9));
  // Hands over to the listener on Far, at z = -90, while the source is at z = 10.
  lNear->SetEnabled(false);
  fx.Step();
  // 100 m away is past maxDistance: clamped to 50 m, gain = 0.8 * 2 / 50.
  EXPECT_NEAR(Audio().EffectiveGain(*s3d), 0.8f * 2.0f / 50.0f, 1e-5f);
  // This source leaves spatialBlend at its default, and its gain stays at its volume however far
  // the listener is.
  EXPECT_FLOAT_EQ(Audio().EffectiveGain(*s2d), 0.5f);
  Audio().Settings().masterVolume = 0.5f;
  // The master volume multiplies the source's own, 0.5 * 0.5 = 0.25, and applies without another
  // frame.
  EXPECT_FLOAT_EQ(Audio().EffectiveGain(*s2d), 0.25f);
}

TEST_P(AudioFixture, muting_without_listener_should_silence_only_when_asked) {
  AudioSource* s = MakeSource("ambience", true, true);
  fx.Step();
  EXPECT_FLOAT_EQ(Audio().EffectiveGain(*s), 1.0f);
  Audio().Settings().muteWithoutListener = true;
  fx.Step();
  EXPECT_FLOAT_EQ(Audio().EffectiveGain(*s), 0.0f);
  // Muting changes the gain alone; the clip keeps running.
  EXPECT_TRUE(s->IsPlaying());
}

TEST_P(AudioFixture, driver_audio_command_should_report_plays_and_listener) {
  // The smallest context the command can run with: it hands over the fixture's world, and
  // RunFrames does nothing because the test steps frames itself.
  struct Ctx : DriverContext {
    World* w;
    World& GetWorld() override { return *w; }
    void RunFrames(int) override {}
    float FrameSeconds() const override { return 1.0f / 60.0f; }
    bool HasWindow() const override { return false; }
  } ctx;
  ctx.w = &fx.world;
  SceneObject& ears = fx.world.CreateObject("Ears");
  ears.AddComponent<AudioListener>();
  AudioSource* s = MakeSource("death");
  fx.Step();
  s->PlayOneShot("coins");
  s->PlayOneShot("coins");
  const DriverHandler* audio = FindDriverCommand("audio");
  ASSERT_NE(audio, nullptr);
  const Json answer = (*audio)(ctx, DriverArgs{});
  // Main clips and one-shots share one tally per clip name: "death" started on awake, "coins" was
  // played twice.
  EXPECT_EQ(answer["plays"], (Json{{"death", 1}, {"coins", 2}}));
  // The listener is reported as the packed id of the object that carries it, not of the component.
  EXPECT_EQ(answer["listener"], Json(ears.Id().Packed()));
  EXPECT_EQ(answer["device"], GetParam() == Backend::NullDevice);
}

INSTANTIATE_TEST_SUITE_P(Backends, AudioFixture, ::testing::Values(Backend::NoDevice, Backend::NullDevice),
                         [](const auto& info) { return info.param == Backend::NoDevice ? "NoDevice" : "NullDevice"; });

TEST(AudioDevice, headless_should_open_no_device_and_null_driver_should_open_one) {
  setenv("ALSOFT_DRIVERS", "null", 1);
  AudioSystem::SetHeadless(true);
  {
    // The inner scope ends this world before the flag changes, so each world meets a single
    // setting.
    World w;
    EXPECT_FALSE(w.GetSystem<AudioSystem>().HasDevice());
  }
  AudioSystem::SetHeadless(false);
  World w;
  auto& audio = w.GetSystem<AudioSystem>();
  ASSERT_TRUE(audio.HasDevice()) << "OpenAL's null backend should always open";
  SceneObject& o = w.CreateObject("Speaker");
  o.AddComponent<AudioSource>()->clipName = "engine";
  w.Frame(1.0f / 60.0f);
  EXPECT_EQ(audio.ActiveVoices(), 1);
}

}  // namespace
}  // namespace cc

namespace cc {
namespace {

// OpenAL's current context is normally shared by the whole process, so each world has to select
// its own before making calls. Interleaving the frames of a and b would expose sounds landing in
// the wrong device.
TEST(AudioDevice, two_worlds_should_each_drive_their_own_device) {
  setenv("ALSOFT_DRIVERS", "null", 1);
  AudioSystem::SetHeadless(false);
  World a;
  a.CreateObject("Speaker").AddComponent<AudioSource>()->clipName = "engine";
  a.Frame(1.0f / 60.0f);
  {
    World b;
    auto* s = b.CreateObject("Speaker").AddComponent<AudioSource>();
    s->clipName = "ambience";
    b.Frame(1.0f / 60.0f);
    a.Frame(1.0f / 60.0f);
    b.Frame(1.0f / 60.0f);
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_EQ(b.GetSystem<AudioSystem>().ActiveVoices(), 1);
    // Play counts belong to a world: b never played "engine", though a did.
    EXPECT_EQ(b.GetSystem<AudioSystem>().PlayCount("engine"), 0);
  }
  // World b and its device are gone by now; a must still hold its one voice, and a count of 1
  // shows that its loop was not restarted.
  a.Frame(1.0f / 60.0f);
  EXPECT_EQ(a.GetSystem<AudioSystem>().ActiveVoices(), 1);
  EXPECT_EQ(a.GetSystem<AudioSystem>().PlayCount("engine"), 1);
}

}  // namespace
}  // namespace cc
