#include "Autoplay/PlayerBot.h"

#include <cmath>
#include <cstdio>

#include "Autoplay/BotEars.h"
#include "Autoplay/BotEyes.h"
#include "Autoplay/BotMath.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/navigation/NavAreas.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "Scripts/Bots/Car.h"
#include "Scripts/Catalogue.h"
#include "Scripts/Perevod.h"

using cc::Vec2;
using cc::Vec3;
using BotMath::Flat;

namespace {

// Briefing texts of the phone, in stage order: the stage is the position of the text seen.
constexpr int kBriefings[] = {0, 1, 3, 17, 18, 19};

// How far round the delivery yard the black sports cars are looked for, metres.
constexpr float kSearchRadius = 250.0f;
// How far from where the antagonist was seen lately the bot keeps its errands, metres (it notices a
// player 30 m off).
constexpr float kKeepFromAntagonist = 40.0f;
// How far off a black sports car (or a place where one stood) has to be to borrow a car to get there.
constexpr float kBorrowBeyond = 70.0f;

// Items as their icons show them.
const std::string kAK12 = "Items/AK12", kF1 = "Items/F1", kMP5 = "Items/MP5", kBananas = "Items/Bananas",
                  kHamburger = "Items/Hamburger";

// Seconds a look all round takes (a turn at a little under the quickest pace).
constexpr float kLookRoundTime = 1.4f;

// People as their clothes show them.
enum class TypePeopleSeen { Ordinary = 0, Police = 1, Gangster = 2 };

using Kind = BotSight::Kind;
using Thing = BotSight::Thing;

}  // namespace

// A time of -1 means the stage has not been reached; Summary prints a dash for it.
PlayerBot::PlayerBot(uint64_t seed, bool trace) : mSeed(seed), mTrace(trace) { mStageAt.fill(-1.0f); }

float PlayerBot::Now() const { return cc::Time::time; }

void PlayerBot::Say(const std::string& line) const {
  std::fprintf(stderr, "autoplay: t=%.1f s %s\n", double(cc::Time::time), line.c_str());
}

// Called every frame by the stage methods, so it prints only when the wording changes.
void PlayerBot::SetGoal(const std::string& goal) {
  if (goal == mGoal) return;
  if (mTrace) Say("decides: " + goal + " (knows " + std::to_string(mSight.Count()) + " things)");
  mGoal = goal;
  Say("goal: " + goal);
}

void PlayerBot::BeforeFrame(cc::World& world) {
  ++mFrames;
  mPeakObjects = std::max(mPeakObjects, world.ObjectCount());
  mHands.BeginFrame();
  if (world.SceneName() != mScene) {
    mScene = world.SceneName();
    mHands.ReleaseAll();
    mRoute.Clear();
    mDriving.Release(world, mHands);
    // Back in the city from the menus: the places are where they were, all else is new.
    mSight.NewMap();
    mHaveStep = false;
    mGateSeen = mAmbulanceSeen = false;
    mBagKnown = false;
    mExploring = false;
    Say("screen: " + mScene);
  }
  if (mScene == Catalogue::Scenes::Map0) InCity(world);
  else OnMenus(world);
}

// Counts what the backpack showed when it was last open; an icon not listed there gives 0.
int PlayerBot::Carried(const std::string& icon) const {
  auto it = mBag.find(icon);
  return it == mBag.end() ? 0 : it->second;
}

// Answers true only once the backpack has been read. Until then it asks for the window and returns
// false; InCity fills mBag on a frame when the window shows, so callers return and try again next
// frame.
bool PlayerBot::KnowBag(cc::World& world) {
  if (mBagKnown) return true;
  if (!BotEyes::Shown(world, "BackPack")) PressButton(world, "BackPackIco", 0.6f);
  return false;
}

// Null when there is no thing, when its object no longer exists, or when it carries no Car.
Car* PlayerBot::SeenCar(cc::World& world, const Thing* thing) const {
  cc::SceneObject* o = thing ? world.Find(thing->id) : nullptr;
  return o ? o->GetComponent<Car>() : nullptr;
}

// Takes the best knowledge available: the place itself if seen, then the point where the arrow's
// lines cross, then a point along the arrow. With no arrow to read it falls back on the last
// crossing found. An empty name skips the first choice.
bool PlayerBot::GoalPoint(cc::World& world, const std::string& place, Vec3& goal) {
  if (const Thing* seen = place.empty() ? nullptr : mSight.Place(place)) {
    goal = seen->position;
    return true;
  }
  if (mSight.ArrowGoal(goal)) {
    mArrowGoal = goal;
    // Kept with its stage, so that a crossing found for one goal is not used for the next one.
    mArrowGoalStage = mStage;
    return true;
  }
  Vec3 direction;
  cc::SceneObject* player = BotEyes::Player(world);
  if (!player || !mSight.ArrowDirection(direction)) {
    // The arrow goes once its goal is close: remember where its lines met.
    if (mArrowGoalStage != mStage) return false;
    goal = mArrowGoal;
    return true;
  }
  // Worked out from the present position on each call, so this point moves ahead of the player
  // until the arrow's lines cross clearly enough to give a real one.
  goal = player->GetTransform().Position() + direction * 40.0f;
  return true;
}

void PlayerBot::ReleaseControls(cc::World& world) {
  mHands.ReleaseAll();
  mRoute.Clear();
  mDriving.Release(world, mHands);
}

std::string PlayerBot::Summary() const {
  char line[640];
  std::string stages;
  // One entry for each briefing, stages 0 to 5.
  for (int i = 0; i < 6; ++i) {
    char part[32];
    if (mStageAt[size_t(i)] >= 0.0f) std::snprintf(part, sizeof part, "%s%.0f", i ? " " : "", double(mStageAt[size_t(i)]));
    else std::snprintf(part, sizeof part, "%s-", i ? " " : "");
    stages += part;
  }
  std::snprintf(line, sizeof line,
                "frames %lld, game time %.1f s, stage %d, deaths %d, money %d, peak objects %zu, at (%.1f, %.1f, %.1f), "
                "stages at [%s] s, walked %.0f m, driven %.0f m, searching %.0f%%%s",
                static_cast<long long>(mFrames), double(cc::Time::time), std::max(mStage, 0), mDeaths, mMoney,
                mPeakObjects, double(mLastPosition.x), double(mLastPosition.y), double(mLastPosition.z), stages.c_str(),
                double(mWalked), double(mDriven), double(mCityTime > 0.0f ? 100.0f * mSearchTime / mCityTime : 0.0f),
                Finished() ? ", story finished" : "");
  return line;
}

void PlayerBot::OnMenus(cc::World& world) {
  // The one obvious button of each screen: consent, then the menu's start, then the story's start.
  for (const char* name : {"ButtonYes", "ButtonStart"}) {
    if (PressButton(world, name)) {
      Say(std::string("taps ") + name + " on " + mScene);
      return;
    }
  }
}

// Compares each text on screen with the briefings, newest stage first, so the stage can only rise
// and may skip: at stage 1, seeing the fourth briefing sets stage 3 directly. The text must match
// the table entry exactly.
void PlayerBot::ReadMessages(cc::World& world) {
  const auto& table = Perevod::_T;
  for (const std::string& text : BotEyes::Texts(world)) {
    for (int stage = 5; stage > mStage; --stage) {
      const int index = kBriefings[stage];
      // The table may hold fewer entries than the index asks for, so the size is checked before
      // reading.
      if (index < int(table.size()) && text == table[size_t(index)]) {
        mStage = stage;
        if (mStageAt[size_t(stage)] < 0.0f) mStageAt[size_t(stage)] = Now();
        Say("reads the phone: stage " + std::to_string(stage) + " (money " + std::to_string(mMoney) + ")");
        break;
      }
    }
  }
}

