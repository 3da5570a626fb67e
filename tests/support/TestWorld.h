#pragma once
// A fresh world per test, and a recording component that logs its callbacks in order.
#include <string>
#include <vector>

#include "engine/core/Registration.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace cc::test {

/// Callback log shared by every Recorder of a test.
inline std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

/// Logs "<name>:<callback>" for each engine callback.
class Recorder : public Component {
 public:
  std::string label = "r";
  int updates = 0;
  int fixedUpdates = 0;
  void Start() override { Log().push_back(label + ":Start"); }
  void Update() override {
    ++updates;
    Log().push_back(label + ":Update");
  }
  void FixedUpdate() override { ++fixedUpdates; }
  void OnEnable() override { Log().push_back(label + ":OnEnable"); }
  void OnDisable() override { Log().push_back(label + ":OnDisable"); }
  void OnDestroy() override { Log().push_back(label + ":OnDestroy"); }
};

/// Owns a world; clears the log.
class WorldFixture {
 public:
  WorldFixture() { Log().clear(); }
  World world;
  /// Runs `n` frames of 1/60 s.
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) world.Frame(1.0f / 60.0f);
  }
};

}  // namespace cc::test
