#pragma once
// The bandit fight at the stage-4 goal: in stage 4 the player entering the trigger brings three
// gangsters; once all of them are gone the story reaches its last stage, 5.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class Task4trigger : public cc::Component {
 public:
  std::vector<cc::ObjectRef> _PointSpawnBandits;  // spawn points; the first three are used

 private:
  int _State = 0;  // 0 = waiting, 1 = fight running

 public:
  std::vector<cc::ObjectRef> _Bandits;  // bandits spawned and not yet known to be gone

  static constexpr int kBandits = 3;

  void Start() override;
  void OnTriggerEnter(cc::Collider& other) override;
  void Update() override;
  int State() const { return _State; }
};
