#include "engine/platform/KeyBindings.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

namespace cc {

const char* InputModeName(InputMode mode) {
  switch (mode) {
    case InputMode::Menu: return "Menu";
    case InputMode::Driving: return "Driving";
    case InputMode::OnFoot: return "On foot";
  }
  return "?";
}

const std::vector<KeyBinding>& KeyBindings() {
  using M = InputMode;
  // Button names are the object names the content gives the buttons.
  static const std::vector<KeyBinding> table = {
      // Panels, popups and menus: their buttons exist only while they are shown. The content marks
      // each screen's default button (start, yes, try again, continue) and cancel button.
      {"Close", M::Menu, {SDL_SCANCODE_ESCAPE}, {SDL_CONTROLLER_BUTTON_B}, kCancelButton, {}, "close the popup or panel"},
      {"Confirm", M::Menu, {SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER, SDL_SCANCODE_SPACE}, {SDL_CONTROLLER_BUTTON_A},
       kDefaultButton, {}, "press the highlighted button (start, yes, try again, continue)"},
      {"Yes", M::Menu, {SDL_SCANCODE_Y}, {}, "ButtonYes", {}, "accept"},
      {"No", M::Menu, {SDL_SCANCODE_N}, {}, "ButtonNo", {}, "decline"},
      {"Plus", M::Menu, {SDL_SCANCODE_EQUALS, SDL_SCANCODE_KP_PLUS}, {SDL_CONTROLLER_BUTTON_DPAD_UP}, "ButtonPlus", {},
       "raise the look sensitivity"},
      {"Minus", M::Menu, {SDL_SCANCODE_MINUS, SDL_SCANCODE_KP_MINUS}, {SDL_CONTROLLER_BUTTON_DPAD_DOWN}, "ButtonMinus", {},
       "lower the look sensitivity"},
      {"MainMenu", M::Menu, {SDL_SCANCODE_HOME}, {SDL_CONTROLLER_BUTTON_BACK}, "ButtonMainMenu", {}, "back to the main menu"},
      // Driving: the four driving buttons exist only while the player drives.
      {"Accelerate", M::Driving, {SDL_SCANCODE_W, SDL_SCANCODE_UP}, {SDL_CONTROLLER_BUTTON_A}, "ButtonUp", {}, "accelerate"},
      {"Brake", M::Driving, {SDL_SCANCODE_S, SDL_SCANCODE_DOWN}, {SDL_CONTROLLER_BUTTON_B}, "ButtonDown", {},
       "brake / reverse"},
      {"SteerLeft", M::Driving, {SDL_SCANCODE_A, SDL_SCANCODE_LEFT}, {SDL_CONTROLLER_BUTTON_DPAD_LEFT}, "ButtonLeft", {},
       "steer left"},
      {"SteerRight", M::Driving, {SDL_SCANCODE_D, SDL_SCANCODE_RIGHT}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT}, "ButtonRight",
       {}, "steer right"},
      {"LeaveCar", M::Driving, {SDL_SCANCODE_F}, {SDL_CONTROLLER_BUTTON_Y}, "HandCarDoor", {}, "leave the car"},
      // On foot (the HUD icons stay while driving, so these reach them then too).
      {"MoveForward", M::OnFoot, {SDL_SCANCODE_W, SDL_SCANCODE_UP}, {}, "", {0.0f, 1.0f}, "walk forward"},
      {"MoveBack", M::OnFoot, {SDL_SCANCODE_S, SDL_SCANCODE_DOWN}, {}, "", {0.0f, -1.0f}, "walk back"},
      {"MoveLeft", M::OnFoot, {SDL_SCANCODE_A, SDL_SCANCODE_LEFT}, {}, "", {-1.0f, 0.0f}, "step left"},
      {"MoveRight", M::OnFoot, {SDL_SCANCODE_D, SDL_SCANCODE_RIGHT}, {}, "", {1.0f, 0.0f}, "step right"},
      {"Fire", M::OnFoot, {SDL_SCANCODE_SPACE}, {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_A}, "ShootIco",
       {}, "fire / throw / eat the item in hand"},
      {"EnterCar", M::OnFoot, {SDL_SCANCODE_F}, {SDL_CONTROLLER_BUTTON_Y}, "HandCarDoor", {}, "get into the car"},
      {"BackPack", M::OnFoot, {SDL_SCANCODE_TAB, SDL_SCANCODE_B}, {SDL_CONTROLLER_BUTTON_X}, "BackPackIco", {},
       "open the backpack"},
      {"Phone", M::OnFoot, {SDL_SCANCODE_E}, {SDL_CONTROLLER_BUTTON_LEFTSHOULDER}, "PhoneIco", {}, "read the task on the phone"},
      {"Settings", M::OnFoot, {SDL_SCANCODE_ESCAPE}, {SDL_CONTROLLER_BUTTON_START}, "IcoSetup", {}, "settings"},
      {kCaptureMouseAction, M::OnFoot, {SDL_SCANCODE_M}, {}, "", {}, "capture / free the mouse for looking"},
      {kFrameCounterAction, M::OnFoot, {SDL_SCANCODE_F3}, {}, "", {}, "show / hide the frame counter"},
  };
  return table;
}

