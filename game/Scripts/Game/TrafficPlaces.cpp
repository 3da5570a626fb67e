/*
 * Lays out where traffic appears in a generated city. Make first narrows each carriageway's "Road"
 * area, then walks the street lines block by block, creating spawn points in the lanes and parking
 * spots at the kerbs of the north-south streets. MakeVolume builds the trigger object both kinds
 * share, and the spawn points are also handed the world's SpawnCarsController.
 */
#include "Scripts/Game/TrafficPlaces.h"

#include <string>

#include "engine/core/World.h"
#include "engine/navigation/NavMeshSource.h"
#include "engine/physics/Collider.h"
#include "Scripts/Game/AlwaysSpawnCar.h"
#include "Scripts/Catalogue.h"
#include "Scripts/Game/CityGenerator.h"
#include "Scripts/Game/SpawnCars.h"
#include "Scripts/Game/SpawnCarsController.h"

using namespace cc;

namespace TrafficPlaces {
namespace {

SceneObject& MakeVolume(World& world, SceneObject& parent, const std::string& name, Vec3 at) {
  SceneObject& o = world.CreateObject(name, &parent);
  o.GetTransform().SetPosition(at);
  o.SetLayer(cc::Layers::Register(Catalogue::Layers::SpawnPoint));
  auto* box = o.AddComponent<BoxCollider>();
  box->isTrigger = true;
  box->size = Vec3(kTriggerSize);
  // Raised by half its height so the cube stands on the object's position: at ground level 0 it
  // spans 0 to 4 m.
  box->center = {0.0f, kTriggerSize * 0.5f, 0.0f};
  return o;
}

// The carriageway's "Road" narrowed to the lanes, with a "Walkable" parking lane along each kerb.
void MarkLanes(SceneObject& road) {
  NavMeshSource* lanes = nullptr;
  for (NavMeshSource* s : road.GetComponents<NavMeshSource>())
    if (s->area == "Road") lanes = s;
  if (!lanes) return;
  // The longer side is taken as the street's direction, so the other side is its width.
  const bool alongX = lanes->size.x >= lanes->size.z;
  const float half = (alongX ? lanes->size.z : lanes->size.x) * 0.5f;
  // Nothing is left over for parking at 4 m or less. This also makes a repeated call harmless,
  // since a narrowed carriageway has a half width of exactly 2.
  if (half <= kCarriageHalf) return;
  // A 10 m wide carriageway has half = 5 and gutter = 3, so the parking lanes are centred 3.5 m
  // either side and cover 2 to 5 m from the centre line.
  const float gutter = half - kCarriageHalf;
  (alongX ? lanes->size.z : lanes->size.x) = 2.0f * kCarriageHalf;
  for (float side : {-1.0f, 1.0f}) {
    auto* parking = road.AddComponent<NavMeshSource>();
    parking->area = "Walkable";
    parking->size = lanes->size;
    (alongX ? parking->size.z : parking->size.x) = gutter;
    parking->center = lanes->center;
    (alongX ? parking->center.z : parking->center.x) += side * (kCarriageHalf + gutter * 0.5f);
  }
}

}  // namespace

void Make(CityGenerator& city, SceneObject& parent, const std::vector<float>& xs, const std::vector<float>& zs) {
  World& world = city.GetWorld();
  SpawnCarsController* registry = world.FindObjectOfType<SpawnCarsController>(true);
  // At least two lines each way are needed for a block to exist; this returns before any
  // carriageway is altered.
  if (!registry || xs.size() < 2 || zs.size() < 2) return;
  for (Transform* road : parent.GetTransform().Children()) MarkLanes(road->Object());
  SceneObject& points = world.CreateObject("TrafficSpawnPoints", &parent);
  SceneObject& spots = world.CreateObject("TrafficParkingSpots", &parent);
  int pointCount = 0, spotCount = 0;

  auto spawnPoint = [&](Vec3 at) {
    SceneObject& o = MakeVolume(world, points, "CarSpawn" + std::to_string(++pointCount), at);
    o.AddComponent<SpawnCars>()->_SpawnCarsController = registry;
  };
  // East-west streets: one point per lane halfway between two junctions.
  for (float z : zs) {
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      // Lines at 0 and 60 put the points at x = 30.
      const float x = (xs[i] + xs[i + 1]) * 0.5f;
      spawnPoint({x, 0.0f, z + kLaneOffset});
      spawnPoint({x, 0.0f, z - kLaneOffset});
    }
  }
  // North-south streets likewise, and a parking spot by a kerb three quarters along each block,
  // on alternating sides.
  for (size_t k = 0; k < xs.size(); ++k) {
    const float x = xs[k];
    for (size_t j = 0; j + 1 < zs.size(); ++j) {
      const float z = (zs[j] + zs[j + 1]) * 0.5f;
      spawnPoint({x + kLaneOffset, 0.0f, z});
      spawnPoint({x - kLaneOffset, 0.0f, z});
      // The parity of street plus block flips the side along a street and between neighbouring
      // streets: k = 0, j = 0 gives +1, while k = 0, j = 1 and k = 1, j = 0 give -1.
      const float side = (k + j) % 2 == 0 ? 1.0f : -1.0f;
      // With lines at 0 and 40 the spot is at 30, away from the spawn points at 20.
      const float along = zs[j] + (zs[j + 1] - zs[j]) * 0.75f;
      // No car parked across the way into a yard kept clear (the delivery yard, the hospital).
      if (city.IsClear(x + side * kKerbOffset, along, kKeepClear)) continue;
      SceneObject& spot = MakeVolume(world, spots, "Parking" + std::to_string(++spotCount), {x + side * kKerbOffset, 0.0f, along});
      spot.AddComponent<AlwaysSpawnCar>();
    }
  }
}

}  // namespace TrafficPlaces
