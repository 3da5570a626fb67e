#pragma once
// The HUD's "saving fails" sign: shown while the persistent store holds progress it could not
// write to its file (disk full, read-only, locked), hidden again once every value is saved.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

class SaveWarning : public cc::Component {
 public:
  cc::Ref<cc::SceneObject> _Icon;  // the sign; active exactly while saving fails

  void Start() override;
  void Update() override;

 private:
  void Show();
};
