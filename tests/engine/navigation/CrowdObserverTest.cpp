// The crowd observer reports every call the navigation system makes on its crowd, so that a bare
// crowd repeating them walks its agents exactly where the engine's went.
#include <DetourCommon.h>
#include <DetourCrowd.h>

#include <algorithm>
#include <vector>

#include "NavFixture.h"

namespace cc::test {
namespace {

using Call = NavigationSystem::CrowdCall;

// Keeps the agent parameters by value next to the call. The observer gets them as a pointer, which
// is cleared in the stored call so that the log does not depend on it later.
struct Recorded {
  Call call;
  dtCrowdAgentParams params{};
};

// A crowd of its own on the engine's navmesh, repeating the recorded calls and updates in order.
class Replay {
 public:
  // Sets up an empty crowd that behaves like the engine's. It needs a built mesh, and since it
  // uses that mesh without copying it, the mesh must not be rebuilt while the replay lives.
  explicit Replay(const NavigationSystem& nav) {
    mCrowd = dtAllocCrowd();
    // Size and radius come from the default settings; the comparison holds only while the engine's
    // crowd uses the same ones.
    mCrowd->init(NavCrowdSettings{}.maxAgents, NavCrowdSettings{}.maxAgentRadius, const_cast<dtNavMesh*>(nav.DetourNavMesh()));
    dtCrowd& engine = const_cast<dtCrowd&>(*nav.DetourCrowd());
    // Agents refer to these avoidance settings by slot number, so all slots are copied; a
    // differing slot would make the paths drift apart.
    for (int i = 0; i < DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS; ++i)
      mCrowd->setObstacleAvoidanceParams(i, engine.getObstacleAvoidanceParams(i));
  }
  ~Replay() { dtFreeCrowd(mCrowd); }

  // Filter changes, updates and additions are handled before the index lookup: the first two do
  // not concern a single agent, and an added agent has no entry yet.
  void Apply(const Recorded& r) {
    const Call& c = r.call;
    if (c.kind == Call::SetFilter) {
      // For this kind of call, agent holds the number of the filter and ref holds its include
      // flags.
      mCrowd->getEditableFilter(c.agent)->setIncludeFlags(static_cast<unsigned short>(c.ref));
      return;
    }
    if (c.kind == Call::Update) {
      mCrowd->update(c.seconds, nullptr);
      return;
    }
    if (c.kind == Call::AddAgent) {
      // Engine indices may arrive with gaps. If the first one is 2, the list grows to three
      // entries, the first two holding -1.
      if (c.agent >= int(mOf.size())) mOf.resize(size_t(c.agent) + 1, -1);
      mOf[size_t(c.agent)] = mCrowd->addAgent(&c.position.x, &r.params);
      return;
    }
    const int i = mOf.at(size_t(c.agent));
    switch (c.kind) {
      case Call::RemoveAgent: mCrowd->removeAgent(i); break;
      case Call::SetParameters: mCrowd->updateAgentParameters(i, &r.params); break;
      case Call::MoveTarget: mCrowd->requestMoveTarget(i, c.ref, &c.position.x); break;
      case Call::ResetMoveTarget: mCrowd->resetMoveTarget(i); break;
      // Zeroing the request alone would let the agent brake gradually. Clearing its current, new
      // and desired velocities as well makes it stand at once, as in the engine.
      case Call::StopAgent: {
        const float zero[3] = {0, 0, 0};
        mCrowd->requestMoveVelocity(i, zero);
        dtCrowdAgent* a = mCrowd->getEditableAgent(i);
        dtVset(a->vel, 0, 0, 0);
        dtVset(a->nvel, 0, 0, 0);
        dtVset(a->dvel, 0, 0, 0);
        break;
      }
      default: break;
    }
  }
  Vec3 Position(int engineIndex) const {
    const float* p = mCrowd->getAgent(mOf.at(size_t(engineIndex)))->npos;
    return Vec3(p[0], p[1], p[2]);
  }