void PlayerBot::InCity(cc::World& world) {
  mSight.Look(world);
  mSearchedThisFrame = false;
  const float dt = cc::Time::deltaTime;
  mCityTime += dt;
  if (cc::SceneObject* player = BotEyes::Player(world)) {
    if (player->Id().Packed() != mPlayerId) {
      // A new start of the map.
      if (mPlayerId != 0) {
        mSight.NewMap();
        // A new start: the gun it carried lies at the start again.
        mFreshStart = true;
        mStartOfLife = player->GetTransform().Position();
      }
      if (mPlayerId == 0) mHome = player->GetTransform().Position();
      mPlayerId = player->Id().Packed();
      // The black sports cars come anew a moment after the start.
      mCarsSince = Now() + 1.5f;
      mSearch.Release();
      mHaveStep = false;
      mBagKnown = false;
      mExploring = false;
      mRoute.Clear();
      // A new start puts the hospital gate back up, with the ambulance behind it.
      mGateSeen = mAmbulanceSeen = false;
      mTrail.Clear();
      mAmbulanceLeft = false;
      mBandits.clear();
      mBlockPassed = false;
      mFleeing = false;
      mLastLives = -1;
    }
    mLastPosition = player->GetTransform().Position();
    mTrail.Note(mLastPosition);
    if (mHaveStep) {
      const float step = Flat(mLastPosition, mStepFrom);
      if (step < 5.0f) (BotEyes::DrivenCar(world) ? mDriven : mWalked) += step;  // a teleport is no walk
    }
    mStepFrom = mLastPosition;
    mHaveStep = true;
    mVisited.insert({int(std::floor(mLastPosition.x / 30.0f)), int(std::floor(mLastPosition.z / 30.0f))});
  }
  // The open backpack window shows what is carried.
  if (const auto rows = BotEyes::BagRows(world); !rows.empty() || BotEyes::Shown(world, "BackPack")) {
    mBag.clear();
    for (const auto& [icon, row] : rows) mBag[icon] = row.count;
    mBagKnown = true;
  }
  if (mTrace && !mSight.News().empty()) Say("sees " + mSight.News());
  if (const int money = BotEyes::HudNumber(world, "Money"); money >= 0) {
    // Paid for a black sports car just left at the yard: the next one may come anywhere.
    if (money >= mMoney + 200 && Now() - mCar43DrivenAt < 3.0f) mCarsSince = Now() + 1.5f;
    mMoney = money;
  }
  LookOverStreets(world);
  if (const int lives = BotEyes::HudNumber(world, "Heart"); lives != -1) {
    if (mLastLives >= 0 && lives < mLastLives) {
      mHitAt = Now();
      if (mTrace) Say("is hit: lives " + std::to_string(lives));
    }
    mLastLives = lives;
  }
  // The death panel: press its restart button.
  if (BotEyes::Shown(world, "ButtonTryAgain")) {
    if (!mDeathPanelShown) {
      ++mDeaths;
      mDeathPanelShown = true;
      Say("died (" + std::to_string(mDeaths) + ", " + DeathCause(world) + "), restarts");
      StopWalking(world);
      mDriving.Release(world, mHands);
    }
    PressButton(world, "ButtonTryAgain");
    return;
  }
  mDeathPanelShown = false;
  // A popup message in the way: read it, then close it when it has a close button (or let it go).
  ReadMessages(world);
  if (!Flee(world)) PlayStage(world);
  if (mSearchedThisFrame) mSearchTime += dt;
  if (const std::string news = mDriving.TakeNews(); mTrace && !news.empty()) Say("drives: " + news);
}

bool PlayerBot::AntagonistNear(const Vec3& at, float range) const {
  return mSight.Nearest(Kind::Person, at, [&](const Thing& t) {
    return t.detail == BotSight::kAntagonist && Now() - t.lastSeen < 8.0f && Flat(t.position, at) < range;
  }) != nullptr;
}

// Goes by memory as well as sight: an officer who has stepped out of view still counts at the last
// place seen, until the sight memory drops him.
bool PlayerBot::PoliceNear(cc::World&, const Vec3& at, float range) const {
  bool near = false;
  mSight.ForEach(Kind::Person, [&](const Thing& t) {
    if (t.detail == int(TypePeopleSeen::Police) && !t.down && Flat(t.position, at) < range) near = true;
  });
  return near;
}

std::string PlayerBot::DeathCause(cc::World&) const {
  // What a person would know: lives left on the HUD mean no shot took the last of them (the
  // antagonist caught the player); otherwise who with a gun was about.
  if (mLastLives > 0) return "caught by the antagonist";
  bool police = false, bandits = false;
  mSight.ForEach(Kind::Person, [&](const Thing& t) {
    if (t.down || Now() - t.lastSeen > 5.0f || Flat(t.position, mLastPosition) > 45.0f) return;
    police |= t.detail == int(TypePeopleSeen::Police);
    bandits |= t.detail == int(TypePeopleSeen::Gangster);
  });
  if (bandits) return "shot, bandits were close";
  if (police) return "shot, police were close";
  if (Now() - mThrownAt < 8.0f) return "shot by someone unseen just after a throw";
  return "shot by someone unseen";
}

