// The game's key and pad table (the engine's cc::KeyBindings), in priority order: a key acts
// through the first binding whose button is shown, so a panel's buttons win over the HUD's.
// Button names are the object names the content gives the buttons. The README's controls table is
// written from this table by scripts/update-readme-controls.py.
#include "engine/platform/KeyBindings.h"

namespace {

using cc::KeyBindingRow;

const std::vector<KeyBindingRow>& Table() {
  static const std::vector<KeyBindingRow> table = {
      // Panels, popups and menus: their buttons exist only while they are shown. The content marks
      // each screen's default button (start, yes, try again, continue) and cancel button.
      {"Close", "Menu", {"Escape"}, {"b"}, cc::kCancelButton, {}, "close the popup or panel"},
      {"Confirm", "Menu", {"Return", "Keypad Enter", "Space"}, {"a"}, cc::kDefaultButton, {},
       "press the highlighted button (start, yes, try again, continue)"},
      {"Yes", "Menu", {"Y"}, {}, "ButtonYes", {}, "accept"},
      {"No", "Menu", {"N"}, {}, "ButtonNo", {}, "decline"},
      {"Plus", "Menu", {"=", "Keypad +"}, {"dpup"}, "ButtonPlus", {}, "raise the look sensitivity"},
      {"Minus", "Menu", {"-", "Keypad -"}, {"dpdown"}, "ButtonMinus", {}, "lower the look sensitivity"},
      {"MainMenu", "Menu", {"Home"}, {"back"}, "ButtonMainMenu", {}, "back to the main menu"},
      // Driving: the four driving buttons exist only while the player drives.
      {"Accelerate", "Driving", {"W", "Up"}, {"a"}, "ButtonUp", {}, "accelerate"},
      {"Brake", "Driving", {"S", "Down"}, {"b"}, "ButtonDown", {}, "brake / reverse"},
      {"SteerLeft", "Driving", {"A", "Left"}, {"dpleft"}, "ButtonLeft", {}, "steer left"},
      {"SteerRight", "Driving", {"D", "Right"}, {"dpright"}, "ButtonRight", {}, "steer right"},
      {"LeaveCar", "Driving", {"F"}, {"y"}, "HandCarDoor", {}, "leave the car"},
      // On foot (the HUD icons stay while driving, so these reach them then too).
      {"MoveForward", "On foot", {"W", "Up"}, {}, "", {0.0f, 1.0f}, "walk forward"},
      {"MoveBack", "On foot", {"S", "Down"}, {}, "", {0.0f, -1.0f}, "walk back"},
      {"MoveLeft", "On foot", {"A", "Left"}, {}, "", {-1.0f, 0.0f}, "step left"},
      {"MoveRight", "On foot", {"D", "Right"}, {}, "", {1.0f, 0.0f}, "step right"},
      {"Fire", "On foot", {"Space"}, {"rightshoulder", "a"}, "ShootIco", {}, "fire / throw / eat the item in hand"},
      {"EnterCar", "On foot", {"F"}, {"y"}, "HandCarDoor", {}, "get into the car"},
      {"BackPack", "On foot", {"Tab", "B"}, {"x"}, "BackPackIco", {}, "open the backpack"},
      {"Phone", "On foot", {"E"}, {"leftshoulder"}, "PhoneIco", {}, "read the task on the phone"},
      {"Settings", "On foot", {"Escape"}, {"start"}, "IcoSetup", {}, "settings"},
      {cc::kCaptureMouseAction, "On foot", {"M"}, {}, "", {}, "capture / free the mouse for looking"},
      {cc::kFrameCounterAction, "On foot", {"F3"}, {}, "", {}, "show / hide the frame counter"},
      // The engine's own actions, in any mode.
      {cc::kAutoplayAction, "Anywhere", {"F9"}, {}, "", {}, "hand the controls to the player bot and back"},
      {cc::kFullscreenAction, "Anywhere", {"F11"}, {}, "", {}, "fullscreen"},
      {cc::kScreenshotAction, "Anywhere", {"F12"}, {}, "", {},
       "screenshot (saved as `closedcity-N.png` in the current folder)"},
  };
  return table;
}

[[maybe_unused]] const bool kRegistered = cc::RegisterKeyBindings(Table());

}  // namespace
