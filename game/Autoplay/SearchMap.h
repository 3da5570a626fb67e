#pragma once
// The bot's picture of the ground it searches, as a person builds one on a first play: a grid of
// square cells, each known as street once the radar has drawn it there, and the game time it was
// last looked at (its middle on screen and in plain view). From that it picks where to look next: the
// nearest street cell round a centre that it has not looked at since a given time, held until
// that cell has been looked at, so the search sweeps outwards instead of wandering back and forth.
// Plain geometry: it knows nothing of the world, the bot feeds it what it saw.
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Math.h"

class SearchMap {
 public:
  explicit SearchMap(float cellSize = 10.0f) : mCell(cellSize) {}

  /// Forgets everything (a different city).
  void Clear();
  /// A street the radar draws, as (minX, minZ, maxX, maxZ): every cell it overlaps by more than a
  /// tenth of a cell whose centre lies within `range` of `centre` becomes street.
  void MarkStreet(const cc::Vec4& rect, const cc::Vec3& centre, float range);
  /// The centres of the street cells within `radius` of `centre` last looked at before
  /// `lookedBefore` (the ones worth a look from there).
  std::vector<cc::Vec3> StreetsNear(const cc::Vec3& centre, float radius, float lookedBefore) const;
  /// The cell of `at` was in plain view at game time `now`.
  void MarkLooked(const cc::Vec3& at, float now);
  /// True when the cell of `at` was looked at since `since`.
  bool Looked(const cc::Vec3& at, float since) const;
  bool IsStreet(const cc::Vec3& at) const;
  /// Street cells within `radius` of `centre` not looked at since `since`.
  int Unlooked(const cc::Vec3& centre, float radius, float since) const;

  /// Where to look next from `from`: the street cell within `radius` of `centre` not looked at
  /// since `since` that is nearest (with a pull towards the centre, and new ground before ground
  /// looked at only before `since`), the one chosen before while it has not been looked at. When
  /// every street cell there has been looked at since then, the one looked at longest ago, for its
  /// distance. False when no street is known there.
  bool Next(const cc::Vec3& from, const cc::Vec3& centre, float radius, float since, float now, cc::Vec3& target);
  /// Gives up on the cell of `at` until game time `until` (it could not be reached); the next call
  /// of Next chooses afresh.
  void Skip(const cc::Vec3& at, float until);
  /// Gives up on every street cell within `radius` of `at` until `until` (something to keep away
  /// from stands there).
  void SkipAround(const cc::Vec3& at, float radius, float until);
  /// Drops the held choice: the next call of Next chooses afresh.
  void Release() { mHeld = false; }

  float CellSize() const { return mCell; }
  /// The centre of the cell of `at` (height 0).
  cc::Vec3 CellCentre(const cc::Vec3& at) const;

 private:
  struct Cell {
    bool street = false;
    float looked = -1e9f;     // game time of the last look
    float skipUntil = -1e9f;  // not chosen before this game time
  };
  int64_t Key(int ix, int iz) const { return (int64_t(ix) << 32) ^ int64_t(uint32_t(iz)); }
  int64_t KeyOf(const cc::Vec3& at) const;
  cc::Vec3 Centre(int ix, int iz) const;
  const Cell* Find(const cc::Vec3& at) const;
  /// Street cells round cell (ix, iz) not looked at since `since`.
  int UnlookedNear(int ix, int iz, float since) const;

  float mCell;
  std::unordered_map<int64_t, Cell> mCells;
  std::vector<std::pair<float, int64_t>> mCandidates;  // scratch of Next: cost, key
  bool mHeld = false;
  int64_t mHeldKey = 0;
  float mHeldSince = 0.0f;  // the `since` it was chosen for
  float mHeldAt = 0.0f;     // game time it was chosen
};
