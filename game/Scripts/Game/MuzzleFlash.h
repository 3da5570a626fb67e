#pragma once
// The flash at the muzzle of a held gun: hidden until the fire button flashes it for a moment.
#include "engine/core/Component.h"

class MuzzleFlash : public cc::Component {
 public:
  float showTime = 0.06f;  // seconds a flash stays visible
  float size = 1.0f;       // uniform scale while visible

  void Start() override;
  void Update() override;
  /// Shows the flash now, turned a little each time so that shots do not look alike.
  void Flash();

  bool Visible() const { return mTimeLeft > 0.0f; }

 private:
  float mTimeLeft = 0.0f;
  bool mFresh = false;  // flashed since the last frame
  int mTurn = 0;
  void Show(bool visible);
};
