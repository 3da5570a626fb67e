#include "People.h"

#include "engine/animation/Animator.h"
#include "engine/content/Resources.h"
#include "engine/core/Random.h"
#include "engine/core/Registration.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/navigation/NavMeshAgent.h"
#include "Scripts/Catalogue.h"
#include "Scripts/FPSController/FPSController.h"
#include "Scripts/Game/SpawnPeoplesController.h"
#include "Scripts/ObjectsGL.h"
#include "Scripts/Objects/MoneyObject.h"

using namespace cc;

CC_REGISTER_COMPONENT(People, cc::Component) {
  t.Field("_NavMeshAgent", &People::_NavMeshAgent);
  t.Field("_Animator", &People::_Animator);
  t.Field("_Lifes", &People::_Lifes);
  t.Field("_SpawnPeoplesController", &People::_SpawnPeoplesController);
  t.Field("_PointGo", &People::_PointGo);
  t.Field("AnimT2", &People::AnimT2);
  t.Field("_State", &People::_State);
  t.Field("_State1_Timer", &People::_State1_Timer);
  t.Field("_Death", &People::_Death);
  t.Field("_Death_Timer", &People::_Death_Timer);
  t.Field("_TimerShoot", &People::_TimerShoot);
  t.Field("_DistanceToPlayer", &People::_DistanceToPlayer);
  t.Field("_DontDestory", &People::_DontDestory);
  t.Field("_DefaultState", &People::_DefaultState);
  t.Field("_TypePeople", &People::_TypePeople);
  t.Field("_ShootingForMe", &People::_ShootingForMe);
}

namespace {
const std::string kWalk(Catalogue::Animations::Walk);
const std::string kIdle(Catalogue::Animations::Idle);
const std::string kDeath(Catalogue::Animations::Death);
const std::string kShoot(Catalogue::Animations::Shoot);
}  // namespace

void People::Start() {
  if (!_NavMeshAgent) _NavMeshAgent = GetComponent<NavMeshAgent>();
  if (!_Animator) _Animator = GetComponent<Animator>();
  if (_DefaultState != 0) return;
  if (SpawnPeoplesController* registry = _SpawnPeoplesController.Get()) {
    _PointGo = registry->_GetRandomPoint();
  } else if (_PointGo == Vec3(0.0f)) {
    // Placed by a mission or the scene with no waypoint of its own: it has nowhere to walk to,
    // so its goal is where it stands rather than the world's origin.
    _PointGo = GetTransform().Position();
  }
  SetDestination(_PointGo);
  SetAnimate(kWalk);
  if (_TypePeople == TypePeople::GanGangster) {
    _ShootingForMe = ObjectsGL::_Player;
    _DontDestory = true;
  }
}

void People::Update() {
  if (_Death) {
    Dying();
    return;
  }
  SceneObject* player = ObjectsGL::_Player.Get();
  if (player) _DistanceToPlayer = Distance(GetTransform().Position(), player->GetTransform().Position());

  ForgetLostTarget();
  if (_ShootingForMe) {
    if (NavMeshAgent* agent = _NavMeshAgent.Get()) agent->speed = kChaseSpeed;
    if (_TypePeople == TypePeople::Police || _TypePeople == TypePeople::GanGangster) {
      _State = 3;
      _DefaultState = 0;
    }
  }
  const FPSController* fps = ObjectsGL::_FPSController.Get();
  if (player && fps && fps->_StateShooting && _TypePeople == TypePeople::Police && _DistanceToPlayer <= kShotRange &&
      !PlayerIsDown()) {
    _ShootingForMe = player;
    _State = 3;
    _DefaultState = 0;
  }
  if (_DefaultState != 0) _State = _DefaultState;

  RunState();

  SpawnPeoplesController* registry = _SpawnPeoplesController.Get();
  if (player && _DistanceToPlayer >= kRemoveDistance && !_DontDestory) {
    Object().SetActive(false);
    Destroy(&Object());
    if (registry) registry->_RemovePeoples(&Object());
  }
  if (_Lifes <= 0) {
    if (registry) registry->_RemovePeoples(&Object());
    if (NavMeshAgent* agent = _NavMeshAgent.Get()) agent->SetEnabled(false);
    _Death = true;
  }
}

bool People::PlayerIsDown() { return ObjectsGL::_Lifes <= 0 || ObjectsGL::_PlayerDead; }

void People::ForgetLostTarget() {
  // A target whose object is gone is never used, nor a player who is dead (shot down or caught):
  // the person lets it go and wanders on, as the antagonist does.
  if (_ShootingForMe.Id().IsNull()) return;
  const SceneObject* target = _ShootingForMe.Get();
  if (target && !(PlayerIsDown() && target == ObjectsGL::_Player.Get())) return;
  _ShootingForMe.Reset();
  if (_State == 3) {
    _State = 0;
    SetDestination(_PointGo);
  }
}

