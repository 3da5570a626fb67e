// The settings panel: steps, bounds, the shown value, saving, closing and the way out.
#include "FlowFixture.h"

#include <cmath>

#include "engine/content/Resources.h"
#include "Scripts/Game/Setup.h"

namespace flow_test {
namespace {

struct ShownCase {
  float sensitivity;
  const char* shown;
};

// Calls the static formatter directly, so it needs no world, scene or panel.
class ShownValueTest : public ::testing::TestWithParam<ShownCase> {};

TEST_P(ShownValueTest, sensitivity_should_showWholeTenthsWithoutTrailingZeros) {
  EXPECT_EQ(Setup::ShownValue(GetParam().sensitivity), GetParam().shown);
}

// Inputs such as 0.69999993 and 9.900001 lie just off a tenth, as repeated float steps can leave
// them, and must still read as 0.7 and 9.9. The values 0.25 and 0.75 are exact in binary, so they
// are true ties.
INSTANTIATE_TEST_SUITE_P(
    Values, ShownValueTest,
    ::testing::Values(ShownCase{0.69999993f, "0.7"}, ShownCase{1.0f, "1"}, ShownCase{0.5f, "0.5"},
                      ShownCase{2.3f, "2.3"}, ShownCase{10.0f, "10"}, ShownCase{0.1f, "0.1"},
                      ShownCase{1.0000001f, "1"}, ShownCase{9.900001f, "9.9"},
                      // Halfway cases go to the even tenth.
                      ShownCase{0.25f, "0.2"}, ShownCase{0.75f, "0.8"}));

class SettingsTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    OpenSceneWithCanvas();
  }
  cc::SceneObject* OpenPanel() {
    // No parent is given: the panel attaches itself to the canvas when it starts, and the step
    // lets that start run before a test reads the labels.
    cc::SceneObject* panel = cc::Instantiate("UI/PanelSetup");
    Step();
    return panel;
  }
  // The fallback of -1 lies outside the 0.1 to 10 range, so it can only mean that nothing was
  // saved.
  float Stored() { return cc::Prefs::Instance().GetFloat("Sensitivity", -1.0f); }
};

TEST_F(SettingsTest, panelStart_should_placeItselfAndLabelFromTheTable) {
  // Set before the panel opens, because the shown value is filled in at its start.
  FPSController::Sensitivity = 2.3f;
  cc::SceneObject* panel = OpenPanel();
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(panel->GetTransform().Parent(), nullptr);
  EXPECT_EQ(panel->GetTransform().Parent()->Object().Name(), "Canvas");
  EXPECT_EQ(TextAt("PanelSetup", "Panel/TextSens"), Perevod::_T[9]);
  EXPECT_EQ(TextAt("PanelSetup", "Panel/TextIntSens"), "2.3");
  EXPECT_EQ(TextAt("PanelSetup", "Panel/ButtonContinue/Text"), Perevod::_T[10]);
  EXPECT_EQ(TextAt("PanelSetup", "Panel/ButtonMainMenu/Text"), Perevod::_T[11]);
  EXPECT_EQ(Stored(), -1.0f) << "opening saves nothing";
}

// From the default, presses of one button walk through every tenth and stop at the bound; every
// press is saved at once.
struct WalkCase {
  const char* button;
  // Presses needed to get from 1.0 to the bound: 9 steps down to 0.1, or 90 up to 10.
  int presses;
  float bound;
  int direction;
};

class SensitivityWalkTest : public SettingsTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(SensitivityWalkTest, presses_should_stepByATenthUpToTheBound) {
  const WalkCase& c = GetParam();
  OpenPanel();
  // The expected value is counted in whole tenths, 10 being 1.0, so it gathers no rounding error
  // of its own.
  int tenths = 10;
  // Five presses more than needed check that the value stays put: with ButtonMinus, press 9 brings
  // tenths to 1 and presses 10 to 14 leave it there.
  for (int i = 0; i < c.presses + 5; ++i) {
    Click(c.button);
    tenths = std::clamp(tenths + c.direction, 1, 100);
    const std::string expected = Setup::ShownValue(float(tenths) / 10.0f);
    ASSERT_EQ(TextAt("PanelSetup", "Panel/TextIntSens"), expected) << "press " << i + 1;
    ASSERT_EQ(Stored(), FPSController::Sensitivity) << "press " << i + 1;
    // The live value may drift slightly through repeated float steps, hence the tolerance here;
    // the saved copy and the bound are compared exactly.
    ASSERT_NEAR(FPSController::Sensitivity, float(tenths) / 10.0f, 1e-4f) << "press " << i + 1;
  }
  EXPECT_EQ(FPSController::Sensitivity, c.bound) << "held exactly at the bound";
}

INSTANTIATE_TEST_SUITE_P(Buttons, SensitivityWalkTest,
                         ::testing::Values(WalkCase{"ButtonMinus", 9, 0.1f, -1}, WalkCase{"ButtonPlus", 90, 10.0f, +1}),
                         [](const auto& info) { return std::string(info.param.button); });

TEST_F(SettingsTest, secondPanel_should_openOverTheFirstAndEachCloseAlone) {
  cc::SceneObject* first = OpenPanel();
  cc::SceneObject* second = OpenPanel();
  ASSERT_NE(first, second);
  EXPECT_EQ(W().FindAllByName("PanelSetup", true).size(), 2u);
  Click("ButtonContinue");  // the first found
  // Both panels share the same names, so the click may reach either one, and the check accepts
  // either. It comes before the step because the closed panel is gone after it, and its pointer
  // must not be used then.
  EXPECT_FALSE(first->ActiveSelf() && second->ActiveSelf()) << "one panel went inactive at once";
  Step();
  EXPECT_EQ(W().FindAllByName("PanelSetup", true).size(), 1u);
  Click("ButtonContinue");
  Step();
  EXPECT_TRUE(W().FindAllByName("PanelSetup", true).empty());
  EXPECT_EQ(W().SceneName(), "Task") << "closing does not leave the scene";
}

TEST_F(SettingsTest, mainMenuButton_should_loadTheMainMenu) {
  OpenPanel();
  Click("ButtonPlus");
  Click("ButtonMainMenu");
  // The scene change takes effect in the next frame, not inside the click.
  Step();
  EXPECT_EQ(W().SceneName(), "Main");
  EXPECT_NEAR(Stored(), 1.1f, 1e-6f) << "the change was saved before leaving";
}

}  // namespace
}  // namespace flow_test
