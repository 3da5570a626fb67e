/*
 * Each frame settles in turn whether the car still exists, whether it drives itself, whether it is
 * on the road, and then what its state makes it do. CarRigidBody writes `_State` and its timer
 * from outside; RunState acts on them, counts the timer down and returns to cruising. `_PointGo`
 * links these steps: it keeps the waypoint through a stop, so Resume can send the agent there
 * again. Start takes that waypoint from the car's own registry if it has one, while later choices
 * ask the map's.
 */
#include "Scripts/Bots/Car.h"

#include "engine/audio/AudioSource.h"
#include "engine/content/Resources.h"
#include "engine/core/Registration.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/navigation/NavAreas.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavigationSystem.h"
#include "Scripts/Catalogue.h"
#include "Scripts/FPSController/HandCarDoor.h"
#include "Scripts/Game/SpawnCarsController.h"
#include "Scripts/ObjectsGL.h"

using namespace cc;

CC_REGISTER_COMPONENT(Car, cc::Component) {
  t.Field("_NavMeshAgent", &Car::_NavMeshAgent);
  t.Field("_AudioSource", &Car::_AudioSource);
  t.Field("_Name", &Car::_Name);
  t.Field("_Lifes", &Car::_Lifes);
  t.Field("_SpawnCarsController", &Car::_SpawnCarsController);
  t.Field("_PointGo", &Car::_PointGo);
  t.Field("_State", &Car::_State);
  t.Field("_State1_Timer", &Car::_State1_Timer);
  t.Field("_State2_Timer", &Car::_State2_Timer);
  t.Field("_State4_Timer", &Car::_State4_Timer);
  t.Field("_DontDestory", &Car::_DontDestory);
  t.Field("_DefaultState", &Car::_DefaultState);
  t.Field("_Lock", &Car::_Lock);
  t.Field("_CameraHeight", &Car::_CameraHeight);
  t.Field("_PlayerControll", &Car::_PlayerControll);
  t.Field("_CarAny", &Car::_CarAny);
  t.Handler("_GoAnyPointBot", &Car::_GoAnyPointBot);
}

namespace {

// A new waypoint from a registry; false (and `out` untouched) when there is none to take.
bool NextWaypoint(SpawnCarsController* registry, Vec3& out) {
  return registry && registry->TryGetRandomPoint(out);
}

}  // namespace

void Car::Start() {
  mStartPosition = GetTransform().Position();
  // A car with a forced state gets no waypoint yet; `_GoAnyPointBot` gives it one on release.
  if (_DefaultState != 0) return;
  // A car of the scene without a registry of its own takes its first waypoint from the map's one.
  SpawnCarsController* registry = _SpawnCarsController.Get();
  if (!registry) registry = ObjectsGL::_SpawnCarsController.Get();
  if (!NextWaypoint(registry, _PointGo)) return;
  if (NavMeshAgent* agent = _NavMeshAgent.Get()) agent->SetDestination(_PointGo);
}

void Car::Update() {
  // Lives and distance are tested before the driving flags, so they apply to a parked or
  // player-driven car too. Remove destroys the object, hence the return straight after it.
  if (_Lifes <= 0) {
    Content::Instantiate(GetWorld(), std::string(Catalogue::Templates::GrenadeExplosionFire), GetTransform().Position(),
                         IdentityQuat());
    Remove();
    return;
  }
  if (SceneObject* player = ObjectsGL::_Player.Get()) {
    if (!_DontDestory && Distance(GetTransform().Position(), player->GetTransform().Position()) >= kRemoveDistance) {
      Remove();
      return;
    }
  }
  // `_CarAny` is set here and not cleared in this class. When `_PlayerControll` goes back to
  // false, the next test still returns, so a car left by the player stays where it is.
  if (_PlayerControll) {
    _CarAny = true;
    return;
  }
  if (_CarAny) return;

  // A car in traffic that is not on the road navmesh goes back to the road or goes away, so it
  // never spins or stalls where it cannot drive.
  if (_DefaultState == 0) {
    const NavigationSystem* nav = GetWorld().FindSystem<NavigationSystem>();
    const NavMeshAgent* agent = _NavMeshAgent.Get();
    if (nav && nav->HasNavMesh() && agent && agent->IsActiveAndEnabled()) {
      bool onRoad = true;
      // The first check uses the start position, because the navmesh may already have moved the
      // car. It waits for a navmesh and an enabled agent, and runs once; later frames act only
      // when the agent is off the mesh.
      if (!mRoadChecked) {
        mRoadChecked = true;
        onRoad = BackOnRoad(mStartPosition);
      } else if (!agent->isOnNavMesh()) {
        onRoad = BackOnRoad(GetTransform().Position());
      }
      if (!onRoad) {
        Remove();
        return;
      }
    }
  }

  // Overwrites whatever the sensor wrote since the last frame: with a default of 3, a yield
  // request of 1 becomes 3 again before RunState sees it.
  if (_DefaultState != 0) _State = _DefaultState;
  RunState();
  CheckStall();
}

