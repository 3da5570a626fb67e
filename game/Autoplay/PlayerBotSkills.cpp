// The bot's skills: walking a route, turning the view, tapping things in the world, getting into
// and out of cars, and using the backpack and the fire button. Every one of them acts only through
// BotHands.
#include <cmath>
#include <cstdio>

#include "Autoplay/BotEyes.h"
#include "Autoplay/BotMath.h"
#include "Autoplay/PlayerBot.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/navigation/NavAreas.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "Scripts/Bots/Car.h"
#include "Scripts/FPSController/HandCarDoor.h"

using cc::Vec2;
using cc::Vec3;
using BotMath::YawOf;
using BotMath::WrapDegrees;
using BotMath::Flat;

namespace {

// A car seen moving close in front of a walker: wait for it to pass.
bool TrafficAhead(const BotSight& sight, const Vec3& position, const Vec3& direction) {
  bool ahead = false;
  sight.ForEach(BotSight::Kind::Car, [&](const BotSight::Thing& car) {
    // Only a car on the move: one standing still is walked round like anything else.
    if (!car.inView || glm::length(car.velocity) < 1.0f) return;
    const Vec3 to = car.position - position;
    const float along = glm::dot(Vec3(to.x, 0.0f, to.z), direction);
    const float across = glm::length(Vec2(to.x, to.z) - Vec2(direction.x, direction.z) * along);
    if (along > 0.0f && along < 7.0f && across < 3.0f) ahead = true;
  });
  return ahead;
}

// A person's view turns at most this fast, speeding up and slowing down smoothly.
constexpr float kMaxTurnRate = 360.0f;      // degrees per second
constexpr float kTurnAcceleration = 1800.0f;  // degrees per second per second

}  // namespace

void PlayerBot::StopWalking(cc::World& world) {
  mHands.Move(world, Vec2(0.0f));
  mHands.Look(Vec2(0.0f));
  mLookRate = Vec2(0.0f);
  mStuck.Reset();
}

void PlayerBot::TurnTowards(cc::World& world, const Vec3& direction) {
  cc::SceneObject* player = BotEyes::Player(world);
  if (!player) return;
  Vec3 target = player->GetTransform().Position() + direction * 20.0f;
  cc::Camera* camera = cc::Camera::Main(world);
  target.y = camera ? camera->GetTransform().Position().y : target.y;
  LookAt(world, target, 360.0f);
}

bool PlayerBot::LookAt(cc::World& world, const Vec3& point, float tolerance) {
  cc::SceneObject* player = BotEyes::Player(world);
  cc::Camera* camera = cc::Camera::Main(world);
  if (!player || !camera) return false;
  const float yaw = YawOf(player->GetTransform().Forward());
  // Learn how far one pixel of drag turns the view: the look code's scale and the sensitivity
  // belong to the game, not to the bot. The view follows a drag with a short lag, so one frame's
  // turn is not that frame's drag (the more so the shorter the frame): compare the two summed over
  // about half a second instead, which the lag hardly changes.
  const float turned = WrapDegrees(yaw - mLastYaw);
  const float dt0 = std::max(cc::Time::deltaTime, 1e-4f);
  const float keep = std::exp(-dt0 / 0.5f);
  mTurnedSum = mTurnedSum * keep + turned;
  mDraggedSum = mDraggedSum * keep + mLastDragX;
  if (std::fabs(mDraggedSum) > 20.0f && std::fabs(mTurnedSum) > 0.5f && mTurnedSum * mDraggedSum > 0.0f)
    mDegreesPerPixel = glm::clamp(mTurnedSum / mDraggedSum, 0.01f, 5.0f);
  const Vec3 eye = camera->GetTransform().Position();
  const Vec3 to = point - eye;
  const float yawError = WrapDegrees(YawOf(to) - yaw);
  const Vec3 forward = camera->GetTransform().Forward();
  const float pitch = glm::degrees(std::asin(glm::clamp(forward.y, -1.0f, 1.0f)));
  const float wantedPitch = glm::degrees(std::atan2(to.y, glm::length(Vec2(to.x, to.z))));
  const float pitchError = wantedPitch - pitch;
  // The turn rate this frame: towards what closes the gap in about a sixth of a second, never
  // faster than a person turns, and changing no faster than a person's hand.
  const float dt = std::max(cc::Time::deltaTime, 1e-4f);
  auto rate = [&](float error, float current) {
    float wanted = glm::clamp(error * 6.0f, -kMaxTurnRate, kMaxTurnRate);
    // Room to slow down: v^2 = 2 a d.
    const float brake = std::sqrt(2.0f * kTurnAcceleration * std::fabs(error));
    wanted = glm::clamp(wanted, -brake, brake);
    const float step = kTurnAcceleration * dt;
    return glm::clamp(wanted, current - step, current + step);
  };
  mLookRate = Vec2(rate(yawError, mLookRate.x), rate(pitchError, mLookRate.y));
  Vec2 drag = mLookRate * dt / mDegreesPerPixel;
  if (std::fabs(yawError) < 0.4f && std::fabs(mLookRate.x) < 20.0f) {
    drag.x = 0.0f;
    mLookRate.x = 0.0f;
  }
  if (std::fabs(pitchError) < 0.4f && std::fabs(mLookRate.y) < 20.0f) {
    drag.y = 0.0f;
    mLookRate.y = 0.0f;
  }
  mHands.Look(drag);
  mLastYaw = yaw;
  mLastDragX = drag.x;
  return std::fabs(yawError) <= tolerance && std::fabs(pitchError) <= tolerance;
}

