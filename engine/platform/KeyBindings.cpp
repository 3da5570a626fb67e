/*
 * Keeps the process's control table and answers questions about it. RegisterKeyBindings turns the
 * names in each row into SDL codes and replaces the table; the lookups then scan it from front to
 * back, so their results keep its priority order. BindingsForKey and BindingsForPad return
 * pointers into the table, which hold only until the next registration. FindBindingConflicts works
 * on the table it is given, while ControlsMarkdown prints the registered one.
 */
#include "engine/platform/KeyBindings.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include "engine/core/Log.h"

namespace cc {

namespace {

std::vector<KeyBinding>& Table() {
  // Built on first use, so a static initialiser in another source file can register before this
  // file's own globals would be ready.
  static std::vector<KeyBinding> table;
  return table;
}

// How the controls list names a pad button.
std::string PadLabel(SDL_GameControllerButton p) {
  switch (p) {
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return "left shoulder";
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return "right shoulder";
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return "d-pad up";
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return "d-pad down";
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return "d-pad left";
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return "d-pad right";
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return "left stick press";
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return "right stick press";
    default: break;
  }
  const char* name = SDL_GameControllerGetStringForButton(p);
  std::string label = name ? name : "?";
  // Other buttons use SDL's name with a capital first letter, so "a" is listed as "A". The cast
  // matters because toupper is undefined for negative char values.
  if (!label.empty()) label[0] = char(std::toupper(static_cast<unsigned char>(label[0])));
  return label;
}

}  // namespace

bool RegisterKeyBindings(const std::vector<KeyBindingRow>& table) {
  std::vector<KeyBinding> out;
  for (const KeyBindingRow& row : table) {
    // The initialisers follow the field order of KeyBinding, so reordering that struct means
    // changing this line. Keys and pads start empty and are filled below.
    KeyBinding b{row.action, row.mode, {}, {}, row.button, row.moveAxis, row.description};
    for (const std::string& k : row.keys) {
      const SDL_Scancode code = ScancodeFromName(k);
      // An unknown name drops only that key; the binding stays in the table with whatever else it
      // has, even with no key at all.
      if (code == SDL_SCANCODE_UNKNOWN) LogError("key table: '" + row.action + "' names no key '" + k + "'");
      else b.keys.push_back(code);
    }
    for (const std::string& p : row.pads) {
      const SDL_GameControllerButton pad = SDL_GameControllerGetButtonFromString(p.c_str());
      if (pad == SDL_CONTROLLER_BUTTON_INVALID) LogError("key table: '" + row.action + "' names no pad button '" + p + "'");
      else b.pads.push_back(pad);
    }
    out.push_back(std::move(b));
  }
  // Swapped in only once every row is converted. Pointers and references to the old bindings are
  // invalid from here on.
  Table() = std::move(out);
  return true;
}

const std::vector<KeyBinding>& KeyBindings() { return Table(); }

bool KeyTriggers(SDL_Scancode key, std::string_view action) {
  for (const KeyBinding& b : Table()) {
    // A row that does not match does not end the search, since another row may carry the same
    // action with other keys.
    if (b.action == action && std::find(b.keys.begin(), b.keys.end(), key) != b.keys.end()) return true;
  }
  return false;
}

std::vector<SDL_Scancode> KeysFor(std::string_view action) {
  std::vector<SDL_Scancode> out;
  for (const KeyBinding& b : Table()) {
    if (b.action == action) out.insert(out.end(), b.keys.begin(), b.keys.end());
  }
  return out;
}

std::vector<const KeyBinding*> BindingsForKey(SDL_Scancode key) {
  std::vector<const KeyBinding*> out;
  // The loop variable must stay a reference: the addresses collected have to be those of the
  // table's elements, not of a copy.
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
  std::map<std::pair<std::string, int>, std::string> keyOwner;  // (mode, scancode) -> action
  std::map<std::pair<std::string, int>, std::string> padOwner;  // (mode, button) -> action
  for (const KeyBinding& b : table) {
    for (SDL_Scancode k : b.keys) {
      // emplace leaves an existing entry alone, so the first action stays the owner. If A, B and C
      // share a key in one mode, the messages name A with B and A with C. A key listed twice in
      // one binding clashes with itself.
      auto [it, fresh] = keyOwner.emplace(std::pair(b.mode, int(k)), b.action);
      if (!fresh)
        out.push_back(std::string("key ") + SDL_GetScancodeName(k) + " is bound to both '" + it->second + "' and '" +
                      b.action + "' in mode " + b.mode);
    }
    for (SDL_GameControllerButton p : b.pads) {
      auto [it, fresh] = padOwner.emplace(std::pair(b.mode, int(p)), b.action);
      if (!fresh) {
        const char* name = SDL_GameControllerGetStringForButton(p);
        out.push_back(std::string("pad button ") + (name ? name : "?") + " is bound to both '" + it->second + "' and '" +
                      b.action + "' in mode " + b.mode);
      }
    }
  }
  return out;
}

std::string ControlsMarkdown() {
  std::ostringstream out;
  out << "| When | Action | Keyboard / mouse | Gamepad |\n|---|---|---|---|\n";
  bool sticksListed = false;
  std::vector<std::string> modes;
  for (const KeyBinding& b : Table()) {
    // Collects each mode once, in order of first appearance; rows of one mode are grouped below
    // even when they are scattered through the table.
    if (std::find(modes.begin(), modes.end(), b.mode) == modes.end()) modes.push_back(b.mode);
  }
  for (const std::string& mode : modes) {
    std::string when = mode;
    for (char& c : when) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const KeyBinding& b : Table()) {
      if (b.mode != mode) continue;
      // The two fixed rows appear once, under the mode of the first binding with a stick
      // direction, and not at all when no binding has one.
      if (b.moveAxis != Vec2(0.0f) && !sticksListed) {
        // Looking and the pad's sticks are Input's own, not bindings: listed with the first walking key.
        out << "| " << when << " | look around (by the distance moved times the look sensitivity) | hold the right "
               "mouse button and move, or capture the mouse and move; or drag with the left button on the look area | "
               "right stick |\n"
            << "| " << when << " | walk | | left stick |\n";
        sticksListed = true;
      }
      out << "| " << when << " | " << b.description << " | ";
      for (size_t i = 0; i < b.keys.size(); ++i) out << (i ? ", " : "") << SDL_GetScancodeName(b.keys[i]);
      out << " | ";
      for (size_t i = 0; i < b.pads.size(); ++i) out << (i ? ", " : "") << PadLabel(b.pads[i]);
      out << " |\n";
    }
  }
  return out.str();
}

SDL_Scancode ScancodeFromName(const std::string& name) {
  static const std::map<std::string, SDL_Scancode> aliases = {
      {"ESC", SDL_SCANCODE_ESCAPE}, {"ENTER", SDL_SCANCODE_RETURN}, {"ARROWUP", SDL_SCANCODE_UP},
      {"ARROWDOWN", SDL_SCANCODE_DOWN}, {"ARROWLEFT", SDL_SCANCODE_LEFT}, {"ARROWRIGHT", SDL_SCANCODE_RIGHT},
  };
  std::string upper = name;
  // Only the alias lookup uses the upper-case copy, so "esc" and "Esc" both find Escape; SDL gets
  // the name as it was written.
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  if (auto it = aliases.find(upper); it != aliases.end()) return it->second;
  // SDL's own names ("W", "Space", "Escape", "Left Shift", "Up") are matched case-insensitively.
  return SDL_GetScancodeFromName(name.c_str());
}

}  // namespace cc
