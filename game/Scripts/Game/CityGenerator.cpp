/*
 * Builds a whole street grid at start-up from a handful of settings, out of primitive shapes,
 * colliders and navigation boxes. Generate runs once: it seeds the random stream, lays the
 * carriageways, then fills the blocks and outer bands with plots. Each plot makes its own
 * buildings and then its street furniture, and people spawn points and traffic places follow when
 * the plots and roads exist. The steps share one random stream and four parent pointers that are
 * set only while Generate runs, so the order of the steps is part of the result.
 */
#include "CityGenerator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/navigation/NavMeshSource.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Paths.h"
#include "engine/render/MeshRenderer.h"
#include "Scripts/Catalogue.h"
#include "Scripts/Game/PeopleSpawnPoints.h"
#include "Scripts/Game/StreetProps.h"
#include "Scripts/Game/TrafficPlaces.h"

using namespace cc;

// Only the settings are registered. The random state, counts and rectangles are working data that
// Generate fills in from them.
CC_REGISTER_COMPONENT(CityGenerator, cc::Component) {
  t.Field("streetsX", &CityGenerator::streetsX);
  t.Field("streetsZ", &CityGenerator::streetsZ);
  t.Field("roadWidth", &CityGenerator::roadWidth);
  t.Field("sidewalkWidth", &CityGenerator::sidewalkWidth);
  t.Field("kerbHeight", &CityGenerator::kerbHeight);
  t.Field("bandWest", &CityGenerator::bandWest);
  t.Field("bandEast", &CityGenerator::bandEast);
  t.Field("bandSouth", &CityGenerator::bandSouth);
  t.Field("bandNorth", &CityGenerator::bandNorth);
  t.Field("exitsNorth", &CityGenerator::exitsNorth);
  t.Field("exitsSouth", &CityGenerator::exitsSouth);
  t.Field("exitsWest", &CityGenerator::exitsWest);
  t.Field("exitsEast", &CityGenerator::exitsEast);
  t.Field("clearAreas", &CityGenerator::clearAreas);
  t.Field("minHeight", &CityGenerator::minHeight);
  t.Field("maxHeight", &CityGenerator::maxHeight);
  t.Field("minLotWidth", &CityGenerator::minLotWidth);
  t.Field("maxLotWidth", &CityGenerator::maxLotWidth);
  t.Field("maxBuildingDepth", &CityGenerator::maxBuildingDepth);
  t.Field("floorHeight", &CityGenerator::floorHeight);
  t.Field("emptyLotChance", &CityGenerator::emptyLotChance);
  t.Field("lampSpacing", &CityGenerator::lampSpacing);
  t.Field("treeSpacing", &CityGenerator::treeSpacing);
  t.Field("seed", &CityGenerator::seed);
  t.Field("generateOnStart", &CityGenerator::generateOnStart);
  // The scenery must exist before the player and the rest of the map start moving on it.
  t.ExecutionOrder(-500);
}

