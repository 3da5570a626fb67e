#include "Scripts/Game/SpawnCarsUpdate.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "Scripts/Game/SpawnCars.h"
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
  if (++_Cicle < kFrames) return;
  _Cicle = 0;
  SceneObject* player = ObjectsGL::_Player.Get();
  if (!player) return;
  const Vec3 here = GetTransform().Position();
  const Vec3 from = player->GetTransform().Position();
  _DistanceToPlayer = Distance(here, from);
  const Vec3 d = here - from;
  const float length = glm::length(d);
  _Direction = length > 0.00001f ? d / length : Vec3(0.0f);

  const Vec3 forward = player->GetTransform().Forward();
  const double dot = double(glm::dot(_Direction, forward));
  const double m = std::sqrt(double(glm::dot(_Direction, _Direction)) * double(glm::dot(forward, forward)));
  _Angle = m < 1e-15 ? 0.0f : float(std::acos(std::clamp(dot / m, -1.0, 1.0)) * 57.29578);

  if (_DistanceToPlayer >= 60.0f) Destroy(this);
  if (_Angle >= 90.0f && _DistanceToPlayer >= 30.0f) {
    if (SpawnCars* point = _SpawnCars.Get()) point->_CallOnTriggerEnter();
  }
}
