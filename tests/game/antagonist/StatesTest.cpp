// The antagonist's state table: the attack after a catch, waiting for revival and the teleport,
// the stuck rule, arrival, the commands, patrol points that are destroyed, a scene without a
// player, and the animation parameters it switches.
#include "DrovnaFixture.h"
#include "engine/animation/ProceduralFigureAnimator.h"
#include "Scripts/Bots/DrovnaSounds.h"

namespace antagonist_test {
namespace {

class StatesTest : public DrovnaTest {
 protected:
  /// The antagonist 20 m south of the player, facing away from it, so it never notices the player.
  void Alone() {
    BuildPlayer();
    AddPatrolPoint({40.0f, 0.0f, -80.0f});
    AddDrovna({0.0f, feet.y, -20.0f}, 180.0f);
    StartTravel();
  }
  /// Feet of the antagonist are never on the origin here, so a goal 1.4 m east is exact.
  Vec3 Here() const { return DrovnaPosition(); }
};

TEST_F(StatesTest, catch_should_attackInPlaceForTwoSecondsThenWaitThenTeleport) {
  BuildPlayer();
  const Vec3 a{30.0f, 0.0f, 30.0f}, b{-30.0f, 0.0f, 30.0f};
  AddPatrolPoint(a);
  AddPatrolPoint(b);
  AddDrovna(Facing(2.0f, 0.0f));
  StartTravel();
  ASSERT_EQ(drovna->_State, 3);
  const Vec3 caughtAt = Here();
  // 2 s of frame time at 1/64 s are 128 frames of attack; the next frame moves on to waiting.
  Step(128);
  EXPECT_EQ(drovna->_State, 3);
  EXPECT_EQ(drovna->AnimT2, "attack");
  EXPECT_TRUE(animator->GetBool("attack"));
  EXPECT_FALSE(animator->GetBool("walk"));
  EXPECT_EQ(Here(), caughtAt);
  Step();
  EXPECT_EQ(drovna->_State, 4);
  Step(200);
  EXPECT_EQ(drovna->_State, 4);
  EXPECT_EQ(Here(), caughtAt);
  EXPECT_EQ(CountCameraDead(), 0);  // the death camera has handed over to the panel
  EXPECT_EQ(int(world.FindAllByName("PanelDead").size()), 1);
  // Revived: it reappears at a patrol point and starts over.
  ObjectsGL::_PlayerDead = false;
  Step();
  EXPECT_EQ(drovna->_State, 0);
  const Vec3 p = Here();
  EXPECT_TRUE(cc::Distance(p, a) < 1e-4f || cc::Distance(p, b) < 1e-4f) << p.x << ", " << p.z;
  Step();
  EXPECT_EQ(drovna->_State, 1);
}

TEST_F(StatesTest, stuck_should_dropTheGoalAfterSixSecondsOfTravelFramesWithoutMoving) {
  Alone();
  Command({0.0f, feet.y, -60.0f});
  int travelFrames = 0;
  while (travelFrames < 1000) {
    ASSERT_EQ(drovna->_State, 2);
    Step();
    ++travelFrames;
    if (drovna->_State != 2) break;
  }
  // 384 frames of 1/64 s make exactly 6 s, which is not yet more than 6.
  EXPECT_EQ(travelFrames, 385);
  EXPECT_EQ(drovna->_State, 0);
  EXPECT_GT(drovna->_TimerZastryali, Drovna::kStuckAfter);
  // Any movement resets the clock.
  Command({0.0f, feet.y, -60.0f});
  drovna->GetTransform().SetPosition(Here() + Vec3(0.1f, 0.0f, 0.0f));
  Step();
  EXPECT_EQ(drovna->_TimerZastryali, 0.0f);
  EXPECT_EQ(drovna->_State, 2);
}

TEST_F(StatesTest, stuckDuringAChase_should_overwriteTheStateTheSightingSet) {
  BuildPlayer();
  AddPatrolPoint({0.0f, 0.0f, -80.0f});
  AddDrovna(Facing(10.0f, 0.0f));
  StartTravel();
  ASSERT_EQ(drovna->_SeePlayerTimer, Drovna::kSightChase);
  int travelFrames = 1;
  for (int i = 0; i < 2000; ++i) {
    const bool travel = drovna->_State == 2;
    Step();
    if (!travel) continue;
    ++travelFrames;
    EXPECT_EQ(drovna->_SeePlayerTimer, Drovna::kSightChase);  // seen in every travel frame
    if (drovna->_TimerZastryali > Drovna::kStuckAfter) {
      EXPECT_EQ(drovna->_State, 0);
      break;
    }
    ASSERT_EQ(drovna->_State, 1);
  }
  EXPECT_EQ(travelFrames, 1 + 385);
}

struct ArrivalCase {
  const char* name;
  float offset;
  int state;
};

class ArrivalTest : public StatesTest, public ::testing::WithParamInterface<ArrivalCase> {};

TEST_P(ArrivalTest, goalWithinOnePointFourMetres_should_beReached) {
  const ArrivalCase c = GetParam();
  Alone();
  Command(Here() + Vec3(c.offset, 0.0f, 0.0f));
  Step();
  EXPECT_EQ(drovna->_State, c.state);
}

INSTANTIATE_TEST_SUITE_P(Drovna, ArrivalTest,
                         ::testing::Values(ArrivalCase{"atOnePointFour", 1.4f, 0}, ArrivalCase{"atOnePointFourOne", 1.41f, 2}),
                         [](const ::testing::TestParamInfo<ArrivalCase>& i) { return std::string(i.param.name); });

TEST_F(StatesTest, arrival_should_pickAPatrolPointThatMayBeTheSameOne) {
  BuildPlayer();
  const Vec3 only{0.0f, feet.y, -21.0f};
  AddPatrolPoint(only);
  AddDrovna({0.0f, feet.y, -20.0f}, 180.0f);
  for (int i = 0; i < 9; ++i) {
    Step();
    EXPECT_EQ(drovna->_PositionGo, only);
  }
  EXPECT_EQ(drovna->_State, 0);  // arrived again and again: 0, 1, 2 and round
}

TEST_F(StatesTest, commands_should_beConsumedInOneFrame) {
  Alone();
  const Vec3 goal{12.0f, feet.y, -30.0f};
  Command(goal);
  EXPECT_EQ(drovna->_StatePublic, 0);
  EXPECT_EQ(drovna->_State, 2);
  EXPECT_EQ(drovna->_PositionGo, goal);
  EXPECT_EQ(drovna->_Vector3Public, goal);
  EXPECT_EQ(drovna->GetComponent<cc::NavMeshAgent>()->destination(), goal);

  drovna->_StatePublic = 5;
  Step();
  EXPECT_EQ(drovna->_StatePublic, 0);
  EXPECT_EQ(drovna->_State, 2);
  EXPECT_EQ(drovna->_PositionGo, PlayerPosition());

  drovna->_StatePublic = 9;  // no such state: it stands by
  Step(5);
  EXPECT_EQ(drovna->_State, 9);
  EXPECT_EQ(drovna->_StatePublic, 0);
}

TEST_F(StatesTest, destroyedPatrolPoints_should_beSkippedAndNoneLeftKeepsTheGoal) {
  BuildPlayer();
  cc::SceneObject* keep = AddPatrolPoint({30.0f, 0.0f, 30.0f});
  cc::SceneObject* gone1 = AddPatrolPoint({-30.0f, 0.0f, 30.0f});
  cc::SceneObject* gone2 = AddPatrolPoint({-30.0f, 0.0f, -30.0f});
  AddDrovna({0.0f, feet.y, -20.0f}, 180.0f);
  Step();
  ASSERT_EQ(drovna->_Spawn.size(), 3u);
  cc::Destroy(gone1);
  cc::Destroy(gone2);  // pedestrians wear the same tag and die
  Step();
  for (int i = 0; i < 20; ++i) {
    drovna->_State = 0;
    drovna->_PositionGo = Vec3(999.0f);  // a pick that lands on a destroyed entry would leave this
    Step();
    EXPECT_EQ(drovna->_PositionGo, keep->GetTransform().Position());
  }
  cc::Destroy(keep);
  Step();
  const Vec3 goal = drovna->_PositionGo;
  drovna->_State = 0;
  Step();
  EXPECT_EQ(drovna->_PositionGo, goal);
  EXPECT_EQ(drovna->_State, 1);
  // Revival with no patrol point left: no teleport, it starts over where it stands.
  const Vec3 here = Here();
  drovna->_State = 4;
  Step();
  EXPECT_EQ(drovna->_State, 0);
  EXPECT_EQ(Here(), here);
}

TEST_F(StatesTest, withoutPlayer_should_patrolAndIgnoreCommandFive) {
  AddPatrolPoint({10.0f, 0.0f, 10.0f});
  AddPatrolPoint({-10.0f, 0.0f, 10.0f});
  AddDrovna({0.0f, 0.0f, 0.0f});
  Step(3);
  EXPECT_EQ(drovna->_Player.Get(), nullptr);
  EXPECT_EQ(drovna->_State, 2);
  const Vec3 goal = drovna->_PositionGo;
  drovna->_StatePublic = 5;
  Step(2);
  EXPECT_EQ(drovna->_PositionGo, goal);
  Step(600);  // stuck without a navmesh: goals are dropped and picked again
  EXPECT_EQ(drovna->_HeadPlayer.Get(), nullptr);
  EXPECT_EQ(CountCameraDead(), 0);
}

TEST_F(StatesTest, playerWithoutCamera_should_beChasedWhenCloseButNeverSeen) {
  BuildPlayer();
  fps->_cameraR.Reset();
  AddPatrolPoint({0.0f, 0.0f, -80.0f});
  AddDrovna(Facing(10.0f, 0.0f));
  StartTravel();
  EXPECT_EQ(drovna->_SeePlayerTimer, 0.0f);
  EXPECT_EQ(Music(), 0);
  drovna->GetTransform().SetPosition(Facing(2.0f, 0.0f));
  Step(2);
  EXPECT_GT(drovna->_SeePlayerTimer, 0.0f);
  EXPECT_FALSE(ObjectsGL::_PlayerDead);  // a catch needs sight
}

TEST_F(StatesTest, setAnimate_should_switchOneParameterOnAndNeverIdle) {
  BuildPlayer();
  AddPatrolPoint({0.0f, 0.0f, -80.0f});
  EXPECT_EQ(AddDrovna({0.0f, feet.y, -20.0f}, 180.0f)->AnimT2, "");
  animator->SetBool("idle", true);  // as a model might start
  StartTravel();
  EXPECT_EQ(drovna->AnimT2, "walk");  // moved since the zero starting point
  EXPECT_EQ(animator->TrueParameters(), (std::vector<std::string>{"walk"}));
  // Caught: attack alone; waiting and starting over never switch idle on.
  drovna->GetTransform().SetPositionAndRotation(Facing(2.0f, 0.0f), cc::IdentityQuat());
  Step();
  ASSERT_TRUE(ObjectsGL::_PlayerDead);
  Step(400);
  EXPECT_EQ(animator->TrueParameters(), (std::vector<std::string>{"attack"}));
  ObjectsGL::_PlayerDead = false;
  Step(200);
  EXPECT_FALSE(animator->GetBool("idle"));
  EXPECT_NE(drovna->AnimT2, "idle");
}

TEST_F(StatesTest, kick_should_beCreatedByTheHandlerAndByEveryLungeOfTheAttack) {
  cc::SceneObject& model = world.CreateObject("Model");
  auto* controller = model.AddComponent<cc::Animator>();
  auto* sounds = model.AddComponent<DrovnaSounds>();
  auto* figure = model.AddComponent<cc::ProceduralFigureAnimator>();
  figure->attackEvent = "_SoundKick";
  figure->attackRate = 1.5f;
  sounds->_SoundKick();
  EXPECT_EQ(Count("Kick"), 1);
  Step();
  controller->SetBool("attack", true);
  Wait(2.0f);  // lunges at their height every 2/3 s
  EXPECT_EQ(Count("Kick"), 1 + 3);
  controller->SetBool("attack", false);
  Wait(2.0f);
  EXPECT_EQ(Count("Kick"), 1 + 3);
}

}  // namespace
}  // namespace antagonist_test