bool PlayerBot::Flee(cc::World& world) {
  cc::SceneObject* player = BotEyes::Player(world);
  if (!player || BotEyes::DrivenCar(world)) {
    mFleeing = false;
    return false;
  }
  // Someone with a gun hunts it (police its throw or shot brought on): deal with that first. The
  // bandits' stage has its own fight.
  if (mStage != 4 && FightBack(world, false)) return true;
  const Vec3 p = player->GetTransform().Position();
  // The antagonist seen close by: get away from it first, and keep at it until it is well behind;
  // it stays where it was last seen only as long as it is watched, so the bot backs away facing it.
  // Before the hospital a death costs little (the story goes on from the start, and the search
  // with it), and a long flight a lot of the search: there it only steps away from it.
  const bool careful = mStage >= 3;
  if (!careful) {
    mFleeing = false;
    const Thing* chaser = mSight.Nearest(Kind::Person, p, [&](const Thing& t) {
      return t.detail == BotSight::kAntagonist && Now() - t.lastSeen < 3.0f && Flat(t.position, p) < 14.0f;
    });
    if (!chaser) return false;
    Vec3 away = p - chaser->position;
    away.y = 0.0f;
    away = glm::length(away) > 0.1f ? glm::normalize(away) : Vec3(1.0f, 0.0f, 0.0f);
    SetGoal("get away from the antagonist");
    WalkTo(world, p + away * 12.0f, 1.0f);
    return true;
  }
  if (const Thing* chaser = mSight.Nearest(Kind::Person, p, [&](const Thing& t) {
        return t.detail == BotSight::kAntagonist && Now() - t.lastSeen < 3.0f;
      })) {
    // Close by, or coming at the bot from a little further.
    const Vec3 toBot = p - chaser->position;
    const float d = Flat(chaser->position, p);
    const bool coming = d > 0.1f && glm::dot(Vec3(chaser->velocity.x, 0.0f, chaser->velocity.z),
                                             Vec3(toBot.x, 0.0f, toBot.z) / d) > 2.0f;
    if (!mFleeing && (d < 18.0f || (coming && d < 26.0f))) {
      mFleeing = true;
      if (mTrace) Say("flees from the antagonist " + std::to_string(int(Flat(chaser->position, p))) + " m away");
    }
    if (mFleeing) {
      mChaserAt = chaser->position;
      mChaserVelocity = chaser->velocity;
      mChaserSeenAt = chaser->lastSeen;
    }
  }
  if (!mFleeing) {
    // The chase music: it has seen the player, from where the bot may not see it. Look round for
    // it (again a little later while the music goes on).
    if (Now() - mHeardAt > 0.25f) {
      mHeardAt = Now();
      mHearsChase = BotEars::Hears(world, "chase");
    }
    if (mHearsChase && Now() - mChaseLookAt > 4.0f && Now() - mChaserSeenAt > 2.0f) {
      mChaseLookAt = Now();
      mChaseLookYaw = BotMath::YawOf(player->GetTransform().Forward());
      if (mTrace) Say("hears the chase music: looks round");
    }
    const float looked = Now() - mChaseLookAt;
    if (looked >= kLookRoundTime) return false;
    SetGoal("look round for the antagonist");
    mHands.Move(world, Vec2(0.0f));
    const float yaw = glm::radians(mChaseLookYaw + 360.0f * looked / kLookRoundTime + 40.0f);
    LookAt(world, p + Vec3(std::sin(yaw) * 20.0f, 1.6f, std::cos(yaw) * 20.0f), 360.0f);
    return true;
  }
  const Vec3 chaser = BotRetreat::Estimate(mChaserAt, mChaserVelocity, Now() - mChaserSeenAt, p, 3.0f, 2.0f);
  const float far = Flat(chaser, p);
  // The ambulance close by, and the antagonist no nearer to it: inside, it cannot get at the
  // player. Go on taking it.
  if (const Thing* ambulance =
          mSight.Nearest(Kind::Car, p, [](const Thing& t) { return t.what == Catalogue::Cars::Car71; });
      far > 8.0f && ambulance && Flat(ambulance->position, p) < 10.0f &&
      Flat(ambulance->position, chaser) > Flat(ambulance->position, p) + 3.0f && SeenCar(world, ambulance)) {
    if (mTrace && mGoal != "take the ambulance from behind the gate") Say("takes refuge in the ambulance");
    return false;
  }
  // Done once it is well beyond the distance it sees a player at, or lost from view a good while.
  if ((far > 40.0f && Now() - mChaserSeenAt < 0.5f) || Now() - mChaserSeenAt > 12.0f) {
    mFleeing = false;
    if (mTrace) Say("the antagonist is left behind");
    return false;
  }
  SetGoal("get away from the antagonist");
  const Vec3 to = RetreatPoint(world, p, {chaser});
  if (mTrace && int(Now() * 2.0f) != int((Now() - cc::Time::deltaTime) * 2.0f)) {
    char line[200];
    std::snprintf(line, sizeof line,
                  "flees: at (%.1f, %.1f) to (%.1f, %.1f), the antagonist %.1f m off, seen %.1f s ago", double(p.x),
                  double(p.z), double(to.x), double(to.z), double(far), double(Now() - mChaserSeenAt));
    Say(line);
  }
  BackAway(world, to);
  LookAt(world, chaser + Vec3(0.0f, 1.5f, 0.0f), 5.0f);
  return true;
}

bool PlayerBot::TakeGunLyingNear(cc::World& world) {
  cc::SceneObject* player = BotEyes::Player(world);
  // Before the first briefing whenever none is known to be carried; later only when the backpack
  // was seen without one.
  const Vec3 here = player ? player->GetTransform().Position() : Vec3(0.0f);
  if (mFreshStart && Flat(here, mStartOfLife) > 60.0f) mFreshStart = false;
  const bool wanted = mBagKnown ? Carried(kAK12) + Carried(kMP5) == 0 : mStage <= 0 || mFreshStart;
  if (!player || BotEyes::DrivenCar(world) || !wanted) return false;
  const Vec3 p = player->GetTransform().Position();
  const Thing* gun = mSight.Nearest(Kind::Item, p, [&](const Thing& t) {
    return (t.what == kAK12 || t.what == kMP5) && Flat(t.position, p) < 40.0f && !mUnreachable.count(t.id.Packed());
  });
  cc::SceneObject* o = gun ? world.Find(gun->id) : nullptr;
  if (!o) return false;
  // Stuck again and again on the way to it (it lies where no way leads): left where it is.
  if (mStuckCount >= 4 && Flat(mStuckTarget, o->GetTransform().Position()) < 0.5f) {
    mUnreachable.insert(gun->id.Packed());
    Say("gives up on the gun lying there: no way to it");
    return false;
  }
  SetGoal("pick up the gun lying there");
  if (TapObject(world, *o)) BagChanged();
  return true;
}

void PlayerBot::PlayStage(cc::World& world) {
  // A gun seen lying near the way is worth taking along (again after a new start, which leaves
  // the backpack without it), before the fight.
  if (mStage < 5 && TakeGunLyingNear(world)) return;
  switch (mStage) {
    case -1:  // before the first message: the arrow will point at the marker anyway
    case 0: FirstSteps(world); break;
    case 1: EarnMoney(world); break;
    case 2: Shopping(world); break;
    case 3: OpenGateAndTakeAmbulance(world); break;
    case 4: BanditFight(world); break;
    default:
      SetGoal("the story is finished");
      StopWalking(world);
      break;
  }
}

void PlayerBot::FirstSteps(cc::World& world) {
  cc::SceneObject* player = BotEyes::Player(world);
  if (!player) return;
  Vec3 goal;
  if (!GoalPoint(world, "GoalRing", goal)) {
    Explore(world, "no arrow yet: look round");
    return;
  }
  SetGoal(mSight.Place("GoalRing") ? "walk into the ring" : "follow the arrow");
  mExploring = false;
  if (WalkTo(world, goal, 0.8f)) StopWalking(world);
}

void PlayerBot::EarnMoney(cc::World& world) {
  cc::SceneObject* player = BotEyes::Player(world);
  if (!player) return;
  const Vec3 p = player->GetTransform().Position();
  if (mMoney >= 1000) {
    SetGoal("wait for the phone: the money is there");
    StopWalking(world);
    return;
  }
  // An open black sports car: one seen standing and never seen on the move (a car halted in traffic
  // drives on and is locked), not yet found locked.
  // Not one the antagonist was seen by lately: that one waits until it has walked off.
  auto wantedCar = [&](const Thing& t) {
    return t.what == Catalogue::Cars::Car43 && !t.refused && !t.moved && glm::length(t.velocity) < 0.5f &&
           !AntagonistNear(t.position, kKeepFromAntagonist);
  };
  Vec3 delivery;
  const bool haveDelivery = GoalPoint(world, "DeliveryPoint", delivery);
  if (Car* car = BotEyes::DrivenCar(world)) {
    StopWalking(world);
    mExploring = false;
    if (car->_Name == Catalogue::Cars::Car43) mCar43DrivenAt = Now();
    if (car->_Name == Catalogue::Cars::Car43 && car->Object().Id().Packed() != mSpotCar) {
      // Where it stood when the bot got in: an open one stood there.
      mSpotCar = car->Object().Id().Packed();
      RememberCarSpot(car->GetTransform().Position());
    }
    if (car->_Name == Catalogue::Cars::Car43 && haveDelivery) {
      SetGoal(mSight.Place("DeliveryPoint") ? "drive the black sports car to the delivery point"
                                            : "drive the black sports car where the arrow points");
      mDriving.DriveTo(world, mHands, mSight, car->Object(), delivery, 1.0f);
    } else if (const Thing* wanted = mSight.Nearest(Kind::Car, p, wantedCar); wanted && Flat(wanted->position, p) > 20.0f) {
      SetGoal("drive a borrowed car to the black sports car");
      if (mDriving.DriveTo(world, mHands, mSight, car->Object(), wanted->position, 12.0f) || mDriving.GaveUp())
        LeaveCar(world);
    } else if (const Vec3* spot = NextCarSpot(p); !wanted && spot && Flat(*spot, p) > 20.0f) {
      mSearchedThisFrame = true;
      SetGoal("drive a borrowed car to where a black sports car stood before");
      if (mDriving.DriveTo(world, mHands, mSight, car->Object(), *spot, 12.0f) || mDriving.GaveUp()) LeaveCar(world);
    } else {
      mDriving.Release(world, mHands);
      LeaveCar(world);
    }
    return;
  }
  mDriving.Release(world, mHands);
  // Money seen lying close by is quick to pick up.
  if (const Thing* money = mSight.Nearest(Kind::Money, p, [&](const Thing& t) { return Flat(t.position, p) < 20.0f; })) {
    if (cc::SceneObject* o = world.Find(money->id)) {
      SetGoal("pick up the money lying there");
      TapObject(world, *o);
      return;
    }
    mSight.Forget(money->id);
  }
  const Thing* target = mSight.Nearest(Kind::Car, p, wantedCar);
  Car* targetCar = SeenCar(world, target);
  if (!targetCar) {
    if (target) mSight.Forget(target->id);
    // Where one stood before, another may stand now: look there first, in a borrowed car when far.
    if (const Vec3* spot = NextCarSpot(p)) {
      mSearchedThisFrame = true;
      if (Flat(*spot, p) > kBorrowBeyond && BorrowCarNear(world, p, 0)) return;
      mExploring = false;
      SetGoal("look for a black sports car where one stood before");
      WalkTo(world, *spot, 3.0f);
      return;
    }
    // The arrow points at the yard from the first: there first, looking along the way, then round it.
    if (!mSight.Place("DeliveryPoint") && haveDelivery) {
      mSearchedThisFrame = true;
      mExploring = false;
      SetGoal("follow the arrow to the delivery yard");
      if (!WalkTo(world, delivery, 6.0f)) return;
    }
    SearchStreets(world, "look for a black sports car round the yard", haveDelivery ? delivery : p, kSearchRadius,
                  mCarsSince);
    return;
  }
  // One seen standing there a good while is parked: another may stand there later.
  if (target->lastSeen - target->firstSeen > 8.0f) RememberCarSpot(target->position);
  mExploring = false;
  const float far = Flat(target->position, p);
  // A long way on foot: take an open car standing close by and drive there.
  if (far > kBorrowBeyond && BorrowCarNear(world, p, target->id.Packed())) return;
  SetGoal("get into the black sports car");
  EnterCar(world, *targetCar, target->position);
}

