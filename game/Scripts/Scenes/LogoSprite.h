#pragma once
// The game's logo in the image registry as "Logo/ClosedCity" (its name registered before main, its
// pixels drawn the first time it is used): a round badge with a night skyline behind a closed
// barrier. No lettering: every word the game shows comes from the text table.
#include <string_view>

namespace LogoSprite {

inline constexpr std::string_view kName = "Logo/ClosedCity";
inline constexpr int kSize = 384;  // pixels of the square image

/// True once the logo's name is in the image registry (it is added before main).
bool Registered();

}  // namespace LogoSprite
