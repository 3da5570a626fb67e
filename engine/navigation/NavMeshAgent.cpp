/*
 * Publishes the agent's settings and path state to reflection and passes path requests to the
 * NavigationSystem. While mSystem is set it does the work; without it, the methods fall back to
 * changing the agent's own fields. OnEnable registers the agent and OnDisable removes it.
 */
#include "engine/navigation/NavMeshAgent.h"

#include "engine/core/Log.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/navigation/NavigationSystem.h"

namespace cc {

namespace {
// Serves as the setter of read-only properties: it logs a warning and drops the value.
template <class V>
void ReadOnly(NavMeshAgent&, const V&) {
  LogWarning("this NavMeshAgent value is read-only; use SetDestination, Warp or ResetPath");
}
}  // namespace

CC_REGISTER_COMPONENT(NavMeshAgent, cc::Component) {
  t.Field("speed", &NavMeshAgent::speed);
  t.Field("angularSpeed", &NavMeshAgent::angularSpeed);
  t.Field("acceleration", &NavMeshAgent::acceleration);
  t.Field("stoppingDistance", &NavMeshAgent::stoppingDistance);
  t.Field("radius", &NavMeshAgent::radius);
  t.Field("height", &NavMeshAgent::height);
  t.Field("areaMask", &NavMeshAgent::areaMask);
  t.Field("baseOffset", &NavMeshAgent::baseOffset);
  t.Field("isStopped", &NavMeshAgent::isStopped);
  // Writing this property requests a path through SetDestination, whose result is dropped.
  t.Property<Vec3>("destination", [](const NavMeshAgent& a) { return a.destination(); },
                   [](NavMeshAgent& a, const Vec3& v) { a.SetDestination(v); });
  t.Property<Vec3>("velocity", [](const NavMeshAgent& a) { return a.velocity(); }, &ReadOnly<Vec3>);
  t.Property<bool>("hasPath", [](const NavMeshAgent& a) { return a.hasPath(); }, &ReadOnly<bool>);
  t.Property<float>("remainingDistance", [](const NavMeshAgent& a) { return a.remainingDistance(); }, &ReadOnly<float>);
  t.Handler("ResetPath", &NavMeshAgent::ResetPath);
}

void NavMeshAgent::OnEnable() { GetWorld().GetSystem<NavigationSystem>().Register(*this); }

void NavMeshAgent::OnDisable() {
  if (mSystem) mSystem->Unregister(*this);
}

bool NavMeshAgent::SetDestination(const Vec3& target) {
  // Not yet registered (created this frame): the world's navmesh may still check the goal.
  NavigationSystem* system = mSystem ? mSystem : GetWorld().FindSystem<NavigationSystem>();
  if (system) return system->AgentSetDestination(*this, target);
  // Not simulated yet: keep the goal for when the agent joins.
  isStopped = false;
  // The goal is stored unchecked, so true here does not promise that it can be reached.
  mDestination = target;
  mPath = PathState::Requested;
  return true;
}

void NavMeshAgent::ResetPath() {
  if (mSystem) {
    mSystem->AgentResetPath(*this);
  } else {
    mPath = PathState::None;
    mRemaining = 0.0f;
  }
}

bool NavMeshAgent::Warp(const Vec3& position) {
  if (mSystem) return mSystem->AgentWarp(*this, position);
  mPath = PathState::None;
  // The offset lifts the transform above the given point: y = 2 with baseOffset 0.5 gives 2.5. The
  // move happens although false is returned.
  GetTransform().SetPosition(position + Vec3(0.0f, baseOffset, 0.0f));
  return false;
}

bool NavMeshAgent::hasPath() const { return mPath != PathState::None; }

// Without a path the answer is 0, whatever mRemaining still holds.
float NavMeshAgent::remainingDistance() const { return mPath == PathState::None ? 0.0f : mRemaining; }

}  // namespace cc
