// The immediate overlap query: what touches a collider where it stands now, by the same rule as
// trigger events, without waiting for a physics step.
#include <algorithm>

#include "PhysicsFixture.h"

namespace cc::test {
namespace {

class OverlapQueryTest : public PhysicsFixture {
 protected:
  static std::vector<std::string> Names(const std::vector<Collider*>& found) {
    std::vector<std::string> out;
    for (Collider* c : found) out.push_back(c->Object().Name());
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(OverlapQueryTest, triggerMovedBetweenSteps_should_seeWhatTouchesItAtTheNewPlaceAtOnce) {
  SceneObject& sensor = MakeBox("Sensor", Vec3(-20, 0, 0), Vec3(2.0f), true);
  auto* own = sensor.AddComponent<SphereCollider>();  // its own object's colliders never count
  own->radius = 0.5f;
  MakeBox("Wall", Vec3(0, 0, 0), Vec3(1.0f));
  MakeBox("Post", Vec3(1.2f, 0, 0), Vec3(1.0f));
  MakeBox("Far", Vec3(6, 0, 0), Vec3(1.0f));
  world.RunStartPass();
  Step();
  EXPECT_EQ(Names(Physics().OverlapsOf(*sensor.GetComponent<BoxCollider>())), (std::vector<std::string>{}));

  // Moved and asked within the same frame: no step has seen the new place yet.
  sensor.GetTransform().SetPosition(Vec3(0.6f, 0, 0));
  EXPECT_EQ(Names(Physics().OverlapsOf(*sensor.GetComponent<BoxCollider>())), (std::vector<std::string>{"Post", "Wall"}));
  sensor.GetTransform().SetPosition(Vec3(6, 0, 0));
  EXPECT_EQ(Names(cc::Physics::OverlapsOf(*sensor.GetComponent<BoxCollider>())), (std::vector<std::string>{"Far"}));
}

TEST_F(OverlapQueryTest, solidOrDisabledCollider_should_reportNoSolidNeighbours) {
  SceneObject& a = MakeBox("A", Vec3(0, 0, 0), Vec3(1.0f));
  MakeBox("B", Vec3(0.5f, 0, 0), Vec3(1.0f));
  SceneObject& zone = MakeBox("Zone", Vec3(0, 0, 0), Vec3(3.0f), true);
  world.RunStartPass();
  Step();
  a.GetTransform().SetPosition(Vec3(0.1f, 0, 0));  // a moving solid box meets a trigger, never a solid
  EXPECT_EQ(Names(Physics().OverlapsOf(*a.GetComponent<BoxCollider>())), (std::vector<std::string>{"Zone"}));
  zone.GetComponent<BoxCollider>()->SetEnabled(false);
  Step();
  EXPECT_TRUE(Physics().OverlapsOf(*zone.GetComponent<BoxCollider>()).empty());
}

}  // namespace
}  // namespace cc::test
