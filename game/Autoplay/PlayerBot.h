#pragma once
// The player bot: plays the game from a fresh save with what a person has. It reads the screen
// (which screen is up, the phone's messages, the HUD) and where the things it knows of are in the
// city, plans routes on the navmesh, and acts only through BotHands: the sticks, look drags, and
// taps on buttons and world objects. The story's goals are in PlayerBot.cpp, its skills (walking,
// looking, picking up, cars, the hand) in PlayerBotSkills.cpp.
#include <cstdint>
#include <string>

#include "Autoplay/BotDriving.h"
#include "Autoplay/BotHands.h"
#include "Autoplay/BotRoute.h"
#include "engine/core/Math.h"
#include "engine/driver/Autoplay.h"

namespace cc {
class SceneObject;
}
class Car;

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
  // --- goals (PlayerBot.cpp) ---
  void OnMenus(cc::World& world);
  void InCity(cc::World& world);
  void ReadMessages(cc::World& world);
  void PlayStage(cc::World& world);
  void FirstSteps(cc::World& world);
  void EarnMoney(cc::World& world);
  void Shopping(cc::World& world);
  void BuyItem(cc::World& world, const std::string& prefab);
  std::string DeathCause(cc::World& world) const;
  bool PoliceNear(cc::World& world, const cc::Vec3& at, float range) const;
  void OpenGateAndTakeAmbulance(cc::World& world);
  void BanditFight(cc::World& world);
  bool ArmAndFeed(cc::World& world);

  // --- skills (PlayerBotSkills.cpp) ---
  /// Walks towards `target`; true once within `reach` metres (flat distance).
  bool WalkTo(cc::World& world, const cc::Vec3& target, float reach);
  /// Turns the view towards a point; true when it is within `tolerance` degrees of the centre.
  bool LookAt(cc::World& world, const cc::Vec3& point, float tolerance = 2.0f);
  /// Turns the body towards a flat direction with the view level.
  void TurnTowards(cc::World& world, const cc::Vec3& direction);
  void StopWalking(cc::World& world);
  /// Walks up to a world object and taps it; true once it is gone (picked up) or tapped `times`.
  bool TapObject(cc::World& world, cc::SceneObject& object, float reach = 1.6f);
  /// Walks to a car and gets in by the door icon; true while driving it.
  bool EnterCar(cc::World& world, Car& car);
  /// Gets out by the door icon; true once on foot.
  bool LeaveCar(cc::World& world);
  /// Puts an item from the backpack into the hand (food: eats one); true once it is in the hand.
  bool TakeIntoHand(cc::World& world, int itemId);
  /// Taps a shown button unless a tap is still held or the last one was less than `pause` ago; true
  /// when it tapped.
  bool PressButton(cc::World& world, const std::string& name, float pause = 1.0f);
  /// Presses the fire button, at most every 0.35 s.
  bool Fire(cc::World& world);
  /// Closes the backpack window when it is open; true when it was.
  bool CloseBackPack(cc::World& world);

  void SetGoal(const std::string& goal);
  void Say(const std::string& line) const;
  float Now() const;

  BotHands mHands;
  BotRoute mRoute;
  BotDriving mDriving;
  StuckWatch mStuck;
  uint64_t mSeed;
  int mStage = -1;                // from the briefings seen
  int mDeaths = 0;
  bool mDeathPanelShown = false;
  std::string mGoal;              // what the bot is doing now, in words
  std::string mScene;             // the screen it saw last frame
  float mNextTap = 0.0f;          // earliest game time of the next tap on a button
  float mNextWorldTap = 0.0f;     // earliest game time of the next tap on a world object
  float mNextFire = 0.0f;         // earliest game time of the next press of the fire button
  float mBackOffUntil = 0.0f;     // backing off after being stuck, until this game time
  cc::Vec2 mBackOffStick{0.0f};
  float mDegreesPerPixel = 0.15f; // learnt: how far a look drag turns the view
  float mLastYaw = 0.0f;
  float mLastDragX = 0.0f;
  float mThrownAt = -100.0f;      // game time of the last grenade thrown at the gate
  int64_t mFrames = 0;
  size_t mPeakObjects = 0;
  int mMoney = 0;                 // as the HUD shows it
  cc::Vec3 mLastPosition{0.0f};   // where the player was last seen in the city
  cc::Vec3 mLastWalkPosition{0.0f};  // where the last walking step started
  cc::Vec3 mStuckTarget{0.0f};    // the walking target the stuck count is for
  int mStuckCount = 0;            // times stuck on the way to it
  float mPoliceWaitSince = -1.0f; // game time the bot began to wait for the police to walk off
};
