// The police block of the real city ("Map0" from the repository's content) at the stages where it
// matters: in stage 4 the ambulance opens it and the police car drives off into traffic; a load in
// stage 5 finds it passed, with the barrier put aside.
#include <gtest/gtest.h>

#include "engine/platform/Prefs.h"
#include "game/player/Map0World.h"
#include "Scripts/Bots/Car.h"
#include "Scripts/Catalogue.h"
#include "Scripts/Game/TaskSort/TaskSort1.h"
#include "Scripts/ObjectsGL.h"

namespace story_test {
namespace {

using cc::Vec3;

class PoliceBlockMapTest : public ::testing::Test {
 protected:
  void TearDown() override {
    player_test::Map0World::Unload();
    cc::Prefs::Instance().Delete(Catalogue::SaveKeys::TaskID);
  }
  /// The city loaded with the story at `stage`, a few frames run.
  static bool LoadAt(int stage) {
    cc::Prefs::Instance().SetInt(Catalogue::SaveKeys::TaskID, stage);
    return player_test::Map0World::Load(3);
  }
  static cc::World& W() { return player_test::Map0World::W(); }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) W().Frame(1.0f / 60.0f);
  }
  static bool Alive(const cc::ObjectRef& o) { return o.Get() && !o->IsDestroyPending(); }
  static void MovePlayer(const Vec3& p) {
    cc::SceneObject* player = ObjectsGL::_Player.Get();
    ASSERT_NE(player, nullptr);
    auto* walker = player->GetComponent<cc::CharacterController>();
    walker->SetEnabled(false);
    player->GetTransform().SetPosition(p);
    walker->SetEnabled(true);
  }
};

TEST_F(PoliceBlockMapTest, ambulanceInStage4_should_openTheBlockAndSendThePoliceCarIntoTraffic) {
  ASSERT_TRUE(LoadAt(4));
  auto blocks = W().FindObjectsOfType<TaskSort1>(true);
  ASSERT_EQ(blocks.size(), 1u);
  TaskSort1& block = *blocks.front();
  const cc::ObjectRef blockObject(&block.Object());
  const cc::ObjectRef barrier = block._BlockWay;
  const cc::Ref<Car> police = block._PoliceCar;
  std::vector<cc::ObjectRef> kept(block._DestroyObjects.begin(), block._DestroyObjects.end());
  ASSERT_TRUE(police);
  Car* ambulance = nullptr;
  for (Car* c : W().FindObjectsOfType<Car>(true))
    if (c->_Name == Catalogue::Cars::Car71) ambulance = c;
  ASSERT_NE(ambulance, nullptr);

  // The player stays near, so the released police car is not removed for distance.
  const Vec3 at = block.GetTransform().Position();
  MovePlayer(at + Vec3(8.0f, 0.0f, 12.0f));
  ambulance->GetTransform().SetPosition(at + Vec3(0.0f, 0.0f, 3.4f));  // into the block's trigger
  Frames(3);

  EXPECT_FALSE(Alive(blockObject)) << "the block removes itself";
  EXPECT_FALSE(Alive(barrier));
  ASSERT_TRUE(police) << "the police car must drive off, not go with the block";
  EXPECT_TRUE(police->Object().ActiveInHierarchy());
  EXPECT_EQ(police->_DefaultState, 0);
  EXPECT_FALSE(police->_DontDestory);
  for (const cc::ObjectRef& o : kept) EXPECT_TRUE(Alive(o)) << "the open path leaves the stage-5 list alone";
  const Vec3 start = police->GetTransform().Position();
  Frames(120);
  ASSERT_TRUE(police);
  EXPECT_GT(cc::Distance(police->GetTransform().Position(), start), 2.0f) << "it drives off";
}

TEST_F(PoliceBlockMapTest, loadInStage5_should_findTheBlockPassedAndShowTheBarrierPutAside) {
  ASSERT_TRUE(LoadAt(5));
  EXPECT_TRUE(W().FindObjectsOfType<TaskSort1>(true).empty());
  cc::SceneObject* aside = W().FindByName("BarrierAside");
  ASSERT_NE(aside, nullptr);
  EXPECT_TRUE(aside->ActiveInHierarchy()) << "shown from stage 5";
  for (const char* gone : {"PoliceBarrier", "PoliceCar", "Cone1", "Cone2", "Cone3"}) {
    cc::SceneObject* o = W().FindByName(gone);
    EXPECT_TRUE(!o || o->IsDestroyPending()) << gone;
  }
}

}  // namespace
}  // namespace story_test
