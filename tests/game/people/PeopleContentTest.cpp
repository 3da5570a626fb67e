// The real content of the city's people and shop: the fourteen pedestrians look different and
// carry what the code needs, a few are police; the pick-up, the sensor; and in "Map0" the spawn
// points on the sidewalks, the weapon shop with its signs and counters, and the money label.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "engine/animation/Animator.h"
#include "engine/animation/ProceduralFigureAnimator.h"
#include "engine/audio/AudioSystem.h"
#include "engine/content/Content.h"
#include "engine/core/World.h"
#include "engine/navigation/NavAreas.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/WorldLabel.h"
#include "engine/ui/Text.h"
#include "Scripts/Bots/People.h"
#include "Scripts/Bots/PeopleRigidBody.h"
#include "Scripts/Catalogue.h"
#include "Scripts/Game/Money.h"
#include "Scripts/Game/ShopItem.h"
#include "Scripts/Game/SpawnPeoples.h"
#include "Scripts/Game/SpawnPeoplesController.h"
#include "Scripts/Game/Text3Dworld.h"
#include "Scripts/Objects/MoneyObject.h"
#include "Scripts/Objects/SpinY.h"
#include "Scripts/ObjectsGL.h"
#include "Scripts/Perevod.h"
#include "game/player/Map0World.h"

namespace people_test {
namespace {

using cc::Vec3;

// Reads templates from the content in the source tree. The cache is cleared after the root is set,
// so a template cached under another root cannot stand in for the real one. Each test gets a new
// world, so instances do not carry over.
class RealContent : public ::testing::Test {
 protected:
  void SetUp() override {
    cc::Content::SetRoot(CC_SOURCE_CONTENT_DIR);
    cc::Content::ClearCache();
  }
  cc::World world;
};

// What a person looks like: the colours and sizes of its figure, in a comparable string.
std::string Look(cc::SceneObject& o) {
  std::ostringstream s;
  // The left arm and leg stand for both sides. A missing part is skipped and simply adds nothing
  // to the string.
  for (const char* part : {"Body", "Head", "LegL", "ArmL"}) {
    cc::Transform* t = o.GetTransform().Find(part);
    if (!t) continue;
    const cc::Vec3 sc = t->LocalScale();
    s << part << sc.x << "," << sc.y << ";";
    // Renderers below the part count too, inactive ones included, so something attached to a head
    // or body also makes a figure different.
    for (cc::MeshRenderer* r : t->Object().GetComponentsInChildren<cc::MeshRenderer>(true))
      s << r->color.r << "," << r->color.g << "," << r->color.b << ";";
  }
  return s.str();
}

TEST_F(RealContent, pedestrians_should_carryWhatTheCodeNeedsAndLookDifferent) {
  std::set<std::string> looks;
  int police = 0;
  // The bound is inclusive on purpose: the last round, where n equals PeopleCount, takes the
  // gangster's template through the same checks. With fourteen pedestrians, n runs from 0 to 13
  // for them and is 14 for the gangster.
  for (int n = 0; n <= Catalogue::Templates::PeopleCount; ++n) {
    const bool gangster = n == Catalogue::Templates::PeopleCount;
    const std::string path = gangster ? std::string(Catalogue::Templates::PeopleGangster) : Catalogue::Templates::People(n);
    SCOPED_TRACE(path);
    cc::SceneObject* o = cc::Content::Instantiate(world, path);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->Tag(), "Bots");
    People* p = o->GetComponent<People>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->_DefaultState, 0);
    EXPECT_EQ(p->_Lifes, 100);
    // Compares two truth values, so it fails both for a gangster of another type and for a
    // pedestrian of the gangster's type.
    EXPECT_EQ(p->_TypePeople == TypePeople::GanGangster, gangster);
    police += p->_TypePeople == TypePeople::Police;
    ASSERT_NE(o->GetComponent<cc::NavMeshAgent>(), nullptr);
    ASSERT_NE(o->GetComponent<cc::ProceduralFigureAnimator>(), nullptr);
    const cc::Animator* animator = o->GetComponent<cc::Animator>();
    ASSERT_NE(animator, nullptr);
    // The whole list is compared, so a missing, additional or reordered parameter fails as well.
    EXPECT_EQ(animator->ParameterNames(), (std::vector<std::string>{"walk", "idle", "death", "shoot"}));
    const cc::Collider* body = o->GetComponent<cc::Collider>();
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(body->isTrigger) << "guns and shots hit it";
    for (const char* part : {"Body", "Head", "ArmL", "ArmR", "LegL", "LegR"}) EXPECT_NE(o->GetTransform().Find(part), nullptr) << part;
    if (!gangster) {
      // insert reports false when an equal string is already in the set, that is, when an earlier
      // pedestrian has the same look. The gangster is left out and may resemble one of them.
      EXPECT_TRUE(looks.insert(Look(*o)).second) << "looks like another pedestrian";
    }
  }
  EXPECT_GE(police, 2);
  EXPECT_LE(police, 3);
}

