#pragma once
// Matches a person's stride to its pace: while the figure walks, the animation runs faster the
// faster the navigation agent moves, so a pedestrian who was shot runs rather than slides.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace cc {
class Animator;
class NavMeshAgent;
}  // namespace cc

class PeopleGait : public cc::Component {
 public:
  float walkingPace = 1.5f;  // metres per second at which the stride plays at normal speed, > 0
  float minSpeed = 0.6f;     // slowest and fastest playback while moving
  float maxSpeed = 2.6f;

  void Update() override;

 private:
  cc::Ref<cc::Animator> mAnimator;
  cc::Ref<cc::NavMeshAgent> mAgent;
};
