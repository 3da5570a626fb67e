#pragma once
// Sprites of the HUD's aim, hit and danger signs, drawn in code on first use:
//   "Hud/Reticle"     a cross with a gap and a centre dot, white with a dark rim
//   "Hud/HitMarker"   four diagonal ticks around the centre, white with a dark rim
//   "Hud/Vignette"    red towards the edges, clear in the middle (stretched over the screen)
//   "Hud/HitArc/<n>"  a red arc near the rim at n * 22.5 degrees clockwise from straight up, n 0..15
//   "Hud/Police"      a blue shield badge with a gold star
//   "Hud/Music"       a note, white (the settings' music volume)
//   "Hud/Speaker"     a speaker with waves, white (the settings' effects volume)
#include <string>

namespace HudSprites {
inline constexpr int kArcSteps = 16;
/// True once the names are in the image registry (they are added before main).
bool Registered();
/// The arc sprite nearest to `degrees` (clockwise from straight up, any value).
std::string ArcSprite(float degrees);
}  // namespace HudSprites
