#pragma once
/// Quality levels and the render scale: how much a frame of the world view costs. The player's
/// choice is saved in the prefs store; without one, a short timed warm-up picks it (QualityWarmup).

namespace cc {

enum class ShadowQuality { Off, Low, High };

/// What one quality level draws.
struct QualityLevel {
  ShadowQuality shadows;  ///< Sun shadows: none, a small map with few filter taps, or the full map.
  int shadowMapSize;      ///< Shadow-map resolution in texels (unused when shadows are off).
  float shadowDistance;   ///< Metres in front of the camera that receive shadows.
  float viewDistance;     ///< Metres; shapes farther away are not drawn and fog closes in before. 0: the camera's far clip.
  bool surfaceDetail;     ///< Surface noise and highlights in the shape shader.
};

/// The render choice: a quality level and a render scale.
struct RenderQuality {
  static constexpr int kLowest = 0;                   ///< Level index of the cheapest look.
  static constexpr int kHighest = 2;                  ///< Level index of the full look (the default).
  static constexpr int kMinScale = 50;                ///< Render scale in percent of the window, lowest.
  static constexpr int kMaxScale = 100;               ///< Render scale, highest (no offscreen target).
  static constexpr int kScaleStep = 25;               ///< One step of the settings panel, percent.
  static constexpr const char* kLevelKey = "RenderQuality";  ///< Prefs key of the level (int).
  static constexpr const char* kScaleKey = "RenderScale";    ///< Prefs key of the scale (int, percent).

  int level = kHighest;      ///< kLowest..kHighest.
  int scalePercent = 100;    ///< kMinScale..kMaxScale.

  /// The level's table entry (the index is clamped).
  static const QualityLevel& Level(int level);
  /// The same choice with both values brought into range.
  RenderQuality Clamped() const;
  bool operator==(const RenderQuality&) const = default;
};

/// The first-run choice: renders a few frames at each step from the cheapest look up and keeps
/// the last step whose median frame time holds 30 frames a second, stopping at the first that does
/// not (the cheapest step when none holds). As a step's cost rises with the look, this is the
/// first step from the top that holds, but the steps above the first one too slow are never drawn:
/// their targets (the bigger shadow maps) are not made at all on a machine that cannot hold them.
class QualityWarmup {
 public:
  /// Frames at the first step before any is measured: the first frames of a map are slower for
  /// reasons other than the look (the load's last work still runs beside them), and measured from
  /// the cheapest step up they would otherwise fall on the full-scale steps.
  static constexpr int kLeadInFrames = 16;
  static constexpr int kSettleFrames = 2;    ///< Frames of a step not measured (targets are made).
  static constexpr int kMeasuredFrames = 6;  ///< Frames of a step measured.
  static constexpr double kTargetSeconds = 1.0 / 30.0;  ///< The frame time a step must hold.
  static constexpr int kStepCount = 5;
  /// From the cheapest look up: a larger render scale first, then higher levels.
  static constexpr RenderQuality kSteps[kStepCount] = {{0, 50}, {0, 75}, {0, 100}, {1, 100}, {2, 100}};

  /// The choice to render the next frame with.
  RenderQuality Current() const { return kSteps[mStep]; }
  /// One frame rendered with Current() took `seconds` (wall time). True once the choice is made.
  bool AddFrame(double seconds);
  bool Finished() const { return mFinished; }
  /// The chosen step (valid once Finished).
  RenderQuality Choice() const { return kSteps[mChoice]; }

 private:
  int mStep = 0;
  int mChoice = 0;
  int mFrames = 0;
  int mLeadIn = 0;
  double mTimes[kMeasuredFrames] = {};
  bool mFinished = false;
};

}  // namespace cc
