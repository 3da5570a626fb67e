#include "Scripts/Game/Tasks/TaskUpdate1.h"

#include "engine/core/Registration.h"
#include "Scripts/Game/Tasks/MissionSteps.h"
#include "Scripts/ObjectsGL.h"

CC_REGISTER_COMPONENT(TaskUpdate1, cc::Component) {}

namespace {
constexpr int kMoneyDoneText = 3;  // "$1000 accumulated, buy F1 grenades"
}

void TaskUpdate1::Update() {
  if (ObjectsGL::_Money < kMoneyGoal) return;
  MissionSteps::AdvanceTo(2);
  // The phone is not re-armed and its last message stays the stage-1 briefing.
  MissionSteps::ShowMessage(MissionSteps::Text(kMoneyDoneText), true);
  MissionSteps::RemoveSelf(*this);
  // _TaskUpdate still names this object until the end of the frame; removing it again is harmless.
  MissionSteps::ReplaceWatcher();
}
