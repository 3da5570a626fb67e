// Damage zones, the explosion effect, destructible props and the street props of the generator.
#include "WeaponsFixture.h"

#include "Scripts/Bots/Car.h"
#include "Scripts/Bots/People.h"
#include "Scripts/Game/Damage.h"
#include "Scripts/Game/DeathZone.h"
#include "Scripts/Game/DestroyObjects.h"
#include "Scripts/Game/ExplosionPush.h"

namespace weapons_test {
namespace {

class ZoneTest : public WeaponsTest {
 protected:
  /// A zone of 1 m radius dealing `damage`, 20 m to the side of the player.
  DeathZone& Zone(int damage) {
    cc::SceneObject& o = world.CreateObject("Zone");
    o.GetTransform().SetPosition(kZoneAt);
    // The zone carries the rigid body, as a prop has only a collider; being kinematic, it does not
    // fall out of place.
    o.AddComponent<cc::Rigidbody>()->isKinematic = true;
    auto* sphere = o.AddComponent<cc::SphereCollider>();
    sphere->isTrigger = true;
    sphere->radius = 1.0f;
    auto* zone = o.AddComponent<DeathZone>();
    zone->_Damage = damage;
    return *zone;
  }
  /// A prop tagged "DestroyObjects" with `lifes`, away from the zone.
  DestroyObjects& Prop(int lifes, cc::Vec3 at = kAway, const std::string& tag = "DestroyObjects") {
    cc::SceneObject& o = world.CreateObject("Prop");
    o.SetTag(tag);
    o.GetTransform().SetPosition(at);
    o.AddComponent<cc::BoxCollider>()->size = cc::Vec3(0.5f);
    auto* prop = o.AddComponent<DestroyObjects>();
    prop->_Lifes = lifes;
    return *prop;
  }
  void MoveTo(DestroyObjects& prop, cc::Vec3 at) { prop.GetTransform().SetPosition(at); }

