#pragma once
/// The one table of desktop and gamepad controls. The game registers it (RegisterKeyBindings, from
/// a static initialiser); every key and pad button is bound there, by scancode (layout-independent),
/// to an action: a direction of the move stick, a UI button found by object name (which the key then
/// presses and releases), or one of the engine's own actions below. ControlsMarkdown() writes the
/// table for the README (scripts/update-readme-controls.py).
#include <SDL.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace cc {

/// One action and what triggers it. The table's order is its priority: a key acts through the
/// first binding whose target exists, so a popup's close button wins over the HUD.
struct KeyBinding {
  std::string action;                          ///< Unique name, e.g. "MoveForward", "Fire".
  std::string mode;                            ///< When it applies, in the game's words ("On foot").
  std::vector<SDL_Scancode> keys;              ///< Keys that trigger it.
  std::vector<SDL_GameControllerButton> pads;  ///< Gamepad buttons that trigger it.
  std::string button;                          ///< Name of the UI button object it presses (or kDefaultButton /
                                               ///< kCancelButton); empty for a stick axis or an engine action.
  Vec2 moveAxis{0.0f};                         ///< Move-stick contribution while held (stick bindings), each axis in [-1, 1].
  std::string description;                     ///< For the controls list.
};

/// A binding as the game writes it: keys by SDL's scancode names ("W", "Space", "Escape", "F9"),
/// pad buttons by SDL's controller button names ("a", "leftshoulder", "dpup").
struct KeyBindingRow {
  std::string action;
  std::string mode;
  std::vector<std::string> keys;
  std::vector<std::string> pads;
  std::string button;
  Vec2 moveAxis{0.0f};
  std::string description;
};

/// Button targets that are roles rather than object names: the topmost shown button marked as its
/// screen's default (Enter) or cancel (Escape) button.
inline constexpr const char* kDefaultButton = "<default button>";
inline constexpr const char* kCancelButton = "<cancel button>";

/// The engine's own actions (bindings without a button or stick direction).
inline constexpr const char* kCaptureMouseAction = "CaptureMouse";  ///< Input: capture / free the mouse for looking.
inline constexpr const char* kAutoplayAction = "Autoplay";  ///< The application: hand the controls to the player bot and back.
inline constexpr const char* kFullscreenAction = "Fullscreen";  ///< Window: toggle fullscreen.
inline constexpr const char* kScreenshotAction = "Screenshot";  ///< Renderer: save closedcity-<n>.png.
inline constexpr const char* kFrameCounterAction = "FrameCounter";  ///< The game: show / hide the frame counter.

/// Replaces the table with `table`, in priority order. Unknown key or pad names are reported (one
/// message each) and left out. Returns true, for use in a static initialiser.
bool RegisterKeyBindings(const std::vector<KeyBindingRow>& table);

/// The registered table, in priority order (empty until the game registers one).
const std::vector<KeyBinding>& KeyBindings();

/// Bindings whose keys or pad buttons include `key` / `pad`, in priority order.
std::vector<const KeyBinding*> BindingsForKey(SDL_Scancode key);
std::vector<const KeyBinding*> BindingsForPad(SDL_GameControllerButton pad);
/// True when `key` triggers `action`.
bool KeyTriggers(SDL_Scancode key, std::string_view action);
/// The keys bound to `action`.
std::vector<SDL_Scancode> KeysFor(std::string_view action);

/// Key or button bound to two actions of the same mode: one message per clash; empty when none.
std::vector<std::string> FindBindingConflicts(const std::vector<KeyBinding>& table);

/// The controls as a Markdown table (for the README): the engine's mouse and stick controls, then
/// one row per binding, grouped by mode in the order the modes first appear.
std::string ControlsMarkdown();

/// Scancode from its SDL name ("W", "Space", "Escape", "Left"); SDL_SCANCODE_UNKNOWN when unknown.
SDL_Scancode ScancodeFromName(const std::string& name);

}  // namespace cc
