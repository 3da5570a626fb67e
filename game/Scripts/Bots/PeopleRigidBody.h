#pragma once
// The shared pedestrian sensor: a trigger volume the pedestrian registry moves onto one of its
// pedestrians each frame. Its contacts change nothing.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class People;

class PeopleRigidBody : public cc::Component {
 public:
  cc::Ref<People> _People;  // the pedestrian visited this frame
};
