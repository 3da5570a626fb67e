/*
 * Registers its object as a pedestrian waypoint and makes the spawn attempts for that place.
 * Attempts come from trigger entries and from the SpawnPeoplesUpdate it attaches, and both go
 * through _CallOnTriggerEnter, so they share one time gate. A new pedestrian gets the registry and
 * is then added to its list.
 */
#include "SpawnPeoples.h"

#include "engine/content/Resources.h"
#include "engine/core/Random.h"
#include "engine/core/Registration.h"
#include "engine/core/Time.h"
#include "Scripts/Bots/People.h"
#include "Scripts/Catalogue.h"
#include "Scripts/Game/SpawnPeoplesController.h"
#include "Scripts/Game/SpawnPeoplesUpdate.h"
#include "Scripts/ObjectsGL.h"

using namespace cc;

CC_REGISTER_COMPONENT(SpawnPeoples, cc::Component) {
  t.Field("_SpawnPeoplesController", &SpawnPeoples::_SpawnPeoplesController);
  t.Field("_NameRandom", &SpawnPeoples::_NameRandom);
  t.Field("_SpawnPeoplesUpdate", &SpawnPeoples::_SpawnPeoplesUpdate);
  t.Field("_TimeLeft", &SpawnPeoples::_TimeLeft);
  t.Field("_DistanceToPlayer", &SpawnPeoples::_DistanceToPlayer);
  t.Handler("_CallOnTriggerEnter", &SpawnPeoples::_CallOnTriggerEnter);
}

void SpawnPeoples::Start() {
  if (SpawnPeoplesController* registry = _SpawnPeoplesController.Get()) registry->_AddPoint(&Object());
}

void SpawnPeoples::OnTriggerEnter(Collider&) { _CallOnTriggerEnter(); }

void SpawnPeoples::_CallOnTriggerEnter() {
  SpawnPeoplesController* registry = _SpawnPeoplesController.Get();
  // A full registry ends the attempt first, so it neither attaches a check nor uses up the gate.
  if (!registry || !registry->_CountPeoples()) return;
  if (!_SpawnPeoplesUpdate) {
    _SpawnPeoplesUpdate = Object().AddComponent<SpawnPeoplesUpdate>();
    _SpawnPeoplesUpdate->_SpawnPeoples = this;
  }
  if (Time::time - _TimeLeft < kGateSeconds) return;
  // Stored before the distance test, so an attempt refused because the player is near also starts
  // a new 3 s wait. As _TimeLeft begins at 0, nothing passes in the first 3 s unless the content
  // sets it otherwise.
  _TimeLeft = Time::time;
  const SceneObject* player = ObjectsGL::_Player.Get();
  if (!player) return;
  const Vec3 here = GetTransform().Position();
  _DistanceToPlayer = Distance(here, player->GetTransform().Position());
  if (_DistanceToPlayer <= kNearDistance) return;
  _NameRandom = Random::Range(0, Catalogue::Templates::PeopleCount);
  SceneObject* person = Instantiate(Catalogue::Templates::People(_NameRandom), here);
  if (!person) return;
  if (People* p = person->GetComponent<People>()) p->_SpawnPeoplesController = registry;
  registry->_AddPeoples(person);
}
