#pragma once
// The chasing antagonist: roams between patrol points on its navigation agent, notices the player
// by closeness (4 m) or by sight (a ray from its eye point to the player's head, 30 m, 70 degrees
// off its facing), follows a noticed player while a chase timer runs, and catches a player it sees
// within 3 m: the player is marked dead, the death camera starts at its death-view marker, it
// attacks in place for 2 s, waits for the player to be alive again and reappears at a patrol point.
// A sighting starts the chase music, one music object at a time.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/physics/Physics.h"

namespace cc {
class Animator;
class NavMeshAgent;
}  // namespace cc

class Drovna : public cc::Component {
 public:
  // Fields in declaration order.
  cc::ObjectRef _Player;                       // the player's object (first FPSController), taken at start
  std::vector<cc::ObjectRef> _Spawn;           // patrol points: every object tagged "Bots" at start
  cc::Ref<cc::NavMeshAgent> _NavMeshAgent;     // its own navigation agent, taken at start
  cc::Ref<cc::Animator> _Animator;             // parameters "walk", "idle", "attack"
  cc::ObjectRef _DeadCameraPos;                // death-view marker: where the death camera is placed
  int _StatePublic = 0;                        // command: when nonzero it replaces _State at the next frame
  cc::Vec3 _Vector3Public{0.0f};               // goal of command state 6, world metres
  cc::ObjectRef _HeadBot;                      // eye point: origin of the line-of-sight ray
  cc::ObjectRef _HeadPlayer;                   // the player's head point (the object of its camera)
  int _State = 0;                              // 0 pick patrol point, 1 head for goal, 2 travel and watch,
                                               // 3 attack, 4 wait for revival, 5 go to player, 6 go to commanded point
  cc::Vec3 _PositionGo{0.0f};                  // current goal, world metres
  cc::Vec3 _PositionOld{0.0f};                 // own position at the end of the last travel frame
  std::string AnimT2;                          // animation parameter last switched on
  float _SeePlayerTimer = 0.0f;                // chase time left, seconds (runs down in travel frames only)
  cc::Vec3 _Direction{0.0f};                   // head point minus eye point
  cc::Vec3 _DirectionNormalize{0.0f};          // _Direction as a unit vector (zero when degenerate)
  float _Angle = 0.0f;                         // degrees between _DirectionNormalize and its facing
  cc::RaycastHit hit;                          // the last line-of-sight ray; valid in the frame it was cast
  float _TimerState3 = 0.0f;                   // attack time left, seconds
  float _TimerZastryali = 0.0f;                // travel time without moving, seconds
  cc::ObjectRef _MusicSee;                     // the music object of the current sighting, if any

  void Start() override;
  void Update() override;

  // Distances and limits of the behaviour.
  static constexpr float kCloseness = 4.0f;        // metres: a player this close is chased without being seen
  static constexpr float kCatch = 3.0f;            // metres: a player seen this close is caught
  static constexpr float kSight = 30.0f;           // metres: length of the line-of-sight ray
  static constexpr float kFieldOfView = 70.0f;     // degrees off its facing a player can be seen
  static constexpr float kArrival = 1.4f;          // metres: a goal this close is reached
  static constexpr float kStuckAfter = 6.0f;       // seconds without moving before the goal is dropped
  static constexpr float kSightChase = 4.0f;       // chase timer set by a sighting, seconds
  static constexpr float kCloseChase = 0.5f;       // chase timer kept up while the player is close, seconds
  static constexpr float kAttackTime = 2.0f;       // seconds of attack after a catch

 private:
  void SetAnimate(std::string_view AnimT);
  void _TeleporteT(const cc::Vec3& PosTeleport);
  void _TeleportScene();
  void StopInPlace();

  void TravelStep();
  void LookForPlayer();
  void Catch();
  void StartMusic();

  /// A patrol point chosen uniformly among the ones still alive; null when none is.
  cc::SceneObject* PickPatrolPoint() const;
  /// The player's head point: bound to the object of the player's camera when it is missing.
  cc::SceneObject* HeadPlayer();
  /// A player who cannot be noticed or caught: caught already, dead by life points, or in a car.
  static bool PlayerOutOfReach();
};
