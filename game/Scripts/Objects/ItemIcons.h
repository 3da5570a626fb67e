#pragma once
// The backpack icons of the five items, drawn in code and registered as sprites "Items/<Prefab>".
#include <string>

namespace ItemIcons {
/// Makes sure the icons exist; returns the sprite name of an item's icon.
std::string SpriteOf(const std::string& prefab);
}  // namespace ItemIcons
