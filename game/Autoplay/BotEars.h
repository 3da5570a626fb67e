#pragma once
// What the bot hears: the sounds playing in the city, by their clip, as a player hears the music
// and the shots of the game. Only sounds that play right now count.
#include <string_view>

namespace cc {
class World;
}

namespace BotEars {
/// True while a sound of that clip plays (its main clip, not finished).
bool Hears(cc::World& world, std::string_view clip);
}  // namespace BotEars
