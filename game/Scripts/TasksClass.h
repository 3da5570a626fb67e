#pragma once
// One row of the mission table: a stage and the localised text of its phone message.
#include "engine/core/Registration.h"

class TasksClass {
 public:
  int ID = 0;            // mission stage, compared with ObjectsGL::_TaskID
  int ID_translate = 0;  // index of the stage's phone message in Perevod::_T

  static void Reflect(cc::RecordBuilder<TasksClass>& r) {
    r.Field("ID", &TasksClass::ID).Field("ID_translate", &TasksClass::ID_translate);
  }
};
