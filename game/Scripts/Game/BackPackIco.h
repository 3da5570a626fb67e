#pragma once
// The HUD backpack icon: opens the backpack window, one at a time.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class BackPackIco : public cc::Component {
 public:
  /// Opens the window unless one is open already.
  void _OpenBackPack();

  cc::SceneObject* Window() const { return _BackPackObj.Get(); }

 private:
  cc::ObjectRef _BackPackObj;  // the open window; absent when never opened or closed since
};
