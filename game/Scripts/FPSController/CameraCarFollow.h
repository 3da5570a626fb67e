#pragma once
// The driving camera's chase view: the view object sits behind and above the car and swings after
// the car's heading with a smooth lag, so turns read well without the picture jerking.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

class CameraCarFollow : public cc::Component {
 public:
  cc::ObjectRef view;       // the child object with the camera
  float distance = 6.5f;    // metres behind the mount point
  float height = 0.9f;      // metres above the mount point
  float pitch = 9.0f;       // degrees, looking down
  float followRate = 4.0f;  // per second: how fast the view catches up with the car's heading

  void Update() override;

  float SmoothedYaw() const { return mYaw; }

 private:
  float mYaw = 0.0f;  // heading the view looks along, degrees
  bool mHasYaw = false;
};
