#pragma once
/// An engine service that takes part in the frame (physics, navigation, audio, rendering, UI).
/// Systems are owned by the World; every hook does nothing by default.
namespace cc {

class SceneObject;
class World;

class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  /// Frame step 1: platform events become pointer events and joystick state.
  virtual void OnInput(World& /*world*/) {}
  /// Frame step 2, once per physics step, after every FixedUpdate: simulate, then report triggers.
  virtual void OnPhysicsStep(World& /*world*/, float /*stepSeconds*/) {}
  /// Frame step 3, between the first start pass and the update pass.
  virtual void OnPreUpdate(World& /*world*/) {}
  /// Frame step 3, after the second start pass.
  virtual void OnLateUpdate(World& /*world*/) {}
  /// Frame step 5 (not in headless runs unless a system renders off-screen).
  virtual void OnRender(World& /*world*/) {}
  /// An object is being destroyed (its components already had OnDisable/OnDestroy); it is still valid.
  virtual void OnObjectDestroyed(World& /*world*/, SceneObject& /*object*/) {}
  /// Every object is about to be destroyed (a scene change, or the world's end); the objects are
  /// destroyed after, as usual.
  virtual void OnUnloadingAll(World& /*world*/) {}
  /// A new scene has been built and is about to start.
  virtual void OnSceneLoaded(World& /*world*/) {}
  /// Order among systems for every hook: lower first.
  virtual int Order() const { return 0; }
};

}  // namespace cc
