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

// Convex pairs are answered by the distance of the shapes rather than a full contact test: the
// sensor (a 2 m box) moved to reach 1 cm into a neighbour of each shape finds it, moved to stop
// 1 cm short does not, coming from each side.
TEST_F(OverlapQueryTest, neighbourOfEachShape_should_countExactlyWhenItReachesInside) {
  struct ShapeCase {
    const char* name;
    float reach;  // how far the neighbour reaches from its centre towards the sensor
    void (*make)(SceneObject&);
  };
  const ShapeCase shapes[] = {
      {"box", 0.5f, [](SceneObject& o) { o.AddComponent<BoxCollider>()->size = Vec3(1.0f); }},
      {"sphere", 0.4f, [](SceneObject& o) { o.AddComponent<SphereCollider>()->radius = 0.4f; }},
      {"capsule", 0.3f,
       [](SceneObject& o) {
         auto* c = o.AddComponent<CapsuleCollider>();
         c->radius = 0.3f;
         c->height = 1.6f;
       }},
  };
  SceneObject& sensor = MakeBox("Sensor", Vec3(-50, 0, 0), Vec3(2.0f), true);
  int placed = 0;
  for (const ShapeCase& shape : shapes) {
    for (const Vec3 axis : {Vec3(1, 0, 0), Vec3(0, 0, -1), Vec3(-1, 0, 0)}) {
      for (const float gap : {-0.01f, 0.01f}) {
        SCOPED_TRACE(std::string(shape.name) + (gap < 0 ? " inside" : " outside") + " along " +
                     std::to_string(int(axis.x)) + "," + std::to_string(int(axis.z)));
        SceneObject& other = world.CreateObject(std::string("Other") + std::to_string(placed++));
        shape.make(other);
        world.RunStartPass();
        Step();
        sensor.GetTransform().SetPosition(-axis * (1.0f + shape.reach + gap));
        const std::vector<Collider*> found = Physics().OverlapsOf(*sensor.GetComponent<BoxCollider>());
        EXPECT_EQ(found.size(), gap < 0 ? 1u : 0u);
        world.Destroy(&other);
        sensor.GetTransform().SetPosition(Vec3(-50, 0, 0));
        Step();
      }
    }
  }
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
