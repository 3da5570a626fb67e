#pragma once
// A small world with a ground box, a spawn object, the player (character controller, footstep
// source, camera with listener, FPSController) and the two sticks under a canvas, plus a temporary
// content folder with stand-in templates for the death camera's chain. Fixed frame time.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/content/Content.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "Scripts/FPSController/CameraDead.h"
#include "Scripts/FPSController/FPSController.h"
#include "Scripts/ObjectsGL.h"
#include "support/TempContent.h"

namespace player_test {

inline void ResetPlayerGlobals() {
  ObjectsGL::_Lifes = 100;
  ObjectsGL::_PlayerHide = false;
  ObjectsGL::_PlayerDead = false;
  ObjectsGL::_Player.Reset();
  ObjectsGL::_FPSController.Reset();
  ObjectsGL::_Canvas.Reset();
  FPSController::Moved = false;
  FPSController::Sensitivity = 1.0f;
}

using TempContent = cc::test::TempContent;

class PlayerTest : public ::testing::Test {
 protected:
  static constexpr float kDt = 1.0f / 64.0f;  // exact in binary, so walked distances add up exactly
  static constexpr float kPadSize = 400.0f;   // look pad and move stick rects, canvas units

  void SetUp() override {
    cc::Input::Instance().Reset();
    cc::AudioSystem::SetHeadless(true);
    ResetPlayerGlobals();
    content.Write("templates/Objects/CameraDead.json",
                  R"({"name": "CameraDead", "components": [{"type": "CameraDead"}, {"type": "Camera", "depth": 10}]})");
    content.Write("templates/UI/PanelBlood.json", R"({"name": "PanelBlood", "components": [{"type": "RectTransform"}]})");
    content.Write("templates/UI/PanelDead.json", R"({"name": "PanelDead", "components": [{"type": "RectTransform"}]})");
    ui().SetScreenSize({1920.0f, 1080.0f});
  }
  void TearDown() override {
    cc::Input::Instance().Reset();
    ResetPlayerGlobals();
  }

  cc::ui::UISystem& ui() { return world.GetSystem<cc::ui::UISystem>(); }

  /// Ground (top at y = 0, unless `withGround` is false), spawn, canvas with the sticks, player.
  void Build(cc::Vec3 spawnPosition = {0.0f, 0.0f, 0.0f}, bool withGround = true) {
    if (withGround) {
      cc::SceneObject& ground = world.CreateObject("Ground");
      ground.GetTransform().SetPosition({0.0f, -1.0f, 0.0f});
      ground.AddComponent<cc::BoxCollider>()->size = {400.0f, 2.0f, 400.0f};
    }
    cc::SceneObject& spawn = world.CreateObject("Spawn");
    spawn.SetTag("Spawn");
    spawn.GetTransform().SetPosition(spawnPosition);

    cc::SceneObject& canvas = world.CreateObject("Canvas");
    canvas.AddComponent<cc::ui::Canvas>();
    ObjectsGL::_Canvas = &canvas;
    controls = &world.CreateObject("HudOnFoot", &canvas);
    auto* full = controls->AddComponent<cc::ui::RectTransform>();
    full->anchorMin = cc::Vec2(0.0f);
    full->anchorMax = cc::Vec2(1.0f);
    full->sizeDelta = cc::Vec2(0.0f);
    moveStick = MakeStick("MoveStick", {300.0f, 300.0f}, cc::ui::JoystickType::Fixed);
    lookPad = MakeStick("LookPad", {1500.0f, 540.0f}, cc::ui::JoystickType::Dynamic);

    player = &world.CreateObject("Player");
    player->SetTag("Player");
    auto* mover = player->AddComponent<cc::CharacterController>();
    mover->radius = 0.4f;
    mover->height = 1.8f;
    mover->center = {0.0f, 0.9f, 0.0f};
    player->AddComponent<cc::AudioSource>()->playOnAwake = false;
    cc::SceneObject& cam = world.CreateObject("Camera", player);
    cam.GetTransform().SetLocalPosition({0.0f, 1.6f, 0.0f});
    auto* camera = cam.AddComponent<cc::Camera>();
    auto* ears = cam.AddComponent<cc::AudioListener>();
    fps = player->AddComponent<FPSController>();
    fps->_cameraR = camera;
    fps->_AudioListener = ears;
    fps->_CanvasControll = controls;
    fps->walkSpeed = 8.0f;  // 0.125 m per frame at kDt
    fps->m_FootstepSounds = {cc::AudioClips::Get("footstep1"), cc::AudioClips::Get("footstep2")};
    fps->MoveJoystick = moveStick->GetComponent<cc::ui::Joystick>();
    fps->MoveJoystick2 = lookPad->GetComponent<cc::ui::Joystick>();
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.Frame(kDt);
  }
  /// Runs frames until `seconds` more of game time have passed.
  void Wait(float seconds) { Step(int(seconds / kDt + 0.5f)); }

  /// Holds the move stick at `d` (as keys, gamepad or the driver do).
  void Walk(cc::Vec2 d) { ui().SetMoveOverride(d); }
  void StopWalking() { ui().SetMoveOverride(cc::Vec2(0.0f)); }
  /// One look-pad drag of `pixels` (as the mouse or the right stick does).
  void Drag(cc::Vec2 pixels) { ui().LookDrag(pixels); }
  /// A drag far enough to put the pad at full deflection along `d`.
  void FullDrag(cc::Vec2 d) { Drag(d * LookRadiusPixels() * 1.5f); }
  float LookRadiusPixels() { return lookPad->GetComponent<cc::ui::Joystick>()->RadiusPixels(); }

  cc::Vec3 PlayerPosition() const { return player->GetTransform().Position(); }
  cc::AudioSource& Footsteps() const { return *player->GetComponent<cc::AudioSource>(); }
  int CountCameraDead() const { return int(world.FindObjectsOfType<CameraDead>(true).size()); }

  TempContent content;
  cc::World world;
  cc::SceneObject* player = nullptr;
  cc::SceneObject* controls = nullptr;
  cc::SceneObject* moveStick = nullptr;
  cc::SceneObject* lookPad = nullptr;
  FPSController* fps = nullptr;

 private:
  cc::SceneObject* MakeStick(const std::string& name, cc::Vec2 center, cc::ui::JoystickType type) {
    cc::SceneObject& o = world.CreateObject(name, controls);
    auto* rt = o.AddComponent<cc::ui::RectTransform>();
    rt->anchorMin = rt->anchorMax = cc::Vec2(0.0f);
    rt->anchoredPosition = center;
    rt->sizeDelta = {kPadSize, kPadSize};
    o.AddComponent<cc::ui::Image>();
    o.AddComponent<cc::ui::Joystick>()->joystickType = type;
    return &o;
  }
};

}  // namespace player_test
