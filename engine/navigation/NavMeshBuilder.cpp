/*
 * Turns world-space triangles and carve prisms into Detour tile data, one square tile of a grid at
 * a time. BuildTiles checks the input, derives one Recast configuration shared by all tiles and
 * sorts the geometry into a job per tile. Worker threads then take jobs by an atomic counter and
 * run BuildTile on each, writing only to the slots of that job's index, so the results need no
 * lock. Once the workers have been joined, the slots are gathered in grid order, or freed if a
 * tile failed. HashInputs reduces the same inputs to a key and has to keep up with whatever
 * influences the tiles.
 */
#include "engine/navigation/NavMeshBuilder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <DetourAlloc.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include "engine/core/Log.h"
#include "engine/navigation/NavAreas.h"

namespace cc::navbuild {

namespace {

// Bumped whenever the build changes in a way that makes old cache files wrong.
constexpr uint64_t kBuildVersion = 3;

// Xor-then-multiply hash over bytes. The state runs on from call to call with no separator, so the
// order of calls matters and variable-length data needs its length hashed too.
struct Hasher {
  uint64_t h = 1469598103934665603ull;
  void Bytes(const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) {
      h ^= p[i];
      h *= 1099511628211ull;
    }
  }
  // Hashes the object's raw bytes, so it suits only types without padding; here it gets floats and
  // 64-bit integers.
  template <class T>
  void Value(const T& v) { Bytes(&v, sizeof v); }
};

struct Bounds {
  float min[3] = {0, 0, 0};
  float max[3] = {0, 0, 0};
};

// Covers every vertex, even one no triangle uses, but not the carves. Without vertices the box is
// all zeros.
Bounds GeometryBounds(const Geometry& g) {
  Bounds b;
  const int nv = int(g.vertices.size() / 3);
  if (nv > 0) rcCalcBounds(g.vertices.data(), nv, b.min, b.max);
  return b;
}

// Grid position and input of one tile; `y` counts tiles along world Z, as Detour names it.
struct TileJob {
  int x = 0, y = 0;
  std::vector<int> triangles;  // indices of input triangles touching the tile (with its border)
  std::vector<int> carves;     // indices of carves touching it
};

// Frees Recast's intermediate data on every path out of a tile build.
struct TileScratch {
  rcHeightfield* solid = nullptr;
  rcCompactHeightfield* chf = nullptr;
  rcContourSet* cset = nullptr;
  rcPolyMesh* pmesh = nullptr;
  rcPolyMeshDetail* dmesh = nullptr;
  // Recast's free functions accept null, so a build that stops early needs no special handling.
  ~TileScratch() {
    rcFreeHeightField(solid);
    rcFreeCompactHeightfield(chf);
    rcFreeContourSet(cset);
    rcFreePolyMesh(pmesh);
    rcFreePolyMeshDetail(dmesh);
  }
};

// Builds one tile; null data when the tile has no walkable polygons.
bool BuildTile(rcContext& ctx, const Geometry& g, const rcConfig& base, const Bounds& world, const TileJob& job,
               Tile& out, std::string& error) {
  rcConfig cfg = base;
  const float tileWorld = float(cfg.tileSize) * cfg.cs;
  // The box is the tile plus the border on each side. With 64 cells of 0.25 m and a border of 5
  // cells, tile 1 runs from 14.75 to 33.25 m past the world minimum: 18.5 m, which is exactly the
  // 74 cells of cfg.width.
  cfg.bmin[0] = world.min[0] + float(job.x) * tileWorld - float(cfg.borderSize) * cfg.cs;
  cfg.bmin[1] = world.min[1];
  cfg.bmin[2] = world.min[2] + float(job.y) * tileWorld - float(cfg.borderSize) * cfg.cs;
  cfg.bmax[0] = world.min[0] + float(job.x + 1) * tileWorld + float(cfg.borderSize) * cfg.cs;
  cfg.bmax[1] = world.max[1];
  cfg.bmax[2] = world.min[2] + float(job.y + 1) * tileWorld + float(cfg.borderSize) * cfg.cs;

  std::vector<int> tris;
  std::vector<unsigned char> areas;
  tris.reserve(job.triangles.size() * 3);
  areas.reserve(job.triangles.size());
  for (int t : job.triangles) {
    // The indices still refer to the full vertex array, which is passed whole; only triangles and
    // areas are narrowed to this tile, and the two lists must stay parallel.
    tris.insert(tris.end(), {g.triangles[3 * t], g.triangles[3 * t + 1], g.triangles[3 * t + 2]});
    areas.push_back(g.areas[t]);
  }
  const int nv = int(g.vertices.size() / 3);
  const int nt = int(areas.size());

  TileScratch s;
  s.solid = rcAllocHeightfield();
  if (!s.solid || !rcCreateHeightfield(&ctx, *s.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
    error = "out of memory for a heightfield";
    return false;
  }
  if (!rcRasterizeTriangles(&ctx, g.vertices.data(), nv, tris.data(), areas.data(), nt, *s.solid, cfg.walkableClimb)) {
    error = "could not rasterise the triangles";
    return false;
  }
  // These filters edit the spans' areas in the solid heightfield, so they must run before the
  // compact one is built from it. The first can make low obstacles walkable; the next two can
  // still reject those spans for a ledge or too little headroom.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *s.solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *s.solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *s.solid);

  s.chf = rcAllocCompactHeightfield();
  if (!s.chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *s.solid, *s.chf)) {
    error = "could not build a compact heightfield";
    return false;
  }
  rcFreeHeightField(s.solid);
  // Freed early to keep peak memory down while several tiles build at once; the null stops
  // TileScratch from freeing it again.
  s.solid = nullptr;
  // No walkable span is a valid outcome: success with `out.data` still null, which BuildTiles
  // leaves out.
  if (s.chf->spanCount == 0) return true;
  // Cut obstacles out before eroding, so the agent radius is kept from them too.
  for (int c : job.carves) {
    const Carve& k = g.carves[size_t(c)];
    rcMarkConvexPolyArea(&ctx, k.corners, 3, k.minY, k.maxY, RC_NULL_AREA, *s.chf);
  }
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *s.chf)) {
    error = "could not erode the walkable area";
    return false;
  }
  // Regions grow from the distance field, so it comes first. Passing the border size keeps the
  // border cells out of the polygons: they only let erosion see what lies beyond the tile's edge.
  if (!rcBuildDistanceField(&ctx, *s.chf) ||
      !rcBuildRegions(&ctx, *s.chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) {
    error = "could not build regions";
    return false;
  }
  s.cset = rcAllocContourSet();
  if (!s.cset || !rcBuildContours(&ctx, *s.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *s.cset)) {
    error = "could not build contours";
    return false;
  }
  if (s.cset->nconts == 0) return true;
  s.pmesh = rcAllocPolyMesh();
  if (!s.pmesh || !rcBuildPolyMesh(&ctx, *s.cset, cfg.maxVertsPerPoly, *s.pmesh)) {
    error = "could not build polygons";
    return false;
  }
  s.dmesh = rcAllocPolyMeshDetail();
  if (!s.dmesh || !rcBuildPolyMeshDetail(&ctx, *s.pmesh, *s.chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *s.dmesh)) {
    error = "could not build the height detail";
    return false;
  }
  if (s.pmesh->npolys == 0) return true;
  // Detour stores vertex indices in 16 bits and would refuse this tile anyway; checking here gives
  // a more useful message.
  if (s.pmesh->nverts >= 0xffff) {
    error = "too many vertices in one tile; use smaller tiles";
    return false;
  }
  // Converts raster areas to navigation areas and gives each polygon its mask bit: raster 1
  // becomes area 0 with flag 1, raster 2 becomes area 1 with flag 2. An area outside the known
  // range falls back to 0, so no polygon is left with empty flags.
  for (int i = 0; i < s.pmesh->npolys; ++i) {
    const int area = AreaOfRaster(s.pmesh->areas[i]);
    const bool known = area >= 0 && area < NavAreas::Count;
    s.pmesh->areas[i] = static_cast<unsigned char>(known ? area : 0);
    s.pmesh->flags[i] = PolyFlags(known ? area : 0);
  }

  dtNavMeshCreateParams p;
  // Zeroing also leaves the off-mesh connection fields at none.
  std::memset(&p, 0, sizeof p);
  p.verts = s.pmesh->verts;
  p.vertCount = s.pmesh->nverts;
  p.polys = s.pmesh->polys;
  p.polyAreas = s.pmesh->areas;
  p.polyFlags = s.pmesh->flags;
  p.polyCount = s.pmesh->npolys;
  p.nvp = s.pmesh->nvp;
  p.detailMeshes = s.dmesh->meshes;
  p.detailVerts = s.dmesh->verts;
  p.detailVertsCount = s.dmesh->nverts;
  p.detailTris = s.dmesh->tris;
  p.detailTriCount = s.dmesh->ntris;
  // Converts whole cells back to metres, so these are the rounded sizes the tile was built with,
  // not the raw settings.
  p.walkableHeight = float(cfg.walkableHeight) * cfg.ch;
  p.walkableRadius = float(cfg.walkableRadius) * cfg.cs;
  p.walkableClimb = float(cfg.walkableClimb) * cfg.ch;
  p.tileX = job.x;
  p.tileY = job.y;
  p.tileLayer = 0;
  rcVcopy(p.bmin, s.pmesh->bmin);
  rcVcopy(p.bmax, s.pmesh->bmax);
  p.cs = cfg.cs;
  p.ch = cfg.ch;
  p.buildBvTree = true;
  out.x = job.x;
  out.y = job.y;
  // Detour allocates the data; it belongs to the caller from here on and must be released with
  // dtFree.
  if (!dtCreateNavMeshData(&p, &out.data, &out.size)) {
    error = "could not create tile data";
    return false;
  }
  return true;
}

