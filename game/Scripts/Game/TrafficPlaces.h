#pragma once
// Traffic's places in a generated city: a car spawn point in each lane of every street between
// two junctions (so cars appear on every street and in both directions, and drive from one to the
// next), and parking spots by the kerb of the north-south streets (a parked car faces along the
// street there). Each carries its trigger volume and the map's traffic registry.
#include <vector>

namespace cc {
class SceneObject;
}
class CityGenerator;
class SpawnCarsController;

namespace TrafficPlaces {

inline constexpr float kLaneOffset = 2.5f;     // spawn points: metres from the centre line
inline constexpr float kKerbOffset = 3.6f;     // parking spots: metres from the centre line
inline constexpr float kTriggerSize = 4.0f;    // edge of the trigger cube, metres

/// Makes the places under `parent` for the street lines `xs` and `zs` (sorted). Without a traffic
/// registry in the world there is no traffic, and nothing is made.
void Make(CityGenerator& city, cc::SceneObject& parent, const std::vector<float>& xs, const std::vector<float>& zs);

}  // namespace TrafficPlaces
