/*
 * Configures physics components through reflection and checks that the values land where they
 * should. The parameterised suite creates a component from its type name, writes one field as
 * JSON, then compares both the serialised component and the C++ member with the original value.
 * The last test goes on to the physics world, where rays show that a collider set up this way
 * behaves accordingly.
 */
#include "PhysicsFixture.h"

#include <functional>

#include "engine/core/Reflection.h"

namespace cc::test {
namespace {

// Content configures physics components by type name and field name. Each case also reads the
// C++ member itself: a name bound to the wrong member reads back fine through the same table.
struct FieldCase {
  const char* type;
  const char* field;
  Json value;
  std::function<Json(Component&)> member;
};

// Wraps a pointer to member as a function that encodes that member as JSON, so fields of different
// types compare in one way. T comes from the pointer, so &Collider::center casts to Collider. The
// static_cast is unchecked: the type name in a row must create a T or something derived from it.
template <class T, class V>
std::function<Json(Component&)> Member(V T::*member) {
  return [member](Component& c) { return FieldCodec<V>::ToJson(static_cast<T&>(c).*member); };
}

class PhysicsReflectionTest : public PhysicsFixture, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(PhysicsReflectionTest, fieldSetByName_should_ReadBackAndBelongToTheType) {
  const FieldCase& c = GetParam();
  SceneObject& o = world.CreateObject("O");
  Component* comp = o.AddComponent(c.type);
  ASSERT_NE(comp, nullptr) << c.type;
  ReadContext ctx;
  // On failure the context's collected errors are printed, which tells a rejected value from a
  // later mismatch.
  ASSERT_TRUE(SetField(*comp, c.field, c.value, ctx)) << ::testing::PrintToString(ctx.errors);
  EXPECT_EQ(ComponentToJson(*comp)[c.field], c.value);
  EXPECT_EQ(c.member(*comp), c.value) << "the field is bound to another member";
}

// The comparisons are exact, so use fractions that binary floats hold exactly, such as 0.125 or
// 0.75; 0.1 kept in a float would read back as about 0.1000000015. Test names join type and field
// because radius occurs in three types and names must be unique.
INSTANTIATE_TEST_SUITE_P(
    Fields, PhysicsReflectionTest,
    ::testing::Values(FieldCase{"BoxCollider", "size", Json::array({2.0, 3.0, 4.0}), Member(&BoxCollider::size)},
                      FieldCase{"BoxCollider", "isTrigger", true, Member(&Collider::isTrigger)},
                      FieldCase{"BoxCollider", "center", Json::array({0.0, 1.0, 0.0}), Member(&Collider::center)},
                      FieldCase{"SphereCollider", "radius", 2.5, Member(&SphereCollider::radius)},
                      FieldCase{"CapsuleCollider", "radius", 0.75, Member(&CapsuleCollider::radius)},
                      FieldCase{"CapsuleCollider", "height", 3.0, Member(&CapsuleCollider::height)},
                      FieldCase{"MeshCollider", "indices", Json::array({0, 1, 2}), Member(&MeshCollider::indices)},
                      FieldCase{"Rigidbody", "isKinematic", true, Member(&Rigidbody::isKinematic)},
                      FieldCase{"Rigidbody", "useGravity", false, Member(&Rigidbody::useGravity)},
                      FieldCase{"Rigidbody", "mass", 4.0, Member(&Rigidbody::mass)},
                      FieldCase{"Rigidbody", "velocity", Json::array({1.0, 0.0, 2.0}), Member(&Rigidbody::velocity)},
                      FieldCase{"CharacterController", "radius", 0.25, Member(&CharacterController::radius)},
                      FieldCase{"CharacterController", "height", 1.5, Member(&CharacterController::height)},
                      FieldCase{"CharacterController", "stepOffset", 0.5, Member(&CharacterController::stepOffset)},
                      FieldCase{"CharacterController", "skinWidth", 0.125, Member(&CharacterController::skinWidth)},
                      FieldCase{"CharacterController", "slopeLimit", 30.0, Member(&CharacterController::slopeLimit)},
                      FieldCase{"CharacterController", "center", Json::array({0.0, 1.0, 1.0}), Member(&CharacterController::center)}),
    [](const auto& info) { return std::string(info.param.type) + "_" + info.param.field; });

TEST_F(PhysicsFixture, colliderConfiguredFromContent_should_ActAsConfigured) {
  SceneObject& zone = world.CreateObject("Zone");
  Component* box = zone.AddComponent("BoxCollider");
  ReadContext ctx;
  ASSERT_TRUE(SetField(*box, "isTrigger", true, ctx));
  ASSERT_TRUE(SetField(*box, "size", Json::array({10.0, 10.0, 10.0}), ctx));
  world.RunStartPass();
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast(Vec3(0, 20, 0), Vec3(0, -1, 0), 40.0f, hit));  // a trigger: rays pass
  // The same ray with triggers included proves the box is there, so the miss above is due to
  // isTrigger.
  EXPECT_TRUE(Physics::Raycast(Vec3(0, 20, 0), Vec3(0, -1, 0), 40.0f, ~0u, hit, QueryTriggers::Collide));
  // A 10 m box centred on the origin has its top at y = 5, which shows that the size was applied
  // too.
  EXPECT_NEAR(hit.point.y, 5.0f, 1e-3f);
}

}  // namespace
}  // namespace cc::test
