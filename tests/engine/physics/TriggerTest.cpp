#include <algorithm>
#include <functional>

#include "PhysicsFixture.h"

namespace cc::test {
namespace {

using Events = std::vector<std::string>;

class TriggerTest : public PhysicsFixture {
 protected:
  // A static 4 m trigger cube at the origin with a log.
  void SetUp() override {
    zone = &MakeBox("Zone", Vec3(0.0f), Vec3(4.0f), true);
    zoneLog = zone->AddComponent<TriggerLog>();
  }
  SceneObject* zone = nullptr;
  TriggerLog* zoneLog = nullptr;
};

TEST_F(TriggerTest, moverPassingThroughAndBack_should_EnterOncePerOverlapAndExitOnLeaving) {
  SceneObject& mover = MakeBox("Mover", Vec3(-10, 0, 0), Vec3(1.0f));
  auto* moverLog = mover.AddComponent<TriggerLog>();
  world.RunStartPass();
  Step();
  EXPECT_TRUE(zoneLog->events.empty());

  mover.GetTransform().SetPosition(Vec3(0.5f, 0, 0));
  Step();
  mover.GetTransform().SetPosition(Vec3(-0.5f, 0, 0));  // still inside: no second enter
  Step(3);
  mover.GetTransform().SetPosition(Vec3(10, 0, 0));
  Step();
  mover.GetTransform().SetPosition(Vec3(1, 0, 0));  // re-entry counts again
  Step();

  EXPECT_EQ(zoneLog->events, (Events{"enter:Mover", "exit:Mover", "enter:Mover"}));
  EXPECT_EQ(moverLog->events, (Events{"enter:Zone", "exit:Zone", "enter:Zone"}));
  EXPECT_EQ(Physics().OverlapCount(), 1u);
}

TEST_F(TriggerTest, teleportAcrossTheZone_should_ReportNothingOnTheWay) {
  SceneObject& mover = MakeBox("Mover", Vec3(-10, 0, 0), Vec3(1.0f));
  world.RunStartPass();
  Step();
  mover.GetTransform().SetPosition(Vec3(10, 0, 0));
  Step(2);
  EXPECT_TRUE(zoneLog->events.empty());
}

// A scene change while pairs touch (a trigger and a mover, a body resting on the ground): the old
// scene leaves whole and the next one's pairs start from nothing.
TEST_F(TriggerTest, sceneChangeWhilePairsTouch_should_StartTheNextSceneClean) {
  MakeBox("Mover", Vec3(-10, 0, 0), Vec3(1.0f));
  MakeBox("Ground", Vec3(0, -20.5f, 0), Vec3(20, 1, 20));
  MakeBox("Crate", Vec3(0, -19.4f, 0), Vec3(1.0f)).AddComponent<Rigidbody>();
  world.RunStartPass();
  Step();
  world.FindByName("Mover")->GetTransform().SetPosition(Vec3(0.5f, 0, 0));
  Step(30);
  ASSERT_EQ(zoneLog->events, (Events{"enter:Mover"}));
  TriggerLog* nextLog = nullptr;
  world.SetSceneBuilder([&](World&, const std::string&) {
    nextLog = MakeBox("NextZone", Vec3(0.0f), Vec3(4.0f), true).AddComponent<TriggerLog>();
    MakeBox("NextMover", Vec3(-10, 0, 0), Vec3(1.0f));
    return true;
  });
  world.LoadScene("Next");
  Step(2);  // built at the end of the first frame, started in the second
  ASSERT_NE(nextLog, nullptr);
  EXPECT_EQ(Physics().ColliderCount(), 2u);
  EXPECT_EQ(Physics().OverlapCount(), 0u);
  world.FindByName("NextMover")->GetTransform().SetPosition(Vec3(0.5f, 0, 0));
  Step(2);
  EXPECT_EQ(nextLog->events, (Events{"enter:NextMover"}));
  EXPECT_EQ(Physics().OverlapCount(), 1u);
}

// Which pairs report: at least one trigger and at least one dynamic collider, exact shapes.
struct PairCase {
  const char* name;
  std::function<void(World&)> build;  // builds "Other" near the zone
  std::function<void(World&)> act;                     // what happens before the checked step
  Events expected;
};

class TriggerPairTest : public TriggerTest, public ::testing::WithParamInterface<PairCase> {};

SceneObject& OtherOf(World& w) { return *w.FindByName("Other"); }

const PairCase kPairCases[] = {
    {"staticWallInsideStaticZone",
     [](World& w) {
       auto& o = w.CreateObject("Other");
       o.AddComponent<BoxCollider>()->size = Vec3(1.0f);
     },
     [](World&) {}, {}},
    {"staticZoneInsideStaticZone",
     [](World& w) {
       auto& o = w.CreateObject("Other");
       auto* b = o.AddComponent<BoxCollider>();
       b->isTrigger = true;
     },
     [](World&) {}, {}},
    {"movingTriggerEnteringStaticZone",
     [](World& w) {
       auto& o = w.CreateObject("Other");
       o.GetTransform().SetPosition(Vec3(0, 0, 20));
       o.AddComponent<SphereCollider>()->isTrigger = true;
     },
     [](World& w) { OtherOf(w).GetTransform().SetPosition(Vec3(0, 0, 1)); }, {"enter:Other"}},
    {"kinematicBodyInsideFromTheStart",
     [](World& w) {
       auto& o = w.CreateObject("Other");
       o.AddComponent<Rigidbody>()->isKinematic = true;
       o.AddComponent<BoxCollider>();
     },
     [](World&) {}, {"enter:Other"}},
    {"controllerInsideFromTheStart",
     [](World& w) { w.CreateObject("Other").AddComponent<CharacterController>(); }, [](World&) {},
     {"enter:Other"}},
    {"rotatedBoxTouchingOnlyTheBoundingBox",
     [](World& w) {
       auto& o = w.CreateObject("Other");
       o.GetTransform().SetPosition(Vec3(20, 0, 0));
       o.AddComponent<BoxCollider>()->size = Vec3(2.0f);
     },
     [](World& w) {
       // A 2 m cube turned 45° about Y off the zone's corner (2, y, 2): its bounding box (half width
       // 1.41) overlaps the zone's, its near edge (x + z = 5.19) stays 0.84 m from the corner.
       Transform& t = OtherOf(w).GetTransform();
       t.SetPosition(Vec3(3.3f, 0, 3.3f));
       t.SetEulerAngles(Vec3(0, 45, 0));
     },
     {}},
};

TEST_P(TriggerPairTest, step_should_ReportOnlyPairsWithATriggerAndAMover) {
  GetParam().build(world);
  world.RunStartPass();
  Step();
  GetParam().act(world);
  Step(2);
  EXPECT_EQ(zoneLog->events, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, TriggerPairTest, ::testing::ValuesIn(kPairCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Ways a collider stops taking part while inside: each ends the overlap with one exit to the zone,
// and to the leaving collider's own object too while that object is still there and active.
struct LeaveCase {
  const char* name;
  std::function<void(SceneObject&)> leave;
  bool ownObjectHears;
};

class TriggerLeaveTest : public TriggerTest, public ::testing::WithParamInterface<LeaveCase> {};

const LeaveCase kLeaveCases[] = {
    {"destroyed", [](SceneObject& o) { Destroy(&o); }, false},
    {"colliderDisabled", [](SceneObject& o) { o.GetComponent<Collider>()->SetEnabled(false); }, true},
    {"objectDeactivated", [](SceneObject& o) { o.SetActive(false); }, false},
    {"colliderDestroyed", [](SceneObject& o) { Destroy(o.GetComponent<Collider>()); }, true},
};

TEST_P(TriggerLeaveTest, leavingWhileInside_should_SendOneExitToTheSurvivor) {
  SceneObject& mover = MakeBox("Mover", Vec3(-10, 0, 0), Vec3(1.0f));
  auto* moverLog = mover.AddComponent<TriggerLog>();
  std::vector<std::string> heard;
  moverLog->onEvent = [&heard](const std::string& e) { heard.push_back(e); };
  world.RunStartPass();
  mover.GetTransform().SetPosition(Vec3(0.0f));
  Step();
  ASSERT_EQ(zoneLog->events, (Events{"enter:Mover"}));
  ASSERT_EQ(heard, (Events{"enter:Zone"}));

  GetParam().leave(mover);
  world.Frame(kStep);  // destruction takes effect at the end of this frame
  EXPECT_EQ(zoneLog->events, (Events{"enter:Mover", "exit:Mover"}));
  EXPECT_EQ(heard, GetParam().ownObjectHears ? (Events{"enter:Zone", "exit:Zone"}) : (Events{"enter:Zone"}));
  Step(2);
  EXPECT_EQ(zoneLog->events, (Events{"enter:Mover", "exit:Mover"}));
  EXPECT_EQ(Physics().OverlapCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, TriggerLeaveTest, ::testing::ValuesIn(kLeaveCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TriggerTest, reenabledColliderStillInside_should_EnterAgain) {
  SceneObject& mover = MakeBox("Mover", Vec3(-10, 0, 0), Vec3(1.0f));
  world.RunStartPass();
  mover.GetTransform().SetPosition(Vec3(0.0f));
  Step();
  mover.SetActive(false);
  Step();
  mover.SetActive(true);
  Step();
  EXPECT_EQ(zoneLog->events, (Events{"enter:Mover", "exit:Mover", "enter:Mover"}));
}

// A handler that destroys what entered, spawns a replacement with a collider in the same place and
// disables another zone's collider: the rest of the step's events must still be safe and consistent.
struct Bouncer : Component {
  World* world = nullptr;
  Collider* zoneToDisable = nullptr;
  int spawned = 0;
  void OnTriggerEnter(Collider& other) override {
    if (other.Object().Name() != "Mover") return;
    Destroy(&other.Object());
    SceneObject& o = world->CreateObject("Spawned");
    o.GetTransform().SetPosition(other.GetTransform().Position());
    o.AddComponent<SphereCollider>();
    ++spawned;
    if (zoneToDisable) zoneToDisable->SetEnabled(false);
  }
};

TEST_F(TriggerTest, handlersDestroyingCreatingAndDisabling_should_KeepEventsConsistent) {
  SceneObject& second = MakeBox("Second", Vec3(0.0f), Vec3(4.0f), true);
  auto* secondLog = second.AddComponent<TriggerLog>();
  auto* bouncer = zone->AddComponent<Bouncer>();
  bouncer->world = &world;
  bouncer->zoneToDisable = second.GetComponent<Collider>();
  SceneObject& mover = MakeBox("Mover", Vec3(-10, 0, 0), Vec3(1.0f));
  world.RunStartPass();
  mover.GetTransform().SetPosition(Vec3(0.0f));
  Step();
  Step(3);

  EXPECT_EQ(bouncer->spawned, 1);
  EXPECT_EQ(world.FindByName("Mover"), nullptr);
  ASSERT_NE(world.FindByName("Spawned"), nullptr);
  // Whichever zone heard of the mover first, the second zone never ends up with an open enter.
  const Events& s = secondLog->events;
  EXPECT_TRUE(s.empty() || s == (Events{"enter:Mover", "exit:Mover"})) << ::testing::PrintToString(s);
  // The spawned static sphere sits inside the static zone: not a reported pair.
  EXPECT_EQ(zoneLog->events, (Events{"enter:Mover", "exit:Mover"}));
}

TEST_F(TriggerTest, controllerWalkingIn_should_BeTheOtherColliderWithItsTag) {
  SceneObject& player = world.CreateObject("Player");
  player.SetTag("Player");
  player.GetTransform().SetPosition(Vec3(-6, 0, 0));
  auto* cc = player.AddComponent<CharacterController>();
  struct TagLog : Component {
    std::string tag;
    void OnTriggerEnter(Collider& other) override { tag = other.Object().Tag(); }
  };
  auto* tags = zone->AddComponent<TagLog>();
  world.RunStartPass();
  for (int i = 0; i < 60; ++i) {
    cc->Move(Vec3(0.2f, 0, 0));
    Step();
  }
  EXPECT_EQ(tags->tag, "Player");
  EXPECT_EQ(zoneLog->events, (Events{"enter:Player", "exit:Player"}));
}

TEST_F(TriggerTest, childTriggerOfAController_should_MakeStaticCollidersReport) {
  // The car-contact trigger rides under the player; a parked (static) car is reported, and so is
  // the player's own capsule (handlers tell them apart by tag).
  SceneObject& player = world.CreateObject("Player");
  player.GetTransform().SetPosition(Vec3(-20, 0, 0));
  player.AddComponent<CharacterController>();
  SceneObject& hand = MakeBox("Hand", Vec3(-20, 0, 0), Vec3(1.0f), true, &player);
  auto* handLog = hand.AddComponent<TriggerLog>();
  MakeBox("Car", Vec3(-20, 0, 1), Vec3(2.0f));
  world.RunStartPass();
  Step();
  Events got = handLog->events;
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (Events{"enter:Car", "enter:Player"}));
}

TEST_F(TriggerTest, triggerReparentedUnderWhatItTouches_should_KeepTheOverlapWithoutNewEvents) {
  // Getting into a car: the player (and its trigger) become children of the car they touch.
  SceneObject& car = MakeBox("Car", Vec3(0, 0, 30), Vec3(2.0f));
  car.AddComponent<Rigidbody>()->isKinematic = true;
  SceneObject& player = MakeBox("Player", Vec3(0, 0, 31), Vec3(1.0f), true);
  auto* log = player.AddComponent<TriggerLog>();
  world.RunStartPass();
  Step();
  ASSERT_EQ(log->events, (Events{"enter:Car"}));
  player.GetTransform().SetParent(&car.GetTransform());
  car.GetTransform().SetPosition(Vec3(0, 0, 40));  // drive
  Step(2);
  player.GetTransform().SetParent(nullptr);
  Step(2);
  EXPECT_EQ(log->events, (Events{"enter:Car"}));
}

}  // namespace
}  // namespace cc::test
