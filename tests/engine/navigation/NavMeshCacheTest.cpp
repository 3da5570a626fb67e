// The navmesh cache: reused for the same inputs, rebuilt when anything that shapes the mesh changes.
#include <unistd.h>

#include <fstream>

#include "NavFixture.h"

namespace cc::test {
namespace {

// With an error code, opening a missing directory gives an empty range instead of throwing, so no
// directory and an empty one both return an empty list.
std::vector<std::filesystem::path> CacheFiles(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    if (e.path().extension() == ".bin") out.push_back(e.path());
  return out;
}

class CacheTest : public NavFixture {
 protected:
  // The building and the road are kept as pointers so that tests can change them between two
  // builds.
  void Scene() {
    Ground();
    building = &Box("Building", 0, 0, 10, 10, 10.0f, 10.0f, "NotWalkable");
    road = &Box("Road", 0, -15, 40, 6, 0.0f, 0.2f, "Road");
  }
  // Uses the corners of one route around the building as a fingerprint of the mesh. EXPECT is used
  // because ASSERT cannot appear in a function that returns a value.
  std::vector<Vec3> Path() {
    NavMeshPath p;
    EXPECT_TRUE(nav->CalculatePath(Vec3(-15, 0, -12), Vec3(10, 0, 12), NavAreas::AllAreas, p));
    return p.corners;
  }
  SceneObject* building = nullptr;
  SceneObject* road = nullptr;
};

TEST_F(CacheTest, secondBuildWithSameInputs_should_loadTheSameMeshFromCache) {
  Scene();
  ASSERT_TRUE(nav->Build());
  EXPECT_FALSE(nav->LastBuildWasCached());
  // One build writes one file, so the second build can have loaded only this one.
  ASSERT_EQ(CacheFiles(cacheDir).size(), 1u);
  const std::vector<Vec3> built = Path();
  const uint64_t hash = nav->InputHash();
  const int tiles = nav->TileCount();

  ASSERT_TRUE(nav->Build());
  EXPECT_TRUE(nav->LastBuildWasCached());
  EXPECT_EQ(nav->InputHash(), hash);
  EXPECT_EQ(nav->TileCount(), tiles);
  // Compared exactly, without tolerance: the loaded mesh must give the same corners as the one
  // that was built.
  EXPECT_EQ(Path(), built);
}

TEST_F(CacheTest, newWorldWithSameScene_should_loadFromCache) {
  {
    // This world lives only inside the block, so nothing but the files in the cache directory can
    // reach the second world.
    World other;
    NavigationSystem& sys = other.GetSystem<NavigationSystem>();
    sys.SetCacheDirectory(cacheDir.string());
    SceneObject& g = other.CreateObject("Ground");
    g.GetTransform().SetPosition(Vec3(0, -0.1f, 0));
    // Size and position repeat what Ground() creates. The area is left at its default, which must
    // count the same as the "Walkable" that Ground() sets, or the hashes would differ.
    g.AddComponent<NavMeshSource>()->size = Vec3(40, 0.2f, 40);
    ASSERT_TRUE(sys.Build());
    EXPECT_FALSE(sys.LastBuildWasCached());
  }
  Ground();
  // The automatic build at the first frame finds the cached mesh.
  Step();
  EXPECT_TRUE(nav->HasNavMesh());
  EXPECT_TRUE(nav->LastBuildWasCached());
}

struct ChangeCase {
  const char* name;
  // A plain function pointer, so the lambdas used for it cannot capture anything. It takes the
  // base class because the derived fixture is declared only further down, hence the casts in the
  // cases.
  void (*change)(CacheTest&);
};

// Gives the lambdas, which are not members, public access to the protected fixture. Their casts
// are valid because the test passes itself, an object derived from this class.
class CacheChangeTest : public CacheTest, public ::testing::WithParamInterface<ChangeCase> {
 public:
  NavigationSystem& Nav() { return *nav; }
  SceneObject& Building() { return *building; }
  SceneObject& Road() { return *road; }
};

TEST_P(CacheChangeTest, changedInput_should_rebuild) {
  Scene();
  ASSERT_TRUE(nav->Build());
  const uint64_t before = nav->InputHash();
  GetParam().change(*this);
  ASSERT_TRUE(nav->Build());
  EXPECT_FALSE(nav->LastBuildWasCached());
  // Checks the hash as well, so that a rebuild for some other reason, such as a cache file that
  // was never written, does not pass.
  EXPECT_NE(nav->InputHash(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, CacheChangeTest,
    ::testing::Values(
        ChangeCase{"BuildingMoved", [](CacheTest& t) {
                     static_cast<CacheChangeTest&>(t).Building().GetTransform().Translate(Vec3(1, 0, 0));
                   }},
        ChangeCase{"AreaChanged", [](CacheTest& t) {
                     // The road's shape stays the same; only its area changes, so the area must be
                     // part of the hash too.
                     static_cast<CacheChangeTest&>(t).Road().GetComponent<NavMeshSource>()->area = "Walkable";
                   }},
        ChangeCase{"SourceDisabled", [](CacheTest& t) {
                     // An inactive object no longer contributes its source, which changes the set
                     // of inputs.
                     static_cast<CacheChangeTest&>(t).Building().SetActive(false);
                   }},
        ChangeCase{"SettingChanged", [](CacheTest& t) {
                     // The sources stay untouched here: settings that shape the mesh belong to the
                     // inputs as well.
                     NavMeshBuildSettings s = static_cast<CacheChangeTest&>(t).Nav().BuildSettings();
                     s.agentRadius = 0.6f;
                     static_cast<CacheChangeTest&>(t).Nav().SetBuildSettings(s);
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CacheTest, damagedCacheFile_should_beRebuiltAndRewritten) {
  Scene();
  ASSERT_TRUE(nav->Build());
  const std::vector<Vec3> built = Path();
  auto files = CacheFiles(cacheDir);
  ASSERT_EQ(files.size(), 1u);
  // The inputs are unchanged and the file still exists, but half its data is gone. Loading has to
  // notice this and fall back to building.
  std::filesystem::resize_file(files[0], std::filesystem::file_size(files[0]) / 2);
  ASSERT_TRUE(nav->Build());
  EXPECT_FALSE(nav->LastBuildWasCached());
  EXPECT_EQ(Path(), built);
  // A further build is needed to show that the damaged file was replaced; the one before only
  // proves that it was not used.
  ASSERT_TRUE(nav->Build());
  EXPECT_TRUE(nav->LastBuildWasCached());
}

TEST_F(CacheTest, noCacheDirectory_should_buildEveryTime) {
  nav->SetCacheDirectory("");
  Scene();
  ASSERT_TRUE(nav->Build());
  // Same inputs as just before: with a cache directory this build would have been loaded from it.
  ASSERT_TRUE(nav->Build());
  EXPECT_FALSE(nav->LastBuildWasCached());
  EXPECT_TRUE(CacheFiles(cacheDir).empty());
}

TEST_F(CacheTest, rebuildWhileAgentsWalk_should_keepTheirGoals) {
  Scene();
  ASSERT_TRUE(nav->Build());
  NavMeshAgent& agent = Agent(Vec3(-15, 0, -12));
  const Vec3 goal(15, 0, 12);
  agent.SetDestination(goal);
  Step(20);
  // The building now covers z = -3 to 7, so the goal at z = 12 stays free while the way there may
  // change.
  building->GetTransform().Translate(Vec3(0, 0, 2));
  ASSERT_TRUE(nav->Build());
  // No new SetDestination after the rebuild: the agent must carry its goal over to the new mesh by
  // itself.
  EXPECT_TRUE(RunUntil([&] { return FlatDistance(agent.GetTransform().Position(), goal) < 0.1f; }, 30.0f));
}

}  // namespace
}  // namespace cc::test

namespace cc::test {
namespace {

struct MeshCase {
  const char* name;
  bool faceUp;     // corners clockwise seen from above
  // A negative factor on one axis mirrors the mesh and reverses its winding in world space.
  Vec3 scale;      // of the source object
  bool walkable;
};

class MeshSourceTest : public NavFixture, public ::testing::WithParamInterface<MeshCase> {};

TEST_P(MeshSourceTest, meshTriangles_should_beWalkableOnlyWhenFacingUp) {
  SceneObject& o = world.CreateObject("Plaza");
  o.GetTransform().SetLocalScale(GetParam().scale);
  auto* src = o.AddComponent<NavMeshSource>();
  // Corners 0, 1, 2 give the edges (0, 0, 20) and (20, 0, 20), whose cross product is (0, 400, 0),
  // pointing up. Swapping the last two indices of each triangle turns it downwards.
  std::vector<int> up = {0, 1, 2, 0, 2, 3};
  if (!GetParam().faceUp) up = {0, 2, 1, 0, 3, 2};
  src->SetTriangles({Vec3(-10, 0, -10), Vec3(-10, 0, 10), Vec3(10, 0, 10), Vec3(10, 0, -10)}, up);
  // Build returns false when the scene yields nothing walkable, so a mesh facing down fails the
  // build instead of leaving an empty mesh.
  EXPECT_EQ(nav->Build(), GetParam().walkable);
  NavMeshHit hit;
  EXPECT_EQ(nav->SamplePosition(Vec3(3, 0.5f, 3), 1.0f, NavAreas::AllAreas, hit), GetParam().walkable);
}

// The mirrored cases expect the same results as the plain ones: the source must make up for the
// reversed winding, so that mirroring an object does not turn its floor into a ceiling.
INSTANTIATE_TEST_SUITE_P(Windings, MeshSourceTest,
                         ::testing::Values(MeshCase{"Up", true, Vec3(1), true}, MeshCase{"Down", false, Vec3(1), false},
                                           MeshCase{"UpMirrored", true, Vec3(-1, 1, 1), true},
                                           MeshCase{"DownMirrored", false, Vec3(1, 1, -1), false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavFixture, badMeshSource_should_beIgnoredAndOthersStillBuilt) {
  Ground();
  SceneObject& o = world.CreateObject("Broken");
  // Index 7 points past the two vertices given, so the triangle cannot be used.
  o.AddComponent<NavMeshSource>()->SetTriangles({Vec3(0), Vec3(1, 0, 0)}, {0, 1, 7});
  SceneObject& odd = world.CreateObject("Odd");
  // "Lava" is not a known area name, and this source has to be passed over without failing the
  // build.
  odd.AddComponent<NavMeshSource>()->area = "Lava";
  EXPECT_TRUE(nav->Build());
  NavMeshHit hit;
  EXPECT_TRUE(nav->SamplePosition(Vec3(0, 0, 0), 0.5f, NavAreas::AllAreas, hit));
}

TEST_F(NavFixture, widenedAreaMask_should_letAgentLeaveTheRoad) {
  Ground();
  Box("Road", 0, 0, 40, 6, 0.0f, 0.2f, "Road");
  ASSERT_TRUE(nav->Build());
  NavMeshAgent& car = Agent(Vec3(-15, 0, 0));
  car.areaMask = NavAreas::Mask("Road");
  const Vec3 kerbside(10, 0, 12);
  ASSERT_TRUE(car.SetDestination(kerbside));
  EXPECT_LT(car.destination().z, 3.5f);  // the nearest road point
  Step(10);
  car.areaMask = NavAreas::AllAreas;  // as when the player leaves a car
  // The first order had moved the goal to the road's edge. Widening the mask does not bring the
  // original point back, so it is asked for again.
  ASSERT_TRUE(car.SetDestination(kerbside));
  EXPECT_TRUE(RunUntil([&] { return FlatDistance(car.GetTransform().Position(), kerbside) < 0.1f; }, 20.0f));
}

}  // namespace
}  // namespace cc::test
