#pragma once
/// Sprites by name. Procedural ones ("UI/Circle", "UI/Ring", "UI/RoundedRect", "UI/Gradient" and
/// the "Icons/..." set) are drawn on first use, anti-aliased, white on transparent, into RGBA images
/// of the ImageRegistry; any other name must already be an image of the registry.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Image.h"
#include "engine/core/Math.h"

namespace cc::ui {

/// ImageRegistry id of the sprite; 0 (plain colour) and one warning when the name is unknown.
/// An empty name is 0 without a warning.
uint32_t SpriteId(const std::string& name);

/// Names of every procedural sprite.
const std::vector<std::string>& ProceduralSpriteNames();

/// Draws a procedural sprite at `size` x `size` pixels (> 0); an empty image when the name is unknown.
::cc::Image DrawProceduralSprite(const std::string& name, int size);

/// Signed distances of the shapes procedural sprites are drawn from, in sprite units (the sprite
/// spans [-0.5, 0.5] on both axes, y up; negative inside), for code that draws sprites of its own.
namespace SpriteShapes {
/// Circle of radius `r` around `c`.
float Circle(Vec2 p, Vec2 c, float r);
/// Box of half extents `half` around `c`, turned by `angleDeg` counter-clockwise, corners rounded by `round`.
float Box(Vec2 p, Vec2 c, Vec2 half, float angleDeg = 0.0f, float round = 0.0f);
}  // namespace SpriteShapes

}  // namespace cc::ui
