#include "FPSController.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/Resources.h"
#include "engine/core/Random.h"
#include "engine/core/Registration.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/CharacterController.h"
#include "engine/render/Camera.h"
#include "engine/ui/Joystick.h"
#include "Scripts/Catalogue.h"
#include "Scripts/FPSController/CameraDead.h"
#include "Scripts/ObjectsGL.h"

using namespace cc;

namespace {

template <class V>
void ReadOnly(FPSController&, const V&) {}

// Normalised linear interpolation along the shorter arc, factor clamped to [0, 1].
Quat Nlerp(const Quat& from, Quat to, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  if (glm::dot(from, to) < 0.0f) to = -to;
  return glm::normalize(from * (1.0f - t) + to * t);
}

}  // namespace

CC_REGISTER_COMPONENT(FPSController, cc::Component) {
  t.Field("_cameraR", &FPSController::_cameraR);
  t.Field("_AudioListener", &FPSController::_AudioListener);
  t.Field("_CanvasControll", &FPSController::_CanvasControll);
  t.Field("_ItemInHand", &FPSController::_ItemInHand);
  t.Field("_IcoShoot", &FPSController::_IcoShoot);
  t.Field("walkSpeed", &FPSController::walkSpeed);
  t.Field("m_FootstepSounds", &FPSController::m_FootstepSounds);
  t.Field("m_CharacterController", &FPSController::m_CharacterController);
  t.Field("MoveJoystick2", &FPSController::MoveJoystick2);
  t.Field("MoveJoystick", &FPSController::MoveJoystick);
  t.Field("_StateShooting", &FPSController::_StateShooting);
  // Private state, readable by tools.
  t.Property<float>("bodyRotationX", [](const FPSController& c) { return c.BodyRotationX(); }, &ReadOnly<float>);
  t.Property<float>("camRotationY", [](const FPSController& c) { return c.CamRotationY(); }, &ReadOnly<float>);
  t.Property<Vec3>("moveDirection", [](const FPSController& c) { return c.MoveDirection(); }, &ReadOnly<Vec3>);
  t.Property<Vec3>("PositionOldStep", [](const FPSController& c) { return c.PositionOfLastStep(); }, &ReadOnly<Vec3>);
  t.Property<bool>("_StateDeath", [](const FPSController& c) { return c.StateDeath(); }, &ReadOnly<bool>);
  t.Handler("_CanvasControllHide", &FPSController::_CanvasControllHide);
  t.Handler("_CanvasControllShow", &FPSController::_CanvasControllShow);
}
CC_REGISTER_GLOBAL(FPSController, Moved);
CC_REGISTER_GLOBAL(FPSController, Sensitivity);

void FPSController::Start() {
  m_CharacterController = GetComponent<CharacterController>();
  m_AudioSource = GetComponent<AudioSource>();
  if (Camera* cam = _cameraR.Get()) cameraR = &cam->Object();

  // The look pad tells us about every processed touch position and about the release.
  if (ui::Joystick* pad = MoveJoystick2.Get()) pad->AddMovedListener([](bool moved) { FPSController::Moved = moved; }, this);

  CharacterController* cc = m_CharacterController.Get();
  if (cc) cc->SetEnabled(false);
  if (SceneObject* spawn = GetWorld().FindByName(Catalogue::Objects::Spawn)) {
    GetTransform().SetPosition(spawn->GetTransform().Position());
  }
  if (cc) cc->SetEnabled(true);

  ObjectsGL::_Player = &Object();
  ObjectsGL::_FPSController = this;
}

void FPSController::Update() {
  const bool hidden = ObjectsGL::_PlayerHide;
  if (!hidden) {
    LookRotation();
    Movement();
  }
  if (AudioListener* ears = _AudioListener.Get()) ears->SetEnabled(!hidden);

  if (ObjectsGL::_Lifes <= 0 && !_StateDeath) {
    _StateDeath = true;
    if (SceneObject* dead = Content::Instantiate(GetWorld(), std::string(Catalogue::Templates::CameraDead))) {
      if (CameraDead* camera = dead->GetComponent<CameraDead>()) {
        if (SceneObject* view = cameraR.Get()) {
          camera->_DeadCameraPos = view->GetTransform().Position();
          camera->_DeadCameraRot = view->GetTransform().EulerAngles();
        }
      }
    }
    if (SceneObject* controls = _CanvasControll.Get()) controls->SetActive(false);
  }

  // One reset per frame in which the flag is up; each clears it when its own half second is over.
  if (_StateShooting) StartCoroutine(_ResetShooting());
}

