#pragma once
// The menu's night skyline comes alive while the menu body waits to show: windows light up one by
// one across the buildings and now and then go dark again. The windows are made at start as
// children of the buildings under `_Skyline`; their pattern is fixed, so every visit looks alike.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace cc::ui {
class Image;
}

class MenuSkyline : public cc::Component {
 public:
  cc::ObjectRef _Skyline;          // the object whose children are the buildings
  float _LightUpSeconds = 4.0f;    // by then nearly every window has come on
  float _WindowSpacing = 58.0f;    // canvas units between window rows
  float _WindowLit = 0.8f;         // alpha of a lit window

  void Start() override;
  void Update() override;

  int WindowCount() const { return int(mWindows.size()); }
  /// Windows lit now (alpha above half of `_WindowLit`).
  int LitCount() const;

 private:
  struct Window {
    cc::Ref<cc::ui::Image> image;
    float onAt;    // seconds after start when it first lights
    float phase;   // of its occasional dark spell
  };
  std::vector<Window> mWindows;
  float mTime = 0.0f;
};
