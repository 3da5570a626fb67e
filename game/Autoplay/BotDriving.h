#pragma once
// Driving the car the player sits in with the four on-screen buttons: a route on the road navmesh,
// steering towards its next corner, a speed that suits the bend ahead, and braking for what it
// sees in front. A car standing in the lane is passed: round it within the road when there is
// room and nothing comes the other way, else backing out and taking another way; a route that
// stays blocked is given up for a detour. Every timer is in game seconds, so it drives the same
// at any frame time.
#include <cstdint>
#include <string>

#include "Autoplay/BotRoute.h"
#include "engine/core/Math.h"

namespace cc {
class World;
class SceneObject;
}  // namespace cc
class BotHands;
class BotSight;

class BotDriving {
 public:
  /// Drives towards `target`; true once within `reach` metres and stopped. Call every frame while
  /// the player drives `car`; `sight` is what the bot sees.
  bool DriveTo(cc::World& world, BotHands& hands, const BotSight& sight, cc::SceneObject& car, const cc::Vec3& target,
               float reach);
  /// Lets go of every pedal and the wheel.
  void Release(cc::World& world, BotHands& hands);
  /// Speed of the car over the last frame, metres per second (signed along its forward axis).
  float Speed() const { return mSpeed; }
  /// Trace lines (what it decided), printed by the bot when tracing.
  std::string TakeNews();

 private:
  enum class Mode { Follow, Wait, Pass, Back };
  struct Obstacle {
    uint64_t id = 0;
    cc::Vec3 position{0.0f};
    float along = 0.0f;
    bool standing = false;
  };
  void Press(cc::World& world, BotHands& hands, bool up, bool down, bool left, bool right);
  // The nearest thing seen within `distance` metres ahead in the car's lane.
  bool Ahead(const BotSight& sight, const cc::SceneObject& car, float distance, uint64_t ignore, Obstacle& out) const;
  // Room to pass `o` on the side `side` (+1 right, -1 left): navmesh and a clear line beside it.
  bool Room(cc::World& world, const cc::SceneObject& car, const Obstacle& o, float side) const;
  // Something seen coming the other way along the passing side.
  bool Oncoming(const BotSight& sight, const cc::SceneObject& car, float side) const;
  void Plan(cc::World& world, const cc::Vec3& from, const cc::Vec3& target);
  void Note(const std::string& line);

  BotRoute mRoute;
  StuckWatch mStuck;
  cc::Vec3 mLastPosition{0.0f};
  bool mHasLast = false;
  float mSpeed = 0.0f;
  Mode mMode = Mode::Follow;
  float mModeSince = 0.0f;
  float mBlockedFor = 0.0f;    // seconds stopped behind something standing in the lane
  uint64_t mPassing = 0;       // the car being passed
  cc::Vec3 mPassPoint{0.0f};   // beside and past it
  float mPassSide = 1.0f;
  cc::Vec3 mBackFrom{0.0f};
  bool mBackLeft = false;
  int mBlockedTimes = 0;       // back-outs on this leg: past two, a detour
  cc::Vec3 mDetour{0.0f};
  bool mHasDetour = false;
  bool mOffRoad = false;       // no road route: head straight for the target
  bool mToRoad = false;        // the route is the way out to the road, not yet the road itself
  cc::Vec3 mLegGoal{0.0f};     // the target the route was planned for
  cc::Vec3 mLastStuckAt{1e9f};
  int mStuckHere = 0;          // stuck reversals at about the same spot
  std::string mNews;
};
