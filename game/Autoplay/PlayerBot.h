#pragma once
// The player bot: plays the game from a fresh save with what a person has. It reads the screen
// (which screen is up, the phone's messages, the HUD) and where the things it knows of are in the
// city, plans routes on the navmesh, and acts only through BotHands: the sticks, look drags, and
// taps on buttons and world objects. The story's goals are in PlayerBot.cpp, its skills (walking,
// looking, picking up, cars, the hand) in PlayerBotSkills.cpp.
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <vector>
#include <string>

#include "Autoplay/BotDriving.h"
#include "Autoplay/BotHands.h"
#include "Autoplay/BotRetreat.h"
#include "Autoplay/BotRoute.h"
#include "Autoplay/BotSight.h"
#include "Autoplay/SearchMap.h"
#include "Autoplay/BotTrail.h"
#include "engine/core/Math.h"
#include "engine/driver/Autoplay.h"

namespace cc {
class SceneObject;
}
class Car;

class PlayerBot : public cc::AutoplayAgent {
 public:
  explicit PlayerBot(uint64_t seed, bool trace = false);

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
  /// The nearest place a black sports car stood before that has not been looked at since the last
  /// delivery (or new start), when the next car may have come there; null when none.
  const cc::Vec3* NextCarSpot(const cc::Vec3& from);
  /// Remembers a place where an open black sports car stood (once per place).
  void RememberCarSpot(const cc::Vec3& at);
  /// Gets into an open car seen standing within 25 m of `p` (not the one with id `except`); false
  /// when there is none.
  bool BorrowCarNear(cc::World& world, const cc::Vec3& p, uint64_t except);
  /// Walks away from the antagonist when it is seen close; true while it does.
  bool Flee(cc::World& world);
  void FirstSteps(cc::World& world);
  void EarnMoney(cc::World& world);
  void Shopping(cc::World& world);
  void BuyItem(cc::World& world, const std::string& prefab);
  std::string DeathCause(cc::World& world) const;
  bool PoliceNear(cc::World& world, const cc::Vec3& at, float range) const;
  /// The antagonist was seen within `range` of `at` in the last few seconds.
  bool AntagonistNear(const cc::Vec3& at, float range) const;
  void OpenGateAndTakeAmbulance(cc::World& world);
  void BanditFight(cc::World& world);
  /// Shoots back at whoever hunts the bot (with `bandits`, every bandit seen), keeping them at a
  /// distance; true while there is someone to fight.
  bool FightBack(cc::World& world, bool bandits);
  bool ArmAndFeed(cc::World& world);
  /// Notes where the ambulance is while the bot drives it.
  void NoteAmbulance(cc::World& world);
  /// Walks to a gun seen lying within 40 m and picks it up when none is carried; true while it does.
  bool TakeGunLyingNear(cc::World& world);
  /// A gun into the hand (no food); true once one is held or none is carried.
  bool ArmOnly(cc::World& world);
  /// Where to step back to from `p` with dangers at `threats`: back along the way it came when that
  /// leads away from them, else the open way that ends furthest from them.
  cc::Vec3 RetreatPoint(cc::World& world, const cc::Vec3& p, const std::vector<cc::Vec3>& threats);
  /// Walks towards `to` along a route without turning the view (backing away while watching
  /// something); the caller turns the view.
  void BackAway(cc::World& world, const cc::Vec3& to);
  /// Known police within `range` of `at` that were seen lately.
  bool PoliceSeenNear(const cc::Vec3& at, float range, float within) const;
  std::string PoliceList(const cc::Vec3& p) const;
  /// A person seen lately running at the bot from within a gun's reach.
  bool Hunts(const BotSight::Thing& t, const cc::Vec3& p) const;
  /// Where the goal of this stage is, as far as the bot knows: the place once seen, else where the
  /// arrow's lines meet, else a point 40 m along the arrow; false without any of them.
  bool GoalPoint(cc::World& world, const std::string& place, cc::Vec3& goal);
  /// Units of an item (icon "Items/X") as the backpack window showed them last.
  int Carried(const std::string& icon) const;
  /// True when the backpack's contents are known since the last change the bot made; otherwise it
  /// opens the window to look, and false.
  bool KnowBag(cc::World& world);
  void BagChanged() { mBagKnown = false; }
  /// A car known by sight, live; null when it is not known or gone.
  Car* SeenCar(cc::World& world, const BotSight::Thing* thing) const;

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
  /// Walks to a car (last seen at `seenAt`) and gets in by the door icon; true while driving it.
  bool EnterCar(cc::World& world, Car& car, const cc::Vec3& seenAt);
  /// Explores on foot when nothing it needs is known: along open streets, preferring blocks it has
  /// not been to, looking round where it arrives; with `around`, towards that point and round it.
  void Explore(cc::World& world, const std::string& why, const cc::Vec3* around = nullptr);
  /// The player when it is on foot with a camera to look through; otherwise null, and when it
  /// drives it gets out first (a search is made on foot).
  cc::SceneObject* SearcherOnFoot(cc::World& world);
  /// Keeps the search map up to date: the streets the radar draws, and the streets in plain view
  /// a few times a second. Call every frame in the city.
  void LookOverStreets(cc::World& world);
  /// Searches the streets within `radius` of `centre` for what it wants, on foot: the nearest street
  /// not looked at since `since` (a glance down it when it is in the open, else a walk there),
  /// sweeping outwards from the centre.
  void SearchStreets(cc::World& world, const std::string& why, const cc::Vec3& centre, float radius, float since);
  /// Gets out by the door icon; true once on foot.
  bool LeaveCar(cc::World& world);
  /// Puts an item from the backpack into the hand (food: eats one); true once it is in the hand.
  bool TakeIntoHand(cc::World& world, const std::string& icon);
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