void Car::CheckStall() {
  NavMeshAgent* agent = _NavMeshAgent.Get();
  // The last 3 m to the goal do not count as driving, since RunState changes waypoint at that
  // distance.
  const bool shouldDrive = (_State == 0 || _State == 2) && agent && agent->isOnNavMesh() && !agent->isStopped &&
                           agent->hasPath() && agent->remainingDistance() > 3.0f;
  const Vec3 here = GetTransform().Position();
  // Either condition restarts the measurement from here. At 3 m/s the car passes 3 m in just over
  // a second and keeps resetting; one that creeps 2 m in 3 seconds never does, and counts as
  // blocked.
  if (!shouldDrive || Distance(here, mStallFrom) > kStallHeadway) {
    mStalled = 0.0f;
    mStallFrom = here;
    return;
  }
  mStalled += Time::deltaTime;
  if (mStalled < kStallSeconds) return;
  // Only the time is reset, not `mStallFrom`, so a car that is still stuck tries another waypoint
  // after 3 more seconds.
  mStalled = 0.0f;
  if (NextWaypoint(ObjectsGL::_SpawnCarsController.Get(), _PointGo)) agent->SetDestination(_PointGo);
}

void Car::RunState() {
  NavMeshAgent* agent = _NavMeshAgent.Get();
  const float dt = Time::deltaTime;
  switch (_State) {
    case 0:
      if (agent) agent->speed = 6.0f;
      // When the registry has no point to give, `_PointGo` is unchanged and the request is
      // repeated next frame.
      if (Distance(GetTransform().Position(), _PointGo) <= 3.0f) {
        if (NextWaypoint(ObjectsGL::_SpawnCarsController.Get(), _PointGo) && agent) agent->SetDestination(_PointGo);
      }
      break;
    case 1:
      _State1_Timer -= dt;
      StopInPlace();
      // The sensor sets the timer to 2 seconds at each detection, so the car drives on 2 seconds
      // after the last one.
      if (_State1_Timer <= 0.0f) {
        _State = 0;
        Resume();
      }
      break;
    case 2:
      if (agent) agent->speed = 3.0f;
      _State2_Timer -= dt;
      if (_State2_Timer <= 0.0f) {
        _State = 0;
        Resume();
      }
      break;
    case 3:
      StopInPlace();
      if (AudioSource* engine = _AudioSource.Get()) engine->SetEnabled(false);
      break;
    case 4:
      StopInPlace();
      _State4_Timer -= dt;
      if (_State4_Timer <= 0.0f) {
        _State = 0;
        Resume();
      }
      break;
    default:
      break;
  }
}

// The first frame of a stop stops the car where it stands; later frames leave the stopped agent in
// the crowd as it is (a stopped agent the crowd has not placed yet joins where its object stands).
void Car::StopInPlace() {
  if (NavMeshAgent* agent = _NavMeshAgent.Get(); agent && agent->isStopped) return;
  _TeleporteT(GetTransform().Position());
}

void Car::Resume() {
  if (NavMeshAgent* agent = _NavMeshAgent.Get()) agent->SetDestination(_PointGo);
}

void Car::_TeleporteT(const Vec3& PosTeleport) {
  // The agent's destination is moved to the stopping place, but `_PointGo` is left alone.
  if (NavMeshAgent* agent = _NavMeshAgent.Get()) {
    agent->isStopped = true;
    agent->ResetPath();
    agent->Warp(PosTeleport);
    agent->SetDestination(PosTeleport);
    agent->isStopped = true;  // a stop stays a stop: only a destination set elsewhere drives on
  }
  GetTransform().SetPosition(PosTeleport);
}

void Car::_GoAnyPointBot() {
  _DontDestory = false;
  if (NextWaypoint(ObjectsGL::_SpawnCarsController.Get(), _PointGo)) {
    if (NavMeshAgent* agent = _NavMeshAgent.Get()) agent->SetDestination(_PointGo);
  }
  // Must be cleared along with `_State`, or Update would force the old state back on the next
  // frame.
  _DefaultState = 0;
  _State = 0;
}

bool Car::BackOnRoad(const Vec3& from) {
  NavigationSystem* nav = GetWorld().FindSystem<NavigationSystem>();
  NavMeshAgent* agent = _NavMeshAgent.Get();
  // Without a navigation system or agent nothing can be judged, and true keeps the caller from
  // removing the car.
  if (!nav || !agent) return true;
  NavMeshHit hit;
  if (!nav->SamplePosition(from, kRoadSearch, NavAreas::Mask("Road"), hit)) return false;
  const Vec3 here = GetTransform().Position();
  // Height is left out because the car stands `baseOffset` above the sampled point. On each axis,
  // 0.4 m off counts as placed and 0.6 m does not.
  const bool placed = agent->isOnNavMesh() && std::abs(here.x - hit.position.x) < 0.5f &&
                      std::abs(here.z - hit.position.z) < 0.5f;
  if (!placed) {
    // Path and goal are read before Warp, so the journey can be restored whatever the warp does to
    // them.
    const bool driving = agent->hasPath();
    const Vec3 goal = agent->destination();
    agent->Warp(hit.position);
    GetTransform().SetPosition(hit.position + Vec3(0.0f, agent->baseOffset, 0.0f));
    if (driving) agent->SetDestination(goal);  // on its way again from the road
  }
  return true;
}

void Car::Remove() {
  // Comes first, while the car is still active and whole.
  HandCarDoor::TakePlayerOut(*this);
  Object().SetActive(false);
  Destroy(&Object());
  if (SpawnCarsController* registry = _SpawnCarsController.Get()) registry->_RemoveCars(&Object());
}
