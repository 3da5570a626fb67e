// A whole encounter on a navmesh: the antagonist walks towards a standing player, sees them (the
// music starts), chases, catches them within 3 m, attacks in place, waits while the player is dead
// and, revived, reappears at a patrol point and walks on. "idle" is never switched on.
#include "DrovnaFixture.h"

namespace antagonist_test {
namespace {

TEST_F(DrovnaTest, encounter_should_seeChaseCatchAttackAndWalkOnAfterRevival) {
  BuildPlayer();
  BuildNavMesh();
  const Vec3 a{40.0f, 0.0f, 40.0f}, b{-40.0f, 0.0f, 40.0f};
  AddPatrolPoint(a);
  AddPatrolPoint(b);
  AddDrovna({0.0f, feet.y, 24.0f}, 180.0f);
  auto* agent = drovna->GetComponent<cc::NavMeshAgent>();
  Step();
  Command({0.0f, feet.y, -24.0f});  // a walk straight past the player

  int frames = 0, musicAt = -1, caughtAt = -1;
  bool walked = false;
  for (; frames < 30 * 64 && caughtAt < 0; ++frames) {
    Step();
    EXPECT_FALSE(animator->GetBool("idle"));
    walked = walked || animator->GetBool("walk");
    if (musicAt < 0 && Music() > 0) musicAt = frames;
    if (ObjectsGL::_PlayerDead) caughtAt = frames;
  }
  ASSERT_GE(caughtAt, 0) << "never caught; it stands " << cc::Distance(DrovnaPosition(), PlayerPosition()) << " m away";
  EXPECT_TRUE(walked);
  ASSERT_GE(musicAt, 0);
  EXPECT_LT(musicAt, caughtAt);
  EXPECT_LE(cc::Distance(DrovnaPosition(), PlayerPosition()), Drovna::kCatch);
  EXPECT_EQ(CountCameraDead(), 1);

  // Attack in place; the agent stands still although a destination was given.
  const Vec3 caughtPos = DrovnaPosition();
  Wait(1.0f);
  EXPECT_LT(cc::Distance(DrovnaPosition(), caughtPos), 0.05f);
  EXPECT_TRUE(animator->GetBool("attack"));
  Wait(4.0f);
  EXPECT_EQ(drovna->_State, 4);
  EXPECT_LT(cc::Distance(DrovnaPosition(), caughtPos), 0.05f);

  ObjectsGL::_PlayerDead = false;
  ObjectsGL::_PlayerHide = true;  // out of reach, so it walks on undisturbed
  Step();
  const Vec3 teleported = DrovnaPosition();
  EXPECT_TRUE(std::hypot(teleported.x - a.x, teleported.z - a.z) < 0.3f || std::hypot(teleported.x - b.x, teleported.z - b.z) < 0.3f)
      << teleported.x << ", " << teleported.z;
  // Command 6 to a far point: it walks again (the stop in place is lifted by the new destination).
  Command({0.0f, feet.y, 40.0f});
  Wait(2.0f);
  EXPECT_GT(std::hypot(DrovnaPosition().x - teleported.x, DrovnaPosition().z - teleported.z), 3.0f);
  EXPECT_FALSE(agent->isStopped);
  EXPECT_TRUE(animator->GetBool("walk"));
  EXPECT_FALSE(animator->GetBool("idle"));
}

TEST_F(DrovnaTest, patrol_should_walkFromPointToPointOnTheNavmesh) {
  BuildPlayer();
  ObjectsGL::_PlayerHide = true;
  BuildNavMesh();
  AddPatrolPoint({20.0f, 0.0f, -20.0f});
  AddPatrolPoint({-20.0f, 0.0f, -20.0f});
  AddDrovna({0.0f, feet.y, -30.0f});
  int arrivals = 0;
  for (int i = 0; i < 40 * 64; ++i) {
    const int before = drovna->_State;
    Step();
    if (before == 2 && drovna->_State == 0) {
      ++arrivals;
      EXPECT_LE(drovna->_TimerZastryali, Drovna::kStuckAfter) << "dropped its goal as stuck, not arrived";
    }
  }
  EXPECT_GE(arrivals, 3);
}

}  // namespace
}  // namespace antagonist_test
