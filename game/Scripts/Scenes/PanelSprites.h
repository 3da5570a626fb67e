#pragma once
// Rounded-rectangle sprites of the game's screens, at the aspect ratios the layouts use, so that
// corners stay round instead of being stretched with the rect. Their names are registered before
// main; each is drawn the first time it is used.
//
//   "Round/<aspect>"  buttons and badges: corner radius 30 % of the shorter side
//   "Panel/<aspect>"  panels and cards: corner radius 8 % of the shorter side
//
// <aspect> is width / height as written in kAspects ("1", "2.5", ...). White on transparent, for
// tinting by the Image colour.
#include <array>
#include <string_view>

namespace PanelSprites {

inline constexpr std::array<std::string_view, 12> kAspects{"0.8", "1", "1.2", "1.5", "2", "2.5",
                                                           "3", "3.5", "4", "5", "6", "7"};
inline constexpr float kButtonRadius = 0.3f;  // fraction of the shorter side
inline constexpr float kPanelRadius = 0.08f;  // fraction of the shorter side
inline constexpr int kButtonHeight = 128;     // pixels of a button sprite's height
inline constexpr int kPanelHeight = 192;      // pixels of a panel sprite's height (panels are drawn larger)

/// True once every sprite name is in the image registry (they are added before main).
bool Registered();

}  // namespace PanelSprites
