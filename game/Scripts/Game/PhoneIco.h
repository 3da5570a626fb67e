#pragma once
// The phone icon of the map's HUD: once its countdown has run out it delivers the current stage's
// briefing as a phone popup, points the guidance arrow at the stage's goal and places the stage
// watcher; the mission code re-arms it. A tap on the icon shows the last briefing again.
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "Scripts/TasksClass.h"

class PhoneIco : public cc::Component {
 public:
  float _TimerLeft = 10.0f;   // seconds until the phone fires; counts down every frame, also below 0
  int _State = 0;             // 0 = armed, 1 = fired
  std::string _LastMessage;   // the last briefing delivered through the phone

  /// Registers the phone in ObjectsGL.
  void Start() override;
  /// Countdown, and the cue of the current stage when it runs out while armed.
  void Update() override;
  /// Phone button: shows the last briefing again (localised text 13 when there is none yet).
  void _TasksPhone();
  /// Replaces the guidance arrow with a new one aimed at `_Point` (world metres).
  void _ShowArrow(const cc::Vec3& _Point);

  /// The mission row found when the phone last fired; none before that.
  const std::optional<TasksClass>& ItemTask() const { return _ItemTask; }

 private:
  std::optional<TasksClass> _ItemTask;  // the current mission entry when the phone last fired
};