namespace {

constexpr Color kAsphalt{0.19f, 0.19f, 0.20f, 1.0f};
constexpr Color kMarking{0.86f, 0.86f, 0.80f, 1.0f};
constexpr Color kSidewalk{0.58f, 0.57f, 0.54f, 1.0f};
constexpr Color kKerb{0.74f, 0.73f, 0.70f, 1.0f};
constexpr Color kLampPole{0.22f, 0.23f, 0.25f, 1.0f};
constexpr Color kLampLight{1.0f, 0.9f, 0.68f, 1.0f};
constexpr Color kTrunk{0.36f, 0.25f, 0.16f, 1.0f};
constexpr Color kGlass{0.17f, 0.21f, 0.27f, 1.0f};

// A building picks its entry by remainder of the array size, so adding a colour repaints many
// buildings but leaves the number of random draws, and thus the layout, unchanged.
constexpr std::array<Color, 10> kFacades{{
    {0.80f, 0.74f, 0.62f, 1.0f},  // sandstone
    {0.62f, 0.33f, 0.26f, 1.0f},  // brick
    {0.70f, 0.70f, 0.68f, 1.0f},  // concrete
    {0.52f, 0.58f, 0.64f, 1.0f},  // blue-grey
    {0.88f, 0.85f, 0.76f, 1.0f},  // cream
    {0.48f, 0.40f, 0.34f, 1.0f},  // brown
    {0.92f, 0.92f, 0.90f, 1.0f},  // white render
    {0.72f, 0.60f, 0.44f, 1.0f},  // ochre
    {0.40f, 0.44f, 0.46f, 1.0f},  // slate
    {0.66f, 0.52f, 0.50f, 1.0f},  // rose
}};
constexpr std::array<Color, 6> kShopfronts{{
    {0.75f, 0.22f, 0.18f, 1.0f},
    {0.20f, 0.42f, 0.66f, 1.0f},
    {0.24f, 0.52f, 0.30f, 1.0f},
    {0.80f, 0.62f, 0.20f, 1.0f},
    {0.30f, 0.30f, 0.34f, 1.0f},
    {0.56f, 0.30f, 0.56f, 1.0f},
}};

// Marks a box for the navmesh build. Plots and buildings pass the same size and centre here and to
// their collider; keep the two in step when resizing, or walkers will be routed through solid
// pieces or kept off open ground.
void AddNavBox(SceneObject& o, const char* area, Vec3 size, Vec3 center) {
  auto* n = o.AddComponent<NavMeshSource>();
  n->area = area;
  n->size = size;
  n->center = center;
}

// The city's own solid pieces (plots, buildings, lamps, trees) are scenery: no trigger wakes for them.
void MarkScenery(SceneObject& o) { o.SetLayer(cc::Layers::Register(Catalogue::Layers::Scenery)); }

// Sets the scenery layer as well, so a piece that gets its collider through this helper cannot
// miss it.
void AddBoxCollider(SceneObject& o, Vec3 size, Vec3 center) {
  MarkScenery(o);
  auto* c = o.AddComponent<BoxCollider>();
  c->size = size;
  c->center = center;
}

// Trunks and posts are round, so a walker who meets one slides round it instead of being pinned
// against a flat face.
void AddPostCollider(SceneObject& o, float radius, float height) {
  // The capsule's centre is raised by half its height so that the post stands on the object's
  // origin: a 6.5 m lamp post is centred at 3.25 m.
  MarkScenery(o);
  auto* c = o.AddComponent<CapsuleCollider>();
  c->radius = radius;
  c->height = height;
  c->center = {0.0f, 0.5f * height, 0.0f};
}

}  // namespace

void CityGenerator::Start() {
  if (generateOnStart) Generate();
}

// Advances the one stream the generator draws from. Adding, removing or moving a draw changes what
// is built after it, even for the same seed. The state must not be zero: shifts and xors would
// keep it there for good.
uint32_t CityGenerator::NextRandom() {
  // xorshift32: small, fast and the same on every platform.
  mRandom ^= mRandom << 13;
  mRandom ^= mRandom >> 17;
  mRandom ^= mRandom << 5;
  return mRandom;
}

// Uses the low 24 bits, which a float holds exactly, and divides by the largest such value, so
// both ends can come up. For 13 to 26, the bits 0x800000 give about 19.5.
float CityGenerator::RandomRange(float lo, float hi) {
  return lo + (hi - lo) * float(NextRandom() & 0xFFFFFF) / float(0xFFFFFF);
}

// Adds a new renderer on each call, so one object carries many shapes: a building is a single
// object with its walls, windows and roof as separate renderers. The offset is the shape's centre
// relative to the object, which is why callers lift shapes by half their height.
MeshRenderer* CityGenerator::AddShape(SceneObject& o, Primitive p, Color color, Vec3 size, Vec3 offset, float emissive,
                                      bool shadows) {
  auto* r = o.AddComponent<MeshRenderer>();
  r->primitive = p;
  r->color = color;
  r->size = size;
  r->offset = offset;
  r->emissive = emissive;
  r->castShadows = shadows;
  return r;
}

// Answers true for a point inside a clear area, so callers place things when it returns false. An
// area packs minX, minZ, maxX, maxZ into x, y, z, w, and the margin widens it on all sides: with
// an area from 10 to 20 on both axes and a margin of 1, the point (9.5, 12) counts as inside.
bool CityGenerator::IsClear(float x, float z, float margin) const {
  for (const Vec4& a : clearAreas) {
    if (x >= a.x - margin && x <= a.z + margin && z >= a.y - margin && z <= a.w + margin) return true;
  }
  return false;
}

