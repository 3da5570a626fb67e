#pragma once
// The player's small world (ground, spawn, on-foot controls, the player) plus a straight road on
// the navmesh, the repository's car, sensor, driving and door templates copied into the test
// content, and a stand-in explosion whose instances are counted. Fixed frame time of 1/64 s.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/Random.h"
#include "engine/content/Content.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshSource.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/player/PlayerFixture.h"
#include "Scripts/Bots/Car.h"
#include "Scripts/Bots/CarRigidBody.h"
#include "Scripts/FPSController/CanvasCarControll.h"
#include "Scripts/FPSController/HandCarDoor.h"
#include "Scripts/FPSController/HandPlayer.h"
#include "Scripts/Game/SpawnCarsController.h"
#include "Scripts/ObjectsGL.h"

namespace traffic_test {

inline void ResetTrafficGlobals() {
  ObjectsGL::_SpawnCarsController.Reset();
  ObjectsGL::_HandPlayer.Reset();
  ObjectsGL::_CanvasCarControll.Reset();
}

class TrafficTest : public player_test::PlayerTest {
 protected:
  static constexpr float kRoadHalfWidth = 5.0f;   // the road runs along z at x in [-5, 5]
  static constexpr float kRoadHalfLength = 150.0f;

  void SetUp() override {
    PlayerTest::SetUp();
    ResetTrafficGlobals();
    cc::Random::Seed(7);
    for (const char* path : {"Cars/Car8", "Cars/Car16", "Cars/Car60", "Cars/Car43", "Cars/Car5", "Cars/Car24",
                             "Objects/CarRigidBody", "Objects/CameraCar", "UI/HandCarDoor", "UI/CanvasCarControll"}) {
      CopyTemplate(path);
    }
    content.Write("templates/FX/GrenadeExplosionFire.json", R"({"name": "GrenadeExplosionFire"})");
  }
  void TearDown() override {
    ResetTrafficGlobals();
    PlayerTest::TearDown();
  }

  /// The player's world, a straight road on the navmesh ("Road" in [-5, 5] x [-150, 150], open
  /// "Walkable" ground beside it to |x| = 20) and, when asked, the player's hand trigger.
  void BuildRoad(bool withHand = true) {
    Build({0.0f, 0.0f, 0.0f});
    cc::SceneObject& road = world.CreateObject("Road");
    auto* lanes = road.AddComponent<cc::NavMeshSource>();
    lanes->area = "Road";
    lanes->size = {2.0f * kRoadHalfWidth, 0.2f, 2.0f * kRoadHalfLength};
    lanes->center = {0.0f, -0.1f, 0.0f};
    for (float side : {-1.0f, 1.0f}) {
      cc::SceneObject& verge = world.CreateObject("Verge");
      verge.GetTransform().SetPosition({side * 12.5f, 0.0f, 0.0f});
      auto* s = verge.AddComponent<cc::NavMeshSource>();
      s->size = {15.0f, 0.2f, 2.0f * kRoadHalfLength};
      s->center = {0.0f, -0.1f, 0.0f};
    }
    ASSERT_TRUE(world.GetSystem<cc::NavigationSystem>().Build());
    if (withHand) {
      cc::SceneObject& hand = world.CreateObject("Hand", player);
      hand.AddComponent<cc::Rigidbody>()->isKinematic = true;
      auto* box = hand.AddComponent<cc::BoxCollider>();
      box->isTrigger = true;
      box->size = {2.6f, 1.6f, 2.6f};
      box->center = {0.0f, 0.9f, 0.0f};
      this->hand = hand.AddComponent<HandPlayer>();
    }
    Step();
  }

  /// A traffic registry with waypoints at `points`; its sensor starts where its template puts it.
  SpawnCarsController& MakeRegistry(std::initializer_list<cc::Vec3> points = {}) {
    cc::SceneObject& o = world.CreateObject("Traffic");
    auto* registry = o.AddComponent<SpawnCarsController>();
    for (const cc::Vec3& p : points) {
      cc::SceneObject& w = world.CreateObject("Waypoint", &o);
      w.GetTransform().SetPosition(p);
      registry->_AddPoint(&w);
    }
    return *registry;
  }

  /// A car from the repository's template `number` at `at`, optionally registered with `registry`.
  Car& MakeCar(cc::Vec3 at, int number = 16, SpawnCarsController* registry = nullptr) {
    cc::SceneObject* o = cc::Content::Instantiate(world, "Cars/Car" + std::to_string(number), at, cc::IdentityQuat());
    EXPECT_NE(o, nullptr);
    Car* car = o->GetComponent<Car>();
    if (registry) {
      car->_SpawnCarsController = registry;
      registry->_AddCars(o);
    }
    return *car;
  }

  /// A car parked as parking spots park them, unlocked.
  Car& MakeParkedCar(cc::Vec3 at) {
    Car& car = MakeCar(at);
    car._DefaultState = 3;
    car._Lock = false;
    car._NavMeshAgent->areaMask = -1;
    return car;
  }

  /// Puts the player at `p` (walking off while doing so).
  void PlacePlayer(cc::Vec3 p) {
    auto* walker = player->GetComponent<cc::CharacterController>();
    walker->SetEnabled(false);
    player->GetTransform().SetPosition(p);
    walker->SetEnabled(true);
  }

  int CountExplosions() const { return int(world.FindAllByName("GrenadeExplosionFire").size()); }
  static bool Gone(const cc::ObjectRef& o) { return !o.Get() || o->IsDestroyPending(); }

  HandPlayer* hand = nullptr;

 private:
  void CopyTemplate(const std::string& path) {
    std::ifstream in(std::string(CC_SOURCE_CONTENT_DIR) + "/templates/" + path + ".json");
    ASSERT_TRUE(in) << path;
    std::stringstream ss;
    ss << in.rdbuf();
    content.WriteTemplate(path, ss.str());
  }
};

}  // namespace traffic_test
