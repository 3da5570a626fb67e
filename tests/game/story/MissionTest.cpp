// The stage chain: the stage-0 marker and the watchers of stages 1 and 2, with their saves,
// popups, re-arming and frame counts.
#include "StoryFixture.h"
#include "Scripts/Game/TaskCircle.h"
#include "Scripts/Game/Tasks/MissionSteps.h"
#include "Scripts/Game/Tasks/TaskUpdate1.h"
#include "Scripts/Game/Tasks/TaskUpdate2.h"

namespace story_test {
namespace {

using ::testing::ElementsAre;
using cc::Vec3;

class MissionTest : public StoryTest {
 protected:
  static constexpr Vec3 kMarker{11.87822f, 0.300065f, 11.31f};
  /// The stage-0 marker, started in the current stage (it may have removed itself).
  cc::Ref<TaskCircle> Marker() {
    // Held as a reference because the marker can remove itself during the step, which it does in
    // stages 2 and 5.
    const cc::Ref<TaskCircle> m(Trigger<TaskCircle>("TaskCircle", kMarker));
    Step();
    return m;
  }
  /// Places the current stage's watcher as the phone would.
  void PlaceWatcher() {
    MissionSteps::ReplaceWatcher();
    // The start pass runs no frame, so the frame counts in the tests begin at 1 with the next
    // Step.
    W().RunStartPass();
  }
  void Backpack(std::vector<std::pair<int, int>> rows) {
    // Replaces the whole content and keeps the order of the rows, which matters because the first
    // row with ID 1 decides the stage-2 goal. Rows with a count of 0 are added as given.
    ObjectsGL::_BackPack->clear();
    for (auto [id, cols] : rows) {
      ItemsClass item;
      item.ID = id;
      item.Cols = cols;
      ObjectsGL::_BackPack->push_back(item);
    }
  }
};

TEST_F(MissionTest, enteringTheMarkerInStage0_should_startStage1AtOnce) {
  Marker();
  // Lets the phone's first countdown run for 4 s before the marker is entered. If entering did not
  // re-arm it, its cue would come about 6 s later, inside the 9.8 s wait below that must stay
  // silent.
  Wait(4.0);
  MoveTo(kMarker);
  EXPECT_EQ(ObjectsGL::_TaskID, 1);
  EXPECT_EQ(SavedStage(), 1);
  EXPECT_THAT(Popups(), ElementsAre(Popup{false, T(1)}));
  ASSERT_NE(ObjectsGL::_TaskUpdate.Get(), nullptr);
  EXPECT_EQ(ObjectsGL::_TaskUpdate.Get()->Name(), "TaskUpdate1");
  EXPECT_EQ(Count<TaskUpdate1>(), 1);
  EXPECT_EQ(Phone()->_State, 0);
  EXPECT_GT(Phone()->_TimerLeft, 9.8f) << "re-armed";
  const cc::ObjectRef first = ObjectsGL::_TaskUpdate;

  // The stage-0 cue never comes: 10 s after entering, the stage-1 briefing with a fresh watcher.
  ClosePopups();
  Wait(9.8);
  EXPECT_TRUE(Popups().empty()) << "not at the first countdown's 10 s either";
  Wait(0.3);
  EXPECT_THAT(Popups(), ElementsAre(Popup{true, T(1)}));
  ASSERT_NE(Arrow(), nullptr);
  EXPECT_EQ(Arrow()->_Point, MissionSteps::kGoalStage1);
  EXPECT_FALSE(first) << "the first watcher was replaced";
  EXPECT_EQ(Count<TaskUpdate1>(), 1);
}

struct MarkerCase {
  int stage;
  const char* tag;
  // Whether the marker object still exists afterwards; it stays in stages 0 and 1 and has removed
  // itself in later ones.
  bool markerStays;
};
class MarkerStageTest : public MissionTest, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(MarkerStageTest, marker_should_doNothingOutsideStage0OrForOthers) {
  const MarkerCase& c = GetParam();
  ObjectsGL::_TaskID = c.stage;
  // The tag is set before the marker is built and entered, so the "Bots" case differs from a valid
  // stage-0 entry by the tag alone.
  player->SetTag(c.tag);
  const cc::Ref<TaskCircle> ref = Marker();
  MoveTo(kMarker);
  EXPECT_EQ(ObjectsGL::_TaskID, c.stage);
  EXPECT_EQ(SavedStage(), -1) << "nothing saved";
  EXPECT_TRUE(Popups().empty());
  EXPECT_EQ(ObjectsGL::_TaskUpdate.Get(), nullptr);
  EXPECT_EQ(bool(ref), c.markerStays);
}

INSTANTIATE_TEST_SUITE_P(Cases, MarkerStageTest,
                         ::testing::Values(MarkerCase{0, "Bots", true}, MarkerCase{1, "Player", true},
                                           MarkerCase{2, "Player", false}, MarkerCase{5, "Player", false}),
                         [](const auto& info) { return "stage" + std::to_string(info.param.stage) + info.param.tag; });

struct MoneyCase {
  int money;
  bool done;
};
class MoneyGoalTest : public MissionTest, public ::testing::WithParamInterface<MoneyCase> {};

TEST_P(MoneyGoalTest, stage1Watcher_should_endTheStageAtOneThousand) {
  ObjectsGL::_TaskID = 1;
  Wait(10.1);  // the stage-1 cue: briefing, arrow, watcher
  ClosePopups();
  // Set only after the cue has placed the watcher. With 1000 held earlier, the stage would end
  // during the wait and its popup would be closed unseen.
  ObjectsGL::_Money = GetParam().money;
  Step();
  if (!GetParam().done) {
    EXPECT_EQ(ObjectsGL::_TaskID, 1);
    EXPECT_EQ(Count<TaskUpdate1>(), 1);
    EXPECT_TRUE(Popups().empty());
    return;
  }
  EXPECT_EQ(ObjectsGL::_TaskID, 2);
  EXPECT_EQ(SavedStage(), 2);
  EXPECT_THAT(Popups(), ElementsAre(Popup{true, T(3)}));
  EXPECT_EQ(Count<TaskUpdate1>(), 0);
  EXPECT_EQ(Count<TaskUpdate2>(), 1);
  EXPECT_EQ(ObjectsGL::_TaskUpdate.Get()->Name(), "TaskUpdate2");
  EXPECT_EQ(Phone()->_State, 1) << "not re-armed";
  ClosePopups();
  // The stage-2 briefing was shown by the watcher and not by the phone's cue, so the phone's
  // stored message is still the older one.
  TapPhone();
  EXPECT_THAT(Popups(), ElementsAre(Popup{true, T(1)})) << "the phone still holds the stage-1 briefing";
}

INSTANTIATE_TEST_SUITE_P(Amounts, MoneyGoalTest,
                         ::testing::Values(MoneyCase{999, false}, MoneyCase{1000, true}, MoneyCase{25000, true}));

TEST_F(MissionTest, thousandAlreadyHeldAtTheMarker_should_reachStage2AndRepeatItsBriefingTenSecondsLater) {
  // The money is there before the marker is entered, so stage 1 lasts only until its watcher first
  // looks. Both popups are then open together, in the order they were raised.
  ObjectsGL::_Money = 1000;
  Marker();
  MoveTo(kMarker);
  EXPECT_EQ(ObjectsGL::_TaskID, 2) << "on the stage-1 watcher's first frame";
  EXPECT_THAT(Popups(), ElementsAre(Popup{false, T(1)}, Popup{true, T(3)}));
  const cc::ObjectRef first = ObjectsGL::_TaskUpdate;
  ASSERT_TRUE(first);
  EXPECT_EQ(first.Get()->Name(), "TaskUpdate2");
  ClosePopups();
  // Entering the marker re-armed the phone, and its cue briefs whatever stage is current when it
  // fires. That is stage 2 by now, hence T(3) again and a fresh watcher.
  Wait(10.1);
  EXPECT_THAT(Popups(), ElementsAre(Popup{true, T(3)}));
  EXPECT_FALSE(first) << "replaced by the cue's watcher";
  EXPECT_EQ(Count<TaskUpdate2>(), 1);
  EXPECT_EQ(Count<ArrowToTask>(), 0) << "stage 2 has no arrow";
}

struct GrenadeCase {
  std::vector<std::pair<int, int>> rows;  // backpack (ID, count)
  bool done;
};
class GrenadeGoalTest : public MissionTest, public ::testing::WithParamInterface<GrenadeCase> {};

TEST_P(GrenadeGoalTest, stage2Watcher_should_needOneF1OnItsHundredTwentiethFrame) {
  ObjectsGL::_TaskID = 2;
  Backpack(GetParam().rows);
  PlaceWatcher();
  const cc::ObjectRef watcher = ObjectsGL::_TaskUpdate;
  // Even a backpack that already meets the goal changes nothing for 119 frames; the watcher looks
  // on the 120th.
  Step(119);
  EXPECT_EQ(ObjectsGL::_TaskID, 2) << "no test before the 120th frame";
  Step(1);
  EXPECT_EQ(ObjectsGL::_TaskID, GetParam().done ? 3 : 2);
  if (!GetParam().done) {
    EXPECT_TRUE(watcher);
    return;
  }
  EXPECT_EQ(SavedStage(), 3);
  EXPECT_FALSE(watcher);
  EXPECT_EQ(Phone()->_State, 0) << "re-armed";
  EXPECT_TRUE(Popups().empty()) << "the briefing of stage 3 follows 10 s later";
  Wait(10.1);
  EXPECT_THAT(Popups(), ElementsAre(Popup{true, T(17)}));
  EXPECT_EQ(ObjectsGL::_TaskUpdate.Get()->Name(), "TaskUpdate3");
}

// An F1 is the row with ID 1. {4,3},{1,1} passes because that row need not come first, while
// {0,1},{1,0} fails because its count is 0.
INSTANTIATE_TEST_SUITE_P(Backpacks, GrenadeGoalTest,
                         ::testing::Values(GrenadeCase{{}, false}, GrenadeCase{{{0, 1}, {1, 0}}, false},
                                           GrenadeCase{{{4, 3}, {1, 1}}, true}, GrenadeCase{{{1, 2}}, true},
                                           GrenadeCase{{{1, 0}, {1, 5}}, false}),  // the first ID-1 row counts
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(MissionTest, grenadeHeldOnlyBetweenTwoTests_should_beMissed) {
  ObjectsGL::_TaskID = 2;
  Phone()->_State = 1;  // its cue would place a fresh watcher with a fresh count
  PlaceWatcher();
  Step(10);
  // Held from frame 11 to 110 and gone from 111, so the test on frame 120 finds a count of 0. The
  // next 20 steps end at frame 130.
  Backpack({{1, 1}});
  Step(100);
  Backpack({{1, 0}});
  Step(20);
  EXPECT_EQ(ObjectsGL::_TaskID, 2);
  Backpack({{1, 1}});
  // 130 frames have run, so 109 more reach frame 239 and the single step after that is the 240th,
  // the second test.
  Step(109);
  EXPECT_EQ(ObjectsGL::_TaskID, 2);
  Step(1);
  EXPECT_EQ(ObjectsGL::_TaskID, 3) << "on the 240th frame";
}

}  // namespace
}  // namespace story_test
