#pragma once
// The sign of being hit: each time the player's life points drop, the screen edges pulse red and
// fade in about a second; when the hit was a shot, an arc near the rim points towards the shooter
// and keeps pointing there while the player turns. The object is active only while shown.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"

class HitVignette : public cc::Component {
 public:
  cc::ObjectRef _Vignette;            // the overlay (object "HitVignette")
  cc::Ref<cc::ui::Image> _Edge;       // the red edges
  cc::Ref<cc::ui::Image> _Arc;        // the arc towards the shooter

  static constexpr float kFadeTime = 1.0f;     // seconds from a hit to a clear screen
  static constexpr float kShotWindow = 0.15f;  // a shot this recent counts as the hit's cause

  void Update() override;

  /// The shooter's direction as the arc shows it: degrees clockwise from straight ahead (0 ahead,
  /// 90 right), from the view's position and rotation; 0 when they coincide.
  static float ArcDegrees(const cc::Vec3& viewPosition, const cc::Quat& viewRotation, const cc::Vec3& shooter);

  bool HasShooter() const { return mHasShooter; }
  float Age() const { return mAge; }

 private:
  int mLastLifes = 0;
  bool mSeenLifes = false;
  float mAge = kFadeTime;
  bool mHasShooter = false;
  cc::Vec3 mShooter{0.0f};
  cc::ObjectRef mShooterObject;
};