TEST_F(RealContent, pickupAndSensor_should_carryTheirComponents) {
  cc::SceneObject* money = cc::Content::Instantiate(world, std::string(Catalogue::Templates::Money));
  ASSERT_NE(money, nullptr);
  EXPECT_NE(money->GetComponent<MoneyObject>(), nullptr);
  ASSERT_NE(money->GetComponent<cc::Collider>(), nullptr);
  EXPECT_FALSE(money->GetComponent<cc::Collider>()->isTrigger) << "pointer rays only see solid colliders";
  // The turning part may be a child of the pick-up, so the search goes below the root object.
  EXPECT_NE(money->GetComponentInChildren<SpinY>(), nullptr) << "it turns";
  cc::SceneObject* sensor = cc::Content::Instantiate(world, std::string(Catalogue::Templates::PeopleRigidBody));
  ASSERT_NE(sensor, nullptr);
  EXPECT_NE(sensor->GetComponent<PeopleRigidBody>(), nullptr);
  ASSERT_NE(sensor->GetComponent<cc::Collider>(), nullptr);
  // The opposite of the pick-up: the sensor must be a trigger, and by the rule above pointer rays
  // then pass it by.
  EXPECT_TRUE(sensor->GetComponent<cc::Collider>()->isTrigger);
}

// "Map0" loaded once for the suite.
class Map0People : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The text table is static and may hold entries from an earlier suite, so it is emptied before
    // the map is loaded.
    Perevod::_T.clear();
    sLoaded = player_test::Map0World::Load(60);
  }
  static void TearDownTestSuite() {
    player_test::Map0World::Unload();
    // The label went with the world, so the static reference to it is dropped for the suites that
    // follow.
    ObjectsGL::_MoneyScript.Reset();
  }
  // A failed assertion in SetUp keeps the test body from running, so no case works on a map that
  // did not load.
  void SetUp() override { ASSERT_TRUE(sLoaded); }
  static cc::World& W() { return player_test::Map0World::W(); }
  static cc::NavigationSystem& Nav() { return W().GetSystem<cc::NavigationSystem>(); }

  static inline bool sLoaded = false;
};

TEST_F(Map0People, spawnPoints_should_lieOnWalkableSidewalksAndServeTheOneRegistry) {
  const std::vector<SpawnPeoplesController*> registries = W().FindObjectsOfType<SpawnPeoplesController>();
  ASSERT_EQ(registries.size(), 1u);
  SpawnPeoplesController* registry = registries.front();
  const std::vector<SpawnPeoples*> points = W().FindObjectsOfType<SpawnPeoples>();
  EXPECT_GT(points.size(), 60u);
  // The equal counts rule out a point that failed to register and, as long as all registered, one
  // that did so twice.
  EXPECT_EQ(registry->_Points.size(), points.size()) << "each registered itself as a waypoint";
  EXPECT_NE(registry->_PeopleRigidBody.Get(), nullptr);
  const Vec3 spawn = W().FindByName("Spawn")->GetTransform().Position();
  int reachable = 0;
  for (SpawnPeoples* sp : points) {
    const Vec3 p = sp->GetTransform().Position();
    SCOPED_TRACE(::testing::Message() << sp->Object().Name() << " at " << p.x << ", " << p.z);
    EXPECT_EQ(sp->_SpawnPeoplesController.Get(), registry);
    const cc::Collider* trigger = sp->GetComponent<cc::Collider>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->isTrigger);
    cc::NavMeshHit hit;
    // Within a metre: a lamp post or tree beside the point may keep the navmesh a little away.
    ASSERT_TRUE(Nav().SamplePosition(p, 1.0f, cc::NavAreas::AllAreas, hit));
    EXPECT_EQ(hit.area, cc::NavAreas::Walkable);
    EXPECT_NEAR(p.y, 0.15f, 0.01f) << "on the raised paving";
    cc::NavMeshPath path;
    // A path can be found and still stop short of its goal, so it must also be complete. The
    // successes are added up and compared with the number of points at the end.
    reachable += Nav().CalculatePath(spawn, p, cc::NavAreas::AllAreas, path) && path.complete;
  }
  EXPECT_EQ(reachable, int(points.size()));
}

