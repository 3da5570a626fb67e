/*
 * Turns the triangles of the scene's sources into a Detour navmesh and walks agents over it with a
 * Detour crowd. A build gathers geometry, hashes it, then takes finished tiles from disk or makes
 * and saves them; CreateRuntime adds the query and crowd on top, and Clear drops mesh, query and
 * crowd together. Each frame, OnPreUpdate runs any pending build, brings agents into line with
 * their objects and settings, steps the crowd and copies the results back to the transforms. An
 * agent's mCrowdIndex ties it to the crowd, with -1 meaning not simulated. The mesh serial and the
 * recorded transform versions tell when a join must be tried again.
 */
#include "engine/navigation/NavigationSystem.h"

#include <algorithm>
#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/navigation/NavAreas.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshBuilder.h"
#include "engine/navigation/NavMeshSource.h"

namespace cc {

namespace {

// SaveCache writes these eight bytes first and LoadCache refuses a file that starts otherwise.
// Change them whenever the file layout changes, or old files would be parsed with the new layout.
// There is no terminating zero, so compare with memcmp, not as a string.
constexpr char kCacheMagic[8] = {'C', 'C', 'N', 'A', 'V', 'M', '0', '1'};
constexpr int kCacheFilesKept = 4;
constexpr float kArriveDistance = 0.05f;  // metres; closer than this to the goal counts as arrived
constexpr float kTurnMinSpeed = 0.1f;     // metres per second; slower motion does not turn the object
// Search boxes (half extents, metres) tried in turn to put a point on the navmesh: the nearest
// polygon in the smallest box that has one, so a point is never moved further than it must be.
constexpr float kPlacementExtents[][3] = {{1.0f, 2.0f, 1.0f}, {4.0f, 4.0f, 4.0f}, {16.0f, 8.0f, 16.0f}, {40.0f, 16.0f, 40.0f}};

// Detour polygon flags are 16 bits wide, so the upper half of the mask is dropped: -1 becomes
// 0xffff, which matches a polygon with any flag set.
unsigned short IncludeFlags(int areaMask) { return static_cast<unsigned short>(areaMask & 0xffff); }

// A polygon passes when it shares at least one flag with the mask; nothing is excluded separately.
// A mask of 0 therefore matches no polygon, and searches with it find nothing.
dtQueryFilter MakeFilter(int areaMask) {
  dtQueryFilter f;
  f.setIncludeFlags(IncludeFlags(areaMask));
  f.setExcludeFlags(0);
  return f;
}

Vec3 ToVec(const float* p) { return Vec3(p[0], p[1], p[2]); }

// The hash is padded to 16 hex digits, so 0x1a gives "navmesh-000000000000001a.bin". SaveCache
// recognises old cache files by this prefix and extension; keep the two in step.
std::string CacheFileName(uint64_t hash) {
  char name[64];
  std::snprintf(name, sizeof name, "navmesh-%016" PRIx64 ".bin", hash);
  return name;
}

// Compares the upward part of the unit normal with the cosine of the slope limit. For (0,0,0),
// (0,0,1), (1,0,1) the normal is (0,1,0), giving 1, which passes a 45 degree limit of about 0.707.
// The reversed winding gives -1 and fails, and so does a triangle without area, whose length of 0
// is tested before the division.
bool IsWalkableSlope(const float* a, const float* b, const float* c, float cosSlope) {
  float e0[3], e1[3], n[3];
  dtVsub(e0, b, a);
  dtVsub(e1, c, a);
  dtVcross(n, e0, e1);
  const float len = dtVlen(n);
  return len > 0.0f && n[1] / len > cosSlope;
}

}  // namespace

struct NavigationSystem::Inputs {
  navbuild::Geometry geometry;
};

NavigationSystem::NavigationSystem(World& world) : mWorld(world) {}

// Agents hold a raw pointer back to this system, so it is cleared in those still registered before
// the object goes away.
NavigationSystem::~NavigationSystem() {
  for (NavMeshAgent* a : mAgents) {
    a->mSystem = nullptr;
    a->mCrowdIndex = -1;
  }
  Clear();
}

void NavigationSystem::SetCacheDirectory(std::string directory) { mCacheDirectory = std::move(directory); }

// ---- build ----

void NavigationSystem::GatherInputs(Inputs& in) const {
  // Fills three lists. `areas` gets exactly one entry per triangle and must stay parallel to
  // `triangles`, while `carves` holds the obstacle footprints. The slope, climb and cell height
  // come from mSettings, not from a parameter.
  navbuild::Geometry& g = in.geometry;
  const float cosSlope = std::cos(mSettings.agentMaxSlope * kDeg2Rad);
  mWorld.ForEachObject([&](SceneObject& o) {
    if (!o.ActiveInHierarchy()) return;
    for (NavMeshSource* src : o.GetComponents<NavMeshSource>()) {
      if (!src->Enabled()) continue;
      const bool obstacle = src->area == "NotWalkable";
      const int area = NavAreas::FromName(src->area);
      // An obstacle's area number is never used, so only the other sources need a name that maps
      // to a number.
      if (!obstacle && area < 0) {
        LogWarning("NavMeshSource on '" + o.Name() + "': unknown area '" + src->area +
                   "' (use Walkable, Road or NotWalkable); ignored");
        continue;
      }
      // Vertices and triangles of all sources share flat arrays with three values per entry. These
      // marks limit the loops below to what this source appends.
      const size_t firstTri = g.triangles.size() / 3;
      const size_t firstVertex = g.vertices.size() / 3;
      std::string error;
      if (!src->AppendWorldTriangles(g.vertices, g.triangles, error)) {
        LogWarning("NavMeshSource on '" + o.Name() + "': " + error + "; ignored");
        continue;
      }
      // The height range covers the whole source, not one triangle, so every carve of an obstacle
      // spans its full height. For other sources the loop does not run and the values stay unused.
      float minY = 1e30f, maxY = -1e30f;
      for (size_t v = firstVertex; obstacle && v < g.vertices.size() / 3; ++v) {
        minY = std::min(minY, g.vertices[v * 3 + 1]);
        maxY = std::max(maxY, g.vertices[v * 3 + 1]);
      }
      for (size_t t = firstTri; t < g.triangles.size() / 3; ++t) {
        const float* a = &g.vertices[size_t(g.triangles[3 * t]) * 3];
        const float* b = &g.vertices[size_t(g.triangles[3 * t + 1]) * 3];
        const float* c = &g.vertices[size_t(g.triangles[3 * t + 2]) * 3];
        const bool walkable = !obstacle && IsWalkableSlope(a, b, c, cosSlope);
        // Triangles that are too steep, face down or belong to an obstacle are kept with area 0
        // instead of being left out.
        g.areas.push_back(walkable ? navbuild::RasterArea(area) : 0);
        // The footprint of an obstacle is the union of its faces seen from above; walls add nothing.
        const float cross = (b[0] - a[0]) * (c[2] - a[2]) - (b[2] - a[2]) * (c[0] - a[0]);
        // `cross` is twice the triangle's area projected on the ground. An upright wall gives 0
        // and is skipped, while half of a 1 by 1 metre top gives 1 and becomes a carve.
        if (obstacle && std::abs(cross) > 1e-4f) {
          // With the default climb of 0.4 and cell height of 0.2, an obstacle whose base is at
          // height 0 carves from -0.6 up to its top.
          navbuild::Carve k;
          std::memcpy(k.corners, a, 3 * sizeof(float));
          std::memcpy(k.corners + 3, b, 3 * sizeof(float));
          std::memcpy(k.corners + 6, c, 3 * sizeof(float));
          // From a step below its base (the ground it stands on) to its top.
          k.minY = minY - mSettings.agentMaxClimb - mSettings.cellHeight;
          k.maxY = maxY;
          g.carves.push_back(k);
        }
      }
    }
  });
}

bool NavigationSystem::Build(const NavMeshBuildSettings& settings) {
  // Must come before GatherInputs, which reads the slope and climb limits from mSettings.
  mSettings = settings;
  Inputs in;
  GatherInputs(in);
  return BuildFrom(in, settings);
}

bool NavigationSystem::BuildIfNeeded() {
  Inputs in;
  GatherInputs(in);
  if (in.geometry.Empty()) {
    // Clearing only when there is a mesh keeps the serial unchanged for a scene without sources,
    // so agents are not made to retry joining.
    if (mNavMesh) Clear();
    return false;
  }
  // A failed build leaves no mesh, so the next call gets past this test and tries again even with
  // unchanged inputs.
  if (mNavMesh && navbuild::HashInputs(in.geometry, mSettings) == mHash) return true;
  return BuildFrom(in, mSettings);
}

bool NavigationSystem::BuildFrom(const Inputs& in, const NavMeshBuildSettings& settings) {
  // The old navmesh goes first, so a failed build leaves none rather than the previous one. Clear
  // also zeroes mHash, which is why the hash is stored only after it.
  Clear();
  mLastCached = false;
  const uint64_t hash = navbuild::HashInputs(in.geometry, settings);
  if (LoadCache(hash)) {
    mLastCached = true;
    mHash = hash;
    return CreateRuntime();
  }
  dtNavMeshParams params;
  std::vector<navbuild::Tile> tiles;
  std::string error;
  if (!navbuild::BuildTiles(in.geometry, settings, params, tiles, error)) {
    LogWarning("navmesh not built: " + error);
    return false;
  }
  mNavMesh = dtAllocNavMesh();
  bool ok = mNavMesh && dtStatusSucceed(mNavMesh->init(&params));
  size_t added = 0;
  for (; ok && added < tiles.size(); ++added) {
    // With DT_TILE_FREE_DATA the mesh owns the tile's memory once addTile succeeds and frees it
    // with itself.
    ok = dtStatusSucceed(mNavMesh->addTile(tiles[added].data, tiles[added].size, DT_TILE_FREE_DATA, 0, nullptr));
  }
  if (!ok) {
    // Tiles not handed over are still ours (a failed addTile keeps its data too).
    for (size_t i = added > 0 ? added - 1 : 0; i < tiles.size(); ++i) dtFree(tiles[i].data);
    LogError("navmesh: could not assemble the tiles");
    Clear();
    return false;
  }
  mHash = hash;
  SaveCache(hash);
  return CreateRuntime();
}

void NavigationSystem::Clear() {
  // Order matters: agents must forget their crowd indices before the crowd goes, and the crowd and
  // query point into the mesh, so they are freed before it. The Detour free functions accept null,
  // so Clear also works on a half-made runtime.
  DetachAllAgents();
  dtFreeCrowd(mCrowd);
  mCrowd = nullptr;
  dtFreeNavMeshQuery(mQuery);
  mQuery = nullptr;
  dtFreeNavMesh(mNavMesh);
  mNavMesh = nullptr;
  mHash = 0;
  mFilterMasks.clear();
  // A new serial makes agents whose join failed on the old mesh try again.
  ++mMeshSerial;
}

// Needs mNavMesh to be set. On failure Clear drops the mesh as well, so callers end up with either
// the full runtime or nothing.
bool NavigationSystem::CreateRuntime() {
  mQuery = dtAllocNavMeshQuery();
  mCrowd = dtAllocCrowd();
  if (!mQuery || !mCrowd || !dtStatusSucceed(mQuery->init(mNavMesh, 4096)) ||
      !mCrowd->init(std::max(1, mCrowdSettings.maxAgents), mCrowdSettings.maxAgentRadius, mNavMesh)) {
    LogError("navmesh: out of memory for queries and agents");
    Clear();
    return false;
  }
  // Avoidance presets 1..3 of increasing quality (0 keeps avoidance off).
  dtObstacleAvoidanceParams p = *mCrowd->getObstacleAvoidanceParams(0);
  const unsigned char divs[3] = {5, 5, 7}, rings[3] = {2, 2, 2}, depth[3] = {1, 2, 3};
  // Slot i serves avoidanceQuality i + 1, and ApplyParameters subtracts the one again. `p` is a
  // copy, so overwriting slot 0 in the first round does not disturb the later ones.
  for (int i = 0; i < 3; ++i) {
    p.velBias = 0.5f;
    p.adaptiveDivs = divs[i];
    p.adaptiveRings = rings[i];
    p.adaptiveDepth = depth[i];
    mCrowd->setObstacleAvoidanceParams(i, &p);
  }
  mFilterMasks.clear();
  // Claims slot 0 for the mask of all areas while the list is empty. FilterFor falls back to slot
  // 0 when it runs out of slots, so this has to be the first call after the clear.
  FilterFor(NavAreas::AllAreas);
  ++mMeshSerial;
  return true;
}

int NavigationSystem::TileCount() const {
  if (!mNavMesh) return 0;
  int n = 0;
  // The const pointer selects Detour's public getTile; the overload for a non-const mesh is
  // private and would not compile here.
  const dtNavMesh* mesh = mNavMesh;
  for (int i = 0; i < mesh->getMaxTiles(); ++i) {
    const dtMeshTile* t = mesh->getTile(i);
    // Tile slots may be unused, in which case the tile has no header.
    if (t && t->header && t->header->polyCount > 0) ++n;
  }
  return n;
}

// ---- cache ----

bool NavigationSystem::LoadCache(uint64_t hash) {
  // On true, mNavMesh holds the loaded mesh; on false it is still null and BuildFrom goes on to
  // build. The caller must have cleared the old mesh before.
  if (mCacheDirectory.empty()) return false;
  const std::filesystem::path path = std::filesystem::path(mCacheDirectory) / CacheFileName(hash);
  // Opened at the end so that tellg gives the file's length.
  std::ifstream f(path, std::ios::binary | std::ios::ate);
  if (!f) return false;
  // Read whole in one call (a character-by-character copy cost more than adding the tiles).
  const std::streamoff length = f.tellg();
  if (length <= 0) return false;
  std::vector<char> bytes(static_cast<size_t>(length));
  f.seekg(0);
  if (!f.read(bytes.data(), std::streamsize(bytes.size()))) return false;
  size_t at = 0;
  // Copies the next n bytes and advances, or returns false without moving when fewer are left, so
  // a truncated file fails here instead of being read past its end.
  auto read = [&](void* out, size_t n) {
    if (bytes.size() - at < n) return false;
    std::memcpy(out, bytes.data() + at, n);
    at += n;
    return true;
  };
  char magic[8];
  uint64_t storedHash = 0;
  dtNavMeshParams params;
  int32_t tileCount = 0;
  // The header is the magic, the hash, the raw dtNavMeshParams and the tile count, in the order
  // SaveCache writes them. The hash is checked inside the file as well, so a file under the wrong
  // name is refused.
  if (!read(magic, 8) || std::memcmp(magic, kCacheMagic, 8) != 0 || !read(&storedHash, 8) || storedHash != hash ||
      !read(&params, sizeof params) || !read(&tileCount, 4) || tileCount <= 0) {
    LogWarning("navmesh cache " + path.string() + " is unreadable; rebuilding");
    return false;
  }
  mNavMesh = dtAllocNavMesh();
  bool ok = mNavMesh && dtStatusSucceed(mNavMesh->init(&params));
  for (int i = 0; ok && i < tileCount; ++i) {
    int32_t size = 0;
    // The size is compared with the bytes left before anything is allocated, so a damaged length
    // cannot ask for a huge block.
    ok = read(&size, 4) && size > 0 && size_t(size) <= bytes.size() - at;
    if (!ok) break;
    auto* data = static_cast<unsigned char*>(dtAlloc(size_t(size), DT_ALLOC_PERM));
    ok = data && read(data, size_t(size));
    ok = ok && dtStatusSucceed(mNavMesh->addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr));
    // A tile that could not be read or added still belongs to this function. Those added earlier
    // belong to the mesh and are freed with it below.
    if (!ok) dtFree(data);
  }
  if (!ok) {
    LogWarning("navmesh cache " + path.string() + " is damaged; rebuilding");
    dtFreeNavMesh(mNavMesh);
    mNavMesh = nullptr;
    return false;
  }
  return true;
}

