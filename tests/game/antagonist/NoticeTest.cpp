// How the antagonist notices the player: closeness within 4 m without sight, a line of sight of at
// most 30 m and 70 degrees off its facing that a wall blocks, the catch within 3 m of a seen player,
// and a player in a car, caught already or dead by life points who is never noticed.
#include "DrovnaFixture.h"

namespace antagonist_test {
namespace {

class NoticeTest : public DrovnaTest {
 protected:
  /// The player at the origin, a far patrol point (so the goal is never reached here) and the
  /// antagonist at `at` facing +Z, run through its first travel frame.
  void Meet(Vec3 at) {
    BuildPlayer();
    AddPatrolPoint({0.0f, 0.0f, -80.0f});
    AddDrovna(at);
    StartTravel();
  }
  void ExpectUnnoticed() {
    EXPECT_EQ(drovna->_SeePlayerTimer, 0.0f);
    EXPECT_EQ(drovna->_State, 2);
    EXPECT_EQ(Music(), 0);
  }
};

TEST_F(NoticeTest, playerCloseBehind_should_beChasedWithoutSightAndNeverCaught) {
  Meet(Facing(2.5f, 180.0f));  // within the catch distance, but behind it
  EXPECT_FLOAT_EQ(drovna->_SeePlayerTimer, Drovna::kCloseChase - kDt);
  EXPECT_EQ(drovna->_State, 1);  // heads for the player next frame
  EXPECT_EQ(drovna->_PositionGo, PlayerPosition());
  EXPECT_EQ(Music(), 0);
  EXPECT_FALSE(ObjectsGL::_PlayerDead);
  Step(40);
  EXPECT_FALSE(ObjectsGL::_PlayerDead);
  EXPECT_EQ(CountCameraDead(), 0);
  EXPECT_GT(drovna->_SeePlayerTimer, 0.0f);  // renewed while the player stays close
}

struct CatchCase {
  const char* name;
  float distance;
  bool caught;
};

class CatchTest : public NoticeTest, public ::testing::WithParamInterface<CatchCase> {};

TEST_P(CatchTest, playerSeenWithinThreeMetres_should_beCaughtAndFartherChasedWithMusic) {
  const CatchCase c = GetParam();
  Meet(Facing(c.distance, 0.0f));
  if (c.caught) {
    EXPECT_TRUE(ObjectsGL::_PlayerDead);
    EXPECT_EQ(drovna->_State, 3);
    EXPECT_EQ(drovna->_TimerState3, Drovna::kAttackTime);
    EXPECT_EQ(drovna->_SeePlayerTimer, 0.0f);
    EXPECT_EQ(Music(), 0);
    auto cameras = world.FindObjectsOfType<CameraDead>(true);
    ASSERT_EQ(cameras.size(), 1u);
    EXPECT_EQ(cameras[0]->_DeadCameraPos, marker->GetTransform().Position());
    EXPECT_EQ(ObjectsGL::_Lifes, 100);  // the antagonist never takes life points
  } else {
    EXPECT_FALSE(ObjectsGL::_PlayerDead);
    EXPECT_EQ(drovna->_SeePlayerTimer, Drovna::kSightChase);
    EXPECT_EQ(Music(), 1);
    EXPECT_EQ(CountCameraDead(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Drovna, CatchTest,
                         ::testing::Values(CatchCase{"atThree", 3.0f, true}, CatchCase{"atOne", 1.0f, true},
                                           CatchCase{"atThreePointZeroOne", 3.01f, false}),
                         [](const ::testing::TestParamInfo<CatchCase>& i) { return std::string(i.param.name); });

struct SightCase {
  const char* name;
  float distance;
  float degrees;
  bool seen;
};

class SightTest : public NoticeTest, public ::testing::WithParamInterface<SightCase> {};

TEST_P(SightTest, lineOfSight_should_reachThirtyMetresAndSeventyDegrees) {
  const SightCase c = GetParam();
  Meet(Facing(c.distance, c.degrees));
  EXPECT_EQ(drovna->_SeePlayerTimer, c.seen ? Drovna::kSightChase : 0.0f) << "angle " << drovna->_Angle;
  EXPECT_EQ(Music(), c.seen ? 1 : 0);
  EXPECT_EQ(drovna->_HeadPlayer.Get(), fps->CameraObject());
  EXPECT_FALSE(ObjectsGL::_PlayerDead);
}

INSTANTIATE_TEST_SUITE_P(Drovna, SightTest,
                         ::testing::Values(SightCase{"ahead", 10.0f, 0.0f, true}, SightCase{"at70left", 10.0f, 70.0f, true},
                                           SightCase{"at70right", 10.0f, -70.0f, true},
                                           SightCase{"at70point1", 10.0f, 70.1f, false},
                                           SightCase{"behind", 10.0f, 180.0f, false},
                                           SightCase{"within30", 29.5f, 0.0f, true},
                                           SightCase{"beyond30", 30.45f, 0.0f, false},
                                           SightCase{"farBeyond", 60.0f, 0.0f, false}),
                         [](const ::testing::TestParamInfo<SightCase>& i) { return std::string(i.param.name); });

TEST_F(NoticeTest, angle_should_beMeasuredFromItsFacing) {
  Meet(Facing(10.0f, 70.0f));
  EXPECT_NEAR(drovna->_Angle, 70.0f, 1e-3f);
  EXPECT_LE(drovna->_Angle, Drovna::kFieldOfView);
  EXPECT_NEAR(glm::length(drovna->_DirectionNormalize), 1.0f, 1e-6f);
  EXPECT_NEAR(glm::length(drovna->_Direction), 10.0f, 1e-4f);
}

class WallTest : public NoticeTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WallTest, wallBetween_should_blockSightUnlessItIgnoresRays) {
  const bool ignored = GetParam();
  BuildPlayer();
  cc::SceneObject& wall = world.CreateObject("Wall");
  wall.GetTransform().SetPosition(feet + Vec3(0.0f, 1.5f, -5.0f));
  wall.AddComponent<cc::BoxCollider>()->size = {4.0f, 3.0f, 0.3f};
  if (ignored) wall.SetLayer(cc::Layers::IgnoreRaycast);
  AddPatrolPoint({0.0f, 0.0f, -80.0f});
  AddDrovna(Facing(10.0f, 0.0f));
  StartTravel();
  EXPECT_EQ(Music(), ignored ? 1 : 0);
  EXPECT_EQ(drovna->_SeePlayerTimer, ignored ? Drovna::kSightChase : 0.0f);
  if (!ignored) {
    ASSERT_NE(drovna->hit.collider, nullptr);
    EXPECT_EQ(drovna->hit.Object(), &wall);
  }
}

INSTANTIATE_TEST_SUITE_P(Drovna, WallTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "ignoresRays" : "plain"; });

// In a car, caught already, or dead by life points with the player's own death camera running:
// never chased, seen or caught, so there is never a second death camera.
struct AbsentCase {
  const char* name;
  bool hide, dead;
  int lifes;
  int cameras;  // death cameras the player controller makes by itself
};

class AbsentPlayerTest : public NoticeTest, public ::testing::WithParamInterface<AbsentCase> {};

TEST_P(AbsentPlayerTest, player_should_neverBeNoticedOrCaught) {
  const AbsentCase c = GetParam();
  BuildPlayer();
  ObjectsGL::_PlayerHide = c.hide;
  ObjectsGL::_PlayerDead = c.dead;
  ObjectsGL::_Lifes = c.lifes;
  AddPatrolPoint({0.0f, 0.0f, -80.0f});
  AddDrovna(Facing(2.0f, 0.0f));  // close, in plain sight, within the catch distance
  StartTravel();
  for (int i = 0; i < 30; ++i) {
    ExpectUnnoticed();
    Step();
  }
  EXPECT_EQ(CountCameraDead(), c.cameras);
  EXPECT_EQ(ObjectsGL::_PlayerDead, c.dead);
  EXPECT_EQ(ObjectsGL::_Lifes, c.lifes);
}

INSTANTIATE_TEST_SUITE_P(Drovna, AbsentPlayerTest,
                         ::testing::Values(AbsentCase{"inACar", true, false, 100, 0}, AbsentCase{"caught", false, true, 100, 0},
                                           AbsentCase{"deadByLifePoints", false, false, 0, 1}),
                         [](const ::testing::TestParamInfo<AbsentCase>& i) { return std::string(i.param.name); });

TEST_F(NoticeTest, music_should_beOneAtATimeAndStartAgainOnceItHasRemovedItself) {
  Meet(Facing(10.0f, 0.0f));
  std::vector<cc::ObjectId> started{drovna->_MusicSee.Id()};
  for (int i = 0; i < 200; ++i) {  // about three seconds of steady sightings
    Step();
    EXPECT_LE(Music(), 1);
    if (drovna->_MusicSee.Id() != started.back()) started.push_back(drovna->_MusicSee.Id());
  }
  // The stand-in plays for one second, so a steady sighting restarts it about every second.
  EXPECT_GE(started.size(), 3u);
  EXPECT_LE(started.size(), 4u);
}

TEST_F(NoticeTest, chaseTimer_should_runDownInTravelFramesOnlyAndFollowThePlayer) {
  Meet(Facing(10.0f, 0.0f));
  ASSERT_EQ(drovna->_SeePlayerTimer, Drovna::kSightChase);
  // The player steps out of sight: the chase goes on, the goal following it every other frame.
  cc::SceneObject& wall = world.CreateObject("Wall");
  wall.GetTransform().SetPosition(feet + Vec3(0.0f, 1.5f, -5.0f));
  wall.AddComponent<cc::BoxCollider>()->size = {4.0f, 3.0f, 0.3f};
  std::vector<int> states;
  for (int i = 0; i < 8; ++i) {
    Step();
    states.push_back(drovna->_State);
  }
  EXPECT_EQ(states, (std::vector<int>{1, 2, 1, 2, 1, 2, 1, 2}));
  EXPECT_FLOAT_EQ(drovna->_SeePlayerTimer, Drovna::kSightChase - 4 * kDt);
  EXPECT_EQ(drovna->_PositionGo, PlayerPosition());
  // 4 s of travel frames at every other frame: about 8 s until the chase ends.
  int frames = 8;
  while (drovna->_SeePlayerTimer > 0.0f && frames < 2000) {
    Step();
    ++frames;
  }
  EXPECT_NEAR(float(frames) * kDt, 2.0f * Drovna::kSightChase, 4 * kDt);
}

}  // namespace
}  // namespace antagonist_test
