#include "Autoplay/SearchMap.h"

#include <algorithm>
#include <cmath>
#include <utility>

using cc::Vec3;

namespace {

// How much nearer the centre counts against nearer the searcher: the sweep stays round the centre
// (where the story points) before it wanders off along a far street.
constexpr float kCentrePull = 0.3f;
// Metres of walking that one second since the last look is worth, once all has been looked at.
constexpr float kAgeWorth = 2.5f;
// Extra metres for a cell looked at before `since` against one never looked at: new ground may
// hide what stood there all along as well as what came since.
constexpr float kLookedBeforeCost = 60.0f;
// Metres of walking that each unlooked street cell within kCrowdRadius of a target is worth.
constexpr float kCrowdWorth = 4.0f;
constexpr float kCrowdRadius = 30.0f;
constexpr int kMaxCrowd = 29;  // cells of 10 m whose centres lie within kCrowdRadius of one

float FlatDistance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace

void SearchMap::Clear() {
  mCells.clear();
  mHeld = false;
}

int64_t SearchMap::KeyOf(const Vec3& at) const {
  return Key(int(std::floor(at.x / mCell)), int(std::floor(at.z / mCell)));
}

Vec3 SearchMap::Centre(int ix, int iz) const {
  return Vec3((float(ix) + 0.5f) * mCell, 0.0f, (float(iz) + 0.5f) * mCell);
}

Vec3 SearchMap::CellCentre(const Vec3& at) const {
  return Centre(int(std::floor(at.x / mCell)), int(std::floor(at.z / mCell)));
}

const SearchMap::Cell* SearchMap::Find(const Vec3& at) const {
  auto it = mCells.find(KeyOf(at));
  return it == mCells.end() ? nullptr : &it->second;
}

void SearchMap::MarkStreet(const cc::Vec4& rect, const Vec3& centre, float range) {
  const float margin = mCell * 0.1f;
  const int x0 = int(std::floor((rect.x + margin) / mCell)), x1 = int(std::floor((rect.z - margin) / mCell));
  const int z0 = int(std::floor((rect.y + margin) / mCell)), z1 = int(std::floor((rect.w - margin) / mCell));
  for (int ix = x0; ix <= x1; ++ix)
    for (int iz = z0; iz <= z1; ++iz) {
      const Vec3 c = Centre(ix, iz);
      if (FlatDistance(c, centre) > range) continue;
      mCells[Key(ix, iz)].street = true;
    }
}

std::vector<Vec3> SearchMap::StreetsNear(const Vec3& centre, float radius, float lookedBefore) const {
  std::vector<Vec3> out;
  const int x0 = int(std::floor((centre.x - radius) / mCell)), x1 = int(std::floor((centre.x + radius) / mCell));
  const int z0 = int(std::floor((centre.z - radius) / mCell)), z1 = int(std::floor((centre.z + radius) / mCell));
  for (int ix = x0; ix <= x1; ++ix)
    for (int iz = z0; iz <= z1; ++iz) {
      auto it = mCells.find(Key(ix, iz));
      if (it == mCells.end() || !it->second.street || it->second.looked >= lookedBefore) continue;
      const Vec3 c = Centre(ix, iz);
      if (FlatDistance(c, centre) <= radius) out.push_back(c);
    }
  return out;
}

void SearchMap::MarkLooked(const Vec3& at, float now) {
  Cell& cell = mCells[KeyOf(at)];
  cell.looked = std::max(cell.looked, now);
}

bool SearchMap::Looked(const Vec3& at, float since) const {
  const Cell* cell = Find(at);
  return cell && cell->looked >= since;
}

bool SearchMap::IsStreet(const Vec3& at) const {
  const Cell* cell = Find(at);
  return cell && cell->street;
}

int SearchMap::Unlooked(const Vec3& centre, float radius, float since) const {
  int n = 0;
  for (const auto& [key, cell] : mCells) {
    if (!cell.street || cell.looked >= since) continue;
    const Vec3 c = Centre(int(key >> 32), int(int32_t(uint32_t(key))));
    if (FlatDistance(c, centre) <= radius) ++n;
  }
  return n;
}

void SearchMap::Skip(const Vec3& at, float until) {
  Cell& cell = mCells[KeyOf(at)];
  cell.skipUntil = std::max(cell.skipUntil, until);
  if (mHeld && mHeldKey == KeyOf(at)) mHeld = false;
}

int SearchMap::UnlookedNear(int ix, int iz, float since) const {
  const int reach = int(std::ceil(kCrowdRadius / mCell));
  int n = 0;
  for (int dx = -reach; dx <= reach; ++dx)
    for (int dz = -reach; dz <= reach; ++dz) {
      if (float(dx * dx + dz * dz) * mCell * mCell > kCrowdRadius * kCrowdRadius) continue;
      auto it = mCells.find(Key(ix + dx, iz + dz));
      if (it != mCells.end() && it->second.street && it->second.looked < since) ++n;
    }
  return n;
}

void SearchMap::SkipAround(const Vec3& at, float radius, float until) {
  const int x0 = int(std::floor((at.x - radius) / mCell)), x1 = int(std::floor((at.x + radius) / mCell));
  const int z0 = int(std::floor((at.z - radius) / mCell)), z1 = int(std::floor((at.z + radius) / mCell));
  for (int ix = x0; ix <= x1; ++ix)
    for (int iz = z0; iz <= z1; ++iz) {
      auto it = mCells.find(Key(ix, iz));
      if (it == mCells.end() || !it->second.street || FlatDistance(Centre(ix, iz), at) > radius) continue;
      it->second.skipUntil = std::max(it->second.skipUntil, until);
      if (mHeld && mHeldKey == it->first) mHeld = false;
    }
}

bool SearchMap::Next(const Vec3& from, const Vec3& centre, float radius, float since, float now, Vec3& target) {
  if (mHeld && mHeldSince == since) {
    auto it = mCells.find(mHeldKey);
    // Held until it is looked at (since it was chosen, which covers both kinds of choice).
    if (it != mCells.end() && it->second.looked < mHeldAt && it->second.skipUntil <= now) {
      target = Centre(int(mHeldKey >> 32), int(int32_t(uint32_t(mHeldKey))));
      return true;
    }
  }
  mHeld = false;
  // Unlooked street cells first, nearest (pulled towards the centre); else the stalest.
  mCandidates.clear();
  bool fresh = false;
  for (const auto& [key, cell] : mCells) {
    if (!cell.street || cell.skipUntil > now) continue;
    const Vec3 c = Centre(int(key >> 32), int(int32_t(uint32_t(key))));
    const float fromCentre = FlatDistance(c, centre);
    if (fromCentre > radius) continue;
    const bool unlooked = cell.looked < since;
    if (fresh && !unlooked) continue;
    if (unlooked && !fresh) {
      fresh = true;
      mCandidates.clear();
    }
    float cost = FlatDistance(c, from) + kCentrePull * fromCentre;
    if (!unlooked) cost -= kAgeWorth * std::min(now - cell.looked, 600.0f);
    else if (cell.looked > -1e8f) cost += kLookedBeforeCost;
    mCandidates.push_back({cost, key});
  }
  if (mCandidates.empty()) return false;
  // Ties (cells at the same cost) go to the lower key, so the choice does not hang on the order of
  // the hash table.
  std::sort(mCandidates.begin(), mCandidates.end());
  float best = mCandidates.front().first;
  int64_t bestKey = mCandidates.front().second;
  if (fresh) {
    // A street with much unlooked round it before a corner left over: one walk sees it all. The
    // count is worth at most kMaxCrowd, so only the cells that close a gap that big are counted.
    const float most = kCrowdWorth * float(kMaxCrowd);
    bool any = false;
    for (const auto& [base, key] : mCandidates) {
      if (any && base - most > best) break;
      const float cost = base - kCrowdWorth * float(UnlookedNear(int(key >> 32), int(int32_t(uint32_t(key))), since));
      if (!any || cost < best || (cost == best && key < bestKey)) {
        any = true;
        best = cost;
        bestKey = key;
      }
    }
  }
  mHeld = true;
  mHeldKey = bestKey;
  mHeldSince = since;
  mHeldAt = now;
  target = Centre(int(bestKey >> 32), int(int32_t(uint32_t(bestKey))));
  return true;
}
