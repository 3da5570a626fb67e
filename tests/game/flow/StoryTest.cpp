// The story screen and the loading overlay.
#include "FlowFixture.h"

#include "Scripts/Game/LoadingAD.h"

namespace flow_test {
namespace {

using StoryTest = FlowTest;

int Overlays(cc::World& w) { return int(w.FindObjectsOfType<LoadingAD>(true).size()); }

TEST_F(StoryTest, storyStart_should_labelFromTheTextTable) {
  Open("Task");
  EXPECT_EQ(TextAt("Story", "Text"), Perevod::_T[20]);
  EXPECT_EQ(TextAt("ButtonStart", "Text"), Perevod::_T[12]);
}

// Online the screen begins under an overlay; offline it does not. Either way the start button
// shows one and loads the map 0.2 s later.
class StoryOnlineTest : public FlowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(StoryOnlineTest, startButton_should_loadTheMapAfterPointTwoSeconds) {
  const bool online = GetParam();
  ObjectsGL::_Internet = online;
  Open("Task");
  EXPECT_EQ(Overlays(W()), online ? 1 : 0);
  Click("ButtonStart");
  EXPECT_EQ(Overlays(W()), online ? 2 : 1);
  for (LoadingAD* overlay : W().FindObjectsOfType<LoadingAD>(true)) {
    ASSERT_NE(overlay->GetTransform().Parent(), nullptr);
    EXPECT_EQ(overlay->GetTransform().Parent()->Object().Name(), "Canvas");
  }
  Wait(0.15);
  EXPECT_EQ(W().SceneName(), "Task") << "at 0.15 s";
  Wait(0.1);
  EXPECT_EQ(W().SceneName(), "Map0") << "at 0.25 s";
}

INSTANTIATE_TEST_SUITE_P(Connectivity, StoryOnlineTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Online" : "Offline"; });

// The overlay counts real time: with game time frozen it still goes after 7 s.
TEST_F(StoryTest, overlay_should_goAfterSevenSecondsOfRealTime) {
  ObjectsGL::_Internet = true;
  Open("Task");
  ASSERT_EQ(Overlays(W()), 1);
  Step(6, 0.0f, 1.0f);  // 6 s after the first frame's 0.05 s
  EXPECT_EQ(Overlays(W()), 1) << "at 6.05 s";
  Step(1, 0.0f, 0.9f);
  EXPECT_EQ(Overlays(W()), 1) << "at 6.95 s";
  Step(1, 0.0f, 0.1f);
  EXPECT_EQ(Overlays(W()), 0) << "at 7.05 s";
}

TEST_F(StoryTest, twoOverlays_should_eachCountTheirOwnTime) {
  ObjectsGL::_Internet = true;
  Open("Task");
  Step(60);  // 3 s
  LoadingAD::Show(Get("Canvas"));
  Step(1);
  ASSERT_EQ(Overlays(W()), 2);
  Wait(4.0);  // 7.05 s for the first, 4.05 s for the second
  EXPECT_EQ(Overlays(W()), 1);
  Wait(3.0);
  EXPECT_EQ(Overlays(W()), 0);
}

}  // namespace
}  // namespace flow_test
