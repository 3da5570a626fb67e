/*
 * Answers each question by walking the world's audio sources afresh and matching clip names
 * exactly, so nothing is remembered between calls.
 */
#include "Autoplay/BotEars.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace BotEars {

bool Hears(cc::World& world, std::string_view clip) {
  bool heard = false;
  world.ForEachComponentOfType<cc::AudioSource>([&](cc::AudioSource& source) {
    if (!heard && source.IsPlaying() && source.clipName == clip && source.Object().ActiveInHierarchy()) heard = true;
  });
  return heard;
}

std::vector<cc::Vec3> HeardFrom(cc::World& world, std::string_view clip, float within) {
  std::vector<cc::Vec3> from;
  world.ForEachComponentOfType<cc::AudioSource>([&](cc::AudioSource& source) {
    // A mostly flat sound (spatialBlend below 0.5) gives no direction and is left out; with
    // `within` at 2, a source 2.0 seconds in still counts, 2.1 does not.
    if (source.IsPlaying() && source.PlaybackTime() <= within && source.spatialBlend >= 0.5f &&
        source.clipName == clip && source.Object().ActiveInHierarchy())
      from.push_back(source.GetTransform().Position());
  });
  return from;
}

}  // namespace BotEars
