#pragma once
// The map's background sound: the audio source of the main layer as the content configures it,
// further layers of other lengths on the child sources (so the mix never repeats audibly), and
// far one-shots (a horn, a siren) now and then at uneven times from a generator of its own, so the
// game's random sequence is left alone.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class BGsound : public cc::Component {
 public:
  cc::Ref<cc::AudioSource> _AudioSource;  // the background sound's source
  std::vector<std::string> oneShots;      // clips played now and then over the layers
  float minGap = 6.0f;                    // seconds between one-shots, at least
  float maxGap = 16.0f;                   // seconds between one-shots, at most
  float oneShotVolume = 0.6f;             // share of the source's volume

  void Update() override;

 private:
  float NextGap();
  float mUntilNext = -1.0f;
  uint32_t mState = 0x9E3779B9u;
  size_t mLast = 0;
};
