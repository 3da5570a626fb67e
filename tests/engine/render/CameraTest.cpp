// Camera maths without a window: screen rays, projection back to the screen, and which camera renders.
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "support/TestWorld.h"

namespace cc::test {
namespace {

// Checks Camera's conversions between screen and world for a table of poses, then the viewport
// size used without a window, then which camera Main picks. The parameterised fixture builds one
// posed camera per test, and its tests send pixels out as rays or world points back to pixels,
// comparing both with the transform's own axes. The viewport size is static state shared by all
// cameras, so tests that set it put it back to zero afterwards. The selection tests instead change
// depth, enabled and active state in one world and ask Main again after each change.
struct Pose {
  Vec3 position;
  Vec3 euler;  // degrees
  Vec2 viewport;
};

// Positive pitch looks down and negative looks up. Wide, 4:3 and portrait viewports are mixed so
// that a swapped or ignored aspect ratio shows up.
const Pose kPoses[] = {
    {{0, 0, 0}, {0, 0, 0}, {1280, 720}},
    {{10, 2, -5}, {20, 0, 0}, {1920, 1080}},    // looking down
    {{-3, 1.7f, 40}, {-15, 135, 0}, {800, 600}}, // looking up and back-left
    {{0, 50, 0}, {89, 0, 0}, {720, 1280}},      // straight down, portrait
    {{5, 5, 5}, {10, 270, 30}, {1024, 768}},    // rolled
};

class CameraMaths : public ::testing::TestWithParam<Pose>, public WorldFixture {
 protected:
  void SetUp() override {
    Camera::SetViewportSize(GetParam().viewport);
    SceneObject& o = world.CreateObject("cam");
    o.GetTransform().SetPosition(GetParam().position);
    o.GetTransform().SetEulerAngles(GetParam().euler);
    camera = o.AddComponent<Camera>();
  }
  // The size outlives the fixture because it is static; zero drops the override, so later tests
  // get the default again.
  void TearDown() override { Camera::SetViewportSize(Vec2(0.0f)); }
  Camera* camera = nullptr;
};

TEST_P(CameraMaths, ray_through_screen_centre_should_follow_camera_forward) {
  const Ray ray = camera->ScreenPointToRay(GetParam().viewport * 0.5f);
  const Vec3 forward = camera->GetTransform().Forward();
  EXPECT_NEAR(glm::dot(ray.direction, forward), 1.0f, 1e-4f);
  // The dot product equals the cosine only for unit vectors, so the length is checked as well.
  EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-4f);
  // The ray starts on the near plane, in front of the camera.
  EXPECT_NEAR(glm::dot(ray.origin - GetParam().position, forward), camera->nearClip, 1e-3f);
}

TEST_P(CameraMaths, screen_point_of_a_ray_point_should_be_the_pixel_it_came_from) {
  const Vec2 vp = GetParam().viewport;
  // Both extreme corners are included; for 1280x720 the pixels are (0,0), (1280,720), (320,576)
  // and (1279,3).
  for (Vec2 pixel : {Vec2(0, 0), vp, Vec2(vp.x * 0.25f, vp.y * 0.8f), Vec2(vp.x - 1, 3)}) {
    const Ray ray = camera->ScreenPointToRay(pixel);
    const Vec3 point = ray.GetPoint(25.0f);
    const Vec3 screen = camera->WorldToScreenPoint(point);
    EXPECT_NEAR(screen.x, pixel.x, 0.05f) << "pixel " << pixel.x << "," << pixel.y;
    EXPECT_NEAR(screen.y, pixel.y, 0.05f) << "pixel " << pixel.x << "," << pixel.y;
    // Depth is measured along the camera's forward axis from its position, not along the ray, so
    // for an off-centre pixel it is less than the straight distance to the point.
    EXPECT_NEAR(screen.z, glm::dot(point - GetParam().position, camera->GetTransform().Forward()), 1e-3f);
  }
}

TEST_P(CameraMaths, points_right_and_above_should_land_right_and_above_centre) {
  const Transform& t = camera->GetTransform();
  const Vec3 ahead = t.Position() + t.Forward() * 10.0f;
  const Vec2 vp = GetParam().viewport;
  const Vec3 centre = camera->WorldToScreenPoint(ahead);
  EXPECT_NEAR(centre.x, vp.x * 0.5f, 0.05f);
  EXPECT_NEAR(centre.y, vp.y * 0.5f, 0.05f);
  EXPECT_NEAR(centre.z, 10.0f, 1e-3f);
  // The offset follows the camera's own right axis, so even in the rolled pose only x may move and
  // y stays at the centre.
  const Vec3 right = camera->WorldToScreenPoint(ahead + t.Right() * 2.0f);
  EXPECT_GT(right.x, vp.x * 0.5f + 1.0f);
  EXPECT_NEAR(right.y, vp.y * 0.5f, 0.05f);
  const Vec3 up = camera->WorldToScreenPoint(ahead + t.Up() * 2.0f);
  // Screen y grows upwards, so a point above the centre has the larger y.
  EXPECT_GT(up.y, vp.y * 0.5f + 1.0f);
  EXPECT_NEAR(up.x, vp.x * 0.5f, 0.05f);
  // Inside the viewport.
  for (const Vec3& s : {right, up}) {
    EXPECT_GE(s.x, 0.0f);
    EXPECT_LE(s.x, vp.x);
    EXPECT_GE(s.y, 0.0f);
    EXPECT_LE(s.y, vp.y);
  }
  EXPECT_LT(camera->WorldToScreenPoint(t.Position() - t.Forward() * 3.0f).z, 0.0f) << "behind the camera";
}

INSTANTIATE_TEST_SUITE_P(Poses, CameraMaths, ::testing::ValuesIn(kPoses));

TEST(CameraViewport, viewport_size_should_use_override_then_default_without_window) {
  Camera::SetViewportSize(Vec2(640, 480));
  EXPECT_EQ(Camera::ViewportSize(), Vec2(640, 480));
  Camera::SetViewportSize(Vec2(0.0f));
  EXPECT_EQ(Camera::ViewportSize(), Vec2(1280, 720));
}

class CameraSelection : public ::testing::Test, public WorldFixture {
 protected:
  Camera* Add(const char* name, float depth) {
    auto* c = world.CreateObject(name).AddComponent<Camera>();
    c->depth = depth;
    return c;
  }
};

TEST_F(CameraSelection, highest_depth_enabled_camera_should_render_and_fall_back_when_it_goes) {
  EXPECT_EQ(Camera::Main(world), nullptr);
  Camera* player = Add("player", 0);
  Camera* car = Add("car", 5);
  Camera* dead = Add("dead", 10);
  Add("low", -3);
  Step();
  EXPECT_EQ(Camera::Main(world), dead);
  EXPECT_EQ(Camera::Main(), dead) << "the current world's";

  dead->SetEnabled(false);
  EXPECT_EQ(Camera::Main(world), car);
  car->Object().SetActive(false);
  EXPECT_EQ(Camera::Main(world), player) << "an inactive object's camera does not render";
  car->Object().SetActive(true);
  EXPECT_EQ(Camera::Main(world), car);
  // The camera must drop out at once, before the next Step. The car pointer is not used after
  // this, while dead was only disabled and can be enabled again below.
  world.Destroy(&car->Object());
  EXPECT_EQ(Camera::Main(world), player) << "an object pending destruction no longer renders";
  Step();
  EXPECT_EQ(Camera::Main(world), player);
  dead->SetEnabled(true);
  EXPECT_EQ(Camera::Main(world), dead);
}

TEST_F(CameraSelection, camera_of_another_world_should_not_render_here) {
  Camera* here = Add("here", 0);
  {
    World other;
    // Depth 100 would beat the 0 of the local camera if selection looked across worlds.
    other.CreateObject("there").AddComponent<Camera>()->depth = 100;
    EXPECT_EQ(Camera::Main(world), here);
  }
  EXPECT_EQ(Camera::Main(world), here);
}

}  // namespace
}  // namespace cc::test
