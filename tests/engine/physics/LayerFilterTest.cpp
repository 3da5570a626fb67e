// The layer table: a trigger meets only the layers its row allows, both ways, and a layer change
// takes effect for pairs that already touch.
#include "PhysicsFixture.h"

namespace cc::test {
namespace {

class LayerFilterTest : public PhysicsFixture {
 protected:
  void SetUp() override {
    sphereLayer = Layers::Register("Test Sphere");
    pointLayer = Layers::Register("Test Point");
    // The sphere meets only points.
    for (int l = 0; l < 32; ++l) Physics().Settings().SetLayerCollision(sphereLayer, l, l == pointLayer);
    sphere = &MakeSphere("Sphere", Vec3(0.0f), 10.0f, true);
    sphere->SetLayer(sphereLayer);
    sphere->AddComponent<Rigidbody>()->isKinematic = true;
    log = sphere->AddComponent<TriggerLog>();
  }

  int sphereLayer = 0, pointLayer = 0;
  SceneObject* sphere = nullptr;
  TriggerLog* log = nullptr;
};

TEST_F(LayerFilterTest, trigger_should_MeetOnlyTheLayersItsRowAllows) {
  MakeBox("Building", Vec3(3, 0, 0), Vec3(2.0f));             // Default layer: filtered out
  MakeBox("Zone", Vec3(-3, 0, 0), Vec3(2.0f), true);          // a trigger of the Default layer too
  MakeBox("Point", Vec3(0, 0, 3), Vec3(1.0f), true).SetLayer(pointLayer);
  world.RunStartPass();
  Step();
  EXPECT_EQ(log->events, (std::vector<std::string>{"enter:Point"}));
  EXPECT_TRUE(Physics().Settings().LayersCollide(pointLayer, sphereLayer));  // symmetric
  EXPECT_FALSE(Physics().Settings().LayersCollide(Layers::Default, sphereLayer));
  EXPECT_TRUE(Physics().Settings().LayersCollide(Layers::Default, pointLayer));  // other rows untouched
}

TEST_F(LayerFilterTest, layerChangedWhileTouching_should_EndTheOverlap) {
  SceneObject& point = MakeBox("Point", Vec3(0, 0, 3), Vec3(1.0f), true);
  point.SetLayer(pointLayer);
  world.RunStartPass();
  Step();
  point.SetLayer(Layers::Default);
  Step();
  EXPECT_EQ(log->events, (std::vector<std::string>{"enter:Point", "exit:Point"}));
}

TEST_F(LayerFilterTest, filteredBody_should_FallThroughTheLayerItDoesNotMeet) {
  const int ghost = Layers::Register("Test Ghost");
  Physics().Settings().SetLayerCollision(ghost, Layers::Default, false);
  MakeBox("Ground", Vec3(0, -20.5f, 0), Vec3(20, 1, 20));
  SceneObject& body = MakeBox("Body", Vec3(0, -18, 0), Vec3(0.5f));
  body.SetLayer(ghost);
  body.AddComponent<Rigidbody>();
  world.RunStartPass();
  Step(60);
  EXPECT_LT(body.GetTransform().Position().y, -21.0f);
}

}  // namespace
}  // namespace cc::test
