// Bodies at rest sleep (the world is not stepped while all sleep) and wake on every way the game
// can disturb them.
#include <functional>
#include <string>

#include "PhysicsFixture.h"
#include "engine/core/Time.h"

namespace cc::test {
namespace {

// Moves its object at a constant velocity, one physics step at a time.
struct TestMover : Component {
  Vec3 velocity{0.0f};
  void FixedUpdate() override { GetTransform().Translate(velocity * Time::fixedDeltaTime); }
};

class SleepTest : public PhysicsFixture {
 protected:
  // A crate resting on a ground slab, asleep.
  void SetUp() override {
    ground = &MakeBox("Ground", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
    SceneObject& o = MakeBox("Crate", Vec3(0, 0.3f, 0), Vec3(0.5f));
    crate = o.AddComponent<Rigidbody>();
    world.RunStartPass();
    Step(200);  // lands, then rests past the library's deactivation time (2 s)
  }

  SceneObject* ground = nullptr;
  Rigidbody* crate = nullptr;
};

TEST_F(SleepTest, restingBody_should_SleepAndLeaveTheWorldUnstepped) {
  ASSERT_TRUE(crate->IsSleeping());
  EXPECT_EQ(Physics().SleepingBodyCount(), 1u);
  EXPECT_NEAR(crate->GetTransform().Position().y, 0.25f, 0.03f);
  const uint64_t version = crate->GetTransform().Version();
  const uint64_t steps = Physics().SimulatedSteps();
  Step(50);
  EXPECT_EQ(Physics().SimulatedSteps(), steps);  // nothing simulated
  EXPECT_EQ(crate->GetTransform().Version(), version);  // nor written back
  EXPECT_TRUE(crate->IsSleeping());
}

// Each way of disturbing a sleeping crate, and the motion it must show afterwards.
struct WakeCase {
  const char* name;
  std::function<void(World&, Rigidbody&, SceneObject& ground)> disturb;
  std::function<bool(const Vec3& before, const Vec3& after)> moved;
};

void PrintTo(const WakeCase& c, std::ostream* os) { *os << c.name; }

class SleepWakeTest : public SleepTest, public ::testing::WithParamInterface<WakeCase> {};

TEST_P(SleepWakeTest, disturbedBody_should_WakeAndMove) {
  ASSERT_TRUE(crate->IsSleeping());
  const Vec3 before = crate->GetTransform().Position();
  GetParam().disturb(world, *crate, *ground);
  world.RunStartPass();
  Step(20);
  EXPECT_TRUE(GetParam().moved(before, crate->GetTransform().Position()))
      << "from " << before.x << "," << before.y << "," << before.z << " to " << crate->GetTransform().Position().x << ","
      << crate->GetTransform().Position().y << "," << crate->GetTransform().Position().z;
}

bool Fell(const Vec3& before, const Vec3& after) { return after.y < before.y - 0.3f; }
bool Slid(const Vec3& before, const Vec3& after) { return std::abs(after.x - before.x) > 0.1f; }

INSTANTIATE_TEST_SUITE_P(
    Ways, SleepWakeTest,
    ::testing::Values(
        WakeCase{"force", [](World&, Rigidbody& rb, SceneObject&) { rb.AddForce(Vec3(400, 0, 0)); }, &Slid},
        WakeCase{"velocity", [](World&, Rigidbody& rb, SceneObject&) { rb.velocity = Vec3(3, 0, 0); }, &Slid},
        // Lifted by game code: it falls from its new place.
        WakeCase{"teleport", [](World&, Rigidbody& rb, SceneObject&) { rb.GetTransform().SetPosition(Vec3(0, 3, 0)); },
                 [](const Vec3&, const Vec3& after) { return after.y < 2.9f && after.y > 0.3f; }},
        WakeCase{"support destroyed", [](World& w, Rigidbody&, SceneObject& g) { w.Destroy(&g); }, &Fell},
        WakeCase{"support disabled", [](World&, Rigidbody&, SceneObject& g) { g.GetComponent<Collider>()->SetEnabled(false); },
                 &Fell},
        WakeCase{"support moved away", [](World&, Rigidbody&, SceneObject& g) { g.GetTransform().SetPosition(Vec3(100, -0.5f, 0)); },
                 &Fell},
        // A kinematic box driven into it pushes it along.
        WakeCase{"pushed by a moving collider",
                 [](World& w, Rigidbody&, SceneObject&) {
                   SceneObject& pusher = w.CreateObject("Pusher");
                   pusher.GetTransform().SetPosition(Vec3(-1.2f, 0.5f, 0));
                   pusher.AddComponent<BoxCollider>();
                   pusher.AddComponent<Rigidbody>()->isKinematic = true;
                   auto* mover = pusher.AddComponent<TestMover>();
                   mover->velocity = Vec3(3, 0, 0);
                 },
                 &Slid}),
    [](const ::testing::TestParamInfo<WakeCase>& info) {
      std::string n = info.param.name;
      for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

TEST_F(SleepTest, stillKinematicNeighbour_should_LetTheBodySleep) {
  // A parked (kinematic, not moving) box touching the crate does not keep it awake.
  SceneObject& parked = MakeBox("Parked", Vec3(0.5f, 0.5f, 0), Vec3(0.5f, 1.0f, 1.0f));
  parked.AddComponent<Rigidbody>()->isKinematic = true;
  crate->velocity = Vec3(0.5f, 0, 0);  // woken, rolls against it
  world.RunStartPass();
  Step(10);
  EXPECT_FALSE(crate->IsSleeping());
  Step(300);
  EXPECT_TRUE(crate->IsSleeping());
}

}  // namespace
}  // namespace cc::test
