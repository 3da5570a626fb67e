#pragma once
// What the bot hears: the sounds playing in the city, by their clip, as a player hears the music
// and the shots of the game. Only sounds that play right now count.
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace cc {
class World;
}

namespace BotEars {
/// True while a sound of that clip plays (its main clip, not finished).
bool Hears(cc::World& world, std::string_view clip);
/// Where sounds of that clip that began within the last `within` seconds came from (a sound placed
/// in the city is heard from its direction).
std::vector<cc::Vec3> HeardFrom(cc::World& world, std::string_view clip, float within);
}  // namespace BotEars
