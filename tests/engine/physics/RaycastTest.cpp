/*
 * Casts rays into small scenes and checks which collider is reported, how far away it is and which
 * way its surface faces. Scenes are built first, then the start pass runs, and only then is a ray
 * cast; cases that depend on movement or bodies also step the world. Most rays go through one
 * helper that cross-checks the returned flag against the filled-in hit, while cases that need the
 * trigger option or the full hit list call the engine directly. The parameterised suites cover
 * range, filtering and rays that start inside a shape.
 */
#include <functional>

#include "PhysicsFixture.h"

namespace cc::test {
namespace {

class RaycastTest : public PhysicsFixture {
 protected:
  // Returns the hit by value, so on a miss the caller gets one with a null collider. Pass hitAny
  // to receive the boolean result as well.
  RaycastHit Cast(Vec3 origin, Vec3 dir, float dist, uint32_t mask = Layers::DefaultRaycastMask, bool* hitAny = nullptr) {
    RaycastHit hit;
    // Lookup of a name before :: ignores functions, so this reaches the engine's Physics and not
    // the fixture's Physics() accessor.
    const bool any = Physics::Raycast(origin, dir, dist, mask, hit);
    if (hitAny) *hitAny = any;
    EXPECT_EQ(any, hit.collider != nullptr);
    return hit;
  }
};

// A gun ray of 40 m: the near face of a 1 m target at various distances along +Z.
struct RangeCase {
  float faceDistance;
  bool hits;
};

class RaycastRangeTest : public RaycastTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(RaycastRangeTest, fortyMetreRay_should_HitOnlyTargetsWithinRange) {
  const float d = GetParam().faceDistance;
  // The box is 1 m deep, so its centre sits half a metre behind the wanted face: d = 39 puts the
  // centre at 39.5.
  MakeBox("Target", Vec3(0, 1, d + 0.5f), Vec3(1.0f));
  world.RunStartPass();
  bool any = false;
  // The direction has length 2 on purpose. Range and distance must stay in metres: a target at 39
  // reports 39, not 19.5, and the 40 m reach must not become 80, which would hit the target at
  // 40.5.
  RaycastHit hit = Cast(Vec3(0, 1, 0), Vec3(0, 0, 2), 40.0f, Layers::DefaultRaycastMask, &any);
  ASSERT_EQ(any, GetParam().hits);
  // The expected misses end here, as they have no hit to measure.
  if (!any) return;
  EXPECT_NEAR(hit.distance, d, 1e-3f);
  EXPECT_NEAR(hit.point.z, d, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
  EXPECT_EQ(hit.Object()->Name(), "Target");
}

INSTANTIATE_TEST_SUITE_P(Cases, RaycastRangeTest,
                         ::testing::Values(RangeCase{0.5f, true}, RangeCase{39.0f, true}, RangeCase{39.99f, true},
                                           RangeCase{40.5f, false}));

// Filtering: what stands between the origin and a wall at 10 m, and whether the ray stops on it.
struct FilterCase {
  const char* name;
  int layer;         // layer of the blocker at 5 m
  bool trigger;      // the blocker is a trigger
  // A case that expects the ray to pass the blocker still needs the wall's layer in this mask,
  // because the test asserts that something is hit.
  uint32_t mask;     // ray mask
  bool blockerHit;   // true: the ray stops at 5 m; false: it reaches the wall
};

class RaycastFilterTest : public RaycastTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(RaycastFilterTest, blockerInFront_should_StopTheRayOnlyWhenItCounts) {
  const FilterCase& c = GetParam();
  MakeBox("Wall", Vec3(0, 0, 10.5f), Vec3(4, 4, 1));
  SceneObject& blocker = MakeBox("Blocker", Vec3(0, 0, 5.5f), Vec3(1.0f), c.trigger);
  blocker.SetLayer(c.layer);
  world.RunStartPass();
  RaycastHit hit = Cast(Vec3(0.0f), Vec3(0, 0, 1), 40.0f, c.mask);
  ASSERT_NE(hit.collider, nullptr);
  EXPECT_EQ(hit.Object()->Name(), c.blockerHit ? "Blocker" : "Wall");
}

// The full mask ~0u shows that the ignore layer is skipped even when its bit is set, not merely
// left out of the default mask. Shift binds tighter than |, so 1u << 9 | 1u sets bits 9 and 0. The
// trigger case differs from the first only in its flag.
INSTANTIATE_TEST_SUITE_P(
    Cases, RaycastFilterTest,
    ::testing::Values(FilterCase{"defaultLayer", Layers::Default, false, Layers::DefaultRaycastMask, true},
                      FilterCase{"ignoreRaycastLayer", Layers::IgnoreRaycast, false, Layers::DefaultRaycastMask, false},
                      FilterCase{"ignoreRaycastEvenInAFullMask", Layers::IgnoreRaycast, false, ~0u, false},
                      FilterCase{"layerOutsideTheMask", 9, false, ~(1u << 9), false},
                      FilterCase{"layerInTheMask", 9, false, 1u << 9 | 1u, true},
                      FilterCase{"trigger", Layers::Default, true, Layers::DefaultRaycastMask, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RaycastTest, triggersAskedFor_should_BeHit) {
  MakeBox("Zone", Vec3(0, 0, 5.5f), Vec3(1.0f), true);
  world.RunStartPass();
  RaycastHit hit;
  // Calls the engine directly because Cast has no parameter for triggers. Without the last
  // argument the ray would pass through, as the trigger case above expects.
  ASSERT_TRUE(Physics::Raycast(Vec3(0.0f), Vec3(0, 0, 1), 40.0f, ~0u, hit, QueryTriggers::Collide));
  EXPECT_EQ(hit.Object()->Name(), "Zone");
}

// Rays from inside a shape pass out of it: the player's camera sits inside the player's capsule.
struct InsideCase {
  const char* name;
  std::function<void(SceneObject&)> addShape;
};

class RaycastInsideTest : public RaycastTest, public ::testing::WithParamInterface<InsideCase> {};

TEST_P(RaycastInsideTest, rayFromInsideAShape_should_HitTheWallBehindIt) {
  SceneObject& body = world.CreateObject("Body");
  body.GetTransform().SetPosition(Vec3(0, 1, 0));
  GetParam().addShape(body);
  MakeBox("Wall", Vec3(0, 1, 6), Vec3(4, 4, 1));
  world.RunStartPass();
  // The origin is 0.6 m above and 0.1 m ahead of the body's centre, which must lie inside each
  // shape; the capsule and controller cases rely on their default sizes for that. The wall's face
  // is at z = 5.5, so the distance is 5.5 - 0.1 = 5.4.
  RaycastHit hit = Cast(Vec3(0, 1.6f, 0.1f), Vec3(0, 0, 1), 40.0f);
  ASSERT_NE(hit.collider, nullptr);
  EXPECT_EQ(hit.Object()->Name(), "Wall");
  EXPECT_NEAR(hit.distance, 5.4f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RaycastInsideTest,
    ::testing::Values(InsideCase{"capsule", [](SceneObject& o) { o.AddComponent<CapsuleCollider>(); }},
                      InsideCase{"controller", [](SceneObject& o) { o.AddComponent<CharacterController>(); }},
                      InsideCase{"box", [](SceneObject& o) { o.AddComponent<BoxCollider>()->size = Vec3(2.0f); }},
                      InsideCase{"sphere", [](SceneObject& o) { o.AddComponent<SphereCollider>()->radius = 1.0f; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RaycastTest, childColliderOfABody_should_ReportTheBodysObject) {
  SceneObject& car = world.CreateObject("Car");
  car.GetTransform().SetPosition(Vec3(0, 0, 8));
  auto* rb = car.AddComponent<Rigidbody>();
  // Nothing supports the car, so gravity would start to pull it and its door down during the step.
  rb->useGravity = false;
  SceneObject& door = MakeBox("Door", Vec3(0, 0, 7), Vec3(1.0f), false, &car);
  SceneObject& loose = MakeBox("Loose", Vec3(3, 0, 7), Vec3(1.0f));
  world.RunStartPass();
  Step();

  RaycastHit hit = Cast(Vec3(0.0f), Vec3(0, 0, 1), 40.0f);
  ASSERT_NE(hit.collider, nullptr);
  // The collider still names the child that was struck, while Object() gives the owner of the
  // rigidbody above it. With no rigidbody, as for the loose box, Object() is the collider's own
  // object.
  EXPECT_EQ(&hit.collider->Object(), &door);
  EXPECT_EQ(hit.rigidbody, rb);
  EXPECT_EQ(hit.Object(), &car);

  hit = Cast(Vec3(3, 0, 0), Vec3(0, 0, 1), 40.0f);
  EXPECT_EQ(hit.Object(), &loose);
  EXPECT_EQ(hit.rigidbody, nullptr);
}

TEST_F(RaycastTest, colliderMovedThisFrame_should_BeFoundAtItsNewPlace) {
  SceneObject& target = MakeBox("Target", Vec3(0, 0, 5), Vec3(1.0f));
  world.RunStartPass();
  Step();
  target.GetTransform().SetPosition(Vec3(0, 0, 12));  // becomes dynamic at the next step
  Step();
  target.GetTransform().SetPosition(Vec3(0, 0, 20));  // a dynamic one follows at once
  // No step follows the last move. The near face is at 20 - 0.5 = 19.5; a stale pose at z = 12
  // would give 11.5.
  EXPECT_NEAR(Cast(Vec3(0.0f), Vec3(0, 0, 1), 40.0f).distance, 19.5f, 1e-3f);
}

TEST_F(RaycastTest, raycastAll_should_ListEveryHitNearestFirst) {
  // Created out of order, so creation order cannot pass for distance order. The hidden box lies
  // between two expected hits and within range, so only its layer keeps it out.
  MakeBox("Far", Vec3(0, 0, 20), Vec3(1.0f));
  MakeBox("Near", Vec3(0, 0, 5), Vec3(1.0f));
  MakeBox("Middle", Vec3(0, 0, 10), Vec3(1.0f));
  MakeBox("Hidden", Vec3(0, 0, 15), Vec3(1.0f)).SetLayer(Layers::IgnoreRaycast);
  world.RunStartPass();
  std::vector<std::string> names;
  for (const RaycastHit& h : Physics::RaycastAll(Vec3(0.0f), Vec3(0, 0, 1), 40.0f)) names.push_back(h.Object()->Name());
  EXPECT_EQ(names, (std::vector<std::string>{"Near", "Middle", "Far"}));
}

TEST_F(RaycastTest, meshCollider_should_BeHitFromEitherSide) {
  SceneObject& ground = world.CreateObject("Ground");
  ground.AddComponent<MeshCollider>()->SetMesh({{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}}, {0, 1, 2, 0, 2, 3});
  world.RunStartPass();
  for (float from : {5.0f, -5.0f}) {
    // At x = z = 1 the ray meets the diagonal shared by both triangles, so it must not slip
    // through the seam. The direction points from the start towards y = 0, and the normal is
    // expected to face the side the ray came from.
    RaycastHit hit = Cast(Vec3(1, from, 1), Vec3(0, -from, 0), 40.0f);
    ASSERT_NE(hit.collider, nullptr) << from;
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-4f);
    EXPECT_NEAR(hit.normal.y, from > 0 ? 1.0f : -1.0f, 1e-4f);
  }
}

TEST_F(RaycastTest, degenerateRays_should_HitNothing) {
  MakeBox("Target", Vec3(0, 0, 5), Vec3(1.0f));
  world.RunStartPass();
  // Starts true so that the first false has to come from the cast.
  bool any = true;
  Cast(Vec3(0.0f), Vec3(0.0f), 40.0f, Layers::DefaultRaycastMask, &any);
  EXPECT_FALSE(any);
  Cast(Vec3(0.0f), Vec3(0, 0, 1), 0.0f, Layers::DefaultRaycastMask, &any);
  EXPECT_FALSE(any);
}

}  // namespace
}  // namespace cc::test