  BotSight mSight;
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
  float mTurnedSum = 0.0f;        // degrees turned, fading over about half a second
  float mDraggedSum = 0.0f;       // pixels dragged over the same time
  float mThrownAt = -100.0f;      // game time of the last grenade thrown at the gate
  int64_t mFrames = 0;
  size_t mPeakObjects = 0;
  int mMoney = 0;                 // as the HUD shows it
  cc::Vec3 mLastPosition{0.0f};   // where the player was last seen in the city
  cc::Vec3 mLastWalkPosition{0.0f};  // where the last walking step started
  cc::Vec3 mStuckTarget{0.0f};    // the walking target the stuck count is for
  int mStuckCount = 0;            // times stuck on the way to it
  float mPoliceWaitSince = -1.0f; // game time the bot began to wait for the police to walk off
  std::map<std::string, int> mBag; // the backpack as its window showed it last: icon -> units
  bool mBagKnown = false;
  float mTrafficWaitSince = -1.0f;  // waiting on foot for a car to pass, since
  float mIgnoreTrafficUntil = 0.0f;
  uint64_t mPlayerId = 0;          // the player's body: a new one is a new start of the map
  cc::Vec3 mArrowGoal{0.0f};       // where the arrow's lines met last, and in which stage
  int mArrowGoalStage = -2;
  float mTeleportedAt = -100.0f;   // game time the walk jumped (a door pad)
  float mShopLookAt = -100.0f;     // game time it last looked round by the shop's door
  float mFightTracedAt = -100.0f;  // game time of the last fight trace line
  float mAimTracedAt = -100.0f;    // game time of the last aim trace line
  float mYardAt = -100.0f;         // game time it stepped into the bandits' yard
  cc::Vec3 mYardBack{0.0f};        // where it backs off to from there
  BotTrail mTrail;                 // the way it came since this start of the map
  std::map<uint64_t, BotSight::Thing> mBandits;  // the bandits as last seen, by object id
  float mFightSeenAt = -100.0f;                  // game time a bandit was last seen up
  cc::Vec3 mFightLastAt{0.0f};                   // where it stood last frame in the fight, and its pace
  cc::Vec3 mFightVelocity{0.0f};
  cc::Vec3 mShotHeardAt{0.0f};  // where a shot from out of view was heard from, and when
  float mShotHeardTime = -100.0f;
  bool mBlockPassed = false;       // beyond the police block in this start of the map
  cc::Vec3 mRetreatHeading{0.0f};  // the open way it backed off along last (no trail)
  float mRetreatPlannedAt = -100.0f;
  float mTrailBlockedUntil = -100.0f;  // stuck on the way back: the trail is not used until then
  cc::Vec3 mRetreatTo{0.0f};
  int mLastLives = -1;            // the HUD's lives as last drawn
  float mHitAt = -100.0f;         // game time the HUD's lives last went down
  float mFiredAt = -100.0f;       // game time of the last shot at a bandit
  bool mFiredHit = false;         // the hit marker came up after it
  int mShots = 0, mHits = 0;      // in the bandit fight, for the trace
  float mPoliceLookAt = -100.0f;  // game time it last looked round for police before a throw
  float mPoliceLookYaw = 0.0f;
  // Fleeing the antagonist: where it was seen last, how it moved, and when.
  bool mFleeing = false;
  cc::Vec3 mChaserAt{0.0f};
  cc::Vec3 mChaserVelocity{0.0f};
  float mChaserSeenAt = -100.0f;
  float mHeardAt = -100.0f;  // game time it last listened for the chase music
  bool mHearsChase = false;
  float mChaseLookAt = -100.0f;  // game time it began to look round on hearing it
  float mChaseLookYaw = 0.0f;
  bool mShopStepping = false;      // inside the shop, stepping in from the door to look again
  cc::Vec3 mShopStepTo{0.0f};
  float mBoughtAt = -100.0f;       // game time of the last tap on a shop counter
  bool mGateSeen = false;          // the hospital gate was seen standing (and then not: blown up)
  bool mAmbulanceSeen = false;
  bool mAmbulanceLeft = false;  // where it got out of the ambulance (this start of the map)
  cc::Vec3 mAmbulanceAt{0.0f};
  float mAmbulanceLookAt = -1.0f;  // game time it began to look for it there
  bool mFreshStart = false;  // just started the map again (after a death), still near the start
  cc::Vec3 mStartOfLife{0.0f};
  cc::Vec3 mHome{0.0f};         // where it first stood in the city
  bool mHospitalKnown = false;  // where the hospital gate stood, once seen (kept across starts)
  cc::Vec3 mHospitalAt{0.0f};
  uint64_t mDoorCar = 0;           // the car whose door icon was tapped last
  float mDoorTappedAt = -100.0f;
  uint64_t mDoorWaitCar = 0;  // the car at whose door it stands without its icon
  float mDoorWaitSince = 0.0f;
  float mDoorStepUntil = -100.0f;  // stepping back from that door, until
  int mDoorTries = 0;
  std::set<uint64_t> mUnreachable;                    // items it could not walk up to
  uint64_t mSpotCar = 0;                              // the black sports car whose spot was remembered last
  std::vector<std::pair<cc::Vec3, float>> mCarSpots;  // where black sports cars stood; when last looked at
  // Exploring.
  std::set<std::pair<int, int>> mVisited;  // 30 m cells walked through
  cc::Vec3 mExploreTarget{0.0f};
  bool mExploring = false;
  float mExploreSince = 0.0f;
  float mLookAroundUntil = 0.0f;
  float mLookAroundYaw = 0.0f;
  cc::Vec3 mExploreHeading{0.0f};
  bool mSearchedThisFrame = false;
  // Searching the streets (the black sports cars).
  SearchMap mSearch;
  float mStreetsReadAt = -100.0f;  // game time the radar's streets were read last
  float mLinesCastAt = -100.0f;    // game time the streets in view were looked over last
  cc::Vec3 mSearchTarget{1e9f};    // the street cell it is on its way to look at
  float mSearchTargetSince = 0.0f;
  float mGlanceUntil = -100.0f;    // turning to look down a street in the open, until
  float mCarsSince = 0.0f;         // game time since which a black sports car may stand anywhere
  float mCar43DrivenAt = -100.0f;  // game time it last sat in a black sports car
  // Looking: the turn rate of the view (degrees per second) and the aim's small error.
  cc::Vec2 mLookRate{0.0f};
  cc::Vec2 mAimError{0.0f};
  uint64_t mAimTarget = 0;
  // The run in figures.
  std::array<float, 6> mStageAt{};  // game time each stage began
  float mSearchTime = 0.0f;
  float mCityTime = 0.0f;
  float mWalked = 0.0f, mDriven = 0.0f;
  bool mHaveStep = false;
  cc::Vec3 mStepFrom{0.0f};
  bool mTrace = false;
  float mNextTrace = 0.0f;
};
