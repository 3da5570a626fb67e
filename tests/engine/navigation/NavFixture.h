#pragma once
// Small generated scenes for navigation tests: a ground slab, boxes as buildings and roads, agents.
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/navigation/NavAreas.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshSource.h"
#include "engine/navigation/NavigationSystem.h"

namespace cc::test {

class NavFixture : public ::testing::Test {
 protected:
  static constexpr float kDt = 1.0f / 30.0f;

  void SetUp() override {
    Random::Seed(12345);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    cacheDir = std::filesystem::temp_directory_path() / ("cc_nav_" + std::to_string(::getpid()) + "_" + name);
    std::filesystem::remove_all(cacheDir);
    nav = &world.GetSystem<NavigationSystem>();
    nav->SetCacheDirectory(cacheDir.string());
  }
  void TearDown() override { std::filesystem::remove_all(cacheDir); }

  /// A box source with its top face at `top`, centred on (x, z) with the given footprint and height.
  SceneObject& Box(const std::string& name, float x, float z, float sizeX, float sizeZ, float top, float height,
                   const std::string& area) {
    SceneObject& o = world.CreateObject(name);
    o.GetTransform().SetPosition(Vec3(x, top - height * 0.5f, z));
    auto* src = o.AddComponent<NavMeshSource>();
    src->size = Vec3(sizeX, height, sizeZ);
    src->area = area;
    return o;
  }
  /// A 40 m square of walkable ground with its surface at y = 0.
  SceneObject& Ground(float size = 40.0f) { return Box("Ground", 0, 0, size, size, 0.0f, 0.2f, "Walkable"); }

  NavMeshAgent& Agent(const Vec3& position, const std::string& name = "Agent") {
    SceneObject& o = world.CreateObject(name);
    o.GetTransform().SetPosition(position);
    return *o.AddComponent<NavMeshAgent>();
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.Frame(kDt);
  }
  /// Runs frames until `done` holds or `seconds` of game time pass; `each` runs after every frame.
  template <class Done, class Each>
  bool RunUntil(Done done, float seconds, Each each) {
    for (int i = 0; i < int(seconds / kDt); ++i) {
      Step();
      each();
      if (done()) return true;
    }
    return false;
  }
  template <class Done>
  bool RunUntil(Done done, float seconds) {
    return RunUntil(done, seconds, [] {});
  }

  static float FlatDistance(const Vec3& a, const Vec3& b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

  World world;
  NavigationSystem* nav = nullptr;
  std::filesystem::path cacheDir;
};

}  // namespace cc::test
