#pragma once
/// Frame clock of the running world. Written only by World::Frame; read anywhere on the main thread.
#include <cstdint>

namespace cc {

class Time {
 public:
  static float deltaTime;          ///< Scaled seconds of the current frame, >= 0.
  static float unscaledDeltaTime;  ///< Real seconds of the current frame, >= 0.
  static float time;               ///< Scaled seconds since the world started, at this frame.
  static float unscaledTime;       ///< Real seconds since the world started, at this frame.
  static float fixedDeltaTime;     ///< Seconds of one physics step (0.02).
  /// Physics steps one frame runs at most (16, a third of a second at the default step); a longer
  /// frame drops the rest of its time, so a slow frame cannot make the next one slower still.
  static int maxPhysicsStepsPerFrame;
  static int64_t frameCount;       ///< Frames completed before this one.

  /// Precise clocks behind `time` and `unscaledTime`, used to schedule waits without float drift.
  static double timeExact;
  static double unscaledTimeExact;

  /// Back to the start of time (a new world).
  static void Reset();
};

}  // namespace cc