 private:
  dtCrowd* mCrowd = nullptr;
  std::vector<int> mOf;  // replayed index by engine index
};

TEST_F(NavFixture, crowdCallsReplayedOnBareCrowd_should_walkAgentsToTheSamePlaces) {
  Ground();
  Box("Road", 0, 10, 40, 6, 0.01f, 0.2f, "Road");
  ASSERT_TRUE(nav->Build());
  std::vector<Recorded> log;
  // Installed before the agents are created, so their additions are in the log; a missing one
  // would leave the later calls without a replayed agent.
  nav->SetCrowdObserver([&](const Call& c) {
    Recorded r{c};
    if (c.params) r.params = *c.params;
    r.call.params = nullptr;
    log.push_back(r);
  });
  Replay replay(*nav);
  size_t next = 0;
  // Runs one engine frame and then replays only what was logged since the last time; next
  // remembers the place, so no call is applied twice.
  auto frame = [&] {
    Step();
    for (; next < log.size(); ++next) replay.Apply(log[next]);
  };

  NavMeshAgent& walker = Agent(Vec3(-15, 0, -5), "Walker");
  NavMeshAgent& car = Agent(Vec3(-15, 0, 10), "Car");
  car.areaMask = NavAreas::Mask("Road");
  NavMeshAgent& leaver = Agent(Vec3(10, 0, -10), "Leaver");
  // Lets the three agents join the crowd before they get their goals.
  frame();
  walker.SetDestination(Vec3(15, 0, -5));
  car.SetDestination(Vec3(15, 0, 10));
  leaver.SetDestination(Vec3(-10, 0, -10));
  for (int i = 0; i < 20; ++i) frame();
  walker.speed = 1.5f;  // new parameters
  car.isStopped = true;
  for (int i = 0; i < 15; ++i) frame();
  car.isStopped = false;
  world.Destroy(&leaver.Object());
  walker.Warp(Vec3(0, 0, -12));
  walker.SetDestination(Vec3(-12, 0, 5));
  for (int i = 0; i < 20; ++i) frame();
  car.ResetPath();
  for (int i = 0; i < 10; ++i) frame();

  std::vector<Call::Kind> kinds;
  for (const Recorded& r : log) kinds.push_back(r.call.kind);
  // The script above must cause each of these kinds at least once. Otherwise equal positions would
  // say nothing about the kinds that did not occur.
  for (Call::Kind k : {Call::AddAgent, Call::RemoveAgent, Call::SetParameters, Call::MoveTarget, Call::StopAgent,
                       Call::ResetMoveTarget, Call::SetFilter, Call::Update})
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), k), kinds.end()) << "no call of kind " << int(k);
  dtCrowd& engine = const_cast<dtCrowd&>(*nav->DetourCrowd());  // the library's getters are not const
  int compared = 0;
  for (int i = 0; i < engine.getAgentCount(); ++i) {
    const dtCrowdAgent* a = engine.getAgent(i);
    // The crowd's count covers its unused slots too, among them the one the destroyed agent has
    // left.
    if (!a->active) continue;
    const Vec3 p(a->npos[0], a->npos[1], a->npos[2]);
    EXPECT_LT(Distance(p, replay.Position(i)), 1e-4f) << static_cast<NavMeshAgent*>(a->params.userData)->Object().Name();
    ++compared;
  }
  // Three agents were added and one destroyed. The count also guards against a loop that compared
  // nothing.
  EXPECT_EQ(compared, 2);
  // Shows that the car really moved, so the match is not one between agents standing still.
  EXPECT_GT(FlatDistance(car.GetTransform().Position(), Vec3(-15, 0, 10)), 3.0f);
  nav->SetCrowdObserver({});  // the log goes before the world, whose agents leave the crowd as it closes
}

}  // namespace
}  // namespace cc::test
