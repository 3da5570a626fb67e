#pragma once
/// The one table of desktop and gamepad controls. Every key and pad button is bound here, by
/// scancode (layout-independent), to an action: either a direction of the move stick or a UI button
/// found by object name, which the key then presses and releases. The README's controls list is
/// generated from the same table.
#include <SDL.h>

#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace cc {

/// When a binding applies. Bindings of a mode are tried before those of later modes, and a key acts
/// through the first binding whose target exists, so a popup's close button wins over the HUD.
enum class InputMode { Menu = 0, Driving = 1, OnFoot = 2 };

/// English name of a mode ("Menu", "Driving", "On foot").
const char* InputModeName(InputMode mode);

/// One action and what triggers it.
struct KeyBinding {
  std::string action;                          ///< Unique name, e.g. "MoveForward", "Fire".
  InputMode mode = InputMode::OnFoot;          ///< When it applies.
  std::vector<SDL_Scancode> keys;              ///< Keys that trigger it.
  std::vector<SDL_GameControllerButton> pads;  ///< Gamepad buttons that trigger it.
  std::string button;                          ///< Name of the UI button object it presses (or kDefaultButton /
                                               ///< kCancelButton); empty for a stick axis.
  Vec2 moveAxis{0.0f};                         ///< Move-stick contribution while held (stick bindings), each axis in [-1, 1].
  std::string description;                     ///< For the controls list.
};

/// Button targets that are roles rather than object names: the topmost shown button marked as its
/// screen's default (Enter) or cancel (Escape) button.
inline constexpr const char* kDefaultButton = "<default button>";
inline constexpr const char* kCancelButton = "<cancel button>";

/// Action that toggles mouse capture for looking (handled by Input itself).
inline constexpr const char* kCaptureMouseAction = "CaptureMouse";
/// Action of the key that shows and hides the frame counter (the game reads the key's state).
inline constexpr const char* kFrameCounterAction = "FrameCounter";

/// The table, in priority order (Menu, then Driving, then On foot).
const std::vector<KeyBinding>& KeyBindings();

/// Bindings whose keys or pad buttons include `key` / `pad`, in priority order.
std::vector<const KeyBinding*> BindingsForKey(SDL_Scancode key);
std::vector<const KeyBinding*> BindingsForPad(SDL_GameControllerButton pad);

/// Key or button bound to two actions of the same mode: one message per clash; empty when none.
std::vector<std::string> FindBindingConflicts(const std::vector<KeyBinding>& table);

/// The controls as a Markdown list, one section per mode (for the README).
std::string ControlsMarkdown();

/// Scancode from its SDL name ("W", "Space", "Escape", "Left"); SDL_SCANCODE_UNKNOWN when unknown.
SDL_Scancode ScancodeFromName(const std::string& name);

}  // namespace cc