Coroutine FPSController::_ResetShooting() {
  co_await WaitForSeconds(0.5);
  _StateShooting = false;
}

void FPSController::LookRotation() {
  if (Moved) {
    Moved = false;
    const ui::Joystick* pad = MoveJoystick2.Get();
    const Vec2 d = pad ? pad->Direction() : Vec2(0.0f);
    // Per processed drag, not per second: the pad only reports when the finger moves.
    // An amount that is not finite (a sensitivity set past any sense) is not taken, so the look
    // never turns into NaN.
    const float bodyX = bodyRotationX + d.x * Sensitivity * 30.0f;
    const float camY = camRotationY + d.y * Sensitivity * 30.0f;
    if (std::isfinite(bodyX)) bodyRotationX = bodyX;
    if (std::isfinite(camY)) camRotationY = camY;
  }
  // Mouse look (captured or right button) and the right stick: the turn follows the distance the
  // mouse moved this frame, scaled by the sensitivity, however many events carried it.
  if (const ui::Joystick* pad = MoveJoystick2.Get()) {
    const Vec2 look = pad->LookDistance();
    const float bodyX = bodyRotationX + look.x * Sensitivity * kLookDegreesPerPixel;
    const float camY = camRotationY + look.y * Sensitivity * kLookDegreesPerPixel;
    if (std::isfinite(bodyX)) bodyRotationX = bodyX;  // as above: never NaN
    if (std::isfinite(camY)) camRotationY = camY;
  }
  camRotationY = std::clamp(camRotationY, cameraMinimumY, cameraMaximumY);

  const Quat cameraTarget = AngleAxis(-camRotationY, Vectors::Right);  // pushing up looks up
  const Quat bodyTarget = AngleAxis(bodyRotationX, Vectors::Up);
  TimeX = 33.0f;
  TimeY = 33.0f;

  Transform& body = GetTransform();
  body.SetRotation(Nlerp(body.Rotation(), bodyTarget, Time::deltaTime * TimeX));
  if (SceneObject* view = cameraR.Get()) {
    Transform& cam = view->GetTransform();
    cam.SetLocalRotation(Nlerp(cam.LocalRotation(), cameraTarget, Time::deltaTime * TimeY));
  }

  if (body.Position().y < -100.0f) RescueFromFall();
}

void FPSController::RescueFromFall() {
  const std::vector<SceneObject*> spawns = GetWorld().FindByTag(Catalogue::Tags::Spawn);
  if (spawns.empty()) return;
  CharacterController* cc = m_CharacterController.Get();
  if (cc) cc->SetEnabled(false);
  GetTransform().SetPosition(spawns.front()->GetTransform().Position() + Vec3(0.0f, 1.3f, 0.0f));
  if (cc) cc->SetEnabled(true);
}

void FPSController::Movement() {
  const ui::Joystick* stick = MoveJoystick.Get();
  Vec2 d = stick ? stick->Direction() : Vec2(0.0f);
  const float length = glm::length(d);
  d = length > 0.00001f ? d / length : Vec2(0.0f);  // any deflection walks at full speed

  const Vec3 world = GetTransform().Rotation() * Vec3(d.x, 0.0f, d.y);
  const float dt = Time::deltaTime;
  moveDirection = world * walkSpeed;
  // Recomputed every step, never accumulated: keeps the player pressed to the ground.
  moveDirection.y = world.y * walkSpeed - 3045.0f * dt;
  if (CharacterController* cc = m_CharacterController.Get()) cc->Move(moveDirection * dt);

  const Vec3 here = GetTransform().Position();
  if (Distance(here, PositionOldStep) > 2.0f) {
    PositionOldStep = here;
    PlayFootStepAudio();
  }
}

void FPSController::PlayFootStepAudio() {
  AudioSource* source = m_AudioSource.Get();
  if (!source || m_FootstepSounds.empty()) return;
  const int index = Random::Range(0, 2);
  if (size_t(index) >= m_FootstepSounds.size() || !m_FootstepSounds[size_t(index)]) return;
  const AudioClip* clip = m_FootstepSounds[size_t(index)];
  source->SetClip(clip);
  source->PlayOneShot(clip);
}

void FPSController::_CanvasControllHide() {
  if (SceneObject* controls = _CanvasControll.Get()) controls->SetActive(false);
}

void FPSController::_CanvasControllShow() {
  if (SceneObject* controls = _CanvasControll.Get()) controls->SetActive(true);
}
