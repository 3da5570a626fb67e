/*
 * Turns the player's entry into the marker during stage 0 into the start of stage 1.
 */
#include "Scripts/Game/TaskCircle.h"

#include "engine/core/Registration.h"
#include "engine/physics/Collider.h"
#include "Scripts/Catalogue.h"
#include "Scripts/Game/Tasks/MissionSteps.h"
#include "Scripts/ObjectsGL.h"

using namespace cc;

CC_REGISTER_COMPONENT(TaskCircle, cc::Component) {}

void TaskCircle::Start() {
  // In stage 1 the marker stays but does nothing.
  if (ObjectsGL::_TaskID >= 2) MissionSteps::RemoveSelf(*this);
}

void TaskCircle::OnTriggerEnter(Collider& other) {
  if (other.Object().Tag() != Catalogue::Tags::Player || ObjectsGL::_TaskID != 0) return;
  // The stage changes first: the briefing and the watcher below are both chosen by the current
  // stage.
  MissionSteps::AdvanceTo(1);
  MissionSteps::ShowMessage(MissionSteps::CurrentBriefing(), false);
  MissionSteps::ReplaceWatcher();
  MissionSteps::RearmPhone();
}
