#pragma once
/// Navigation areas: every walkable polygon of the navmesh belongs to one area, and agents walk only
/// on the areas their mask allows.
#include <string_view>

namespace cc {

namespace NavAreas {
/// Area numbers as stored on the navmesh polygons.
inline constexpr int Walkable = 0;  ///< Sidewalks and open ground.
inline constexpr int Road = 1;      ///< Carriageways.
/// Number of walkable areas.
inline constexpr int Count = 2;
/// Area mask that allows every area.
inline constexpr int AllAreas = -1;

/// Area number of "Walkable" or "Road"; -1 for "NotWalkable" and unknown names.
int FromName(std::string_view name);
/// Name of an area number; empty when unknown.
std::string_view ToName(int area);
/// Mask bit of a named area (1 << number); 0 for "NotWalkable" and unknown names.
int Mask(std::string_view name);
/// True when `areaMask` allows `area`.
inline bool Allows(int areaMask, int area) { return area >= 0 && area < 32 && (areaMask & (1 << area)) != 0; }
}  // namespace NavAreas

}  // namespace cc