void People::RunState() {
  switch (_State) {
    case 0: {
      SetAnimate(kWalk);
      if (Distance(GetTransform().Position(), _PointGo) > 4.0f) break;
      if (SpawnPeoplesController* registry = _SpawnPeoplesController.Get()) {
        _PointGo = registry->_GetRandomPoint();
        SetDestination(_PointGo);
      } else {
        // No registry to ask for a new waypoint: keep the goal and stand there.
        SetAnimate(kIdle);
        StopInPlace();
      }
      break;
    }
    case 1:
      SetAnimate(kIdle);
      _State1_Timer -= Time::deltaTime;
      StopInPlace();
      if (_State1_Timer <= 0.0f) {
        _State = 0;
        // A forced pause comes back next frame: walking off for one frame in two would make the
        // person creep away while it should stand.
        if (_DefaultState == 0) SetDestination(_PointGo);
      }
      break;
    case 2:
      SetAnimate(kIdle);
      StopInPlace();
      break;
    case 3:
      // Only a target set by something the person noticed leads here; without one (a state set
      // in the content) there is nothing to engage.
      if (SceneObject* target = _ShootingForMe.Get()) Engage(*target);
      break;
    default: break;
  }
}

void People::Engage(SceneObject& target) {
  const Vec3 T = target.GetTransform().Position();
  const Vec3 P = GetTransform().Position();
  if (Distance(P, T) >= kEngageDistance) {
    SetAnimate(kWalk);
    SetDestination(T);
    return;
  }
  SetAnimate(kShoot);
  StopInPlace();
  // Every figure's origin is at its feet, so the muzzle at chest height aims level at the
  // target's chest: turn about the vertical only.
  const Vec3 aim(T.x - P.x, 0.0f, T.z - P.z);
  const Vec3 forward = RotateTowards(GetTransform().Forward(), aim, kTurnRate * Time::deltaTime, 0.0f);
  GetTransform().SetRotation(LookRotation(forward, Vectors::Up));
  if (Time::time - _TimerShoot >= 1.0f) Shoot(P, T);
}

void People::Shoot(const Vec3& P, const Vec3& T) {
  _TimerShoot = Time::time;
  Instantiate(std::string(Catalogue::Templates::SoundShoot), P);
  const Vec3 muzzle(P.x, P.y + kMuzzleHeight, P.z);
  const Vec3 chest(T.x, T.y + kMuzzleHeight, T.z);
  const Vec3 line = chest - muzzle;
  const float length = glm::length(line);
  const Vec3 direction = length < 0.00001f ? Vec3(0.0f) : line / length;
  // The flash just in front of the muzzle, along the shot.
  const Vec3 flashAt = muzzle + Normalized(Vec3(GetTransform().Forward().x, 0.0f, GetTransform().Forward().z)) * 0.55f;
  Instantiate(std::string(Catalogue::Templates::MuzzleFlash), flashAt);
  hit = RaycastHit{};
  if (Physics::Raycast(muzzle, direction, kShotRange, Layers::DefaultRaycastMask, hit)) {
    SceneObject* o = hit.Object();
    if (o && o->CompareTag(Catalogue::Tags::Player)) {
      ObjectsGL::_Lifes -= kShotDamage;
    } else {
      // A miss shows where it struck, as the player's own shots do (off the surface so it is not cut).
      Instantiate(std::string(Catalogue::Templates::FXshoot), hit.point + hit.normal * 0.3f, IdentityQuat());
    }
  }
  hit.collider = nullptr;  // the point and distance stay; the collider may be gone next frame
  hit.rigidbody = nullptr;
}

void People::Dying() {
  SetAnimate(kDeath);
  _Death_Timer -= Time::deltaTime;
  if (_Death_Timer <= 0.0f) {
    _SpawnMoney();
    Object().SetActive(false);
    Destroy(&Object());
  }
  Vec3 p = GetTransform().Position();
  p.y -= Time::deltaTime * kSinkRate;
  GetTransform().SetPosition(p);
}

void People::_SpawnMoney() {
  const Vec3 p = GetTransform().Position();
  SceneObject* money = Instantiate(std::string(Catalogue::Templates::Money), Vec3(p.x, p.y + 0.5f, p.z));
  if (!money) return;
  if (MoneyObject* m = money->GetComponent<MoneyObject>()) m->Cols = Random::Range(3, 10);
}

void People::SetAnimate(const std::string& AnimT) {
  if (AnimT == AnimT2) return;
  AnimT2 = AnimT;
  Animator* animator = _Animator.Get();
  if (!animator) return;
  for (const std::string* name : {&kWalk, &kIdle, &kDeath, &kShoot}) animator->SetBool(*name, false);
  animator->SetBool(AnimT, true);
}

void People::SetDestination(const Vec3& target) {
  if (NavMeshAgent* agent = _NavMeshAgent.Get()) agent->SetDestination(target);
}

// Stops where it stands once; a person already standing stays in the crowd as it is.
void People::StopInPlace() {
  if (NavMeshAgent* agent = _NavMeshAgent.Get(); agent && agent->IsActiveAndEnabled() && agent->isStopped) return;
  _TeleporteT(GetTransform().Position());
}

void People::_TeleporteT(const Vec3& PosTeleport) {
  if (NavMeshAgent* agent = _NavMeshAgent.Get(); agent && agent->IsActiveAndEnabled()) {
    agent->isStopped = true;
    agent->ResetPath();
    agent->Warp(PosTeleport);
    agent->SetDestination(PosTeleport);
    agent->isStopped = true;  // only a destination given afterwards sets it walking again
  }
  GetTransform().SetPosition(PosTeleport);
}
