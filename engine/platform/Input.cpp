/*
 * Translates SDL events into an ordered queue of input events plus held state for keys, mouse
 * buttons, fingers and pads. AttachToWindow subscribes HandleEvent to the window, HandleEvent
 * appends to mQueue, and TakeEvents hands the queue over; InjectKey and Push feed the same queue
 * without SDL. Sticks bypass the queue: MoveStick and LookStick read the first pad at the moment
 * they are called. Mouse look is active while either the right button or the capture flag is set,
 * so HandleEvent compares the state before and after a change to decide whether a LookRelease is
 * due.
 */
#include "engine/platform/Input.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/platform/KeyBindings.h"
#include "engine/platform/Window.h"

namespace cc {

Input& Input::Instance() {
  static Input input;
  return input;
}

void Input::AttachToWindow() {
  Window* window = Window::Instance();
  // A repeat call for the same window returns here, so its events are not handled twice. Without a
  // window nothing is changed and a later call can still attach.
  if (!window || mAttachedWindow == window) return;
  mAttachedWindow = window;
  // A finger must never count twice: no synthetic mouse events from touches (nor the reverse).
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // A failure here costs only the gamepads; the window's events are still subscribed below.
  if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER) && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    LogWarning(std::string("gamepads unavailable: ") + SDL_GetError());
  mScreenSize = window->Size();
  mListenerId = window->AddEventListener([this](const SDL_Event& e) { HandleEvent(e); });
}

std::vector<InputEvent> Input::TakeEvents() {
  std::vector<InputEvent> out;
  // The swap leaves mQueue empty, so an event queued while the caller works through the result
  // waits for the next call.
  out.swap(mQueue);
  return out;
}

void Input::Push(const InputEvent& event) { mQueue.push_back(event); }

void Input::InjectKey(int scancode, bool down) {
  if (down) {
    mHeldKeys.insert(scancode);
    // Not erased on release, unlike mHeldKeys, so TakeKeyDown still finds a key that was pressed
    // and released between two frames.
    mKeyDowns.insert(scancode);
  } else {
    mHeldKeys.erase(scancode);
  }
  InputEvent e;
  e.type = InputEvent::Type::Key;
  e.code = scancode;
  e.down = down;
  mQueue.push_back(e);
}

void Input::Reset() {
  mQueue.clear();
  mHeldKeys.clear();
  mKeyDowns.clear();
  // A finger still touching is forgotten too: its later motion and up events find no entry and are
  // dropped until it touches again.
  mFingers.clear();
  mLeftHeld = mRightHeld = false;
  mHover.reset();
  if (mCaptured) SetCaptured(false);
}

Vec2 Input::ApplyDeadZone(Vec2 raw, float deadZone) {
  const float length = glm::length(raw);
  // With a dead zone of 0 or more, a zero vector leaves here, as does a dead zone of 1, so neither
  // division below can divide by zero.
  if (length <= deadZone || deadZone >= 1.0f) return Vec2(0.0f);
  // Output starts from 0 at the edge of the zone instead of jumping. With a dead zone of 0.15, a
  // length of 0.575 gives 0.425 / 0.85 = 0.5; the min keeps diagonals longer than 1 at unit
  // length.
  const float scaled = std::min(1.0f, (length - deadZone) / (1.0f - deadZone));
  Vec2 out = raw / length * scaled;
  return glm::clamp(out, Vec2(-1.0f), Vec2(1.0f));
}

namespace {
Vec2 ReadStick(SDL_GameController* pad, SDL_GameControllerAxis x, SDL_GameControllerAxis y, float deadZone) {
  if (!pad) return Vec2(0.0f);
  const Vec2 raw(float(SDL_GameControllerGetAxis(pad, x)) / 32767.0f,
                 -float(SDL_GameControllerGetAxis(pad, y)) / 32767.0f);  // SDL's y grows downwards
  // An SDL axis reaches -32768, which divided by 32767 is just past -1, hence the clamp before the
  // dead zone.
  return Input::ApplyDeadZone(glm::clamp(raw, Vec2(-1.0f), Vec2(1.0f)), deadZone);
}
}  // namespace

Vec2 Input::MoveStick() const {
  return mPads.empty() ? Vec2(0.0f)
                       : ReadStick(mPads.front(), SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY, settings.gamepadDeadZone);
}

Vec2 Input::LookStick() const {
  return mPads.empty() ? Vec2(0.0f)
                       : ReadStick(mPads.front(), SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY, settings.gamepadDeadZone);
}

void Input::SetCaptured(bool on) {
  mCaptured = on;
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE);
}

void Input::EndMouseLookIfIdle(bool wasActive) {
  if (wasActive && !MouseLookActive()) {
    InputEvent e;
    e.type = InputEvent::Type::LookRelease;
    mQueue.push_back(e);
  }
}