// The opposite sense to IsClear: true means the rectangle overlaps no clear area and may be built
// on. Merely touching edges do not count as overlap, so a lot ending at x = 10 beside an area
// starting at 10 is kept.
bool CityGenerator::RectClear(const Rect& r) const {
  for (const Vec4& a : clearAreas) {
    if (r.x1 > a.x && r.x0 < a.z && r.z1 > a.y && r.z0 < a.w) return false;
  }
  return true;
}

void CityGenerator::Generate() {
  // The flag is set before any work, so a call that finds no streets uses up the single run as
  // well.
  if (mGenerated) return;
  mGenerated = true;
  mCounts = {};
  // Unsigned arithmetic wraps, so negative and large seeds are fine, and neighbouring seeds start
  // far apart in the sequence.
  mRandom = uint32_t(seed) * 2654435761u + 12345u;
  // A zero state would make each later draw zero.
  if (mRandom == 0) mRandom = 1;

  // The navmesh is built from the sources made here at the first frame after the load.
  NavigationSystem& nav = GetWorld().GetSystem<NavigationSystem>();
  // A cache directory chosen earlier is kept. This comes before the check for empty streets, so
  // the navigation system is fetched even when no city is built.
  if (nav.CacheDirectory().empty()) nav.SetCacheDirectory((Paths::CacheDir() / "navmesh").string());

  // Sorted copies, because the code below takes the first and last street as the grid's edges and
  // pairs each street with the next one. The settings themselves keep their order.
  std::vector<float> xs = streetsX, zs = streetsZ;
  std::sort(xs.begin(), xs.end());
  std::sort(zs.begin(), zs.end());
  if (xs.empty() || zs.empty()) return;

  World& world = GetWorld();
  mRoads = &world.CreateObject("Roads", &Object());
  mPlots = &world.CreateObject("Plots", &Object());
  mBuildings = &world.CreateObject("Buildings", &Object());
  mFurniture = &world.CreateObject("StreetFurniture", &Object());

  // Half the carriageway turns centre lines into edges. Streets at -40 and 40 with a width of 10
  // give a grid from -45 to 45, and bands of 20 m push the outer limits to -65 and 65.
  const float h = roadWidth * 0.5f;
  const float west = xs.front() - h, east = xs.back() + h, south = zs.front() - h, north = zs.back() + h;
  const float outerWest = west - bandWest, outerEast = east + bandEast;
  const float outerSouth = south - bandSouth, outerNorth = north + bandNorth;
  // Exits are matched to streets by coordinate within a centimetre, so an exit has to repeat its
  // street's value for the road to run on through the band.
  auto has = [](const std::vector<float>& list, float v) {
    return std::any_of(list.begin(), list.end(), [v](float e) { return std::abs(e - v) < 0.01f; });
  };

  // Carriageways: every street runs the whole grid, and on through a band where it has an exit.
  for (float z : zs) {
    const float x0 = has(exitsWest, z) ? outerWest : west;
    const float x1 = has(exitsEast, z) ? outerEast : east;
    MakeRoad("StreetEW", {x0, z - h, x1, z + h}, true, 0);
  }
  for (float x : xs) {
    const float z0 = has(exitsSouth, x) ? outerSouth : south;
    const float z1 = has(exitsNorth, x) ? outerNorth : north;
    MakeRoad("StreetNS", {x - h, z0, x + h, z1}, false, 0);
  }

  // Blocks between the streets.
  for (size_t i = 0; i + 1 < xs.size(); ++i) {
    // A block spans from one carriageway's edge to the next: streets at 0 and 60 with a width of
    // 10 leave 5 to 55. Neighbouring streets must therefore lie farther apart than roadWidth. A
    // single street on either axis gives no blocks, only bands.
    for (size_t j = 0; j + 1 < zs.size(); ++j) MakePlot({xs[i] + h, zs[j] + h, xs[i + 1] - h, zs[j + 1] - h}, true);
  }

  // Outer bands, cut where a street leaves town.
  auto strip = [&](Rect r, bool alongX, const std::vector<float>& exits) {
    // A band width of 0 ends here, which is how a side goes without outer plots.
    if (r.W() <= 0.01f || r.D() <= 0.01f) return;
    std::vector<float> cuts;
    for (float e : exits) cuts.push_back(e);
    std::sort(cuts.begin(), cuts.end());
    float from = alongX ? r.x0 : r.z0;
    const float end = alongX ? r.x1 : r.z1;
    auto piece = [&](float a, float b) {
      // Slivers under half a metre are dropped instead of becoming plots.
      if (b - a < 0.5f) return;
      MakePlot(alongX ? Rect{a, r.z0, b, r.z1} : Rect{r.x0, a, r.x1, b}, true);
    };
    for (float c : cuts) {
      // An exit whose gap would reach or pass the end of the strip, or start at or before the last
      // cut, makes no cut. Otherwise a strip from -65 to 65 with an exit at 0 and a 10 m road
      // becomes -65 to -5 and 5 to 65.
      if (c - h <= from || c + h >= end) continue;
      piece(from, c - h);
      from = c + h;
    }
    piece(from, end);
  };
  // The south and north strips take the four corners; the west and east ones run only between
  // them, so no corner is built twice.
  strip({outerWest, outerSouth, outerEast, south}, true, exitsSouth);
  strip({outerWest, north, outerEast, outerNorth}, true, exitsNorth);
  strip({outerWest, south, west, north}, false, exitsWest);
  strip({east, south, outerEast, north}, false, exitsEast);
  // Both calls come after the plots and roads are made and before the parent pointers are cleared,
  // since they dereference them.
  PeopleSpawnPoints::Place(*this, *mPlots);
  TrafficPlaces::Make(*this, *mRoads, xs, zs);

  mRoads = mPlots = mBuildings = mFurniture = nullptr;
}

