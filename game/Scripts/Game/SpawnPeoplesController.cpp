/*
 * Holds the pedestrian waypoints and the list of live pedestrians, and shares one sensor among
 * them. Spawn points check _CountPeoples before they spawn and call _AddPeoples afterwards; the
 * add itself does not enforce the cap. Update prunes the list, then visits one pedestrian per
 * frame in list order.
 */
#include "SpawnPeoplesController.h"

#include <algorithm>

#include "engine/content/Resources.h"
#include "engine/core/Random.h"
#include "engine/core/Registration.h"
#include "Scripts/Bots/People.h"
#include "Scripts/Bots/PeopleRigidBody.h"
#include "Scripts/Catalogue.h"

using namespace cc;

CC_REGISTER_COMPONENT(SpawnPeoplesController, cc::Component) {
  t.Field("_Peoples", &SpawnPeoplesController::_Peoples);
  t.Field("_Points", &SpawnPeoplesController::_Points);
  t.Field("_PeopleRigidBody", &SpawnPeoplesController::_PeopleRigidBody);
  t.Field("_CountIndex", &SpawnPeoplesController::_CountIndex);
}

void SpawnPeoplesController::_AddPoint(SceneObject* _Point) {
  if (_Point) _Points.emplace_back(_Point);
}

void SpawnPeoplesController::_AddPeoples(SceneObject* _People) { _Peoples.emplace_back(_People); }

void SpawnPeoplesController::_RemovePeoples(SceneObject* _People) {
  if (!_People) return;
  const auto it = std::find_if(_Peoples.begin(), _Peoples.end(), [&](const ObjectRef& r) { return r.Get() == _People; });
  if (it != _Peoples.end()) _Peoples.erase(it);
}

// Counts entries as they stand, without pruning: a pedestrian that vanished without _RemovePeoples
// holds its place until the next Update. Eight entries leave room for one more, nine do not.
bool SpawnPeoplesController::_CountPeoples() const { return int(_Peoples.size()) < kMaxPeoples; }

Vec3 SpawnPeoplesController::_GetRandomPoint() const {
  if (_Points.empty()) return Vec3(0.0f);
  const SceneObject* point = _Points[size_t(Random::Range(0, int(_Points.size())))].Get();
  // A waypoint whose object is gone also gives the zero vector, as an empty list does.
  return point ? point->GetTransform().Position() : Vec3(0.0f);
}

void SpawnPeoplesController::Start() {
  if (SceneObject* sensor = Instantiate(std::string(Catalogue::Templates::PeopleRigidBody))) {
    _PeopleRigidBody = sensor->GetComponent<PeopleRigidBody>();
  }
}

void SpawnPeoplesController::Update() {
  // A pedestrian destroyed by something else than itself never said goodbye: drop it, so it
  // neither holds a slot of the cap nor gets visited.
  std::erase_if(_Peoples, [](const ObjectRef& r) { return !r; });
  const int n = int(_Peoples.size());
  if (n == 0) return;
  if (_CountIndex >= n) _CountIndex = 0;
  SceneObject* person = _Peoples[size_t(_CountIndex)].Get();
  if (PeopleRigidBody* sensor = _PeopleRigidBody.Get()) {
    // person needs no null check because the empty references were erased just above, in this same
    // call.
    sensor->GetTransform().SetPosition(person->GetTransform().Position());
    sensor->_People = person->GetComponent<People>();
  }
  ++_CountIndex;
}
