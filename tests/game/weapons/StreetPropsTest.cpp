// The destructible street props that the city generator places.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "Scripts/Game/CityGenerator.h"
#include "Scripts/Game/DestroyObjects.h"

namespace {

// The pointers belong to the world and hold only while it lives; their order is the one the search
// gives.
std::vector<cc::SceneObject*> Props(cc::World& world) {
  std::vector<cc::SceneObject*> out;
  for (DestroyObjects* d : world.FindObjectsOfType<DestroyObjects>(true)) out.push_back(&d->Object());
  return out;
}

// Streets run at -100, -40 and 0 on both axes, and the clear area, -35 to -5, lies inside the
// block between the last two.
CityGenerator& MakeCity(cc::World& world) {
  cc::SceneObject& o = world.CreateObject("City");
  auto* g = o.AddComponent<CityGenerator>();
  g->streetsX = {-100, -40, 0};
  g->streetsZ = {-100, -40, 0};
  g->clearAreas = {cc::Vec4(-35, -35, -5, -5)};
  // Generate() is called by hand, so the props exist without running a frame.
  g->generateOnStart = false;
  g->Generate();
  return *g;
}

TEST(StreetProps, generator_should_placeTaggedDestructiblePropsOutsideTheClearAreas) {
  cc::World world;
  CityGenerator& city = MakeCity(world);
  const std::vector<cc::SceneObject*> props = Props(world);
  // Stops here on too few props: with an empty list the checks in the loop would pass without
  // testing anything.
  ASSERT_GE(props.size(), 6u);
  std::set<std::string> kinds;
  for (cc::SceneObject* p : props) {
    kinds.insert(p->Name());
    EXPECT_EQ(p->Tag(), "DestroyObjects") << p->Name();
    EXPECT_EQ(p->GetComponent<DestroyObjects>()->_Lifes, 1);
    EXPECT_EQ(p->GetComponents<cc::Collider>().size(), 1u) << "one collider counts for damage";
    const cc::Vec3 at = p->GetTransform().Position();
    EXPECT_FALSE(city.IsClear(at.x, at.z)) << p->Name() << " at " << at.x << ", " << at.z;
  }
  EXPECT_EQ(kinds, (std::set<std::string>{"Barrier", "Bin", "Hydrant"}));
}

// Compares by index, so the order of the props must repeat as well as their places; the size check
// keeps pb[i] in range.
TEST(StreetProps, sameStreets_should_giveTheSameProps) {
  cc::World a, b;
  MakeCity(a);
  MakeCity(b);
  const auto pa = Props(a), pb = Props(b);
  ASSERT_EQ(pa.size(), pb.size());
  for (size_t i = 0; i < pa.size(); ++i) {
    EXPECT_EQ(pa[i]->Name(), pb[i]->Name());
    EXPECT_EQ(pa[i]->GetTransform().Position(), pb[i]->GetTransform().Position());
  }
}

}  // namespace
