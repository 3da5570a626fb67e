#include "Autoplay/BotEyes.h"

#include <cstdlib>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "Scripts/Bots/Car.h"
#include "Scripts/Bots/People.h"
#include "Scripts/Game/ShootIco.h"
#include "Scripts/ObjectsGL.h"

namespace BotEyes {

cc::SceneObject* Shown(cc::World& world, const std::string& name) {
  for (cc::SceneObject* o : world.FindAllByName(name, false)) {
    if (o->IsDestroyPending() || !o->ActiveInHierarchy()) continue;
    if (o->GetComponent<cc::ui::RectTransform>()) return o;
  }
  return nullptr;
}

int HudNumber(cc::World& world, const std::string& label) {
  cc::SceneObject* o = Shown(world, label);
  if (!o) return -1;
  cc::Transform* t = o->GetTransform().Find("Text");
  const cc::ui::Text* text = t ? t->Object().GetComponent<cc::ui::Text>() : nullptr;
  if (!text) return -1;
  const char* s = text->text.c_str();
  while (*s && (*s < '0' || *s > '9') && *s != '-') ++s;
  return *s ? std::atoi(s) : -1;
}

cc::SceneObject* Player(cc::World& world) { return world.FindByName("Player"); }

Car* DrivenCar(cc::World& world) {
  cc::SceneObject* player = Player(world);
  cc::Transform* parent = player ? player->GetTransform().Parent() : nullptr;
  return parent ? parent->Object().GetComponent<Car>() : nullptr;
}

cc::SceneObject* Place(cc::World& world, const std::string& name) {
  cc::SceneObject* o = world.FindByName(name);
  return o && !o->IsDestroyPending() ? o : nullptr;
}

Car* NearestCar(cc::World& world, const cc::Vec3& from, const std::function<bool(const Car&)>& accept) {
  Car* best = nullptr;
  float bestDistance = 0.0f;
  for (Car* car : world.FindObjectsOfType<Car>()) {
    if (car->Object().IsDestroyPending() || !car->Object().ActiveInHierarchy() || !accept(*car)) continue;
    const float d = cc::Distance(car->GetTransform().Position(), from);
    if (!best || d < bestDistance) {
      best = car;
      bestDistance = d;
    }
  }
  return best;
}

People* NearestGangster(cc::World& world, const cc::Vec3& from, float range) {
  People* best = nullptr;
  float bestDistance = range;
  for (People* p : world.FindObjectsOfType<People>()) {
    if (p->_TypePeople != TypePeople::GanGangster || p->_Death || p->_Lifes <= 0) continue;
    if (p->Object().IsDestroyPending()) continue;
    const float d = cc::Distance(p->GetTransform().Position(), from);
    if (d < bestDistance) {
      best = p;
      bestDistance = d;
    }
  }
  return best;
}

int Carried(int itemId) {
  if (!ObjectsGL::_BackPack) return 0;
  for (const ItemsClass& item : *ObjectsGL::_BackPack)
    if (item.ID == itemId) return item.Cols;
  return 0;
}

int InHand(cc::World& world) {
  cc::SceneObject* button = Shown(world, "ShootIco");
  const ShootIco* fire = button ? button->GetComponent<ShootIco>() : nullptr;
  const ItemsClass* entry = fire ? fire->_ItemsClass.Get() : nullptr;
  return entry ? entry->ID : -1;
}

}  // namespace BotEyes
