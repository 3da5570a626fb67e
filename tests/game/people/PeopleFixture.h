#pragma once
// A flat walkable square with the player standing still (its controller present but disabled, so
// the tests place it), a pedestrian registry, and a temporary content folder of small stand-in
// templates: fourteen numbered pedestrians, a police officer, a gangster, the money pick-up, the
// sensor, a test world item, and sounds, flash and message popup as plain named objects that the
// tests count. Fixed frame time of 1/64 s.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/content/Content.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshSource.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Prefs.h"
#include "Scripts/Bots/People.h"
#include "Scripts/FPSController/FPSController.h"
#include "Scripts/Game/SpawnPeoplesController.h"
#include "Scripts/ObjectsGL.h"
#include "Scripts/Perevod.h"
#include "support/TempContent.h"

namespace people_test {

using cc::Vec3;

inline void ResetGlobals() {
  ObjectsGL::_MessageText.clear();
  ObjectsGL::_Lifes = 100;
  ObjectsGL::_Player.Reset();
  ObjectsGL::_FPSController.Reset();
  ObjectsGL::_MoneyScript.Reset();
  ObjectsGL::_Money = 0;
  Perevod::_T.clear();
}

using TempContent = cc::test::TempContent;

/// A person template: capsule, agent, animator with the four parameters and People of `kind`.
inline std::string PersonJson(const std::string& name, int kind, const std::string& extraPeopleFields = "") {
  return R"({"name": ")" + name + R"(", "tag": "Bots", "components": [
    {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8, "center": [0, 0.9, 0]},
    {"type": "NavMeshAgent", "speed": 1.5, "radius": 0.3, "acceleration": 20},
    {"type": "Animator", "parameters": ["walk", "idle", "death", "shoot"]},
    {"type": "People", "_TypePeople": )" + std::to_string(kind) + extraPeopleFields + "}]}";
}

class PeopleTest : public ::testing::Test {
 protected:
  static constexpr float kDt = 1.0f / 64.0f;

  void SetUp() override {
    cc::AudioSystem::SetHeadless(true);
    cc::Random::Seed(7);
    ResetGlobals();
    for (int i = 0; i < 20; ++i) Perevod::_T.push_back("text " + std::to_string(i));
    for (int n = 0; n < 14; ++n) content.WriteTemplate("Peoples/People" + std::to_string(n), PersonJson("People" + std::to_string(n), 0));
    content.WriteTemplate("Peoples/Police", PersonJson("Police", 1));
    content.WriteTemplate("Peoples/PeopleGangster", PersonJson("PeopleGangster", 2));
    content.WriteTemplate("Objects/Money", R"({"name": "Money", "components": [
      {"type": "BoxCollider", "size": [0.5, 0.4, 0.5]}, {"type": "MoneyObject"}]})");
    content.WriteTemplate("Objects/PeopleRigidBody", R"({"name": "PeopleRigidBody", "components": [
      {"type": "BoxCollider", "isTrigger": true, "size": [0.6, 1.8, 0.6], "center": [0, 0.9, 0]},
      {"type": "PeopleRigidBody"}]})");
    content.WriteTemplate("Objects/Items/Test", R"({"name": "TestItem"})");
    content.WriteTemplate("Sounds/shoot00", R"({"name": "SoundShoot"})");
    content.WriteTemplate("Sounds/Bag", R"({"name": "SoundBag"})");
    content.WriteTemplate("Sounds/Coins", R"({"name": "SoundCoins"})");
    content.WriteTemplate("Sounds/Pickup", R"({"name": "SoundPickup"})");
    content.WriteTemplate("FX/MuzzleFlash", R"({"name": "MuzzleFlash"})");
    content.WriteTemplate("FX/FXshoot", R"({"name": "FXshoot"})");
    content.WriteTemplate("UI/Message", R"({"name": "Message"})");

    cc::SceneObject& ground = world.CreateObject("Ground");
    auto* box = ground.AddComponent<cc::BoxCollider>();
    box->size = {160.0f, 2.0f, 160.0f};
    box->center = {0.0f, -1.0f, 0.0f};
    auto* nav = ground.AddComponent<cc::NavMeshSource>();
    nav->size = {160.0f, 0.2f, 160.0f};
    nav->center = {0.0f, -0.1f, 0.0f};

    player = &world.CreateObject("Player");
    player->SetTag("Player");
    auto* mover = player->AddComponent<cc::CharacterController>();
    mover->radius = 0.4f;
    mover->height = 1.8f;
    mover->center = {0.0f, 0.92f, 0.0f};
    fps = player->AddComponent<FPSController>();
    fps->SetEnabled(false);  // the tests place the player; only its shooting flag is read
    ObjectsGL::_Player = player;
    ObjectsGL::_FPSController = fps;

    registryObject = &world.CreateObject("Peoples");
    registry = registryObject->AddComponent<SpawnPeoplesController>();
  }
  void TearDown() override { ResetGlobals(); }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.Frame(kDt);
  }
  /// Runs frames until `seconds` more of game time have passed.
  void Wait(float seconds) { Step(int(seconds / kDt + 0.5f)); }

  void PlacePlayer(const Vec3& p) { player->GetTransform().SetPosition(p); }
  Vec3 PlayerPosition() const { return player->GetTransform().Position(); }

  /// A waypoint of the registry (a plain object, as a spawn point's own object is).
  cc::SceneObject* Waypoint(const Vec3& p) {
    cc::SceneObject& o = world.CreateObject("Waypoint");
    o.GetTransform().SetPosition(p);
    registry->_AddPoint(&o);
    return &o;
  }

  /// Instantiates a person template at `p`, with the registry (and on its list) when asked.
  People* Spawn(const std::string& path, const Vec3& p, bool registered = false) {
    cc::SceneObject* o = cc::Content::Instantiate(world, path, p);
    if (!o) return nullptr;
    People* person = o->GetComponent<People>();
    if (registered) {
      person->_SpawnPeoplesController = registry;
      registry->_AddPeoples(o);
    }
    return person;
  }
  /// A person whose agent is off: it keeps the place the test gives it.
  People* SpawnStill(const std::string& path, const Vec3& p) {
    People* person = Spawn(path, p);
    person->GetComponent<cc::NavMeshAgent>()->SetEnabled(false);
    return person;
  }

  int Count(const std::string& name) const { return int(world.FindAllByName(name, true).size()); }

  TempContent content;
  cc::World world;
  cc::SceneObject* player = nullptr;
  FPSController* fps = nullptr;
  cc::SceneObject* registryObject = nullptr;
  SpawnPeoplesController* registry = nullptr;
};

}  // namespace people_test
