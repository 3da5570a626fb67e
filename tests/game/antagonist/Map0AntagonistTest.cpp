// The antagonist in the real city: loads "Map0" from the repository's content headless and checks
// the figure (tall, glowing eyes, the kick on its attack), its wiring, and that its patrol points are
// open ground on the navmesh, reachable, and spread through the city away from the player's spawn.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/animation/Animator.h"
#include "engine/animation/ProceduralFigureAnimator.h"
#include "engine/content/Content.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/navigation/NavAreas.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "game/player/Map0World.h"
#include "Scripts/Bots/Drovna.h"
#include "Scripts/Bots/DrovnaSounds.h"

namespace antagonist_test {
namespace {

using cc::Vec3;

// Loads the real map once and lets the tests look at the same antagonist in that shared world. The
// suite's setup records where it stands right after loading, and each test's setup finds it again.
// The wiring, figure and patrol tests only read the scene, but the last test runs frames and
// leaves the world changed, so distances from the start use the recorded position and not the
// current one. The template test builds in a separate world. Distances along the ground leave out
// height, so a step or kerb does not count.
float Flat(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

class Map0AntagonistTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sLoaded = player_test::Map0World::Load(1);
    // Stays at the origin if the load failed or the map holds no antagonist; SetUp then fails
    // before a test can use it.
    if (auto* d = sLoaded ? W().FindObjectOfType<Drovna>() : nullptr) sStart = d->GetTransform().Position();
  }
  static void TearDownTestSuite() { player_test::Map0World::Unload(); }
  void SetUp() override {
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests may use the
    // antagonist without checking it again.
    ASSERT_TRUE(sLoaded) << "Map0 did not build; see the messages above";
    drovna = W().FindObjectOfType<Drovna>();
    ASSERT_NE(drovna, nullptr);
  }
  static cc::World& W() { return player_test::Map0World::W(); }
  std::vector<cc::SceneObject*> PatrolPoints() const {
    std::vector<cc::SceneObject*> out;
    cc::SceneObject* root = W().FindByName("PatrolPoints");
    if (!root) return out;
    // Only direct children with the tag count. A missing root gives an empty list, which the
    // caller's minimum of 12 points turns into a failure.
    for (cc::Transform* t : root->GetTransform().Children()) {
      if (t->Object().CompareTag("Bots")) out.push_back(&t->Object());
    }
    return out;
  }

