// The first-person controller: spawn and registration, drag-driven look, walking under the
// downward pull, footsteps by distance, fall-out rescue, the death check and the shooting reset.
#include <cmath>

#include "PlayerFixture.h"

namespace player_test {
namespace {

using cc::Vec2;
using cc::Vec3;

// ---- start ----

TEST_F(PlayerTest, start_should_placePlayerAtSpawnAndRegisterIt) {
  Build({12.0f, 0.0f, -7.0f});
  Step();
  EXPECT_NEAR(PlayerPosition().x, 12.0f, 1e-4f);
  EXPECT_NEAR(PlayerPosition().z, -7.0f, 1e-4f);
  EXPECT_NEAR(PlayerPosition().y, 0.0f, 0.05f);  // pulled onto the ground
  EXPECT_EQ(ObjectsGL::_Player.Get(), player);
  EXPECT_EQ(ObjectsGL::_FPSController.Get(), fps);
  EXPECT_TRUE(player->GetComponent<cc::CharacterController>()->Enabled());
}

// ---- look ----

struct SensitivityCase {
  // One full drag, once a frame has processed it, turns the yaw target by 30 degrees times the
  // sensitivity, so 0.1 gives 3 degrees and 10 gives 300.
  float sensitivity;
  float degreesPerDrag;
};

class LookSensitivityTest : public PlayerTest, public ::testing::WithParamInterface<SensitivityCase> {};

TEST_P(LookSensitivityTest, fullRightDrag_should_turnYawTargetBySensitivityTimesThirtyPerProcessedDrag) {
  const SensitivityCase c = GetParam();
  // Sensitivity is a static of FPSController, so it can be set before Build has made the player.
  FPSController::Sensitivity = c.sensitivity;
  Build();
  Step();
  FullDrag({1.0f, 0.0f});
  Step();
  // BodyRotationX is the yaw target, not the eased view, so the whole turn is there after one
  // frame. It is not wrapped at 360: sensitivity 10 expects 300 here and 600 after the second
  // drag.
  EXPECT_NEAR(fps->BodyRotationX(), c.degreesPerDrag, 1e-3f);
  FullDrag({1.0f, 0.0f});  // the pad stays at full deflection: the same amount again
  Step();
  EXPECT_NEAR(fps->BodyRotationX(), 2.0f * c.degreesPerDrag, 1e-3f);
  // A purely horizontal drag must leave the pitch alone.
  EXPECT_NEAR(fps->CamRotationY(), 0.0f, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Sensitivities, LookSensitivityTest,
                         ::testing::Values(SensitivityCase{0.1f, 3.0f}, SensitivityCase{1.0f, 30.0f},
                                           SensitivityCase{10.0f, 300.0f}));

TEST_F(PlayerTest, stillFingerAfterDrag_should_freezeTurnTargetAndSettleViewOnIt) {
  Build();
  Step();
  FullDrag({1.0f, 0.0f});
  Step();
  const float target = fps->BodyRotationX();
  ASSERT_NEAR(target, 30.0f, 1e-3f);
  const cc::ui::Joystick& pad = *lookPad->GetComponent<cc::ui::Joystick>();
  ASSERT_TRUE(pad.IsHeld());
  ASSERT_GT(pad.Direction().x, 0.99f);  // still deflected, but no new touch input
  // The target stays put while the body eases towards it, and twelve frames bring the view within
  // 0.05 degrees. The target is therefore compared exactly and the view with a tolerance.
  Step(12);
  EXPECT_EQ(fps->BodyRotationX(), target);
  EXPECT_NEAR(player->GetTransform().EulerAngles().y, target, 0.05f);
}

// The look is applied in the frame, not when the touch arrives, so a drag that is released before
// the next Step has no effect at all.
TEST_F(PlayerTest, releaseBeforeFrame_should_leaveViewUnturned) {
  Build();
  Step();
  FullDrag({1.0f, 0.0f});
  ui().LookRelease();  // the release clears the flag the drag raised
  Step(3);
  EXPECT_EQ(fps->BodyRotationX(), 0.0f);
  EXPECT_FALSE(FPSController::Moved);
}

class PitchClampTest : public PlayerTest, public ::testing::WithParamInterface<float> {};

// Ten drags in one direction take the pitch to its limit. The bound is checked after each of them,
// so an overshoot that a later frame corrects would still fail.
TEST_P(PitchClampTest, longDrag_should_keepPitchWithinEightyDegrees) {
  const float up = GetParam();  // +1 drags up, -1 down
  FPSController::Sensitivity = 2.0f;
  Build();
  Step();
  for (int i = 0; i < 10; ++i) {
    FullDrag({0.0f, up});
    Step();
    EXPECT_LE(std::abs(fps->CamRotationY()), 80.0f);
  }
  EXPECT_FLOAT_EQ(fps->CamRotationY(), 80.0f * up);
  // The camera eases towards the pitch target, so it gets fifteen frames before its forward vector
  // is read. At 80 degrees the vertical part is sin 80, about 0.985, with the sign of the drag.
  Step(15);
  const Vec3 forward = fps->CameraObject()->GetTransform().Forward();
  EXPECT_NEAR(forward.y, std::sin(80.0f * cc::kDeg2Rad) * up, 1e-3f);  // pushing up looks up
}

INSTANTIATE_TEST_SUITE_P(UpAndDown, PitchClampTest, ::testing::Values(1.0f, -1.0f));

// ---- walking ----

class WalkSpeedTest : public PlayerTest, public ::testing::WithParamInterface<Vec2> {};

// Only the direction of the stick counts, not how far it is pushed: 0.05 of deflection must walk
// as fast as 1.
TEST_P(WalkSpeedTest, anyStickDeflection_should_walkAtFullSpeedAlongIt) {
  const Vec2 d = GetParam();
  Build();
  Step();
  Walk(d);
  // The first frame takes up the stick input, so the distance is measured from after it.
  Step();
  const Vec3 start = PlayerPosition();
  Step(4);
  const Vec3 moved = PlayerPosition() - start;
  // The deflection (-0.3, 0.3) normalizes to about (-0.707, 0.707), so each axis covers 0.707 of
  // the full distance. With no yaw, stick x maps to world x and stick y to world z.
  const Vec2 expected = glm::normalize(d) * fps->walkSpeed * kDt * 4.0f;
  EXPECT_NEAR(moved.x, expected.x, 1e-3f);
  EXPECT_NEAR(moved.z, expected.y, 1e-3f);
  const Vec3 v = fps->MoveDirection();
  // MoveDirection also carries the downward pull in y, so only x and z make up the walking speed.
  EXPECT_NEAR(std::hypot(v.x, v.z), fps->walkSpeed, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Deflections, WalkSpeedTest,
                         ::testing::Values(Vec2(0.1f, 0.0f), Vec2(0.0f, 1.0f), Vec2(-0.3f, 0.3f), Vec2(0.0f, -0.05f)));

TEST_F(PlayerTest, walking_should_followBodyYaw) {
  Build();
  Step();
  Drag({LookRadiusPixels() * 1.5f, 0.0f});  // yaw target 30 degrees
  // Walking follows the turned body, so the eased yaw has to reach its target before the heading
  // is measured.
  Step(20);
  Walk({0.0f, 1.0f});
  Step();
  const Vec3 start = PlayerPosition();
  Step(8);
  const Vec3 moved = PlayerPosition() - start;
  // Yaw is measured from +z towards +x, hence atan2 takes x first and z second.
  EXPECT_NEAR(std::atan2(moved.x, moved.z) * cc::kRad2Deg, 30.0f, 0.1f);
}

// The pull sets a vertical speed of -3045 * dt afresh in each frame, and the move multiplies it by
// dt again. The three frames must therefore sink equally; a speed that built up would make each
// drop larger than the last.
TEST_F(PlayerTest, standingStillInTheAir_should_sinkBy3045TimesDtSquaredEveryFrame) {
  Build({0.0f, 50.0f, 0.0f}, /*withGround=*/false);
  Step();
  for (int i = 0; i < 3; ++i) {
    const float before = PlayerPosition().y;
    Step();
    EXPECT_NEAR(before - PlayerPosition().y, 3045.0f * kDt * kDt, 1e-3f);  // not accumulated
    EXPECT_FLOAT_EQ(fps->MoveDirection().y, -3045.0f * kDt);
  }
}

TEST_F(PlayerTest, standingStillOnGround_should_stayOnIt) {
  Build({3.0f, 0.0f, 4.0f});
  Step(30);
  EXPECT_NEAR(PlayerPosition().y, 0.0f, 0.05f);
  EXPECT_NEAR(PlayerPosition().x, 3.0f, 1e-4f);
  EXPECT_NEAR(PlayerPosition().z, 4.0f, 1e-4f);
  EXPECT_TRUE(player->GetComponent<cc::CharacterController>()->isGrounded);
}

// ---- footsteps ----

struct FootstepCase {
  int frames;  // 0.125 m each
  int footsteps;
};

class FootstepTest : public PlayerTest, public ::testing::WithParamInterface<FootstepCase> {};

TEST_P(FootstepTest, walkedDistance_should_playFootstepOnlyBeyondTwoMetres) {
  const FootstepCase c = GetParam();
  Build({40.0f, 0.0f, 0.0f});
  // Spawning 40 m out exceeds the two metres that a footstep needs, as the last step position
  // starts at the origin.
  Step(2);  // the arrival far from the origin plays the first one
  ASSERT_EQ(Footsteps().OneShotCount(), 1);
  // Walk until a footstep plays on level ground, then measure from that point.
  Walk({1.0f, 0.0f});
  // The limit of 40 frames, 5 m of walking, ends the loop if no footstep ever plays; the assertion
  // after it then fails.
  for (int i = 0; i < 40 && Footsteps().OneShotCount() < 2; ++i) Step();
  ASSERT_EQ(Footsteps().OneShotCount(), 2);
  const cc::Vec3 from = PlayerPosition();
  // The step point is the position after that frame's move, so the two match exactly and the
  // distance count starts from zero here.
  ASSERT_EQ(fps->PositionOfLastStep(), from);
  Step(c.frames);
  // The two footsteps taken off are the one on arrival and the one that set the measuring point.
  EXPECT_EQ(Footsteps().OneShotCount() - 2, c.footsteps);
  EXPECT_NEAR(PlayerPosition().x - from.x, 0.125f * float(c.frames), 1e-4f);
  const std::string clip = Footsteps().LastOneShot();
  EXPECT_TRUE(clip == "footstep1" || clip == "footstep2") << clip;
}

// The limit is strict, so 16 frames play nothing and the 17th, at 2.125 m, plays the first
// footstep. Counting restarts there, which puts the second at frame 34.
INSTANTIATE_TEST_SUITE_P(Distances, FootstepTest,
                         ::testing::Values(FootstepCase{16, 0},    // 2 m exactly: none
                                           FootstepCase{20, 1},    // 2.5 m: one
                                           FootstepCase{36, 2}));  // 4.5 m: 2.125 m and then 4.25 m

struct FirstStepCase {
  Vec3 spawn;
  int footsteps;
};

class FirstStepTest : public PlayerTest, public ::testing::WithParamInterface<FirstStepCase> {};

TEST_P(FirstStepTest, firstMovementStep_should_playFootstepWhenSpawnIsFarFromOrigin) {
  const FirstStepCase c = GetParam();
  Build(c.spawn);
  Step();
  EXPECT_EQ(Footsteps().OneShotCount(), c.footsteps);
  Step(10);  // standing still: no more
  EXPECT_EQ(Footsteps().OneShotCount(), c.footsteps);
}

// The distance is taken from the origin: (1.5, 1) is about 1.8 m away and stays silent, while
// (-30, 25) is about 39 m away and plays one.
INSTANTIATE_TEST_SUITE_P(Spawns, FirstStepTest,
                         ::testing::Values(FirstStepCase{{0.0f, 0.0f, 0.0f}, 0}, FirstStepCase{{1.5f, 0.0f, 1.0f}, 0},
                                           FirstStepCase{{-30.0f, 0.0f, 25.0f}, 1}));

// ---- rescue ----

TEST_F(PlayerTest, fallBelowMinusHundred_should_putPlayerBackAboveSpawn) {
  Build({6.0f, 0.0f, -9.0f});
  Step();
  auto* mover = player->GetComponent<cc::CharacterController>();
  // The controller is off while the transform is set directly, and on again before the next frame
  // runs.
  mover->SetEnabled(false);
  player->GetTransform().SetPosition({80.0f, -100.5f, 80.0f});
  mover->SetEnabled(true);
  Step();
  EXPECT_NEAR(PlayerPosition().x, 6.0f, 1e-4f);
  EXPECT_NEAR(PlayerPosition().z, -9.0f, 1e-4f);
  // The frame that rescues the player may leave them above the ground, so a range of heights is
  // accepted first and the landing is checked ten frames later.
  EXPECT_GT(PlayerPosition().y, -0.05f);
  EXPECT_LE(PlayerPosition().y, 1.3f);
  Step(10);
  EXPECT_NEAR(PlayerPosition().y, 0.0f, 0.05f);
}

TEST_F(PlayerTest, fallToMinusNinetyNine_should_notRescue) {
  Build({6.0f, 0.0f, -9.0f}, /*withGround=*/false);
  Step();
  auto* mover = player->GetComponent<cc::CharacterController>();
  mover->SetEnabled(false);
  player->GetTransform().SetPosition({80.0f, -98.0f, 80.0f});
  mover->SetEnabled(true);
  // One step only: at roughly 0.7 m a frame, a few more without ground would cross -100 and bring
  // on the rescue.
  Step();  // ends near -98.7: still above the line
  EXPECT_NEAR(PlayerPosition().x, 80.0f, 1e-4f);
  EXPECT_LT(PlayerPosition().y, -98.0f);
}

// ---- in a car ----

TEST_F(PlayerTest, hiddenPlayer_should_neitherLookNorWalkNorBeRescued) {
  Build();
  Step();
  auto* ears = fps->_AudioListener.Get();
  ASSERT_TRUE(ears->Enabled());
  ObjectsGL::_PlayerHide = true;
  auto* mover = player->GetComponent<cc::CharacterController>();
  mover->SetEnabled(false);
  // This is below the rescue line, so a rescue that still ran would move the player. The exact
  // comparison afterwards also rules out the downward pull.
  player->GetTransform().SetPosition({0.0f, -120.0f, 0.0f});
  mover->SetEnabled(true);
  Walk({1.0f, 0.0f});
  FullDrag({1.0f, 1.0f});
  Step(10);
  EXPECT_EQ(PlayerPosition(), Vec3(0.0f, -120.0f, 0.0f));
  EXPECT_EQ(fps->BodyRotationX(), 0.0f);
  EXPECT_EQ(fps->CamRotationY(), 0.0f);
  EXPECT_FALSE(ears->Enabled());

  ObjectsGL::_PlayerHide = false;  // out of the car: everything runs again
  Step();
  EXPECT_TRUE(ears->Enabled());
  EXPECT_NEAR(PlayerPosition().y, 0.0f, 1.31f);
}

// ---- death ----

class DeathCheckTest : public PlayerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DeathCheckTest, lifesAtZeroForManyFrames_should_createOneDeathCameraAtPlayerView) {
  ObjectsGL::_PlayerHide = GetParam();  // the check runs in a car too
  Build({2.0f, 0.0f, 3.0f});
  // The view settles first, so that the position copied below is still the camera's when the death
  // frame runs.
  Step(20);
  const cc::Transform& view = fps->CameraObject()->GetTransform();
  const Vec3 viewPosition = view.Position();
  ObjectsGL::_Lifes = 0;
  Step();
  ASSERT_EQ(CountCameraDead(), 1);
  CameraDead* dead = world.FindObjectOfType<CameraDead>();
  ASSERT_NE(dead, nullptr);
  EXPECT_NEAR(glm::distance(dead->_DeadCameraPos, viewPosition), 0.0f, 1e-3f);
  EXPECT_NEAR(glm::distance(dead->GetTransform().Position(), viewPosition), 0.0f, 1e-3f);
  EXPECT_FALSE(controls->ActiveSelf());
  EXPECT_TRUE(fps->StateDeath());

  // Lives below zero count as dead too, so the condition holds in every frame of the wait. A
  // single PanelDead at the end shows that the sequence ran once.
  ObjectsGL::_Lifes = -33;
  Wait(3.0f);  // the camera has gone again; the check must not start another one
  EXPECT_EQ(CountCameraDead(), 0);
  EXPECT_EQ(world.FindAllByName("PanelDead").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(OnFootAndInCar, DeathCheckTest, ::testing::Bool());

// ---- shooting flag ----

TEST_F(PlayerTest, shootingFlag_should_clearHalfASecondAfterItFirstRose) {
  Build();
  Step();
  fps->_StateShooting = true;
  // The reset runs from the first rise: at 0.4 s the flag is still up and at 0.55 s it is down. If
  // the second rise restarted the time, the flag would last until 0.8 s.
  Wait(0.3f);
  fps->_StateShooting = true;  // raised again: the first reset still ends it on time
  Wait(0.1f);
  EXPECT_TRUE(fps->_StateShooting);
  Wait(0.15f);
  EXPECT_FALSE(fps->_StateShooting);
}

// ---- on-foot controls ----

TEST_F(PlayerTest, canvasControllHideAndShow_should_toggleOnFootControls) {
  Build();
  Step();
  fps->_CanvasControllHide();
  EXPECT_FALSE(controls->ActiveSelf());
  fps->_CanvasControllShow();
  EXPECT_TRUE(controls->ActiveSelf());
}

}  // namespace
}  // namespace player_test
