// The death panel and the win panel.
#include "FlowFixture.h"

#include "engine/content/Resources.h"
#include "Scripts/Game/LoadingAD.h"
#include "Scripts/Scenes/PanelWin.h"

namespace flow_test {
namespace {

class EndPanelTest : public FlowTest {
 protected:
  void SetUp() override {
    // The base set-up comes first because it creates the world that the scene is opened in.
    FlowTest::SetUp();
    OpenSceneWithCanvas();
  }
  /// Opens the death panel as the death camera does.
  cc::SceneObject* Die() {
    // The panel hangs under the registered canvas, so a test that changes scene must register a
    // new canvas before calling this. The frame that follows lets the panel take its life point
    // and fill its labels before the caller reads them.
    cc::SceneObject* panel = cc::Instantiate("UI/PanelDead", ObjectsGL::_Canvas.Get());
    Step();
    return panel;
  }
};

// The panel takes one more life point and shows what is left, minus sign included.
struct DeathCase {
  int lifes;
  const char* shown;
};

class DeathValueTest : public EndPanelTest, public ::testing::WithParamInterface<DeathCase> {};

TEST_P(DeathValueTest, deathPanel_should_showLifesLessOne) {
  // The value has to be in place before the panel opens, since the panel takes its point within
  // the frame that Die runs.
  ObjectsGL::_Lifes = GetParam().lifes;
  Die();
  EXPECT_EQ(ObjectsGL::_Lifes, GetParam().lifes - 1);
  EXPECT_EQ(TextAt("PanelDead", "Panel/TextIntLifes"), GetParam().shown);
  EXPECT_EQ(TextAt("PanelDead", "Panel/TextOstalos"), Perevod::_T[7]);
  EXPECT_EQ(TextAt("PanelDead", "Panel/ButtonTryAgain/Text"), Perevod::_T[8]);
}

// The count is not clamped at zero: 0 becomes -1 and -2 becomes -3.
INSTANTIATE_TEST_SUITE_P(Values, DeathValueTest,
                         ::testing::Values(DeathCase{0, "-1"}, DeathCase{100, "99"}, DeathCase{-2, "-3"}));

class DeathOverlayTest : public EndPanelTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DeathOverlayTest, deathPanel_should_showAnOverlayOnlyWhenOnline) {
  // Connectivity is set before the panel exists, because the overlay is already looked for one
  // frame after it opens.
  ObjectsGL::_Internet = GetParam();
  Die();
  const auto overlays = W().FindObjectsOfType<LoadingAD>(true);
  ASSERT_EQ(overlays.size(), GetParam() ? 1u : 0u);
  if (GetParam()) {
    // The overlay sits directly under the canvas, beside the panel and not inside it.
    EXPECT_EQ(overlays[0]->GetTransform().Parent()->Object().Name(), "Canvas");
    // Die has already run one frame of 0.05 s. These 138 frames bring the time to 6.95 s and the
    // next four to 7.15 s, so the overlay must go between those two moments.
    Wait(6.9);
    EXPECT_EQ(W().FindObjectsOfType<LoadingAD>(true).size(), 1u);
    Wait(0.2);
    EXPECT_TRUE(W().FindObjectsOfType<LoadingAD>(true).empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Connectivity, DeathOverlayTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Online" : "Offline"; });

TEST_F(EndPanelTest, tryAgain_should_reloadTheRunningSceneByItsIndex) {
  ObjectsGL::_Lifes = 0;
  cc::SceneObject* panel = Die();
  // The reference turns false once the object is destroyed, whereas the raw pointer would dangle
  // after the reload.
  const cc::ObjectRef ref(panel);
  // Opening the fixture's scene is already recorded, so the reload is measured as a difference of
  // one.
  const size_t loadsBefore = Loads().size();
  Click("ButtonTryAgain");
  Step();
  ASSERT_EQ(Loads().size(), loadsBefore + 1);
  EXPECT_EQ(Loads().back(), "Task");
  EXPECT_EQ(W().SceneName(), "Task");
  EXPECT_FALSE(ref) << "the panel went with the old scene";
}

TEST_F(EndPanelTest, tryAgainInTheMap_should_reloadTheMap) {
  W().LoadSceneImmediately("Map0");  // stood in for by an empty scene
  W().CreateObject("Canvas");
  ObjectsGL::_Canvas = Get("Canvas");
  Die();
  Click("ButtonTryAgain");
  Step();
  EXPECT_EQ(Loads().back(), "Map0");
}

class WinPanelTest : public EndPanelTest {
 protected:
  cc::SceneObject* Win() {
    cc::SceneObject* panel = cc::Instantiate("UI/PanelWin", Get("Canvas"));
    Step();
    return panel;
  }
  /// What a finger at the centre of the named button would press; null when nothing interactive.
  cc::SceneObject* UnderFinger(const std::string& name) {
    cc::ui::UISystem& ui = W().GetSystem<cc::ui::UISystem>();
    // Layout is brought up to date first, so that the button's rectangle and the hit test work
    // from current positions.
    ui.UpdateLayout();
    cc::SceneObject* button = Get(name);
    return ui.RaycastUi(button->GetComponent<cc::ui::RectTransform>()->PixelRect().Center());
  }
};

TEST_F(WinPanelTest, buttons_should_beUnreachableForFiveSeconds) {
  Win();
  for (const char* button : {"ButtonRate", "ButtonHome"}) {
    EXPECT_FALSE(Get(button)->ActiveInHierarchy()) << button;
    // Being inactive is not the whole check: the hit test at the button's place must not return it
    // either.
    EXPECT_NE(UnderFinger(button), Get(button)) << button;
  }
  // Win has already run one frame of 0.05 s, so these 98 frames end at 4.95 s and the two after
  // them at 5.05 s.
  Wait(4.9);
  EXPECT_FALSE(Get("ButtonRate")->ActiveInHierarchy()) << "at 4.95 s";
  Wait(0.1);
  for (const char* button : {"ButtonRate", "ButtonHome"}) {
    EXPECT_TRUE(Get(button)->ActiveInHierarchy()) << button << " at 5.05 s";
    EXPECT_EQ(UnderFinger(button), Get(button)) << button;
  }
  // Once shown the body stays shown, even if something hides it.
  Get("PodPanel")->SetActive(false);
  Step();
  EXPECT_TRUE(Get("PodPanel")->ActiveSelf());
}

TEST_F(WinPanelTest, rateButton_should_openTheStorePageAndKeepThePanel) {
  // Finding this made-up address again below shows that the button takes the page from the
  // configuration.
  cc::Config::Set("store-url", "https://example.com/store-for-test");
  Win();
  // The wait passes the five hidden seconds. Click fails the test on a button that is not active
  // in the hierarchy.
  Wait(5.1);
  Click("ButtonRate");
  Step();
  EXPECT_EQ(cc::AppServices::LastOpenedURL(), "https://example.com/store-for-test");
  EXPECT_TRUE(Exists("PanelWin"));
  EXPECT_EQ(W().SceneName(), "Task");
}

TEST_F(WinPanelTest, homeButton_should_loadTheMainMenu) {
  Win();
  Wait(5.1);
  Click("ButtonHome");
  Step();
  EXPECT_EQ(W().SceneName(), "Main");
}

}  // namespace
}  // namespace flow_test
