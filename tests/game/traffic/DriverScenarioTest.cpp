// A player's drive through the application's driver, in the real city: walk from the spawn to the
// car parked up the street, get in by the door icon, turn round and drive 100 m down the street
// with the driving buttons (pressed through their keys), stop, get out and walk on.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "support/DriverProcess.h"
#include "support/TempDir.h"

namespace traffic_test {
namespace {

using Json = nlohmann::json;

/// The headless application with its driver, spoken to one line at a time.
class Driver {
 public:
  explicit Driver(const std::filesystem::path& dir)
      : mApp((dir / "data").string(), (dir / "stderr.txt").string(), {"--seed", "5"}) {}
  bool Running() const { return mApp.Running(); }

  /// Sends one command and returns its answer (null when the application is gone).
  Json operator()(const std::string& command) { return Running() ? mApp.Send(command) : Json(); }

  /// Position of the first object with that name.
  Json Find(const std::string& what) { return (*this)("find " + what)["objects"]; }
  std::pair<float, float> XZ(const std::string& name) {
    const Json objects = Find("name=" + name);
    if (!objects.is_array() || objects.empty()) return {NAN, NAN};
    const Json& p = objects[0]["position"];
    return {p[0].get<float>(), p[2].get<float>()};
  }
  Json Component(uint64_t id, const std::string& type) { return (*this)("inspect " + std::to_string(id))["components"][type]; }

 private:
  cc::test::DriverProcess mApp;
};

float DeltaAngle(float from, float to) {
  float d = std::fmod(to - from, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d <= -180.0f) d += 360.0f;
  return d;
}

TEST(DriverScenario, walkToAParkedCarDriveItHundredMetresDownTheStreetAndGetOut) {
  const std::filesystem::path dir = cc::test::MakeTempDir("cc-traffic-driver");
  ASSERT_FALSE(dir.empty());
  {
    Driver d(dir);
    ASSERT_TRUE(d.Running());
    ASSERT_EQ(d("load Map0")["name"], "Map0");
    d("step 240");

    // The car parked three quarters up the spawn's block, by the far kerb.
    constexpr float kCarX = -12.0f, kCarZ = -13.75f;
    uint64_t carId = 0;
    for (const Json& o : d.Find("type=Car")) {
      const Json& p = o["position"];
      if (std::hypot(p[0].get<float>() - kCarX, p[2].get<float>() - kCarZ) < 0.5f) carId = o["id"].get<uint64_t>();
    }
    ASSERT_NE(carId, 0u) << "no car parked at the spot up the street";
    EXPECT_EQ(d.Component(carId, "Car")["_Lock"], false);

    // Walk: west into the road, then north alongside the car until the door icon shows.
    d("stick move -1 0");
    for (int i = 0; i < 100 && d.XZ("Player").first > -9.9f; ++i) d("step 2");
    d("stick move 0 1");
    bool icon = false;
    for (int i = 0; i < 300 && !icon; ++i) {
      d("step 2");
      icon = !d.Find("name=HandCarDoor").empty();
    }
    d("stick move 0 0");
    ASSERT_TRUE(icon) << "no door icon; player at " << d.XZ("Player").first << ", " << d.XZ("Player").second;

    // In by the icon.
    EXPECT_TRUE(d("click HandCarDoor")["ok"].get<bool>());
    d("step 2");
    ASSERT_EQ(d("global ObjectsGL._PlayerHide")["value"], true);
    const Json controls = d.Find("type=CanvasCarControll");
    ASSERT_EQ(controls.size(), 1u);
    const uint64_t controlsId = controls[0]["id"].get<uint64_t>();
    auto yaw = [&] { return d.Component(carId, "Transform")["eulerAngles"][1].get<float>(); };
    auto speed = [&] { return d.Component(controlsId, "CanvasCarControll")["_Speed"].get<float>(); };
    auto carXZ = [&] {
      const Json p = d.Component(carId, "Transform")["position"];
      return std::pair<float, float>(p[0].get<float>(), p[2].get<float>());
    };

    // Turn round to the right at walking pace.
    d("key D down");
    bool throttle = false;
    for (int i = 0; i < 400 && std::abs(DeltaAngle(yaw(), 180.0f)) > 6.0f; ++i) {
      const float v = speed();
      if (v < 1.5f && !throttle) d("key W down"), throttle = true;
      if (v > 2.5f && throttle) d("key W up"), throttle = false;
      d("step 2");
    }
    d("key D up");
    ASSERT_LT(std::abs(DeltaAngle(yaw(), 180.0f)), 6.0f) << "the car did not turn round";

    // Down the street: full throttle, steering for the lane west of the centre line.
    const auto start = carXZ();
    if (!throttle) d("key W down");
    std::string held;
    float minX = 1e9f, maxX = -1e9f;
    for (int i = 0; i < 600; ++i) {
      const auto [x, z] = carXZ();
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
      if (start.second - z >= 100.0f) break;
      const float want = 180.0f + std::clamp(4.0f * (x + 10.0f), -15.0f, 15.0f);
      const float e = DeltaAngle(yaw(), want);
      const std::string key = e > 1.0f ? "D" : (e < -1.0f ? "A" : "");
      if (key != held) {
        if (!held.empty()) d("key " + held + " up");
        if (!key.empty()) d("key " + key + " down");
        held = key;
      }
      d("step 2");
    }
    if (!held.empty()) d("key " + held + " up");
    d("key W up");
    const auto end = carXZ();
    EXPECT_GE(start.second - end.second, 100.0f) << "stuck at z " << end.second;
    EXPECT_GT(minX, -13.0f);  // never onto the sidewalks of the street
    EXPECT_LT(maxX, -3.0f);
    EXPECT_NEAR(speed(), 10.0f, 0.5f);
    const float carY = d.Component(carId, "Transform")["position"][1].get<float>();
    EXPECT_NEAR(carY, 0.0f, 0.1f);

    // Brake to a stop and get out.
    d("key S down");
    for (int i = 0; i < 200 && speed() > 0.3f; ++i) d("step 2");
    d("key S up");
    d("step 30");
    EXPECT_EQ(speed(), 0.0f);
    EXPECT_TRUE(d("click HandCarDoor")["ok"].get<bool>());
    d("step 2");
    EXPECT_EQ(d("global ObjectsGL._PlayerHide")["value"], false);
    EXPECT_TRUE(d.Find("type=CanvasCarControll").empty());
    const auto out = d.XZ("Player");
    const auto parked = carXZ();
    EXPECT_LT(std::hypot(out.first - parked.first, out.second - parked.second), 0.5f);
    d("stick move 1 0");
    d("step 90");
    d("stick move 0 0");
    const auto walked = d.XZ("Player");
    EXPECT_GT(std::hypot(walked.first - out.first, walked.second - out.second), 2.0f);
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
}  // namespace traffic_test
