#include "Autoplay/BotEyes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "Scripts/Bots/Car.h"
#include "Scripts/Game/CityGenerator.h"
#include "Scripts/Game/Radar.h"

namespace BotEyes {
namespace {

// One look at the screen per frame: the draw list's elements, with the names of the element and
// of its two nearest ancestors (a button's icon belongs to the button).
struct Screen {
  const cc::World* world = nullptr;
  int64_t frame = -1;
  uint64_t components = 0;
  uint64_t hierarchy = 0;
  std::vector<cc::ui::UISystem::DrawnElement> drawn;
};

// The list holds pointers to scene objects, so it is fetched again within the same frame when the
// component set or the hierarchy changes, not just when the frame advances. The result refers to
// one static object that a later call may refill, so don't keep it across scene changes.
Screen& Look(cc::World& world) {
  static Screen screen;
  if (screen.world != &world || screen.frame != cc::Time::frameCount || screen.components != world.ComponentSetVersion() ||
      screen.hierarchy != world.HierarchyVersion()) {
    screen.world = &world;
    screen.frame = cc::Time::frameCount;
    screen.components = world.ComponentSetVersion();
    screen.hierarchy = world.HierarchyVersion();
    screen.drawn = world.GetSystem<cc::ui::UISystem>().DrawnElements();
  }
  return screen;
}

// The element named `name` that `o` is or belongs to (itself or up to two levels up).
cc::SceneObject* Owner(cc::SceneObject& o, const std::string& name) {
  cc::Transform* t = &o.GetTransform();
  // Levels 0, 1 and 2 are the element, its parent and its grandparent. Requiring a RectTransform
  // here is what lets callers use that component on the result without a null check.
  for (int level = 0; t && level < 3; ++level, t = t->Parent())
    if (t->Object().Name() == name && t->Object().GetComponent<cc::ui::RectTransform>()) return &t->Object();
  return nullptr;
}

}  // namespace

cc::SceneObject* Shown(cc::World& world, const std::string& name) {
  for (const auto& e : Look(world).drawn)
    if (cc::SceneObject* o = Owner(*e.object, name)) return o;
  return nullptr;
}

bool ShownRect(cc::World& world, const std::string& name, cc::ui::Rect& rect) {
  // An element drawn under exactly this name gives the rectangle it was drawn with. Otherwise the
  // name may belong to a container that draws nothing itself, and its rectangle comes from the
  // layout.
  for (const auto& e : Look(world).drawn) {
    if (e.object->Name() == name) {
      rect = e.pixel;
      return true;
    }
  }
  cc::SceneObject* o = Shown(world, name);
  if (!o) return false;
  world.GetSystem<cc::ui::UISystem>().UpdateLayout();
  rect = o->GetComponent<cc::ui::RectTransform>()->PixelRect();
  return true;
}

int HudNumber(cc::World& world, const std::string& label) {
  for (const auto& e : Look(world).drawn) {
    if (!e.text || !Owner(*e.object, label)) continue;
    // Skips to the first digit or minus sign: "Ammo 30/90" gives 30. A text with neither is passed
    // over and the next one under the label is tried.
    const char* s = e.text->text.c_str();
    while (*s && (*s < '0' || *s > '9') && *s != '-') ++s;
    if (*s) return std::atoi(s);
  }
  return -1;
}

std::vector<std::string> Texts(cc::World& world) {
  std::vector<std::string> out;
  for (const auto& e : Look(world).drawn)
    if (e.text) out.push_back(e.text->text);
  return out;
}

std::map<std::string, BagRow> BagRows(cc::World& world) {
  std::map<std::string, BagRow> rows;
  const auto& drawn = Look(world).drawn;
  for (const auto& icon : drawn) {
    // rfind with position 0 tests for the prefix only.
    if (!icon.image || icon.image->sprite.rfind("Items/", 0) != 0) continue;
    cc::Transform* row = icon.object->GetTransform().Parent();
    if (!row) continue;
    bool inWindow = false;
    for (cc::Transform* t = row; t && !inWindow; t = t->Parent()) inWindow = t->Object().Name() == "BackPack";
    if (!inWindow) continue;
    BagRow entry;
    // The icon's own rectangle stands in unless the row itself is drawn, in which case the loop
    // below replaces it.
    entry.rect = icon.pixel;
    for (const auto& e : drawn) {
      if (e.text && e.object->GetTransform().Parent() == row) entry.count = std::atoi(e.text->text.c_str());
      if (&e.object->GetTransform() == row) entry.rect = e.pixel;
    }
    // Rows are keyed by sprite, so a second row with the same icon replaces the first; counts are
    // not added up.
    rows[icon.image->sprite] = entry;
  }
  return rows;
}

float RadarRange() { return Radar::kRange; }

std::vector<cc::Vec4> RadarStreets(cc::World& world, const cc::Vec3& centre) {
  std::vector<cc::Vec4> streets;
  if (!Shown(world, "Radar")) return streets;
  // The radar paints the generator's carriageway rectangles; in a headless run it draws no pixels,
  // so the bot reads what would be painted rather than the image.
  const float range = Radar::kRange;
  world.ForEachComponentOfType<CityGenerator>([&](CityGenerator& city) {
    const cc::Vec3 o = city.GetTransform().Position();
    for (const cc::Vec4& r : city.RoadRects()) {
      const cc::Vec4 w = r + cc::Vec4(o.x, o.z, o.x, o.z);
      // The nearest point of the rectangle to the centre lies within the disc.
      const float dx = std::max({w.x - centre.x, 0.0f, centre.x - w.z});
      const float dz = std::max({w.y - centre.z, 0.0f, centre.z - w.w});
      if (dx * dx + dz * dz <= range * range) streets.push_back(w);
    }
  });
  return streets;
}

cc::SceneObject* Player(cc::World& world) {
  // Looked up once a frame (a search by name walks the whole scene).
  static const cc::World* seenIn = nullptr;
  static int64_t seenAt = -1;
  static cc::ObjectId player;
  static double searchedAt = -1e9;
  auto live = [&](cc::SceneObject* o) { return o && o->ActiveInHierarchy() && !o->IsDestroyPending(); };
  if (seenIn != &world || seenAt != cc::Time::frameCount) {
    seenIn = &world;
    seenAt = cc::Time::frameCount;
    // The one it found stays the player while it lives; a search by name is made only when it is
    // gone, and once a second anyway (a new start of the map makes a new one).
    const double now = cc::Time::timeExact;
    if (!live(world.Find(player)) || now - searchedAt > 1.0 || now < searchedAt) {
      searchedAt = now;
      cc::SceneObject* found = world.FindByName("Player");
      player = found ? found->Id() : cc::ObjectId{};
    }
  }
  cc::SceneObject* o = world.Find(player);
  return live(o) ? o : nullptr;
}

Car* DrivenCar(cc::World& world) {
  cc::SceneObject* player = Player(world);
  cc::Transform* parent = player ? player->GetTransform().Parent() : nullptr;
  return parent ? parent->Object().GetComponent<Car>() : nullptr;
}

std::string InHand(cc::World& world) {
  cc::Camera* camera = cc::Camera::Main(world);
  if (!Shown(world, "ShootIco")) return {};
  if (!camera) return {};
  // The model in the hand, a child of the view, known by its look (the template it was made from).
  for (cc::Transform* child : camera->GetTransform().Children()) {
    const std::string& name = child->Object().Name();
    if (!child->Object().ActiveInHierarchy() || child->Object().IsDestroyPending()) continue;
    // The names must match exactly, and the result has the same form as the keys of BagRows.
    for (const char* item : {"AK12", "F1", "MP5", "Bananas", "Hamburger"})
      if (name == item) return std::string("Items/") + item;
  }
  return {};
}

}  // namespace BotEyes
