/*
 * Turns the bot's wishes into pointer and look events pushed to cc::Input. The stick, taps and
 * held buttons each press with a number from NewFinger and store it with the pixel, so the later
 * lift carries the same number. A tap is lifted by the countdown in BeginFrame, while the stick
 * and held buttons stay down until a later call or ReleaseAll lifts them. Looking takes no finger
 * number, just a flag that a drag is under way.
 */
#include "Autoplay/BotHands.h"

#include <cmath>

#include "Autoplay/BotEyes.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

using cc::InputEvent;
using cc::Vec2;

namespace {

void Send(InputEvent::Type type, int finger, Vec2 pixel) {
  InputEvent e;
  e.type = type;
  e.pointerId = finger;
  e.position = pixel;
  cc::Input::Instance().Push(e);
}

}  // namespace

int BotHands::NewFinger() {
  // A finger number no press of the bot's holds now (a reused number would lift that press).
  auto inUse = [this](int f) {
    if (f == mMoveFinger || mTaps.count(f)) return true;
    for (const auto& [name, button] : mHeldButtons)
      if (button.finger == f) return true;
    return false;
  };
  do {
    // Counts up before testing, so the first finger is 41, and after 90 comes 40. The loop ends
    // only if one of these 51 numbers is free.
    if (++mNextFinger > 90) mNextFinger = 40;
  } while (inUse(mNextFinger));
  return mNextFinger;
}

void BotHands::BeginFrame() {
  for (auto it = mTaps.begin(); it != mTaps.end();) {
    // A tap stored with 3 frames is lifted by the third BeginFrame after it.
    if (--it->second.framesLeft <= 0) {
      Send(InputEvent::Type::PointerUp, it->first, it->second.pixel);
      it = mTaps.erase(it);
    } else {
      ++it;
    }
  }
}

void BotHands::Move(cc::World& world, Vec2 direction) {
  const float length = glm::length(direction);
  if (length < 0.05f) {
    if (mMoveFinger >= 0) Send(InputEvent::Type::PointerUp, mMoveFinger, mMoveCenter);
    mMoveFinger = -1;
    return;
  }
  if (length > 1.0f) direction /= length;
  if (mMoveFinger < 0) {
    cc::ui::Joystick* stick = world.GetSystem<cc::ui::UISystem>().FindJoystick(cc::ui::JoystickRole::Move);
    // No finger is stored yet, so the next call tries the press again.
    if (!stick) return;
    // Centre and radius are read at the press only and serve until the finger lifts.
    mMoveCenter = stick->CenterPixels();
    mMoveRadius = std::max(1.0f, stick->RadiusPixels());
    mMoveFinger = NewFinger();
    Send(InputEvent::Type::PointerDown, mMoveFinger, mMoveCenter);
  }
  Send(InputEvent::Type::PointerMove, mMoveFinger, mMoveCenter + direction * mMoveRadius);
}

void BotHands::Look(Vec2 pixels) {
  if (glm::length(pixels) < 0.01f) {
    // The release goes out once per drag; further zero calls send nothing.
    if (mLooking) {
      InputEvent e;
      e.type = InputEvent::Type::LookRelease;
      cc::Input::Instance().Push(e);
    }
    mLooking = false;
    return;
  }
  InputEvent e;
  e.type = InputEvent::Type::LookDrag;
  e.delta = pixels;
  cc::Input::Instance().Push(e);
  mLooking = true;
}

void BotHands::Tap(Vec2 pixel, int holdFrames) {
  const int finger = NewFinger();
  Send(InputEvent::Type::PointerDown, finger, pixel);
  if (holdFrames <= 0) {
    const float dt = cc::Time::deltaTime;
    // At 0.05 s a frame this gives 1; at 0.2 s it rounds to 0, which the max below raises to 1.
    // With a zero delta there is nothing to divide by, so 3 is used.
    holdFrames = dt > 0.0f ? int(std::lround(0.05f / dt)) : 3;
  }
  mTaps[finger] = {pixel, std::max(1, holdFrames)};
}

bool BotHands::TapButton(cc::World& world, const std::string& name) {
  cc::SceneObject* o = BotEyes::Shown(world, name);
  if (!o) return false;
  world.GetSystem<cc::ui::UISystem>().UpdateLayout();
  Tap(o->GetComponent<cc::ui::RectTransform>()->PixelRect().Center());
  return true;
}

bool BotHands::HoldButton(cc::World& world, const std::string& name, bool held) {
  cc::SceneObject* o = held ? BotEyes::Shown(world, name) : nullptr;
  auto it = mHeldButtons.find(name);
  // Lifts the old press when letting go, when the element is no longer drawn, or when another
  // object now bears the name; in the last case the code below presses the new one.
  if (it != mHeldButtons.end() && (!held || !o || o->Id().Packed() != it->second.object)) {
    Send(InputEvent::Type::PointerUp, it->second.finger, it->second.pixel);
    mHeldButtons.erase(it);
    it = mHeldButtons.end();
  }
  if (!held) return true;
  if (!o) return false;
  if (it != mHeldButtons.end()) return true;
  world.GetSystem<cc::ui::UISystem>().UpdateLayout();
  const Vec2 pixel = o->GetComponent<cc::ui::RectTransform>()->PixelRect().Center();
  const int finger = NewFinger();
  Send(InputEvent::Type::PointerDown, finger, pixel);
  mHeldButtons[name] = {finger, pixel, o->Id().Packed()};
  return true;
}

bool BotHands::TapWorld(cc::World& world, const cc::Vec3& point) {
  cc::Camera* camera = cc::Camera::Main(world);
  if (!camera) return false;
  const cc::Vec3 s = camera->WorldToScreenPoint(point);
  const Vec2 size = cc::ui::UISystem::ScreenSizeOf(world);
  // A point behind the camera can still project inside the screen bounds, so depth is tested too.
  if (s.z <= 0.0f || s.x < 0.0f || s.y < 0.0f || s.x > size.x || s.y > size.y) return false;
  Tap(Vec2(s.x, s.y));
  return true;
}

void BotHands::ReleaseAll() {
  if (mMoveFinger >= 0) Send(InputEvent::Type::PointerUp, mMoveFinger, mMoveCenter);
  mMoveFinger = -1;
  Look(Vec2(0.0f));
  for (auto& [finger, tap] : mTaps) Send(InputEvent::Type::PointerUp, finger, tap.pixel);
  mTaps.clear();
  for (auto& [name, button] : mHeldButtons) Send(InputEvent::Type::PointerUp, button.finger, button.pixel);
  mHeldButtons.clear();
}
