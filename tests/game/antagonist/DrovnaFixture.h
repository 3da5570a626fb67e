#pragma once
// The player of the player tests (ground top at y = 0, spawn at the origin, looking +Z) and an
// antagonist built as the map's is: a model with the animation controller, an eye point level with
// the player's camera, a death-view marker and a navigation agent. Stand-in templates for the chase
// music (removes itself after 1 s) and the kick sound. Fixed frame time 1/64 s.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/Random.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshSource.h"
#include "engine/navigation/NavigationSystem.h"
#include "game/player/PlayerFixture.h"
#include "Scripts/Bots/Drovna.h"

namespace antagonist_test {

using cc::Vec3;

class DrovnaTest : public player_test::PlayerTest {
 protected:
  static constexpr float kEyeHeight = 1.6f;  // the player camera's height above its feet

  void SetUp() override {
    PlayerTest::SetUp();
    content.Write("templates/Sounds/HorrorSee.json",
                  R"({"name": "HorrorSee", "components": [{"type": "DestroyY", "_TimeLeft": 1.0}]})");
    content.Write("templates/Sounds/Kick.json", R"({"name": "Kick", "components": [{"type": "DestroyY", "_TimeLeft": 10.0}]})");
    cc::Random::Seed(12);
  }

  /// The player standing at the origin; `feet` is where it stands once settled.
  void BuildPlayer() {
    Build();
    Step(2);
    feet = PlayerPosition();
  }

  /// A patrol point: a plain object tagged "Bots".
  cc::SceneObject* AddPatrolPoint(Vec3 at) {
    cc::SceneObject& p = world.CreateObject("Patrol" + std::to_string(points.size()));
    p.SetTag("Bots");
    p.GetTransform().SetPosition(at);
    points.push_back(&p);
    return &p;
  }

  /// The antagonist with its feet at `at`, facing `yaw` degrees about the vertical (0 = +Z).
  Drovna* AddDrovna(Vec3 at, float yaw = 0.0f, bool withAgent = true) {
    cc::SceneObject& root = world.CreateObject("Drovna");
    root.GetTransform().SetPositionAndRotation(at, cc::QuatFromEuler({0.0f, yaw, 0.0f}));
    cc::SceneObject& model = world.CreateObject("Model", &root);
    animator = model.AddComponent<cc::Animator>();
    animator->SetParameterNames({"walk", "idle", "attack"});
    eye = &world.CreateObject("Eye", &model);
    eye->GetTransform().SetLocalPosition({0.0f, kEyeHeight, 0.0f});
    marker = &world.CreateObject("DeathView", &root);
    marker->GetTransform().SetLocalPosition({0.0f, 2.0f, 1.5f});
    if (withAgent) root.AddComponent<cc::NavMeshAgent>();
    drovna = root.AddComponent<Drovna>();
    drovna->_Animator = animator;
    drovna->_HeadBot = eye;
    drovna->_DeadCameraPos = marker;
    return drovna;
  }

  /// Feet of an antagonist facing +Z that sees the player's head `distance` metres away, `degrees`
  /// off its facing, on a level line.
  Vec3 Facing(float distance, float degrees) const {
    const float r = degrees * cc::kDeg2Rad;
    return feet - distance * Vec3(std::sin(r), 0.0f, std::cos(r));
  }

  /// Runs frames until the antagonist has been through a state-2 frame from a standing start:
  /// one to start and take its first goal, one to head for it, one of travel.
  void StartTravel() { Step(3); }

  /// Commands the antagonist to walk to `goal` (command 6) and runs that frame.
  void Command(Vec3 goal) {
    drovna->_Vector3Public = goal;
    drovna->_StatePublic = 6;
    Step();
  }

  /// A walkable navmesh over the ground, 120 m square.
  void BuildNavMesh() {
    cc::SceneObject* ground = world.FindByName("Ground");
    ASSERT_NE(ground, nullptr);
    auto* source = ground->AddComponent<cc::NavMeshSource>();
    source->size = {120.0f, 2.0f, 120.0f};
    ASSERT_TRUE(world.GetSystem<cc::NavigationSystem>().Build());
  }

  int Count(const char* name) const { return int(world.FindAllByName(name).size()); }
  int Music() const { return Count("HorrorSee"); }
  Vec3 DrovnaPosition() const { return drovna->GetTransform().Position(); }

  Vec3 feet{0.0f};
  std::vector<cc::SceneObject*> points;
  Drovna* drovna = nullptr;
  cc::Animator* animator = nullptr;
  cc::SceneObject* eye = nullptr;
  cc::SceneObject* marker = nullptr;
};

}  // namespace antagonist_test
