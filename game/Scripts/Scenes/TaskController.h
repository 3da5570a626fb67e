#pragma once
// The story screen ("Task"): one line of story and a start button that loads the map.
#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

class TaskController : public cc::Component {
 public:
  cc::Ref<cc::ui::Text> _Text;       // the story line
  cc::Ref<cc::ui::Text> _TextStart;  // label of the start button

  static constexpr double kLoadDelay = 0.2;  // seconds from the start button to the map load

  /// Labels; a loading overlay when online.
  void Start() override;
  /// Start button: a loading overlay, then the map 0.2 s later.
  void _NextScene();

 private:
  cc::Coroutine _LoadScene();
  /// The first root canvas of the scene; null when there is none.
  cc::SceneObject* FirstRootCanvas() const;
};