void Input::HandleEvent(const SDL_Event& ev) {
  InputEvent e;
  // Positions flip y by the drawable height, which the window re-reads on every size or mode change.
  if (mAttachedWindow && Window::Instance() == mAttachedWindow && Window::Instance()->Width() > 0)
    mScreenSize = Window::Instance()->Size();
  switch (ev.type) {
    case SDL_WINDOWEVENT:
      if (ev.window.event == SDL_WINDOWEVENT_LEAVE) mHover.reset();
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (ev.button.which == SDL_TOUCH_MOUSEID) break;
      const bool down = ev.type == SDL_MOUSEBUTTONDOWN;
      if (ev.button.button == SDL_BUTTON_LEFT && !mCaptured) {
        // Drops an event that does not change the held state, such as the release that follows a
        // Reset during a press.
        if (down == mLeftHeld) break;
        mLeftHeld = down;
        e.type = down ? InputEvent::Type::PointerDown : InputEvent::Type::PointerUp;
        e.pointerId = -1;
        e.position = ToBottomLeft(float(ev.button.x), float(ev.button.y));
        mQueue.push_back(e);
        if (down) mHover.reset();
        else mHover = e.position;
      } else if (ev.button.button == SDL_BUTTON_RIGHT) {
        const bool was = MouseLookActive();
        mRightHeld = down;
        EndMouseLookIfIdle(was);
      }
      break;
    }
    case SDL_MOUSEMOTION: {
      if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
      if (MouseLookActive()) {
        e.type = InputEvent::Type::LookDrag;
        // In SDL's relative mode the cursor stays put, so only xrel and yrel tell the movement.
        e.delta = Vec2(float(ev.motion.xrel), -float(ev.motion.yrel)) * settings.mouseLookScale;
        mQueue.push_back(e);
      } else if (mLeftHeld) {
        e.type = InputEvent::Type::PointerMove;
        e.pointerId = -1;
        e.position = ToBottomLeft(float(ev.motion.x), float(ev.motion.y));
        e.delta = Vec2(float(ev.motion.xrel), -float(ev.motion.yrel));
        mQueue.push_back(e);
      }
      if (MouseLookActive() || mLeftHeld) mHover.reset();
      else mHover = ToBottomLeft(float(ev.motion.x), float(ev.motion.y));
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      const std::pair<int64_t, int64_t> key(int64_t(ev.tfinger.touchId), int64_t(ev.tfinger.fingerId));
      auto it = mFingers.find(key);
      if (ev.type == SDL_FINGERDOWN) {
        if (it != mFingers.end()) break;
        // Takes the lowest free number: with fingers 0 and 1 down, lifting 0 lets the next finger
        // be 0 while 1 keeps its number.
        int number = 0;
        while (std::any_of(mFingers.begin(), mFingers.end(), [&](const auto& f) { return f.second == number; })) ++number;
        it = mFingers.emplace(key, number).first;
        e.type = InputEvent::Type::PointerDown;
      } else {
        if (it == mFingers.end()) break;
        e.type = ev.type == SDL_FINGERUP ? InputEvent::Type::PointerUp : InputEvent::Type::PointerMove;
      }
      e.pointerId = it->second;
      // SDL gives finger positions as fractions of the window: (0.25, 0.25) on 1920 x 1080 becomes
      // (480, 810) after the flip.
      e.position = ToBottomLeft(ev.tfinger.x * mScreenSize.x, ev.tfinger.y * mScreenSize.y);
      e.delta = Vec2(ev.tfinger.dx * mScreenSize.x, -ev.tfinger.dy * mScreenSize.y);
      mQueue.push_back(e);
      if (ev.type == SDL_FINGERUP) mFingers.erase(it);
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (ev.key.repeat) break;
      const int code = int(ev.key.keysym.scancode);
      const bool down = ev.type == SDL_KEYDOWN;
      if (down) {
        // Capture toggles on the press only. The key still reaches InjectKey below, so a
        // LookRelease is queued ahead of its Key event.
        for (const KeyBinding* b : BindingsForKey(ev.key.keysym.scancode)) {
          if (b->action == kCaptureMouseAction) {
            const bool was = MouseLookActive();
            SetCaptured(!mCaptured);
            EndMouseLookIfIdle(was);
          }
        }
      }
      InjectKey(code, down);
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
      // For an added device `which` is a device index, while for a removed one it is an instance
      // id, hence the different lookup below.
      if (SDL_GameController* pad = SDL_GameControllerOpen(ev.cdevice.which)) {
        mPads.push_back(pad);
        LogInfo(std::string("gamepad connected: ") + (SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "?"));
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      for (auto it = mPads.begin(); it != mPads.end(); ++it) {
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == ev.cdevice.which) {
          SDL_GameControllerClose(*it);
          mPads.erase(it);
          // The erase invalidates `it`, so the loop must end here. If the front pad went, the next
          // one now drives the sticks.
          break;
        }
      }
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      e.type = InputEvent::Type::PadButton;
      e.code = ev.cbutton.button;
      e.down = ev.type == SDL_CONTROLLERBUTTONDOWN;
      mQueue.push_back(e);
      break;
    default:
      break;
  }
}

}  // namespace cc
