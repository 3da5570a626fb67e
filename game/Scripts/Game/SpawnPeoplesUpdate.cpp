/*
 * Repeats the spawn attempt for a woken pedestrian spawn point, judging by the player's bearing on
 * each due frame.
 */
#include "SpawnPeoplesUpdate.h"

#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "Scripts/Game/SpawnPeoples.h"
#include "Scripts/Game/SpawnPointCheck.h"
#include "Scripts/ObjectsGL.h"

using namespace cc;

CC_REGISTER_COMPONENT(SpawnPeoplesUpdate, cc::Component) {
  t.Field("_SpawnPeoples", &SpawnPeoplesUpdate::_SpawnPeoples);
  t.Field("_Direction", &SpawnPeoplesUpdate::_Direction);
  t.Field("_Angle", &SpawnPeoplesUpdate::_Angle);
  t.Field("_Cicle", &SpawnPeoplesUpdate::_Cicle);
}

void SpawnPeoplesUpdate::Update() {
  if (!SpawnCheckDue(_Cicle, kPeriodFrames)) return;
  const SceneObject* player = ObjectsGL::_Player.Get();
  if (!player) return;
  const SpawnBearing b = BearingFromPlayer(GetTransform().Position(), player->GetTransform());
  _Direction = b.direction;
  _Angle = b.angle;
  if (b.distance >= kForgetDistance) Destroy(this);
  // Distance is not tested here, since the attempt itself refuses a player within 30 m. This also
  // runs on the check that has just called Destroy, so a last attempt is possible.
  if (_Angle >= kBehindAngle) {
    if (SpawnPeoples* point = _SpawnPeoples.Get()) point->_CallOnTriggerEnter();
  }
}