bool PlayerBot::BorrowCarNear(cc::World& world, const Vec3& p, uint64_t except) {
  // Open, standing and never seen on the move (a car halted in traffic drives on and is locked).
  const Thing* ride = mSight.Nearest(Kind::Car, p, [&](const Thing& t) {
    return t.id.Packed() != except && !t.refused && !t.moved && glm::length(t.velocity) < 0.5f &&
           Flat(t.position, p) < 25.0f;
  });
  Car* rideCar = SeenCar(world, ride);
  if (!rideCar) return false;
  SetGoal("borrow the car standing close by");
  EnterCar(world, *rideCar, ride->position);
  return true;
}

void PlayerBot::RememberCarSpot(const Vec3& at) {
  for (auto& [spot, checked] : mCarSpots)
    if (Flat(spot, at) < 12.0f) return;
  mCarSpots.push_back({at, Now()});
}

const Vec3* PlayerBot::NextCarSpot(const Vec3& p) {
  const Vec3* spot = nullptr;
  for (auto& [at, checked] : mCarSpots) {
    if (Flat(at, p) < 20.0f) checked = Now();
    // Each once after a delivery (or a new start), nearest first: looked at since then, from close
    // by or down the street, it is done with until the next.
    if (checked >= mCarsSince || mSearch.Looked(at, mCarsSince) || AntagonistNear(at, kKeepFromAntagonist)) continue;
    if (!spot || Flat(at, p) < Flat(*spot, p)) spot = &at;
  }
  return spot;
}

void PlayerBot::Shopping(cc::World& world) {
  // Two grenades (the gate, and one more in case the gate stands again after a restart), a gun
  // when none is carried, and food for the fight (four bites before it: then the fifth hit, not
  // the fourth, is the last), keeping a little money back.
  if (!KnowBag(world)) {
    SetGoal("look into the backpack");
    StopWalking(world);
    return;
  }
  if (Carried(kF1) < 2) {
    BuyItem(world, "F1");
  } else if (Carried(kAK12) + Carried(kMP5) == 0 && mMoney >= 300) {
    // The bandits are fought with a gun: the cheaper one, when none was picked up on the way.
    BuyItem(world, "MP5");
  } else if (Carried(kHamburger) < 4 && mMoney >= 120) {
    BuyItem(world, "Hamburger");
  } else {
    CloseBackPack(world);
    SetGoal("wait for the phone: the shopping is done");
    StopWalking(world);
  }
}

void PlayerBot::BuyItem(cc::World& world, const std::string& prefab) {
  cc::SceneObject* player = BotEyes::Player(world);
  if (!player) return;
  if (BotEyes::DrivenCar(world)) {
    mDriving.Release(world, mHands);
    LeaveCar(world);
    return;
  }
  if (CloseBackPack(world)) return;
  const Vec3 p = player->GetTransform().Position();
  const Thing* counter = mSight.Nearest(Kind::Counter, p, [&](const Thing& t) { return t.what == prefab; });
  if (!counter) {
    // Into the shop by its door, once seen; else look for it.
    if (const Thing* door = mSight.Place("ShopDoor")) {
      // Just carried through the door: look round for the counters first.
      if (Now() - mTeleportedAt < 0.5f && Now() - mShopLookAt > 3.0f) {
        mShopLookAt = Now();
        mLookAroundUntil = Now() + 1.6f;
        mLookAroundYaw = BotMath::YawOf(player->GetTransform().Forward());
        if (Flat(p, door->position) > 4.0f) {
          // Inside: then a few steps into the room, away from the door it came in by.
          const Vec3 f = player->GetTransform().Forward();
          mShopStepTo = p + glm::normalize(Vec3(f.x, 0.0f, f.z) + Vec3(1e-6f, 0.0f, 0.0f)) * 5.0f;
          mShopStepping = true;
        }
      }
      if (Now() < mLookAroundUntil) {
        Explore(world, "buy " + prefab + ": look round for the counter");
        return;
      }
      if (mShopStepping && Now() - mShopLookAt < 12.0f) {
        mExploring = false;
        SetGoal("buy " + prefab + ": step into the shop");
        if (WalkTo(world, mShopStepTo, 1.0f)) {
          mShopStepping = false;
          mLookAroundUntil = Now() + 1.6f;
          mLookAroundYaw = BotMath::YawOf(player->GetTransform().Forward());
        }
        return;
      }
      mShopStepping = false;
      mExploring = false;
      SetGoal("buy " + prefab + ": walk into the weapon shop");
      WalkTo(world, door->position, 0.3f);
      return;
    }
    // No arrow to the shop: it is looked for in the part of the city the story has used, round
    // the goal ring where it began.
    const Thing* ring = mSight.Place("GoalRing");
    const Vec3 home = ring ? ring->position : mHome;
    Explore(world, "buy " + prefab + ": look for the weapon shop", &home);
    return;
  }
  mExploring = false;
  // What was just bought lies by the counter: pick it up.
  const std::string icon = "Items/" + prefab;
  if (const Thing* item = mSight.Nearest(Kind::Item, counter->position, [&](const Thing& t) {
        return t.what == icon && Flat(t.position, counter->position) < 6.0f;
      })) {
    if (cc::SceneObject* o = world.Find(item->id)) {
      SetGoal("buy " + prefab + ": pick it up");
      if (TapObject(world, *o)) BagChanged();
      return;
    }
    mSight.Forget(item->id);
  }
  if (mMoney < counter->detail) {
    SetGoal("not enough money for " + prefab);
    StopWalking(world);
    return;
  }
  // Just bought: look down in front of the counter, where the item comes.
  if (Now() - mBoughtAt < 2.5f) {
    SetGoal("buy " + prefab + ": look for it by the counter");
    StopWalking(world);
    const Vec3 toward = counter->position - p;
    LookAt(world, p + Vec3(toward.x, 0.0f, toward.z) * 0.4f + Vec3(0.0f, 0.2f, 0.0f), 3.0f);
    return;
  }
  // Stand in front of the counter (the side of the shop's door), where what is bought is seen.
  if (const Thing* door = mSight.Place("ShopDoor")) {
    Vec3 front = door->position - counter->position;
    front.y = 0.0f;
    front = glm::length(front) > 0.1f ? glm::normalize(front) : Vec3(0.0f, 0.0f, 1.0f);
    const Vec3 stand = counter->position + Vec3(front.x, 0.0f, front.z) * 2.3f;
    if (Flat(p, stand) > 0.7f && Now() - mBoughtAt > 2.5f) {
      SetGoal("buy " + prefab + ": step up to the counter");
      WalkTo(world, stand, 0.5f);
      return;
    }
  }
  SetGoal("buy " + prefab + ": tap the counter");
  if (cc::SceneObject* o = world.Find(counter->id); o && TapObject(world, *o, 2.8f)) mBoughtAt = Now();
}

