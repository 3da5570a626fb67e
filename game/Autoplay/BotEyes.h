#pragma once
// What the bot sees: the screen (which panels and buttons are up, the HUD's money and lives, the
// phone's messages) and where the things it knows of are in the city. It only reads.
#include <functional>
#include <string>

#include "engine/core/Math.h"

namespace cc {
class World;
class SceneObject;
}  // namespace cc
class Car;
class People;

namespace BotEyes {

/// The active UI element of that name that is not being removed; null when none is shown.
cc::SceneObject* Shown(cc::World& world, const std::string& name);
/// The number on a HUD label (its child "Text"); -1 when the label is not shown.
int HudNumber(cc::World& world, const std::string& label);
/// The player's scene object in the city.
cc::SceneObject* Player(cc::World& world);
/// The car the player sits in (the player rides as its child); null on foot.
Car* DrivenCar(cc::World& world);
/// The live object of that name (the known places of the city); null when gone.
cc::SceneObject* Place(cc::World& world, const std::string& name);
/// The nearest car to `from` that passes `accept`; null when none.
Car* NearestCar(cc::World& world, const cc::Vec3& from, const std::function<bool(const Car&)>& accept);
/// The nearest living gangster within `range` metres of `from`.
People* NearestGangster(cc::World& world, const cc::Vec3& from, float range);
/// Units of an item in the backpack (what its window lists).
int Carried(int itemId);
/// ID of the item in the hand, as its fire button shows it; -1 with an empty hand.
int InHand(cc::World& world);

}  // namespace BotEyes
