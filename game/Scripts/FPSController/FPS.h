#pragma once
// Frame and physics-step counter of the HUD. Counts frames (and physics steps) in windows of just
// over one second and shows the count of the last completed window. Its start also fixes the
// application's frame pacing: 160 frames per second, vsync off, for the rest of the process.
// The display is hidden until the frame-counter key (F3) shows it; the key hides it again.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

class FPS : public cc::Component {
 public:
  cc::Ref<cc::ui::Text> fpsText;  // the counter display
  int32_t _Updates = 0;           // frames of the last completed window
  int32_t _UpdatesCols = 0;       // frames of the current window
  float _TimeUpd = 0.0f;          // length of the current frame window, seconds
  int32_t _FixUpdates = 0;        // physics steps of the last completed window
  int32_t _FixUpdatesCols = 0;    // physics steps of the current window
  float _FixTimeUpd = 0.0f;       // length of the current physics-step window, seconds

  inline static bool Shown = false;  // the display is on (for the whole process, like the key's effect)

  static constexpr int kTargetFrameRate = 160;  // frames per second asked of the application
  static constexpr float kWindow = 1.0f;        // a window closes once it is longer than this, seconds

  void Start() override;
  void Update() override;
  void FixedUpdate() override;

 private:
  bool mKeyWasDown = false;
};