void PlayerBot::OpenGateAndTakeAmbulance(cc::World& world) {
  cc::SceneObject* player = BotEyes::Player(world);
  if (!player) return;
  NoteAmbulance(world);
  const Vec3 p = player->GetTransform().Position();
  const Thing* seenAmbulance = mSight.Nearest(Kind::Car, p, [](const Thing& t) { return t.what == Catalogue::Cars::Car71; });
  Car* ambulance = SeenCar(world, seenAmbulance);
  if (Car* car = BotEyes::DrivenCar(world)) {
    if (car->_Name == Catalogue::Cars::Car71) {
      SetGoal("sit in the ambulance until the phone rings");
      mDriving.Release(world, mHands);
      return;
    }
    mDriving.Release(world, mHands);
    LeaveCar(world);
    return;
  }
  const Thing* gate = mSight.Place("HospitalGate");
  if (gate) {
    mGateSeen = true;
    mHospitalKnown = true;
    mHospitalAt = gate->position;
  }
  if (seenAmbulance) mAmbulanceSeen = true;
  if (mGateSeen && !gate && mAmbulanceSeen) {
    mExploring = false;
    if (!ambulance && mAmbulanceLeft) {
      // Where it got out of it: go back there and look.
      if (Flat(p, mAmbulanceAt) > 8.0f) {
        SetGoal("walk back to the ambulance");
        WalkTo(world, mAmbulanceAt, 6.0f);
        return;
      }
      if (mAmbulanceLookAt < 0.0f) mAmbulanceLookAt = Now();
      if (Now() - mAmbulanceLookAt < 2.0f) {
        SetGoal("look for the ambulance where it was left");
        mHands.Move(world, Vec2(0.0f));
        LookAt(world, mAmbulanceAt + Vec3(0.0f, 1.0f, 0.0f), 3.0f);
        return;
      }
      mAmbulanceLeft = false;  // not there any more
    }
    if (!ambulance) {
      // Blown up with the gate: only a new start of the map brings it back. A person would leave
      // through the settings panel's main-menu button and start again.
      SetGoal("the ambulance is gone: back to the menu to start the map again");
      StopWalking(world);
      if (!PressButton(world, "ButtonMainMenu")) PressButton(world, "IcoSetup");
      return;
    }
    CloseBackPack(world);
    if (Now() - mThrownAt < 4.0f) {
      SetGoal("keep clear of the blast");
      StopWalking(world);
      return;
    }
    SetGoal("take the ambulance from behind the gate");
    EnterCar(world, *ambulance, seenAmbulance->position);
    return;
  }
  if (!gate || !seenAmbulance) {
    // Not there yet: where the arrow points.
    Vec3 goal;
    if (mHospitalKnown && Flat(p, mHospitalAt) > 12.0f) {
      // Been there before (the gate stands again after a new start).
      mExploring = false;
      SetGoal("walk back to the hospital gate");
      WalkTo(world, mHospitalAt, 8.0f);
      return;
    }
    if (!GoalPoint(world, "HospitalGate", goal)) {
      Explore(world, "look for the hospital");
      return;
    }
    mExploring = false;
    SetGoal("follow the arrow to the hospital");
    if (WalkTo(world, goal, 3.0f)) Explore(world, "look round the hospital");
    return;
  }
  if (!KnowBag(world)) {
    mExploring = false;
    SetGoal("look into the backpack");
    StopWalking(world);
    return;
  }
  // (A walk to look for the shop goes on from frame to frame: BuyItem ends it when it is done.)
  // (A grenade in the hand with none left in the backpack throws nothing.)
  if (Carried(kF1) < 1) {
    BuyItem(world, "F1");
    return;
  }
  // The fight ahead wants a gun: one from the shop when none is carried (lost with a new start).
  if (Carried(kAK12) + Carried(kMP5) == 0 && mMoney >= 300 + (Carried(kF1) > 0 ? 0 : 100)) {
    BuyItem(world, "MP5");
    return;
  }
  mExploring = false;
  // Stand well back from the gate on the street side and lob the grenade over the bars' top.
  const Vec3 g = gate->position;
  Vec3 away = g - seenAmbulance->position;
  away.y = 0.0f;
  away = glm::length(away) > 0.1f ? glm::normalize(away) : Vec3(0.0f, 0.0f, -1.0f);
  // A different spot to the side after being stuck on the way to one.
  const float turn = glm::radians(25.0f * float((mStuckCount + 1) / 2) * (mStuckCount % 2 == 0 ? 1.0f : -1.0f));
  const Vec3 side(away.x * std::cos(turn) - away.z * std::sin(turn), 0.0f, away.x * std::sin(turn) + away.z * std::cos(turn));
  const Vec3 stand = g + side * 7.0f;
  // Anywhere 6 to 11 m out on the street side will do.
  const float out = glm::dot(p - g, away);
  const bool placed = out > 6.0f && out < 11.0f && Flat(p, g) < 12.0f;
  if (!placed) {
    SetGoal("walk to a spot in front of the hospital gate");
    if (!WalkTo(world, stand, 0.8f)) return;
  }
  StopWalking(world);
  if (!TakeIntoHand(world, kF1)) return;
  // A throw counts as shooting: police close by would take the player on. Look round for them
  // first (they may stand behind), and let them walk off, for a while.
  if (Now() - mPoliceLookAt > 15.0f) {
    mPoliceLookAt = Now();
    mPoliceLookYaw = BotMath::YawOf(player->GetTransform().Forward());
  }
  if (const float looked = Now() - mPoliceLookAt; looked < kLookRoundTime) {
    SetGoal("look round for police before the throw");
    const float yaw = glm::radians(mPoliceLookYaw + 360.0f * looked / kLookRoundTime + 40.0f);
    LookAt(world, p + Vec3(std::sin(yaw) * 20.0f, 1.6f, std::cos(yaw) * 20.0f), 360.0f);
    return;
  }
  if (PoliceNear(world, p, 42.0f)) {
    if (mPoliceWaitSince < 0.0f) mPoliceWaitSince = Now();
    if (Now() - mPoliceWaitSince < 25.0f) {
      SetGoal("wait for the police to walk off before the throw");
      LookAt(world, g + Vec3(0.0f, 1.8f, 0.0f), 1.5f);
      return;
    }
  }
  SetGoal("blow up the hospital gate with the grenade");
  if (LookAt(world, g + Vec3(0.0f, 1.8f, 0.0f), 1.5f) && Now() - mThrownAt > 6.0f) {
    if (Fire(world)) {
      mThrownAt = Now();
      mPoliceWaitSince = -1.0f;
      BagChanged();
      Say("throws the grenade at the gate");
    }
  }
}

