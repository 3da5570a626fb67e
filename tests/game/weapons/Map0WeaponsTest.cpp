// The weapons in the real city: the world items and props placed in "Map0", and the way from the
// spawn to a gun in hand through the HUD, as a player takes it.
#include <gtest/gtest.h>

#include "engine/physics/Physics.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Camera.h"
#include "game/player/Map0World.h"
#include "Scripts/Catalogue.h"
#include "Scripts/FPSController/FPSController.h"
#include "Scripts/Game/BackPackIco.h"
#include "Scripts/Game/DestroyObjects.h"
#include "Scripts/Game/ShootIco.h"
#include "Scripts/Objects/BackPack.h"
#include "Scripts/Objects/BackPackItem.h"
#include "Scripts/Objects/Items.h"
#include "Scripts/ObjectsGL.h"

namespace weapons_test {
namespace {

using cc::Vec3;

// Checks the weapons content of the built city and then plays the route from tapping a gun to
// firing it. The city is loaded once and shared by the tests, so changes last: the gun taken in
// the final test is gone for whatever runs after it. The preferences store is opened along with
// the city, because the last step reads the saved backpack from it.
class Map0Weapons : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sLoaded = player_test::Map0World::Load(60);
    if (sLoaded) cc::Prefs::Instance().Open(cc::Paths::DataDir() / "prefs.sqlite3");
  }
  static void TearDownTestSuite() {
    cc::Prefs::Instance().Close();
    player_test::Map0World::Unload();
  }
  // A fatal failure here makes googletest skip the test body, so no test touches a city that did
  // not load.
  void SetUp() override { ASSERT_TRUE(sLoaded) << "Map0 did not build; see the messages above"; }
  static cc::World& W() { return player_test::Map0World::W(); }
  static Vec3 SpawnAt() { return W().FindByName("Spawn")->GetTransform().Position(); }
  static inline bool sLoaded = false;
};

TEST_F(Map0Weapons, city_should_offerAGunNearTheSpawnAndFoodInSeveralPlaces) {
  int gunsNear = 0, food = 0;
  for (Items* item : W().FindObjectsOfType<Items>()) {
    const ItemsClass* entry = ObjectsGL::FindItem(item->_ID);
    ASSERT_NE(entry, nullptr) << item->Object().Name() << " has no catalogue entry";
    // A substring match, so an object's name may carry more than the prefab's name.
    EXPECT_EQ(item->Object().Name().find(entry->Prefab) != std::string::npos, true) << item->Object().Name();
    const Vec3 at = item->GetTransform().Position();
    if (entry->Type == "Gun" && cc::Distance(at, SpawnAt()) <= 50.0f) ++gunsNear;
    if (entry->Type == "Food") ++food;
    // Resting on something, not floating or sunk: a short ray down from just above meets a surface.
    cc::RaycastHit hit;
    // From 0.3 m above the item the ray runs 0.6 m, ending 0.3 m below it: an item at height 1.0
    // is probed from 1.3 to 0.7. The mask leaves out the layer rays ignore.
    EXPECT_TRUE(cc::Physics::Raycast(at + Vec3(0.0f, 0.3f, 0.0f), cc::Vectors::Down, 0.6f, ~(1u << cc::Layers::IgnoreRaycast), hit))
        << item->Object().Name();
  }
  EXPECT_GE(gunsNear, 1);
  EXPECT_GE(food, 3);
}

TEST_F(Map0Weapons, hospitalGate_should_beADestructiblePropThatOneGrenadeTakes) {
  cc::SceneObject* gate = W().FindByName(Catalogue::Objects::HospitalGate);
  ASSERT_NE(gate, nullptr);
  EXPECT_EQ(gate->Tag(), Catalogue::Tags::DestroyObjects);
  ASSERT_NE(gate->GetComponent<DestroyObjects>(), nullptr);
  EXPECT_EQ(gate->GetComponent<DestroyObjects>()->_Lifes, 100);
  int props = 0;
  // A tagged object without the component adds nothing, so the tag alone does not count as a prop.
  for (cc::SceneObject* o : W().FindByTag(Catalogue::Tags::DestroyObjects)) props += o->GetComponent<DestroyObjects>() ? 1 : 0;
  EXPECT_GE(props, 20) << "bins, barriers and hydrants along the streets";
}

