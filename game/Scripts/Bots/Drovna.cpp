/*
 * Runs a walker that patrols between random points, chases the player when near or in sight, and
 * attacks when close enough. State 0 picks a goal, 1 hands it to the agent and 2 travels;
 * TravelStep leads back to 0 on arrival or when stuck, and to 1 while chasing, so the goal is
 * renewed. A catch leads through 3 (attack) and 4 (wait, then teleport) back to 0. `_PositionGo`
 * carries the goal between the states, and ObjectsGL's shared flags tell whether the player can be
 * pursued.
 */
#include "Scripts/Bots/Drovna.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/content/Resources.h"
#include "engine/core/Random.h"
#include "engine/core/Registration.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "Scripts/Catalogue.h"
#include "Scripts/FPSController/CameraDead.h"
#include "Scripts/FPSController/FPSController.h"
#include "Scripts/ObjectsGL.h"

using namespace cc;

CC_REGISTER_COMPONENT(Drovna, cc::Component) {
  t.Field("_Player", &Drovna::_Player);
  t.Field("_Spawn", &Drovna::_Spawn);
  t.Field("_NavMeshAgent", &Drovna::_NavMeshAgent);
  t.Field("_Animator", &Drovna::_Animator);
  t.Field("_DeadCameraPos", &Drovna::_DeadCameraPos);
  t.Field("_StatePublic", &Drovna::_StatePublic);
  t.Field("_Vector3Public", &Drovna::_Vector3Public);
  t.Field("_HeadBot", &Drovna::_HeadBot);
  t.Field("_HeadPlayer", &Drovna::_HeadPlayer);
  t.Field("_State", &Drovna::_State);
  t.Field("_PositionGo", &Drovna::_PositionGo);
  t.Field("_PositionOld", &Drovna::_PositionOld);
  t.Field("AnimT2", &Drovna::AnimT2);
  t.Field("_SeePlayerTimer", &Drovna::_SeePlayerTimer);
  t.Field("_Direction", &Drovna::_Direction);
  t.Field("_DirectionNormalize", &Drovna::_DirectionNormalize);
  t.Field("_Angle", &Drovna::_Angle);
  t.Field("_TimerState3", &Drovna::_TimerState3);
  t.Field("_TimerZastryali", &Drovna::_TimerZastryali);
  t.Field("_MusicSee", &Drovna::_MusicSee);
  // The ray's result holds pointers valid for one frame only; tools see its point and distance.
  t.Property<Vec3>("hitPoint", [](const Drovna& d) { return d.hit.point; }, [](Drovna&, const Vec3&) {});
  t.Property<float>("hitDistance", [](const Drovna& d) { return d.hit.distance; }, [](Drovna&, const float&) {});
}

namespace {

// Unit vector of `v`, or zero for a vector of length 0.00001 or less.
Vec3 UnitOrZero(const Vec3& v) {
  const float length = glm::length(v);
  return length > 0.00001f ? v / length : Vec3(0.0f);
}

// Degrees between two vectors; 0 when either is (nearly) zero.
float AngleBetween(const Vec3& from, const Vec3& to) {
  const float m = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
  if (m < 1e-15f) return 0.0f;
  // Rounding can push the cosine just past 1, where acos has no result, so it is clamped first.
  // The factor turns radians into degrees.
  return std::acos(std::clamp(glm::dot(from, to) / m, -1.0f, 1.0f)) * 57.29578f;
}

}  // namespace

void Drovna::Start() {
  _Player.Reset();
  if (FPSController* player = GetWorld().FindObjectOfType<FPSController>()) _Player = &player->Object();
  // Emptied here and filled by HeadPlayer on first use.
  _HeadPlayer.Reset();
  _Spawn.clear();
  // The patrol points are the objects carrying this tag at this moment; ones created later are not
  // added.
  for (SceneObject* point : GetWorld().FindByTag(Catalogue::Tags::Bots)) _Spawn.emplace_back(point);
  _NavMeshAgent = GetComponent<NavMeshAgent>();
}

