/*
 * Polls the backpack during stage 2 and, once a grenade is there, saves stage 3 and re-arms the
 * phone.
 */
#include "Scripts/Game/Tasks/TaskUpdate2.h"

#include "engine/core/Registration.h"
#include "Scripts/Game/Tasks/MissionSteps.h"
#include "Scripts/ObjectsGL.h"

CC_REGISTER_COMPONENT(TaskUpdate2, cc::Component) {
  t.Property<int>("_Check", [](const TaskUpdate2& w) { return w.Check(); }, [](TaskUpdate2&, const int&) {});
}

void TaskUpdate2::Update() {
  if (--_Check > 0) return;
  // Reset before the early returns, so a failed test waits another full period instead of
  // repeating every frame.
  _Check = kPeriod;
  if (!ObjectsGL::_BackPack) return;
  const ItemsClass* grenade = ObjectsGL::FindByID(*ObjectsGL::_BackPack, kGrenadeID);
  if (!grenade || grenade->Cols < 1) return;
  MissionSteps::AdvanceTo(3);
  MissionSteps::RearmPhone();
  // _TaskUpdate keeps naming this object; once destroyed it counts as no watcher.
  MissionSteps::RemoveSelf(*this);
}
