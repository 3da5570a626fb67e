#pragma once
// The regular scenery of a city, built from a few numbers in the scene file: a grid of streets
// (carriageways on the navigation area "Road"), raised plots with sidewalks and kerbs
// ("Walkable"), buildings of varied size and colour ("NotWalkable" obstacles with colliders),
// street lamps, trees and road markings. Outer bands of plots ring the grid; exits leave gaps in
// them where roads run out of town. Gameplay objects are placed in the scene itself, and the
// clear areas keep the generator away from them.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/MeshRenderer.h"

class CityGenerator : public cc::Component {
 public:
  // Street grid: carriageway centre lines, world metres, ascending.
  std::vector<float> streetsX;        // x of the north-south streets
  std::vector<float> streetsZ;        // z of the east-west streets
  float roadWidth = 10.0f;            // carriageway width, metres
  float sidewalkWidth = 3.0f;         // sidewalk width along every plot edge, metres
  float kerbHeight = 0.15f;           // height of plots and sidewalks above the road, metres
  // Plots outside the edge streets, metres from the carriageway edge outwards (0: none).
  float bandWest = 20.0f;
  float bandEast = 20.0f;
  float bandSouth = 20.0f;
  float bandNorth = 20.0f;
  // Roads through the outer bands: x of exits north and south, z of exits west and east.
  std::vector<float> exitsNorth;
  std::vector<float> exitsSouth;
  std::vector<float> exitsWest;
  std::vector<float> exitsEast;
  // Areas (minX, minZ, maxX, maxZ) where no building, lamp or tree is placed.
  std::vector<cc::Vec4> clearAreas;
  // Buildings.
  float minHeight = 8.0f;             // metres
  float maxHeight = 42.0f;            // metres
  float minLotWidth = 13.0f;          // frontage of one building lot, metres
  float maxLotWidth = 26.0f;          // metres
  float maxBuildingDepth = 22.0f;     // from the sidewalk inwards, metres
  float floorHeight = 3.2f;           // storey height for window bands, metres
  float emptyLotChance = 0.08f;       // share of lots left as small yards, 0..1
  // Street furniture.
  float lampSpacing = 26.0f;          // metres between lamp posts along a sidewalk
  float treeSpacing = 13.0f;          // metres between trees along a sidewalk (0: none)
  int seed = 1;                       // the same seed builds the same city
  bool generateOnStart = true;        // build in Start (tests may call Generate themselves)

  void Start() override;

  /// Builds the city as children of this object (once; a second call does nothing). Makes sure the
  /// world's navigation exists so the navmesh is built from the new sources after the load.
  void Generate();

  /// Objects made by the last Generate, by kind (for tools and tests).
  struct Counts {
    int roads = 0;
    int plots = 0;
    int buildings = 0;
    int lamps = 0;
    int trees = 0;
  };
  const Counts& Made() const { return mCounts; }
  /// Carriageways and plots of the last Generate as (minX, minZ, maxX, maxZ), world metres (the radar's map).
  const std::vector<cc::Vec4>& RoadRects() const { return mRoadRects; }
  const std::vector<cc::Vec4>& PlotRects() const { return mPlotRects; }

  /// A primitive shape on `o`: the city's buildings, roads and street furniture are made of them.
  static cc::MeshRenderer* AddShape(cc::SceneObject& o, cc::Primitive p, cc::Color color, cc::Vec3 size, cc::Vec3 offset,
                                    float emissive = 0.0f, bool shadows = true);
  /// True when the point (x, z) lies in one of the clear areas.
  bool IsClear(float x, float z, float margin = 0.0f) const;

 private:
  struct Rect {
    float x0, z0, x1, z1;
    float W() const { return x1 - x0; }
    float D() const { return z1 - z0; }
  };
  uint32_t NextRandom();
  float RandomRange(float lo, float hi);
  bool RectClear(const Rect& r) const;
  void MakeRoad(const char* name, const Rect& r, bool alongX, int lanesMarked);
  void MakePlot(const Rect& r, bool buildings);
  void MakeBuildings(const Rect& plot);
  void MakeBuilding(const Rect& footprint, float height);
  void MakeStreetFurniture(const Rect& plot);
  void MakeLamp(cc::Vec3 at, float yawDegrees);
  void MakeTree(cc::Vec3 at);

  bool mGenerated = false;
  uint32_t mRandom = 1;
  Counts mCounts;
  std::vector<cc::Vec4> mRoadRects;
  std::vector<cc::Vec4> mPlotRects;
  cc::SceneObject* mRoads = nullptr;      // only during Generate
  cc::SceneObject* mPlots = nullptr;
  cc::SceneObject* mBuildings = nullptr;
  cc::SceneObject* mFurniture = nullptr;
};
