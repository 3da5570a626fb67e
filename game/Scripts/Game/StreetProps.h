#pragma once
// Destructible street props along the sidewalks (bins, barriers, hydrants), tagged
// "DestroyObjects": an explosion nearby removes them. The city generator asks for them edge by
// edge; their choice depends only on where they stand, so the rest of the city is unchanged.
#include "engine/core/Math.h"

namespace cc {
class SceneObject;
}
class CityGenerator;

namespace StreetProps {

enum class Kind { Bin, Hydrant, Barrier };

/// Places props midway between the lamps of one sidewalk edge (same spacing rule as the lamps),
/// as children of `parent`, skipping the generator's clear areas. Returns how many were placed.
int PlaceAlongEdge(const CityGenerator& city, cc::SceneObject& parent, cc::Vec3 start, cc::Vec3 dir, float length,
                   float yawDegrees, float spacing);

/// Builds one prop at `at` (local to `parent`), facing the road at `yawDegrees`.
cc::SceneObject& Make(cc::SceneObject& parent, Kind kind, cc::Vec3 at, float yawDegrees);

}  // namespace StreetProps
