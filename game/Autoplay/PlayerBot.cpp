#include "Autoplay/PlayerBot.h"

#include <cmath>
#include <cstdio>

#include "Autoplay/BotEyes.h"
#include "Autoplay/BotMath.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/Text.h"
#include "Scripts/Bots/Car.h"
#include "Scripts/Bots/Drovna.h"
#include "Scripts/Bots/People.h"
#include "Scripts/Catalogue.h"
#include "Scripts/Game/ShopItem.h"
#include "Scripts/Objects/Items.h"
#include "Scripts/Objects/MoneyObject.h"
#include "Scripts/Perevod.h"

using cc::Vec2;
using cc::Vec3;
using BotMath::Flat;

namespace {

// Briefing texts of the phone, in stage order: the stage is the position of the text seen.
constexpr int kBriefings[] = {0, 1, 3, 17, 18, 19};

// Item IDs as the backpack shows them.
constexpr int kAK12 = 0, kF1 = 1, kMP5 = 2, kBananas = 3, kHamburger = 4;

// Places a person who has read the briefings and followed the arrow knows.
const Vec3 kStage0Goal{11.87822f, 0.300065f, 11.31f};
const Vec3 kBanditFight{-38.97f, 0.17f, -320.87f};

}  // namespace

PlayerBot::PlayerBot(uint64_t seed) : mSeed(seed) {}

float PlayerBot::Now() const { return cc::Time::time; }

void PlayerBot::Say(const std::string& line) const {
  std::fprintf(stderr, "autoplay: t=%.1f s %s\n", double(cc::Time::time), line.c_str());
}

void PlayerBot::SetGoal(const std::string& goal) {
  if (goal == mGoal) return;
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
    Say("screen: " + mScene);
  }
  if (mScene == Catalogue::Scenes::Map0) InCity(world);
  else OnMenus(world);
}

void PlayerBot::ReleaseControls(cc::World& world) {
  mHands.ReleaseAll();
  mRoute.Clear();
  mDriving.Release(world, mHands);
}