bool PlayerBot::WalkTo(cc::World& world, const Vec3& target, float reach) {
  cc::SceneObject* player = BotEyes::Player(world);
  if (!player) return false;
  const Vec3 position = player->GetTransform().Position();
  // Carried off by a teleport (the shop's door pads): the old route leads back onto the pad.
  if (Flat(position, mLastWalkPosition) > 3.0f) {
    mRoute.Clear();
    mTeleportedAt = Now();
  }
  mLastWalkPosition = position;
  if (Flat(mStuckTarget, target) > 0.5f) {
    mStuckTarget = target;
    mStuckCount = 0;
  }
  if (Flat(position, target) <= reach) return true;
  // The backpack window covers the stick: close it first.
  if (CloseBackPack(world)) return false;
  // Something stands on the very spot: close enough is good enough after a few tries.
  if (mStuckCount >= 4 && Flat(position, target) <= std::max(reach, 2.5f)) return true;
  if (mRoute.Empty() || Flat(mRoute.Goal(), target) > 0.5f) {
    if (!mRoute.Plan(world, position, target, cc::NavAreas::AllAreas)) mRoute.Clear();  // head straight for it
  }
  const Vec3 next = mRoute.Empty() ? target : mRoute.Next(position, 1.0f);
  Vec3 direction = next - position;
  direction.y = 0.0f;
  if (glm::length(direction) < 0.01f) direction = Vec3(target.x - position.x, 0.0f, target.z - position.z);
  if (glm::length(direction) < 0.01f) return true;
  direction = glm::normalize(direction);
  if (mTrace && int(Now()) != int(Now() - cc::Time::deltaTime)) {
    char line[160];
    std::snprintf(line, sizeof line, "walks at (%.1f, %.1f) to (%.1f, %.1f) by (%.1f, %.1f)", double(position.x), double(position.z),
                  double(target.x), double(target.z), double(next.x), double(next.z));
    Say(line);
  }

  Vec2 stick(0.0f);
  if (Now() < mBackOffUntil) {
    stick = mBackOffStick;
  } else if (Now() > mIgnoreTrafficUntil && TrafficAhead(mSight, position, direction)) {
    // Waiting for a car to pass, but not for ever (one that only crawls is walked round).
    if (mTrafficWaitSince < 0.0f) mTrafficWaitSince = Now();
    if (Now() - mTrafficWaitSince > 4.0f) {
      mIgnoreTrafficUntil = Now() + 3.0f;
      mTrafficWaitSince = -1.0f;
    }
    mStuck.Reset();
    mHands.Move(world, Vec2(0.0f));
    TurnTowards(world, direction);
    return false;
  } else {
    mTrafficWaitSince = -1.0f;
    // The stick is relative to the view: forward along it, sideways across it.
    const Vec3 forward = player->GetTransform().Forward();
    const Vec3 flatForward = glm::normalize(Vec3(forward.x, 0.0f, forward.z) + Vec3(1e-6f, 0.0f, 0.0f));
    const Vec3 right(flatForward.z, 0.0f, -flatForward.x);
    stick = Vec2(glm::dot(direction, right), glm::dot(direction, flatForward));
    TurnTowards(world, direction);
  }
  mHands.Move(world, stick);
  if (mStuck.Update(position, true, cc::Time::deltaTime)) {
    // Back off to one side for a moment, then plan again from where it ends up.
    const float side = ((mFrames / 97) + int64_t(mSeed)) % 2 == 0 ? 1.0f : -1.0f;
    mBackOffStick = Vec2(side * 0.8f, -0.6f);
    mBackOffUntil = Now() + 0.8f;
    mRoute.Clear();
    ++mStuckCount;
    char where[96];
    std::snprintf(where, sizeof where, " at (%.1f, %.1f) on the way to (%.1f, %.1f)", double(position.x), double(position.z),
                  double(target.x), double(target.z));
    Say(std::string("stuck: backs off and plans again") + where);
  }
  return false;
}

