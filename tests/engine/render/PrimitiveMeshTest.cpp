// Geometry of the built-in primitives: bounds, normals, and faces wound to be seen from outside.
#include <gtest/gtest.h>

#include "engine/render/PrimitiveMesh.h"

namespace cc::test {
namespace {

struct Case {
  Primitive primitive;
  const char* name;
  Vec3 outwardOfFlat;  // zero for closed shapes
};

const Case kCases[] = {
    {Primitive::Box, "Box", {0, 0, 0}},         {Primitive::Cylinder, "Cylinder", {0, 0, 0}},
    {Primitive::Sphere, "Sphere", {0, 0, 0}},   {Primitive::Capsule, "Capsule", {0, 0, 0}},
    {Primitive::Cone, "Cone", {0, 0, 0}},       {Primitive::Plane, "Plane", {0, 1, 0}},
    {Primitive::Quad, "Quad", {0, 0, -1}},
};

class PrimitiveMeshes : public ::testing::TestWithParam<Case> {};

TEST_P(PrimitiveMeshes, mesh_should_fill_its_natural_box) {
  const MeshData m = BuildPrimitiveMesh(GetParam().primitive);
  ASSERT_FALSE(m.vertices.empty());
  ASSERT_EQ(m.indices.size() % 3, 0u);
  Vec3 lo(1e9f), hi(-1e9f);
  for (const MeshVertex& v : m.vertices) {
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
    EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
  }
  const Vec3 natural = MeshRenderer::NaturalSize(GetParam().primitive);
  for (int a = 0; a < 3; ++a) {
    EXPECT_NEAR(hi[a] - lo[a], natural[a], 1e-4f) << "axis " << a;
    EXPECT_NEAR(hi[a] + lo[a], 0.0f, 1e-4f) << "centred on axis " << a;
  }
  for (uint32_t i : m.indices) ASSERT_LT(i, m.vertices.size());
}

// In the engine's left-handed space a triangle that appears counter-clockwise to a viewer has the
// algebraic cross product of its edges pointing away from that viewer; the face is seen from the
// side opposite to it.
TEST_P(PrimitiveMeshes, every_face_should_be_front_facing_from_outside) {
  const MeshData m = BuildPrimitiveMesh(GetParam().primitive);
  const Vec3 flat = GetParam().outwardOfFlat;
  int wrong = 0;
  for (size_t i = 0; i < m.indices.size(); i += 3) {
    const Vec3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
               c = m.vertices[m.indices[i + 2]].position;
    const Vec3 seenFrom = -glm::cross(b - a, c - a);
    const Vec3 outward = flat != Vec3(0.0f) ? flat : (a + b + c) / 3.0f;  // convex shapes round the origin
    if (glm::dot(seenFrom, outward) <= 0.0f) ++wrong;
  }
  EXPECT_EQ(wrong, 0) << GetParam().name;
  for (const MeshVertex& v : m.vertices) {
    const Vec3 outward = flat != Vec3(0.0f) ? flat : v.position;
    EXPECT_GT(glm::dot(v.normal, outward), 0.0f) << GetParam().name << " normal points inwards";
  }
}

INSTANTIATE_TEST_SUITE_P(All, PrimitiveMeshes, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cc::test