std::string PlayerBot::Summary() const {
  char line[320];
  std::snprintf(line, sizeof line,
                "frames %lld, game time %.1f s, stage %d, deaths %d, money %d, peak objects %zu, at (%.1f, %.1f, %.1f)%s",
                static_cast<long long>(mFrames), double(cc::Time::time), std::max(mStage, 0), mDeaths, mMoney,
                mPeakObjects, double(mLastPosition.x), double(mLastPosition.y), double(mLastPosition.z),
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

void PlayerBot::ReadMessages(cc::World& world) {
  const auto& table = Perevod::_T;
  world.ForEachObject([&](cc::SceneObject& o) {
    if (!o.ActiveInHierarchy() || o.IsDestroyPending()) return;
    const cc::ui::Text* text = o.GetComponent<cc::ui::Text>();
    if (!text || text->text.empty()) return;
    for (int stage = 5; stage > mStage; --stage) {
      const int index = kBriefings[stage];
      if (index < int(table.size()) && text->text == table[size_t(index)]) {
        mStage = stage;
        Say("reads the phone: stage " + std::to_string(stage) + " (money " + std::to_string(mMoney) + ")");
        break;
      }
    }
  });
}

void PlayerBot::InCity(cc::World& world) {
  if (cc::SceneObject* player = BotEyes::Player(world)) mLastPosition = player->GetTransform().Position();
  if (const int money = BotEyes::HudNumber(world, "Money"); money >= 0) mMoney = money;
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
  PlayStage(world);
}

bool PlayerBot::PoliceNear(cc::World& world, const Vec3& at, float range) const {
  for (People* p : world.FindObjectsOfType<People>())
    if (p->_TypePeople == TypePeople::Police && !p->_Death && Flat(p->GetTransform().Position(), at) < range) return true;
  return false;
}

std::string PlayerBot::DeathCause(cc::World& world) const {
  // What a person would have seen last: the antagonist next to them, or people shooting.
  for (Drovna* d : world.FindObjectsOfType<Drovna>())
    if (Flat(d->GetTransform().Position(), mLastPosition) < 6.0f) return "caught by the antagonist";
  for (People* p : world.FindObjectsOfType<People>())
    if (p->_ShootingForMe.Get() && Flat(p->GetTransform().Position(), mLastPosition) < 45.0f)
      return p->_TypePeople == TypePeople::Police ? "shot by the police" : "shot";
  if (Now() - mThrownAt < 8.0f) return "in the blast";
  return "life points used up";
}

void PlayerBot::PlayStage(cc::World& world) {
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
  const Vec3 p = player->GetTransform().Position();
  // A gun lying near the spawn is worth taking along.
  if (BotEyes::Carried(kAK12) + BotEyes::Carried(kMP5) == 0) {
    for (Items* item : world.FindObjectsOfType<Items>()) {
      if ((item->_ID == kAK12 || item->_ID == kMP5) && Flat(item->GetTransform().Position(), p) < 40.0f &&
          !item->Object().IsDestroyPending()) {
        SetGoal("pick up the gun lying near the spawn");
        TapObject(world, item->Object());
        return;
      }
    }
  }
  SetGoal("walk to the marker the arrow shows");
  if (WalkTo(world, kStage0Goal, 0.8f)) StopWalking(world);
}

void PlayerBot::EarnMoney(cc::World& world) {
  cc::SceneObject* player = BotEyes::Player(world);
  cc::SceneObject* delivery = BotEyes::Place(world, "DeliveryPoint");
  if (!player) return;
  const Vec3 p = player->GetTransform().Position();
  if (mMoney >= 1000) {
    SetGoal("wait for the phone: the money is there");
    StopWalking(world);
    return;
  }
  if (Car* car = BotEyes::DrivenCar(world)) {
    StopWalking(world);
    if (car->_Name == Catalogue::Cars::Car43 && delivery) {
      SetGoal("drive the black sports car to the delivery point");
      mDriving.DriveTo(world, mHands, car->Object(), delivery->GetTransform().Position(), 1.0f);
    } else if (Car* wanted = BotEyes::NearestCar(world, p, [](const Car& c) {
                 return c._Name == Catalogue::Cars::Car43 && !c._Lock && !c._PlayerControll;
               });
               wanted && Flat(wanted->GetTransform().Position(), p) > 20.0f) {
      SetGoal("drive a borrowed car to the black sports car");
      if (mDriving.DriveTo(world, mHands, car->Object(), wanted->GetTransform().Position(), 12.0f)) LeaveCar(world);
    } else {
      mDriving.Release(world, mHands);
      LeaveCar(world);
    }
    return;
  }
  mDriving.Release(world, mHands);
  // Money lying about close by is quick to pick up.
  for (MoneyObject* money : world.FindObjectsOfType<MoneyObject>()) {
    if (!money->Object().IsDestroyPending() && Flat(money->GetTransform().Position(), p) < 20.0f) {
      SetGoal("pick up the money lying there");
      TapObject(world, money->Object());
      return;
    }
  }
  Car* target = BotEyes::NearestCar(world, p, [](const Car& c) {
    return c._Name == Catalogue::Cars::Car43 && !c._Lock && !c._PlayerControll;
  });
  if (!target) {
    SetGoal("walk to the delivery point");
    if (delivery) WalkTo(world, delivery->GetTransform().Position(), 1.0f);
    return;
  }
  const float far = Flat(target->GetTransform().Position(), p);
  if (far > 70.0f) {
    // A long way on foot: take an open car standing close by and drive there.
    if (Car* ride = BotEyes::NearestCar(world, p, [](const Car& c) { return !c._Lock && !c._PlayerControll; });
        ride && ride != target && Flat(ride->GetTransform().Position(), p) < 25.0f) {
      SetGoal("borrow the open car close by");
      EnterCar(world, *ride);
      return;
    }
  }
  SetGoal("get into the black sports car");
  EnterCar(world, *target);
}

void PlayerBot::Shopping(cc::World& world) {
  // Two grenades (the gate, and one more in case the gate stands again after a restart) and some
  // food for the fight, keeping a little money back.
  if (BotEyes::Carried(kF1) < 2) {
    SetGoal("buy F1 grenades in the weapon shop");
    BuyItem(world, "F1");
  } else if (BotEyes::Carried(kHamburger) < 3 && mMoney >= 120) {
    SetGoal("buy hamburgers for later");
    BuyItem(world, "Hamburger");
  } else {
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
  const Vec3 p = player->GetTransform().Position();
  ShopItem* counter = nullptr;
  for (ShopItem* s : world.FindObjectsOfType<ShopItem>())
    if (s->_NamePrefab == prefab) counter = s;
  if (!counter) return;
  // What was just bought lies at the counter's spawn point: pick it up.
  cc::SceneObject* spawn = counter->_PointSpawnItem.Get();
  const Vec3 spawnAt = spawn ? spawn->GetTransform().Position() : counter->GetTransform().Position();
  for (Items* item : world.FindObjectsOfType<Items>()) {
    if (!item->Object().IsDestroyPending() && Flat(item->GetTransform().Position(), spawnAt) < 2.5f) {
      TapObject(world, item->Object());
      return;
    }
  }
  if (mMoney < counter->_Price) {
    SetGoal("not enough money for " + prefab);
    StopWalking(world);
    return;
  }
  (void)p;
  TapObject(world, counter->Object(), 1.4f);
}

void PlayerBot::OpenGateAndTakeAmbulance(cc::World& world) {
  cc::SceneObject* player = BotEyes::Player(world);
  if (!player) return;
  const Vec3 p = player->GetTransform().Position();
  Car* ambulance = BotEyes::NearestCar(world, p, [](const Car& c) { return c._Name == Catalogue::Cars::Car71; });
  if (Car* car = BotEyes::DrivenCar(world)) {
    if (car == ambulance) {
      SetGoal("sit in the ambulance until the phone rings");
      mDriving.Release(world, mHands);
      return;
    }
    mDriving.Release(world, mHands);
    LeaveCar(world);
    return;
  }
  cc::SceneObject* gate = BotEyes::Place(world, "HospitalGate");
  if (gate && gate->ActiveInHierarchy() && ambulance) {
    if (BotEyes::Carried(kF1) < 1 && BotEyes::InHand(world) != kF1) {
      SetGoal("buy a grenade for the hospital gate");
      BuyItem(world, "F1");
      return;
    }
    // Stand well back from the gate on the street side and lob the grenade over the bars' top.
    const Vec3 g = gate->GetTransform().Position();
    Vec3 away = g - ambulance->GetTransform().Position();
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
    // A throw counts as shooting: police close by would take the player on. Let them walk off
    // first, for a while.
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
        Say("throws the grenade at the gate");
      }
    }
    return;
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
  EnterCar(world, *ambulance);
}

bool PlayerBot::ArmAndFeed(cc::World& world) {
  const int lives = BotEyes::HudNumber(world, "Heart");
  for (int food : {kHamburger, kBananas}) {
    if (lives >= 0 && lives < 140 && BotEyes::Carried(food) > 0) {
      SetGoal("eat before the fight");
      TakeIntoHand(world, food);
      return false;
    }
  }
  const int gun = BotEyes::Carried(kAK12) > 0 ? kAK12 : BotEyes::Carried(kMP5) > 0 ? kMP5 : -1;
  if (gun < 0) return true;
  if (BotEyes::InHand(world) == kAK12 || BotEyes::InHand(world) == kMP5) return true;
  SetGoal("take the gun into the hand");
  TakeIntoHand(world, gun);
  return false;
}

void PlayerBot::BanditFight(cc::World& world) {
  cc::SceneObject* player = BotEyes::Player(world);
  if (!player) return;
  const Vec3 p = player->GetTransform().Position();
  if (People* bandit = BotEyes::NearestGangster(world, p, 70.0f)) {
    if (BotEyes::DrivenCar(world)) {
      mDriving.Release(world, mHands);
      LeaveCar(world);
      return;
    }
    SetGoal("shoot the bandits");
    if (!ArmAndFeed(world)) return;
    const Vec3 aim = bandit->GetTransform().Position() + Vec3(0.0f, 1.2f, 0.0f);
    const float distance = cc::Distance(aim, p);
    if (distance > 34.0f) {
      WalkTo(world, bandit->GetTransform().Position(), 30.0f);
      return;
    }
    mHands.Move(world, Vec2(0.0f));
    if (LookAt(world, aim, 1.5f)) Fire(world);
    return;
  }
  cc::SceneObject* block = BotEyes::Place(world, "PoliceBlock");
  cc::SceneObject* fight = BotEyes::Place(world, "BanditFight");
  const Vec3 goal = fight ? fight->GetTransform().Position() : kBanditFight;
  Car* driven = BotEyes::DrivenCar(world);
  const bool beforeBlock = block && p.z > block->GetTransform().Position().z + 2.0f;
  if (beforeBlock && !(driven && driven->_Name == Catalogue::Cars::Car71)) {
    // Only the ambulance gets through the police block.
    OpenGateAndTakeAmbulance(world);
    return;
  }
  if (driven) {
    if (Flat(driven->GetTransform().Position(), goal) > 16.0f) {
      SetGoal("drive the ambulance through the police block to the bandits' yard");
      mDriving.DriveTo(world, mHands, driven->Object(), goal, 14.0f);
    } else {
      mDriving.Release(world, mHands);
      LeaveCar(world);
    }
    return;
  }
  if (!ArmAndFeed(world)) return;
  SetGoal("walk into the bandits' yard");
  WalkTo(world, goal, 0.8f);
}

[[maybe_unused]] static const bool kRegistered =
    cc::RegisterAutoplay([](uint64_t seed) { return std::make_unique<PlayerBot>(seed); });
