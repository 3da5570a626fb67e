#include "SpawnPeoplesUpdate.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "Scripts/Game/SpawnPeoples.h"
#include "Scripts/ObjectsGL.h"

using namespace cc;

CC_REGISTER_COMPONENT(SpawnPeoplesUpdate, cc::Component) {
  t.Field("_SpawnPeoples", &SpawnPeoplesUpdate::_SpawnPeoples);
  t.Field("_Direction", &SpawnPeoplesUpdate::_Direction);
  t.Field("_Angle", &SpawnPeoplesUpdate::_Angle);
  t.Field("_Cicle", &SpawnPeoplesUpdate::_Cicle);
}

void SpawnPeoplesUpdate::Update() {
  if (++_Cicle < kPeriodFrames) return;
  _Cicle = 0;
  const SceneObject* player = ObjectsGL::_Player.Get();
  if (!player) return;
  const Vec3 here = GetTransform().Position();
  const Vec3 from = player->GetTransform().Position();
  const Vec3 offset = here - from;
  const float length = glm::length(offset);
  _Direction = length > 0.00001f ? offset / length : Vec3(0.0f);
  const Vec3 forward = player->GetTransform().Forward();
  const float d = glm::dot(_Direction, forward);
  const float m = std::sqrt(glm::dot(_Direction, _Direction) * glm::dot(forward, forward));
  _Angle = m < 1e-15f ? 0.0f : std::acos(std::clamp(d / m, -1.0f, 1.0f)) * 57.29578f;
  if (length >= kForgetDistance) Destroy(this);
  if (_Angle >= kBehindAngle) {
    if (SpawnPeoples* point = _SpawnPeoples.Get()) point->_CallOnTriggerEnter();
  }
}
