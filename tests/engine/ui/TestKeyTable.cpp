// The key table of the engine's UI tests, in the shape the game registers its own: menu roles
// first, then the driving buttons, then walking and the fire button.
#include "TestKeyTable.h"

namespace cc::ui::testing {

const std::vector<KeyBindingRow>& TestKeyTable() {
  static const std::vector<KeyBindingRow> table = {
      {"Close", "Menu", {"Escape"}, {"b"}, kCancelButton, {}, "close"},
      {"Confirm", "Menu", {"Return", "Space"}, {"a"}, kDefaultButton, {}, "confirm"},
      {"Accelerate", "Driving", {"W", "Up"}, {"a"}, "ButtonUp", {}, "accelerate"},
      {"MoveForward", "On foot", {"W", "Up"}, {}, "", {0.0f, 1.0f}, "walk forward"},
      {"MoveBack", "On foot", {"S", "Down"}, {}, "", {0.0f, -1.0f}, "walk back"},
      {"MoveLeft", "On foot", {"A", "Left"}, {}, "", {-1.0f, 0.0f}, "step left"},
      {"MoveRight", "On foot", {"D", "Right"}, {}, "", {1.0f, 0.0f}, "step right"},
      {"Fire", "On foot", {"Space"}, {"rightshoulder"}, "ShootIco", {}, "fire"},
      {"Settings", "On foot", {"Escape"}, {"start"}, "IcoSetup", {}, "settings"},
      {kCaptureMouseAction, "On foot", {"M"}, {}, "", {}, "capture the mouse"},
  };
  return table;
}

[[maybe_unused]] const bool kRegistered = RegisterKeyBindings(TestKeyTable());

}  // namespace cc::ui::testing
