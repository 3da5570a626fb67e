#pragma once
/// Sound clips: mono PCM made in code from short recipes, looked up by name.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Registration.h"

namespace cc {

/// A sound as mono float samples. Clips are owned by AudioClips and live until the process ends, so a
/// `const AudioClip*` may be kept freely.
struct AudioClip {
  std::string name;            ///< Name it is looked up by.
  int sampleRate = 44100;      ///< Samples per second.
  std::vector<float> samples;  ///< Mono PCM, each in [-1, 1].
  bool loopable = false;       ///< Made to repeat without a seam (engine, ambience, music).
  int revision = 0;            ///< Grows whenever the samples are replaced (see AudioClips::Register).
  size_t silentFrames = 0;     ///< A stand-in that nothing can hear holds no samples, only its length.

  /// Length in seconds (0 for an empty clip).
  float Length() const {
    return sampleRate > 0 ? float(samples.empty() ? silentFrames : samples.size()) / float(sampleRate) : 0.0f;
  }
  /// True when the clip has neither samples nor a stand-in's length.
  bool Empty() const { return samples.empty() && silentFrames == 0; }
};

/// The named clips. Built-in names: "gunshot", "footstep1", "footstep2", "engine" (loop), "coins",
/// "bag", "eating", "death", "horror" (music loop), "kick", "chase" (music with a loud start),
/// "ambience", "ambienceWind", "ambienceTraffic" (loops of different lengths, layered), "hornFar",
/// "sirenFar" (the city's random one-shots), "explosion", "click", "heartbeat",
/// "pickup" (an item taken or bought).
/// Main thread only.
class AudioClips {
 public:
  /// The clip of that name, synthesised on first use and cached; null (with one message per name)
  /// when no such clip exists. An empty name gives null without a message. In a headless run, or
  /// after the audio device could not be opened (AudioSystem::Deaf()), a built-in recipe not yet
  /// made gives a stand-in as long as Silent() but holding no samples (silentFrames): nothing can
  /// hear it, synthesising costs more than the rest of the start-up, and the samples would take
  /// 10 MB.
  static const AudioClip* Get(std::string_view name);
  /// True when Get(name) would find a clip.
  static bool Exists(std::string_view name);
  /// Adds or replaces a clip (tools, tests, content-made sounds). Returns the stored clip. A replaced
  /// clip keeps its address, so references to it see the new samples.
  static const AudioClip* Register(std::string name, std::vector<float> samples, bool loopable = false,
                                   int sampleRate = 44100);
  /// Names of the built-in recipes.
  static const std::vector<std::string>& BuiltInNames();
  /// Synthesises a built-in recipe afresh (not cached); an empty clip for an unknown name.
  static AudioClip Synthesize(std::string_view name);
  /// Silence as long as the built-in recipe's sound, with its loop flag (not cached); an empty clip
  /// for an unknown name.
  static AudioClip Silent(std::string_view name);
};

/// Clip references in content are clip names; they read back as the name (null when none).
template <>
struct ValueTraits<const AudioClip*> {
  static ValueType Make();
};

}  // namespace cc
