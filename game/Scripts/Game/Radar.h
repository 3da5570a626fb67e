#pragma once
// The radar in a HUD corner: a heading-up disc about 120 m across, drawn in code into one image a
// few times a second. It shows the streets and blocks of the city generator's layout, the player
// at the centre, the guidance arrow's goal (on the rim when beyond range), the shop's door and the
// armed people who have the player as target; nothing else about a stage. It takes no taps.
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"

class CityGenerator;

class Radar : public cc::Component {
 public:
  cc::ObjectRef _Radar;          // the disc (object "Radar")
  cc::Ref<cc::ui::Image> _Map;   // the image the map is drawn into

  static constexpr float kRange = 60.0f;        // metres from the centre to the rim
  static constexpr int kPixels = 192;           // image size
  static constexpr float kRedrawTime = 0.1f;    // seconds between redraws

  void Update() override;

  /// Where a world point lies on the disc, seen from `centre` with the view turned to `yawDegrees`:
  /// (-1..1 across, -1..1 ahead) at kRange, beyond it clamped to the rim when `clamp`.
  static cc::Vec2 ToDisc(const cc::Vec3& centre, float yawDegrees, const cc::Vec3& point, bool clamp);
  /// The goal marker's world point: the guidance arrow's goal; none without an arrow.
  static std::optional<cc::Vec3> GoalPoint();
  /// The goal marker on the disc as last drawn; none when not drawn.
  const std::optional<cc::Vec2>& GoalMarker() const { return mGoalMarker; }

 private:
  void Redraw();
  float mSinceDraw = kRedrawTime;
  uint32_t mImage = 0;
  cc::Ref<CityGenerator> mCity;
  std::optional<cc::Vec2> mGoalMarker;
};
