/*
 * Lines the four edges of each plot that has a box collider with evenly spaced trigger points.
 * Place derives the plot's rectangle and paving height from the collider, splits each edge into
 * equal steps, and gives each accepted point a trigger box and a SpawnPeoples. The controller is
 * looked up once at the start, so it has to exist before the call to be wired in.
 */
#include "PeopleSpawnPoints.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "Scripts/Catalogue.h"
#include "Scripts/Game/CityGenerator.h"
#include "Scripts/Game/SpawnPeoples.h"
#include "Scripts/Game/SpawnPeoplesController.h"

using namespace cc;

namespace PeopleSpawnPoints {

namespace {
// On the line of a carriageway: where a plot runs across a street's exit out of town.
bool OnStreet(const CityGenerator& city, const Vec3& p) {
  // Half the road plus half a metre: a road 8 wide catches points less than 4.5 from a street
  // line.
  const float reach = city.roadWidth * 0.5f + 0.5f;
  auto near = [reach](const std::vector<float>& lines, float v) {
    return std::any_of(lines.begin(), lines.end(), [&](float c) { return std::abs(v - c) < reach; });
  };
  return near(city.streetsX, p.x) || near(city.streetsZ, p.z);
}
}  // namespace

int Place(CityGenerator& city, SceneObject& plots, const Settings& settings) {
  World& world = city.GetWorld();
  SpawnPeoplesController* registry = world.FindObjectOfType<SpawnPeoplesController>();
  SceneObject& group = world.CreateObject("PeopleSpawnPoints", &city.Object());
  // At least 1, so the division by spacing below is never by zero.
  const float spacing = std::max(settings.spacing, 1.0f);
  int made = 0;
  for (Transform* t : std::vector<Transform*>(plots.GetTransform().Children())) {
    const BoxCollider* box = t->Object().GetComponent<BoxCollider>();
    if (!box) continue;
    const Vec3 c = t->Position();
    // Position and size alone give the rectangle, so a plot is taken as unrotated, unscaled and
    // with its box centred in x and z.
    const float x0 = c.x - box->size.x * 0.5f, x1 = c.x + box->size.x * 0.5f;
    const float z0 = c.z - box->size.z * 0.5f, z1 = c.z + box->size.z * 0.5f;
    const float y = c.y + box->center.y + box->size.y * 0.5f;  // the paving
    const float in = settings.inset;
    struct Edge {
      Vec3 a, dir, out;  // start, direction along the edge, towards the street
      float length;
    };
    const std::array<Edge, 4> edges{{
        {{x0, y, z0 + in}, {1, 0, 0}, {0, 0, -1}, x1 - x0},
        {{x0, y, z1 - in}, {1, 0, 0}, {0, 0, 1}, x1 - x0},
        {{x0 + in, y, z0}, {0, 0, 1}, {-1, 0, 0}, z1 - z0},
        {{x1 - in, y, z0}, {0, 0, 1}, {1, 0, 0}, z1 - z0},
    }};
    for (const Edge& e : edges) {
      const float free = e.length - 2.0f * settings.corner;
      if (free < 1.0f) continue;
      // The spacing stretches to fill the edge: 16 free at spacing 5 gives n = 3 and a step of
      // 5.33, with each point in the middle of its step.
      const int n = std::max(1, int(free / spacing));
      const float step = free / float(n);
      const float across = settings.triggerBehind + settings.triggerAcross;
      const Vec3 size = e.dir * settings.triggerAlong + glm::abs(e.out) * across + Vec3(0.0f, settings.triggerHeight, 0.0f);
      // Shifts the box towards the street: with triggerBehind 1 and triggerAcross 3 it is 4 deep,
      // centred 1 outwards, and covers -1 to 3 from the point.
      const Vec3 centre = e.out * (0.5f * across - settings.triggerBehind) + Vec3(0.0f, 0.5f * settings.triggerHeight, 0.0f);
      for (int i = 0; i < n; ++i) {
        const Vec3 at = e.a + e.dir * (settings.corner + step * (float(i) + 0.5f));
        // Skipped positions use up no number, so names stay consecutive and made counts only
        // created points.
        if (city.IsClear(at.x, at.z, 1.0f) || OnStreet(city, at)) continue;
        SceneObject& point = world.CreateObject("PeopleSpawn" + std::to_string(++made), &group);
        point.GetTransform().SetPosition(at);
        point.SetLayer(cc::Layers::Register(Catalogue::Layers::SpawnPoint));
        auto* trigger = point.AddComponent<BoxCollider>();
        trigger->isTrigger = true;
        trigger->size = size;
        trigger->center = centre;
        point.AddComponent<SpawnPeoples>()->_SpawnPeoplesController = registry;
      }
    }
  }
  return made;
}

}  // namespace PeopleSpawnPoints
