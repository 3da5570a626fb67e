#pragma once
// The feedback of a pick-up: the item's icon flies from the screen centre (where the player was
// looking when they tapped) into the HUD's backpack icon, shrinking, and is gone in `_Time`.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class PickupFly : public cc::Component {
 public:
  float _Time = 0.6f;  // seconds of the flight

  /// Starts the flight of the icon of that item Prefab under the UI root; nothing without a root
  /// or a backpack icon. Returns the flying object.
  static cc::SceneObject* Launch(const std::string& prefab);

  void Start() override;
  void Update() override;

 private:
  cc::Vec2 mFrom{0.0f};
  cc::Vec2 mTo{0.0f};
  float mAge = 0.0f;
};
