// The bandit fight and the shop teleport.
#include <glm/gtc/quaternion.hpp>

#include "StoryFixture.h"
#include "Scripts/Game/TaskSort/Task4trigger.h"
#include "Scripts/Game/TeleportShop.h"

namespace story_test {
namespace {

using ::testing::ElementsAre;
using cc::Vec3;

class BanditFightTest : public StoryTest {
 protected:
  static constexpr Vec3 kYard{-38.97f, 0.17f, -320.87f};

  void SetUp() override {
    StoryTest::SetUp();
    Phone()->_State = 1;  // keeps the phone's own cue out of these checks
    for (int i = 0; i < 4; ++i) {
      cc::SceneObject& p = W().CreateObject("BanditSpawn" + std::to_string(i + 1));
      p.GetTransform().SetPosition(kYard + Vec3(-20.0f + 10.0f * float(i), 0.0f, -12.0f));
      points.emplace_back(&p);
    }
  }
  /// The fight trigger, started in the current stage (it may have removed itself).
  cc::Ref<Task4trigger> Fight() {
    Task4trigger* t = Trigger<Task4trigger>("BanditFight", kYard, {18.0f, 4.0f, 18.0f});
    t->_PointSpawnBandits = points;
    const cc::Ref<Task4trigger> ref(t);
    Step();
    return ref;
  }
  /// Walks in from outside.
  void Enter() {
    MoveTo(kAway);
    MoveTo(kYard);
  }
  std::vector<cc::SceneObject*> Bandits() { return W().FindAllByName("PeopleGangster", true); }

  // Gangsters are stood in for by plain objects: the fight only needs them to exist and to go.
  OverlayContent content{{{"Peoples/PeopleGangster", R"({"name": "PeopleGangster", "tag": "Bots"})"}}};
  std::vector<cc::ObjectRef> points;
};

TEST_F(BanditFightTest, fight_should_startOnlyInStage4AndOncePerLoad) {
  ObjectsGL::_TaskID = 3;
  const cc::Ref<Task4trigger> fight = Fight();
  Enter();
  EXPECT_TRUE(Bandits().empty()) << "stage 3: nothing, and the fight is not used up";
  EXPECT_EQ(fight->State(), 0);

  ObjectsGL::_TaskID = 4;
  Enter();
  ASSERT_EQ(Bandits().size(), 3u);
  ASSERT_EQ(fight->_Bandits.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    cc::SceneObject* b = fight->_Bandits[size_t(i)].Get();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetTransform().Position(), points[size_t(i)].Get()->GetTransform().Position()) << "the first three points, in order";
    EXPECT_EQ(b->GetTransform().Rotation(), cc::IdentityQuat());
  }
  Enter();
  EXPECT_EQ(Bandits().size(), 3u) << "entering again while the fight runs spawns no more";
  EXPECT_EQ(ObjectsGL::_TaskID, 4);
}

TEST_F(BanditFightTest, allBanditsGone_should_endTheStoryWithTheLastBriefing) {
  ObjectsGL::_TaskID = 4;
  const cc::Ref<Task4trigger> fight = Fight();
  Enter();
  const std::vector<cc::ObjectRef> bandits = fight->_Bandits;
  // The later ones go first: the list is worked off from the front, one entry a frame.
  cc::Destroy(bandits[2].Get());
  cc::Destroy(bandits[1].Get());
  Step(5);
  EXPECT_EQ(fight->_Bandits.size(), 3u);
  EXPECT_EQ(ObjectsGL::_TaskID, 4);
  cc::Destroy(bandits[0].Get());
  Step(3);  // gone at the end of this frame, then one entry in each of the next frames
  EXPECT_EQ(ObjectsGL::_TaskID, 4);
  EXPECT_EQ(fight->_Bandits.size(), 1u);
  Step();
  EXPECT_EQ(ObjectsGL::_TaskID, 5);
  EXPECT_EQ(SavedStage(), 5);
  Step();
  EXPECT_THAT(Popups(), ElementsAre(Popup{true, T(19)}));
  EXPECT_EQ(Phone()->_LastMessage, T(19));
  EXPECT_FALSE(fight) << "the trigger removed itself";
}

TEST_F(BanditFightTest, loadInStage5_should_removeTheTrigger) {
  ObjectsGL::_TaskID = 5;
  EXPECT_FALSE(Fight());
}

class TeleportTest : public StoryTest {
 protected:
  static constexpr Vec3 kDoor{-70.0f, 0.15f, -66.0f}, kInside{-70.0f, 0.2f, -85.0f};
  void SetUp() override {
    StoryTest::SetUp();
    cc::SceneObject& target = W().CreateObject("ShopInside");
    target.GetTransform().SetPosition(kInside);
    Trigger<TeleportShop>("TeleportIn", kDoor, {3.0f, 3.0f, 1.0f})->_Teleport = &target;
    Step();
  }
};

TEST_F(TeleportTest, teleport_should_moveThePlayerAndKeepTheViewAtEveryStage) {
  for (int stage : {0, 3, 5}) {
    SCOPED_TRACE(stage);
    ObjectsGL::_TaskID = stage;
    const cc::Quat view = cc::QuatFromEuler({0.0f, 37.0f + float(stage), 0.0f});
    player->GetTransform().SetRotation(view);
    MoveTo(kDoor);
    EXPECT_EQ(player->GetTransform().Position(), kInside);
    EXPECT_GT(std::abs(glm::dot(player->GetTransform().Rotation(), view)), 1.0f - 1e-6f) << "the same view direction";
    EXPECT_TRUE(player->GetComponent<cc::CharacterController>()->Enabled());
    MoveTo(kAway);
  }
}

struct Visitor {
  const char* tag;
  bool withMover;
};
class TeleportVisitorTest : public TeleportTest, public ::testing::WithParamInterface<Visitor> {};

TEST_P(TeleportVisitorTest, teleport_should_leaveOthersWhereTheyAre) {
  // A moving object of that tag, with or without a character controller, walks into the door.
  cc::SceneObject& o = W().CreateObject("Visitor");
  o.SetTag(GetParam().tag);
  if (GetParam().withMover) o.AddComponent<cc::CharacterController>();
  else o.AddComponent<cc::BoxCollider>();
  o.GetTransform().SetPosition(kAway + Vec3(5.0f, 0.0f, 0.0f));
  Step(2);
  o.GetTransform().SetPosition(kDoor);
  Step(3);
  EXPECT_EQ(o.GetTransform().Position(), kDoor);
}

INSTANTIATE_TEST_SUITE_P(Visitors, TeleportVisitorTest,
                         ::testing::Values(Visitor{"Player", false}, Visitor{"Bots", true}, Visitor{"Car", true}),
                         [](const auto& info) { return std::string(info.param.tag) + (info.param.withMover ? "Mover" : "Collider"); });

}  // namespace
}  // namespace story_test