void PlayerBot::NoteAmbulance(cc::World& world) {
  // Where it leaves the ambulance: it may have to come back for it.
  if (Car* car = BotEyes::DrivenCar(world); car && car->_Name == Catalogue::Cars::Car71) {
    mAmbulanceAt = car->GetTransform().Position();
    mAmbulanceLeft = true;
    mAmbulanceLookAt = -1.0f;
  }
}

bool PlayerBot::ArmAndFeed(cc::World& world) {
  if (!KnowBag(world)) return false;
  const int lives = BotEyes::HudNumber(world, "Heart");
  for (const std::string& food : {kHamburger, kBananas}) {
    if (lives >= 0 && lives < 140 && Carried(food) > 0) {
      SetGoal("eat before the fight");
      if (TakeIntoHand(world, food)) BagChanged();
      return false;
    }
  }
  return ArmOnly(world);
}

bool PlayerBot::ArmOnly(cc::World& world) {
  const std::string held = BotEyes::InHand(world);
  if (held == kAK12 || held == kMP5) {
    CloseBackPack(world);
    return true;
  }
  if (!KnowBag(world)) return false;
  const std::string gun = Carried(kAK12) > 0 ? kAK12 : Carried(kMP5) > 0 ? kMP5 : std::string();
  if (gun.empty()) {
    CloseBackPack(world);
    return true;
  }
  SetGoal("take the gun into the hand");
  TakeIntoHand(world, gun);
  return false;
}

bool PlayerBot::PoliceSeenNear(const Vec3& at, float range, float within) const {
  bool near = false;
  mSight.ForEach(Kind::Person, [&](const Thing& t) {
    if (t.detail == int(TypePeopleSeen::Police) && !t.down && Now() - t.lastSeen < within &&
        Flat(t.position, at) < range && !mBandits.count(t.id.Packed()))
      near = true;
  });
  return near;
}

bool PlayerBot::Hunts(const Thing& t, const Vec3& p) const {
  // Seen lately running (faster than a stroll) towards the bot from within a gun's reach.
  const Vec3 to = Vec3(p.x - t.position.x, 0.0f, p.z - t.position.z);
  const float d = glm::length(to);
  const Vec3 v(t.velocity.x, 0.0f, t.velocity.z);
  return !t.down && Now() - t.lastSeen < 2.0f && d < 45.0f && d > 0.1f && glm::length(v) > 3.0f &&
         glm::dot(v, to / d) > 0.6f * glm::length(v);
}

std::string PlayerBot::PoliceList(const Vec3& p) const {
  std::string out;
  mSight.ForEach(Kind::Person, [&](const Thing& t) {
    if (t.detail != int(TypePeopleSeen::Police) || t.down) return;
    char part[96];
    std::snprintf(part, sizeof part, " [%.0f m, seen %.1f s ago, v %.1f]", double(Flat(t.position, p)),
                  double(Now() - t.lastSeen), double(glm::length(t.velocity)));
    out += part;
  });
  return out;
}

Vec3 PlayerBot::RetreatPoint(cc::World&, const Vec3& p, const std::vector<Vec3>& threats) {
  auto clearance = [&](const Vec3& at) {
    float d = 1e9f;
    for (const Vec3& t : threats) d = std::min(d, Flat(at, t));
    return d;
  };
  const Vec3 eye = p + Vec3(0.0f, 1.6f, 0.0f);
  auto room = [&](const Vec3& d) {
    cc::RaycastHit hit;
    return cc::Physics::Raycast(eye, d, 30.0f, hit) ? hit.distance : 30.0f;
  };
  // Back the way it came, when that leads away from them: known open ground, unless something
  // stands on it now (the car it came in) or it was stuck on it a moment ago.
  Vec3 back;
  if (Now() > mTrailBlockedUntil && mTrail.Back(p, 10.0f, back) && Flat(back, p) > 3.0f &&
      clearance(back) > clearance(p) + 3.0f) {
    const Vec3 to = Vec3(back.x - p.x, 0.0f, back.z - p.z);
    if (room(glm::normalize(to)) > std::min(glm::length(to), 6.0f)) return back;
  }
  // Otherwise the open way that ends furthest from them, kept for a moment so that it does not
  // dither between two.
  if (Now() - mRetreatPlannedAt < 0.6f && Flat(mRetreatTo, p) > 2.0f) return mRetreatTo;
  const Vec3 way = BotRetreat::Direction(p, threats, room, mRetreatHeading);
  mRetreatPlannedAt = Now();
  if (glm::length(way) < 0.5f) {
    mRetreatTo = p;
    return p;
  }
  mRetreatHeading = way;
  mRetreatTo = p + way * std::min(room(way) - 1.0f, 10.0f);
  return mRetreatTo;
}

void PlayerBot::BackAway(cc::World& world, const Vec3& to) {
  cc::SceneObject* player = BotEyes::Player(world);
  if (!player) return;
  const Vec3 p = player->GetTransform().Position();
  if (Flat(p, to) < 0.8f) {
    mHands.Move(world, Vec2(0.0f));
    mStuck.Reset();
    return;
  }
  // The backpack window covers the stick.
  if (CloseBackPack(world)) return;
  if (mRoute.Empty() || Flat(mRoute.Goal(), to) > 3.0f) {
    if (!mRoute.Plan(world, p, to, cc::NavAreas::AllAreas)) mRoute.Clear();
  }
  const Vec3 next = mRoute.Empty() ? to : mRoute.Next(p, 1.0f);
  Vec3 direction = next - p;
  direction.y = 0.0f;
  if (glm::length(direction) < 0.01f) direction = Vec3(to.x - p.x, 0.0f, to.z - p.z);
  if (glm::length(direction) < 0.01f) return;
  direction = glm::normalize(direction);
  // The stick is relative to the view: any way round it walks at full pace.
  const Vec3 forward = player->GetTransform().Forward();
  const Vec3 flatForward = glm::normalize(Vec3(forward.x, 0.0f, forward.z) + Vec3(1e-6f, 0.0f, 0.0f));
  const Vec3 right(flatForward.z, 0.0f, -flatForward.x);
  mHands.Move(world, Vec2(glm::dot(direction, right), glm::dot(direction, flatForward)));
  // At full pace it covers a good metre a second even round a corner: less is being stuck.
  if (mStuck.Update(p, true, cc::Time::deltaTime, 1.0f, 1.0f)) {
    // Walled in that way: plan another, off the trail for a while.
    mTrailBlockedUntil = Now() + 5.0f;
    mRoute.Clear();
    mRetreatHeading = -mRetreatHeading;
    mRetreatPlannedAt = -100.0f;
    Say("stuck backing away: tries another way");
  }
}

