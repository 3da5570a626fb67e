#include "PhysicsFixture.h"

namespace cc::test {
namespace {

class RigidbodyTest : public PhysicsFixture {
 protected:
  Rigidbody* MakeBody(Vec3 position, float mass, bool gravity) {
    SceneObject& o = MakeBox("Body", position, Vec3(0.5f));
    auto* rb = o.AddComponent<Rigidbody>();
    rb->mass = mass;
    rb->useGravity = gravity;
    return rb;
  }
};

// One physics step with a force: Δv = (f / m + g) · dt.
struct ForceCase {
  float mass;
  Vec3 force;
  bool gravity;
};

class RigidbodyForceTest : public RigidbodyTest, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(RigidbodyForceTest, addForceForOneStep_should_ChangeVelocityByForceTimesStepOverMass) {
  const ForceCase& c = GetParam();
  Rigidbody* rb = MakeBody(Vec3(0, 50, 0), c.mass, c.gravity);
  world.RunStartPass();
  rb->AddForce(c.force * 0.5f);
  rb->AddForce(c.force * 0.5f);  // forces before a step add up
  Step();
  const Vec3 g = c.gravity ? Vec3(0, -9.81f, 0) : Vec3(0.0f);
  const Vec3 expected = (c.force / c.mass + g) * kStep;
  EXPECT_NEAR(rb->velocity.x, expected.x, 1e-4f);
  EXPECT_NEAR(rb->velocity.y, expected.y, 1e-4f);
  EXPECT_NEAR(rb->velocity.z, expected.z, 1e-4f);
  // The pose is written back: one step of the new velocity.
  EXPECT_NEAR(rb->GetTransform().Position().z, expected.z * kStep, 1e-4f);

  Step();  // the force lasted one step only
  EXPECT_NEAR(rb->velocity.z, expected.z, 1e-4f);
  EXPECT_NEAR(rb->velocity.y, 2.0f * g.y * kStep + c.force.y / c.mass * kStep, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Cases, RigidbodyForceTest,
                         ::testing::Values(ForceCase{1.0f, Vec3(0, 0, 600), false}, ForceCase{2.5f, Vec3(0, 0, 600), true},
                                           ForceCase{0.5f, Vec3(10, 20, -30), true}));

TEST_F(RigidbodyTest, kinematicBody_should_IgnoreForcesAndGravity) {
  Rigidbody* rb = MakeBody(Vec3(0, 5, 0), 1.0f, true);
  rb->isKinematic = true;
  world.RunStartPass();
  rb->AddForce(Vec3(100, 0, 0));
  Step(5);
  EXPECT_EQ(rb->GetTransform().Position(), Vec3(0, 5, 0));
  EXPECT_EQ(rb->PendingForce(), Vec3(0.0f));
}

TEST_F(RigidbodyTest, fallingBody_should_LandOnTheGroundAndStayThere) {
  MakeBox("Ground", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
  Rigidbody* rb = MakeBody(Vec3(0, 3, 0), 1.0f, true);
  world.RunStartPass();
  Step(150);
  EXPECT_NEAR(rb->GetTransform().Position().y, 0.25f, 0.03f);
  EXPECT_NEAR(rb->velocity.y, 0.0f, 0.05f);
}

TEST_F(RigidbodyTest, transformSetByGameCode_should_TeleportTheBody) {
  Rigidbody* rb = MakeBody(Vec3(0, 3, 0), 1.0f, false);
  rb->velocity = Vec3(1, 0, 0);
  world.RunStartPass();
  Step();
  rb->GetTransform().SetPosition(Vec3(100, 3, 0));
  Step();
  EXPECT_NEAR(rb->GetTransform().Position().x, 100.0f + kStep, 1e-4f);
  // Its collider went along: a ray finds it there, not where it was.
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vec3(100, 10, 0), Vec3(0, -1, 0), 20.0f, hit));
  EXPECT_EQ(hit.rigidbody, rb);
  EXPECT_FALSE(Physics::Raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), 20.0f, hit));
}

TEST_F(RigidbodyTest, kinematicBodyAddedAtRunTime_should_MakeItsCollidersDynamic) {
  // A parked car (static) that the player takes over: a kinematic body makes it a mover for triggers.
  SceneObject& zone = MakeBox("Zone", Vec3(0, 0, 5), Vec3(2.0f), true);
  auto* log = zone.AddComponent<TriggerLog>();
  SceneObject& car = MakeBox("Car", Vec3(0.0f), Vec3(1.0f));
  world.RunStartPass();
  Step();
  EXPECT_FALSE(car.GetComponent<Collider>()->IsDynamic());
  car.AddComponent<Rigidbody>()->isKinematic = true;
  world.RunStartPass();
  Step();
  EXPECT_TRUE(car.GetComponent<Collider>()->IsDynamic());
  car.GetTransform().SetPosition(Vec3(0, 0, 5));
  Step();
  EXPECT_EQ(log->events, (std::vector<std::string>{"enter:Car"}));
}

TEST_F(RigidbodyTest, bodyWithoutSolidColliders_should_StillFallUnderGravity) {
  SceneObject& o = world.CreateObject("Sensor");
  o.AddComponent<BoxCollider>()->isTrigger = true;
  auto* rb = o.AddComponent<Rigidbody>();
  world.RunStartPass();
  Step();
  EXPECT_NEAR(rb->velocity.y, -9.81f * kStep, 1e-5f);
}

}  // namespace
}  // namespace cc::test

namespace cc::test {
namespace {

// A thrown object passes through its thrower: a body dropped onto a platform it ignores (its
// collider on a child of the ignored object) falls on to the ground; without the setting it lands
// on the platform.
struct IgnoreCase {
  bool ignore;
  float restY;  // where the body's centre comes to rest, metres
};
void PrintTo(const IgnoreCase& c, std::ostream* os) { *os << (c.ignore ? "ignored" : "not ignored"); }

class RigidbodyIgnoreTest : public RigidbodyTest, public ::testing::WithParamInterface<IgnoreCase> {};

TEST_P(RigidbodyIgnoreTest, ignoredObject_should_NeverBlockTheBody) {
  MakeBox("Ground", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
  SceneObject& thrower = world.CreateObject("Thrower");
  MakeBox("Platform", Vec3(0, 1.5f, 0), Vec3(2, 1, 2), false, &thrower);
  Rigidbody* rb = MakeBody(Vec3(0, 3.0f, 0), 1.0f, true);
  if (GetParam().ignore) rb->ignoreCollisionsWith = &thrower;
  Step(150);
  EXPECT_NEAR(rb->GetTransform().Position().y, GetParam().restY, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Cases, RigidbodyIgnoreTest,
                         ::testing::Values(IgnoreCase{true, 0.25f}, IgnoreCase{false, 2.25f}));

}  // namespace
}  // namespace cc::test
