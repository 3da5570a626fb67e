#pragma once
/// Tiled navmesh build from world-space triangles (internal to the navigation area).
#include <cstdint>
#include <string>
#include <vector>

#include <DetourNavMesh.h>

#include "engine/navigation/NavigationSystem.h"

namespace cc::navbuild {

/// Raster area of a walkable triangle of navigation area `area` (Recast reserves 0 for "none").
inline unsigned char RasterArea(int area) { return static_cast<unsigned char>(area + 1); }
/// Navigation area of a raster area.
inline int AreaOfRaster(unsigned char raster) { return int(raster) - 1; }
/// Polygon flags of a navigation area: one bit per area, matched against agents' area masks.
inline unsigned short PolyFlags(int area) { return static_cast<unsigned short>(1u << area); }

/// A column cut out of the walkable surface: the vertical prism over a triangle's footprint between
/// two heights. Obstacles are cut out this way because rasterising a closed shape yields only its
/// surfaces, and the floor inside a hollow building would otherwise be walkable.
struct Carve {
  float corners[9];  ///< The triangle's three corners (x, y, z); only x and z matter.
  float minY = 0.0f, maxY = 0.0f;  ///< Heights of the prism, metres.
};

/// Every input triangle in world space with its raster area (0 = not walkable).
struct Geometry {
  std::vector<float> vertices;        ///< x, y, z per vertex.
  std::vector<int> triangles;         ///< Three vertex indices per triangle.
  std::vector<unsigned char> areas;   ///< Raster area per triangle.
  std::vector<Carve> carves;          ///< Obstacle footprints.
  bool Empty() const { return triangles.empty(); }
};

/// One built tile: data owned by the caller until handed to dtNavMesh::addTile (free with dtFree).
struct Tile {
  int x = 0, y = 0;
  unsigned char* data = nullptr;
  int size = 0;
};

/// Key of the cache: hash of the geometry, the areas and every setting that changes the result.
uint64_t HashInputs(const Geometry& geometry, const NavMeshBuildSettings& settings);

/// Builds every tile over the geometry's bounds. Tiles without polygons are left out. Returns
/// false with `error` set when the input is unusable; tiles already built are freed then.
bool BuildTiles(const Geometry& geometry, const NavMeshBuildSettings& settings, dtNavMeshParams& params,
                std::vector<Tile>& tiles, std::string& error);

}  // namespace cc::navbuild
