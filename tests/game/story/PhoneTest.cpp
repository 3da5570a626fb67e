// The phone's countdown and cue per stage, its button, re-arming, and the guidance arrow.
#include <glm/geometric.hpp>

#include "StoryFixture.h"
#include "Scripts/Game/Tasks/MissionSteps.h"

namespace story_test {
namespace {

using cc::Vec3;

// What the phone's cue does in each stage: popup text, arrow goal, watcher template.
struct Cue {
  // `_TaskID` value the phone finds when its countdown ends; it also names the case in the test
  // list.
  int stage;
  // Index into the text table, not the stage number: stage 2 shows text 3 and stage 3 shows text
  // 17.
  int text;
  std::optional<Vec3> goal;
  const char* watcher;  // name of the watcher object placed, or null
};

class PhoneCueTest : public StoryTest, public ::testing::WithParamInterface<Cue> {};

TEST_P(PhoneCueTest, cue_should_comeTenSecondsAfterLoadWithTheStagesBriefingArrowAndWatcher) {
  const Cue& c = GetParam();
  ObjectsGL::_TaskID = c.stage;
  // The two waits bracket the 10 s mark: silence up to 9.9 s, then the cue must be there by 10.05
  // s. The stage was set after the fixture's first frame, so the phone has to read it later than
  // its own start.
  Wait(9.9);
  EXPECT_TRUE(Popups().empty()) << "nothing before 10 s, even standing still";
  EXPECT_EQ(Count<ArrowToTask>(), 0);
  Wait(0.15);
  EXPECT_THAT(Popups(), ::testing::ElementsAre(Popup{true, T(c.text)}));
  EXPECT_EQ(Phone()->_LastMessage, T(c.text));
  EXPECT_EQ(Phone()->_State, 1);
  // Fatal, because the next line dereferences the optional.
  ASSERT_TRUE(Phone()->ItemTask().has_value());
  EXPECT_EQ(Phone()->ItemTask()->ID, c.stage);
  if (c.goal) {
    // `Arrow()` is also null when several arrows live, so this demands exactly one.
    ASSERT_NE(Arrow(), nullptr);
    EXPECT_EQ(Arrow()->_Point, *c.goal);
    EXPECT_EQ(ObjectsGL::_ArrowToTask.Get(), &Arrow()->Object());
  } else {
    EXPECT_EQ(Count<ArrowToTask>(), 0);
  }
  cc::SceneObject* watcher = ObjectsGL::_TaskUpdate.Get();
  if (c.watcher) {
    ASSERT_NE(watcher, nullptr);
    EXPECT_EQ(watcher->Name(), c.watcher);
  } else {
    EXPECT_EQ(watcher, nullptr);
  }
  EXPECT_EQ(ObjectsGL::_TaskID, c.stage) << "a cue never changes the stage";
  // The first popup must go before the long wait, otherwise it could be mistaken for a second cue.
  // The 30 s that follow would fit three more countdowns.
  ClosePopups();
  Wait(30.0);
  EXPECT_TRUE(Popups().empty()) << "the phone fires once per arming";
}

// The entries without a goal or a watcher drive the else branches above. `Cue{2, 3, std::nullopt,
// "TaskUpdate2"}`, for example, runs as "stage2" and expects text 3, no arrow and a watcher. Case
// names must be unique, so a stage can appear only once here.
INSTANTIATE_TEST_SUITE_P(
    Stages, PhoneCueTest,
    ::testing::Values(Cue{0, 0, MissionSteps::kGoalStage0, nullptr}, Cue{1, 1, MissionSteps::kGoalStage1, "TaskUpdate1"},
                      Cue{2, 3, std::nullopt, "TaskUpdate2"}, Cue{3, 17, MissionSteps::kGoalStage3, "TaskUpdate3"},
                      Cue{4, 18, MissionSteps::kGoalStage4, nullptr}, Cue{5, 19, std::nullopt, nullptr}),
    [](const auto& info) { return "stage" + std::to_string(info.param.stage); });

TEST_F(StoryTest, stageOutsideTheChain_should_leaveThePhoneFiredWithoutAPopup) {
  // One past the last stage in the table above. The phone still moves to state 1, so an unknown
  // stage uses up the countdown.
  ObjectsGL::_TaskID = 6;
  Wait(10.1);
  EXPECT_TRUE(Popups().empty());
  EXPECT_EQ(Phone()->_State, 1);
  EXPECT_EQ(Count<ArrowToTask>(), 0);
}

TEST_F(StoryTest, phoneIcon_should_showNoMessagesBeforeTheFirstCueAndTheLastBriefingAfter) {
  EXPECT_EQ(ObjectsGL::_PhoneIco.Get()->Object().Name(), "PhoneIco") << "the HUD's phone registered itself";
  TapPhone();
  EXPECT_THAT(Popups(), ::testing::ElementsAre(Popup{true, T(13)}));
  ClosePopups();
  Wait(10.1);
  // The stage 0 cue and the tap below show the same text, so the cue's popup has to be cleared
  // first to prove that the tap opened its own.
  ClosePopups();
  TapPhone();
  EXPECT_THAT(Popups(), ::testing::ElementsAre(Popup{true, T(0)}));
  EXPECT_EQ(ObjectsGL::_TaskID, 0);
  // The one arrow is the cue's; a second would mean the tap had placed another.
  EXPECT_EQ(Count<ArrowToTask>(), 1) << "the button places no arrow";
}

TEST_F(StoryTest, rearming_should_restartTheCountdownSoOnlyTheNewStagesCueShows) {
  Wait(6.0);
  ObjectsGL::_TaskID = 1;
  MissionSteps::RearmPhone();
  // The old countdown had 4 s left. Had it kept running, its popup would appear within this wait.
  Wait(9.9);
  EXPECT_TRUE(Popups().empty()) << "6 + 9.9 s: the first countdown was restarted";
  Wait(0.15);
  EXPECT_THAT(Popups(), ::testing::ElementsAre(Popup{true, T(1)}));
  // Re-arming after it fired brings one more cue.
  ClosePopups();
  MissionSteps::RearmPhone();
  Wait(10.1);
  EXPECT_THAT(Popups(), ::testing::ElementsAre(Popup{true, T(1)}));
}

// Arrow: 3 m from the player towards the goal, looking at it, gone within 10 m (3D).
TEST_F(StoryTest, arrow_should_floatThreeMetresTowardsTheGoalAndLookAtIt) {
  // About 51 m from the player at first and 75 m after the move below, so the 10 m rule never
  // removes the arrow here. The 12 m of height makes the arrow pitch as well as turn.
  const Vec3 goal = kAway + Vec3(30.0f, 12.0f, -40.0f);
  Phone()->_ShowArrow(goal);
  Step();
  ASSERT_NE(Arrow(), nullptr);
  // Reads the player's position afresh on each call, so the same checks serve before and after the
  // move.
  const auto check = [&](const char* when) {
    const Vec3 p = player->GetTransform().Position();
    const Vec3 dir = glm::normalize(goal - p);
    cc::Transform& a = Arrow()->GetTransform();
    EXPECT_LT(glm::length(a.Position() - (p + 3.0f * dir)), 1e-3f) << when;
    // A dot product of 0.9999 allows an error of about 0.8 degrees. It says nothing about roll,
    // which is why the up axis is checked too.
    EXPECT_GT(glm::dot(a.Forward(), dir), 0.9999f) << when << ": the forward axis points at the goal";
    EXPECT_GT(a.Up().y, 0.0f) << when << ": upright";
  };
  check("at the start");
  MoveTo(kAway + Vec3(-20.0f, 0.0f, 15.0f));
  check("after the player moved");
  // The model carries no collider: it never blocks the player or catches a shot.
  EXPECT_TRUE(Arrow()->Object().GetComponentsInChildren<cc::Collider>().empty());
}

struct Reach {
  Vec3 offset;  // goal minus the player's position
  bool gone;
};
class ArrowReachTest : public StoryTest, public ::testing::WithParamInterface<Reach> {};

// The player stands at `kAway` from the fixture's set-up, so the offset is the whole distance to
// the goal. `Count` leaves out objects pending destruction.
TEST_P(ArrowReachTest, arrow_should_goInItsFirstFrameOnlyWithinTenMetresIn3D) {
  Phone()->_ShowArrow(kAway + GetParam().offset);
  Step(2);
  EXPECT_EQ(Count<ArrowToTask>(), GetParam().gone ? 0 : 1);
}

// The first row makes the limit inclusive: 6² + 8² = 10². The last has no distance on the ground
// at all, so a check that ignored height would wrongly remove that arrow.
INSTANTIATE_TEST_SUITE_P(Distances, ArrowReachTest,
                         ::testing::Values(Reach{{6.0f, 0.0f, 8.0f}, true},      // exactly 10 m
                                           Reach{{9.9f, 0.0f, 0.0f}, true},      // level, inside
                                           Reach{{9.0f, 5.0f, 0.0f}, false},     // 9 m away on the ground, 10.3 m in 3D
                                           Reach{{0.0f, 0.0f, 0.0f}, true},      // at the goal
                                           Reach{{0.0f, -10.5f, 0.0f}, false}));  // straight below, 10.5 m

TEST_F(StoryTest, arrow_should_stayGoneWhenThePlayerWalksAwayAgain) {
  const Vec3 goal = kAway + Vec3(0.0f, 0.0f, 30.0f);
  Phone()->_ShowArrow(goal);
  Step();
  MoveTo(goal + Vec3(4.0f, 0.0f, 0.0f));
  EXPECT_EQ(Count<ArrowToTask>(), 0);
  EXPECT_EQ(ObjectsGL::_ArrowToTask.Get(), nullptr) << "the destroyed arrow reads as none";
  // Back at 30 m from the goal, where an arrow that had only been hidden would show again.
  MoveTo(kAway);
  EXPECT_EQ(Count<ArrowToTask>(), 0);
}

TEST_F(StoryTest, secondShowArrow_should_leaveExactlyOneArrowAimedAtTheNewPoint) {
  // Both points lie well beyond 10 m (50 m and 60 m), so the first arrow can only vanish because
  // the second replaced it.
  const Vec3 first = kAway + Vec3(50.0f, 0.0f, 0.0f), second = kAway + Vec3(0.0f, 0.0f, -60.0f);
  Phone()->_ShowArrow(first);
  Step();
  Phone()->_ShowArrow(second);
  Step();
  ASSERT_EQ(Count<ArrowToTask>(), 1);
  EXPECT_EQ(Arrow()->_Point, second);
  EXPECT_EQ(ObjectsGL::_ArrowToTask.Get(), &Arrow()->Object());
}

}  // namespace
}  // namespace story_test
