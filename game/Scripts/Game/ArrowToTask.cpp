#include "Scripts/Game/ArrowToTask.h"

#include <glm/geometric.hpp>

#include "engine/core/Registration.h"
#include "Scripts/Game/Tasks/MissionSteps.h"
#include "Scripts/ObjectsGL.h"

using namespace cc;

CC_REGISTER_COMPONENT(ArrowToTask, cc::Component) {
  t.Field("_Point", &ArrowToTask::_Point);
  t.Property<Vec3>("_Direction", [](const ArrowToTask& a) { return a.Direction(); }, [](ArrowToTask&, const Vec3&) {});
}

void ArrowToTask::Start() {
  ObjectsGL::_ArrowToTask = &Object();
  // Take the place beside the player at once, so the arrow is never seen where its template stands.
  if (SceneObject* player = ObjectsGL::_Player.Get()) Follow(player->GetTransform().Position());
}

void ArrowToTask::Update() {
  SceneObject* player = ObjectsGL::_Player.Get();
  if (!player) return;
  if (Distance(player->GetTransform().Position(), _Point) <= kReachDistance) MissionSteps::RemoveSelf(*this);
  Follow(player->GetTransform().Position());
}

void ArrowToTask::Follow(const Vec3& player) {
  const Vec3 toGoal = _Point - player;
  const float length = glm::length(toGoal);
  _Direction = length > 0.00001f ? toGoal / length : Vec3(0.0f);
  GetTransform().SetPosition(player + kAhead * _Direction);
  // Straight up or down has no heading with world up: keep the last one rather than flip.
  if (glm::length(glm::cross(_Direction, Vectors::Up)) > 1e-6f) GetTransform().SetRotation(LookRotation(_Direction, Vectors::Up));
}
