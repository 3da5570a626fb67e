#pragma once
// Pedestrian spawn points along the sidewalks of a generated city: evenly spaced along every edge
// of every plot, in the middle of the sidewalk, clear of the corners and of the city's clear
// areas. Each carries a trigger volume and a SpawnPeoples tied to the map's pedestrian registry.
#include "engine/core/Math.h"

namespace cc {
class SceneObject;
}
class CityGenerator;

namespace PeopleSpawnPoints {

struct Settings {
  float spacing = 26.0f;  // metres between spawn points along a sidewalk, > 0
  float corner = 6.0f;    // metres kept free at each end of an edge (the crossings)
  float inset = 1.8f;     // metres from the kerb into the sidewalk
  // The trigger volume reaches from just behind the point across the street to the far sidewalk,
  // so whoever walks or drives along either side of the street wakes it.
  float triggerAlong = 6.0f;    // metres along the sidewalk
  float triggerBehind = 1.5f;   // metres from the point towards the plot's inside
  float triggerAcross = 14.5f;  // metres from the point out over the street
  float triggerHeight = 2.4f;   // metres
};

/// Places the spawn points for every plot under `plots` (objects carrying the plot's box collider)
/// into a new child "PeopleSpawnPoints" of the city object, and returns how many it made. The
/// registry is the scene's SpawnPeoplesController (none: the points only mark the sidewalks).
int Place(CityGenerator& city, cc::SceneObject& plots, const Settings& settings = {});

}  // namespace PeopleSpawnPoints
