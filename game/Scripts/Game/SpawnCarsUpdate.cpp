/*
 * Repeats the spawn attempt for a woken car spawn point while the player stays around, using the
 * frame counter and bearing helpers shared with the pedestrian check.
 */
#include "Scripts/Game/SpawnCarsUpdate.h"

#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "Scripts/Game/SpawnCars.h"
#include "Scripts/Game/SpawnPointCheck.h"
#include "Scripts/ObjectsGL.h"

using namespace cc;

CC_REGISTER_COMPONENT(SpawnCarsUpdate, cc::Component) {
  t.Field("_SpawnCars", &SpawnCarsUpdate::_SpawnCars);
  t.Field("_Direction", &SpawnCarsUpdate::_Direction);
  t.Field("_Angle", &SpawnCarsUpdate::_Angle);
  t.Field("_Cicle", &SpawnCarsUpdate::_Cicle);
  t.Field("_DistanceToPlayer", &SpawnCarsUpdate::_DistanceToPlayer);
}

void SpawnCarsUpdate::Update() {
  if (!SpawnCheckDue(_Cicle, kFrames)) return;
  SceneObject* player = ObjectsGL::_Player.Get();
  if (!player) return;
  const SpawnBearing b = BearingFromPlayer(GetTransform().Position(), player->GetTransform());
  _DistanceToPlayer = b.distance;
  _Direction = b.direction;
  _Angle = b.angle;

  // There is no return here, so a check at 70 m and 120 degrees removes itself and still makes one
  // last attempt.
  if (_DistanceToPlayer >= 60.0f) Destroy(this);
  // Exactly 30 m passes here, but the attempt itself refuses 30 m or less.
  if (_Angle >= 90.0f && _DistanceToPlayer >= 30.0f) {
    if (SpawnCars* point = _SpawnCars.Get()) point->_CallOnTriggerEnter();
  }
}
