/*
 * Polls which car the player is driving and, once it is Car71, moves the story to stage 4. It then
 * gives the new briefing to the phone and a popup, aims the arrow at the next goal and removes
 * itself.
 */
#include "Scripts/Game/Tasks/TaskUpdate3.h"

#include "engine/core/Registration.h"
#include "Scripts/Bots/Car.h"
#include "Scripts/Catalogue.h"
#include "Scripts/FPSController/CanvasCarControll.h"
#include "Scripts/Game/PhoneIco.h"
#include "Scripts/Game/Tasks/MissionSteps.h"
#include "Scripts/ObjectsGL.h"

CC_REGISTER_COMPONENT(TaskUpdate3, cc::Component) {
  t.Property<int>("_Check", [](const TaskUpdate3& w) { return w.Check(); }, [](TaskUpdate3&, const int&) {});
}

void TaskUpdate3::Update() {
  if (--_Check > 0) return;
  // Restarted before the car test, so a miss costs 50 more frames: tests fall on frames 50, 100,
  // 150.
  _Check = kPeriod;
  // The driving controls exist only while the player drives.
  const CanvasCarControll* controls = ObjectsGL::_CanvasCarControll.Get();
  const Car* car = controls ? controls->_CarClass.Get() : nullptr;
  if (!car || car->_Name != Catalogue::Cars::Car71) return;
  MissionSteps::AdvanceTo(4);
  // Read after AdvanceTo, otherwise this would be the stage-3 briefing.
  ObjectsGL::_MessageText = MissionSteps::CurrentBriefing();
  if (PhoneIco* phone = ObjectsGL::_PhoneIco.Get()) phone->_LastMessage = ObjectsGL::_MessageText;
  MissionSteps::ShowMessage(ObjectsGL::_MessageText, true);
  // The phone is not re-armed and no watcher follows.
  _ShowArrow(MissionSteps::kGoalStage4);
  MissionSteps::RemoveSelf(*this);
}

void TaskUpdate3::_ShowArrow(const cc::Vec3& _Point) { MissionSteps::ShowArrow(_Point); }
