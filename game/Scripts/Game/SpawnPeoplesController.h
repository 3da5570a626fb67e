#pragma once
// The pedestrian registry of the map: the waypoints (every pedestrian spawn point), the live
// pedestrians it spawned, and the shared pedestrian sensor it moves to one of them per frame.
// Pedestrians reach it through their own `_SpawnPeoplesController`; it is not known globally.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

class PeopleRigidBody;

class SpawnPeoplesController : public cc::Component {
 public:
  std::vector<cc::ObjectRef> _Peoples;        // live pedestrians, in spawn order
  std::vector<cc::ObjectRef> _Points;         // waypoints: every pedestrian spawn point; never shrinks
  cc::Ref<PeopleRigidBody> _PeopleRigidBody;  // the shared sensor, made at start
  int _CountIndex = 0;                        // pedestrian the sensor visits next (cyclic)

  static constexpr int kMaxPeoples = 9;       // live registered pedestrians at most

  void _AddPoint(cc::SceneObject* _Point);
  void _AddPeoples(cc::SceneObject* _People);
  /// Removes the first occurrence; nothing when absent.
  void _RemovePeoples(cc::SceneObject* _People);
  /// True while fewer than kMaxPeoples pedestrians are registered.
  bool _CountPeoples() const;
  /// World position of a waypoint at a uniform random index; the zero vector without waypoints.
  cc::Vec3 _GetRandomPoint() const;

  void Start() override;
  void Update() override;
};
