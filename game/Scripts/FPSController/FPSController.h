#pragma once
// The player on foot: placed at the spawn object when the map starts, turned by the look pad,
// walked by the move stick through a character controller under a strong constant downward pull,
// footsteps by distance, rescue after a fall out of the world, the death camera once the life
// points are used up, and the shooting flag the police react to.
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace cc {
class AudioListener;
class AudioSource;
class Camera;
class CharacterController;
namespace ui {
class Joystick;
}
}  // namespace cc

class FPSController : public cc::Component {
 public:
  // Fields in declaration order. Editor values come from the player template and the map scene.
  cc::Ref<cc::Camera> _cameraR;                 // player camera: pitch pivot, shot origin, anchor of the item in hand
  cc::Ref<cc::AudioListener> _AudioListener;    // enabled exactly while the player is on foot
  cc::ObjectRef _CanvasControll;                // on-foot controls (move stick, look pad, parent of the fire button)
  cc::ObjectRef _ItemInHand;                    // item held in front of the camera (managed by the hand)
  cc::ObjectRef _IcoShoot;                      // fire button of the item in hand (managed by the hand)

 private:
  cc::ObjectRef cameraR;                        // the object of `_cameraR`, taken at start
  float cameraMinimumY = -80.0f;                // lower bound of the pitch accumulator, degrees
  float cameraMaximumY = 80.0f;                 // upper bound of the pitch accumulator, degrees

 public:
  float walkSpeed = 5.0f;                       // metres per second
  inline static bool Moved = false;             // the look pad processed touch input since the view last turned
  inline static float Sensitivity = 1.0f;       // look sensitivity, 0.1 to 10 in steps of 0.1
  // Mouse look and the right stick turn by distance: degrees per pixel at sensitivity 1.
  static constexpr float kLookDegreesPerPixel = 0.15f;

 private:
  float bodyRotationX = 0.0f;                   // yaw accumulator, degrees, not wrapped
  float camRotationY = 0.0f;                    // pitch accumulator, degrees, within the two bounds
  cc::Vec3 moveDirection{0.0f};                 // velocity of the last movement step, m/s

 public:
  std::vector<const cc::AudioClip*> m_FootstepSounds;  // footstep clips; the first two are used

 private:
  cc::Vec3 PositionOldStep{0.0f};               // world position of the last footstep
  bool _StateDeath = false;                     // the death of this visit to the map was handled
  float TimeX = 33.0f;                          // smoothing rate of the body yaw, per second
  float TimeY = 33.0f;                          // smoothing rate of the camera pitch, per second

 public:
  cc::Ref<cc::CharacterController> m_CharacterController;  // the mover on the player's object, taken at start

 private:
  cc::Ref<cc::AudioSource> m_AudioSource;       // footstep source on the player's object, taken at start

 public:
  cc::Ref<cc::ui::Joystick> MoveJoystick2;      // the look pad (dynamic)
  cc::Ref<cc::ui::Joystick> MoveJoystick;       // the move stick (fixed)
  bool _StateShooting = false;                  // raised by the fire button, cleared half a second later

  /// Hides / shows the on-foot controls (car entry and exit).
  void _CanvasControllHide();
  void _CanvasControllShow();

  void Start() override;
  void Update() override;

  // Read-only views of the private state, for tools and tests.
  float BodyRotationX() const { return bodyRotationX; }
  float CamRotationY() const { return camRotationY; }
  cc::Vec3 MoveDirection() const { return moveDirection; }
  cc::Vec3 PositionOfLastStep() const { return PositionOldStep; }
  bool StateDeath() const { return _StateDeath; }
  cc::SceneObject* CameraObject() const { return cameraR.Get(); }

 private:
  void LookRotation();
  void Movement();
  void PlayFootStepAudio();
  void RescueFromFall();
  cc::Coroutine _ResetShooting();
};
