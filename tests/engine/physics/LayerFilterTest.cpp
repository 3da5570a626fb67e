// The layer table: a trigger meets only the layers its row allows, both ways, and a layer change
// takes effect for pairs that already touch.
#include <fstream>

#include "PhysicsFixture.h"
#include "support/TempDir.h"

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

// Scenery enters no trigger: a trigger sweeping over it reports only the box of another layer, while
// a body still lands on the scenery (the trigger row does not touch what layers meet).
TEST_F(LayerFilterTest, layerThatEntersNoTrigger_should_StayOutOfTriggersButStillHoldBodies) {
  const int scenery = Layers::Register("Test Scenery");
  Physics().Settings().triggerEnterMasks[size_t(scenery)] = 0;
  MakeBox("Ground", Vec3(0, -20.5f, 0), Vec3(20, 1, 20)).SetLayer(scenery);
  MakeBox("Wall", Vec3(30, 0, 0), Vec3(2.0f)).SetLayer(scenery);
  MakeBox("Crate", Vec3(30, 0, 6), Vec3(2.0f));
  SceneObject& body = MakeBox("Body", Vec3(0, -18, 0), Vec3(0.5f));
  body.AddComponent<Rigidbody>();
  SceneObject& sweep = MakeBox("Sweep", Vec3(30, 0, -30), Vec3(3.0f), true);
  auto* sweepLog = sweep.AddComponent<TriggerLog>();
  world.RunStartPass();
  for (int i = 0; i <= 20; ++i) {
    sweep.GetTransform().SetPosition(Vec3(30, 0, -30.0f + 3.0f * float(i)));
    Step();
  }
  Step(60);
  EXPECT_EQ(sweepLog->events, (std::vector<std::string>{"enter:Crate", "exit:Crate"}));
  EXPECT_NEAR(body.GetTransform().Position().y, -19.75f, 0.1f) << "the body rests on the scenery";
  // A query by the same rule: the sensor over the wall finds nothing, over the crate the crate.
  Collider& sweepBox = *sweep.GetComponent<Collider>();
  sweep.GetTransform().SetPosition(Vec3(30, 0, 0));
  EXPECT_TRUE(Physics().OverlapsOf(sweepBox).empty()) << "the wall is scenery";
  sweep.GetTransform().SetPosition(Vec3(30, 0, 6));
  const std::vector<Collider*> found = Physics().OverlapsOf(sweepBox);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->Object().Name(), "Crate");
  EXPECT_FALSE(Physics().Settings().PairMeets(scenery, false, Layers::Default, true));
  EXPECT_FALSE(Physics().Settings().PairMeets(Layers::Default, true, scenery, false));
  EXPECT_TRUE(Physics().Settings().PairMeets(scenery, false, Layers::Default, false));
}

// The table file: rows of both sections, names registered as layers, a malformed row skipped.
TEST(LayerTableFile, sections_should_SetTheirMasksAndSkipMalformedRows) {
  TempDir dir;
  ASSERT_FALSE(dir.Path().empty());
  const std::string file = (dir.Path() / "physics.json").string();
  std::ofstream(file) << R"({"layerCollisions": {"File Sphere": ["File Point"], "File Bad": 3},
                              "entersTriggers": {"File Ground": [], "File Actor": ["File Point"], "File Odd": "x"}})";
  PhysicsSettings s;
  ASSERT_TRUE(PhysicsWorld::LoadLayerTable(file, s));
  const int sphere = Layers::FromName("File Sphere"), point = Layers::FromName("File Point");
  const int ground = Layers::FromName("File Ground"), actor = Layers::FromName("File Actor");
  ASSERT_GT(sphere, 0);
  ASSERT_GT(ground, 0);
  EXPECT_TRUE(s.LayersCollide(sphere, point));
  EXPECT_FALSE(s.LayersCollide(sphere, Layers::Default));
  EXPECT_FALSE(s.EntersTrigger(ground, Layers::Default));
  EXPECT_FALSE(s.EntersTrigger(ground, point));
  EXPECT_TRUE(s.EntersTrigger(actor, point));
  EXPECT_FALSE(s.EntersTrigger(actor, Layers::Default));
  EXPECT_TRUE(s.EntersTrigger(Layers::Default, ground)) << "unlisted layers enter every trigger";
  EXPECT_TRUE(s.LayersCollide(ground, Layers::Default)) << "the trigger rows leave the meeting table alone";
  EXPECT_EQ(Layers::FromName("File Bad"), -1);
}

}  // namespace
}  // namespace cc::test