bool PlayerBot::TapObject(cc::World& world, cc::SceneObject& object, float reach) {
  cc::SceneObject* player = BotEyes::Player(world);
  if (!player) return false;
  const Vec3 at = object.GetTransform().Position();
  // The tap counts from within 3 m: come close first.
  if (!WalkTo(world, at, reach)) return false;
  mHands.Move(world, Vec2(0.0f));
  mStuck.Reset();
  if (!LookAt(world, at, 6.0f) || Now() < mNextWorldTap || mHands.Busy()) return false;
  if (!mHands.TapWorld(world, at)) return false;
  mNextWorldTap = Now() + 0.6f;
  return true;
}

bool PlayerBot::EnterCar(cc::World& world, Car& car, const Vec3& seenAt) {
  if (BotEyes::DrivenCar(world) == &car) return true;
  if (BotEyes::DrivenCar(world)) {
    LeaveCar(world);
    return false;
  }
  cc::SceneObject* player = BotEyes::Player(world);
  if (!player) return false;
  // A tap of long ago (it got in and out since, or went off to other things) is no answer.
  if (mDoorCar == car.Object().Id().Packed() && Now() - mDoorTappedAt >= 3.0f) mDoorCar = 0;
  // The door was tapped and did not open: that car is locked.
  if (mDoorCar == car.Object().Id().Packed() && Now() - mDoorTappedAt > 1.5f && Now() - mDoorTappedAt < 3.0f) {
    mSight.Refuse(car.Object().Id());
    mDoorCar = 0;
    Say("the door of " + car._Name + " does not open");
    return false;
  }
  // The door icon is up by this car: tap it.
  if (cc::SceneObject* icon = BotEyes::Shown(world, "HandCarDoor")) {
    const HandCarDoor* door = icon->GetComponent<HandCarDoor>();
    if (door && door->_Car.Get() == &car) {
      StopWalking(world);
      if (mDoorCar != car.Object().Id().Packed() && PressButton(world, "HandCarDoor")) {
        mDoorCar = car.Object().Id().Packed();
        mDoorTappedAt = Now();
        Say("taps the door of " + car._Name);
      }
      return false;
    }
  }
  // Walk up to the driver's side (the side nearer the player) of where it was seen.
  const Vec3 right = car.GetTransform().Right();
  const Vec3 p = player->GetTransform().Position();
  const float side = glm::dot(p - seenAt, right) >= 0.0f ? 1.0f : -1.0f;
  const uint64_t id = car.Object().Id().Packed();
  if (mDoorWaitCar == id && Now() < mDoorStepUntil) {
    // Stepping back from the door, facing the car, to come up to it again.
    mHands.Move(world, Vec2(0.0f, -1.0f));
    LookAt(world, seenAt + Vec3(0.0f, 0.7f, 0.0f), 5.0f);
    return false;
  }
  if (!WalkTo(world, seenAt + right * (side * 1.9f), 0.4f)) {
    if (mDoorWaitCar == id && Now() - mDoorWaitSince > 20.0f) mDoorWaitCar = 0;
    return false;
  }
  // At the door and no icon for it: look at the car (a car that is gone is then seen gone), and
  // after a moment step back and come up again, as the icon comes when the hand reaches the car.
  mHands.Move(world, Vec2(0.0f));
  LookAt(world, seenAt + Vec3(0.0f, 0.7f, 0.0f), 5.0f);
  if (mDoorWaitCar != id) {
    mDoorWaitCar = id;
    mDoorWaitSince = Now();
    mDoorTries = 0;
  } else if (Now() - mDoorWaitSince > 2.5f) {
    if (++mDoorTries > 4) {
      // It never offers its door: as good as locked.
      mSight.Refuse(car.Object().Id());
      Say("the door of " + car._Name + " is never offered");
      mDoorWaitCar = 0;
      return false;
    }
    mDoorStepUntil = Now() + 1.0f;
    mDoorWaitSince = Now() + 1.0f;
  }
  return false;
}

