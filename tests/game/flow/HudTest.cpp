// HUD widgets: message popups, life points, the frame counter, the settings icon and the
// background sound.
#include "FlowFixture.h"

#include "engine/audio/AudioSource.h"
#include "engine/content/Resources.h"
#include "engine/platform/Input.h"
#include "engine/platform/KeyBindings.h"
#include "engine/ui/RectTransform.h"
#include "Scripts/FPSController/FPS.h"
#include "Scripts/Game/Message.h"

namespace flow_test {
namespace {

// Each test starts in a running scene whose canvas is registered, so popups and the HUD have a UI
// root from the first frame.
class HudTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    OpenSceneWithCanvas();
  }
  /// Shows a message as the game does: text first, then the popup.
  cc::SceneObject* ShowMessage(const std::string& templ, const std::string& text) {
    ObjectsGL::_MessageText = text;
    // No parent is given here. The popup finds its own way to the canvas, which the first popup
    // test checks.
    return cc::Instantiate(templ);
  }
  std::string PopupText(cc::SceneObject* popup) {
    cc::ui::Text* t = popup ? popup->GetComponent<Message>()->_Text.Get() : nullptr;
    return t ? t->text : "<none>";
  }
  cc::SceneObject* Hud() {
    cc::SceneObject* hud = cc::Instantiate("UI/HudMap", Get("Canvas"));
    Step();
    return hud;
  }
};

class MessageTemplateTest : public HudTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MessageTemplateTest, popup_should_keepTheTextItFoundAtItsStart) {
  cc::SceneObject* first = ShowMessage(GetParam(), "first");
  // The change falls between creation and the first frame, which separates a text read at creation
  // from one read at the start.
  ObjectsGL::_MessageText = "changed before the start";
  Step();
  EXPECT_EQ(PopupText(first), "changed before the start") << "the text is read when the popup starts";
  ObjectsGL::_MessageText = "changed later";
  Step();
  EXPECT_EQ(PopupText(first), "changed before the start");
  // The first popup is still open here, so this also shows that two popups hold separate copies of
  // the shared text.
  cc::SceneObject* second = ShowMessage(GetParam(), "second");
  Step();
  EXPECT_EQ(PopupText(second), "second");
  EXPECT_EQ(PopupText(first), "changed before the start");
  ASSERT_NE(first->GetTransform().Parent(), nullptr);
  EXPECT_EQ(first->GetTransform().Parent()->Object().Name(), "Canvas");
}

TEST_P(MessageTemplateTest, popup_should_goAfterItsTimeOfGameTime) {
  cc::SceneObject* popup = ShowMessage(GetParam(), "hello");
  const cc::ObjectRef ref(popup);
  // The lifetime is read from the popup itself, so the same test serves templates with different
  // times.
  const float lifetime = popup->GetComponent<Message>()->_TimeLeft;
  ASSERT_GT(lifetime, 1.0f);
  // For a lifetime of 5 s this runs 98 frames to 4.9 s, and the next wait adds three to reach 5.05
  // s.
  Wait(lifetime - 0.1);
  EXPECT_TRUE(ref) << "at " << lifetime - 0.1 << " s";
  Wait(0.15);
  EXPECT_FALSE(ref) << "at " << lifetime + 0.05 << " s";
  // Real time alone does not age it.
  cc::SceneObject* frozen = ShowMessage(GetParam(), "frozen");
  const cc::ObjectRef frozenRef(frozen);
  // Each frame has zero game time and one second of real time. A 5 s popup gets seven such frames,
  // which is more real time than its whole life.
  Step(int(lifetime) + 2, 0.0f, 1.0f);
  EXPECT_TRUE(frozenRef);
}

TEST_P(MessageTemplateTest, closeButton_should_removeThePopupAtOnce) {
  cc::SceneObject* popup = ShowMessage(GetParam(), "bye");
  const cc::ObjectRef ref(popup);
  Step();
  Click("ButtonClose");
  // The popup is hidden within the click itself, but the object is gone only after the next frame.
  EXPECT_FALSE(popup->ActiveSelf());
  Step();
  EXPECT_FALSE(ref);
}

