/*
 * Joins the world's AudioSystem when enabled and leaves it when disabled or destroyed; the system
 * holds the choice of active listener, and IsActiveListener compares against it, giving false
 * while mSystem is null.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"

namespace cc {

CC_REGISTER_COMPONENT(AudioListener, cc::Component) {}

AudioListener::~AudioListener() {
  if (mSystem) mSystem->UnregisterListener(*this);
}

bool AudioListener::IsActiveListener() const { return mSystem && mSystem->ActiveListener() == this; }

void AudioListener::OnEnable() { GetWorld().GetSystem<AudioSystem>().RegisterListener(*this); }

void AudioListener::OnDisable() {
  if (mSystem) mSystem->UnregisterListener(*this);
}

}  // namespace cc
