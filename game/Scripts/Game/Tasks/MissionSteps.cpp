/*
 * Carries out the shared steps by which triggers and watchers move the story on. Nothing is kept
 * here: the stage, the message text and the references to watcher, phone and arrow live in
 * ObjectsGL, and the stage is also written to Prefs. Callers advance the stage first, because the
 * briefing and the watcher follow the current one.
 */
#include "Scripts/Game/Tasks/MissionSteps.h"

#include "engine/content/Resources.h"
#include "engine/core/World.h"
#include "engine/platform/Prefs.h"
#include "Scripts/Catalogue.h"
#include "Scripts/Game/ArrowToTask.h"
#include "Scripts/Game/PhoneIco.h"
#include "Scripts/ObjectsGL.h"
#include "Scripts/Perevod.h"

using namespace cc;

namespace MissionSteps {

std::optional<Vec3> CueGoal(int stage) {
  switch (stage) {
    case 0: return kGoalStage0;
    case 1: return kGoalStage1;
    case 3: return kGoalStage3;
    case 4: return kGoalStage4;
    default: return std::nullopt;
  }
}

bool CueHasWatcher(int stage) { return stage >= 1 && stage <= 3; }

std::string Text(int index) {
  // In a table of 10 texts, 9 is the last valid index; 10 and -1 both give an empty string.
  if (index < 0 || index >= int(Perevod::_T.size())) return {};
  return Perevod::_T[size_t(index)];
}

std::string CurrentBriefing() {
  const TasksClass* task = ObjectsGL::CurrentTask();
  return task ? Text(task->ID_translate) : std::string();
}

void ShowMessage(const std::string& text, bool phone) {
  ObjectsGL::_MessageText = text;
  Instantiate(std::string(phone ? Catalogue::Templates::UIMessagePhone : Catalogue::Templates::UIMessage));
}

void ReplaceWatcher() {
  Remove(ObjectsGL::_TaskUpdate.Get());
  ObjectsGL::_TaskUpdate = Instantiate(Catalogue::Templates::TaskUpdate(ObjectsGL::_TaskID));
}

void RearmPhone() {
  PhoneIco* phone = ObjectsGL::_PhoneIco.Get();
  if (!phone) return;
  phone->_TimerLeft = 10.0f;
  phone->_State = 0;
}

void AdvanceTo(int stage) {
  ObjectsGL::_TaskID = stage;
  Prefs::Instance().SetInt(Catalogue::SaveKeys::TaskID, stage);
}

void ShowArrow(const Vec3& point) {
  Remove(ObjectsGL::_ArrowToTask.Get());
  SceneObject* arrow = Instantiate(std::string(Catalogue::Templates::ArrowToTask));
  // Stored even when null, so a failed Instantiate does not leave the field naming the arrow just
  // removed.
  ObjectsGL::_ArrowToTask = arrow;
  if (!arrow) return;
  if (ArrowToTask* a = arrow->GetComponent<ArrowToTask>()) a->_Point = point;
}

void Remove(SceneObject* object) {
  if (!object) return;
  // Destruction waits for the end of the frame; deactivating takes the object out of play until
  // then.
  object->SetActive(false);
  Destroy(object);
}

}  // namespace MissionSteps
