// The city generator on a small grid: sidewalks stay free of buildings, clear areas stay empty,
// exits cut the outer bands and carry the street through, and a seed always builds the same city.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/navigation/NavMeshSource.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Paths.h"
#include "Scripts/Game/CityGenerator.h"

namespace player_test {
namespace {

using cc::Vec3;

struct Box {
  Vec3 min, max;
};

// World-space bounds of every box collider under `group` (the generator's objects are unrotated,
// apart from lamps, whose posts are square).
std::vector<Box> BoxesUnder(cc::SceneObject& root, const std::string& group) {
  std::vector<Box> out;
  cc::Transform* g = root.GetTransform().Find(group);
  if (!g) return out;
  for (cc::Transform* child : g->Children()) {
    for (auto* c : child->Object().GetComponents<cc::BoxCollider>()) {
      const Vec3 centre = child->Position() + c->center;
      out.push_back({centre - c->size * 0.5f, centre + c->size * 0.5f});
    }
  }
  return out;
}

class CityGeneratorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mDir = std::filesystem::temp_directory_path() / ("cc-city-" + std::to_string(::getpid()));
    cc::Paths::SetDataDirOverride(mDir);
  }
  void TearDown() override {
    cc::Paths::SetDataDirOverride({});
    std::error_code ec;
    std::filesystem::remove_all(mDir, ec);
  }
  CityGenerator& Make(int seed = 3) {
    cc::SceneObject& o = world.CreateObject("City");
    auto* g = o.AddComponent<CityGenerator>();
    g->streetsX = {0.0f, 60.0f, 120.0f};
    g->streetsZ = {0.0f, 70.0f};
    g->bandWest = g->bandEast = g->bandNorth = 0.0f;
    g->bandSouth = 24.0f;
    g->exitsSouth = {60.0f};
    g->clearAreas = {cc::Vec4(70.0f, 10.0f, 100.0f, 40.0f)};
    g->seed = seed;
    return *g;
  }
  cc::World world;
  std::filesystem::path mDir;
};

TEST_F(CityGeneratorTest, generate_should_keepSidewalksAndClearAreasFreeOfBuildings) {
  CityGenerator& g = Make();
  g.Generate();
  const std::vector<Box> buildings = BoxesUnder(g.Object(), "Buildings");
  ASSERT_GT(g.Made().buildings, 4);
  ASSERT_EQ(int(buildings.size()), g.Made().buildings);
  // Two blocks between the streets (road half width 5, sidewalks 3 m) and the south band.
  const float inner = 5.0f + 3.0f - 1e-3f;
  for (const Box& b : buildings) {
    EXPECT_GE(b.min.y, -1e-4f);
    const bool inBand = b.max.z <= -5.0f;
    if (!inBand) {
      EXPECT_GE(b.min.z, 0.0f + inner);
      EXPECT_LE(b.max.z, 70.0f - inner);
      const bool west = b.max.x <= 60.0f;
      EXPECT_GE(b.min.x, (west ? 0.0f : 60.0f) + inner);
      EXPECT_LE(b.max.x, (west ? 60.0f : 120.0f) - inner);
    }
    const bool overlapsClear = b.max.x > 70.0f && b.min.x < 100.0f && b.max.z > 10.0f && b.min.z < 40.0f;
    EXPECT_FALSE(overlapsClear) << "building at " << b.min.x << ", " << b.min.z;
  }
  for (const Box& p : BoxesUnder(g.Object(), "Plots")) EXPECT_NEAR(p.max.y, g.kerbHeight, 1e-4f);
}

TEST_F(CityGeneratorTest, southExit_should_cutTheBandAndRunItsStreetThrough) {
  CityGenerator& g = Make();
  g.Generate();
  // Plots: two blocks, and the south band in two pieces either side of the exit.
  EXPECT_EQ(g.Made().plots, 4);
  for (const Box& p : BoxesUnder(g.Object(), "Plots")) {
    const bool acrossExit = p.min.x < 60.0f + 5.0f && p.max.x > 60.0f - 5.0f;
    EXPECT_FALSE(acrossExit) << "a plot blocks the exit road";
  }
  // The exit street reaches the band's outer edge; the others stop at the grid.
  cc::Transform* roads = g.Object().GetTransform().Find("Roads");
  ASSERT_NE(roads, nullptr);
  int throughSouth = 0;
  for (cc::Transform* r : roads->Children()) {
    if (r->Object().Name() != "StreetNS") continue;
    const auto* src = r->Object().GetComponent<cc::NavMeshSource>();
    ASSERT_NE(src, nullptr);
    EXPECT_EQ(src->area, "Road");
    const float southEnd = r->Position().z - src->size.z * 0.5f;
    if (std::abs(r->Position().x - 60.0f) < 0.01f) {
      EXPECT_NEAR(southEnd, -5.0f - 24.0f, 1e-3f);
      ++throughSouth;
    } else {
      EXPECT_NEAR(southEnd, -5.0f, 1e-3f);
    }
  }
  EXPECT_EQ(throughSouth, 1);
}

TEST_F(CityGeneratorTest, sameSeed_should_buildTheSameCityAndAnotherSeedAnother) {
  auto layout = [](CityGenerator& g) {
    std::vector<float> v;
    for (const Box& b : BoxesUnder(g.Object(), "Buildings")) v.insert(v.end(), {b.min.x, b.min.z, b.max.x, b.max.y});
    return v;
  };
  CityGenerator& a = Make(11);
  CityGenerator& b = Make(11);
  CityGenerator& c = Make(12);
  a.Generate();
  b.Generate();
  c.Generate();
  a.Generate();  // a second call adds nothing
  EXPECT_EQ(layout(a), layout(b));
  EXPECT_NE(layout(a), layout(c));
}

}  // namespace
}  // namespace player_test
