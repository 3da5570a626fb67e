// Pedestrian spawning: the spawn attempt (cap, 3 s gate, 30 m), waking by any collider, the
// periodic check beside and behind the player, the shared sensor and the choice of template.
#include <map>

#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "PeopleFixture.h"
#include "Scripts/Bots/PeopleRigidBody.h"
#include "Scripts/Game/SpawnPeoples.h"
#include "Scripts/Game/SpawnPeoplesUpdate.h"

namespace people_test {
namespace {

using cc::Vec3;

// Adds spawn points with trigger volumes and visiting colliders to the people fixture. No test
// here moves the player from the origin, so a point's coordinates give its distance to the player
// directly.
class SpawnTest : public PeopleTest {
 protected:
  // The box is 2.4 m high and centred at 1.2 m, so the volume stands on the ground at `p` and
  // reaches from 0 to 2.4 m. The registry is assigned before any frame runs, so the component has
  // it from its first update.
  SpawnPeoples* Point(const Vec3& p) {
    cc::SceneObject& o = world.CreateObject("PeopleSpawn");
    o.GetTransform().SetPosition(p);
    auto* trigger = o.AddComponent<cc::BoxCollider>();
    trigger->isTrigger = true;
    trigger->size = {3.0f, 2.4f, 3.0f};
    trigger->center = {0.0f, 1.2f, 0.0f};
    auto* sp = o.AddComponent<SpawnPeoples>();
    sp->_SpawnPeoplesController = registry;
    return sp;
  }
  /// A moving collider of that tag, carried into the volume at `p`.
  void Enter(const std::string& tag, const Vec3& p) {
    cc::SceneObject& o = world.CreateObject("Visitor");
    o.SetTag(tag);
    o.AddComponent<cc::BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
    // Kinematic, so the visitor stays where the transform puts it instead of falling out of its
    // parking place.
    o.AddComponent<cc::Rigidbody>()->isKinematic = true;
    // Parked 30 m up first, so that the later move is a real entry into the volume and not a
    // collider created inside it. At 1 m its box spans 0.75 to 1.25 m, well within the 2.4 m
    // height.
    o.GetTransform().SetPosition(p + Vec3(0.0f, 30.0f, 0.0f));
    Step(2);
    o.GetTransform().SetPosition(p + Vec3(0.0f, 1.0f, 0.0f));
    Step(3);
  }
  int Spawned() const { return int(registry->_Peoples.size()); }
};

TEST_F(SpawnTest, anyColliderEnteringASpawnPoint_should_runASpawnAttempt) {
  float z = 0.0f;
  for (const char* tag : {"Car", "Bots", "Untagged"}) {
    SCOPED_TRACE(tag);
    // The three rounds use z = 10, 20 and 30, all more than 40 m from the player and so beyond the
    // 30 m limit. The visitors are never destroyed; the 10 m spacing keeps earlier ones out of the
    // next 3 m wide volume.
    const Vec3 at(40.0f, 0.0f, z += 10.0f);
    SpawnPeoples* sp = Point(at);
    Wait(3.2f);  // past the 3 s gate of a new spawn point
    Enter(tag, at);
    ASSERT_EQ(Spawned(), 1);
    EXPECT_TRUE(sp->_SpawnPeoplesUpdate);
    cc::SceneObject* made = registry->_Peoples.back().Get();
    EXPECT_EQ(made->GetComponent<People>()->_SpawnPeoplesController.Get(), registry);
    EXPECT_EQ(made->Name(), "People" + std::to_string(sp->_NameRandom));
    EXPECT_LT(cc::Distance(made->GetTransform().Position(), at), 0.5f);
    EXPECT_NEAR(sp->_DistanceToPlayer, cc::Distance(at, PlayerPosition()), 0.01f);
    // The list is emptied by hand so that the next round's count starts from 0 again.
    registry->_Peoples.clear();
    cc::Destroy(made);
    cc::Destroy(&sp->Object());
    Step();
  }
}

TEST_F(SpawnTest, fullRegistry_should_neitherSpawnNorAttachACheck) {
  SpawnPeoples* sp = Point({40.0f, 0.0f, 0.0f});
  // Nine is the cap. All stand within 13 m of the player, so removal by distance at 60 m cannot
  // free a slot during the wait.
  for (int i = 0; i < 9; ++i) Spawn("Peoples/People0", {-10.0f, 0.0f, float(i)}, true);
  Wait(3.2f);
  ASSERT_FALSE(registry->_CountPeoples());
  Enter("Car", {40.0f, 0.0f, 0.0f});
  EXPECT_EQ(Spawned(), 9);
  EXPECT_FALSE(sp->_SpawnPeoplesUpdate);
  // A death frees a slot at once.
  registry->_Peoples.front()->GetComponent<People>()->_Lifes = 0;
  Step();
  EXPECT_TRUE(registry->_CountPeoples());
}

// A registered pedestrian destroyed by something else (a mission, a scene change of its own) does
// not hold a slot of the cap for ever.
TEST_F(SpawnTest, pedestrianDestroyedFromOutside_should_leaveTheRegistry) {
  for (int i = 0; i < 9; ++i) Spawn("Peoples/People0", {-10.0f, 0.0f, float(i)}, true);
  Step();
  ASSERT_FALSE(registry->_CountPeoples());
  cc::Destroy(registry->_Peoples[4].Get());
  Step(2);
  EXPECT_EQ(registry->_Peoples.size(), 8u);
  EXPECT_TRUE(registry->_CountPeoples());
}

TEST_F(SpawnTest, attempt_should_refuseWithin30MetresAndWithin3Seconds) {
  // Exactly 30 m is still refused, so the limit is inclusive; the other point at 30.5 m is just
  // outside it.
  SpawnPeoples* near = Point({30.0f, 0.0f, 0.0f});
  SpawnPeoples* far = Point({0.0f, 0.0f, 30.5f});
  Wait(3.2f);
  near->_CallOnTriggerEnter();
  far->_CallOnTriggerEnter();
  EXPECT_EQ(Spawned(), 1);
  EXPECT_FLOAT_EQ(near->_TimeLeft, cc::Time::time) << "a refused attempt still passed the gate";
  Wait(2.9f);
  far->_CallOnTriggerEnter();
  EXPECT_EQ(Spawned(), 1);
  // Brings the total to about 3.1 s since the successful attempt. The call at 2.9 s must not have
  // restarted the gate, or this one would be refused too.
  Wait(0.2f);
  far->_CallOnTriggerEnter();
  EXPECT_EQ(Spawned(), 2);
}

// The player faces +Z. A spawn point behind within 30 m is served (nothing spawns, but the gate
// restarts); one in front never is; one 60 m or more away loses its check.
TEST_F(SpawnTest, periodicCheck_should_serveOnlyPointsBesideOrBehindThePlayer) {
  SpawnPeoples* behind = Point({0.0f, 0.0f, -20.0f});
  SpawnPeoples* ahead = Point({0.0f, 0.0f, 40.0f});
  SpawnPeoples* gone = Point({0.0f, 0.0f, -61.0f});
  Step();
  // Only one frame has run, so the 3 s gate is still closed: the calls attach the checks but leave
  // `_TimeLeft` at 0, which the later expectation on `ahead` relies on.
  for (SpawnPeoples* sp : {behind, ahead, gone}) sp->_CallOnTriggerEnter();  // attaches the checks
  ASSERT_TRUE(behind->_SpawnPeoplesUpdate && ahead->_SpawnPeoplesUpdate && gone->_SpawnPeoplesUpdate);
  Wait(4.0f);
  const float behindGate = behind->_TimeLeft;
  EXPECT_GT(behindGate, 3.0f) << "served once the first gate was over";
  Wait(3.0f);
  EXPECT_GT(behind->_TimeLeft, behindGate) << "served again: the gate restarted";
  EXPECT_EQ(ahead->_TimeLeft, 0.0f) << "in front: never served by the check";
  EXPECT_NEAR(behind->_SpawnPeoplesUpdate->_Angle, 180.0f, 0.01f);
  EXPECT_FALSE(gone->_SpawnPeoplesUpdate) << "60 m away: the check removed itself";
  EXPECT_EQ(Spawned(), 0);
  // Comes after the count was checked, because by now the gate is open and 61 m is far enough for
  // this call to spawn someone.
  gone->_CallOnTriggerEnter();
  EXPECT_TRUE(gone->_SpawnPeoplesUpdate) << "the next attempt attaches a new check";
}

TEST_F(SpawnTest, sensor_should_visitEachPedestrianInTurnAndKeepItsRotation) {
  Step();
  PeopleRigidBody* sensor = registry->_PeopleRigidBody.Get();
  ASSERT_NE(sensor, nullptr);
  // 33 degrees differs from both pedestrians' rotations, so a sensor that copied rotation along
  // with position would be noticed.
  sensor->GetTransform().SetEulerAngles({0.0f, 33.0f, 0.0f});
  People* a = SpawnStill("Peoples/People0", {5.0f, 0.0f, 0.0f});
  People* b = SpawnStill("Peoples/People1", {-5.0f, 0.0f, 0.0f});
  a->GetTransform().SetEulerAngles({0.0f, 90.0f, 0.0f});
  registry->_AddPeoples(&a->Object());
  registry->_AddPeoples(&b->Object());
  std::vector<People*> visited;
  for (int i = 0; i < 4; ++i) {
    Step();
    visited.push_back(sensor->_People.Get());
    EXPECT_EQ(sensor->GetTransform().Position(), visited.back()->GetTransform().Position());
    EXPECT_NEAR(sensor->GetTransform().EulerAngles().y, 33.0f, 0.01f);
  }
  // One pedestrian per frame, in the order they were registered, starting over after the last.
  EXPECT_EQ(visited, (std::vector<People*>{a, b, a, b}));
}

TEST_F(SpawnTest, fourteenTemplates_should_beChosenWithEqualChance) {
  SpawnPeoples* sp = Point({0.0f, 0.0f, 40.0f});
  Step();
  std::map<int, int> counts;
  // 1400 rounds over 14 templates give 100 each, with a standard deviation of about 9.6, so the
  // bounds of 60 and 140 lie some four deviations out. The fixture's fixed seed makes the draw
  // repeatable.
  constexpr int kRounds = 1400;
  for (int i = 0; i < kRounds; ++i) {
    sp->_TimeLeft = -100.0f;  // past the gate every time
    sp->_CallOnTriggerEnter();
    ASSERT_EQ(Spawned(), 1);
    cc::SceneObject* made = registry->_Peoples.front().Get();
    ASSERT_EQ(made->Name(), "People" + std::to_string(sp->_NameRandom));
    ++counts[sp->_NameRandom];
    registry->_Peoples.clear();
    cc::Destroy(made);
    // The rounds themselves need no frames, since each attempt is called directly and its gate is
    // reset by hand; an occasional frame lets the world deal with the destroyed pedestrians.
    if (i % 100 == 99) Step();
  }
  ASSERT_EQ(counts.size(), 14u);
  // Fourteen distinct numbers with lowest 0 and highest 13 mean that none is left out.
  EXPECT_EQ(counts.begin()->first, 0);
  EXPECT_EQ(counts.rbegin()->first, 13);
  for (const auto& [n, count] : counts) {
    EXPECT_GT(count, 60) << n;  // 100 expected; these bounds are far outside chance
    EXPECT_LT(count, 140) << n;
  }
}

TEST_F(SpawnTest, spawnedPedestrian_should_walkFromWaypointToWaypoint) {
  SpawnPeoples* a = Point({0.0f, 0.0f, 40.0f});
  Point({12.0f, 0.0f, 40.0f});
  Wait(3.2f);
  a->_CallOnTriggerEnter();
  ASSERT_EQ(Spawned(), 1);
  People* p = registry->_Peoples.front()->GetComponent<People>();
  Step();
  EXPECT_EQ(registry->_Points.size(), 2u);
  EXPECT_TRUE(p->_PointGo == Vec3(0.0f, 0.0f, 40.0f) || p->_PointGo == Vec3(12.0f, 0.0f, 40.0f));
  int changes = 0;
  Vec3 goal = p->_PointGo;
  // 40 s of game time. With waypoints 12 m apart and a goal counted as reached at 4 m, about 4 m
  // of walking separate two picks. Choosing the same waypoint again is not counted as a change.
  for (int i = 0; i < 64 * 40; ++i) {
    Step();
    if (p->_PointGo != goal) ++changes, goal = p->_PointGo;
  }
  EXPECT_GE(changes, 2) << "picks a new waypoint whenever it comes within 4 m of its goal";
  EXPECT_EQ(p->AnimT2, "walk");
}

}  // namespace
}  // namespace people_test
