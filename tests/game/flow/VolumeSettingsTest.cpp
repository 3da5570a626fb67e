// The music and effects volumes of the settings panel: steps and bounds, saved under their own
// keys, handed to the audio service, and old saves without them at full volume.
#include "FlowFixture.h"

#include "engine/content/Resources.h"
#include "Scripts/Catalogue.h"
#include "Scripts/Game/Setup.h"

namespace flow_test {
namespace {

// Runs on a scene with a canvas and puts the volumes back afterwards, because Setup holds them in
// statics that outlive a test. The cases compare three places that must agree: the static value
// from 0 to 10, the saved key read by Stored, and the audio group's gain from 0 to 1 read by
// Group.
class VolumeSettingsTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    OpenSceneWithCanvas();
  }
  void TearDown() override {
    // Both steps are needed: the statics go back to full, then the audio groups are told, so a
    // case that ended at 0 does not leave the next one muted.
    Setup::MusicVolume = Setup::EffectsVolume = Setup::kMaxVolume;
    Setup::ApplyVolumes();
    FlowTest::TearDown();
  }
  ::Setup* OpenPanel() {
    cc::SceneObject* panel = cc::Instantiate("UI/PanelSetup");
    Step();
    return panel ? panel->GetComponent<::Setup>() : nullptr;
  }
  // The fallback of -1 lies outside 0 to 10, so a key that was never written cannot be mistaken
  // for a saved 0.
  static int Stored(std::string_view key) { return cc::Prefs::Instance().GetInt(key, -1); }
  static float Group(cc::AudioGroup g) { return cc::AudioSystem::GroupVolume(g); }
};

TEST_F(VolumeSettingsTest, oldSave_should_loadAtFullVolumeAndKeepItsOtherValues) {
  cc::Prefs::Instance().SetFloat(Catalogue::SaveKeys::Sensitivity, 2.5f);
  cc::Prefs::Instance().SetInt(Catalogue::SaveKeys::Money, 40);
  // 3 is not the expected result, so the tens below can only come from LoadVolumes and not from
  // values left standing.
  Setup::MusicVolume = Setup::EffectsVolume = 3;
  Setup::LoadVolumes();
  EXPECT_EQ(Setup::MusicVolume, 10);
  EXPECT_EQ(Setup::EffectsVolume, 10);
  EXPECT_FLOAT_EQ(Group(cc::AudioGroup::Music), 1.0f);
  EXPECT_FLOAT_EQ(Group(cc::AudioGroup::Effects), 1.0f);
  EXPECT_EQ(Stored(Catalogue::SaveKeys::MusicVolume), -1) << "loading writes nothing";
  EXPECT_FLOAT_EQ(cc::Prefs::Instance().GetFloat(Catalogue::SaveKeys::Sensitivity, 0.0f), 2.5f);
}

TEST_F(VolumeSettingsTest, storedVolumes_should_loadClampedAndReachTheAudioService) {
  struct Case {
    int stored;
    int loaded;
  };
  for (const Case c : {Case{0, 0}, Case{7, 7}, Case{10, 10}, Case{-4, 0}, Case{99, 10}}) {
    cc::Prefs::Instance().SetInt(Catalogue::SaveKeys::MusicVolume, c.stored);
    // Effects gets the complement of the expected music volume, so swapped keys or groups would
    // show: a stored 7 gives music 7 and effects 3, with gains of 0.7 and 0.3.
    cc::Prefs::Instance().SetInt(Catalogue::SaveKeys::EffectsVolume, 10 - c.loaded);
    Setup::LoadVolumes();
    EXPECT_EQ(Setup::MusicVolume, c.loaded) << c.stored;
    EXPECT_EQ(Setup::EffectsVolume, 10 - c.loaded) << c.stored;
    EXPECT_FLOAT_EQ(Group(cc::AudioGroup::Music), float(c.loaded) / 10.0f) << c.stored;
    EXPECT_FLOAT_EQ(Group(cc::AudioGroup::Effects), float(10 - c.loaded) / 10.0f) << c.stored;
  }
}

TEST_F(VolumeSettingsTest, panelRows_should_stepWithinZeroToTenAndSaveAtOnce) {
  Setup::MusicVolume = 1;
  Setup::EffectsVolume = 9;
  const float sensitivity = FPSController::Sensitivity;
  ::Setup* panel = OpenPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(TextAt("TextIntMusic"), "1");
  EXPECT_EQ(TextAt("TextIntEffects"), "9");
  // Without bounds, three presses each way would take 1 to -2 and 9 to 12.
  for (int i = 0; i < 3; ++i) panel->_MusicMinus();
  for (int i = 0; i < 3; ++i) panel->_EffectsPlus();
  EXPECT_EQ(TextAt("TextIntMusic"), "0");
  EXPECT_EQ(TextAt("TextIntEffects"), "10");
  EXPECT_EQ(Stored(Catalogue::SaveKeys::MusicVolume), 0);
  EXPECT_EQ(Stored(Catalogue::SaveKeys::EffectsVolume), 10);
  EXPECT_FLOAT_EQ(Group(cc::AudioGroup::Music), 0.0f);
  // One press back from each bound moves at once to 1 and 9, so the presses beyond the bound were
  // not counted up.
  panel->_MusicPlus();
  panel->_EffectsMinus();
  EXPECT_EQ(Stored(Catalogue::SaveKeys::MusicVolume), 1);
  EXPECT_EQ(Stored(Catalogue::SaveKeys::EffectsVolume), 9);
  EXPECT_FLOAT_EQ(Group(cc::AudioGroup::Effects), 0.9f);
  EXPECT_FLOAT_EQ(FPSController::Sensitivity, sensitivity) << "the sensitivity row is its own";
  EXPECT_EQ(cc::Prefs::Instance().GetFloat(Catalogue::SaveKeys::Sensitivity, -1.0f), -1.0f);
}

}  // namespace
}  // namespace flow_test