cc::SceneObject* PlayerBot::SearcherOnFoot(cc::World& world) {
  cc::SceneObject* player = BotEyes::Player(world);
  if (!player || !cc::Camera::Main(world)) return nullptr;
  if (BotEyes::DrivenCar(world)) {
    LeaveCar(world);
    return nullptr;
  }
  return player;
}

void PlayerBot::Explore(cc::World& world, const std::string& why, const Vec3* around) {
  cc::SceneObject* player = SearcherOnFoot(world);
  if (!player) return;
  cc::Camera* camera = cc::Camera::Main(world);
  mSearchedThisFrame = true;
  SetGoal(why);
  const Vec3 p = player->GetTransform().Position();
  // Looking round where it arrived: one slow turn.
  if (Now() < mLookAroundUntil) {
    mHands.Move(world, Vec2(0.0f));
    mLookAroundYaw += 240.0f * cc::Time::deltaTime;
    const float a = glm::radians(mLookAroundYaw);
    TurnTowards(world, Vec3(std::sin(a), 0.0f, std::cos(a)));
    return;
  }
  const bool arrived = mExploring && Flat(p, mExploreTarget) < 2.5f;
  const bool tooLong = mExploring && Now() - mExploreSince > 30.0f;
  if (arrived) {
    mLookAroundUntil = Now() + 1.6f;
    mLookAroundYaw = YawOf(player->GetTransform().Forward());
    mExploring = false;
    return;
  }
  if (!mExploring || tooLong || mStuckCount >= 3) {
    // Along the streets it can see: the eight ways round, scored by how far the view is open
    // (a street), whether that block is new, and not going straight back.
    const Vec3 eye = camera->GetTransform().Position();
    float best = -1e9f;
    Vec3 bestTarget = p;
    const uint64_t salt = mSeed * 2654435761u + uint64_t(mFrames / 30);
    for (int k = 0; k < 8; ++k) {
      const float a = glm::radians(45.0f * float(k));
      const Vec3 d(std::sin(a), 0.0f, std::cos(a));
      cc::RaycastHit hit;
      const float open = cc::Physics::Raycast(eye, d, 60.0f, hit) ? hit.distance : 60.0f;
      if (open < 12.0f) continue;
      const Vec3 to = p + d * (open - 4.0f);
      auto fresh = [&](const Vec3& at) {
        return !mVisited.count({int(std::floor(at.x / 30.0f)), int(std::floor(at.z / 30.0f))});
      };
      // New blocks along the way count too, not only where the walk ends.
      float newBlocks = fresh(to) ? 2.0f : 0.0f;
      for (float along = 15.0f; along < open - 4.0f; along += 15.0f) newBlocks += fresh(p + d * along) ? 1.0f : 0.0f;
      float score = open + 22.0f * newBlocks + float((salt >> (k * 3)) % 8);
      if (glm::length(mExploreHeading) > 0.5f && glm::dot(d, mExploreHeading) < -0.5f) score -= 40.0f;
      if (around) {
        // Where the story points: towards it from afar, and round about it once there.
        const Vec3 toward = *around - p;
        if (glm::length(Vec2(toward.x, toward.z)) > 60.0f)
          score += 90.0f * glm::dot(d, glm::normalize(Vec3(toward.x, 0.0f, toward.z)));
        if (Flat(to, *around) > 150.0f) score -= 100.0f;
      }
      if (score > best) {
        best = score;
        bestTarget = to;
        mExploreHeading = d;
      }
    }
    if (best < -1e8f) {
      // Walled in: turn round and try again.
      mLookAroundUntil = Now() + 1.0f;
      mLookAroundYaw = YawOf(player->GetTransform().Forward());
      return;
    }
    mExploreTarget = bestTarget;
    mExploreSince = Now();
    mExploring = true;
    mStuckCount = 0;
    if (mTrace) {
      char line[96];
      std::snprintf(line, sizeof line, "explores towards (%.0f, %.0f)", double(bestTarget.x), double(bestTarget.z));
      Say(line);
    }
  }
  WalkTo(world, mExploreTarget, 2.0f);
}

