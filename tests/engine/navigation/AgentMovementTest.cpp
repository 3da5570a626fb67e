// Agents walking on small generated scenes: around obstacles, within their areas, stopping, resuming.
#include <unistd.h>

#include <cmath>

#include "NavFixture.h"

namespace cc::test {
namespace {

using MovementTest = NavFixture;

// The straight line from start to goal runs through the middle of the 10 m building, so the agent
// can arrive only by a detour. The per-frame callback watches the footprint and collects the
// evidence that the end position alone could not give.
TEST_F(MovementTest, agentWalkingPastBuilding_should_goAroundItAndFaceItsMotion) {
  Ground();
  Box("Building", 0, 0, 10, 10, 10.0f, 10.0f, "NotWalkable");
  ASSERT_TRUE(nav->Build());
  NavMeshAgent& agent = Agent(Vec3(0, 0, -12));
  const Vec3 goal(0, 0, 12);
  ASSERT_TRUE(agent.SetDestination(goal));
  Transform& t = agent.GetTransform();
  float widest = 0.0f;
  bool facedMotion = false;
  // RunUntil calls the second lambda after each frame and before it tests for arrival, so the
  // arriving frame is sampled too. An ASSERT inside a lambda returns from that lambda only; the
  // walk goes on after a failure.
  const bool arrived = RunUntil([&] { return FlatDistance(t.Position(), goal) < 0.1f; }, 30.0f, [&] {
    const Vec3 p = t.Position();
    // Never inside the footprint (the mesh keeps the agent radius away from its walls).
    ASSERT_FALSE(std::abs(p.x) < 5.0f && std::abs(p.z) < 5.0f) << p.x << ", " << p.z;
    widest = std::max(widest, std::abs(p.x));
    const Vec3 v = agent.velocity();
    // Facing is judged only above 2 m/s, where the velocity has a clear direction and normalizing
    // it cannot divide by zero. A dot product over 0.95 means within about 18 degrees; one such
    // frame is enough, since the agent needs time to turn.
    if (glm::length(v) > 2.0f) facedMotion = facedMotion || glm::dot(t.Forward(), Normalized(Vec3(v.x, 0, v.z))) > 0.95f;
  });
  EXPECT_TRUE(arrived) << "ended at " << t.Position().x << ", " << t.Position().z;
  // The building reaches from x = -5 to x = 5, so passing beside it needs an |x| above 5 at some
  // frame.
  EXPECT_GT(widest, 5.0f);
  EXPECT_TRUE(facedMotion);
  EXPECT_NEAR(t.Position().y, 0.0f, 0.25f);
  // Arriving does not drop the path: hasPath stays true and the remaining distance tells that the
  // agent is there.
  EXPECT_TRUE(agent.hasPath());
  EXPECT_LT(agent.remainingDistance(), 0.1f);
}

TEST_F(MovementTest, pathQuery_should_avoidBuildingAndReportCompleteness) {
  Ground();
  Box("Building", 0, 0, 10, 10, 10.0f, 10.0f, "NotWalkable");
  ASSERT_TRUE(nav->Build());
  NavMeshPath path;
  // The query works on the mesh alone, without an agent, so no frame has to run after Build.
  ASSERT_TRUE(nav->CalculatePath(Vec3(0, 0, -12), Vec3(0, 0, 12), NavAreas::AllAreas, path));
  EXPECT_TRUE(path.complete);
  // Start and end make two corners; a route around the building needs at least one turn more.
  ASSERT_GE(path.corners.size(), 3u);
  // The first and last corners are skipped because both lie on x = 0. Writing i + 1 < size keeps
  // the unsigned arithmetic from wrapping on short lists.
  for (size_t i = 1; i + 1 < path.corners.size(); ++i) EXPECT_GE(std::abs(path.corners[i].x), 5.0f);
  // A point inside the building is off the mesh; the nearest point is on the ground beside it.
  NavMeshHit hit;
  // The centre is 5 m from the nearest wall, so a search reaching 1 m finds no mesh.
  EXPECT_FALSE(nav->SamplePosition(Vec3(0, 0, 0), 1.0f, NavAreas::AllAreas, hit));
  // This point is 1 m inside the wall at z = 5, so a reach of 3 m gets to the ground outside.
  ASSERT_TRUE(nav->SamplePosition(Vec3(0, 0, 4.0f), 3.0f, NavAreas::AllAreas, hit));
  EXPECT_GE(hit.position.z, 5.0f);
  EXPECT_EQ(hit.area, NavAreas::Walkable);
  // A ray through the building is stopped at its wall.
  ASSERT_TRUE(nav->Raycast(Vec3(0, 0, -12), Vec3(0, 0, 12), NavAreas::AllAreas, hit));
  // The ray starts at z = -12 and the near wall stands at z = -5, so the hit must lie before -5
  // and not on the far side.
  EXPECT_TRUE(hit.hit);
  EXPECT_LT(hit.position.z, -5.0f);
}

// An L-shaped road on open ground: the straight line between its ends crosses the ground.
struct MaskCase {
  // Becomes the suffix of the test name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  int areaMask;
  // Expected outcome: true when the agent must never leave the road, false when it must leave it
  // at least once.
  bool staysOnRoad;
};

class AreaMaskTest : public NavFixture, public ::testing::WithParamInterface<MaskCase> {
 protected:
  // Tests against the union of the two strips that the test lays out: x -20 to 20 with z -18 to
  // -12, and x 12 to 18 with z -20 to 20. For example (0, 0, 0) is off the road, because z = 0 is
  // above -11.4 and x = 0 is below 11.4.
  static bool OnRoad(const Vec3& p) {
    const float tol = 0.6f;  // the mesh follows the road's edge to within about two cells
    const bool alongX = p.x > -20 - tol && p.x < 20 + tol && p.z > -18 - tol && p.z < -12 + tol;
    const bool alongZ = p.x > 12 - tol && p.x < 18 + tol && p.z > -20 - tol && p.z < 20 + tol;
    return alongX || alongZ;
  }
};

// Start and goal both lie on the road, at opposite ends of the L. Along the road it is about 60 m,
// across the open ground about 42 m, so the mask decides which way is taken.
TEST_P(AreaMaskTest, agentWithAreaMask_should_walkOnlyOnAllowedAreas) {
  Ground();
  Box("RoadX", 0, -15, 40, 6, 0.0f, 0.2f, "Road");
  Box("RoadZ", 15, 0, 6, 40, 0.0f, 0.2f, "Road");
  ASSERT_TRUE(nav->Build());
  NavMeshAgent& agent = Agent(Vec3(-15, 0, -15));
  // Mask and speed are set before the goal, so the path is planned under them from the start.
  agent.areaMask = GetParam().areaMask;
  agent.speed = 6.0f;
  const Vec3 goal(15, 0, 15);
  ASSERT_TRUE(agent.SetDestination(goal));
  Transform& t = agent.GetTransform();
  bool leftRoad = false;
  // The flag latches: one frame off the road is remembered even if the agent comes back to it.
  const bool arrived = RunUntil([&] { return FlatDistance(t.Position(), goal) < 0.1f; }, 30.0f,
                                [&] { leftRoad = leftRoad || !OnRoad(t.Position()); });
  EXPECT_TRUE(arrived);
  // The AllAreas case must leave the road. Without that, the RoadOnly case could pass merely
  // because the road was the shortest way.
  EXPECT_EQ(leftRoad, !GetParam().staysOnRoad);
}

INSTANTIATE_TEST_SUITE_P(Masks, AreaMaskTest,
                         ::testing::Values(MaskCase{"RoadOnly", NavAreas::Mask("Road"), true},
                                           MaskCase{"AllAreas", NavAreas::AllAreas, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MovementTest, destinationOutsideAllowedAreas_should_goToNearestAllowedPoint) {
  Ground();
  Box("Road", 0, 0, 40, 6, 0.0f, 0.2f, "Road");
  ASSERT_TRUE(nav->Build());
  NavMeshAgent& agent = Agent(Vec3(-15, 0, 0));
  agent.areaMask = NavAreas::Mask("Road");
  ASSERT_TRUE(agent.SetDestination(Vec3(10, 0, 8)));  // on the sidewalk, 5 m beside the road
  // destination() gives the point the goal was moved to, not the one asked for: the request had z
  // = 8, the road ends at z = 3.
  EXPECT_NEAR(agent.destination().z, 3.0f, 0.6f);
  // Goals on the edge of the allowed area are reached to within the agent's radius.
  const Transform& t = agent.GetTransform();
  EXPECT_TRUE(RunUntil([&] { return FlatDistance(t.Position(), agent.destination()) < agent.radius + 0.05f; }, 20.0f));
  EXPECT_LT(std::abs(t.Position().z), 3.0f);
  // Nothing allowed within reach: refused.
  EXPECT_FALSE(agent.SetDestination(Vec3(10, 0, 300)));
}

TEST_F(MovementTest, stoppedAgent_should_standStillKeepGameRotationAndResumeOnSetDestination) {
  Ground();
  ASSERT_TRUE(nav->Build());
  NavMeshAgent& agent = Agent(Vec3(-15, 0, 0));
  const Vec3 goal(15, 0, 0);
  agent.SetDestination(goal);
  Step(30);
  Transform& t = agent.GetTransform();
  // Makes sure the agent has walked more than a metre in these 30 frames; otherwise standing still
  // below would prove nothing.
  ASSERT_GT(t.Position().x, -14.0f);
  agent.isStopped = true;
  // The stop takes hold within this frame, so the reference position is read only after it.
  Step();
  const Vec3 stoppedAt = t.Position();
  const Quat gameRotation = QuatFromEuler(Vec3(0, 200, 0));
  // Set while the agent is stopped: the following 30 frames must not turn the object back towards
  // its path.
  t.SetRotation(gameRotation);
  Step(30);
  EXPECT_LT(Distance(t.Position(), stoppedAt), 1e-3f);
  EXPECT_LT(Angle(t.Rotation(), gameRotation), 0.01f);
  EXPECT_EQ(agent.velocity(), Vec3(0.0f));
  EXPECT_TRUE(agent.hasPath());

  // The flag is not cleared by the test; SetDestination has to do it, as the next check shows.
  ASSERT_TRUE(agent.SetDestination(goal));
  EXPECT_FALSE(agent.isStopped);
  EXPECT_TRUE(RunUntil([&] { return FlatDistance(t.Position(), goal) < 0.1f; }, 20.0f));
}

TEST_F(MovementTest, clearingStoppedFlag_should_resumeTheKeptPath) {
  Ground();
  ASSERT_TRUE(nav->Build());
  NavMeshAgent& agent = Agent(Vec3(-15, 0, 0));
  const Vec3 goal(15, 0, 0);
  agent.SetDestination(goal);
  // The flag is raised before any frame has run, so the agent must not take even a first step.
  agent.isStopped = true;
  Step(30);
  EXPECT_LT(FlatDistance(agent.GetTransform().Position(), Vec3(-15, 0, 0)), 1e-3f);
  // No new SetDestination here: the agent can only walk on if the path survived the stop.
  agent.isStopped = false;
  EXPECT_TRUE(RunUntil([&] { return FlatDistance(agent.GetTransform().Position(), goal) < 0.1f; }, 20.0f));
}

TEST_F(MovementTest, resetPath_should_stopAgentAndDropPath) {
  Ground();
  ASSERT_TRUE(nav->Build());
  NavMeshAgent& agent = Agent(Vec3(-15, 0, 0));
  agent.SetDestination(Vec3(15, 0, 0));
  Step(30);
  agent.ResetPath();
  EXPECT_FALSE(agent.hasPath());
  // With no path the remaining distance is zero, the same as on arrival, so callers need hasPath
  // to tell the two apart.
  EXPECT_EQ(agent.remainingDistance(), 0.0f);
  Step(60);  // slows down within its acceleration, then stays
  const Vec3 p = agent.GetTransform().Position();
  Step(30);
  EXPECT_LT(Distance(agent.GetTransform().Position(), p), 1e-3f);
  // The agent came from x = -15 and was bound for x = 15; ending below 0 shows that it did not
  // carry on to the goal.
  EXPECT_LT(p.x, 0.0f);
}

TEST_F(MovementTest, stoppingDistance_should_stopThatFarFromGoal) {
  Ground();
  ASSERT_TRUE(nav->Build());
  NavMeshAgent& agent = Agent(Vec3(-15, 0, 0));
  agent.stoppingDistance = 3.0f;
  const Vec3 goal(10, 0, 0);
  agent.SetDestination(goal);
  // Runs a fixed 15 s, about 450 frames, instead of waiting for a condition, because the agent
  // must have settled and not merely passed through the right distance.
  Step(int(15.0f / kDt));
  const float d = FlatDistance(agent.GetTransform().Position(), goal);
  // The agent may overrun the 3 m while braking, but by less than a metre.
  EXPECT_GT(d, 2.0f);
  EXPECT_LT(d, 3.1f);
  EXPECT_LT(glm::length(agent.velocity()), 0.05f);
}

TEST_F(MovementTest, agentsInScene_should_buildMeshOnFirstFrameAndWalk) {
  Ground();
  NavMeshAgent& agent = Agent(Vec3(-10, 0.0f, 0));
  agent.baseOffset = 1.0f;  // its origin floats a metre above the mesh
  ASSERT_TRUE(agent.SetDestination(Vec3(10, 0, 0)));  // before any mesh exists
  EXPECT_FALSE(nav->HasNavMesh());
  // The first frame run in here builds the mesh, and the goal given before that must still be
  // followed.
  EXPECT_TRUE(RunUntil([&] { return FlatDistance(agent.GetTransform().Position(), Vec3(10, 0, 0)) < 0.1f; }, 20.0f));
  EXPECT_TRUE(nav->HasNavMesh());
  EXPECT_NEAR(agent.GetTransform().Position().y, 1.0f, 0.25f);
}

TEST_F(MovementTest, agentWaitingForMesh_should_joinWhenBuilt) {
  NavMeshAgent& agent = Agent(Vec3(-10, 3.0f, 0));
  agent.SetDestination(Vec3(10, 0, 0));
  Step(10);  // no sources: no mesh, the agent waits where it is
  EXPECT_FALSE(nav->HasNavMesh());
  // Exact equality is meant: without a mesh the agent must not fall, drift or be snapped.
  EXPECT_EQ(agent.GetTransform().Position(), Vec3(-10, 3.0f, 0));
  Ground();
  ASSERT_TRUE(nav->Build());
  // Build alone does not place the agent; it joins in the next frame.
  Step();
  EXPECT_TRUE(agent.isOnNavMesh());
  EXPECT_NEAR(agent.GetTransform().Position().y, 0.0f, 0.25f);  // put down on the mesh
  EXPECT_TRUE(RunUntil([&] { return FlatDistance(agent.GetTransform().Position(), Vec3(10, 0, 0)) < 0.1f; }, 20.0f));
}

// Twelve agents start 30 degrees apart on a circle of radius 15 and each heads for the opposite
// point. Agent 3, at 90 degrees, goes from (0, 0, 15) to (0, 0, -15). All direct lines cross at
// the building, which forces the agents to share the ways around it.
TEST_F(MovementTest, crowdOfAgents_should_allArriveWithoutOverlapping) {
  Ground();
  Box("Building", 0, 0, 8, 8, 8.0f, 8.0f, "NotWalkable");
  ASSERT_TRUE(nav->Build());
  std::vector<NavMeshAgent*> agents;
  std::vector<Vec3> goals;
  for (int i = 0; i < 12; ++i) {
    const float a = float(i) / 12.0f * 6.2831853f;
    agents.push_back(&Agent(Vec3(15 * std::cos(a), 0, 15 * std::sin(a)), "A" + std::to_string(i)));
    goals.push_back(Vec3(-15 * std::cos(a), 0, -15 * std::sin(a)));  // straight through the middle
    agents.back()->SetDestination(goals.back());
  }
  float closest = 1e9f;
  // Holds only when all agents are within 0.5 m of their goals in the same frame, so one that is
  // pushed away again delays the end.
  auto allThere = [&] {
    for (size_t i = 0; i < agents.size(); ++i)
      if (FlatDistance(agents[i]->GetTransform().Position(), goals[i]) > 0.5f) return false;
    return true;
  };
  EXPECT_TRUE(RunUntil(allThere, 60.0f, [&] {
    for (size_t i = 0; i < agents.size(); ++i) {
      const Vec3 p = agents[i]->GetTransform().Position();
      ASSERT_FALSE(std::abs(p.x) < 4.0f && std::abs(p.z) < 4.0f);
      // Starting at i + 1 compares each pair once and never an agent with itself, which would give
      // a distance of 0.
      for (size_t j = i + 1; j < agents.size(); ++j)
        closest = std::min(closest, FlatDistance(p, agents[j]->GetTransform().Position()));
    }
  }));
  EXPECT_GT(closest, 0.5f);  // radius 0.5 each: some squeezing, never on top of each other
}

}  // namespace
}  // namespace cc::test
