#pragma once
// The aim of the HUD: a small cross at the screen centre while a gun is in hand on foot (none for
// grenades or food, none while driving), and a brief hit marker over it when the player's shot
// hits a person, a car or a prop. The objects are active only while shown.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class Reticle : public cc::Component {
 public:
  cc::ObjectRef _Reticle;    // the cross (object "Reticle")
  cc::ObjectRef _HitMarker;  // the hit ticks (object "HitMarker")

  static constexpr float kHitMarkerTime = 0.25f;  // seconds a hit marker stays

  void Update() override;

  /// The fire button's shot hit something that takes damage.
  static void NoteHit();
  /// True while the player is on foot, alive, with a gun in hand.
  static bool GunInHand();

 private:
  inline static float sLastHit = -1.0e9f;  // game time of the last hit
};