void PlayerBot::LookOverStreets(cc::World& world) {
  cc::Camera* camera = cc::Camera::Main(world);
  if (!camera) return;
  const Vec3 eye = camera->GetTransform().Position();
  if (Now() - mStreetsReadAt >= 0.5f || Now() < mStreetsReadAt) {
    mStreetsReadAt = Now();
    for (const cc::Vec4& street : BotEyes::RadarStreets(world, eye))
      mSearch.MarkStreet(street, eye, BotEyes::RadarRange());
  }
  if (Now() - mLinesCastAt < 0.15f && Now() >= mLinesCastAt) return;
  mLinesCastAt = Now();
  // The streets in plain view: a street cell whose middle, at a parked car's height, is on screen
  // within sight and not hidden counts as looked at (where a car standing there would be seen).
  // One not looked at for three seconds is looked at again.
  cc::SceneObject* player = BotEyes::Player(world);
  const float ground = player ? player->GetTransform().Position().y : eye.y - 1.6f;
  const cc::Vec2 screen = cc::ui::UISystem::ScreenSizeOf(world);
  constexpr float kReach = 88.0f;
  for (const Vec3& cell : mSearch.StreetsNear(eye, kReach, Now() - 3.0f)) {
    const Vec3 point(cell.x, ground + 0.7f, cell.z);
    const Vec3 s = camera->WorldToScreenPoint(point);
    if (s.z <= 0.0f || s.x < 0.0f || s.y < 0.0f || s.x > screen.x || s.y > screen.y) continue;
    const Vec3 ray = point - eye;
    const float length = glm::length(ray);
    cc::RaycastHit hit;
    if (length < 1.0f || !cc::Physics::Raycast(eye, ray, length, hit) || hit.distance > length - 1.5f)
      mSearch.MarkLooked(cell, Now());
  }
}

