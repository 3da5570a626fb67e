// Walking into a round trunk or post: the controller slides round it, steadily, to the side it
// already leans to (the right when dead centre), instead of standing pinned and shaking.
#include <cmath>

#include "PhysicsFixture.h"

namespace cc::test {
namespace {

struct PostCase {
  float offset;      // post centre x minus the walker's x, metres
  bool sphereBase;   // a sphere (a bollard) instead of a capsule (a trunk)
  float passesOnX;   // the side the walker passes on: -1 left, +1 right
};

void PrintTo(const PostCase& c, std::ostream* os) {
  *os << (c.sphereBase ? "bollard" : "trunk") << " offset " << c.offset;
}

class ControllerPostTest : public PhysicsFixture, public ::testing::WithParamInterface<PostCase> {};

TEST_P(ControllerPostTest, walkingAtARoundPost_should_slideRoundItWithoutJitter) {
  const PostCase& c = GetParam();
  MakeBox("Ground", Vec3(0, -0.5f, 0), Vec3(40, 1, 40));
  SceneObject& post = world.CreateObject("Post");
  post.GetTransform().SetPosition(Vec3(c.offset, 0, 3));
  if (c.sphereBase) {
    auto* s = post.AddComponent<SphereCollider>();
    s->radius = 0.3f;
    s->center = {0, 0.6f, 0};
  } else {
    auto* t = post.AddComponent<CapsuleCollider>();
    t->radius = 0.2f;
    t->height = 3.4f;
    t->center = {0, 1.7f, 0};
  }
  SceneObject& walker = world.CreateObject("Player");
  auto* cc = walker.AddComponent<CharacterController>();
  cc->radius = 0.4f;
  cc->height = 1.8f;
  cc->center = {0, 0.9f, 0};
  world.RunStartPass();

  // The player's walk: 5 m/s ahead under the game's strong downward pull, at 60 frames a second.
  Vec3 last = walker.GetTransform().Position();
  float lastDx = 0.0f;
  int frames = 0;
  for (; frames < 120 && walker.GetTransform().Position().z < 4.0f; ++frames) {
    cc->Move(Vec3(0, 0, 5.0f / 60.0f) + Vec3(0, -3045.0f / 3600.0f, 0));
    Step();
    const Vec3 p = walker.GetTransform().Position();
    const float dx = p.x - last.x;
    EXPECT_GE(p.z, last.z - 0.02f) << "frame " << frames << ": pushed back";
    EXPECT_GE(dx * lastDx, -1e-8f) << "frame " << frames << ": sideways motion reversed";
    EXPECT_NEAR(p.y, 0.02f, 0.03f) << "frame " << frames << ": stays on the ground";
    if (std::abs(dx) > 1e-5f) lastDx = dx;
    last = p;
  }
  EXPECT_LT(frames, 48 + 30) << "held up by the post for less than half a second (48 frames walk the 4 m)";
  EXPECT_GT(last.x * c.passesOnX, 0.3f) << "passed on the expected side";
}

INSTANTIATE_TEST_SUITE_P(Posts, ControllerPostTest,
                         ::testing::Values(PostCase{0.0f, false, 1.0f}, PostCase{0.05f, false, -1.0f},
                                           PostCase{-0.05f, false, 1.0f}, PostCase{0.3f, false, -1.0f},
                                           PostCase{0.0f, true, 1.0f}, PostCase{-0.2f, true, 1.0f}));

}  // namespace
}  // namespace cc::test
