#pragma once
// Driving the car the player sits in with the four on-screen buttons: a route on the road navmesh,
// steering towards its next corner, a speed that suits the bend ahead, and braking for what it
// sees in front. A car (or person) standing in the lane is passed: the bot stops far enough back
// to steer round it, picks the side with room within the street (the road before the parking
// lane), waits while something comes the other way on that side, backs up first when it stands
// too close, and follows a line beside it until it is past. With no room, or when passing fails,
// it backs out and gives the way up for a detour, and tells its caller (GaveUp). Every timer is in
// game seconds and the turning circle it plans with is the one it feels the car make, so it drives
// the same at any frame time.
#include <cstdint>
#include <string>
#include <vector>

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
  /// The way to the current target stayed blocked (a detour was needed more than once, or no
  /// detour was found): the caller may pick another target or go on foot. Cleared by a new target.
  bool GaveUp() const { return mGaveUp; }
  /// Radius of the tightest turn at manoeuvring speed, metres, as felt from the car's turning.
  float TurnRadius() const { return mTurnRadius; }
  /// Trace lines (what it decided), printed by the bot when tracing.
  std::string TakeNews();

  static constexpr float kManoeuvreSpeed = 2.2f;  // m/s while passing or backing

 private:
  enum class Mode { Follow, Wait, Pass, Back };
  struct Obstacle {
    uint64_t id = 0;
    cc::Vec3 position{0.0f};
    float along = 0.0f;   // metres ahead of the car's middle
    float across = 0.0f;  // metres to the right of the car's line
    bool standing = false;
  };
  // What to do once a back-up is over.
  enum class AfterBack { Follow, Pass };

  void Press(cc::World& world, BotHands& hands, bool up, bool down, bool left, bool right);
  // The nearest thing known within `distance` metres ahead in the car's path, `ignore` left out.
  bool Ahead(const BotSight& sight, const cc::SceneObject& car, float distance, uint64_t ignore, Obstacle& out) const;
  // Room to pass `o` with the car's line at `lateral` metres right of its own (navmesh on the
  // street's level, nothing known or solid along the line); `road` says whether it is on "Road",
  // `why` what is in the way when there is no room.
  bool Room(cc::World& world, const BotSight& sight, const cc::SceneObject& car, const Obstacle& o, float lateral,
            bool& road, const char*& why) const;
  // Something seen coming the other way along the passing line.
  bool Oncoming(const BotSight& sight, const cc::SceneObject& car, float lateral) const;
  // Metres of run-up the car needs to move `lateral` metres sideways with its turning circle.
  float RunUp(float lateral) const;
  void Plan(cc::World& world, const cc::Vec3& from, const cc::Vec3& target);
  // Backs straight out `metres` (at most `seconds`), then goes on as `then`.
  void StartBack(const cc::Vec3& position, float now, float metres, float seconds, AfterBack then);
  // This way stays blocked at `spot` (by `thing`, 0 unseen): a detour by another street that keeps
  // clear of every blocked spot; none found, or too many, and the caller is told.
  void GiveUpWay(cc::World& world, const cc::Vec3& position, const cc::Vec3& forward, const cc::Vec3& spot,
                 uint64_t thing, const cc::Vec3& target, const std::string& why);
  bool ChooseDetour(cc::World& world, const cc::Vec3& position, const cc::Vec3& forward, const cc::Vec3& target);
  // The route keeps clear of every blocked spot past its first `skip` metres.
  bool Avoids(const std::vector<cc::Vec3>& corners, float skip) const;
  // Drops blocked spots whose blocker is gone (seen elsewhere or forgotten) or that are old.
  void ForgetSpots(const BotSight& sight);
  void FeelTurn(const cc::SceneObject& car, float dt);
  void Note(const std::string& line);

  BotRoute mRoute;
  StuckWatch mStuck;
  cc::Vec3 mLastPosition{0.0f};
  bool mHasLast = false;
  float mSpeed = 0.0f;
  // The turning circle as felt: heading and place last frame, and whether the wheel was turned.
  float mLastYaw = 0.0f;
  bool mSteered = false;
  float mTurnRadius = 4.0f;
  Mode mMode = Mode::Follow;
  float mModeSince = 0.0f;
  float mBlockedFor = 0.0f;    // seconds stopped behind something standing in the lane
  float mWaitedFor = 0.0f;     // seconds waited for oncoming traffic before this pass
  // The pass: the thing passed, the line beside it (a point and the direction), how far past.
  uint64_t mPassing = 0;
  cc::Vec3 mPassAt{0.0f};
  cc::Vec3 mPassLine{0.0f};
  cc::Vec3 mPassDirection{0.0f, 0.0f, 1.0f};
  float mPassLateral = 0.0f;
  float mPassTime = 0.0f;  // seconds of this pass spent trying
  int mPassTries = 0;      // passes of this thing that failed
  uint64_t mTriedThing = 0;
  // Backing out.
  cc::Vec3 mBackFrom{0.0f};
  float mBackMetres = 0.0f;
  float mBackSeconds = 0.0f;
  AfterBack mAfterBack = AfterBack::Follow;
  // Spots found blocked, remembered for detours.
  struct BlockedSpot {
    cc::Vec3 at{0.0f};
    uint64_t id = 0;
    float since = 0.0f;
  };
  std::vector<BlockedSpot> mBlocked;
  // The leg and its detours.
  int mGiveUps = 0;  // ways given up on this leg
  bool mGaveUp = false;
  cc::Vec3 mDetour{0.0f};
  bool mHasDetour = false;
  bool mOffRoad = false;       // no road route: head straight for the target
  bool mToRoad = false;        // the route is the way out to the road, not yet the road itself
  cc::Vec3 mLegGoal{0.0f};     // the target the route was planned for
  cc::Vec3 mLastStuckAt{1e9f};
  int mStuckHere = 0;          // stuck reversals at about the same spot
  std::string mNews;
  float mTracedAt = -1e9f;
};
