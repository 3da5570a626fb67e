// The search map decides where the bot looks next for something it has not found: the street
// cells the radar has drawn, each with the time it was last in plain view. A sweep driven by it
// must cover every street round the centre without walking back and forth, start again after the
// things looked for may have moved, and give up on what it cannot reach.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "Autoplay/SearchMap.h"

namespace {

using cc::Vec3;
using cc::Vec4;

float Apart(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// A small grid town: streets 10 m wide every 60 m along both axes, from 0 to 240 m, all drawn.
SearchMap Town() {
  SearchMap map;
  const Vec3 middle(120.0f, 0.0f, 120.0f);
  for (float at = 0.0f; at <= 240.0f; at += 60.0f) {
    map.MarkStreet(Vec4(at - 5.0f, -5.0f, at + 5.0f, 245.0f), middle, 1000.0f);
    map.MarkStreet(Vec4(-5.0f, at - 5.0f, 245.0f, at + 5.0f), middle, 1000.0f);
  }
  return map;
}

// A searcher that walks straight at 5 m/s to where the map says and looks at every cell within
// 25 m of where it stands (a stand-in for the view down the street).
struct Sweep {
  explicit Sweep(SearchMap& m, Vec3 start) : map(m), at(start) {}
  void LookRound() {
    for (const Vec3& c : map.StreetsNear(at, 25.0f, now)) map.MarkLooked(c, now);
  }
  // Runs until nothing round `centre` is unlooked since `since` (or `limit` seconds pass).
  void Run(const Vec3& centre, float radius, float since, float limit = 2000.0f) {
    const float end = now + limit;
    LookRound();
    while (now < end && map.Unlooked(centre, radius, since) > 0) {
      Vec3 target;
      if (!map.Next(at, centre, radius, since, now, target)) return;
      const std::pair<int, int> cell{int(std::floor(target.x)), int(std::floor(target.z))};
      if (order.empty() || order.back() != cell) order.push_back(cell);
      const float d = Apart(at, target);
      const float step = std::min(d, 5.0f * 0.5f);
      if (d > 1e-3f) at += (target - at) * (step / d);
      walked += step;
      now += 0.5f;
      LookRound();
    }
  }
  SearchMap& map;
  Vec3 at;
  float now = 0.0f;
  float walked = 0.0f;
  std::vector<std::pair<int, int>> order;  // the targets in the order they were held
};

TEST(SearchMapTest, radarStreets_should_markTheCellsTheyOverlap_withinRange) {
  struct Case {
    const char* what;
    Vec3 probe;
    bool street;
  };
  SearchMap map;
  // A north-south carriageway 10 m wide centred on x = -150, drawn round (-150, 0) out to 60 m.
  map.MarkStreet(Vec4(-155.0f, -300.0f, -145.0f, 300.0f), Vec3(-150.0f, 0.0f, 0.0f), 60.0f);
  const Case cases[] = {
      {"west half of the carriageway", Vec3(-152.0f, 0.0f, 5.0f), true},
      {"east half of the carriageway", Vec3(-146.0f, 0.0f, 5.0f), true},
      {"the kerb side beyond it", Vec3(-139.0f, 0.0f, 5.0f), false},
      {"the other kerb side", Vec3(-161.0f, 0.0f, 5.0f), false},
      {"within the radar's range", Vec3(-146.0f, 0.0f, -55.0f), true},
      {"beyond the radar's range", Vec3(-146.0f, 0.0f, 75.0f), false},
  };
  for (const Case& c : cases) EXPECT_EQ(map.IsStreet(c.probe), c.street) << c.what;
}

TEST(SearchMapTest, sweep_should_coverEveryStreetRoundTheCentre_withoutWalkingBackAndForth) {
  SearchMap map = Town();
  const Vec3 centre(0.0f, 0.0f, 0.0f);
  Sweep sweep(map, centre);
  const int streets = map.Unlooked(centre, 1000.0f, 1.0f);
  ASSERT_GT(streets, 100);
  sweep.Run(centre, 1000.0f, 1.0f);
  EXPECT_EQ(map.Unlooked(centre, 1000.0f, 1.0f), 0) << "every street looked at";
  // The town has 10 streets of 250 m; seen 25 m to each side, one walk along every other street
  // and the ends covers it. Walking back and forth between far cells would be several times that.
  EXPECT_LT(sweep.walked, 2600.0f);
  // Each target is held until it is looked at: none comes back once left.
  std::set<std::pair<int, int>> held;
  for (const auto& cell : sweep.order)
    EXPECT_TRUE(held.insert(cell).second) << "target (" << cell.first << ", " << cell.second << ") chosen again";
}

TEST(SearchMapTest, next_should_holdItsChoice_untilThatCellIsLookedAt) {
  SearchMap map = Town();
  const Vec3 centre(0.0f, 0.0f, 0.0f);
  Vec3 first, again;
  ASSERT_TRUE(map.Next(Vec3(0.0f), centre, 1000.0f, 1.0f, 2.0f, first));
  // Moved next to another unlooked cell: still the first choice.
  ASSERT_TRUE(map.Next(Vec3(240.0f, 0.0f, 240.0f), centre, 1000.0f, 1.0f, 3.0f, again));
  EXPECT_EQ(Apart(first, again), 0.0f);
  map.MarkLooked(first, 4.0f);
  ASSERT_TRUE(map.Next(Vec3(240.0f, 0.0f, 240.0f), centre, 1000.0f, 1.0f, 5.0f, again));
  EXPECT_GT(Apart(first, again), 1.0f) << "a new choice once the held cell was looked at";
  EXPECT_LT(Apart(again, Vec3(240.0f, 0.0f, 240.0f)), 15.0f) << "the nearest to where it stands now";
}

TEST(SearchMapTest, next_should_weighNewGroundAgainstGroundLookedAtBefore) {
  // Two streets from where it stands: one never looked at, one looked at only before `since`
  // (things may have come there since). New ground wins unless the other is much nearer.
  struct Case {
    float newAt, oldAt;  // metres east and west of the searcher
    bool newWins;
  };
  const Case cases[] = {{60.0f, 60.0f, true}, {100.0f, 60.0f, true}, {100.0f, 10.0f, false}};
  for (const Case& c : cases) {
    SearchMap map;
    const Vec3 at(500.0f, 0.0f, 5.0f);
    map.MarkStreet(Vec4(at.x + c.newAt - 2.0f, 0.0f, at.x + c.newAt + 2.0f, 10.0f), at, 1000.0f);
    map.MarkStreet(Vec4(at.x - c.oldAt - 2.0f, 0.0f, at.x - c.oldAt + 2.0f, 10.0f), at, 1000.0f);
    for (const Vec3& cell : map.StreetsNear(Vec3(at.x - c.oldAt, 0.0f, 5.0f), 12.0f, 1e9f)) map.MarkLooked(cell, 10.0f);
    Vec3 target;
    ASSERT_TRUE(map.Next(at, at, 1000.0f, 20.0f, 21.0f, target));
    EXPECT_EQ(target.x > at.x, c.newWins) << "new ground " << c.newAt << " m, looked at before " << c.oldAt << " m";
  }
}

TEST(SearchMapTest, next_whenAllIsLookedAt_should_chooseWhatWasLookedAtLongestAgo) {
  SearchMap map = Town();
  const Vec3 centre(0.0f, 0.0f, 0.0f);
  // Everything looked at by t = 100; the cells round one point 120 m off long before the rest (t = 5).
  const Vec3 stale(120.0f, 0.0f, 0.0f);
  for (const Vec3& c : map.StreetsNear(centre, 1000.0f, 1e9f))
    map.MarkLooked(c, Apart(c, stale) < 8.0f ? 5.0f : 100.0f);
  Vec3 target;
  ASSERT_TRUE(map.Next(centre, centre, 1000.0f, 4.0f, 110.0f, target));
  EXPECT_LT(Apart(target, stale), 8.0f);
}

TEST(SearchMapTest, skipped_should_beLeftOut_untilItsTime) {
  struct Case {
    const char* what;
    bool around;  // SkipAround rather than Skip
  };
  for (const Case& c : {Case{"one cell", false}, Case{"cells round a point", true}}) {
    SearchMap map = Town();
    const Vec3 centre(0.0f, 0.0f, 0.0f);
    Vec3 first, next;
    ASSERT_TRUE(map.Next(centre, centre, 1000.0f, 1.0f, 2.0f, first)) << c.what;
    if (c.around) map.SkipAround(first, 20.0f, 50.0f);
    else map.Skip(first, 50.0f);
    ASSERT_TRUE(map.Next(centre, centre, 1000.0f, 1.0f, 3.0f, next)) << c.what;
    EXPECT_GT(Apart(first, next), c.around ? 20.0f : 1.0f) << c.what;
    // Its time is up: it is chosen again (the one chosen meanwhile was looked at).
    map.MarkLooked(next, 4.0f);
    ASSERT_TRUE(map.Next(centre, centre, 1000.0f, 1.0f, 51.0f, next)) << c.what;
    EXPECT_EQ(Apart(first, next), 0.0f) << c.what;
  }
}

TEST(SearchMapTest, next_withoutStreetsRoundTheCentre_should_findNothing) {
  SearchMap map = Town();
  Vec3 target;
  EXPECT_FALSE(map.Next(Vec3(0.0f), Vec3(2000.0f, 0.0f, 2000.0f), 250.0f, 1.0f, 2.0f, target));
  EXPECT_FALSE(SearchMap().Next(Vec3(0.0f), Vec3(0.0f), 250.0f, 1.0f, 2.0f, target));
}

}  // namespace
