/*
 * Each frame sets the animator's playback speed from the agent's horizontal velocity, looking up
 * either component again while its reference is empty.
 */
#include "PeopleGait.h"

#include <algorithm>

#include "engine/animation/Animator.h"
#include "engine/core/Registration.h"
#include "engine/navigation/NavMeshAgent.h"
#include "Scripts/Catalogue.h"

using namespace cc;

CC_REGISTER_COMPONENT(PeopleGait, cc::Component) {
  t.Field("walkingPace", &PeopleGait::walkingPace);
  t.Field("minSpeed", &PeopleGait::minSpeed);
  t.Field("maxSpeed", &PeopleGait::maxSpeed);
}

void PeopleGait::Update() {
  if (!mAnimator) mAnimator = GetComponent<Animator>();
  if (!mAgent) mAgent = GetComponent<NavMeshAgent>();
  Animator* animator = mAnimator.Get();
  if (!animator) return;
  const NavMeshAgent* agent = mAgent.Get();
  // Stays at normal speed when the walk parameter is off, so other animations are not scaled.
  float speed = 1.0f;
  if (agent && agent->IsActiveAndEnabled() && animator->GetBool(Catalogue::Animations::Walk)) {
    const Vec3 v = agent->velocity();
    const float pace = std::sqrt(v.x * v.x + v.z * v.z);
    // With the defaults, 3 m/s gives 2.0 and 6 m/s gives 4.0, clamped to 2.6; the 0.01 floor
    // prevents division by zero.
    speed = std::clamp(pace / std::max(walkingPace, 0.01f), minSpeed, maxSpeed);
  }
  animator->speed = speed;
}
