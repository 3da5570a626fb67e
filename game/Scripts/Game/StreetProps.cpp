/*
 * Builds small breakable street props from primitive shapes and sets them along a street edge.
 * PlaceAlongEdge splits the edge into steps, hashes the position of each spot to choose whether a
 * prop stands there and of which kind, and calls Make to build it. No random state is involved, so
 * the same edge in the same city gives the same props again.
 */
#include "Scripts/Game/StreetProps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "Scripts/Catalogue.h"
#include "Scripts/Game/CityGenerator.h"
#include "Scripts/Game/DestroyObjects.h"

using namespace cc;

namespace {

constexpr float kCorner = 5.0f;  // metres kept free at both ends of an edge, as for the lamps

// Rounds x and z to tenths of a metre, so 12.34 becomes 123, and mixes them into 32 bits; height
// plays no part. Going through int32_t to uint32_t lets negative coordinates wrap in a defined
// way.
uint32_t HashOf(Vec3 at) {
  uint32_t h = uint32_t(int32_t(std::lround(at.x * 10.0f))) * 73856093u ^ uint32_t(int32_t(std::lround(at.z * 10.0f))) * 19349663u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return h;
}

}  // namespace

namespace StreetProps {

SceneObject& Make(SceneObject& parent, Kind kind, Vec3 at, float yawDegrees) {
  // Indexed by the value of kind, so the names must keep the order of the enum.
  static constexpr const char* kNames[] = {"Bin", "Hydrant", "Barrier"};
  SceneObject& o = parent.GetWorld().CreateObject(kNames[int(kind)], &parent);
  o.SetTag(std::string(Catalogue::Tags::DestroyObjects));
  o.GetTransform().SetLocalPosition(at);
  o.GetTransform().SetLocalEulerAngles({0.0f, yawDegrees, 0.0f});
  o.AddComponent<DestroyObjects>()->_Lifes = 1;
  auto* box = o.AddComponent<BoxCollider>();  // the one collider that counts for damage
  switch (kind) {
    case Kind::Bin:
      // In all three kinds the box centre lies at half the box height, here 0.525 of 1.05, so the
      // prop stands on its origin and `at` belongs at ground level.
      box->size = {0.62f, 1.05f, 0.62f};
      box->center = {0.0f, 0.525f, 0.0f};
      CityGenerator::AddShape(o, Primitive::Cylinder, {0.18f, 0.42f, 0.24f, 1.0f}, {0.6f, 0.95f, 0.6f}, {0.0f, 0.475f, 0.0f});
      CityGenerator::AddShape(o, Primitive::Cylinder, {0.12f, 0.3f, 0.17f, 1.0f}, {0.66f, 0.1f, 0.66f}, {0.0f, 1.0f, 0.0f});
      CityGenerator::AddShape(o, Primitive::Box, {0.85f, 0.85f, 0.8f, 1.0f}, {0.3f, 0.12f, 0.02f}, {0.0f, 0.7f, -0.3f});
      break;
    case Kind::Hydrant:
      box->size = {0.42f, 0.85f, 0.42f};
      box->center = {0.0f, 0.425f, 0.0f};
      CityGenerator::AddShape(o, Primitive::Cylinder, {0.78f, 0.12f, 0.1f, 1.0f}, {0.3f, 0.7f, 0.3f}, {0.0f, 0.35f, 0.0f});
      CityGenerator::AddShape(o, Primitive::Sphere, {0.78f, 0.12f, 0.1f, 1.0f}, {0.3f, 0.24f, 0.3f}, {0.0f, 0.72f, 0.0f});
      CityGenerator::AddShape(o, Primitive::Cylinder, {0.85f, 0.75f, 0.2f, 1.0f}, {0.08f, 0.06f, 0.08f}, {0.0f, 0.85f, 0.0f});
      CityGenerator::AddShape(o, Primitive::Box, {0.7f, 0.1f, 0.08f, 1.0f}, {0.46f, 0.1f, 0.1f}, {0.0f, 0.48f, 0.0f});
      CityGenerator::AddShape(o, Primitive::Cylinder, {0.5f, 0.5f, 0.52f, 1.0f}, {0.4f, 0.06f, 0.4f}, {0.0f, 0.03f, 0.0f});
      break;
    case Kind::Barrier:
      box->size = {1.6f, 1.0f, 0.25f};
      box->center = {0.0f, 0.5f, 0.0f};
      // Four boards 0.4 wide, centred at -0.6, -0.2, 0.2 and 0.6, fill the 1.6 width of the
      // collider without gaps, red first and then alternating with white.
      for (int i = 0; i < 4; ++i) {
        const Color c = i % 2 ? Color{0.95f, 0.95f, 0.93f, 1.0f} : Color{0.85f, 0.2f, 0.12f, 1.0f};
        CityGenerator::AddShape(o, Primitive::Box, c, {0.4f, 0.22f, 0.06f}, {-0.6f + 0.4f * float(i), 0.8f, 0.0f});
      }
      CityGenerator::AddShape(o, Primitive::Box, {0.25f, 0.25f, 0.27f, 1.0f}, {0.06f, 0.95f, 0.06f}, {-0.72f, 0.475f, 0.0f});
      CityGenerator::AddShape(o, Primitive::Box, {0.25f, 0.25f, 0.27f, 1.0f}, {0.06f, 0.95f, 0.06f}, {0.72f, 0.475f, 0.0f});
      CityGenerator::AddShape(o, Primitive::Box, {0.25f, 0.25f, 0.27f, 1.0f}, {0.1f, 0.05f, 0.5f}, {-0.72f, 0.025f, 0.0f});
      CityGenerator::AddShape(o, Primitive::Box, {0.25f, 0.25f, 0.27f, 1.0f}, {0.1f, 0.05f, 0.5f}, {0.72f, 0.025f, 0.0f});
      break;
  }
  return o;
}

int PlaceAlongEdge(const CityGenerator& city, SceneObject& parent, Vec3 start, Vec3 dir, float length, float yawDegrees,
                   float spacing) {
  // Keeps the divisions below away from a zero spacing and leaves out edges shorter than 12 m.
  if (spacing <= 0.0f || length < 2.0f * kCorner + 2.0f) return 0;
  // An edge of 50 m with spacing 10 has 40 m between its corners, so 4 lamps and a step of 10; the
  // spots are then at 15, 25 and 35 m. With a single lamp there is no spot. `dir` must have unit
  // length for these to be metres.
  const int lamps = std::max(1, int((length - 2.0f * kCorner) / spacing));
  const float step = (length - 2.0f * kCorner) / float(lamps);
  int placed = 0;
  // Midway between two lamps, where neither a lamp nor a tree stands.
  for (int i = 0; i + 1 < lamps; ++i) {
    const Vec3 at = start + dir * (kCorner + step * (float(i) + 1.0f));
    const uint32_t h = HashOf(at);
    if (h % 3 == 0) continue;  // about two spots in three get a prop
    if (city.IsClear(at.x, at.z, 1.5f)) continue;
    // Dividing by 3 first drops the remainder already used for the skip, so all three kinds stay
    // possible: a hash of 14 leaves 2 and is kept, then 14 / 3 = 4 leaves 1, the hydrant.
    const Kind kind = Kind((h / 3) % 3);
    Make(parent, kind, at, yawDegrees);
    ++placed;
  }
  return placed;
}

}  // namespace StreetProps