void Drovna::Update() {
  // A request from outside is taken once and then cleared. As 0 means no request, state 0 cannot
  // be asked for this way.
  if (_StatePublic != 0) {
    _State = _StatePublic;
    _StatePublic = 0;
  }
  // One case runs per frame, so a new patrol goal is picked in one frame, sent in the next and
  // travelled towards from the third.
  switch (_State) {
    case 0:
      // With no patrol point left the goal stays as it is.
      if (SceneObject* point = PickPatrolPoint()) _PositionGo = point->GetTransform().Position();
      _State = 1;
      break;
    case 1:
      if (NavMeshAgent* agent = _NavMeshAgent.Get()) agent->SetDestination(_PositionGo);
      _State = 2;
      break;
    case 2:
      TravelStep();
      break;
    case 3:
      SetAnimate(Catalogue::Animations::Attack);
      // Repeated on each attack frame, which holds the walker in place until the timer has run
      // out.
      StopInPlace();
      if (_TimerState3 <= 0.0f) _State = 4;
      else _TimerState3 -= Time::deltaTime;
      break;
    case 4:
      // Waits here for as long as the player is dead. Once the flag is cleared elsewhere, the
      // walker moves to a patrol point before it starts again.
      if (ObjectsGL::_PlayerDead) break;
      _TeleportScene();
      _State = 0;
      break;
    case 5:
      // Without a player the old goal stays, and travel goes on towards it.
      if (SceneObject* player = _Player.Get()) {
        _PositionGo = player->GetTransform().Position();
        if (NavMeshAgent* agent = _NavMeshAgent.Get()) agent->SetDestination(_PositionGo);
      }
      _State = 2;
      break;
    case 6:
      // Sends the agent itself and so skips state 1. `_PositionGo` must be set as well, because
      // the arrival test in TravelStep measures against it.
      if (NavMeshAgent* agent = _NavMeshAgent.Get()) agent->SetDestination(_Vector3Public);
      _PositionGo = _Vector3Public;
      _State = 2;
      break;
    default:
      break;
  }
}

void Drovna::TravelStep() {
  const Vec3 here = GetTransform().Position();
  const float dt = Time::deltaTime;
  SceneObject* player = _Player.Get();

  // Arrival.
  if (Distance(here, _PositionGo) <= kArrival) _State = 0;
  // Walking since the last travel frame.
  if (Distance(_PositionOld, here) * dt > 0.0f) SetAnimate(Catalogue::Animations::Walk);
  // Closeness.
  if (player && !PlayerOutOfReach() && Distance(here, player->GetTransform().Position()) <= kCloseness) {
    _SeePlayerTimer = kCloseChase;
  }
  // Chase.
  if (_SeePlayerTimer > 0.0f) {
    // Sending the new goal takes a frame in state 1, so a chase alternates between states 1 and 2,
    // and this timer runs down only on the travel frames.
    _SeePlayerTimer -= dt;
    if (player) {
      _PositionGo = player->GetTransform().Position();
      _State = 1;
    }
  }
  // Comes after the chase step, so that a catch can replace the state 1 set there with the attack.
  LookForPlayer();
  // Stuck: no movement since the last travel frame.
  const Vec3 moved = here - _PositionOld;
  // A squared length is compared, which saves a root: the limit is about 0.00001 m of movement.
  // Any larger step clears the timer.
  if (glm::dot(moved, moved) < 9.99999944e-11f) {
    _TimerZastryali += dt;
    if (_TimerZastryali > kStuckAfter) _State = 0;
  } else {
    _TimerZastryali = 0.0f;
  }
  _PositionOld = GetTransform().Position();
}

void Drovna::LookForPlayer() {
  SceneObject* eye = _HeadBot.Get();
  SceneObject* head = HeadPlayer();
  if (!eye || !head) return;
  const Vec3 from = eye->GetTransform().Position();
  _Direction = head->GetTransform().Position() - from;
  _DirectionNormalize = UnitOrZero(_Direction);
  // Measured against the body's forward direction, not the eye's, so turning the head alone does
  // not widen the view.
  _Angle = AngleBetween(_DirectionNormalize, GetTransform().Forward());
  const bool hitSomething = Physics::Raycast(from, UnitOrZero(_DirectionNormalize), kSight, Layers::DefaultRaycastMask, hit);
  SceneObject* seen = hitSomething ? hit.Object() : nullptr;
  // The ray reports what it meets first, so a wall in front of the player hides them. `_Angle` is
  // measured from straight ahead, which makes the limit apply to each side.
  if (!seen || !seen->CompareTag(Catalogue::Tags::Player) || _Angle > kFieldOfView || PlayerOutOfReach()) return;

  SceneObject* player = _Player.Get();
  // Uses the distance between the two objects' origins, not the length of the ray from eye to
  // head.
  if (player && Distance(player->GetTransform().Position(), GetTransform().Position()) <= kCatch) {
    Catch();
  } else {
    _SeePlayerTimer = kSightChase;
    StartMusic();
  }
}

