#pragma once
/// The ears of the scene: sounds are heard from the pose of the active listener. Of the listeners
/// that are active and enabled, the one most recently enabled is the active one.
#include "engine/core/Component.h"

namespace cc {

class AudioSystem;

class AudioListener : public Component {
 public:
  AudioListener() = default;
  ~AudioListener() override;

  /// True when this is the listener sounds are heard from.
  bool IsActiveListener() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class AudioSystem;
  AudioSystem* mSystem = nullptr;
};

}  // namespace cc
