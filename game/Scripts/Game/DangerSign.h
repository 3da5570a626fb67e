#pragma once
// The danger sign of the HUD: a police badge that pulses while any armed person (police or a
// gangster, alive) has the player as target. The object is active only while shown.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/RectTransform.h"

namespace cc {
class World;
}
class People;

class DangerSign : public cc::Component {
 public:
  cc::ObjectRef _Sign;                      // the sign (object "DangerSign")
  cc::Ref<cc::ui::RectTransform> _Badge;    // the badge inside it, which pulses

  static constexpr float kPulseRate = 2.0f;   // pulses per second
  static constexpr float kPulseSize = 0.15f;  // share of its size the badge shrinks by at the low point

  void Update() override;

  /// Armed people who have the player as target, alive.
  static std::vector<People*> Threats(cc::World& world);

 private:
  cc::Vec2 mBadgeSize{0.0f};
};