// The phone tapped while its briefing is still up, or a refused action pressed again: the popup
// that shows those words stays longer instead of a copy stacking under it; other words stack.
TEST_P(MessageTemplateTest, sameTextAgain_should_keepOnePopupUpLongerAndOtherTextsStack) {
  cc::SceneObject* first = ShowMessage(GetParam(), "go north");
  const cc::ObjectRef firstRef(first);
  Step();
  const float lifetime = first->GetComponent<Message>()->_TimeLeft;
  Wait(lifetime - 1.0);
  cc::SceneObject* again = ShowMessage(GetParam(), "go north");
  const cc::ObjectRef againRef(again);
  Step();
  EXPECT_FALSE(againRef) << "no second copy";
  EXPECT_GT(first->GetComponent<Message>()->_TimeLeft, lifetime - 0.5f) << "the first one got the new one's time";
  Wait(2.0);
  EXPECT_TRUE(firstRef) << "still up past its own time";
  // Other words, and the other kind of popup, stack below as before.
  cc::SceneObject* other = ShowMessage(GetParam(), "something else");
  Step();  // each popup reads the text at its start
  const char* otherKind = std::string(GetParam()) == "UI/Message" ? "UI/MessagePhone" : "UI/Message";
  cc::SceneObject* sameWordsOtherKind = ShowMessage(otherKind, "go north");
  Step();
  ASSERT_TRUE(cc::ObjectRef(other));
  ASSERT_TRUE(cc::ObjectRef(sameWordsOtherKind));
  EXPECT_LT(other->GetComponent<cc::ui::RectTransform>()->anchoredPosition.y,
            first->GetComponent<cc::ui::RectTransform>()->anchoredPosition.y)
      << "below the first";
  // Once the first is gone, the same words show again.
  first->GetComponent<Message>()->_Close();
  Step();
  cc::SceneObject* later = ShowMessage(GetParam(), "go north");
  Step();
  EXPECT_TRUE(cc::ObjectRef(later));
  EXPECT_EQ(PopupText(later), "go north");
}

// substr(3) drops "UI/", because a slash is not allowed in a test name: "UI/MessagePhone" becomes
// "MessagePhone".
INSTANTIATE_TEST_SUITE_P(Templates, MessageTemplateTest, ::testing::Values("UI/Message", "UI/MessagePhone"),
                         [](const auto& info) { return std::string(info.param).substr(3); });

TEST_F(HudTest, plainPopup_should_lastFiveSeconds) {
  cc::SceneObject* popup = ShowMessage("UI/Message", "x");
  EXPECT_EQ(popup->GetComponent<Message>()->_TimeLeft, 5.0f);
}

struct HeartCase {
  int lifes;
  const char* shown;
};

class HeartTest : public HudTest, public ::testing::WithParamInterface<HeartCase> {};

TEST_P(HeartTest, lifes_should_showAsAPlainNumber) {
  Hud();
  // The value changes after the HUD is up, so the label has to follow it and not just show what it
  // found at its start.
  ObjectsGL::_Lifes = GetParam().lifes;
  Step();
  EXPECT_EQ(TextAt("HudMap", "Heart/Text"), GetParam().shown);
}

// 2147483647 is the largest 32-bit int. It must appear in full, without grouping or shortening.
INSTANTIATE_TEST_SUITE_P(Values, HeartTest,
                         ::testing::Values(HeartCase{100, "100"}, HeartCase{-2, "-2"}, HeartCase{0, "0"},
                                           HeartCase{2147483647, "2147483647"}));

// Frame windows close on the first frame past 1 s, which still counts in them.
struct CounterCase {
  const char* name;
  float dt;
  int framesBeforeFirstWindow;  // frames that still show 0
  // Sixty float additions of 1/60 can end just at or just past 1 s, so a window may hold 60 or 61
  // frames.
  std::vector<int> updates;     // accepted frame counts of a window
  std::vector<int> fixedUpdates;
};

class FrameCounterTest : public HudTest, public ::testing::WithParamInterface<CounterCase> {};

