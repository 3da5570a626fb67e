// A sensitivity past any sense (set by a tool, or a stored value from before it was brought into
// range) must never make the player's pose non-finite: the look and the walk go on.
#include <cmath>
#include <limits>

#include "game/player/PlayerFixture.h"

namespace player_test {
namespace {

bool Finite(const cc::Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const cc::Quat& q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }

class ExtremeSensitivity : public PlayerTest, public ::testing::WithParamInterface<float> {};

TEST_P(ExtremeSensitivity, lookDragsAndWalking_should_keepThePoseFinite) {
  FPSController::Sensitivity = GetParam();
  Build();
  Step();
  for (int i = 0; i < 4; ++i) {
    FullDrag({1.0f, i % 2 ? 1.0f : -1.0f});
    Step();
  }
  Walk({0.0f, 1.0f});
  Step(30);
  StopWalking();
  const cc::Transform& body = player->GetTransform();
  EXPECT_TRUE(Finite(body.Position()));
  EXPECT_TRUE(Finite(body.Rotation()));
  EXPECT_TRUE(std::isfinite(fps->BodyRotationX()));
  EXPECT_TRUE(std::isfinite(fps->CamRotationY()));
  cc::Transform* cam = body.Find("Camera");
  ASSERT_NE(cam, nullptr);
  EXPECT_TRUE(Finite(cam->Rotation()));
  EXPECT_TRUE(Finite(cam->Position()));
}

INSTANTIATE_TEST_SUITE_P(Values, ExtremeSensitivity,
                         ::testing::Values(1e37f, 3.4e38f, -1e38f, std::numeric_limits<float>::infinity(),
                                           std::numeric_limits<float>::quiet_NaN()));

}  // namespace
}  // namespace player_test
