/*
 * Generates vertices and triangle indices for the built-in shapes from three builders: flat quads,
 * disks and profiles revolved about the Y axis. BuildPrimitiveMesh picks the builders for a shape
 * and they append to one MeshData, offsetting indices by the vertices already there. The builders
 * pay no attention to winding; OrientTriangles runs last and settles it from the vertex normals,
 * so those must point outwards.
 */
#include "engine/render/PrimitiveMesh.h"

#include <cmath>

namespace cc {

namespace {

constexpr int kSegments = 24;  // around the Y axis
constexpr float kPi = 3.14159265358979f;

// One ring of a revolved shape: its radius and height, and the normal that AddLathe rotates around
// with it.
struct ProfilePoint {
  float radius;
  float y;
  float normalRadial;  // outward component of the normal
  float normalY;
};

// u and v are half edges: the +X side of the box has centre (0.5, 0, 0), u (0, 0, 0.5) and v (0,
// 0.5, 0), so its corners lie 0.5 either way in y and z.
void AddQuadFace(MeshData& m, Vec3 center, Vec3 u, Vec3 v, Vec3 normal) {
  const uint32_t base = uint32_t(m.vertices.size());
  m.vertices.push_back({center - u - v, normal});
  m.vertices.push_back({center + u - v, normal});
  m.vertices.push_back({center + u + v, normal});
  m.vertices.push_back({center - u + v, normal});
  for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}

// Revolves a profile (bottom to top) about the Y axis.
void AddLathe(MeshData& m, const std::vector<ProfilePoint>& profile) {
  const uint32_t base = uint32_t(m.vertices.size());
  for (const ProfilePoint& p : profile) {
    // The last column repeats the first, which makes 25 vertices per ring and lets the index loop
    // run without wrapping.
    for (int j = 0; j <= kSegments; ++j) {
      const float a = 2.0f * kPi * float(j) / float(kSegments);
      const float c = std::cos(a), s = std::sin(a);
      m.vertices.push_back({{p.radius * c, p.y, p.radius * s}, Normalized(Vec3(p.normalRadial * c, p.normalY, p.normalRadial * s))});
    }
  }
  const uint32_t row = kSegments + 1;
  for (uint32_t i = 0; i + 1 < profile.size(); ++i) {
    for (uint32_t j = 0; j < uint32_t(kSegments); ++j) {
      // With base 0 and i = j = 0 the corners are 0, 1, 25 and 26, giving triangles 0-1-26 and
      // 0-26-25.
      const uint32_t a = base + i * row + j, b = a + 1, c = a + row, d = c + 1;
      for (uint32_t k : {a, b, d, a, d, c}) m.indices.push_back(k);
    }
  }
}

// A flat disk at height y facing up (+1) or down (-1).
void AddDisk(MeshData& m, float radius, float y, float facing) {
  const uint32_t center = uint32_t(m.vertices.size());
  const Vec3 n(0.0f, facing, 0.0f);
  m.vertices.push_back({{0.0f, y, 0.0f}, n});
  for (int j = 0; j <= kSegments; ++j) {
    const float a = 2.0f * kPi * float(j) / float(kSegments);
    m.vertices.push_back({{radius * std::cos(a), y, radius * std::sin(a)}, n});
  }
  for (uint32_t j = 0; j < uint32_t(kSegments); ++j) {
    for (uint32_t k : {center, center + 1 + j, center + 2 + j}) m.indices.push_back(k);
  }
}

// Adds rings + 1 points by latitude. At a pole the radius is practically zero, so one triangle per
// segment collapses there and OrientTriangles drops it.
void AddHemisphere(std::vector<ProfilePoint>& profile, float radius, float centerY, bool top, int rings) {
  for (int i = 0; i <= rings; ++i) {
    // Bottom: from the pole up to the equator; top: from the equator to the pole.
    const float t = float(i) / float(rings);
    const float phi = top ? t * 0.5f * kPi : -0.5f * kPi + t * 0.5f * kPi;
    profile.push_back({radius * std::cos(phi), centerY + radius * std::sin(phi), std::cos(phi), std::sin(phi)});
  }
}

// Orders every triangle counter-clockwise as seen from outside, in the engine's left-handed space,
// where that means the algebraic cross product of its edges points inwards; drops degenerate ones.
void OrientTriangles(MeshData& m) {
  std::vector<uint32_t> out;
  out.reserve(m.indices.size());
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
    const MeshVertex &va = m.vertices[a], &vb = m.vertices[b], &vc = m.vertices[c];
    const Vec3 cross = glm::cross(vb.position - va.position, vc.position - va.position);
    if (glm::dot(cross, cross) < 1e-14f) continue;
    // Plane's first triangle has cross product (0, -1, 0) against a normal sum of (0, 3, 0), so it
    // stays; the box's bottom face gives the same cross product with (0, -3, 0) and is swapped.
    if (glm::dot(cross, va.normal + vb.normal + vc.normal) > 0.0f) std::swap(b, c);
    out.insert(out.end(), {a, b, c});
  }
  m.indices = std::move(out);
}

}  // namespace

