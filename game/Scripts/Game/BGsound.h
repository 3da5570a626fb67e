#pragma once
// Holds the map's background sound; the audio source plays as the content configures it.
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class BGsound : public cc::Component {
 public:
  cc::Ref<cc::AudioSource> _AudioSource;  // the background sound's source
};
