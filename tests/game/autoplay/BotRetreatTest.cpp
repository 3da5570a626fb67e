// Backing away from people who hunt the bot: where one out of view may be by now, which way to step
// back where there is no known way back (away from them, along the open ways, out of dead ends,
// keeping to its way unless another is clearly better), and the way it came as a trail to follow
// back.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Autoplay/BotRetreat.h"
#include "Autoplay/BotTrail.h"

namespace {

using cc::Vec3;

float FlatDistance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

struct EstimateCase {
  const char* name;
  Vec3 seenAt;
  Vec3 velocity;
  float ago;
  float closest;
  float expectedDistance;  // from the player at the origin
};

TEST(BotRetreatTest, EstimateComesOnAtItsPaceButStopsShort) {
  const Vec3 player(0.0f);
  const EstimateCase cases[] = {
      {"just seen", {30, 0, 0}, {-4, 0, 0}, 0.0f, 1.0f, 30.0f},
      {"seen running a second ago", {30, 0, 0}, {-5, 0, 0}, 1.0f, 1.0f, 25.0f},
      {"seen standing: at least a brisk walk", {30, 0, 0}, {0, 0, 0}, 2.0f, 1.0f, 23.0f},
      {"long gone: no closer than where it stops", {30, 0, 0}, {-4, 0, 0}, 20.0f, 12.0f, 12.0f},
      {"already closer than that", {8, 0, 0}, {-4, 0, 0}, 3.0f, 12.0f, 8.0f},
  };
  for (const EstimateCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Vec3 at = BotRetreat::Estimate(c.seenAt, c.velocity, c.ago, player, 3.5f, c.closest);
    EXPECT_NEAR(FlatDistance(at, player), c.expectedDistance, 0.01f);
    // Always on the line between where it was seen and the player.
    EXPECT_NEAR(at.z, 0.0f, 1e-4f);
    EXPECT_GE(at.x, 0.0f);
  }
}

// Room along a direction from the origin with walls at x = west (negative) and at z = +-halfWidth
// (0 for none), 40 m at most.
std::function<float(const Vec3&)> Walls(float west, float halfWidth) {
  return [=](const Vec3& d) {
    float free = 40.0f;
    if (west < 0.0f && d.x < -1e-3f) free = std::min(free, west / d.x);
    if (halfWidth > 0.0f && std::fabs(d.z) > 1e-3f) free = std::min(free, halfWidth / std::fabs(d.z));
    return free;
  };
}

struct DirectionCase {
  const char* name;
  std::vector<Vec3> threats;
  float west, halfWidth;  // the walls
  Vec3 previous;
  std::function<bool(const Vec3&)> expected;
};

TEST(BotRetreatTest, DirectionLeadsAwayAlongOpenWays) {
  const DirectionCase cases[] = {
      {"open ground: straight away", {{20, 0, 0}}, 0.0f, 0.0f, Vec3(0.0f), [](const Vec3& d) { return d.x < -0.95f; }},
      {"a wall behind: off to the side, not into it",
       {{20, 0, 0}},
       -3.0f,
       0.0f,
       Vec3(0.0f),
       [](const Vec3& d) { return std::fabs(d.z) > 0.9f && d.x <= 0.0f; }},
      {"in a street with the hunter across it: along the street",
       {{0, 0, -20}},
       0.0f,
       4.0f,
       Vec3(0.0f),
       [](const Vec3& d) { return std::fabs(d.x) > 0.9f && d.z > -0.01f; }},
      {"two hunters: between their lines away",
       {{20, 0, 0}, {0, 0, 20}},
       0.0f,
       0.0f,
       Vec3(0.0f),
       [](const Vec3& d) { return d.x < -0.5f && d.z < -0.5f; }},
      {"keeps its way when about as good",
       {{20, 0, 0}},
       0.0f,
       0.0f,
       Vec3(-0.7071f, 0.0f, 0.7071f),
       [](const Vec3& d) { return -0.7071f * d.x + 0.7071f * d.z > 0.9f; }},
      {"leaves its way when another is clearly better",
       {{20, 0, 0}},
       0.0f,
       0.0f,
       Vec3(0.0f, 0.0f, 1.0f),
       [](const Vec3& d) { return d.x < -0.9f; }},
  };
  for (const DirectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto room = Walls(c.west, c.halfWidth);
    const Vec3 d = BotRetreat::Direction(Vec3(0.0f), c.threats, room, c.previous);
    EXPECT_NEAR(std::hypot(d.x, d.z), 1.0f, 1e-4f);
    EXPECT_TRUE(c.expected(d)) << "(" << d.x << ", " << d.z << ")";
    // Never a way without room for a step.
    EXPECT_GE(room(d), 4.0f);
  }
}

TEST(BotRetreatTest, DirectionIsZeroWhenWalledIn) {
  const Vec3 d = BotRetreat::Direction(
      Vec3(0.0f), {{20, 0, 0}}, [](const Vec3&) { return 1.5f; }, Vec3(0.0f));
  EXPECT_EQ(d, Vec3(0.0f));
}

TEST(BotTrailTest, KeepsAPointEveryFewMetresAndStartsAfreshAfterAJump) {
  BotTrail trail;
  for (int i = 0; i <= 30; ++i) trail.Note({float(i), 0.0f, 0.0f});
  EXPECT_EQ(trail.Size(), 11u);  // 0, 3, ... 30
  trail.Note({100.0f, 0.0f, 0.0f});
  EXPECT_EQ(trail.Size(), 1u);
}

struct BackCase {
  const char* name;
  Vec3 from;
  float back;
  bool found;
  Vec3 expected;
};

TEST(BotTrailTest, BackLeadsAlongTheWayItCame) {
  // Out along x to 30 m, then back to 15 m and off along z to 12 m.
  BotTrail trail;
  for (float x = 0.0f; x <= 30.0f; x += 1.0f) trail.Note({x, 0.0f, 0.0f});
  for (float x = 29.0f; x >= 15.0f; x -= 1.0f) trail.Note({x, 0.0f, 0.0f});
  for (float z = 1.0f; z <= 12.0f; z += 1.0f) trail.Note({15.0f, 0.0f, z});
  const BackCase cases[] = {
      {"from the end, back up the last leg", {15, 0, 12}, 9.0f, true, {15, 0, 3}},
      {"where the trail crosses itself: the later leg", {15, 0, 0}, 9.0f, true, {24, 0, 0}},
      {"further than the trail: its first point", {0, 0, 1}, 50.0f, true, {0, 0, 0}},
      {"off the trail", {0, 0, 30}, 9.0f, false, {0, 0, 0}},
  };
  for (const BackCase& c : cases) {
    SCOPED_TRACE(c.name);
    Vec3 to(-1.0f);
    ASSERT_EQ(trail.Back(c.from, c.back, to), c.found);
    if (c.found) {
      EXPECT_LT(FlatDistance(to, c.expected), 0.01f) << "(" << to.x << ", " << to.z << ")";
    }
  }
}

}  // namespace
