#pragma once
// A world with physics, helpers that build colliders, and a component recording trigger calls.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace cc::test {

/// Records trigger calls as "enter:<other object>" / "exit:<other object>".
struct TriggerLog : Component {
  std::vector<std::string> events;
  std::function<void(const std::string&)> onEvent;  // also told each event (outlives the component)
  void OnTriggerEnter(Collider& other) override { Note("enter:" + other.Object().Name()); }
  void OnTriggerExit(Collider& other) override { Note("exit:" + other.Object().Name()); }
  void Note(const std::string& e) {
    events.push_back(e);
    if (onEvent) onEvent(e);
  }
};

class PhysicsFixture : public ::testing::Test {
 protected:
  static constexpr float kStep = 0.02f;

  PhysicsWorld& Physics() { return world.GetSystem<PhysicsWorld>(); }

  SceneObject& MakeBox(const std::string& name, Vec3 position, Vec3 size, bool trigger = false, SceneObject* parent = nullptr) {
    SceneObject& o = world.CreateObject(name, parent);
    o.GetTransform().SetPosition(position);
    auto* box = o.AddComponent<BoxCollider>();
    box->size = size;
    box->isTrigger = trigger;
    return o;
  }

  SceneObject& MakeSphere(const std::string& name, Vec3 position, float radius, bool trigger = false) {
    SceneObject& o = world.CreateObject(name);
    o.GetTransform().SetPosition(position);
    auto* s = o.AddComponent<SphereCollider>();
    s->radius = radius;
    s->isTrigger = trigger;
    return o;
  }

  /// Runs frames of exactly one physics step each.
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.Frame(kStep);
  }

  World world;
};

}  // namespace cc::test
