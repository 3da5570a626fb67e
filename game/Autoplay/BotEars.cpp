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

}  // namespace BotEars