void NavigationSystem::SaveCache(uint64_t hash) const {
  if (mCacheDirectory.empty() || !mNavMesh) return;
  namespace fs = std::filesystem;
  // The error-code overloads report failure without throwing. A directory that could not be made
  // shows up below, when the stream fails.
  std::error_code ec;
  const fs::path dir(mCacheDirectory);
  fs::create_directories(dir, ec);
  const fs::path path = dir / CacheFileName(hash);
  // The data goes to a temporary name and is renamed once written, so an interrupted save does not
  // leave a partial file under the name LoadCache opens.
  const fs::path tmp = dir / (CacheFileName(hash) + ".tmp");
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    const dtNavMesh* mesh = mNavMesh;
    // The count precedes the tiles in the file, so it takes a pass of its own. Its test must
    // select the same tiles as the writing loop, or LoadCache would read too many or too few.
    int32_t tileCount = 0;
    for (int i = 0; i < mesh->getMaxTiles(); ++i) {
      const dtMeshTile* t = mesh->getTile(i);
      if (t && t->header && t->dataSize > 0) ++tileCount;
    }
    f.write(kCacheMagic, 8);
    f.write(reinterpret_cast<const char*>(&hash), 8);
    f.write(reinterpret_cast<const char*>(mesh->getParams()), sizeof(dtNavMeshParams));
    f.write(reinterpret_cast<const char*>(&tileCount), 4);
    for (int i = 0; i < mesh->getMaxTiles(); ++i) {
      const dtMeshTile* t = mesh->getTile(i);
      if (!t || !t->header || t->dataSize <= 0) continue;
      const int32_t size = t->dataSize;
      f.write(reinterpret_cast<const char*>(&size), 4);
      f.write(reinterpret_cast<const char*>(t->data), size);
    }
    // A stream stays failed after its first error, so one check covers the opening and the writes
    // above.
    if (!f) {
      LogWarning("navmesh cache could not be written to " + tmp.string());
      f.close();
      fs::remove(tmp, ec);
      return;
    }
  }
  fs::rename(tmp, path, ec);
  if (ec) {
    LogWarning("navmesh cache could not be written to " + path.string() + ": " + ec.message());
    fs::remove(tmp, ec);
    return;
  }
  // Keep only the newest few meshes (one per scene with sources, plus recent edits).
  std::vector<std::pair<fs::file_time_type, fs::path>> files;
  // "Newest" goes by write time; loading a file does not refresh it. A leftover temporary file
  // ends in ".tmp" and is not matched.
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("navmesh-", 0) == 0 && e.path().extension() == ".bin") files.emplace_back(e.last_write_time(ec), e.path());
  }
  if (int(files.size()) > kCacheFilesKept) {
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // With six files, the entries at 4 and 5 are the oldest and go. The file just written is
    // spared even if equal timestamps sort it that far back.
    for (size_t i = kCacheFilesKept; i < files.size(); ++i)
      if (files[i].second != path) fs::remove(files[i].second, ec);
  }
}

