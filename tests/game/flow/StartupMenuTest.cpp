// The start-up scene's consent panel and the main menu: reveal, start sequence and labels.
#include "FlowFixture.h"

#include "Scripts/Scenes/ControllerMain.h"

namespace flow_test {
namespace {

using StartupTest = FlowTest;

TEST_F(StartupTest, startupScene_should_fillTheTextTableBeforeTheMenuReadsIt) {
  Perevod::_T.clear();
  cc::AppServices::SetLanguageOverride("French");
  Open("Policy");
  ASSERT_GE(Perevod::_T.size(), 21u);
  EXPECT_EQ(Perevod::_T[11], "Menu principal");
  Click("ButtonYes");
  Step();
  ASSERT_EQ(W().SceneName(), "Main");
  Step();  // the menu starts in its first frame
  EXPECT_EQ(TextAt("ButtonStart", "Text"), "Démarrer");
}

// Both answers lead to the main menu; the policy button opens the browser and keeps the panel.
struct ConsentCase {
  const char* button;
  const char* scene;
  bool opensPolicy;
};

class ConsentTest : public FlowTest, public ::testing::WithParamInterface<ConsentCase> {};

TEST_P(ConsentTest, answer_should_leadToItsScene) {
  const ConsentCase& c = GetParam();
  cc::Config::Set("privacy-url", "https://example.com/privacy-for-test");
  const std::string openedBefore = cc::AppServices::LastOpenedURL();
  Open("Policy");
  Click(c.button);
  Step();
  EXPECT_EQ(W().SceneName(), c.scene);
  if (c.opensPolicy) {
    EXPECT_EQ(cc::AppServices::LastOpenedURL(), "https://example.com/privacy-for-test");
    ASSERT_TRUE(Exists("PanelPolicy"));
    EXPECT_TRUE(Get("PanelPolicy")->ActiveInHierarchy());
  } else {
    EXPECT_EQ(cc::AppServices::LastOpenedURL(), openedBefore);
  }
}

INSTANTIATE_TEST_SUITE_P(Buttons, ConsentTest,
                         ::testing::Values(ConsentCase{"ButtonYes", "Main", false}, ConsentCase{"ButtonNo", "Main", false},
                                           ConsentCase{"ButtonPolicy", "Policy", true}),
                         [](const auto& info) { return std::string(info.param.button); });

class MainMenuTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    // Nothing listens on port 1: the probe fails at once and stays out of the way.
    cc::Config::Set("probe-url", "http://127.0.0.1:1/");
  }
};

TEST_F(MainMenuTest, menuBody_should_showAfterFiveSecondsAndNotBefore) {
  Open("Main");
  cc::SceneObject* body = Get("PodMenu");
  ASSERT_NE(body, nullptr);
  EXPECT_FALSE(body->ActiveSelf());
  Wait(4.9 - kDt);  // the first frame ran in Open
  EXPECT_FALSE(body->ActiveSelf()) << "at 4.9 s";
  Wait(0.15);
  EXPECT_TRUE(body->ActiveSelf()) << "at 5.05 s";
}

TEST_F(MainMenuTest, menuStart_should_registerItsCanvasAndLabelTheStartButton) {
  Perevod::_T[12] = "Lancer";  // proves the label comes from the table, read at start
  Open("Main");
  ASSERT_TRUE(ObjectsGL::_Canvas);
  EXPECT_EQ(ObjectsGL::_Canvas->Name(), "Canvas");
  EXPECT_EQ(TextAt("ButtonStart", "Text"), "Lancer");
}

TEST_F(MainMenuTest, startButton_should_showTheOverlayAndLoadTheStoryAfterOnePointOneSeconds) {
  Open("Main");
  Wait(5.0);
  Click("ButtonStart");
  ASSERT_TRUE(Exists("LoadingAD")) << "the overlay comes at once";
  cc::SceneObject* overlay = Get("LoadingAD");
  ASSERT_NE(overlay->GetTransform().Parent(), nullptr);
  EXPECT_EQ(overlay->GetTransform().Parent()->Object().Name(), "Canvas");
  Wait(1.05);
  EXPECT_EQ(W().SceneName(), "Main") << "at 1.05 s";
  Wait(0.1);
  EXPECT_EQ(W().SceneName(), "Task") << "at 1.15 s";
  EXPECT_FALSE(Exists("LoadingAD")) << "the menu's overlay goes with its scene";
}

TEST_F(MainMenuTest, revisit_should_hideTheBodyAgainAndProbeAgain) {
  Open("Main");
  Wait(5.1);
  ASSERT_TRUE(Get("PodMenu")->ActiveSelf());
  ObjectsGL::_Internet = true;
  Open("Main");
  EXPECT_FALSE(Get("PodMenu")->ActiveSelf());
  for (int i = 0; i < 200 && ObjectsGL::_Internet; ++i) Step();
  EXPECT_FALSE(ObjectsGL::_Internet) << "a new probe ran on the second visit";
}

}  // namespace
}  // namespace flow_test
