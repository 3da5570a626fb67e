#pragma once
/// A player bot that plays the running game through the platform input queue, as a person would
/// (sticks, look drags, buttons, taps). The engine only runs it; the game registers what it is.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace cc {

class World;

/// What the application knows of a bot. Called on the main thread only.
class AutoplayAgent {
 public:
  virtual ~AutoplayAgent() = default;
  /// Called before every frame while the bot has the controls: looks at the world and queues input.
  virtual void BeforeFrame(World& world) = 0;
  /// The person takes the controls back: lift every held key, stick and pointer.
  virtual void ReleaseControls(World& world) = 0;
  /// True once the bot has done what it plays for (the story is finished).
  virtual bool Finished() const = 0;
  /// One line for the end of a run: frames, game time, stage, deaths, money, peak objects, time to
  /// each stage, distances walked and driven, share of time spent searching.
  virtual std::string Summary() const = 0;
};

/// Makes a bot for a seed; `trace` asks it to print what it sees and decides (--autoplay-trace).
/// Registered once by the game.
using AutoplayFactory = std::function<std::unique_ptr<AutoplayAgent>(uint64_t seed, bool trace)>;
/// Registers the game's bot (a later call replaces an earlier one); returns true for static use.
bool RegisterAutoplay(AutoplayFactory factory);
/// A new bot, or null when none is registered.
std::unique_ptr<AutoplayAgent> CreateAutoplay(uint64_t seed, bool trace = false);

}  // namespace cc