  Drovna* drovna = nullptr;
  static inline bool sLoaded = false;
  static inline Vec3 sStart{0.0f};
};

TEST_F(Map0AntagonistTest, template_should_buildWithoutMessages) {
  cc::World w;
  ASSERT_NE(cc::Content::Instantiate(w, "Map/Antagonist"), nullptr);
  // The message is evaluated only when the check fails, so front() is never called on an empty
  // list.
  EXPECT_TRUE(cc::Content::LastErrors().empty()) << cc::Content::LastErrors().front();
}

TEST_F(Map0AntagonistTest, antagonist_should_beWiredToItsPartsAndThePlayer) {
  EXPECT_EQ(W().FindObjectsOfType<Drovna>().size(), 1u);
  EXPECT_NE(drovna->_NavMeshAgent.Get(), nullptr);
  ASSERT_NE(drovna->_Animator.Get(), nullptr);
  ASSERT_NE(drovna->_HeadBot.Get(), nullptr);
  ASSERT_NE(drovna->_DeadCameraPos.Get(), nullptr);
  EXPECT_EQ(drovna->_Player.Get(), ObjectsGL::_Player.Get());
  EXPECT_GE(drovna->_Spawn.size(), 12u);
  for (const char* p : {"walk", "idle", "attack"}) EXPECT_TRUE(drovna->_Animator->HasParameter(p)) << p;
  // Its own collider never meets its line of sight or the player's shots.
  EXPECT_EQ(drovna->Object().Layer(), cc::Layers::IgnoreRaycast);
  // The kick: an event of the attack animation calls the model's sound handler.
  cc::SceneObject& model = drovna->_Animator->Object();
  // The event is tied to its handler by name. Looking up the figure's own attackEvent among the
  // sound component's handlers makes a rename on either side fail here.
  auto* figure = model.GetComponent<cc::ProceduralFigureAnimator>();
  ASSERT_NE(figure, nullptr);
  ASSERT_NE(model.GetComponent<DrovnaSounds>(), nullptr);
  EXPECT_NE(model.GetComponent<DrovnaSounds>()->Type()->FindHandler(figure->attackEvent), nullptr);
}

TEST_F(Map0AntagonistTest, figure_should_beTallWithGlowingEyes) {
  const Vec3 feet = drovna->GetTransform().Position();
  EXPECT_GT(drovna->_HeadBot->GetTransform().Position().y - feet.y, 2.4f);
  cc::SceneObject* head = nullptr;
  // Searches only the model's direct children, so the head must not be nested deeper.
  for (cc::Transform* t : drovna->_Animator->Object().GetTransform().Children()) {
    if (t->Object().Name() == "Head") head = &t->Object();
  }
  ASSERT_NE(head, nullptr);
  int glowing = 0;
  // A renderer counts as glowing from an emissive of 0.9 up. The total must be exactly two, so a
  // third bright part anywhere under the head fails as well.
  for (cc::MeshRenderer* r : head->GetComponentsInChildren<cc::MeshRenderer>()) glowing += r->emissive >= 0.9f ? 1 : 0;
  EXPECT_EQ(glowing, 2);
  // The death view is above the figure.
  EXPECT_GT(drovna->_DeadCameraPos->GetTransform().Position().y - feet.y, 3.0f);
}

TEST_F(Map0AntagonistTest, patrolPoints_should_beOpenReachableAndSpreadAwayFromTheSpawn) {
  cc::NavigationSystem* nav = W().FindSystem<cc::NavigationSystem>();
  ASSERT_NE(nav, nullptr);
  ASSERT_TRUE(nav->HasNavMesh());
  const std::vector<cc::SceneObject*> points = PatrolPoints();
  ASSERT_GE(points.size(), 12u);
  const Vec3 spawn = W().FindByName("Spawn")->GetTransform().Position();
  EXPECT_GT(Flat(sStart, spawn), 150.0f);  // it starts far from the player
  // Both values start huge and only shrink. The check for at least 12 points above keeps an empty
  // list from passing with 1e9.
  float nearestToSpawn = 1e9f, closestPair = 1e9f;
  for (cc::SceneObject* p : points) {
    const Vec3 at = p->GetTransform().Position();
    SCOPED_TRACE(p->Name());
    cc::RaycastHit hit;
    // The ray starts 80 m above the point and runs 200 m down, so it meets a roof or other cover
    // before the ground. For a point at height 0 it spans 80 to -120.
    ASSERT_TRUE(cc::Physics::Raycast(at + Vec3(0.0f, 80.0f, 0.0f), cc::Vectors::Down, 200.0f, hit));
    EXPECT_LT(hit.point.y, 0.5f) << "something stands on it: " << hit.Object()->Name();
    cc::NavMeshPath path;
    ASSERT_TRUE(nav->CalculatePath(sStart, at, cc::NavAreas::AllAreas, path));
    EXPECT_TRUE(path.complete);
    // Must hold before the last corner is read below.
    ASSERT_FALSE(path.corners.empty());
    EXPECT_LT(Flat(path.corners.back(), at), 0.5f);  // arrival (1.4 m) is reached, not left to the stuck rule
    nearestToSpawn = std::min(nearestToSpawn, Flat(at, spawn));
    for (cc::SceneObject* q : points) {
      // Skipping the point itself matters, since its distance of 0 would become the minimum. Each
      // pair is measured from both ends, which does not change the result.
      if (q != p) closestPair = std::min(closestPair, Flat(at, q->GetTransform().Position()));
    }
  }
  EXPECT_GT(nearestToSpawn, 40.0f);
  EXPECT_GT(closestPair, 25.0f);
}

TEST_F(Map0AntagonistTest, afterSomeSeconds_should_beWalkingItsPatrol) {
  // 300 frames at a sixtieth of a second are 5 s, so ending more than 8 m from the start takes an
  // average above 1.6 m/s in a straight line. The fatal check stops at the first idle frame.
  for (int i = 0; i < 300; ++i) {
    W().Frame(1.0f / 60.0f);
    ASSERT_FALSE(drovna->_Animator->GetBool("idle"));
  }
  EXPECT_GT(Flat(drovna->GetTransform().Position(), sStart), 8.0f);
  EXPECT_TRUE(drovna->_Animator->GetBool("walk"));
  EXPECT_FALSE(ObjectsGL::_PlayerDead);
}

}  // namespace
}  // namespace antagonist_test