  static constexpr cc::Vec3 kZoneAt{20.0f, 1.0f, 0.0f};
  // 10 m from the zone's centre, so a prop half a metre wide is well outside the 1 m radius.
  static constexpr cc::Vec3 kAway{20.0f, 1.0f, 10.0f};
};

// Entries count only in the first 0.2 s after the zone started.
struct EntryCase {
  int framesAfterStart;  // of 1/64 s before the prop moves in
  int lifesAfter;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// EntryCase; it names the case in the output.
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.framesAfterStart << " frames after the start"; }

class ZoneEntry : public ZoneTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(ZoneEntry, enteringProp_should_loseLivesOnlyWhileTheZoneIsLive) {
  DestroyObjects& prop = Prop(10);
  Step();
  Zone(4);
  // One frame starts the zone, then the given number pass: 8 frames are 0.125 s, inside the 0.2 s,
  // and 15 are 0.234 s, past it.
  Step(1 + GetParam().framesAfterStart);
  MoveTo(prop, kZoneAt);
  // Two frames inside cost a single hit, 10 - 4 = 6: damage comes with the entry, not with each
  // frame of contact.
  Step(2);
  EXPECT_EQ(prop._Lifes, GetParam().lifesAfter);
}

// 0.15 s (about 10 frames) after the start damages; 0.25 s (16 frames) does not.
INSTANTIATE_TEST_SUITE_P(Cases, ZoneEntry, ::testing::Values(EntryCase{8, 6}, EntryCase{15, 10}));

TEST_F(ZoneTest, reEntryWithinTheLiveTime_should_damageTwice) {
  DestroyObjects& prop = Prop(10);
  Step();
  Zone(3);
  Step();
  MoveTo(prop, kZoneAt);
  Step(2);
  MoveTo(prop, kAway);
  Step(2);
  MoveTo(prop, kZoneAt);
  Step(2);
  EXPECT_EQ(prop._Lifes, 4);
}

// One prop has the tag "Bots" without the People component, the other has the DestroyObjects
// component without its tag: neither half is enough by itself. A damage of 50 exceeds their 10
// lives, so one hit would show clearly.
TEST_F(ZoneTest, zone_should_spareThePlayerPatrolPointsAndOtherTags) {
  player->GetTransform().SetPosition(kZoneAt - cc::Vec3(0.0f, 1.0f, 0.0f));
  DestroyObjects& patrol = Prop(10, kZoneAt, "Bots");  // wears "Bots" but is no person
  DestroyObjects& other = Prop(10, kZoneAt, "Untagged");
  Step();
  Zone(50);
  Step(3);
  EXPECT_EQ(ObjectsGL::_Lifes, 100);
  EXPECT_EQ(patrol._Lifes, 10);
  EXPECT_EQ(other._Lifes, 10);
}

// A prop at 1 life goes at the first damage of 1 or more; 0 damage leaves it standing.
struct PropCase {
  int lifes;
  int damage;
  bool gone;
};
void PrintTo(const PropCase& c, std::ostream* os) { *os << c.lifes << " lives, damage " << c.damage; }

class PropDamage : public ZoneTest, public ::testing::WithParamInterface<PropCase> {};

TEST_P(PropDamage, damage_should_removeThePropOnceItsLivesAreUsedUp) {
  DestroyObjects& prop = Prop(GetParam().lifes, kZoneAt);
  // The id is taken while the prop exists, since the reference must not be used once the prop is
  // removed; looking up the id then gives null.
  const cc::ObjectId id = prop.Object().Id();
  Step();
  Zone(GetParam().damage);
  Step(3);
  EXPECT_EQ(world.Find(id) == nullptr, GetParam().gone);
}

// 100 - 100 = 0 removes the prop while 101 - 100 = 1 leaves it, so the limit is at zero lives.
INSTANTIATE_TEST_SUITE_P(Cases, PropDamage,
                         ::testing::Values(PropCase{1, 1, true}, PropCase{1, 0, false}, PropCase{100, 100, true},
                                           PropCase{101, 100, false}));

// No frame runs between Destroy and the hits, so both objects are still in memory, waiting for
// removal, and their lives can be read afterwards.
TEST_F(ZoneTest, targetAlreadyBeingRemoved_should_beLeftAlone) {
  DestroyObjects& prop = Prop(5);
  cc::SceneObject& o = world.CreateObject("Person");
  People* person = o.AddComponent<People>();
  person->SetEnabled(false);
  Step();
  cc::Destroy(&prop.Object());
  cc::Destroy(&o);
  Damage::HitProp(prop.Object(), 10);
  Damage::HitPeople(o, 10);
  Damage::ShootPeople(o, 10);
  EXPECT_EQ(prop._Lifes, 5);
  EXPECT_EQ(person->_Lifes, 100);
  EXPECT_EQ(person->_ShootingForMe.Get(), nullptr);
}

TEST_F(ZoneTest, explosion_should_destroyPropsInReachPushLooseOnesAndRemoveItself) {
  const cc::Vec3 centre{30.0f, 0.1f, 0.0f};
  // Measured along the ground, the props at 3 m and 4 m are in reach and the one at 8 m is not.
  DestroyObjects& near = Prop(1, centre + cc::Vec3(3.0f, 0.4f, 0.0f));
  DestroyObjects& gate = Prop(100, centre + cc::Vec3(0.0f, 0.4f, -4.0f));
  DestroyObjects& far = Prop(1, centre + cc::Vec3(8.0f, 0.4f, 0.0f));
  cc::SceneObject& box = world.CreateObject("LooseBox");
  // The box lies on the -x side, so a push away from the centre gives it a negative x velocity.
  box.GetTransform().SetPosition(centre + cc::Vec3(-2.5f, 0.25f, 0.0f));
  box.AddComponent<cc::BoxCollider>()->size = cc::Vec3(0.5f);
  auto* body = box.AddComponent<cc::Rigidbody>();
  body->mass = 5.0f;
  const cc::ObjectId nearId = near.Object().Id(), gateId = gate.Object().Id(), farId = far.Object().Id();
  Step(10);
  cc::SceneObject* fx = cc::Content::Instantiate(world, std::string(Catalogue::Templates::GrenadeExplosionFire), centre);
  ASSERT_NE(fx, nullptr);
  const cc::ObjectId fxId = fx->Id();
  Step(4);
  EXPECT_EQ(world.Find(nearId), nullptr);
  EXPECT_EQ(world.Find(gateId), nullptr) << "one grenade blows up a prop of 100 lives";
  EXPECT_NE(world.Find(farId), nullptr);
  EXPECT_LT(body->velocity.x, -2.0f) << "thrown away from the centre";
  EXPECT_GT(body->velocity.y, 1.0f);
  Wait(3.1f);
  EXPECT_EQ(world.Find(fxId), nullptr) << "the effect removes itself";
}

// A zone lowers the lives of a person and of a car that enter in time, as it does a prop's.
TEST_F(ZoneTest, zone_should_damagePeopleAndCarsThatEnter) {
  auto make = [&](const std::string& tag) -> cc::SceneObject& {
    cc::SceneObject& o = world.CreateObject(tag);
    o.SetTag(tag);
    o.GetTransform().SetPosition(kAway);
    o.AddComponent<cc::BoxCollider>()->size = cc::Vec3(0.5f);
    o.AddComponent<cc::Rigidbody>()->isKinematic = true;
    return o;
  };
  People* person = make("Bots").AddComponent<People>();
  Car* car = make("Car").AddComponent<Car>();
  // Disabled, so their own updates do not interfere; the zone damages them all the same, 100 - 30
  // = 70.
  for (cc::Component* c : std::initializer_list<cc::Component*>{person, car}) c->SetEnabled(false);
  Step();
  Zone(30);
  Step();
  for (cc::Component* c : std::initializer_list<cc::Component*>{person, car}) c->GetTransform().SetPosition(kZoneAt);
  Step();
  EXPECT_EQ(person->_Lifes, 70);
  EXPECT_EQ(car->_Lifes, 70);
  EXPECT_EQ(person->_ShootingForMe.Get(), nullptr) << "a zone makes nobody a target";
}

}  // namespace
}  // namespace weapons_test
