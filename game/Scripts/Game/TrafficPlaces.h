#pragma once
// Traffic's places in a generated city: a car spawn point in each lane of every street between
// two junctions (so cars appear on every street and in both directions, and drive from one to the
// next), and parking spots by the kerb of the north-south streets (a parked car faces along the
// street there). Each carries its trigger volume and the map's traffic registry.
//
// It also marks the lanes: on the navmesh only the middle of each carriageway stays "Road", and a
// parking lane along each kerb becomes "Walkable". Cars keep to "Road", so their paths no longer
// run along the kerb, and cars parked in the parking lanes never stand in their way.
#include <vector>

namespace cc {
class SceneObject;
}
class CityGenerator;
class SpawnCarsController;

namespace TrafficPlaces {

inline constexpr float kCarriageHalf = 2.0f;   // metres each side of the centre line that stay "Road"
inline constexpr float kLaneOffset = 1.5f;     // spawn points: metres from the centre line
inline constexpr float kKerbOffset = 4.0f;     // parking spots: metres from the centre line
inline constexpr float kKeepClear = 4.0f;      // metres: no parking spot this close to a clear area (a yard's way in)
inline constexpr float kTriggerSize = 4.0f;    // edge of the trigger cube, metres

/// Makes the places under `parent`, the generator's carriageways, for the street lines `xs` and
/// `zs` (sorted), and narrows the carriageways' "Road" to the lanes. Without a traffic registry in
/// the world there is no traffic, and nothing is made or changed.
void Make(CityGenerator& city, cc::SceneObject& parent, const std::vector<float>& xs, const std::vector<float>& zs);

}  // namespace TrafficPlaces
