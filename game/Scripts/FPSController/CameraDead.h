#pragma once
// The death camera: freezes the view where the player died, shows the blood overlay after 0.8 s
// and hands over to the death panel after 1.5 s, removing the overlay and itself.
#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

class CameraDead : public cc::Component {
 public:
  // Fields in declaration order.
  cc::Vec3 _DeadCameraPos{0.0f};  // world position of the death view, metres; set by the creator before it starts
  cc::Vec3 _DeadCameraRot{0.0f};  // world Euler angles of the death view, degrees; the template's value unless set

 private:
  cc::ObjectRef _BloodCanvas;     // the blood overlay while it is shown
  cc::ObjectRef _PanelDead;       // the death panel once created

 public:
  void Start() override;

  /// The blood overlay and the death panel, for tools and tests; null when not (or no longer) there.
  cc::SceneObject* BloodCanvas() const { return _BloodCanvas.Get(); }
  cc::SceneObject* PanelDeadObject() const { return _PanelDead.Get(); }

 private:
  cc::Coroutine _BloodSequence();
  cc::Coroutine _PanelSequence();
};