bool PlayerBot::FightBack(cc::World& world, bool bandits) {
  cc::SceneObject* player = BotEyes::Player(world);
  if (!player) return false;
  if (mLastLives <= 0 && mLastLives != -1) {
    // Shot down: the death panel comes in a moment.
    mHands.Move(world, Vec2(0.0f));
    return true;
  }
  const Vec3 p = player->GetTransform().Position();
  // Every bandit known and up, where each may be by now: one out of view comes on at the pace it
  // was seen at (they run at the player and stop to shoot from close by).
  // The bandits as last seen, kept here too: the sight forgets a runner whose spot it sees empty,
  // but a bandit out of view is still coming. One seen down is done with.
  for (auto& [id, known] : mBandits) known.inView = false;
  mSight.ForEach(Kind::Person, [&](const Thing& t) {
    // Police running at the bot hunt it as the bandits do (a shot of its own brought them on).
    const bool hunter =
        (t.detail == int(TypePeopleSeen::Gangster) && bandits) ||
        ((t.detail == int(TypePeopleSeen::Police) || t.detail == int(TypePeopleSeen::Gangster)) && Hunts(t, p));
    if (!hunter && !mBandits.count(t.id.Packed())) return;
    if (t.down) {
      mBandits.erase(t.id.Packed());
      return;
    }
    mBandits[t.id.Packed()] = t;
    mFightSeenAt = Now();
  });
  std::erase_if(mBandits, [&](const auto& entry) { return Now() - entry.second.lastSeen > 20.0f; });
  // A shot heard from close by that no bandit in view fired: someone shoots from out of view.
  const bool listen = bandits || !mBandits.empty() || Now() - mHitAt < 1.5f;
  for (const Vec3& at : listen ? BotEars::HeardFrom(world, "gunshot", 0.2f) : std::vector<Vec3>()) {
    const float d = Flat(at, p);
    if (d < 3.0f || d > 45.0f) continue;  // its own, or far off
    bool seenShooter = false;
    for (const auto& [id, t] : mBandits) seenShooter |= t.inView && Flat(t.position, at) < 3.0f;
    if (seenShooter) continue;
    if (mTrace && Now() - mShotHeardTime > 1.0f)
      Say("hears a shot from out of view " + std::to_string(int(d)) + " m away");
    mShotHeardAt = at;
    mShotHeardTime = Now();
  }
  // Out of the bandits' yard a shot heard counts once it hit.
  const bool shotAt = bandits || Now() - mHitAt < 1.5f;
  std::vector<Vec3> threats;
  if (Now() - mShotHeardTime < 3.0f && shotAt) threats.push_back(mShotHeardAt);
  const Thing* bandit = nullptr;
  Vec3 banditAt(0.0f);
  float banditScore = 1e9f;
  for (const auto& [id, t] : mBandits) {
    if (Flat(t.position, p) > 90.0f) continue;
    const Vec3 at =
        t.inView ? t.position : BotRetreat::Estimate(t.position, t.velocity, Now() - t.lastSeen, p, 3.5f, 12.0f);
    threats.push_back(at);
    // The one to shoot: the nearest, one in view before one that is not.
    const float score = Flat(at, p) - (t.inView ? 8.0f : 0.0f);
    if (score < banditScore) {
      banditScore = score;
      bandit = &t;
      banditAt = at;
    }
  }
  float nearest = 1e9f;
  for (const Vec3& t : threats) nearest = std::min(nearest, Flat(t, p));
  if (mTrace && Now() - mFightTracedAt >= 0.5f && (bandits || !mBandits.empty())) {
    mFightTracedAt = Now();
    char line[240];
    std::snprintf(
        line, sizeof line,
        "fight: at (%.1f, %.1f), lives %d, holds '%s', %zu bandits, nearest %.0f m, target %s, hits %d of %d",
        double(p.x), double(p.z), BotEyes::HudNumber(world, "Heart"), BotEyes::InHand(world).c_str(), threats.size(),
        double(threats.empty() ? 0.0f : nearest),
        bandit ? (std::to_string(int(Flat(banditAt, p))) + " m" + (bandit->inView ? " in view" : "")).c_str() : "none",
        mHits, mShots);
    Say(line);
  }
  // Its own pace, for the aim (smoothed over a few frames).
  if (const float dt = cc::Time::deltaTime; dt > 0.0f && Flat(p, mFightLastAt) < 2.0f)
    mFightVelocity = glm::mix(mFightVelocity, (p - mFightLastAt) / dt, std::min(1.0f, dt * 10.0f));
  mFightLastAt = p;
  // Did the last shot hit? The hit marker shows it for a moment.
  if (Now() - mFiredAt < 0.3f && !mFiredHit && BotEyes::Shown(world, "HitMarker")) {
    mFiredHit = true;
    ++mHits;
  }
  if (bandit) {
    if (BotEyes::DrivenCar(world)) {
      mDriving.Release(world, mHands);
      LeaveCar(world);
      return true;
    }
    mExploring = false;
    SetGoal(bandits ? "shoot the bandits" : "fight back");
    // Food only while none is close (and only before the bandits): eating empties the hand.
    if (!(nearest < 42.0f || !bandits ? ArmOnly(world) : ArmAndFeed(world))) return true;
    // None in view, but shots came from somewhere: turn that way.
    if (!bandit->inView && Now() - mShotHeardTime < 3.0f && shotAt) banditAt = mShotHeardAt;
    const Vec3 aim = banditAt + Vec3(0.0f, 1.2f, 0.0f);
    const float distance = Flat(banditAt, p);
    // They shoot only from close by and are slower than a walk: keep every one of them at a
    // distance, backing away (the way it came, if that leads away) while it aims and shoots;
    // wait for them where none is within reach of the gun, and go to meet one that keeps away.
    if (nearest < 25.0f) {
      const Vec3 to = RetreatPoint(world, p, threats);
      if (mTrace && int(Now() * 2.0f) != int((Now() - cc::Time::deltaTime) * 2.0f)) {
        char line[160];
        std::snprintf(line, sizeof line,
                      "backs away from the bandits: at (%.1f, %.1f) to (%.1f, %.1f), route %zu corners", double(p.x),
                      double(p.z), double(to.x), double(to.z), mRoute.Corners().size());
        Say(line);
      }
      BackAway(world, to);
    } else if (distance > 38.0f && !bandit->inView) {
      BackAway(world, banditAt);
    } else if (distance > 38.0f) {
      const Vec3 toward = banditAt - p;
      BackAway(world, p + Vec3(toward.x, 0.0f, toward.z) * ((distance - 33.0f) / distance));
    } else {
      mHands.Move(world, Vec2(0.0f));
      mStuck.Reset();
    }
    if (mAimTarget != bandit->id.Packed()) {
      // A new target: the first aim is off by a little and settles over a few frames.
      mAimTarget = bandit->id.Packed();
      const uint64_t h = (mSeed * 6364136223846793005ull + uint64_t(mFrames)) >> 33;
      mAimError = Vec2(float(h % 200) / 100.0f - 1.0f, float((h / 200) % 200) / 100.0f - 1.0f) * 0.5f;
    }
    mAimError *= std::pow(0.02f, cc::Time::deltaTime);  // settles within about a quarter second
    // A shot goes where the view points: fire once the aim is within a body's half width of the
    // chest, leading a runner a little.
    // The view trails a target that moves across it by about a sixth of a second of that motion
    // (its own walk included): aim that much ahead.
    // Only the motion across the line of sight turns the view; along it, it changes nothing.
    Vec3 relative = bandit->inView ? bandit->velocity - mFightVelocity : Vec3(0.0f);
    relative.y = 0.0f;
    if (const Vec3 line(banditAt.x - p.x, 0.0f, banditAt.z - p.z); glm::length(line) > 0.5f)
      relative -= glm::normalize(line) * glm::dot(relative, glm::normalize(line));
    const Vec3 lead = relative * 0.17f;
    const float tolerance = glm::degrees(std::atan2(0.25f, std::max(distance, 1.0f)));
    const Vec3 aimAt = aim + Vec3(mAimError.x, mAimError.y, 0.0f);
    LookAt(world, aimAt + lead, tolerance);
    // The lead only makes up for the view's lag: the shot leaves along the view, so it is judged
    // by where the view points now against the target itself.
    bool onTarget = false;
    if (cc::Camera* view = cc::Camera::Main(world)) {
      const Vec3 to = aimAt - view->GetTransform().Position();
      if (glm::length(to) > 0.1f)
        onTarget = glm::degrees(std::acos(glm::clamp(glm::dot(glm::normalize(to), view->GetTransform().Forward()),
                                                     -1.0f, 1.0f))) <= tolerance;
    }
    if (mTrace && Now() - mAimTracedAt >= 0.5f) {
      mAimTracedAt = Now();
      cc::Camera* camera = cc::Camera::Main(world);
      if (camera) {
        const Vec3 to = glm::normalize(aim - camera->GetTransform().Position());
        const float off =
            glm::degrees(std::acos(glm::clamp(glm::dot(to, camera->GetTransform().Forward()), -1.0f, 1.0f)));
        const Vec3 adj = aim + lead + Vec3(mAimError.x, mAimError.y, 0.0f) - camera->GetTransform().Position();
        const float yawErr =
            BotMath::WrapDegrees(BotMath::YawOf(adj) - BotMath::YawOf(player->GetTransform().Forward()));
        const float pitchErr = glm::degrees(std::atan2(adj.y, glm::length(Vec2(adj.x, adj.z)))) -
                               glm::degrees(std::asin(glm::clamp(camera->GetTransform().Forward().y, -1.0f, 1.0f)));
        Say("aims " + std::to_string(off) + " deg off (yaw " + std::to_string(yawErr) + ", pitch " +
            std::to_string(pitchErr) + ", tolerance " + std::to_string(tolerance) + "), on target " +
            std::to_string(onTarget) + ", police near " + std::to_string(PoliceSeenNear(p, 41.0f, 10.0f)) +
            PoliceList(p) + ", busy " + std::to_string(mHands.Busy()) + ", next fire in " +
            std::to_string(mNextFire - Now()));
      }
    }
    // A shot within reach of police brings them on too: hold fire near them while the bandits are
    // still far (closer, they are the worse danger, and police who come are fought too).
    const bool policeWatch = PoliceSeenNear(p, 41.0f, 10.0f) && nearest > 30.0f;
    const std::string held = BotEyes::InHand(world);
    const bool gunInHand = held == kAK12 || held == kMP5;
    if (gunInHand && onTarget && bandit->inView && distance < 39.0f && !policeWatch && Fire(world)) {
      mFiredAt = Now();
      mFiredHit = false;
      ++mShots;
      // Police within earshot come for the shooter now: keep them in mind as hunters too.
      mSight.ForEach(Kind::Person, [&](const Thing& t) {
        if (t.detail == int(TypePeopleSeen::Police) && !t.down && Now() - t.lastSeen < 10.0f &&
            Flat(t.position, p) < 42.0f)
          mBandits[t.id.Packed()] = t;
      });
      if (mTrace) Say("fires at a bandit " + std::to_string(int(distance)) + " m away");
    }
    return true;
  }
  if (!threats.empty()) {
    // Shot at by someone not seen: turn to where the shots come from, backing away.
    if (BotEyes::DrivenCar(world)) return false;
    mExploring = false;
    SetGoal("turn to the shots");
    ArmOnly(world);
    BackAway(world, RetreatPoint(world, p, threats));
    LookAt(world, mShotHeardAt + Vec3(0.0f, 1.2f, 0.0f), 5.0f);
    return true;
  }
  return false;
}

