#include <algorithm>

#include "PhysicsFixture.h"

namespace cc::test {
namespace {

// A 40 m ground slab with its top at y = 0 and a player controller (radius 0.5, height 2) standing on it.
class ControllerTest : public PhysicsFixture {
 protected:
  void SetUp() override {
    MakeBox("Ground", Vec3(0, -0.5f, 0), Vec3(40, 1, 40));
    player = &world.CreateObject("Player");
    player->GetTransform().SetPosition(Vec3(0, 1.1f, 0));
    cc = player->AddComponent<CharacterController>();
  }
  Vec3 Pos() const { return player->GetTransform().Position(); }
  // Walks with the game's heavy downward pull, one frame per move.
  void Walk(Vec3 perFrame, int frames) {
    for (int i = 0; i < frames; ++i) {
      cc->Move(perFrame + Vec3(0, -0.85f, 0));
      Step();
    }
  }
  SceneObject* player = nullptr;
  CharacterController* cc = nullptr;
};

TEST_F(ControllerTest, heavyDownwardPull_should_LeaveItStandingOnTheGround) {
  world.RunStartPass();
  Walk(Vec3(0.0f), 10);
  EXPECT_TRUE(cc->isGrounded);
  EXPECT_NEAR(Pos().y, 1.0f + cc->skinWidth, 0.01f);
  EXPECT_EQ(cc->LastCollisionFlags() & CollidedBelow, CollidedBelow);
}

TEST_F(ControllerTest, walkingDiagonallyIntoAWall_should_SlideAlongItWithoutPassing) {
  MakeBox("Wall", Vec3(0, 1.5f, 3.5f), Vec3(40, 3, 1));  // face at z = 3
  world.RunStartPass();
  float maxZ = -1e9f;
  for (int i = 0; i < 60; ++i) {
    Walk(Vec3(0.1f, 0, 0.1f), 1);
    maxZ = std::max(maxZ, Pos().z);
  }
  EXPECT_LE(maxZ, 3.0f - cc->radius + 1e-3f);
  EXPECT_NEAR(Pos().z, 3.0f - cc->radius - cc->skinWidth, 0.01f);
  EXPECT_NEAR(Pos().x, 6.0f, 0.05f);  // the sideways part of the motion is kept in full
  EXPECT_TRUE(cc->isGrounded);
  EXPECT_EQ(cc->LastCollisionFlags() & CollidedSides, CollidedSides);
}

TEST_F(ControllerTest, fastWalkIntoAThinWall_should_NotTunnel) {
  MakeBox("Thin", Vec3(0, 1.5f, 2.05f), Vec3(40, 3, 0.1f));
  world.RunStartPass();
  Walk(Vec3(0, 0, 3.0f), 3);  // 3 m per frame, the wall is 0.1 m thick
  EXPECT_LT(Pos().z, 2.0f - cc->radius + 1e-3f);
}

// Ledges in front of the player at z = 2: climbed up to stepOffset (0.3 m), blocked above it.
struct StepCase {
  float height;
  bool climbs;
};

class ControllerStepTest : public ControllerTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(ControllerStepTest, walkingAtALedge_should_ClimbOnlyLowOnes) {
  const float h = GetParam().height;
  MakeBox("Ledge", Vec3(0, h / 2, 6), Vec3(40, h, 8));  // from z = 2 to z = 10
  world.RunStartPass();
  Walk(Vec3(0, 0, 0.1f), 50);  // 5 m of walking
  if (GetParam().climbs) {
    EXPECT_NEAR(Pos().z, 5.0f, 0.05f);
    EXPECT_NEAR(Pos().y, 1.0f + h + cc->skinWidth, 0.02f);
  } else {
    // Held at the ledge's face (the rounded bottom may rest a few centimetres back off its edge).
    EXPECT_LT(Pos().z, 2.0f - cc->radius);
    EXPECT_GT(Pos().z, 2.0f - cc->radius - 0.1f);
    EXPECT_NEAR(Pos().y, 1.0f + cc->skinWidth, 0.02f);
  }
  EXPECT_TRUE(cc->isGrounded);
}

INSTANTIATE_TEST_SUITE_P(Cases, ControllerStepTest,
                         ::testing::Values(StepCase{0.1f, true}, StepCase{0.25f, true}, StepCase{0.45f, false},
                                           StepCase{1.0f, false}));

TEST_F(ControllerTest, teleportWhileDisabled_should_StartTheNextMoveAtTheNewPlace) {
  MakeBox("Wall", Vec3(0, 1.5f, 3.5f), Vec3(40, 3, 1));
  world.RunStartPass();
  Walk(Vec3(0.0f), 2);

  cc->SetEnabled(false);
  EXPECT_EQ(cc->Move(Vec3(0, 0, 5)), CollidedNone);  // disabled: does not move
  EXPECT_NEAR(Pos().z, 0.0f, 1e-4f);
  player->GetTransform().SetPosition(Vec3(10, 1.1f, 10));  // beyond the wall
  // Disabled, it neither collides nor blocks rays where it stood or where it is.
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast(Vec3(10, 1, 5), Vec3(0, 0, 1), 10.0f, hit));
  cc->SetEnabled(true);