std::vector<const KeyBinding*> BindingsForKey(SDL_Scancode key) {
  std::vector<const KeyBinding*> out;
  for (const KeyBinding& b : KeyBindings())
    if (std::find(b.keys.begin(), b.keys.end(), key) != b.keys.end()) out.push_back(&b);
  return out;
}

std::vector<const KeyBinding*> BindingsForPad(SDL_GameControllerButton pad) {
  std::vector<const KeyBinding*> out;
  for (const KeyBinding& b : KeyBindings())
    if (std::find(b.pads.begin(), b.pads.end(), pad) != b.pads.end()) out.push_back(&b);
  return out;
}

std::vector<std::string> FindBindingConflicts(const std::vector<KeyBinding>& table) {
  std::vector<std::string> out;
  std::map<std::pair<int, int>, std::string> keyOwner;  // (mode, scancode) -> action
  std::map<std::pair<int, int>, std::string> padOwner;  // (mode, button) -> action
  for (const KeyBinding& b : table) {
    for (SDL_Scancode k : b.keys) {
      auto [it, fresh] = keyOwner.emplace(std::pair(int(b.mode), int(k)), b.action);
      if (!fresh)
        out.push_back(std::string("key ") + SDL_GetScancodeName(k) + " is bound to both '" + it->second + "' and '" +
                      b.action + "' in mode " + InputModeName(b.mode));
    }
    for (SDL_GameControllerButton p : b.pads) {
      auto [it, fresh] = padOwner.emplace(std::pair(int(b.mode), int(p)), b.action);
      if (!fresh) {
        const char* name = SDL_GameControllerGetStringForButton(p);
        out.push_back(std::string("pad button ") + (name ? name : "?") + " is bound to both '" + it->second + "' and '" +
                      b.action + "' in mode " + InputModeName(b.mode));
      }
    }
  }
  return out;
}

std::string ControlsMarkdown() {
  std::ostringstream out;
  for (InputMode mode : {InputMode::OnFoot, InputMode::Driving, InputMode::Menu}) {
    out << "### " << InputModeName(mode) << "\n\n";
    if (mode == InputMode::OnFoot) {
      out << "- Mouse: hold the right button (or press M to capture the mouse) and move: look around, by the "
             "distance moved times the look sensitivity; or drag with the left button on the look area\n"
          << "- Gamepad: left stick walks, right stick looks\n";
    }
    for (const KeyBinding& b : KeyBindings()) {
      if (b.mode != mode) continue;
      out << "- ";
      bool first = true;
      for (SDL_Scancode k : b.keys) {
        out << (first ? "" : " / ") << SDL_GetScancodeName(k);
        first = false;
      }
      for (SDL_GameControllerButton p : b.pads) {
        const char* name = SDL_GameControllerGetStringForButton(p);
        out << (first ? "" : " / ") << "pad " << (name ? name : "?");
        first = false;
      }
      out << ": " << b.description << "\n";
    }
    out << "\n";
  }
  return out.str();
}

SDL_Scancode ScancodeFromName(const std::string& name) {
  static const std::map<std::string, SDL_Scancode> aliases = {
      {"ESC", SDL_SCANCODE_ESCAPE}, {"ENTER", SDL_SCANCODE_RETURN}, {"ARROWUP", SDL_SCANCODE_UP},
      {"ARROWDOWN", SDL_SCANCODE_DOWN}, {"ARROWLEFT", SDL_SCANCODE_LEFT}, {"ARROWRIGHT", SDL_SCANCODE_RIGHT},
  };
  std::string upper = name;
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  if (auto it = aliases.find(upper); it != aliases.end()) return it->second;
  // SDL's own names ("W", "Space", "Escape", "Left Shift", "Up") are matched case-insensitively.
  return SDL_GetScancodeFromName(name.c_str());
}

}  // namespace cc