// ---- queries ----

bool NavigationSystem::FindNearest(const Vec3& point, int areaMask, Vec3& nearest, unsigned int& polyRef) const {
  // Without a query there is no navmesh, and the outputs are left untouched, as they are when no
  // box finds a polygon. A point 3 metres beside the mesh misses the first box, which reaches 1
  // metre sideways, and is placed by the second.
  if (!mQuery) return false;
  const dtQueryFilter filter = MakeFilter(areaMask);
  for (const auto& ext : kPlacementExtents) {
    dtPolyRef ref = 0;
    float out[3];
    // Detour reports success with a reference of 0 when the box holds no matching polygon, so the
    // status alone is not enough.
    if (dtStatusSucceed(mQuery->findNearestPoly(&point.x, ext, &filter, &ref, out)) && ref) {
      nearest = ToVec(out);
      polyRef = ref;
      return true;
    }
  }
  return false;
}

bool NavigationSystem::SamplePosition(const Vec3& point, float maxDistance, int areaMask, NavMeshHit& out) const {
  out = NavMeshHit{};
  // Written as a negation so that NaN is rejected along with negative distances.
  if (!mQuery || !(maxDistance >= 0.0f)) return false;
  const dtQueryFilter filter = MakeFilter(areaMask);
  const float ext[3] = {maxDistance, maxDistance, maxDistance};
  dtPolyRef ref = 0;
  float p[3];
  if (dtStatusFailed(mQuery->findNearestPoly(&point.x, ext, &filter, &ref, p)) || !ref) return false;
  const float d = Distance(point, ToVec(p));
  // The search volume is a box, whose corners lie beyond the radius. With maxDistance 1, a point
  // offset by (0.9, 0, 0.9) is inside the box but about 1.27 away.
  if (d > maxDistance) return false;
  unsigned char area = 0;
  mNavMesh->getPolyArea(ref, &area);
  out.position = ToVec(p);
  out.distance = d;
  out.area = area;
  out.hit = true;
  return true;
}

