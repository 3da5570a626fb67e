#pragma once
// A person on foot: an ordinary pedestrian, a police officer or a gangster. Pedestrians wander
// between the waypoints of their registry; once a person has a target, police and gangsters chase
// it, stop within 15 m, turn to it and fire once a second. Police take the player as target when
// the player shoots within 40 m of them, gangsters from the moment they start. At zero lives the
// person plays its death, sinks into the ground for five seconds and leaves a money pick-up.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/physics/Physics.h"

namespace cc {
class Animator;
class NavMeshAgent;
}  // namespace cc
class SpawnPeoplesController;

enum class TypePeople { Normal = 0, Police = 1, GanGangster = 2 };

class People : public cc::Component {
 public:
  // Fields in declaration order. Template values set the public ones; the rest is run-time state.
  cc::Ref<cc::NavMeshAgent> _NavMeshAgent;                  // moves the person; the agent on this object when unset
  cc::Ref<cc::Animator> _Animator;                          // "walk", "idle", "death", "shoot"; the one on this object when unset
  int _Lifes = 100;                                         // hit points; at 0 or below the person dies
  cc::Ref<SpawnPeoplesController> _SpawnPeoplesController;  // registry that spawned the person; none for placed people
  cc::Vec3 _PointGo{0.0f};                                  // current waypoint
  std::string AnimT2;                                       // animation parameter last switched on
  int _State = 0;                                           // 0 wandering, 1 pausing, 2 standing, 3 engaging
  float _State1_Timer = 0.0f;                               // seconds left in state 1
  bool _Death = false;                                      // dying
  float _Death_Timer = 5.0f;                                // seconds until the body goes
  cc::RaycastHit hit;                                       // last shot ray; its pointers only within the shooting frame
  float _TimerShoot = 1.0f;                                 // time since start of the last shot
  float _DistanceToPlayer = 0.0f;                           // metres, measured every frame
  bool _DontDestory = false;                                // exempt from removal by distance
  int _DefaultState = 0;                                    // when nonzero: forced into `_State` every frame
  TypePeople _TypePeople = TypePeople::Normal;              // kind of person
  cc::ObjectRef _ShootingForMe;                             // the target (always the player's scene object)

  static constexpr float kEngageDistance = 15.0f;   // closer than this a chaser stops and shoots
  static constexpr float kShotRange = 40.0f;        // metres a shot reaches; also how far police notice a shooting player
  static constexpr float kRemoveDistance = 60.0f;   // metres from the player at which the person goes
  static constexpr float kMuzzleHeight = 1.5f;      // metres above the feet where shots leave
  static constexpr int kShotDamage = 34;            // player's lives per hit
  static constexpr float kChaseSpeed = 4.0f;        // agent speed once the person has a target
  static constexpr float kTurnRate = 10.0f;         // radians per second while aiming
  static constexpr float kSinkRate = 1.0f / 14.0f;  // metres per second the dead body sinks

  void Start() override;
  void Update() override;

 private:
  void SetAnimate(const std::string& AnimT);
  void _TeleporteT(const cc::Vec3& PosTeleport);
  void _SpawnMoney();
  void StopInPlace();
  void SetDestination(const cc::Vec3& target);
  void RunState();
  void Engage(cc::SceneObject& target);
  void Shoot(const cc::Vec3& from, const cc::Vec3& target);
  void Dying();
  void ForgetLostTarget();
  /// The player is dead, shot down or caught: no one keeps them as a target.
  static bool PlayerIsDown();
};