// Smallest power of two not below `v`: 5 gives 8, 8 stays 8.
int NextPow2(int v) {
  int p = 1;
  while (p < v) p <<= 1;
  return p;
}

// Rounds down, so 9 gives 3; exact for the powers of two it is given here.
int Log2(int v) {
  int r = 0;
  while ((1 << (r + 1)) <= v) ++r;
  return r;
}

}  // namespace

uint64_t HashInputs(const Geometry& g, const NavMeshBuildSettings& s) {
  Hasher h;
  h.Value(kBuildVersion);
  // A new setting that affects the tiles must be added here, or an old key would still match. The
  // thread count is left out because it does not change the tiles.
  for (float f : {s.cellSize, s.cellHeight, s.agentRadius, s.agentHeight, s.agentMaxClimb, s.agentMaxSlope, s.tileSize,
                  s.regionMinSize, s.regionMergeSize, s.edgeMaxLength, s.edgeMaxError, s.detailSampleDistance,
                  s.detailSampleMaxError})
    h.Value(f);
  // Lengths go in before the arrays, so values cannot shift from one array to the next and give
  // the same bytes. The areas need none, having one entry per triangle.
  h.Value(uint64_t(g.vertices.size()));
  h.Bytes(g.vertices.data(), g.vertices.size() * sizeof(float));
  h.Value(uint64_t(g.triangles.size()));
  h.Bytes(g.triangles.data(), g.triangles.size() * sizeof(int));
  h.Bytes(g.areas.data(), g.areas.size());
  for (const Carve& c : g.carves) {
    h.Bytes(c.corners, sizeof c.corners);
    h.Value(c.minY);
    h.Value(c.maxY);
  }
  return h.h;
}

