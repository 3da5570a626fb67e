// Colliders are not polled: moves reach them through their transforms' watcher and shape changes
// through reflection or Collider::ShapeChanged. Each case changes a collider one way after it has
// settled in the world and checks that a ray (or a trigger) sees the change.
#include <string>

#include "PhysicsFixture.h"
#include "engine/core/Reflection.h"

namespace cc::test {
namespace {

class ChangeNoticeTest : public PhysicsFixture {
 protected:
  bool HitsAt(Vec3 at) {
    RaycastHit hit;
    return Physics::Raycast(at + Vec3(0, 10, 0), Vec3(0, -1, 0), 20.0f, hit);
  }
  // A ray straight down that misses a 1 m box at the origin and hits it once it is 4 m wide.
  bool HitsWideAt() { return HitsAt(Vec3(1.5f, 0, 0)); }
};

TEST_F(ChangeNoticeTest, movedGrandparent_should_CarryTheColliderBelowIt) {
  SceneObject& root = world.CreateObject("Root");
  SceneObject& mid = world.CreateObject("Mid", &root);
  MakeBox("Leaf", Vec3(0.0f), Vec3(1.0f), false, &mid);
  world.RunStartPass();
  Step(2);
  root.GetTransform().SetPosition(Vec3(50, 0, 0));
  Step();
  EXPECT_TRUE(HitsAt(Vec3(50, 0, 0)));
  EXPECT_FALSE(HitsAt(Vec3(0.0f)));
}

TEST_F(ChangeNoticeTest, colliderReparentedUnderAnUnwatchedParent_should_FollowThatParentLater) {
  SceneObject& carrier = world.CreateObject("Carrier");  // no collider: nothing watches it yet
  SceneObject& box = MakeBox("Box", Vec3(0.0f), Vec3(1.0f));
  world.RunStartPass();
  Step(2);
  box.GetTransform().SetParent(&carrier.GetTransform());
  Step();
  carrier.GetTransform().SetPosition(Vec3(0, 0, 40));
  Step();
  EXPECT_TRUE(HitsAt(Vec3(0, 0, 40)));
  EXPECT_FALSE(HitsAt(Vec3(0.0f)));
}

TEST_F(ChangeNoticeTest, movingTrigger_should_EnterAStaticVolumeWithoutAnyPoll) {
  SceneObject& zone = MakeBox("Zone", Vec3(0, 0, 20), Vec3(4.0f), true);
  auto* log = zone.AddComponent<TriggerLog>();
  SceneObject& carrier = world.CreateObject("Carrier");
  MakeSphere("Sensor", Vec3(0.0f), 0.5f).GetTransform().SetParent(&carrier.GetTransform());
  carrier.AddComponent<Rigidbody>()->isKinematic = true;
  world.RunStartPass();
  Step(2);
  carrier.GetTransform().SetPosition(Vec3(0, 0, 20));
  Step();
  EXPECT_EQ(log->events, (std::vector<std::string>{"enter:Sensor"}));
}

// Ways a still box (1 m, static, settled for a few steps) can be made 4 m wide.
struct ShapeCase {
  const char* name;
  void (*widen)(BoxCollider&);
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class ShapeNoticeTest : public ChangeNoticeTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(ShapeNoticeTest, widenedStillBox_should_BeHitWhereItNowReaches) {
  BoxCollider* box = MakeBox("Box", Vec3(0.0f), Vec3(1.0f)).GetComponent<BoxCollider>();
  world.RunStartPass();
  Step(3);
  ASSERT_FALSE(HitsWideAt());
  GetParam().widen(*box);
  Step();
  EXPECT_TRUE(HitsWideAt());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ShapeNoticeTest,
    ::testing::Values(ShapeCase{"byCodeThenShapeChanged",
                                [](BoxCollider& b) {
                                  b.size = Vec3(4.0f, 1.0f, 4.0f);
                                  b.ShapeChanged();
                                }},
                      ShapeCase{"throughReflection",
                                [](BoxCollider& b) {
                                  ReadContext ctx;
                                  ASSERT_TRUE(SetField(b, "size", Json::array({4.0, 1.0, 4.0}), ctx));
                                }},
                      ShapeCase{"byCodeWithAMove",
                                [](BoxCollider& b) {
                                  b.size = Vec3(4.0f, 1.0f, 4.0f);
                                  b.GetTransform().SetPosition(Vec3(0.0f, 0.01f, 0.0f));
                                }}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

TEST_F(ChangeNoticeTest, objectDestroyedAfterItsMove_should_LeaveNothingBehind) {
  SceneObject& box = MakeBox("Box", Vec3(0.0f), Vec3(1.0f));
  MakeBox("Other", Vec3(10, 0, 0), Vec3(1.0f));
  world.RunStartPass();
  Step();
  box.GetTransform().SetPosition(Vec3(5, 0, 0));  // queued, not yet seen by a step
  world.Destroy(&box);
  Step(2);
  EXPECT_FALSE(HitsAt(Vec3(5, 0, 0)));
  EXPECT_TRUE(HitsAt(Vec3(10, 0, 0)));
  EXPECT_EQ(Physics().ColliderCount(), 1u);
}

}  // namespace
}  // namespace cc::test
