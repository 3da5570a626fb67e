/*
 * Runs the last fight in two steps held in _State. The player's entry in stage 4 spawns the
 * bandits and sets the state to 1; Update then empties _Bandits as they disappear, and the empty
 * list saves stage 5, announces it and removes the trigger.
 */
#include "Scripts/Game/TaskSort/Task4trigger.h"

#include <string>

#include "engine/content/Resources.h"
#include "engine/core/Registration.h"
#include "engine/physics/Collider.h"
#include "Scripts/Catalogue.h"
#include "Scripts/Game/PhoneIco.h"
#include "Scripts/Game/Tasks/MissionSteps.h"
#include "Scripts/ObjectsGL.h"

using namespace cc;

CC_REGISTER_COMPONENT(Task4trigger, cc::Component) {
  t.Field("_PointSpawnBandits", &Task4trigger::_PointSpawnBandits);
  // Readable by name, but the setter ignores what is written, so only the trigger itself moves the
  // state.
  t.Property<int>("_State", [](const Task4trigger& c) { return c.State(); }, [](Task4trigger&, const int&) {});
  t.Field("_Bandits", &Task4trigger::_Bandits);
}

void Task4trigger::Start() {
  if (ObjectsGL::_TaskID >= 5) MissionSteps::RemoveSelf(*this);
}

void Task4trigger::OnTriggerEnter(Collider& other) {
  if (other.Object().Tag() != Catalogue::Tags::Player || ObjectsGL::_TaskID != 4 || _State != 0) return;
  // Set before spawning, so a second entry during the fight brings no more bandits.
  _State = 1;
  for (int i = 0; i < kBandits && i < int(_PointSpawnBandits.size()); ++i) {
    SceneObject* point = _PointSpawnBandits[size_t(i)].Get();
    // An unset point is skipped, not replaced: with one of the three missing, two bandits come.
    if (!point) continue;
    SceneObject* bandit = Instantiate(std::string(Catalogue::Templates::PeopleGangster), point->GetTransform().Position());
    if (bandit) _Bandits.emplace_back(bandit);
  }
}

void Task4trigger::Update() {
  if (_State != 1) return;
  // One entry per frame, from the front: a later bandit gone early waits for the ones before it.
  if (!_Bandits.empty() && !_Bandits.front().Get()) _Bandits.erase(_Bandits.begin());
  // If nothing was spawned, the list is empty at once and the next Update ends the stage.
  if (!_Bandits.empty()) return;
  MissionSteps::AdvanceTo(5);
  ObjectsGL::_MessageText = MissionSteps::CurrentBriefing();
  if (PhoneIco* phone = ObjectsGL::_PhoneIco.Get()) phone->_LastMessage = ObjectsGL::_MessageText;
  MissionSteps::ShowMessage(ObjectsGL::_MessageText, true);
  MissionSteps::RemoveSelf(*this);
}
