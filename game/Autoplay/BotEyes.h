#pragma once
// What the bot sees of the screen: the UI elements as they are drawn this frame (texts, icons and
// their places), read from the UI system's draw order, never from hidden fields. The world it sees
// is in BotSight.
#include <map>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/RectTransform.h"

namespace cc {
class World;
class SceneObject;
}  // namespace cc
class Car;

namespace BotEyes {

/// A drawn element of the UI named `name` (or the named element that a drawn image or text belongs
/// to, up to two levels up); null when nothing of it is drawn this frame.
cc::SceneObject* Shown(cc::World& world, const std::string& name);
/// Where that element is on screen, pixels (origin bottom-left); false when it is not drawn.
bool ShownRect(cc::World& world, const std::string& name, cc::ui::Rect& rect);
/// The number a drawn HUD label shows (a text inside the element of that name); -1 when not drawn.
int HudNumber(cc::World& world, const std::string& label);
/// Every text drawn this frame, in draw order.
std::vector<std::string> Texts(cc::World& world);
/// The open backpack window's rows: item icon name ("Items/F1") -> count and the row's screen rect.
struct BagRow {
  int count = 0;
  cc::ui::Rect rect;
};
std::map<std::string, BagRow> BagRows(cc::World& world);
/// The streets the radar draws while it is shown: the city's carriageways (minX, minZ, maxX, maxZ,
/// world metres) that reach into its disc round `centre` (the view's place); empty when it is not
/// shown.
std::vector<cc::Vec4> RadarStreets(cc::World& world, const cc::Vec3& centre);
/// Metres from the radar's centre to its rim.
float RadarRange();
/// The player's scene object in the city (the bot's own body: where it stands and looks).
cc::SceneObject* Player(cc::World& world);
/// The car the player sits in (the driving buttons are drawn and the player rides in it); null on foot.
Car* DrivenCar(cc::World& world);
/// The icon name of the item held in the hand ("Items/AK12"), from the model in the hand while the
/// fire button is drawn; empty with an empty hand.
std::string InHand(cc::World& world);

}  // namespace BotEyes