bool NavigationSystem::CalculatePath(const Vec3& from, const Vec3& to, int areaMask, NavMeshPath& out) const {
  out = NavMeshPath{};
  Vec3 start, end;
  unsigned int startRef = 0, endRef = 0;
  if (!FindNearest(from, areaMask, start, startRef) || !FindNearest(to, areaMask, end, endRef)) return false;
  const dtQueryFilter filter = MakeFilter(areaMask);
  constexpr int kMaxPolys = 2048;
  std::vector<dtPolyRef> polys(kMaxPolys);
  int npolys = 0;
  // When the goal cannot be reached, Detour still succeeds with a path to the polygon closest to
  // it and sets the partial flag.
  const dtStatus status = mQuery->findPath(startRef, endRef, &start.x, &end.x, &filter, polys.data(), &npolys, kMaxPolys);
  if (dtStatusFailed(status) || npolys == 0) return false;
  Vec3 goal = end;
  // For a path that stops short, the goal is moved onto the last polygon reached, so the corners
  // stay within the corridor.
  if (polys[size_t(npolys) - 1] != endRef) mQuery->closestPointOnPoly(polys[size_t(npolys) - 1], &end.x, &goal.x, nullptr);
  std::vector<float> corners(size_t(kMaxPolys) * 3);
  int ncorners = 0;
  mQuery->findStraightPath(&start.x, &goal.x, polys.data(), npolys, corners.data(), nullptr, nullptr, &ncorners, kMaxPolys);
  for (int i = 0; i < ncorners; ++i) out.corners.push_back(ToVec(&corners[size_t(i) * 3]));
  // Complete needs both: the last polygon is the goal's, and the search was not marked partial.
  out.complete = polys[size_t(npolys) - 1] == endRef && !dtStatusDetail(status, DT_PARTIAL_RESULT);
  return !out.corners.empty();
}