TEST_P(FrameCounterTest, windows_should_countFramesAndStepsOfTheLastSecond) {
  const CounterCase& c = GetParam();
  // These values differ from the ones expected below, so the check shows that the counter itself
  // sets 160 and 0.
  cc::AppServices::SetTargetFrameRate(-1);
  cc::AppServices::SetVSyncCount(1);
  Hud();  // one frame of kDt ran; the counter starts in it
  FPS* fps = Get("FPS")->GetComponent<FPS>();
  EXPECT_EQ(cc::AppServices::TargetFrameRate(), 160);
  EXPECT_EQ(cc::AppServices::VSyncCount(), 0);
  // The frame run by Hud has already been counted. Clearing both counters and both clocks lets the
  // windows start from zero with the case's own frame time.
  fps->_UpdatesCols = 0;
  fps->_TimeUpd = 0.0f;
  fps->_FixUpdatesCols = 0;
  fps->_FixTimeUpd = 0.0f;
  Step(c.framesBeforeFirstWindow, c.dt);
  EXPECT_EQ(fps->_Updates, 0);
  // Fixed steps are counted on a clock of their own, so their figure is taken from the component
  // and not assumed to be 0.
  EXPECT_EQ(TextAt("FPS"), "Updates: 0 | FixedUpdates: " + std::to_string(fps->_FixUpdates));
  // About 3 s more, so that windows after the first are covered too: 12 frames in the
  // quarter-second case, 4 s in all.
  Step(int(3.0f / c.dt), c.dt);
  EXPECT_THAT(c.updates, ::testing::Contains(fps->_Updates));
  EXPECT_THAT(c.fixedUpdates, ::testing::Contains(fps->_FixUpdates));
  EXPECT_EQ(TextAt("FPS"),
            "Updates: " + std::to_string(fps->_Updates) + " | FixedUpdates: " + std::to_string(fps->_FixUpdates));
}

INSTANTIATE_TEST_SUITE_P(
    Rates, FrameCounterTest,
    ::testing::Values(CounterCase{"Sixty", 1.0f / 60.0f, 59, {60, 61}, {50, 51}},
                      // 4 x 0.25 s is exactly 1 s, not past it: the fifth frame closes the window.
                      CounterCase{"Quarter", 0.25f, 4, {5}, {50, 51}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HudTest, settingsIcon_should_openOnePanelPerPress) {
  Hud();
  Click("IcoSetup");
  Step();
  // Click presses the component directly without a hit test, so the panel now open over the HUD
  // cannot block the second press.
  Click("IcoSetup");
  Step();
  EXPECT_EQ(W().FindAllByName("PanelSetup", true).size(), 2u);
}

TEST_F(HudTest, backgroundSound_should_loopTheAmbience) {
  Hud();
  cc::SceneObject* holder = Get("BGsound");
  ASSERT_NE(holder, nullptr);
  cc::AudioSource* source = holder->GetComponent<cc::AudioSource>();
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->clipName, "ambience");
  EXPECT_TRUE(source->loop);
  EXPECT_TRUE(source->IsPlaying());
}

}  // namespace
}  // namespace flow_test

namespace flow_test {
namespace {

// The frame counter is hidden at start; the frame-counter key shows it and hides it again.
TEST_F(HudTest, frameCounter_should_startHiddenAndToggleWithF3) {
  FPS::Shown = false;
  Hud();
  const cc::ui::Text* text = Get("FPS")->GetComponent<cc::ui::Text>();
  EXPECT_FALSE(text->Enabled());
  const int f3 = int(cc::ScancodeFromName("F3"));
  for (bool expected : {true, false}) {
    cc::Input::Instance().InjectKey(f3, true);
    Step(3);  // held: one toggle however long
    cc::Input::Instance().InjectKey(f3, false);
    Step();
    EXPECT_EQ(text->Enabled(), expected);
  }
  EXPECT_EQ(TextAt("FPS").rfind("Updates: ", 0), 0u) << "the text is kept up while hidden";
  FPS::Shown = false;
}

}  // namespace
}  // namespace flow_test