void PlayerBot::BanditFight(cc::World& world) {
  cc::SceneObject* player = BotEyes::Player(world);
  if (!player) return;
  NoteAmbulance(world);
  const Vec3 p = player->GetTransform().Position();
  if (FightBack(world, true)) return;
  if (Now() - mFightSeenAt < 12.0f && !BotEyes::DrivenCar(world)) {
    // They were here a moment ago: look round for them where it stands rather than walk on.
    SetGoal("look round for the bandits");
    mHands.Move(world, Vec2(0.0f));
    const float yaw = glm::radians(BotMath::YawOf(player->GetTransform().Forward()) + 60.0f);
    LookAt(world, p + Vec3(std::sin(yaw) * 20.0f, 1.6f, std::cos(yaw) * 20.0f), 360.0f);
    return;
  }
  const Thing* block = mSight.Place("PoliceBlock");
  Vec3 goal;
  const bool haveGoal = GoalPoint(world, "", goal);
  Car* driven = BotEyes::DrivenCar(world);
  // Still on the near side: at the block itself counts (only the ambulance gets past it). Once
  // past it (in this start of the map) the way is open: backing off from the bandits beyond it
  // is no reason to fetch the ambulance again.
  if (block && p.z < block->position.z - 3.0f) mBlockPassed = true;
  const bool beforeBlock = block && !mBlockPassed && p.z > block->position.z - 3.0f;
  if (beforeBlock && !(driven && driven->_Name == Catalogue::Cars::Car71)) {
    // Only the ambulance gets through the police block.
    OpenGateAndTakeAmbulance(world);
    return;
  }
  if (!haveGoal) {
    if (driven) {
      mDriving.Release(world, mHands);
      LeaveCar(world);
      return;
    }
    Explore(world, "look for the bandits");
    return;
  }
  mExploring = false;
  if (driven) {
    if (Flat(driven->GetTransform().Position(), goal) > 16.0f && mDriving.GaveUp()) {
      // The way stays blocked (stuck at the same spot again and again): get out and take the
      // ambulance again, a fresh start of the drive with the blocked spots remembered, rather than
      // backing into the same corner for minutes.
      Say("the ambulance's way stays blocked: gets out to take it again");
      mDriving.Release(world, mHands);
      LeaveCar(world);
      mDoorCar = 0;  // its door is to be tapped again
    } else if (Flat(driven->GetTransform().Position(), goal) > 16.0f) {
      SetGoal("drive the ambulance where the arrow points, through the police block");
      mDriving.DriveTo(world, mHands, mSight, driven->Object(), goal, 14.0f);
    } else {
      mDriving.Release(world, mHands);
      LeaveCar(world);
    }
    return;
  }
  if (!ArmAndFeed(world)) return;
  // Into the yard brings the bandits out close by: step in, then back out the way it came,
  // facing the yard, so they are seen coming and met from beyond their range.
  if (Flat(p, goal) < 6.0f && Now() - mYardAt > 30.0f) {
    mYardAt = Now();
    Vec3 back = block ? block->position - goal : p - goal;
    back.y = 0.0f;
    back = glm::length(back) > 0.1f ? glm::normalize(back) : Vec3(0.0f, 0.0f, 1.0f);
    // Out to the side rather than back to the police at the block: the side open further.
    const Vec3 side(back.z, 0.0f, -back.x);
    const Vec3 eye = p + Vec3(0.0f, 1.6f, 0.0f);
    cc::RaycastHit hit;
    const float left = cc::Physics::Raycast(eye, side, 30.0f, hit) ? hit.distance : 30.0f;
    const float right = cc::Physics::Raycast(eye, -side, 30.0f, hit) ? hit.distance : 30.0f;
    const Vec3 out = left >= right ? side : -side;
    mYardBack = p + out * (std::max(left, right) - 3.0f) * 0.8f + back * 4.0f;
  }
  if (Now() - mYardAt < 20.0f) {
    SetGoal("back out of the bandits' yard, watching it");
    LookAt(world, goal + Vec3(0.0f, 1.2f, 0.0f), 4.0f);
    Vec3 to = mYardBack - p;
    to.y = 0.0f;
    if (glm::length(to) < 1.0f) {
      mHands.Move(world, Vec2(0.0f));
      return;
    }
    to = glm::normalize(to);
    const Vec3 forward = player->GetTransform().Forward();
    const Vec3 flatForward = glm::normalize(Vec3(forward.x, 0.0f, forward.z) + Vec3(1e-6f, 0.0f, 0.0f));
    const Vec3 right(flatForward.z, 0.0f, -flatForward.x);
    mHands.Move(world, Vec2(glm::dot(to, right), glm::dot(to, flatForward)));
    return;
  }
  SetGoal("walk where the arrow points: the bandits' yard");
  WalkTo(world, goal, 0.8f);
}

// Initialising this constant is what makes the call; its value is not read here, hence the
// attribute against the unused warning.
[[maybe_unused]] static const bool kRegistered =
    cc::RegisterAutoplay([](uint64_t seed, bool trace) { return std::make_unique<PlayerBot>(seed, trace); });
