#pragma once
// A ring of dots chasing round while the screen waits (the main menu before its body shows). It
// hides itself for good once `_HideWhenShown` is active.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace cc::ui {
class Image;
}

class LoadingSpinner : public cc::Component {
 public:
  cc::ObjectRef _HideWhenShown;  // when this object shows, the spinner goes
  int _Dots = 8;                 // dots round the ring
  float _Radius = 62.0f;         // canvas units from the centre to a dot's centre
  float _DotSize = 26.0f;        // canvas units
  float _Turns = 1.0f;           // turns of the lit dot per second

  void Start() override;
  void Update() override;

  /// Index of the brightest dot now.
  int LeadDot() const;

 private:
  std::vector<cc::Ref<cc::ui::Image>> mDots;
  float mTime = 0.0f;
};