// The gun within reach of the spawn is in the player's first view, on a landscape screen and on a
// narrow portrait phone alike, and a tap where it shows lands on it: a newcomer sees it and can
// take it without looking round first.
TEST_F(Map0Weapons, spawnGun_should_showInTheFirstViewAtEveryScreenShapeAndTakeATapWhereItShows) {
  Items* gun = nullptr;
  for (Items* item : W().FindObjectsOfType<Items>()) {
    if (cc::Distance(item->GetTransform().Position(), SpawnAt()) <= 3.0f) gun = item;
  }
  ASSERT_NE(gun, nullptr) << "a gun within tapping reach of the spawn";
  cc::Camera* camera = cc::Camera::Main(W());
  ASSERT_NE(camera, nullptr);
  const auto onGun = [&](const cc::SceneObject* o) {
    for (; o; o = o->Parent())
      if (o == &gun->Object()) return true;
    return false;
  };
  for (const cc::Vec2 screen : {cc::Vec2(1280.0f, 720.0f), cc::Vec2(720.0f, 1280.0f), cc::Vec2(2560.0f, 720.0f)}) {
    SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y);
    cc::Camera::SetViewportSize(screen);
    const Vec3 at = camera->WorldToScreenPoint(gun->GetTransform().Position());
    EXPECT_GT(at.z, 0.0f) << "in front of the camera";
    // Inside the screen by a margin, so some of the gun shows and a finger can reach it.
    EXPECT_GT(at.x, 0.03f * screen.x);
    EXPECT_LT(at.x, 0.97f * screen.x);
    EXPECT_GT(at.y, 0.03f * screen.y);
    EXPECT_LT(at.y, 0.97f * screen.y);
    const cc::Ray ray = camera->ScreenPointToRay(cc::Vec2(at.x, at.y));
    cc::RaycastHit hit;
    ASSERT_TRUE(cc::Physics::Raycast(ray.origin, ray.direction, 10.0f, hit));
    EXPECT_TRUE(onGun(hit.Object())) << "the tap lands on " << hit.Object()->Name();
  }
  cc::Camera::SetViewportSize({0.0f, 0.0f});
}

TEST_F(Map0Weapons, fromTheSpawn_should_takeTheGunIntoTheHandAndFire) {
  // Starts from an empty backpack, so the single entry expected below can only be the gun.
  ObjectsGL::_BackPack.emplace();
  Items* gun = nullptr;
  for (Items* item : W().FindObjectsOfType<Items>()) {
    if (cc::Distance(item->GetTransform().Position(), SpawnAt()) <= 3.0f) gun = item;
  }
  ASSERT_NE(gun, nullptr) << "a gun within tapping reach of the spawn";
  gun->OnPointerDown({});
  // One frame between press and release is a hold of about 0.017 s, well under the 0.3 s limit of
  // a tap.
  W().Frame(1.0f / 60.0f);
  gun->OnPointerUp({});
  ASSERT_EQ(ObjectsGL::_BackPack->size(), 1u);
  BackPackIco* icon = W().FindObjectOfType<BackPackIco>();
  ASSERT_NE(icon, nullptr) << "the HUD backpack icon";
  icon->_OpenBackPack();
  W().Frame(1.0f / 60.0f);
  BackPackItem* row = W().FindObjectOfType<BackPackItem>();
  ASSERT_NE(row, nullptr);
  row->_Click();
  W().Frame(1.0f / 60.0f);
  FPSController* fps = ObjectsGL::_FPSController.Get();
  ASSERT_NE(fps, nullptr);
  ASSERT_NE(fps->_ItemInHand.Get(), nullptr);
  ShootIco* button = W().FindObjectOfType<ShootIco>();
  ASSERT_NE(button, nullptr);
  // Thirty frames make 0.5 s, longer than the fire button's 0.3 s gate.
  for (int i = 0; i < 30; ++i) W().Frame(1.0f / 60.0f);
  button->_Shoot();
  EXPECT_TRUE(fps->_StateShooting);
  // ID 0 with one unit: the pick-up was saved, and firing the gun used up no unit.
  EXPECT_EQ(cc::Prefs::Instance().GetString(Catalogue::SaveKeys::BackPack, ""), "0:1;");
}

}  // namespace
}  // namespace weapons_test
