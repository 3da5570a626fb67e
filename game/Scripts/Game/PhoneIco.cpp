/*
 * Counts a timer down and, once it runs out while _State is not 1, turns the current mission row
 * into a popup, an arrow and a watcher through MissionSteps. Start publishes the component in
 * ObjectsGL, and the text last delivered stays in _LastMessage for the button handler.
 */
#include "Scripts/Game/PhoneIco.h"

#include "engine/core/Registration.h"
#include "engine/core/Time.h"
#include "Scripts/Game/Tasks/MissionSteps.h"
#include "Scripts/ObjectsGL.h"

using namespace cc;

namespace {
constexpr int kNoMessagesText = 13;  // "there are no messages"
constexpr int kLastStage = 5;
}  // namespace

CC_REGISTER_COMPONENT(PhoneIco, cc::Component) {
  t.Field("_TimerLeft", &PhoneIco::_TimerLeft);
  t.Field("_State", &PhoneIco::_State);
  t.Field("_LastMessage", &PhoneIco::_LastMessage);
  t.Property<std::optional<TasksClass>>("_ItemTask", [](const PhoneIco& p) { return p.ItemTask(); },
                                        [](PhoneIco&, const std::optional<TasksClass>&) {});
  t.Handler("_TasksPhone", &PhoneIco::_TasksPhone);
}

void PhoneIco::Start() { ObjectsGL::_PhoneIco = this; }

void PhoneIco::Update() {
  _TimerLeft -= Time::deltaTime;
  if (_TimerLeft > 0.0f || _State == 1) return;
  // Set before the checks below, so a stage out of range or without a mission row also uses up the
  // cue: nothing is tried again until _State leaves 1.
  _State = 1;

  const int stage = ObjectsGL::_TaskID;
  if (stage < 0 || stage > kLastStage) return;
  const TasksClass* task = ObjectsGL::CurrentTask();
  if (!task) return;  // no mission table (the map start-up did not run)
  _ItemTask = *task;

  MissionSteps::ShowMessage(MissionSteps::Text(task->ID_translate), true);
  _LastMessage = ObjectsGL::_MessageText;
  if (const auto goal = MissionSteps::CueGoal(stage)) _ShowArrow(*goal);
  if (MissionSteps::CueHasWatcher(stage)) MissionSteps::ReplaceWatcher();
}

void PhoneIco::_TasksPhone() {
  MissionSteps::ShowMessage(_LastMessage.empty() ? MissionSteps::Text(kNoMessagesText) : _LastMessage, true);
}

void PhoneIco::_ShowArrow(const Vec3& _Point) { MissionSteps::ShowArrow(_Point); }
