#pragma once
// The map at its caps, as the frame benchmarks build it: the pedestrian registry kept full around
// the player (the first two people are police on the chase) and the six traffic cars along the street.
#include <cmath>
#include <string>

#include "engine/content/Content.h"
#include "engine/core/World.h"
#include "Scripts/Bots/People.h"
#include "Scripts/Catalogue.h"
#include "Scripts/Game/SpawnPeoplesController.h"
#include "Scripts/ObjectsGL.h"

namespace bench {

/// Brings the pedestrian registry back to its cap with people in a ring around the player.
/// `made` counts the people made so far (it picks their looks and places); false without a player
/// or a registry.
inline bool FillPeopleToCap(cc::World& world, int& made) {
  cc::SceneObject* player = ObjectsGL::_Player.Get();
  SpawnPeoplesController* registry = world.FindObjectOfType<SpawnPeoplesController>();
  if (!player || !registry) return false;
  const cc::Vec3 here = player->GetTransform().Position();
  for (int tries = 0; registry->_CountPeoples() && tries < 64; ++tries, ++made) {
    const float a = float(made) * 0.7f;
    const cc::Vec3 at = here + cc::Vec3(std::cos(a), 0.0f, std::sin(a)) * (18.0f + 2.0f * float(made % 5));
    const bool police = made < 2;
    cc::SceneObject* o = cc::Content::Instantiate(world, Catalogue::Templates::People(police ? 3 + 5 * made : made % 14), at);
    if (!o) continue;
    People* p = o->GetComponent<People>();
    p->_SpawnPeoplesController = registry;
    if (police) p->_ShootingForMe = player;
    registry->_AddPeoples(o);
  }
  return true;
}

/// The six traffic cars placed in a row beside the player; the number made.
inline int PlaceTrafficCars(cc::World& world) {
  cc::SceneObject* player = ObjectsGL::_Player.Get();
  const cc::Vec3 here = player ? player->GetTransform().Position() : cc::Vec3(0.0f);
  int cars = 0;
  for (int i = 0; i < 6; ++i) {
    const std::string car = Catalogue::Templates::Car(Catalogue::Templates::CarNumbers[size_t(i)]);
    if (!cc::Content::TemplateExists(car)) break;
    cars += cc::Content::Instantiate(world, car, here + cc::Vec3(-6.0f, 0.0f, -30.0f + 12.0f * float(i))) != nullptr;
  }
  return cars;
}

}  // namespace bench