void CityGenerator::MakeRoad(const char* name, const Rect& r, bool alongX, int) {
  // Stored as minX, minZ, maxX, maxZ. The values match world metres only while this object sits
  // unrotated and unscaled at the origin, because the road itself is placed in local space.
  mRoadRects.emplace_back(r.x0, r.z0, r.x1, r.z1);
  SceneObject& o = GetWorld().CreateObject(name, mRoads);
  const Vec3 centre((r.x0 + r.x1) * 0.5f, 0.0f, (r.z0 + r.z1) * 0.5f);
  o.GetTransform().SetLocalPosition(centre);
  const Vec3 size(r.W(), 0.2f, r.D());
  AddNavBox(o, "Road", size, {0.0f, -0.1f, 0.0f});
  // North-south carriageways sit a hair higher so crossings do not flicker.
  const float lift = alongX ? 0.0f : 0.003f;
  // The box is 0.2 m thick and lowered by half of that, so the road surface lies at height 0.
  AddShape(o, Primitive::Box, kAsphalt, size, {0.0f, -0.1f + lift, 0.0f}, 0.0f, false);

  // Dashed centre line and zebra crossings, kept off the junctions.
  const std::vector<float>& cross = alongX ? streetsX : streetsZ;
  const float h = roadWidth * 0.5f;
  const float start = alongX ? r.x0 : r.z0;
  const float end = alongX ? r.x1 : r.z1;
  const float mid = alongX ? centre.x : centre.z;
  auto nearJunction = [&](float s, float reach) {
    return std::any_of(cross.begin(), cross.end(), [&](float c) { return std::abs(s - c) < h + reach; });
  };
  // Marking tops lie 6 mm above their own asphalt. The boxes are 10 mm thick and partly sunk,
  // hence the 5 mm taken off to get their centre.
  const float markTop = 0.006f + lift;
  // Dashes of 3 m start every 9 m, leaving gaps of 6 m, and keep clear of both road ends.
  for (float s = start + 6.0f; s + 3.0f < end - 4.0f; s += 9.0f) {
    const float c = s + 1.5f;
    // With a 10 m road, a dash needs its centre at least 11 m from a crossing street's centre
    // line, so it starts no nearer than 9.5 m. The zebra there covers 5.7 to 8.7 m, so the two do
    // not meet.
    if (nearJunction(c, 6.0f)) continue;
    const Vec3 off = alongX ? Vec3(c - mid, markTop - 0.005f, 0.0f) : Vec3(0.0f, markTop - 0.005f, c - mid);
    const Vec3 sz = alongX ? Vec3(3.0f, 0.01f, 0.16f) : Vec3(0.16f, 0.01f, 3.0f);
    AddShape(o, Primitive::Box, kMarking, sz, off, 0.0f, false);
  }
  for (float c : cross) {
    for (float side : {-1.0f, 1.0f}) {
      const float at = c + side * (h + 2.2f);  // just outside the junction, where the sidewalks meet
      // Leaves out a zebra that would hang over the road's end, as on the outer side of an edge
      // street without an exit.
      if (at - 2.0f < start || at + 2.0f > end) continue;
      // Stripes are spread across the carriageway; a width of 10 gives seven, centred from -4.1 to
      // 3.4 m.
      for (float w = -h + 0.9f; w < h - 0.5f; w += 1.25f) {
        const Vec3 off = alongX ? Vec3(at - mid, markTop - 0.005f, w) : Vec3(w, markTop - 0.005f, at - mid);
        const Vec3 sz = alongX ? Vec3(3.0f, 0.01f, 0.6f) : Vec3(0.6f, 0.01f, 3.0f);
        AddShape(o, Primitive::Box, kMarking, sz, off, 0.0f, false);
      }
    }
  }
  ++mCounts.roads;
}

