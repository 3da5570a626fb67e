#pragma once
// The fire button of the item in hand. A gun fires an instant 40 m ray shot from the player camera
// (unlimited ammunition); a grenade is thrown and its count goes down by one. Every accepted press,
// at most one per 0.3 s, raises the player's shooting flag.
#include "engine/core/Component.h"
#include "engine/physics/Physics.h"
#include "Scripts/Objects/CatalogueRef.h"

class ShootIco : public cc::Component {
 public:
  CatalogueRef _ItemsClass;  // catalogue entry of the item in hand; its count is the one thrown from

  void Start() override;
  /// The button's handler.
  void _Shoot();

  float LastPressTime() const { return _TimeLeft; }
  const cc::RaycastHit& LastHit() const { return hit; }

  static constexpr float kGate = 0.3f;           // seconds between accepted presses
  static constexpr float kRange = 40.0f;         // metres a shot reaches
  static constexpr int kPeopleDamage = 34;       // lives a shot takes from a person
  static constexpr int kCarDamage = 19;          // lives a shot takes from a car
  static constexpr float kThrowForce = 600.0f;   // newtons, for one physics step

 private:
  cc::RaycastHit hit;     // result of the last gun ray (its pointers are only good in that frame)
  float _TimeLeft = 0.0f; // time since start of the last accepted press
  double mLastPressExact = 0.0;  // the same on the exact clock, which the gate compares
  static constexpr double kGateTolerance = 1e-6;  // seconds

  void Fire();
  void Throw(ItemsClass& entry);
};