bool NavigationSystem::Raycast(const Vec3& from, const Vec3& to, int areaMask, NavMeshHit& out) const {
  out = NavMeshHit{};
  Vec3 start;
  unsigned int startRef = 0;
  if (!FindNearest(from, areaMask, start, startRef)) return false;
  const dtQueryFilter filter = MakeFilter(areaMask);
  float t = 0.0f, normal[3];
  dtPolyRef path[256];
  int npath = 0;
  if (dtStatusFailed(mQuery->raycast(startRef, &start.x, &to.x, &filter, &t, normal, path, &npath, 256))) return false;
  const Vec3 end = to;
  // `t` is the fraction of the way at which a wall was met; Detour returns a huge value when the
  // ray gets through. From (0,0,0) to (10,0,0), a t of 0.25 stops at x = 2.5 with a distance of
  // 2.5.
  out.hit = t <= 1.0f;
  Vec3 p = out.hit ? start + (end - start) * t : end;
  // The ray runs in the plane; put the stop point on the surface of the last polygon.
  if (npath > 0) {
    float h = p.y;
    // The height lookup can fail for a point on the polygon's edge; the height interpolated along
    // the ray is kept then.
    if (dtStatusSucceed(mQuery->getPolyHeight(path[npath - 1], &p.x, &h))) p.y = h;
    unsigned char area = 0;
    mNavMesh->getPolyArea(path[npath - 1], &area);
    out.area = area;
  }
  out.position = p;
  // Measured from the snapped start, not from `from`.
  out.distance = Distance(start, p);
  return true;
}

// ---- agents ----

int NavigationSystem::ActiveAgentCount() const {
  int n = 0;
  for (const NavMeshAgent* a : mAgents) n += a->mCrowdIndex >= 0 ? 1 : 0;
  return n;
}

void NavigationSystem::Register(NavMeshAgent& agent) {
  // Guards against a second entry, which would make the frame loop handle the agent twice. The
  // agent joins the crowd in the next OnPreUpdate that has one.
  if (std::find(mAgents.begin(), mAgents.end(), &agent) == mAgents.end()) mAgents.push_back(&agent);
  agent.mSystem = this;
  agent.mCrowdIndex = -1;
  // Serials count up from 0, so -1 matches none and the first join is not skipped.
  agent.mJoinTriedMesh = -1;
  agent.mVelocity = Vec3(0.0f);
}

void NavigationSystem::Unregister(NavMeshAgent& agent) {
  Leave(agent);
  mAgents.erase(std::remove(mAgents.begin(), mAgents.end(), &agent), mAgents.end());
  agent.mSystem = nullptr;
  agent.mVelocity = Vec3(0.0f);
}

void NavigationSystem::DetachAllAgents() {
  // Does not remove agents from the crowd, since Clear frees it right after. The path state and
  // destination are kept, and JoinAt uses them to resume the walk on the next mesh.
  for (NavMeshAgent* a : mAgents) {
    a->mCrowdIndex = -1;
    a->mJoinTriedMesh = -1;
    a->mVelocity = Vec3(0.0f);
  }
}

void NavigationSystem::Leave(NavMeshAgent& agent) {
  if (agent.mCrowdIndex >= 0 && mCrowd) {
    mCrowd->removeAgent(agent.mCrowdIndex);
    if (mCrowdObserver) mCrowdObserver({CrowdCall::RemoveAgent, agent.mCrowdIndex});
  }
  agent.mCrowdIndex = -1;
}

// Returns the crowd filter slot for a mask and claims a new one for a mask not seen since the mesh
// was made. Masks with the same low 16 bits share a slot. Slots are not given back before the next
// Clear, and their number is fixed by Detour.
int NavigationSystem::FilterFor(int areaMask) {
  const int flags = IncludeFlags(areaMask);
  for (size_t i = 0; i < mFilterMasks.size(); ++i)
    if (mFilterMasks[i] == flags) return int(i);
  if (!mCrowd || mFilterMasks.size() >= size_t(DT_CROWD_MAX_QUERY_FILTER_TYPE)) {
    LogWarning("navigation: too many different area masks; an agent walks on all areas");
    return 0;
  }
  dtQueryFilter* f = mCrowd->getEditableFilter(int(mFilterMasks.size()));
  f->setIncludeFlags(static_cast<unsigned short>(flags));
  f->setExcludeFlags(0);
  if (mCrowdObserver) mCrowdObserver({CrowdCall::SetFilter, int(mFilterMasks.size()), static_cast<unsigned int>(flags)});
  mFilterMasks.push_back(flags);
  return int(mFilterMasks.size()) - 1;
}

