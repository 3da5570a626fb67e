#pragma once
// The guidance arrow (template "Objects/ArrowToTask"): floats 3 m from the player towards its goal
// point, turned to look at it, and removes itself once the player is within 10 m of the point.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

class ArrowToTask : public cc::Component {
 public:
  cc::Vec3 _Point{0.0f};  // the goal point, world metres; written right after the arrow is created

  /// Registers the arrow in ObjectsGL and takes its place beside the player.
  void Start() override;
  void Update() override;

  /// Unit vector from the player towards `_Point` as last computed (zero when they coincide).
  const cc::Vec3& Direction() const { return _Direction; }

  static constexpr float kReachDistance = 10.0f;  // metres (3D) at which the goal counts as reached
  static constexpr float kAhead = 3.0f;           // metres from the player towards the goal

 private:
  /// Places and turns the arrow for the player's current position.
  void Follow(const cc::Vec3& player);

  cc::Vec3 _Direction{0.0f};  // unit vector from the player towards _Point, recomputed every frame
};