void Drovna::Catch() {
  // From here on PlayerOutOfReach is true, so neither closeness nor sight can start another chase
  // or catch while the flag is set.
  ObjectsGL::_PlayerDead = true;
  _TimerState3 = kAttackTime;
  _State = 3;
  // Leftover chase time would otherwise send the walker after the player once it travels again.
  _SeePlayerTimer = 0.0f;
  StopInPlace();
  SceneObject* view = Content::Instantiate(GetWorld(), std::string(Catalogue::Templates::CameraDead));
  CameraDead* camera = view ? view->GetComponent<CameraDead>() : nullptr;
  SceneObject* marker = _DeadCameraPos.Get();
  if (camera && marker) camera->_DeadCameraPos = marker->GetTransform().Position();
}

void Drovna::StartMusic() {
  SceneObject* music = _MusicSee.Get();
  // Keeps one sound at a time: sight calls this again and again, and a new one is made only when
  // the last is gone or about to go.
  if (music && !music->IsDestroyPending()) return;
  _MusicSee = Content::Instantiate(GetWorld(), std::string(Catalogue::Templates::SoundHorrorSee));
}

void Drovna::SetAnimate(std::string_view AnimT) {
  // Callers ask on every frame, so a repeated name ends here. Otherwise the three flags are
  // cleared before one is set, which leaves a single animation chosen.
  if (AnimT == AnimT2) return;
  AnimT2 = std::string(AnimT);
  Animator* animator = _Animator.Get();
  if (!animator) return;
  animator->SetBool(Catalogue::Animations::Walk, false);
  animator->SetBool(Catalogue::Animations::Idle, false);
  animator->SetBool(Catalogue::Animations::Attack, false);
  animator->SetBool(AnimT, true);
}

// The path is dropped before the warp, so no old route is followed from the new place. Without an
// agent the object is still moved.
void Drovna::_TeleporteT(const Vec3& PosTeleport) {
  if (NavMeshAgent* agent = _NavMeshAgent.Get()) {
    agent->isStopped = true;
    agent->ResetPath();
    agent->Warp(PosTeleport);
    // The navigation layer resumes a stopped agent when it is given a destination, so the next
    // goal sets it walking again.
    agent->SetDestination(PosTeleport);
  }
  GetTransform().SetPosition(PosTeleport);
}

void Drovna::_TeleportScene() {
  // With no patrol point left the walker stays where it is.
  if (SceneObject* point = PickPatrolPoint()) _TeleporteT(point->GetTransform().Position());
}

// A teleport to its own position halts the walker and drops its path.
void Drovna::StopInPlace() { _TeleporteT(GetTransform().Position()); }

SceneObject* Drovna::PickPatrolPoint() const {
  std::vector<SceneObject*> alive;
  for (const ObjectRef& point : _Spawn) {
    // Destroyed points stay in `_Spawn` and are passed over at each pick.
    SceneObject* o = point.Get();
    if (o && !o->IsDestroyPending()) alive.push_back(o);
  }
  if (alive.empty()) return nullptr;
  // Relies on Range leaving out its upper bound: with 3 points the index is 0, 1 or 2.
  return alive[size_t(Random::Range(0, int(alive.size())))];
}

SceneObject* Drovna::HeadPlayer() {
  // The camera is searched for only while the reference is empty. If the player has none yet, the
  // result is null and LookForPlayer tries again on its next call.
  if (SceneObject* head = _HeadPlayer.Get()) return head;
  SceneObject* player = _Player.Get();
  FPSController* controller = player ? player->GetComponent<FPSController>() : nullptr;
  Camera* camera = controller ? controller->_cameraR.Get() : nullptr;
  if (camera) _HeadPlayer = &camera->Object();
  return _HeadPlayer.Get();
}

// Checked for both closeness and sight, so a hidden player is noticed by neither. A chase already
// under way still runs until its timer ends.
bool Drovna::PlayerOutOfReach() { return ObjectsGL::_PlayerDead || ObjectsGL::_PlayerHide || ObjectsGL::_Lifes <= 0; }