bool BuildTiles(const Geometry& g, const NavMeshBuildSettings& s, dtNavMeshParams& params, std::vector<Tile>& tiles,
                std::string& error) {
  tiles.clear();
  if (g.Empty()) {
    error = "no navmesh sources";
    return false;
  }
  // Written as negated comparisons so that NaN is rejected as well.
  if (!(s.cellSize > 0.0f) || !(s.cellHeight > 0.0f) || !(s.tileSize > 0.0f) || !(s.agentHeight > 0.0f)) {
    error = "cell size, cell height, tile size and agent height must be positive";
    return false;
  }
  // For the height shift below, take a cell height of 0.2 and a lowest vertex at 0: the minimum
  // becomes -0.1998, the ground lies 0.999 cells above it, and rounding up to one cell puts it at
  // 0.0002.
  Bounds world = GeometryBounds(g);
  // Recast rounds a surface up to the next voxel boundary. Lay the boundaries just above whole
  // multiples of the cell height, so level surfaces at such heights (ground at 0) stay exact.
  world.min[1] = (std::floor(world.min[1] / s.cellHeight) - 1.0f) * s.cellHeight + 0.001f * s.cellHeight;

  rcConfig cfg;
  std::memset(&cfg, 0, sizeof cfg);
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentMaxSlope;
  // Rounded to the cautious side: height and radius up, climb down. With cells of 0.25 m, a height
  // of 1.8 becomes 8 cells, a climb of 0.4 becomes 1 and a radius of 0.4 becomes 2.
  cfg.walkableHeight = int(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = int(std::floor(s.agentMaxClimb / cfg.ch));
  cfg.walkableRadius = int(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = int(s.edgeMaxLength / cfg.cs);
  cfg.maxSimplificationError = s.edgeMaxError;
  // The settings are side lengths in cells and Recast wants cell counts, so 8 becomes 64.
  cfg.minRegionArea = int(s.regionMinSize * s.regionMinSize);
  cfg.mergeRegionArea = int(s.regionMergeSize * s.regionMergeSize);
  cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
  // Tiles are a whole number of cells, at least 8, so the real size can differ from the setting:
  // 10 m at 0.3 m per cell gives 33 cells, or 9.9 m. Later steps use this real size.
  cfg.tileSize = std::max(8, int(std::lround(s.tileSize / cfg.cs)));
  cfg.borderSize = cfg.walkableRadius + 3;
  cfg.width = cfg.tileSize + cfg.borderSize * 2;
  cfg.height = cfg.tileSize + cfg.borderSize * 2;
  cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0.0f : cfg.cs * s.detailSampleDistance;
  cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;

  const float tileWorld = float(cfg.tileSize) * cfg.cs;
  const int tilesX = std::max(1, int(std::ceil((world.max[0] - world.min[0]) / tileWorld)));
  const int tilesZ = std::max(1, int(std::ceil((world.max[2] - world.min[2]) / tileWorld)));
  // Tile and polygon numbers share 22 bits. A grid of 130 tiles rounds up to 256, taking 8 bits
  // and leaving 14, or 16384 polygons per tile; at the cap of 14 tile bits, 256 polygons remain.
  const int tileBits = std::min(Log2(NextPow2(tilesX * tilesZ)), 14);
  if (tilesX * tilesZ > (1 << 14)) {
    error = "the area is too large for the tile size; use larger tiles";
    return false;
  }
  std::memset(&params, 0, sizeof params);
  // Must be the same origin BuildTile measures from, since Detour finds a tile by its offset from
  // here.
  rcVcopy(params.orig, world.min);
  params.tileWidth = tileWorld;
  params.tileHeight = tileWorld;
  params.maxTiles = 1 << tileBits;
  params.maxPolys = 1 << (22 - tileBits);

  // Bucket the triangles by the tiles (with borders) their footprint touches.
  std::vector<TileJob> jobs(size_t(tilesX) * size_t(tilesZ));
  for (int z = 0; z < tilesZ; ++z)
    for (int x = 0; x < tilesX; ++x) jobs[size_t(z) * tilesX + x] = TileJob{x, z, {}};
  const float border = float(cfg.borderSize) * cfg.cs;
  const int nt = int(g.triangles.size() / 3);
  const int nc = int(g.carves.size());
  // Triangles and carves share one loop: with 100 triangles, t = 103 is carve 3.
  for (int t = 0; t < nt + nc; ++t) {
    float mn[2] = {1e30f, 1e30f}, mx[2] = {-1e30f, -1e30f};
    for (int k = 0; k < 3; ++k) {
      const float* v = t < nt ? &g.vertices[size_t(g.triangles[3 * t + k]) * 3] : &g.carves[size_t(t - nt)].corners[k * 3];
      mn[0] = std::min(mn[0], v[0]);
      mx[0] = std::max(mx[0], v[0]);
      mn[1] = std::min(mn[1], v[2]);
      mx[1] = std::max(mx[1], v[2]);
    }
    // Widened by the border, so a shape near an edge goes to both neighbours. With 16 m tiles and
    // a 1.25 m border, x from 15 to 15.5 covers tiles 0 and 1. The clamp pulls a shape on the far
    // edge back into the last tile.
    const int x0 = std::clamp(int(std::floor((mn[0] - border - world.min[0]) / tileWorld)), 0, tilesX - 1);
    const int x1 = std::clamp(int(std::floor((mx[0] + border - world.min[0]) / tileWorld)), 0, tilesX - 1);
    const int z0 = std::clamp(int(std::floor((mn[1] - border - world.min[2]) / tileWorld)), 0, tilesZ - 1);
    const int z1 = std::clamp(int(std::floor((mx[1] + border - world.min[2]) / tileWorld)), 0, tilesZ - 1);
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) {
        TileJob& job = jobs[size_t(z) * tilesX + x];
        if (t < nt)
          job.triangles.push_back(t);
        else
          job.carves.push_back(t - nt);
      }
  }
  // Sized before any thread starts and not resized, so references to the slots stay valid.
  std::vector<Tile> built(jobs.size());
  std::vector<std::string> errors(jobs.size());
  std::atomic<size_t> next{0};
  std::atomic<size_t> done{0};
  std::atomic<bool> failed{false};
  const auto start = std::chrono::steady_clock::now();
  auto lastReport = start;
  // Reports progress on long builds so a first start does not look hung (main thread only).
  auto report = [&] {
    const auto now = std::chrono::steady_clock::now();
    if (now - start > std::chrono::seconds(1) && now - lastReport > std::chrono::seconds(1)) {
      lastReport = now;
      LogInfo("navmesh: built " + std::to_string(done.load()) + " of " + std::to_string(jobs.size()) + " tiles");
    }
  };
  auto worker = [&](bool reports) {
    rcContext ctx(false);
    for (;;) {
      const size_t i = next.fetch_add(1);
      if (i >= jobs.size() || failed.load()) return;
      // Tiles without triangles are skipped but still counted as done; otherwise the waiting loop
      // below would not reach its total.
      if (!jobs[i].triangles.empty() && !BuildTile(ctx, g, cfg, world, jobs[i], built[i], errors[i])) failed = true;
      done.fetch_add(1);
      if (reports) report();
    }
  };
  // hardware_concurrency may return 0, hence the minimum of one.
  unsigned threads = s.threads > 0 ? unsigned(s.threads) : std::max(1u, std::thread::hardware_concurrency());
  threads = unsigned(std::min<size_t>(threads, jobs.size()));
  if (threads <= 1) {
    worker(true);
  } else {
    std::vector<std::thread> pool;
    for (unsigned i = 0; i < threads; ++i) pool.emplace_back(worker, false);
    // A failure also ends the wait, because workers then stop taking jobs and the count may stay
    // short. Tiles already in progress finish before the join returns.
    while (done.load() < jobs.size() && !failed.load()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      report();
    }
    for (auto& t : pool) t.join();
#if defined(__GLIBC__)
    // Each worker allocated in a heap of its own; what the tiles' build freed there would stay
    // resident for the rest of the run (the workers are gone), so give those pages back now.
    malloc_trim(0);
#endif
  }
  for (size_t i = 0; i < built.size(); ++i) {
    if (!errors[i].empty() && error.empty()) error = errors[i];
  }
  if (failed) {
    // `tiles` is still empty here, so this is the only place the finished data can be released;
    // dtFree ignores null.
    for (Tile& t : built) dtFree(t.data);
    return false;
  }
  // Copies the pointers, and with them ownership, to the caller; Tile has no destructor, so
  // `built` frees nothing.
  for (Tile& t : built)
    if (t.data) tiles.push_back(t);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (seconds > 1.0)
    LogInfo("navmesh: built " + std::to_string(tiles.size()) + " tiles in " + std::to_string(seconds) + " s");
  if (tiles.empty()) {
    error = "the sources have no walkable surface";
    return false;
  }
  return true;
}

}  // namespace cc::navbuild