  Walk(Vec3(0, 0, -0.1f), 20);  // back towards the wall from the far side
  EXPECT_NEAR(Pos().x, 10.0f, 1e-3f);
  EXPECT_NEAR(Pos().z, 8.0f, 0.02f);
  EXPECT_TRUE(cc->isGrounded);
  ASSERT_TRUE(Physics::Raycast(Vec3(10, 1, 5), Vec3(0, 0, 1), 10.0f, hit));
  EXPECT_EQ(hit.Object(), player);
}

TEST_F(ControllerTest, controllerAddedAtRunTime_should_IgnoreItsOwnObjectsColliders) {
  // A car with its own box collider gets a controller when the player takes it over.
  SceneObject& car = MakeBox("Car", Vec3(10, 1, 0), Vec3(2, 1.5f, 4));
  MakeBox("Body", Vec3(10, 1, 1.5f), Vec3(1.0f), false, &car);
  MakeBox("Barrier", Vec3(10, 1, 8.5f), Vec3(4, 2, 1));  // face at z = 8
  world.RunStartPass();
  Step();
  auto* mover = car.AddComponent<CharacterController>();
  mover->center = Vec3(0, 1, 1);
  mover->radius = 1.0f;
  world.RunStartPass();
  for (int i = 0; i < 40; ++i) {
    mover->Move(Vec3(0, -0.3f, 0.25f));
    Step();
  }
  // The capsule's front (centre z + 1) stops at the barrier; the car's own boxes never block it.
  EXPECT_NEAR(car.GetTransform().Position().z + 1.0f + mover->radius, 8.0f - mover->skinWidth, 0.02f);
  EXPECT_TRUE(car.GetComponent<BoxCollider>()->IsDynamic());
}

TEST_F(ControllerTest, triggersAndSimulatedBodies_should_NotBlockIt) {
  MakeBox("Zone", Vec3(0, 1, 3), Vec3(4, 2, 1), true);
  SceneObject& crate = MakeBox("Crate", Vec3(0.0f, 0.5f, 6.0f), Vec3(1.0f));
  crate.AddComponent<Rigidbody>();
  world.RunStartPass();
  Walk(Vec3(0, 0, 0.2f), 25);  // 5 m: through the zone, into the crate
  EXPECT_NEAR(Pos().z, 5.0f, 0.02f);
}

TEST_F(ControllerTest, velocity_should_BeTheMoveOverTheFrameTime) {
  world.RunStartPass();
  Walk(Vec3(0.0f), 3);
  Walk(Vec3(0.05f, 0, 0), 1);
  EXPECT_NEAR(cc->velocity.x, 0.05f / kStep, 1e-3f);
}

}  // namespace
}  // namespace cc::test

namespace cc::test {
namespace {

// Generated city ground is a triangle mesh; its winding must not matter to the controller.
class ControllerMeshGroundTest : public PhysicsFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(ControllerMeshGroundTest, walkingOnAMeshFloor_should_StayOnItWhateverTheWinding) {
  SceneObject& ground = world.CreateObject("Ground");
  std::vector<int> tris = {0, 1, 2, 0, 2, 3};
  if (GetParam()) std::reverse(tris.begin(), tris.end());
  ground.AddComponent<MeshCollider>()->SetMesh({{-20, 0, -20}, {20, 0, -20}, {20, 0, 20}, {-20, 0, 20}}, tris);
  SceneObject& player = world.CreateObject("Player");
  player.GetTransform().SetPosition(Vec3(0, 1.5f, 0));
  auto* cc = player.AddComponent<CharacterController>();
  world.RunStartPass();
  for (int i = 0; i < 30; ++i) {
    cc->Move(Vec3(0.1f, -0.85f, 0));
    Step();
  }
  EXPECT_NEAR(player.GetTransform().Position().y, 1.0f + cc->skinWidth, 0.01f);
  EXPECT_NEAR(player.GetTransform().Position().x, 3.0f, 0.01f);
  EXPECT_TRUE(cc->isGrounded);
}

INSTANTIATE_TEST_SUITE_P(Windings, ControllerMeshGroundTest, ::testing::Bool());

}  // namespace
}  // namespace cc::test