void NavigationSystem::ApplyParameters(NavMeshAgent& agent, bool force) {
  // Compares with the values sent last, so an unchanged agent costs no crowd call. JoinAt forces
  // the update because addAgent received only the radius, height and filter.
  if (!force && agent.mAppliedSpeed == agent.speed && agent.mAppliedAcceleration == agent.acceleration &&
      agent.mAppliedRadius == agent.radius && agent.mAppliedHeight == agent.height && agent.mAppliedMask == agent.areaMask)
    return;
  dtCrowdAgentParams p;
  std::memset(&p, 0, sizeof p);
  p.radius = std::max(0.01f, agent.radius);
  p.height = std::max(0.01f, agent.height);
  p.maxAcceleration = std::max(0.0f, agent.acceleration);
  p.maxSpeed = std::max(0.0f, agent.speed);
  // Both ranges grow with the agent: a radius of 0.5 looks 6 metres around for neighbours and
  // walls and 15 metres ahead to shorten its path.
  p.collisionQueryRange = p.radius * 12.0f;
  p.pathOptimizationRange = p.radius * 30.0f;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_SEPARATION;
  if (mCrowdSettings.avoidanceQuality > 0) {
    p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    // Quality 1 to 3 maps to preset slots 0 to 2, and a higher setting is held at 2.
    p.obstacleAvoidanceType = static_cast<unsigned char>(std::min(mCrowdSettings.avoidanceQuality, 3) - 1);
  }
  p.separationWeight = mCrowdSettings.separationWeight;
  p.queryFilterType = static_cast<unsigned char>(FilterFor(agent.areaMask));
  p.userData = &agent;
  if (agent.mCrowdIndex >= 0) {
    mCrowd->updateAgentParameters(agent.mCrowdIndex, &p);
    if (mCrowdObserver) mCrowdObserver({CrowdCall::SetParameters, agent.mCrowdIndex, 0, Vec3(0.0f), &p});
  }
  agent.mAppliedSpeed = agent.speed;
  agent.mAppliedAcceleration = agent.acceleration;
  agent.mAppliedRadius = agent.radius;
  agent.mAppliedHeight = agent.height;
  agent.mAppliedMask = agent.areaMask;
}

bool NavigationSystem::JoinAt(NavMeshAgent& agent, const Vec3& agentPosition) {
  // Serves first joins, objects moved by hand and warps alike: the agent leaves its old slot and
  // is added afresh at the nearest navmesh point.
  Leave(agent);
  Vec3 nearest;
  unsigned int ref = 0;
  if (!mCrowd || !FindNearest(agentPosition, agent.areaMask, nearest, ref)) {
    // Remembers the mesh and transform for which the join failed. OnPreUpdate skips the agent
    // until one of them changes, which avoids a search and a warning every frame.
    agent.mJoinTriedMesh = mMeshSerial;
    agent.mJoinTriedVersion = agent.GetTransform().WorldVersion();
    return false;
  }
  dtCrowdAgentParams p;
  std::memset(&p, 0, sizeof p);
  p.radius = std::max(0.01f, agent.radius);
  p.height = std::max(0.01f, agent.height);
  p.queryFilterType = static_cast<unsigned char>(FilterFor(agent.areaMask));
  const int index = mCrowd->addAgent(&nearest.x, &p);
  if (mCrowdObserver) mCrowdObserver({CrowdCall::AddAgent, index, 0, nearest, &p});
  if (index < 0) {
    agent.mJoinTriedMesh = mMeshSerial;
    agent.mJoinTriedVersion = agent.GetTransform().WorldVersion();
    LogWarning("navigation: no room for agent '" + agent.Object().Name() + "'; raise NavCrowdSettings::maxAgents");
    return false;
  }
  agent.mCrowdIndex = index;
  ApplyParameters(agent, true);
  agent.mVelocity = Vec3(0.0f);
  // A fresh crowd agent is not held still. The target is sent first and the stop last, because the
  // stop replaces the move target with a zero velocity.
  agent.mAppliedStopped = false;
  WriteObjectPosition(agent, nearest);
  if (agent.mPath == NavMeshAgent::PathState::Requested || agent.mPath == NavMeshAgent::PathState::Moving)
    RequestTarget(agent);
  if (agent.isStopped) ApplyStopped(agent);
  return true;
}

void NavigationSystem::RequestTarget(NavMeshAgent& agent) {
  Vec3 nearest;
  unsigned int ref = 0;
  if (!FindNearest(agent.mDestination, agent.areaMask, nearest, ref)) {
    // With no navmesh near the destination the walk is given up. This can happen when the mesh or
    // the area mask changed after the destination was set.
    agent.mPath = NavMeshAgent::PathState::None;
    agent.mRemaining = 0.0f;
    return;
  }
  // Keeps the snapped point, so later distances are measured to a place the agent can stand on.
  agent.mDestination = nearest;
  if (agent.mCrowdIndex < 0) {
    // Not in the crowd yet: the request stays pending and JoinAt sends it.
    agent.mPath = NavMeshAgent::PathState::Requested;
    return;
  }
  mCrowd->requestMoveTarget(agent.mCrowdIndex, ref, &nearest.x);
  if (mCrowdObserver) mCrowdObserver({CrowdCall::MoveTarget, agent.mCrowdIndex, ref, nearest});
  agent.mPath = NavMeshAgent::PathState::Moving;
  // A straight-line estimate that stands until WriteBack can measure along the corners.
  agent.mRemaining = Distance(ToVec(mCrowd->getAgent(agent.mCrowdIndex)->npos), nearest);
}

