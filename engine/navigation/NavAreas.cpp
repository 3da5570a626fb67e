/*
 * Converts area names to numbers and back, and names to mask bits.
 */
#include "engine/navigation/NavAreas.h"

namespace cc::NavAreas {

int FromName(std::string_view name) {
  if (name == "Walkable") return Walkable;
  if (name == "Road") return Road;
  return -1;
}

std::string_view ToName(int area) {
  switch (area) {
    case Walkable: return "Walkable";
    case Road: return "Road";
    default: return {};
  }
}

int Mask(std::string_view name) {
  const int area = FromName(name);
  // Shifting by -1 is undefined, so unknown names give an empty mask.
  return area < 0 ? 0 : (1 << area);
}

}  // namespace cc::NavAreas
