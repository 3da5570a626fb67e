#pragma once
// The player bot: plays the game from a fresh save with what a person has. It reads the screen
// (which screen is up, the phone's messages, the HUD) and where things are in the city, plans
// routes on the navmesh, and acts only through BotHands: the sticks, look drags, and taps on
// buttons and world objects.
#include <cstdint>
#include <string>

#include "Autoplay/BotHands.h"
#include "Autoplay/BotRoute.h"
#include "engine/core/Math.h"
#include "engine/driver/Autoplay.h"

namespace cc {
class SceneObject;
}

class PlayerBot : public cc::AutoplayAgent {
 public:
  explicit PlayerBot(uint64_t seed);

  void BeforeFrame(cc::World& world) override;
  void ReleaseControls(cc::World& world) override;
  bool Finished() const override { return mStage >= 5; }
  std::string Summary() const override;

  /// The stage the bot believes it is in, from the phone's briefings (-1 before the first).
  int Stage() const { return mStage; }
  int Deaths() const { return mDeaths; }

 private:
  // Screens outside the city: press the one obvious button once it is shown.
  void OnMenus(cc::World& world);
  // The city: read the screen, then work on the current stage's goal.
  void InCity(cc::World& world);
  void ReadMessages(cc::World& world);
  void PlayStage(cc::World& world);
  // Walks towards `target`; true once within `reach` metres (flat distance).
  bool WalkTo(cc::World& world, const cc::Vec3& target, float reach);
  // Turns the view towards a world direction (flat) and a pitch in degrees (0 level).
  void TurnTowards(cc::World& world, const cc::Vec3& direction, float pitchDegrees = 0.0f);
  void StopWalking(cc::World& world);
  // Sets a new goal and says so.
  void SetGoal(const std::string& goal);
  void Say(const std::string& line) const;

  cc::SceneObject* Player(cc::World& world) const;

  BotHands mHands;
  BotRoute mRoute;
  StuckWatch mStuck;
  uint64_t mSeed;
  int mStage = -1;              // from the briefings seen
  int mDeaths = 0;
  bool mDeathPanelShown = false;
  std::string mGoal;            // what the bot is doing now, in words
  std::string mScene;           // the screen it saw last frame
  float mSceneSince = 0.0f;     // game time the screen came up
  float mNextTap = 0.0f;        // earliest game time of the next menu tap
  float mBackOffUntil = 0.0f;   // backing off after being stuck, until this game time
  cc::Vec2 mBackOffStick{0.0f};
  float mDegreesPerPixel = 0.2f;  // learnt: how far a look drag turns the view
  float mLastYaw = 0.0f;
  float mLastDragX = 0.0f;
  int64_t mFrames = 0;
  size_t mPeakObjects = 0;
  int mMoney = 0;               // as the HUD shows it
  cc::Vec3 mLastPosition{0.0f};  // where the player was last seen in the city
};