void CityGenerator::MakePlot(const Rect& r, bool buildings) {
  mPlotRects.emplace_back(r.x0, r.z0, r.x1, r.z1);
  SceneObject& o = GetWorld().CreateObject("Plot", mPlots);
  const Vec3 centre((r.x0 + r.x1) * 0.5f, 0.0f, (r.z0 + r.z1) * 0.5f);
  o.GetTransform().SetLocalPosition(centre);
  const Vec3 size(r.W(), kerbHeight, r.D());
  const Vec3 mid(0.0f, kerbHeight * 0.5f, 0.0f);
  AddBoxCollider(o, size, mid);
  AddNavBox(o, "Walkable", size, mid);
  AddShape(o, Primitive::Box, kSidewalk, size, mid, 0.0f, false);
  // Kerbs: a lighter rim a centimetre proud of the paving.
  const float k = 0.3f, kh = kerbHeight + 0.01f;
  AddShape(o, Primitive::Box, kKerb, {r.W(), kh, k}, {0.0f, kh * 0.5f, -r.D() * 0.5f + k * 0.5f}, 0.0f, false);
  AddShape(o, Primitive::Box, kKerb, {r.W(), kh, k}, {0.0f, kh * 0.5f, r.D() * 0.5f - k * 0.5f}, 0.0f, false);
  // These two rims are shorter by both kerb widths, so the corners belong to the first pair and
  // equal surfaces do not overlap.
  AddShape(o, Primitive::Box, kKerb, {k, kh, r.D() - 2 * k}, {-r.W() * 0.5f + k * 0.5f, kh * 0.5f, 0.0f}, 0.0f, false);
  AddShape(o, Primitive::Box, kKerb, {k, kh, r.D() - 2 * k}, {r.W() * 0.5f - k * 0.5f, kh * 0.5f, 0.0f}, 0.0f, false);
  // The ground inside the sidewalks: lawn or yard paving.
  const float iw = r.W() - 2.0f * sidewalkWidth, id = r.D() - 2.0f * sidewalkWidth;
  // The lawn or yard slab tops out 4 mm above the paving and below the kerb rim. Its colour is
  // drawn only when there is room for it, so changing sidewalkWidth can shift later draws.
  if (iw > 1.0f && id > 1.0f) {
    const bool lawn = (NextRandom() % 3) == 0;
    const Color inner = lawn ? Color(0.30f, 0.42f, 0.22f, 1.0f) : Color(0.47f, 0.45f, 0.42f, 1.0f);
    AddShape(o, Primitive::Box, inner, {iw, 0.02f, id}, {0.0f, kerbHeight - 0.006f, 0.0f}, 0.0f, false);
  }
  ++mCounts.plots;
  if (buildings) MakeBuildings(r);
  MakeStreetFurniture(r);
}