// The state is recorded even for an agent outside the crowd; JoinAt resets it and applies the stop
// itself.
void NavigationSystem::ApplyStopped(NavMeshAgent& agent) {
  agent.mAppliedStopped = agent.isStopped;
  if (agent.mCrowdIndex < 0) return;
  if (agent.isStopped) {
    // Stand still at once: hold a zero velocity and drop the current one.
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    mCrowd->requestMoveVelocity(agent.mCrowdIndex, zero);
    dtCrowdAgent* a = mCrowd->getEditableAgent(agent.mCrowdIndex);
    // Without clearing these, the crowd would slow the agent down by its acceleration over several
    // updates.
    dtVset(a->vel, 0, 0, 0);
    dtVset(a->nvel, 0, 0, 0);
    dtVset(a->dvel, 0, 0, 0);
    if (mCrowdObserver) mCrowdObserver({CrowdCall::StopAgent, agent.mCrowdIndex});
    agent.mVelocity = Vec3(0.0f);
  } else if (agent.mPath == NavMeshAgent::PathState::Moving || agent.mPath == NavMeshAgent::PathState::Requested) {
    // The stop had replaced the move target in the crowd, so resuming must send the destination
    // again.
    RequestTarget(agent);
  } else {
    // No walk to resume, so only the zero-velocity request is lifted.
    mCrowd->resetMoveTarget(agent.mCrowdIndex);
    if (mCrowdObserver) mCrowdObserver({CrowdCall::ResetMoveTarget, agent.mCrowdIndex});
  }
}

bool NavigationSystem::AgentSetDestination(NavMeshAgent& agent, const Vec3& target) {
  // Done before the search, so a call that returns false has also lifted the stop; the previous
  // path stays as it was.
  agent.isStopped = false;
  if (mQuery) {
    Vec3 nearest;
    unsigned int ref = 0;
    if (!FindNearest(target, agent.areaMask, nearest, ref)) return false;
    agent.mDestination = nearest;
  } else {
    // Without a navmesh the raw target is accepted. RequestTarget snaps it when the agent joins.
    agent.mDestination = target;
  }
  agent.mPath = NavMeshAgent::PathState::Requested;
  if (agent.mCrowdIndex >= 0) {
    RequestTarget(agent);
    // The new target already replaced the zero-velocity hold. Otherwise OnPreUpdate would see a
    // difference and send the same request again.
    agent.mAppliedStopped = false;
  }
  return true;
}

void NavigationSystem::AgentResetPath(NavMeshAgent& agent) {
  agent.mPath = NavMeshAgent::PathState::None;
  agent.mRemaining = 0.0f;
  // A stopped agent keeps its zero-velocity hold; ApplyStopped lifts it on resuming.
  if (agent.mCrowdIndex >= 0 && !agent.isStopped) {
    mCrowd->resetMoveTarget(agent.mCrowdIndex);
    if (mCrowdObserver) mCrowdObserver({CrowdCall::ResetMoveTarget, agent.mCrowdIndex});
  }
}

bool NavigationSystem::AgentWarp(NavMeshAgent& agent, const Vec3& position) {
  // Cleared before JoinAt, which would otherwise send the old destination again from the new
  // place.
  agent.mPath = NavMeshAgent::PathState::None;
  agent.mRemaining = 0.0f;
  if (mCrowd && JoinAt(agent, position)) return true;
  WriteObjectPosition(agent, position);
  // Taken after the write, so the warp's own move does not count as a reason to retry the join on
  // the same mesh.
  agent.mJoinTriedVersion = agent.GetTransform().WorldVersion();
  return false;
}

void NavigationSystem::WriteObjectPosition(NavMeshAgent& agent, const Vec3& agentPosition) {
  Transform& t = agent.GetTransform();
  const Vec3 objectPosition = agentPosition + Vec3(0.0f, agent.baseOffset, 0.0f);
  // The transform is left alone when no axis differs by more than 0.00001, so an agent standing
  // still does not change its version each frame.
  if (glm::any(glm::greaterThan(glm::abs(t.Position() - objectPosition), Vec3(1e-5f)))) t.SetPosition(objectPosition);
  // Reads back what the transform holds after the write. OnPreUpdate compares with both values to
  // detect that something else moved the object.
  agent.mWrittenPosition = t.Position();
  agent.mWrittenVersion = t.WorldVersion();
}

