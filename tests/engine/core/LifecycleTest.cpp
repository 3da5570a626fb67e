// Order and timing of component callbacks, deferred destruction and activation.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "support/TestWorld.h"

namespace cc::test {
namespace {

using ::testing::ElementsAre;

// Drives a world frame by frame and checks when components get their calls: enabling and starting
// before the first update, physics steps caught up from elapsed time, and destruction held back to
// the end of the frame. The Lifecycle fixture is itself a WorldFixture, so tests use its world and
// Step() directly. Recorder components count and log their calls, while the small classes here act
// from inside Update or Start to change the world in the middle of a pass. The remaining tests
// cover transforms: rotation order, parenting and refused values.
class Spawner : public Component {
 public:
  bool spawned = false;
  Recorder* child = nullptr;
  void Update() override {
    // Update runs each frame; without this guard the second step would create another child and
    // replace the pointer, and the test would count the updates of the wrong one.
    if (spawned) return;
    spawned = true;
    SceneObject& o = GetWorld().CreateObject("child");
    child = o.AddComponent<Recorder>();
    child->label = "child";
  }
};

class SelfDestroyer : public Component {
 public:
  void Update() override {
    // The object stays alive until the end of the frame, so this component can go on running after
    // asking for its own destruction.
    GetWorld().Destroy(&Object());
    Log().push_back("destroyer:RestOfUpdate");  // the rest of the step still runs
  }
};

class Lifecycle : public ::testing::Test, public WorldFixture {};

TEST_F(Lifecycle, creator_fields_should_be_set_before_start) {
  SceneObject& o = world.CreateObject("a");
  auto* r = o.AddComponent<Recorder>();
  r->label = "set-by-creator";
  // A call made during creation would have been logged by now, before the creator could set the
  // label.
  EXPECT_TRUE(Log().empty()) << "nothing runs inside creation";
  Step();
  ASSERT_FALSE(Log().empty());
  EXPECT_EQ(Log().front(), "set-by-creator:OnEnable");
  EXPECT_EQ(Log()[1], "set-by-creator:Start");
}

TEST_F(Lifecycle, object_created_during_update_should_start_in_same_frame) {
  SceneObject& o = world.CreateObject("spawner");
  auto* s = o.AddComponent<Spawner>();
  Step();
  // Stops the test here if Update never ran, as the pointer is followed next.
  ASSERT_NE(s->child, nullptr);
  EXPECT_TRUE(s->child->HasStarted());
  EXPECT_EQ(s->child->updates, 0) << "its first Update is next frame";
  Step();
  EXPECT_EQ(s->child->updates, 1);
}

TEST_F(Lifecycle, destroy_should_take_effect_at_end_of_frame) {
  SceneObject& o = world.CreateObject("a");
  o.AddComponent<SelfDestroyer>();
  SceneObject& child = world.CreateObject("child", &o);
  child.AddComponent<Recorder>()->label = "child";
  // Ids are taken beforehand because the references to both objects are no longer usable once the
  // step has freed them.
  const ObjectId id = o.Id();
  const ObjectId childId = child.Id();
  Step();  // start pass, update destroys
  EXPECT_NE(std::find(Log().begin(), Log().end(), "destroyer:RestOfUpdate"), Log().end());
  EXPECT_EQ(world.Find(id), nullptr);
  EXPECT_EQ(world.Find(childId), nullptr) << "children go with their parent";
  // Taken out so that the exact list below holds the child's calls alone. The child still gets its
  // Update in the frame that destroys its parent, and OnDisable comes before OnDestroy.
  std::erase(Log(), "destroyer:RestOfUpdate");
  EXPECT_THAT(Log(), ElementsAre("child:OnEnable", "child:Start", "child:Update", "child:OnDisable", "child:OnDestroy"));
}

TEST_F(Lifecycle, deactivated_objects_should_get_no_calls) {
  SceneObject& parent = world.CreateObject("p");
  SceneObject& o = world.CreateObject("a", &parent);
  auto* r = o.AddComponent<Recorder>();
  Step();
  EXPECT_EQ(r->updates, 1);
  parent.SetActive(false);
  EXPECT_FALSE(o.ActiveInHierarchy());
  Step(3);
  EXPECT_EQ(r->updates, 1);
  // Physics calls are measured from here, since how many ran before the parent was switched off
  // does not matter.
  const int fixedWhileInactive = r->fixedUpdates;
  Step(3);
  EXPECT_EQ(r->fixedUpdates, fixedWhileInactive);
  parent.SetActive(true);
  Step();
  EXPECT_EQ(r->updates, 2);
  // Going off and on again repeats OnEnable but not Start: two enables, one disable, one start.
  EXPECT_EQ(std::count(Log().begin(), Log().end(), "r:OnDisable"), 1);
  EXPECT_EQ(std::count(Log().begin(), Log().end(), "r:OnEnable"), 2);
  EXPECT_EQ(std::count(Log().begin(), Log().end(), "r:Start"), 1);
}

TEST_F(Lifecycle, inactive_object_should_start_only_when_activated) {
  SceneObject& o = world.CreateObject("a");
  // Switched off before the component is added, so there is no moment at which it could start.
  o.SetActive(false);
  auto* r = o.AddComponent<Recorder>();
  Step(2);
  EXPECT_FALSE(r->HasStarted());
  o.SetActive(true);
  Step();
  EXPECT_TRUE(r->HasStarted());
  // The two steps spent inactive are not made up for.
  EXPECT_EQ(r->updates, 1);
}

// Every way an object can leave an active tree and come back; its components' and its
// children's per-frame calls follow each time.
TEST_F(Lifecycle, updates_should_follow_every_change_of_active_in_hierarchy) {
  struct Case {
    const char* what;
    // Plain function pointers: the lambdas capture nothing and get the three objects of the
    // current round as arguments.
    void (*leave)(SceneObject& o, SceneObject& on, SceneObject& off);
    void (*back)(SceneObject& o, SceneObject& on, SceneObject& off);
  };
  const Case cases[] = {
      {"its own object deactivated", [](SceneObject& o, SceneObject&, SceneObject&) { o.SetActive(false); },
       [](SceneObject& o, SceneObject&, SceneObject&) { o.SetActive(true); }},
      {"its parent deactivated", [](SceneObject&, SceneObject& on, SceneObject&) { on.SetActive(false); },
       [](SceneObject&, SceneObject& on, SceneObject&) { on.SetActive(true); }},
      {"moved under an inactive parent",
       [](SceneObject& o, SceneObject&, SceneObject& off) { o.GetTransform().SetParent(&off.GetTransform()); },
       [](SceneObject& o, SceneObject& on, SceneObject&) { o.GetTransform().SetParent(&on.GetTransform()); }},
      {"moved to the root out of an inactive parent",
       [](SceneObject& o, SceneObject&, SceneObject& off) { o.GetTransform().SetParent(&off.GetTransform()); },
       [](SceneObject& o, SceneObject&, SceneObject&) { o.GetTransform().SetParent(nullptr); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneObject& on = world.CreateObject("on");
    SceneObject& off = world.CreateObject("off");
    off.SetActive(false);
    SceneObject& o = world.CreateObject("o", &on);
    SceneObject& kid = world.CreateObject("kid", &o);
    auto* r = o.AddComponent<Recorder>();
    auto* k = kid.AddComponent<Recorder>();
    Step();
    ASSERT_EQ(r->updates, 1);
    // Counts in each round: 1 after the first step, still 1 after two steps away, then 2 after one
    // step back.
    c.leave(o, on, off);
    Step(2);
    EXPECT_EQ(r->updates, 1);
    EXPECT_EQ(k->updates, 1) << "a child follows its parent";
    c.back(o, on, off);
    Step();
    EXPECT_EQ(r->updates, 2);
    EXPECT_EQ(k->updates, 2);
    // A component added while its object is out of the tree waits for it to come back.
    c.leave(o, on, off);
    // Added to the child, not to the object that moves, so it also depends on the state passed
    // down from above.
    auto* late = kid.AddComponent<Recorder>();
    Step();
    EXPECT_EQ(late->updates, 0);
    c.back(o, on, off);
    Step();
    EXPECT_EQ(late->updates, 1);
    world.Destroy(&on);
    world.Destroy(&off);
    // Needed for the last case, which leaves the object at the root, where destroying the other
    // two does not reach it. The rounds share one world.
    world.Destroy(&o);
    Step();
  }
}

// A component that switches another object off in its Update: that object's components get no
// call later in the same pass.
class Switcher : public Component {
 public:
  SceneObject* target = nullptr;
  // The target is not checked for null, so it must be set before the first step.
  void Update() override { target->SetActive(false); }
};

TEST_F(Lifecycle, object_switched_off_earlier_in_the_pass_should_not_update_in_it) {
  SceneObject& a = world.CreateObject("a");
  SceneObject& parent = world.CreateObject("p");
  SceneObject& b = world.CreateObject("b", &parent);
  auto* s = a.AddComponent<Switcher>();
  auto* r = b.AddComponent<Recorder>();
  s->target = &parent;
  Step();
  // Both have started, so the missing update comes from the switch and not from a late start. The
  // switcher's object was created first and updates first.
  EXPECT_TRUE(s->HasStarted() && r->HasStarted());
  EXPECT_EQ(r->updates, 0);
}

TEST_F(Lifecycle, disabled_component_should_not_update) {
  SceneObject& o = world.CreateObject("a");
  auto* r = o.AddComponent<Recorder>();
  Step();
  // Only the component is switched off; its object stays active.
  r->SetEnabled(false);
  Step(2);
  EXPECT_EQ(r->updates, 1);
}

class Early : public Component {
 public:
  void Start() override { Log().push_back("early"); }
};
class Late : public Component {
 public:
  void Start() override { Log().push_back("late"); }
};

TEST_F(Lifecycle, execution_order_should_run_lower_order_first) {
  World::SetExecutionOrder(typeid(Early), -100);
  // The three Late components are created first, so creation order alone would log "early" last.
  for (int i = 0; i < 3; ++i) world.CreateObject("l").AddComponent<Late>();
  world.CreateObject("e").AddComponent<Early>();
  Step();
  ASSERT_EQ(Log().size(), 4u);
  EXPECT_EQ(Log().front(), "early");
}

TEST_F(Lifecycle, physics_steps_should_catch_up_with_game_time) {
  auto* r = world.CreateObject("a").AddComponent<Recorder>();
  Step();  // starts it
  // The step that starts the component may already run physics, so the count is taken relative to
  // this.
  const int before = r->fixedUpdates;
  for (int i = 0; i < 60; ++i) world.Frame(1.0f / 60.0f);  // one second
  // Sixty frames of 1/60 s make one second, and 50 steps in it mean 0.02 s a step.
  EXPECT_EQ(r->fixedUpdates - before, 50);
}

TEST_F(Lifecycle, long_frame_should_run_at_most_the_capped_steps_and_drop_the_rest) {
  struct Case {
    float dt;
    int cap;
    int steps;  // run by the long frame
  } const cases[] = {
      {1.0f, 16, 16},  // 50 steps due: capped
      {0.3f, 16, 15},  // under the cap: all of them
      {0.1f, 4, 4},
  };
  for (const Case& c : cases) {
    World w;  // a new world starts a new clock
    auto* r = w.CreateObject("a").AddComponent<Recorder>();
    w.RunStartPass();
    // A setting shared by all worlds, which is why the test ends with a reset.
    Time::maxPhysicsStepsPerFrame = c.cap;
    w.Frame(c.dt);
    // At 0.02 s a step, 0.3 s is 15 steps and stays below the cap of 16, while 0.1 s is 5 steps
    // and is cut to 4.
    EXPECT_EQ(r->fixedUpdates, c.steps) << "dt " << c.dt;
    for (int i = 0; i < 60; ++i) w.Frame(1.0f / 60.0f);
    // The 1 s frame drops 34 of its 50 steps; if they were kept for later, this second would run
    // more than 50.
    EXPECT_EQ(r->fixedUpdates - c.steps, 50) << "dt " << c.dt << ": the dropped time is not caught up later";
  }
  Time::Reset();
}

TEST(Transform, euler_convention_should_roll_then_pitch_then_yaw) {
  const Quat q = QuatFromEuler({30, 90, 0});
  const Vec3 f = q * Vectors::Forward;
  // Yaw 90 turns +Z to +X; pitch 30 tips it downwards.
  EXPECT_NEAR(f.x, std::cos(30 * kDeg2Rad), 1e-5);
  // Pitch first tips (0, 0, 1) to about (0, -0.5, 0.866), then yaw turns that to (0.866, -0.5, 0).
  // Yaw before pitch would give another direction.
  EXPECT_NEAR(f.y, -std::sin(30 * kDeg2Rad), 1e-5);
  EXPECT_NEAR(f.z, 0, 1e-5);
  // The way back must return the same three angles, with 200 coming out as 200 and not as -160.
  const Vec3 e = EulerFromQuat(QuatFromEuler({10, 200, 35}));
  EXPECT_NEAR(e.x, 10, 1e-3);
  EXPECT_NEAR(e.y, 200, 1e-3);
  EXPECT_NEAR(e.z, 35, 1e-3);
}

TEST(Transform, child_world_pose_should_follow_parent) {
  World world;
  SceneObject& p = world.CreateObject("p");
  SceneObject& c = world.CreateObject("c", &p);
  p.GetTransform().SetPosition({10, 0, 0});
  p.GetTransform().SetEulerAngles({0, 90, 0});
  c.GetTransform().SetLocalPosition({0, 0, 2});
  const Vec3 w = c.GetTransform().Position();
  // The parent's yaw of 90 turns the local offset (0, 0, 2) into (2, 0, 0), which is added to 10.
  EXPECT_NEAR(w.x, 12, 1e-5);
  EXPECT_NEAR(w.z, 0, 1e-5);
  // Reparenting keeps the world pose unless told otherwise.
  c.GetTransform().SetParent(nullptr, true);
  EXPECT_NEAR(c.GetTransform().Position().x, 12, 1e-5);
  // With false the local values stay and the world pose changes: the root position of x = 12
  // becomes an offset within the turned parent.
  c.GetTransform().SetParent(&p.GetTransform(), false);
  EXPECT_NEAR(c.GetTransform().LocalPosition().x, 12, 1e-5) << "local values kept";
}

// A transform never takes a NaN or an infinity: such a value is not taken and the old one stays.
TEST_F(Lifecycle, nonFiniteTransformValues_should_beRefused) {
  SceneObject& o = world.CreateObject("o");
  Transform& t = o.GetTransform();
  t.SetPosition(Vec3(1, 2, 3));
  t.SetEulerAngles(Vec3(0, 90, 0));
  // Kept as read back, so the later comparison can be exact and need not allow for rounding in the
  // Euler conversion.
  const Quat rotation = t.Rotation();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  t.SetPosition(Vec3(nan, 0, 0));
  t.SetLocalPosition(Vec3(0, inf, 0));
  t.Translate(Vec3(0, 0, -inf));
  t.SetRotation(Quat(nan, 0, 0, 1));
  // All four numbers are finite here, but a quaternion of zero length describes no rotation and
  // cannot be normalized, so it is refused as well.
  t.SetLocalRotation(Quat(0, 0, 0, 0));
  t.SetEulerAngles(Vec3(inf, 0, 0));
  t.SetLocalScale(Vec3(nan));
  EXPECT_EQ(t.Position(), Vec3(1, 2, 3));
  EXPECT_EQ(t.Rotation(), rotation);
  // The object's scale was never set, so this is the starting value.
  EXPECT_EQ(t.LocalScale(), Vec3(1));

  // Under a parent of zero scale no local position keeps the world pose: nothing turns NaN.
  SceneObject& flat = world.CreateObject("flat");
  // Turning a world position into a local one divides by the parent's scale, which is where a zero
  // would bring in infinities or NaN.
  flat.GetTransform().SetLocalScale(Vec3(0));
  t.SetParent(&flat.GetTransform(), true);
  const Vec3 p = t.LocalPosition();
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << p.x << " " << p.y << " " << p.z;
  // Setting a world position under the flat parent needs the same conversion as reparenting did,
  // so it is checked separately.
  t.SetPosition(Vec3(5, 5, 5));
  EXPECT_TRUE(std::isfinite(t.LocalPosition().x));
}

}  // namespace
}  // namespace cc::test