void CityGenerator::MakeBuildings(const Rect& plot) {
  const Rect in{plot.x0 + sidewalkWidth, plot.z0 + sidewalkWidth, plot.x1 - sidewalkWidth, plot.z1 - sidewalkWidth};
  // With the default lot width of 13, a plot needs 7.8 m inside its sidewalks in both directions
  // to get buildings.
  if (in.W() < minLotWidth * 0.6f || in.D() < minLotWidth * 0.6f) return;

  // Taller towards the middle of the grid.
  float cx = 0.0f, cz = 0.0f;
  if (!streetsX.empty() && !streetsZ.empty()) {
    cx = 0.5f * (*std::min_element(streetsX.begin(), streetsX.end()) + *std::max_element(streetsX.begin(), streetsX.end()));
    cz = 0.5f * (*std::min_element(streetsZ.begin(), streetsZ.end()) + *std::max_element(streetsZ.begin(), streetsZ.end()));
  }
  const float px = (plot.x0 + plot.x1) * 0.5f, pz = (plot.z0 + plot.z1) * 0.5f;
  const float reach = 160.0f;
  // 1 at the middle of the grid, falling evenly to 0 at 160 m and beyond.
  const float centrality = std::clamp(1.0f - std::hypot(px - cx, pz - cz) / reach, 0.0f, 1.0f);

  // Lots along one side: `a0..a1` along the side, `b0..b1` the depth from the street.
  auto row = [&](bool alongX, float a0, float a1, float b0, float b1) {
    float s = a0;
    while (a1 - s > 0.5f) {
      float w = RandomRange(minLotWidth, maxLotWidth);
      // A rest too short for another lot, under 9.1 m by default, is added to this one, so a lot
      // can exceed maxLotWidth. With 20 m left and a draw of 13, the 7 m over is absorbed and the
      // lot takes all 20. It also trims a draw longer than the rest. Lot widths must be above
      // zero, or the loop would not advance.
      if (a1 - s - w < minLotWidth * 0.7f) w = a1 - s;
      const float e = s + w;
      Rect lot = alongX ? Rect{s, b0, e, b1} : Rect{b0, s, b1, e};
      s = e;
      // The chance is drawn for each lot, but a skipped lot draws no height or building details.
      // Moving a clear area can therefore change the buildings that come after it, not only those
      // under it.
      if (RandomRange(0.0f, 1.0f) < emptyLotChance || !RectClear(lot)) continue;
      // Small gaps between neighbours and a varied setback make separate houses read.
      const float gap = 0.25f;
      lot.x0 += gap;
      lot.x1 -= gap;
      lot.z0 += gap;
      lot.z1 -= gap;
      // Squaring keeps the tall buildings near the middle. With heights of 8 to 42, the base is 42
      // at the centre, about 20 halfway out and 13 at the rim.
      const float base = minHeight + (maxHeight - minHeight) * (0.15f + 0.85f * centrality * centrality);
      // The clamp needs minHeight to be no greater than maxHeight.
      const float height = std::clamp(base * RandomRange(0.45f, 1.1f), minHeight, maxHeight);
      MakeBuilding(lot, height);
    }
  };

  // Up to 28.6 m with the default depth of 22, two rows would leave no useful courtyard, so one
  // row runs along the longer side.
  const float shortSide = std::min(in.W(), in.D());
  if (shortSide <= maxBuildingDepth * 1.3f) {
    // A narrow plot: one row of buildings through its full depth.
    if (in.W() >= in.D()) row(true, in.x0, in.x1, in.z0, in.z1);
    else row(false, in.z0, in.z1, in.x0, in.x1);
    return;
  }
  // A perimeter block round a courtyard.
  const float dz = std::min(maxBuildingDepth, in.D() * 0.5f);
  const float dx = std::min(maxBuildingDepth, in.W() * 0.5f);
  row(true, in.x0, in.x1, in.z0, in.z0 + dz);
  row(true, in.x0, in.x1, in.z1 - dz, in.z1);
  // The side rows fill only what the front and back rows leave. An inner area 60 m square has rows
  // 22 m deep and 16 m left between them, enough for side rows; one of 50 m leaves 6 m, below the
  // 9.1 m limit, and gets none.
  if (in.D() - 2.0f * dz > minLotWidth * 0.7f) {
    row(false, in.z0 + dz, in.z1 - dz, in.x0, in.x0 + dx);
    row(false, in.z0 + dz, in.z1 - dz, in.x1 - dx, in.x1);
  }
}