MeshData BuildPrimitiveMesh(Primitive primitive) {
  MeshData m;
  const float h = 0.5f;
  switch (primitive) {
    case Primitive::Box:
      AddQuadFace(m, {h, 0, 0}, {0, 0, h}, {0, h, 0}, {1, 0, 0});
      AddQuadFace(m, {-h, 0, 0}, {0, 0, h}, {0, h, 0}, {-1, 0, 0});
      AddQuadFace(m, {0, h, 0}, {h, 0, 0}, {0, 0, h}, {0, 1, 0});
      AddQuadFace(m, {0, -h, 0}, {h, 0, 0}, {0, 0, h}, {0, -1, 0});
      AddQuadFace(m, {0, 0, h}, {h, 0, 0}, {0, h, 0}, {0, 0, 1});
      AddQuadFace(m, {0, 0, -h}, {h, 0, 0}, {0, h, 0}, {0, 0, -1});
      break;
    case Primitive::Plane:
      AddQuadFace(m, {0, 0, 0}, {h, 0, 0}, {0, 0, h}, {0, 1, 0});
      break;
    case Primitive::Quad:
      AddQuadFace(m, {0, 0, 0}, {h, 0, 0}, {0, h, 0}, {0, 0, -1});
      break;
    case Primitive::Cylinder:
      AddLathe(m, {{h, -h, 1, 0}, {h, h, 1, 0}});
      // The caps have their own vertices, so the rim keeps a hard edge instead of sharing the side
      // normals.
      AddDisk(m, h, h, 1.0f);
      AddDisk(m, h, -h, -1.0f);
      break;
    case Primitive::Cone: {
      // Slant normal of a cone of radius 0.5 and height 1: (1, 0.5) normalised.
      const float len = std::sqrt(1.25f);
      const float nr = 1.0f / len, ny = 0.5f / len;
      AddLathe(m, {{h, -h, nr, ny}, {0.0f, h, nr, ny}});
      AddDisk(m, h, -h, -1.0f);
      break;
    }
    case Primitive::Sphere: {
      std::vector<ProfilePoint> profile;
      AddHemisphere(profile, h, 0.0f, false, 8);
      profile.pop_back();  // the equator ring is shared
      AddHemisphere(profile, h, 0.0f, true, 8);
      // Nine rings from each half less the shared one make 17 rings, or 425 vertices.
      AddLathe(m, profile);
      break;
    }
    case Primitive::Capsule: {
      std::vector<ProfilePoint> profile;
      AddHemisphere(profile, h, -h, false, 6);
      // Both equators stay, at y -0.5 and 0.5; the band between them is the straight wall.
      AddHemisphere(profile, h, h, true, 6);
      AddLathe(m, profile);
      break;
    }
  }
  OrientTriangles(m);
  return m;
}

}  // namespace cc
