// Putting agents somewhere other than by walking: Warp, moving the object by hand, disabling.
#include <unistd.h>

#include <cmath>

#include "engine/core/Reflection.h"
#include "NavFixture.h"

namespace cc::test {
namespace {

// Warp goes through the agent and acts within the call. HandMove only writes the transform, so the
// agent has to notice the change in its next frame.
enum class Mover { Warp, HandMove };

struct PlaceCase {
  const char* name;
  Mover mover;
  Vec3 target;        // where the agent is sent
  // Differs from the target when that lies off the mesh: a target at (0, 0, 4) inside the building
  // is expected near z = 5.4, just outside the wall at z = 5.
  Vec3 expected;      // where it must end up (on the mesh)
  float tolerance;    // metres
};

class PlacementTest : public NavFixture, public ::testing::WithParamInterface<PlaceCase> {};

// Ground with a 10 m building in the middle; the agent walks along z = -12 when it is moved.
TEST_P(PlacementTest, movedAgent_should_landOnNearestMeshPointAndStayThere) {
  const PlaceCase& c = GetParam();
  Ground();
  Box("Building", 0, 0, 10, 10, 10.0f, 10.0f, "NotWalkable");
  ASSERT_TRUE(nav->Build());
  NavMeshAgent& agent = Agent(Vec3(-15, 0, -12));
  const Vec3 goal(15, 0, -12);
  agent.SetDestination(goal);
  // The agent must be under way, with a path and some speed, so that the move interrupts a real
  // walk.
  Step(20);
  Transform& t = agent.GetTransform();
  if (c.mover == Mover::Warp) {
    EXPECT_TRUE(agent.Warp(c.target));
    // Warp drops the path, which is why the agent has to stand still further down.
    EXPECT_FALSE(agent.hasPath());
    EXPECT_LT(Distance(t.Position(), c.expected), c.tolerance);  // at once
  } else {
    t.SetPosition(c.target);
  }
  // For a hand move this is the frame in which the agent takes over the new position; before it,
  // the transform still holds the raw target.
  Step();
  EXPECT_LT(Distance(t.Position(), c.expected), c.tolerance) << t.Position().x << ", " << t.Position().y << ", " << t.Position().z;
  const Vec3 p = t.Position();
  EXPECT_FALSE(std::abs(p.x) < 5.0f && std::abs(p.z) < 5.0f);
  if (c.mover == Mover::Warp) {
    Step(30);  // no path any more: stays put
    EXPECT_LT(Distance(t.Position(), p), 0.05f);
  } else {
    // A hand-moved agent keeps its goal and walks on from the new place.
    EXPECT_TRUE(RunUntil([&] { return FlatDistance(t.Position(), goal) < 0.1f; }, 30.0f));
  }
}

// Hand moves on the mesh get 0.3 m where the warp gets 0.05 m, because a hand-moved agent keeps
// its path and may already walk during the frame before the check. The cases into the building get
// 0.5 m, as the exact edge of the mesh depends on how it is built.
INSTANTIATE_TEST_SUITE_P(
    Moves, PlacementTest,
    ::testing::Values(PlaceCase{"WarpOnMesh", Mover::Warp, Vec3(12, 0, 12), Vec3(12, 0, 12), 0.05f},
                      PlaceCase{"WarpAboveGround", Mover::Warp, Vec3(12, 1.5f, 12), Vec3(12, 0, 12), 0.25f},
                      PlaceCase{"WarpIntoBuilding", Mover::Warp, Vec3(0, 0, 4), Vec3(0, 0, 5.4f), 0.5f},
                      PlaceCase{"HandMoveOnMesh", Mover::HandMove, Vec3(-12, 0, 12), Vec3(-12, 0, 12), 0.3f},
                      PlaceCase{"HandMoveAboveGround", Mover::HandMove, Vec3(-12, 3.0f, 12), Vec3(-12, 0, 12), 0.3f},
                      PlaceCase{"HandMoveIntoBuilding", Mover::HandMove, Vec3(-4, 0, 0), Vec3(-5.4f, 0, 0), 0.5f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavFixture, turningObjectByHand_should_notReplaceAgent) {
  Ground();
  ASSERT_TRUE(nav->Build());
  NavMeshAgent& agent = Agent(Vec3(-15, 0, 0));
  agent.SetDestination(Vec3(15, 0, 0));
  Step(20);
  Transform& t = agent.GetTransform();
  const float before = t.Position().x;
  // This writes the transform without changing its position. If it were taken for a hand move, the
  // agent would be placed anew and could lose its progress.
  t.SetRotation(QuatFromEuler(Vec3(0, 90, 0)));  // a game LookAt, say
  Step();
  EXPECT_GT(t.Position().x, before);  // walked on
  // An upper bound for a single frame: the agent must walk on, not jump ahead.
  EXPECT_LT(t.Position().x, before + 0.5f);
}

struct DisableCase {
  const char* name;
  bool deactivateObject;  // else disable the component
};

class DisableTest : public NavFixture, public ::testing::WithParamInterface<DisableCase> {
 protected:
  // Both ways of switching off go through here, so the test body stays the same for the component
  // and for its object.
  void SetOn(NavMeshAgent& agent, bool on) {
    if (GetParam().deactivateObject)
      agent.Object().SetActive(on);
    else
      agent.SetEnabled(on);
  }
};

TEST_P(DisableTest, disabledAgent_should_notMoveObjectAndRejoinWhereObjectIs) {
  Ground();
  ASSERT_TRUE(nav->Build());
  NavMeshAgent& agent = Agent(Vec3(-15, 0, 0));
  const Vec3 goal(15, 0, 0);
  agent.SetDestination(goal);
  Step(20);
  SetOn(agent, false);
  Transform& t = agent.GetTransform();
  const Vec3 left = t.Position();
  Step(30);
  // Compared exactly: while disabled, the agent must not write the transform at all.
  EXPECT_EQ(t.Position(), left);
  EXPECT_EQ(nav->ActiveAgentCount(), 0);
  // Driven somewhere else while disabled (as a car the player drives), then enabled again.
  const Vec3 parked(5, 0, 10);
  t.SetPosition(parked);
  Step(5);
  // The object was moved without the agent; five frames later it must not have been pulled back to
  // the place where the agent was switched off.
  EXPECT_EQ(t.Position(), parked);
  SetOn(agent, true);
  Step();
  EXPECT_EQ(nav->ActiveAgentCount(), 1);
  // The agent rejoins at the object's present place, not where it left the crowd. Half a metre
  // allows for fitting it to the mesh.
  EXPECT_LT(FlatDistance(t.Position(), parked), 0.5f);
  // The goal is given again, so this test does not depend on the old one surviving the time
  // switched off.
  agent.SetDestination(goal);
  EXPECT_TRUE(RunUntil([&] { return FlatDistance(t.Position(), goal) < 0.1f; }, 20.0f));
}

INSTANTIATE_TEST_SUITE_P(Ways, DisableTest,
                         ::testing::Values(DisableCase{"Component", false}, DisableCase{"Object", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavFixture, destroyedAgent_should_leaveSimulation) {
  Ground();
  ASSERT_TRUE(nav->Build());
  NavMeshAgent& a = Agent(Vec3(-5, 0, 0), "A");
  NavMeshAgent& b = Agent(Vec3(5, 0, 0), "B");
  b.SetDestination(Vec3(-5, 0, 0));
  // Agents are counted once they have joined, which takes a frame.
  Step();
  EXPECT_EQ(nav->ActiveAgentCount(), 2);
  world.Destroy(&a.Object());
  Step(2);
  EXPECT_EQ(nav->ActiveAgentCount(), 1);
  // The goal is the very spot where the destroyed agent stood. One left behind in the simulation
  // would block it.
  EXPECT_TRUE(RunUntil([&] { return FlatDistance(b.GetTransform().Position(), Vec3(-5, 0, 0)) < 0.1f; }, 20.0f));
}

TEST_F(NavFixture, contentFields_should_configureAgentAndSources) {
  SceneObject& ground = world.CreateObject("Ground");
  // The component is created by its registered name and set through SetField, the way content data
  // does it, instead of through the C++ type.
  Component* src = ground.AddComponent("NavMeshSource");
  ASSERT_NE(src, nullptr);
  ReadContext ctx;
  EXPECT_TRUE(SetField(*src, "size", Json::array({40, 0.2, 40}), ctx));
  EXPECT_TRUE(SetField(*src, "area", "Road", ctx));
  // The slab is 0.2 m thick, so its centre at -0.1 puts the top face at y = 0.
  ground.GetTransform().SetPosition(Vec3(0, -0.1f, 0));
  SceneObject& car = world.CreateObject("Car");
  Component* agent = car.AddComponent("NavMeshAgent");
  ASSERT_NE(agent, nullptr);
  // 2 is the bit of the Road area, the only area in this scene; the check below compares it with
  // NavAreas::Mask.
  EXPECT_TRUE(SetField(*agent, "areaMask", 2, ctx));
  EXPECT_TRUE(SetField(*agent, "speed", 6, ctx));
  // Writing this field acts like a move order. No mesh exists yet, so the goal has to wait for the
  // build in the first frame.
  EXPECT_TRUE(SetField(*agent, "destination", Json::array({10, 0, 0}), ctx));
  EXPECT_TRUE(ctx.errors.empty());
  auto& a = static_cast<NavMeshAgent&>(*agent);
  EXPECT_EQ(a.areaMask, NavAreas::Mask("Road"));
  EXPECT_TRUE(RunUntil([&] { return FlatDistance(car.GetTransform().Position(), Vec3(10, 0, 0)) < 0.1f; }, 10.0f));
  const Json j = ComponentToJson(*agent);
  EXPECT_EQ(j["speed"], 6.0f);
  EXPECT_EQ(j["hasPath"], true);
}

TEST(NavAreasTest, names_should_mapToAreaBits) {
  EXPECT_EQ(NavAreas::Mask("Walkable"), 1);
  EXPECT_EQ(NavAreas::Mask("Road"), 2);
  // NotWalkable has no bit of its own and gives the same 0 as an unknown name, so a mask of 0 does
  // not tell which of the two was passed.
  EXPECT_EQ(NavAreas::Mask("NotWalkable"), 0);
  EXPECT_EQ(NavAreas::Mask("Lava"), 0);
  EXPECT_TRUE(NavAreas::Allows(NavAreas::AllAreas, NavAreas::Road));
  EXPECT_FALSE(NavAreas::Allows(NavAreas::Mask("Walkable"), NavAreas::Road));
}

}  // namespace
}  // namespace cc::test