void CityGenerator::MakeBuilding(const Rect& f, float height) {
  SceneObject& o = GetWorld().CreateObject("Building", mBuildings);
  o.GetTransform().SetLocalPosition({(f.x0 + f.x1) * 0.5f, 0.0f, (f.z0 + f.z1) * 0.5f});
  const Vec3 size(f.W(), height, f.D());
  const Vec3 mid(0.0f, height * 0.5f, 0.0f);
  AddBoxCollider(o, size, mid);
  AddNavBox(o, "NotWalkable", size, mid);
  const Color facade = kFacades[NextRandom() % kFacades.size()] * RandomRange(0.9f, 1.05f);
  AddShape(o, Primitive::Box, Color(glm::vec3(facade), 1.0f), size, mid);

  // Ground floor: a shop front or a plain plinth.
  const bool shop = (NextRandom() % 2) == 0;
  // The shop boxes are slightly larger than the walls, so they stand proud and wrap all four sides
  // instead of flickering in the same plane. Glass runs from 0.45 to 2.65 m, the sign band from
  // 2.8 to 3.5 m.
  if (shop) {
    const Color front = kShopfronts[NextRandom() % kShopfronts.size()];
    AddShape(o, Primitive::Box, front, {f.W() + 0.12f, 0.7f, f.D() + 0.12f}, {0.0f, 3.15f, 0.0f}, 0.25f);
    AddShape(o, Primitive::Box, kGlass * 1.2f, {f.W() + 0.06f, 2.2f, f.D() + 0.06f}, {0.0f, 1.55f, 0.0f}, 0.08f);
  } else {
    AddShape(o, Primitive::Box, facade * 0.7f, {f.W() + 0.08f, 0.9f, f.D() + 0.08f}, {0.0f, 0.45f, 0.0f});
  }
  // Window bands, one per storey above the ground floor.
  const float storey = std::max(2.5f, floorHeight);
  const bool tall = (NextRandom() % 3) == 0;  // some have taller glazing
  const float glazing = tall ? storey * 0.62f : storey * 0.42f;
  // Bands are centred in their storeys, starting with the second, and must end 0.8 m below the
  // roof. An 8 m building with 3.2 m storeys and low glazing gets one band, at 4.8 m; the next, at
  // 8 m, would be too high.
  for (float y = storey + storey * 0.5f; y + glazing * 0.5f < height - 0.8f; y += storey) {
    AddShape(o, Primitive::Box, kGlass, {f.W() + 0.06f, glazing, f.D() + 0.06f}, {0.0f, y, 0.0f}, 0.04f);
  }
  // Roof edge and a rooftop structure.
  AddShape(o, Primitive::Box, facade * 0.78f, {f.W() + 0.35f, 0.45f, f.D() + 0.35f}, {0.0f, height + 0.1f, 0.0f});
  // The offset is at most a quarter of the width and the box no wider than about a third, so it
  // stays on the roof. The size check keeps the 2.5 m minimum from overhanging small ones.
  if ((NextRandom() % 2) == 0 && f.W() > 6.0f && f.D() > 6.0f) {
    const Vec3 box(RandomRange(2.5f, f.W() * 0.35f), RandomRange(1.8f, 3.2f), RandomRange(2.5f, f.D() * 0.35f));
    const Vec3 at(RandomRange(-f.W() * 0.25f, f.W() * 0.25f), height + box.y * 0.5f, RandomRange(-f.D() * 0.25f, f.D() * 0.25f));
    AddShape(o, Primitive::Box, Color(0.5f, 0.5f, 0.5f, 1.0f), box, at);
  }
  ++mCounts.buildings;
}