void NavigationSystem::WriteBack(NavMeshAgent& agent, float dt) {
  const dtCrowdAgent* a = mCrowd->getAgent(agent.mCrowdIndex);
  if (!a || !a->active || a->state == DT_CROWDAGENT_STATE_INVALID) {
    // Lost its polygon (e.g. its area mask changed under it): put it back next frame.
    Leave(agent);
    // Makes OnPreUpdate retry even though neither the mesh nor the transform has changed.
    agent.mJoinTriedMesh = -1;
    return;
  }
  const Vec3 pos = ToVec(a->npos);
  agent.mVelocity = agent.isStopped ? Vec3(0.0f) : ToVec(a->vel);
  if (agent.mPath == NavMeshAgent::PathState::Moving && !agent.isStopped) {
    if (a->targetState == DT_CROWDAGENT_TARGET_FAILED) {
      agent.mPath = NavMeshAgent::PathState::None;
      agent.mRemaining = 0.0f;
    } else if (a->targetState == DT_CROWDAGENT_TARGET_VALID) {
      // Along the next corners, then straight on to the goal when the corners stop short of it.
      float d = 0.0f;
      Vec3 prev = pos;
      // For an agent at the origin with corners (3,0,0) and (3,0,4), d is 3 + 4 = 7. If the last
      // corner is not the path's end and the goal is (3,0,10), the straight rest adds 6, giving
      // 13.
      for (int i = 0; i < a->ncorners; ++i) {
        const Vec3 c = ToVec(&a->cornerVerts[i * 3]);
        d += Distance(prev, c);
        prev = c;
      }
      const bool endInSight = a->ncorners == 0 || (a->cornerFlags[a->ncorners - 1] & DT_STRAIGHTPATH_END);
      if (!endInSight) d += Distance(prev, ToVec(a->targetPos));
      agent.mRemaining = d;
      // Goals on the edge of the allowed area are kept a radius away by the walls' avoidance.
      const bool stalledAtEdge = d <= agent.radius && glm::length(agent.mVelocity) < kTurnMinSpeed;
      // Arrival needs the end among the known corners, so a goal that is near but behind a wall
      // does not count. A stoppingDistance of 0 still allows 0.05 metres.
      if (endInSight && (d <= std::max(agent.stoppingDistance, kArriveDistance) || stalledAtEdge)) {
        mCrowd->resetMoveTarget(agent.mCrowdIndex);
        if (mCrowdObserver) mCrowdObserver({CrowdCall::ResetMoveTarget, agent.mCrowdIndex});
        agent.mPath = NavMeshAgent::PathState::Arrived;
      }
    } else {
      // The crowd has no finished path yet, so the straight distance stands in.
      agent.mRemaining = Distance(pos, agent.mDestination);
    }
  } else if (agent.mPath == NavMeshAgent::PathState::Arrived) {
    agent.mRemaining = Distance(pos, agent.mDestination);
  }
  WriteObjectPosition(agent, pos);
  const Vec3 flat(agent.mVelocity.x, 0.0f, agent.mVelocity.z);
  // Vertical motion is left out so the object stays upright on slopes. The speed limit also keeps
  // a near-zero direction away from LookRotation.
  if (!agent.isStopped && glm::length(flat) > kTurnMinSpeed && dt > 0.0f) {
    Transform& t = agent.GetTransform();
    t.SetRotation(RotateTowards(t.Rotation(), LookRotation(flat, Vectors::Up), std::max(0.0f, agent.angularSpeed) * dt));
    // The turn may have changed the version after WriteObjectPosition recorded it; without this,
    // OnPreUpdate would take it for an outside change and compare positions.
    agent.mWrittenVersion = t.WorldVersion();
  }
}

// Only sets a flag, so several loads before the next frame lead to one build.
void NavigationSystem::OnSceneLoaded(World& /*world*/) { mBuildAfterLoad = true; }

void NavigationSystem::OnPreUpdate(World& /*world*/) {
  if (mBuildAfterLoad) {
    // Cleared before the build, so a failing build is not repeated every frame.
    mBuildAfterLoad = false;
    BuildIfNeeded();
  }
  if (!mCrowd) return;
  // Join waiting agents, re-place hand-moved ones, pass on changed settings.
  for (NavMeshAgent* agent : mAgents) {
    Transform& t = agent->GetTransform();
    if (agent->mCrowdIndex < 0) {
      if (agent->mJoinTriedMesh == mMeshSerial && agent->mJoinTriedVersion == t.WorldVersion()) continue;
      // The crowd works with the point on the ground, so baseOffset is taken off here;
      // WriteObjectPosition adds it back.
      JoinAt(*agent, t.Position() - Vec3(0.0f, agent->baseOffset, 0.0f));
      continue;
    }
    if (t.WorldVersion() != agent->mWrittenVersion) {
      // A changed version alone may mean a turn. Only a shift of more than 0.0001 on some axis
      // takes the agent out of the crowd and puts it in again at the new place.
      if (glm::any(glm::greaterThan(glm::abs(t.Position() - agent->mWrittenPosition), Vec3(1e-4f)))) {
        JoinAt(*agent, t.Position() - Vec3(0.0f, agent->baseOffset, 0.0f));
        if (agent->mCrowdIndex < 0) continue;
      } else {
        agent->mWrittenVersion = t.WorldVersion();  // only turned
      }
    }
    ApplyParameters(*agent, false);
    if (agent->isStopped != agent->mAppliedStopped) ApplyStopped(*agent);
  }
  const float dt = Time::deltaTime;
  // With no time passed the crowd is not stepped, but the write-back below still runs and picks up
  // joins and stops made this frame.
  if (dt > 0.0f) {
    mCrowd->update(dt, nullptr);
    if (mCrowdObserver) {
      CrowdCall update{CrowdCall::Update};
      update.seconds = dt;
      mCrowdObserver(update);
    }
  }
  for (NavMeshAgent* agent : mAgents)
    if (agent->mCrowdIndex >= 0) WriteBack(*agent, dt);
}

}  // namespace cc