void PlayerBot::SearchStreets(cc::World& world, const std::string& why, const Vec3& centre, float radius, float since) {
  cc::SceneObject* player = SearcherOnFoot(world);
  if (!player) return;
  cc::Camera* camera = cc::Camera::Main(world);
  const Vec3 p = player->GetTransform().Position();
  // Not past the antagonist: the streets round where it was seen last are left for later.
  mSight.ForEach(BotSight::Kind::Person, [&](const BotSight::Thing& t) {
    if (t.detail == BotSight::kAntagonist && Now() - t.lastSeen < 5.0f)
      mSearch.SkipAround(t.position, 45.0f, Now() + 20.0f);
  });
  Vec3 target;
  if (!mSearch.Next(p, centre, radius, since, Now(), target)) {
    // No street known round there yet (the radar shows those close by).
    Explore(world, why, &centre);
    return;
  }
  mSearchedThisFrame = true;
  mExploring = false;
  SetGoal(why);
  const Vec3 eye = camera->GetTransform().Position();
  const Vec3 look(target.x, eye.y - 0.5f, target.z);
  if (Flat(target, mSearchTarget) > 0.1f) {
    mSearchTarget = target;
    mSearchTargetSince = Now();
    // In the open and within sight: a glance down that way is enough.
    const Vec3 to = look - eye;
    cc::RaycastHit hit;
    const bool open = glm::length(to) < 75.0f && !cc::Physics::Raycast(eye, to, glm::length(to), hit);
    mGlanceUntil = open ? Now() + 1.0f : -100.0f;
    if (mTrace) {
      char line[128];
      std::snprintf(line, sizeof line, "searches: %s (%.0f, %.0f), %d streets unlooked round the centre",
                    open ? "glances at" : "walks to look at", double(target.x), double(target.z),
                    mSearch.Unlooked(centre, radius, since));
      Say(line);
    }
  }
  if (Now() < mGlanceUntil) {
    mHands.Move(world, Vec2(0.0f));
    mStuck.Reset();
    LookAt(world, look, 3.0f);
    return;
  }
  // Not reached in good time, or stuck on the way: another street first, this one later.
  if (mStuckCount >= 4 || Now() - mSearchTargetSince > 60.0f) {
    mSearch.Skip(target, Now() + 90.0f);
    mSearchTarget = Vec3(1e9f);
    return;
  }
  // Standing on it looks at it; one that somehow stays unlooked is left for a while.
  if (WalkTo(world, target, 3.0f)) {
    mSearch.Skip(target, Now() + 30.0f);
    mSearchTarget = Vec3(1e9f);
  }
}

bool PlayerBot::LeaveCar(cc::World& world) {
  mDriving.Release(world, mHands);
  if (!BotEyes::DrivenCar(world)) return true;
  if (PressButton(world, "HandCarDoor")) {
    Say("gets out of the car");
  }
  return false;
}

bool PlayerBot::CloseBackPack(cc::World& world) {
  if (!BotEyes::Shown(world, "BackPack")) return false;
  PressButton(world, "ButtonClose", 0.5f);
  return true;
}

bool PlayerBot::TakeIntoHand(cc::World& world, const std::string& icon) {
  if (mTrace && int(Now()) != int(Now() - cc::Time::deltaTime))
    Say("wants " + icon + " in the hand, holds '" + BotEyes::InHand(world) + "', backpack " +
        (BotEyes::Shown(world, "BackPack") ? "open" : "closed") + ", rows " + std::to_string(BotEyes::BagRows(world).size()));
  if (BotEyes::InHand(world) == icon) {
    CloseBackPack(world);
    return true;
  }
  if (Now() < mNextTap || mHands.Busy()) return false;
  if (BotEyes::Shown(world, "BackPack")) {
    // The row showing that item's icon.
    const auto rows = BotEyes::BagRows(world);
    if (auto it = rows.find(icon); it != rows.end()) {
      mHands.Tap(it->second.rect.Center());
      mNextTap = Now() + 0.6f;
      BagChanged();
      return false;
    }
    CloseBackPack(world);
    return false;
  }
  PressButton(world, "BackPackIco", 0.6f);
  return false;
}

bool PlayerBot::PressButton(cc::World& world, const std::string& name, float pause) {
  if (Now() < mNextTap || mHands.Busy() || !mHands.TapButton(world, name)) return false;
  mNextTap = Now() + pause;
  return true;
}

bool PlayerBot::Fire(cc::World& world) {
  if (Now() < mNextFire || mHands.Busy()) return false;
  if (!mHands.TapButton(world, "ShootIco")) return false;
  mNextFire = Now() + 0.35f;
  return true;
}