void CityGenerator::MakeStreetFurniture(const Rect& plot) {
  // A spacing of zero turns off the props and trees too, not only the lamps.
  if (lampSpacing <= 0.0f) return;
  const float inset = 0.65f;
  const float corner = 5.0f;
  // Each edge: start point, direction along it, and the yaw that faces the road.
  struct Edge {
    Vec3 a;
    Vec3 dir;
    float length;
    float yaw;
  };
  const float y = kerbHeight;
  const std::array<Edge, 4> edges{{
      {{plot.x0, y, plot.z0 + inset}, {1, 0, 0}, plot.W(), 180.0f},   // south edge, road to -Z
      {{plot.x0, y, plot.z1 - inset}, {1, 0, 0}, plot.W(), 0.0f},     // north edge, road to +Z
      {{plot.x0 + inset, y, plot.z0}, {0, 0, 1}, plot.D(), 270.0f},   // west edge, road to -X
      {{plot.x1 - inset, y, plot.z0}, {0, 0, 1}, plot.D(), 90.0f},    // east edge, road to +X
  }};
  for (const Edge& e : edges) {
    StreetProps::PlaceAlongEdge(*this, *mFurniture, e.a, e.dir, e.length, e.yaw, lampSpacing);
    // Edges under 12 m get no lamps or trees, but their props have already been placed.
    if (e.length < 2.0f * corner + 2.0f) continue;
    // Rounds down, then stretches the step to fill the edge evenly, with each lamp in the middle
    // of its step. A 90 m edge has 80 m between the corner zones: three lamps about 26.7 m apart,
    // at roughly 18.3, 45 and 71.7 m.
    const int lamps = std::max(1, int((e.length - 2.0f * corner) / lampSpacing));
    const float step = (e.length - 2.0f * corner) / float(lamps);
    for (int i = 0; i < lamps; ++i) {
      const float s = corner + step * (float(i) + 0.5f);
      const Vec3 at = e.a + e.dir * s;
      if (!IsClear(at.x, at.z, 1.0f)) MakeLamp(at, e.yaw);
      // Also keeps the division below from meeting a zero spacing.
      if (treeSpacing <= 0.0f) continue;
      // Trees between the lamps.
      const int trees = std::max(0, int(step / treeSpacing) - 1);
      for (int k = 1; k <= trees; ++k) {
        const float ts = s + step * float(k) / float(trees + 1) - step * 0.5f;
        if (ts < corner || ts > e.length - corner) continue;
        const Vec3 tp = e.a + e.dir * ts;
        if (!IsClear(tp.x, tp.z, 1.5f)) MakeTree(tp);
      }
    }
  }
}

void CityGenerator::MakeLamp(Vec3 at, float yawDegrees) {
  SceneObject& o = GetWorld().CreateObject("Lamp", mFurniture);
  o.GetTransform().SetLocalPosition(at);
  // The arm and light are built towards local +Z, so the yaw is what swings them out over the
  // road.
  o.GetTransform().SetLocalEulerAngles({0.0f, yawDegrees, 0.0f});
  AddPostCollider(o, 0.13f, 6.5f);
  AddNavBox(o, "NotWalkable", {0.3f, 2.0f, 0.3f}, {0.0f, 1.0f, 0.0f});
  AddShape(o, Primitive::Cylinder, kLampPole, {0.18f, 6.6f, 0.18f}, {0.0f, 3.3f, 0.0f});
  AddShape(o, Primitive::Box, kLampPole, {0.1f, 0.1f, 1.7f}, {0.0f, 6.5f, 0.8f});
  AddShape(o, Primitive::Box, kLampLight, {0.36f, 0.14f, 0.65f}, {0.0f, 6.4f, 1.55f}, 1.0f, false);
  ++mCounts.lamps;
}

void CityGenerator::MakeTree(Vec3 at) {
  SceneObject& o = GetWorld().CreateObject("Tree", mFurniture);
  o.GetTransform().SetLocalPosition(at);
  // The scale changes only the look; the collider and navigation box keep one size for all trees.
  const float s = RandomRange(0.8f, 1.25f);
  AddPostCollider(o, 0.18f, 3.0f);
  AddNavBox(o, "NotWalkable", {0.4f, 2.0f, 0.4f}, {0.0f, 1.0f, 0.0f});
  AddShape(o, Primitive::Cylinder, kTrunk, {0.3f, 3.2f * s, 0.3f}, {0.0f, 1.6f * s, 0.0f});
  const Color leaves(RandomRange(0.18f, 0.3f), RandomRange(0.36f, 0.5f), RandomRange(0.14f, 0.22f), 1.0f);
  // The crown's underside is at 2.8 times the scale and the trunk's top at 3.2 times, so they
  // overlap at any size. The crown has no collider.
  AddShape(o, Primitive::Sphere, leaves, Vec3(3.0f, 3.2f, 3.0f) * s, {0.0f, 4.4f * s, 0.0f});
  ++mCounts.trees;
}
