#include "PhysicsFixture.h"

#include "engine/core/Reflection.h"

namespace cc::test {
namespace {

// Content configures physics components by type name and field name.
struct FieldCase {
  const char* type;
  const char* field;
  Json value;
};

class PhysicsReflectionTest : public PhysicsFixture, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(PhysicsReflectionTest, fieldSetByName_should_ReadBackAndBelongToTheType) {
  const FieldCase& c = GetParam();
  SceneObject& o = world.CreateObject("O");
  Component* comp = o.AddComponent(c.type);
  ASSERT_NE(comp, nullptr) << c.type;
  ReadContext ctx;
  ASSERT_TRUE(SetField(*comp, c.field, c.value, ctx)) << ::testing::PrintToString(ctx.errors);
  EXPECT_EQ(ComponentToJson(*comp)[c.field], c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, PhysicsReflectionTest,
    ::testing::Values(FieldCase{"BoxCollider", "size", Json::array({2.0, 3.0, 4.0})},
                      FieldCase{"BoxCollider", "isTrigger", true},
                      FieldCase{"BoxCollider", "center", Json::array({0.0, 1.0, 0.0})},
                      FieldCase{"SphereCollider", "radius", 2.5},
                      FieldCase{"CapsuleCollider", "height", 3.0},
                      FieldCase{"MeshCollider", "indices", Json::array({0, 1, 2})},
                      FieldCase{"Rigidbody", "isKinematic", true},
                      FieldCase{"Rigidbody", "mass", 4.0},
                      FieldCase{"CharacterController", "stepOffset", 0.5},
                      FieldCase{"CharacterController", "center", Json::array({0.0, 1.0, 1.0})}),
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
  EXPECT_TRUE(Physics::Raycast(Vec3(0, 20, 0), Vec3(0, -1, 0), 40.0f, ~0u, hit, QueryTriggers::Collide));
  EXPECT_NEAR(hit.point.y, 5.0f, 1e-3f);
}

}  // namespace
}  // namespace cc::test