TEST_F(Map0People, weaponShop_should_signItselfAndSellAGrenadeAGunAndFood) {
  std::set<int> signs;
  // A set is enough because only the presence of an id matters; several signs may share one.
  for (Text3Dworld* t : W().FindObjectsOfType<Text3Dworld>()) signs.insert(t->_TextId);
  EXPECT_TRUE(signs.count(15) && signs.count(16)) << "\"Store\" and \"Weapon\"";
  const cc::SceneObject* place = W().FindByName("WeaponShopPlace");
  ASSERT_NE(place, nullptr);
  std::set<std::string> sold;
  const Vec3 spawn = W().FindByName("Spawn")->GetTransform().Position();
  for (ShopItem* s : W().FindObjectsOfType<ShopItem>()) {
    SCOPED_TRACE(s->_NamePrefab);
    sold.insert(s->_NamePrefab);
    ASSERT_NE(s->_PriceLabel.Get(), nullptr);
    // The label's text has to match the price set on the counter, so a price changed in the map
    // must show on its sign.
    EXPECT_EQ(s->_PriceLabel->text, std::to_string(s->_Price));
    EXPECT_GT(s->_Price, 0);
    ASSERT_NE(s->_PointSpawnItem.Get(), nullptr);
    const Vec3 out = s->_PointSpawnItem->GetTransform().Position();
    // This is the straight distance to the shop's marker; whether the counter can be walked to is
    // checked separately below.
    EXPECT_LT(cc::Distance(s->GetTransform().Position(), place->GetTransform().Position()), 20.0f);
    // The player can walk up to the counter and tap it from the spawn point of the item.
    EXPECT_LE(cc::Distance(out, s->GetTransform().Position()), 3.0f);
    // The path leads to the item's spawn point and not to the counter, whose own position need not
    // be on walkable ground.
    cc::NavMeshPath path;
    EXPECT_TRUE(Nav().CalculatePath(spawn, out, cc::NavAreas::AllAreas, path) && path.complete) << "reachable on foot";
  }
  EXPECT_TRUE(sold.count("F1"));
  // Either gun will do, and either food below, so the stock may change without breaking the test
  // as long as each kind is on sale.
  EXPECT_TRUE(sold.count("AK12") || sold.count("MP5"));
  EXPECT_TRUE(sold.count("Hamburger") || sold.count("Bananas"));
  for (const std::string& item : sold) {
    // Each name on sale must be in the catalogue's list, which catches a misspelt item in the map
    // that the checks above would let through.
    EXPECT_NE(std::find(Catalogue::Templates::ItemPrefabs.begin(), Catalogue::Templates::ItemPrefabs.end(), item),
                                                  Catalogue::Templates::ItemPrefabs.end()) << item;
  }
}

TEST_F(Map0People, moneyLabel_should_registerAndShowTheMoney) {
  // No frame is stepped here: the label must have registered itself while the suite loaded the
  // map.
  Money* label = ObjectsGL::_MoneyScript.Get();
  ASSERT_NE(label, nullptr);
  ASSERT_NE(label->_Text.Get(), nullptr);
  // Compared with the current amount and not a fixed number, so the check does not depend on what
  // the map starts the player with.
  EXPECT_EQ(label->_Text->text, std::to_string(ObjectsGL::_Money));
}

}  // namespace
}  // namespace people_test
