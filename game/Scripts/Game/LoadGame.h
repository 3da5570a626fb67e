#pragma once
// The map start-up: prepares the registry for a fresh visit to the map and restores the saved
// progress. It runs before every other component of the map scene, so everything that starts in
// the same frame finds lives, stage, money, backpack and UI root in place.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class LoadGame : public cc::Component {
 public:
  /// The map's UI root canvas. When the content leaves it unset, the start-up takes the scene's
  /// object named "Canvas" (the map scene's UI root by convention).
  cc::ObjectRef _Canvas;

  /// Registry set-up, resets (message text, lives 100, not hidden, not dead), UI root, then
  /// sensitivity, stage, money and backpack from the store; the loading overlay when online.
  void Start() override;
};
