// People on foot: wandering, the police's and gangsters' engagement and shots, dying and the money
// drop, removal by distance, forced default states, and what happens without a target or registry.
#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/core/Time.h"
#include "PeopleFixture.h"
#include "Scripts/Objects/MoneyObject.h"

namespace people_test {
namespace {

using cc::Vec3;

cc::NavMeshAgent& Agent(People* p) { return *p->GetComponent<cc::NavMeshAgent>(); }
cc::Animator& Anim(People* p) { return *p->GetComponent<cc::Animator>(); }
Vec3 Pos(People* p) { return p->GetTransform().Position(); }
float Flat(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

TEST_F(PeopleTest, ordinaryPedestrianShot_should_keepWanderingFasterAndNeverShootBack) {
  Waypoint({20.0f, 0.0f, 0.0f});
  People* p = Spawn("Peoples/People0", {0.0f, 0.0f, 0.0f}, true);
  PlacePlayer({0.0f, 0.0f, 6.0f});
  Step();
  p->_ShootingForMe = player;  // what a gun hit does
  Wait(3.0f);
  EXPECT_EQ(Agent(p).speed, 4.0f);
  EXPECT_EQ(p->_State, 0);
  EXPECT_EQ(p->AnimT2, "walk");
  EXPECT_GT(Pos(p).x, 9.0f) << "walks on towards its waypoint at 4 m/s";
  EXPECT_EQ(Count("SoundShoot"), 0);
  EXPECT_EQ(ObjectsGL::_Lifes, 100);
}

// Police notice a shooting player at 40 m and not beyond; they never notice one who is not shooting.
TEST_F(PeopleTest, police_should_engageAShootingPlayerWithin40Metres) {
  struct Case {
    float distance;
    bool shooting;
    bool engages;
  };
  for (const Case c : {Case{40.0f, true, true}, Case{40.1f, true, false}, Case{10.0f, false, false}}) {
    SCOPED_TRACE(::testing::Message() << c.distance << " m, shooting " << c.shooting);
    People* police = SpawnStill("Peoples/Police", PlayerPosition() + Vec3(c.distance, 0.0f, 0.0f));
    fps->_StateShooting = c.shooting;
    Step();
    EXPECT_EQ(police->_State == 3, c.engages);
    EXPECT_EQ(police->_ShootingForMe.Get() == player, c.engages);
    cc::Destroy(&police->Object());
    Step();
  }
}

TEST_F(PeopleTest, engagingPolice_should_chaseFromAfarThenStandTurnAndFire) {
  ObjectsGL::_Lifes = 1000;  // alive throughout: a dead player is no target
  PlacePlayer({0.0f, 0.0f, 0.0f});
  People* police = Spawn("Peoples/Police", {0.0f, 0.0f, 25.0f});
  police->GetTransform().SetEulerAngles({0.0f, 0.0f, 0.0f});  // facing away from the player
  Step();
  police->_ShootingForMe = player;
  Wait(1.0f);
  EXPECT_EQ(police->_State, 3);
  EXPECT_EQ(police->AnimT2, "walk");
  EXPECT_LT(Pos(police).z, 24.0f) << "walks towards the player";
  Wait(6.0f);
  const float stoppedAt = Flat(Pos(police), PlayerPosition());
  EXPECT_LT(stoppedAt, 15.0f);
  EXPECT_GT(stoppedAt, 13.0f);
  EXPECT_EQ(police->AnimT2, "shoot");
  EXPECT_TRUE(Agent(police).isStopped);
  const Vec3 standing = Pos(police);
  Wait(1.0f);
  EXPECT_LT(Flat(Pos(police), standing), 0.01f) << "stands still while shooting";
  const Vec3 toPlayer = cc::Normalized(PlayerPosition() - Pos(police));
  EXPECT_GT(glm::dot(police->GetTransform().Forward(), Vec3(toPlayer.x, 0.0f, toPlayer.z)), 0.99f) << "faces the player";
  EXPECT_GT(Count("SoundShoot"), 0);
  EXPECT_EQ(Count("SoundShoot"), Count("MuzzleFlash")) << "every shot is heard and seen";
}

// Shots come once a second, the first when the time since start reaches 2 s; three hits cost 102.
TEST_F(PeopleTest, shots_should_comeOnceASecondFromTwoSecondsAndCost34Each) {
  ObjectsGL::_Lifes = 200;
  PlacePlayer({0.0f, 0.0f, 0.0f});
  People* police = SpawnStill("Peoples/Police", {0.0f, 0.0f, 8.0f});
  police->_ShootingForMe = player;
  float first = -1.0f;
  while (cc::Time::time < 4.5f) {
    Step();
    if (first < 0.0f && Count("SoundShoot") == 1) first = cc::Time::time;
  }
  EXPECT_GE(first, 2.0f - 1e-4f);
  EXPECT_LT(first, 2.0f + kDt + 1e-4f);
  EXPECT_EQ(Count("SoundShoot"), 3);  // at 2, 3 and 4 s
  EXPECT_EQ(ObjectsGL::_Lifes, 200 - 102);
  EXPECT_EQ(Count("FXshoot"), 0) << "a hit on the player leaves no puff in front of the eyes";
}

TEST_F(PeopleTest, shotBlockedByAWall_should_costNothing) {
  PlacePlayer({0.0f, 0.0f, 0.0f});
  cc::SceneObject& wall = world.CreateObject("Wall");
  wall.GetTransform().SetPosition({0.0f, 0.0f, 4.0f});
  auto* box = wall.AddComponent<cc::BoxCollider>();
  box->size = {4.0f, 4.0f, 0.3f};
  box->center = {0.0f, 2.0f, 0.0f};
  People* police = SpawnStill("Peoples/Police", {0.0f, 0.0f, 8.0f});
  police->_ShootingForMe = player;
  Wait(3.5f);
  EXPECT_EQ(Count("SoundShoot"), 2);
  EXPECT_EQ(ObjectsGL::_Lifes, 100);
  // Each miss leaves its puff on the police side of the wall, off the surface.
  const std::vector<cc::SceneObject*> puffs = world.FindAllByName("FXshoot", true);
  ASSERT_EQ(puffs.size(), 2u);
  for (const cc::SceneObject* puff : puffs) {
    EXPECT_NEAR(puff->GetTransform().Position().z, 4.15f + 0.3f, 0.05f);
  }
}

// A person killed leaves the live list in that frame, plays "death" from the next, sinks 1/14 m/s
// and after 5 s leaves one money pick-up of 3 to 9, even when the player has walked far away.
TEST_F(PeopleTest, killedPerson_should_leaveTheListAtOnceSinkAndDropMoneyOnceAfterFiveSeconds) {
  Waypoint({20.0f, 0.0f, 0.0f});
  People* p = Spawn("Peoples/People0", {0.0f, 0.0f, 0.0f}, true);
  PlacePlayer({0.0f, 0.0f, 5.0f});
  Wait(0.5f);
  p->_Lifes -= 102;
  Step();
  EXPECT_TRUE(registry->_Peoples.empty());
  EXPECT_TRUE(p->_Death);
  EXPECT_FALSE(Agent(p).Enabled());
  EXPECT_EQ(p->AnimT2, "walk");
  const float y0 = Pos(p).y;
  Step();
  EXPECT_TRUE(Anim(p).GetBool("death"));
  EXPECT_FALSE(Anim(p).GetBool("walk"));
  PlacePlayer({0.0f, 0.0f, 100.0f});  // dying is never cut short by distance
  Wait(2.0f);
  EXPECT_NEAR(Pos(p).y, y0 - (2.0f + kDt) / 14.0f, 1e-3f);
  EXPECT_EQ(Count("Money"), 0);
  const cc::ObjectRef body(&p->Object());
  Wait(2.5f);
  PlacePlayer({0.0f, 0.0f, 5.0f});  // back, before the pick-up would be lost at 60 m
  Wait(0.6f);
  EXPECT_FALSE(body);
  ASSERT_EQ(Count("Money"), 1);
  cc::SceneObject* money = world.FindByName("Money", true);
  const int cols = money->GetComponent<MoneyObject>()->Cols;
  EXPECT_GE(cols, 3);
  EXPECT_LE(cols, 9);
}

TEST_F(PeopleTest, moneyDrops_should_coverThreeToNine) {
  int seen[10] = {};
  for (int i = 0; i < 60; ++i) {
    People* p = SpawnStill("Peoples/People0", {float(i % 10), 0.0f, 0.0f});
    p->_Lifes = 0;
    p->_Death_Timer = 0.01f;
  }
  Step(3);
  for (MoneyObject* m : world.FindObjectsOfType<MoneyObject>(true)) ++seen[std::clamp(m->Cols, 0, 9)];
  for (int v = 0; v < 3; ++v) EXPECT_EQ(seen[v], 0);
  for (int v = 3; v <= 9; ++v) EXPECT_GT(seen[v], 0) << v;
}

// Removal by distance: at 60 m the person goes (and off the list), at 59.9 m it stays; a gangster
// and a person marked to stay are exempt.
TEST_F(PeopleTest, distantPerson_should_goAt60MetresUnlessExempt) {
  struct Case {
    const char* path;
    float distance;
    bool dontDestroy;
    bool removed;
  };
  for (const Case c : {Case{"Peoples/People0", 60.0f, false, true}, Case{"Peoples/People0", 59.9f, false, false},
                       Case{"Peoples/People0", 80.0f, true, false}, Case{"Peoples/PeopleGangster", 80.0f, false, false}}) {
    SCOPED_TRACE(::testing::Message() << c.path << " at " << c.distance);
    People* p = SpawnStill(c.path, PlayerPosition() + Vec3(0.0f, 0.0f, c.distance));
    p->_SpawnPeoplesController = registry;
    registry->_AddPeoples(&p->Object());
    p->_DontDestory = c.dontDestroy;
    const cc::ObjectRef ref(&p->Object());
    Step(2);
    EXPECT_EQ(!ref, c.removed);
    EXPECT_EQ(registry->_Peoples.empty(), c.removed);
    if (ref) cc::Destroy(ref.Get());
    registry->_Peoples.clear();
    Step();
  }
}

TEST_F(PeopleTest, gangster_should_targetThePlayerAtStartUnlessGivenADefaultState) {
  People* hunting = SpawnStill("Peoples/PeopleGangster", {5.0f, 0.0f, 20.0f});
  People* waiting = SpawnStill("Peoples/PeopleGangster", {-5.0f, 0.0f, 20.0f});
  waiting->_DefaultState = 2;
  Step(2);
  EXPECT_EQ(hunting->_ShootingForMe.Get(), player);
  EXPECT_TRUE(hunting->_DontDestory);
  EXPECT_EQ(hunting->_State, 3);
  EXPECT_FALSE(waiting->_ShootingForMe);
  EXPECT_FALSE(waiting->_DontDestory);
  EXPECT_EQ(waiting->_State, 2);
  EXPECT_EQ(waiting->AnimT2, "idle");
  // A target clears the default state for good.
  waiting->_ShootingForMe = player;
  Step();
  EXPECT_EQ(waiting->_State, 3);
  EXPECT_EQ(waiting->_DefaultState, 0);
}

TEST_F(PeopleTest, setAnimateWithTheActiveName_should_changeNoParameter) {
  Waypoint({30.0f, 0.0f, 0.0f});
  People* p = Spawn("Peoples/People0", {0.0f, 0.0f, 0.0f}, true);
  Step();
  ASSERT_EQ(p->AnimT2, "walk");
  Anim(p).SetBool("idle", true);  // a stray parameter: only a change of animation clears it
  Step(5);
  EXPECT_TRUE(Anim(p).GetBool("walk"));
  EXPECT_TRUE(Anim(p).GetBool("idle"));
  p->_State = 2;
  Step();
  EXPECT_EQ(Anim(p).TrueParameters(), std::vector<std::string>{"idle"});
}

// `_DefaultState` 1 forces the pause every frame: idle in place even after its timer ran out.
TEST_F(PeopleTest, defaultStateOne_should_keepThePersonIdleInPlace) {
  Waypoint({30.0f, 0.0f, 0.0f});
  cc::SceneObject* o = cc::Content::Instantiate(world, "Peoples/People0", Vec3(0.0f, 0.0f, 0.0f));
  People* p = o->GetComponent<People>();
  p->_SpawnPeoplesController = registry;
  p->_DefaultState = 1;
  p->_State1_Timer = 0.5f;
  p->_PointGo = {30.0f, 0.0f, 0.0f};  // where the end of each pause sends it, for one frame
  Step(2);
  const Vec3 start = Pos(p);
  Wait(2.0f);
  EXPECT_EQ(p->_DefaultState, 1);
  EXPECT_EQ(p->AnimT2, "idle");
  EXPECT_LT(p->_State1_Timer, 0.0f);
  EXPECT_LT(Flat(Pos(p), start), 0.01f);
}

// The pause ends with the destination set again, and the agent stopped by the pause walks on.
TEST_F(PeopleTest, pauseRunningOut_should_setThePersonWalkingAgain) {
  Waypoint({30.0f, 0.0f, 0.0f});
  People* p = Spawn("Peoples/People0", {0.0f, 0.0f, 0.0f}, true);
  Step(2);
  p->_State = 1;
  p->_State1_Timer = 0.5f;
  Wait(0.25f);
  EXPECT_TRUE(Agent(p).isStopped);
  const Vec3 paused = Pos(p);
  Wait(0.25f + 1.0f);
  EXPECT_EQ(p->_State, 0);
  EXPECT_FALSE(Agent(p).isStopped);
  EXPECT_GT(Pos(p).x, paused.x + 0.8f);
}

// Mended: a destroyed target is let go and the person wanders on.
TEST_F(PeopleTest, destroyedTarget_should_sendThePoliceBackToWandering) {
  Waypoint({30.0f, 0.0f, 0.0f});
  People* police = Spawn("Peoples/Police", {0.0f, 0.0f, 0.0f}, true);
  cc::SceneObject& decoy = world.CreateObject("Decoy");
  decoy.GetTransform().SetPosition({0.0f, 0.0f, 5.0f});
  Step();
  police->_ShootingForMe = &decoy;
  Wait(1.0f);
  ASSERT_EQ(police->_State, 3);
  cc::Destroy(&decoy);
  Step(2);
  EXPECT_EQ(police->_State, 0);
  EXPECT_FALSE(police->_ShootingForMe);
  Wait(1.0f);
  EXPECT_EQ(police->AnimT2, "walk");
  EXPECT_GT(Pos(police).x, 1.0f) << "heads for its waypoint again";
}

// Mended: a dead player (shot down, or caught by the antagonist with life points left) is let go
// by police and gangsters alike, and a shooting player who is dead draws no police.
struct DeadCase {
  const char* name;
  int lifes;
  bool caught;
  const char* path;
};
class DeadPlayerTest : public PeopleTest, public ::testing::WithParamInterface<DeadCase> {};

TEST_P(DeadPlayerTest, deadPlayer_should_beNoTarget) {
  const DeadCase c = GetParam();
  Waypoint({30.0f, 0.0f, 0.0f});
  PlacePlayer({0.0f, 0.0f, 0.0f});
  People* armed = Spawn(c.path, {0.0f, 0.0f, 8.0f}, true);
  People* bystander = Spawn("Peoples/Police", {0.0f, 0.0f, -8.0f}, true);
  Step();
  armed->_ShootingForMe = player;
  Wait(1.0f);
  ASSERT_EQ(armed->_State, 3);
  ObjectsGL::_Lifes = c.lifes;
  ObjectsGL::_PlayerDead = c.caught;
  fps->_StateShooting = true;
  const int shots = Count("SoundShoot");
  Wait(3.0f);
  EXPECT_FALSE(armed->_ShootingForMe);
  EXPECT_EQ(armed->_State, 0);
  EXPECT_FALSE(bystander->_ShootingForMe) << "no new target either";
  EXPECT_EQ(Count("SoundShoot"), shots);
  EXPECT_EQ(ObjectsGL::_Lifes, c.lifes);
}

INSTANTIATE_TEST_SUITE_P(Deaths, DeadPlayerTest,
                         ::testing::Values(DeadCase{"ShotDownPolice", 0, false, "Peoples/Police"},
                                           DeadCase{"BelowZeroGangster", -2, false, "Peoples/PeopleGangster"},
                                           DeadCase{"CaughtPolice", 100, true, "Peoples/Police"}),
                         [](const ::testing::TestParamInfo<DeadCase>& i) { return std::string(i.param.name); });

// Mended: with no registry to ask, a person who reaches its goal keeps it and stands.
TEST_F(PeopleTest, personWithoutRegistry_should_standAtItsGoal) {
  cc::SceneObject* o = cc::Content::Instantiate(world, "Peoples/People0", Vec3(0.0f, 0.0f, 0.0f));
  People* p = o->GetComponent<People>();
  p->_PointGo = {2.0f, 0.0f, 0.0f};
  Wait(2.0f);
  EXPECT_EQ(p->_PointGo, Vec3(2.0f, 0.0f, 0.0f));
  EXPECT_EQ(p->AnimT2, "idle");
  const Vec3 standing = Pos(p);
  Wait(1.0f);
  EXPECT_LT(Flat(Pos(p), standing), 0.01f);
}

// Mended: state 3 from the content without a target does nothing at all.
TEST_F(PeopleTest, engagingStateWithoutTarget_should_doNothing) {
  cc::SceneObject* o = cc::Content::Instantiate(world, "Peoples/Police", Vec3(0.0f, 0.0f, 5.0f));
  People* p = o->GetComponent<People>();
  p->_DefaultState = 3;
  Wait(3.0f);
  EXPECT_EQ(p->_State, 3);
  EXPECT_EQ(p->AnimT2, "");
  EXPECT_LT(Flat(Pos(p), {0.0f, 0.0f, 5.0f}), 0.01f);
  EXPECT_EQ(Count("SoundShoot"), 0);
}

}  // namespace
}  // namespace people_test
