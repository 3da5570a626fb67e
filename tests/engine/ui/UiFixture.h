#pragma once
// Builds UI objects by code on a world with a fixed screen size; no window needed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/platform/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace cc::ui::testing {

/// Records pointer events that reach its object.
class PointerRecorder : public Component {
 public:
  int downs = 0;
  int ups = 0;
  PointerEvent last;
  void OnPointerDown(const PointerEvent& e) override {
    ++downs;
    last = e;
  }
  void OnPointerUp(const PointerEvent& e) override {
    ++ups;
    last = e;
  }
};

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Input::Instance().Reset();
    ui().SetScreenSize({1920.0f, 1080.0f});
    ui().SetWorldPicker([this](World&, Vec2, WorldHit& hit) {
      if (!worldTarget) return false;
      hit.object = worldTarget;
      hit.point = {1.0f, 2.0f, 3.0f};
      return true;
    });
  }
  void TearDown() override { Input::Instance().Reset(); }

  UISystem& ui() { return world.GetSystem<UISystem>(); }

  SceneObject& MakeCanvas(const std::string& name = "Canvas", int sortingOrder = 0) {
    SceneObject& o = world.CreateObject(name);
    o.AddComponent<Canvas>()->sortingOrder = sortingOrder;
    return o;
  }
  /// An element with a centre-anchored rect at `center` (canvas units from the bottom-left) of `size`.
  SceneObject& MakeRect(const std::string& name, SceneObject& parent, Vec2 center, Vec2 size) {
    SceneObject& o = world.CreateObject(name, &parent);
    auto* rt = o.AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = Vec2(0.0f);
    rt->anchoredPosition = center;
    rt->sizeDelta = size;
    return o;
  }
  SceneObject& MakeButton(const std::string& name, SceneObject& parent, Vec2 center, Vec2 size = {200, 100}) {
    SceneObject& o = MakeRect(name, parent, center, size);
    o.AddComponent<Image>();
    o.AddComponent<Button>();
    o.AddComponent<PointerRecorder>();
    return o;
  }
  static PointerRecorder& Rec(SceneObject& o) { return *o.GetComponent<PointerRecorder>(); }

  World world;
  SceneObject* worldTarget = nullptr;  // what the stub camera ray hits
};

}  // namespace cc::ui::testing
