#include "Autoplay/BotDriving.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Autoplay/BotHands.h"
#include "Autoplay/BotMath.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/navigation/NavAreas.h"
#include "engine/navigation/NavigationSystem.h"

using cc::Vec2;
using cc::Vec3;
using BotMath::YawOf;
using BotMath::WrapDegrees;
using BotMath::Flat;

void BotDriving::Press(cc::World& world, BotHands& hands, bool up, bool down, bool left, bool right) {
  hands.HoldButton(world, "ButtonUp", up);
  hands.HoldButton(world, "ButtonDown", down);
  hands.HoldButton(world, "ButtonLeft", left);
  hands.HoldButton(world, "ButtonRight", right);
}

void BotDriving::Release(cc::World& world, BotHands& hands) {
  Press(world, hands, false, false, false, false);
  mRoute.Clear();
  mStuck.Reset();
  mHasLast = false;
}

bool BotDriving::Blocked(cc::World& world, const cc::SceneObject& car, float distance) const {
  const Vec3 position = car.GetTransform().Position();
  const Vec3 forward = car.GetTransform().Forward();
  const Vec3 ahead = mSpeed >= 0.0f ? forward : -forward;
  bool blocked = false;
  for (const char* tag : {"Car", "Bots"}) {
    for (cc::SceneObject* o : world.FindByTag(tag)) {
      if (o == &car || o->GetTransform().IsChildOf(car.GetTransform())) continue;
      const Vec3 to = o->GetTransform().Position() - position;
      const float along = glm::dot(Vec3(to.x, 0.0f, to.z), Vec3(ahead.x, 0.0f, ahead.z));
      const float across = glm::length(Vec2(to.x, to.z) - Vec2(ahead.x, ahead.z) * along);
      if (along > 2.0f && along < distance && across < 2.2f) blocked = true;
    }
  }
  return blocked;
}

bool BotDriving::DriveTo(cc::World& world, BotHands& hands, cc::SceneObject& car, const Vec3& target, float reach) {
  const float dt = std::max(cc::Time::deltaTime, 1e-4f);
  const Vec3 position = car.GetTransform().Position();
  const Vec3 forward = car.GetTransform().Forward();
  if (mHasLast) mSpeed = glm::dot(position - mLastPosition, forward) / dt;
  mLastPosition = position;
  mHasLast = true;

  const float left = Flat(position, target);
  if (left <= reach) {
    // Arrived: brake to a stop.
    const bool moving = std::fabs(mSpeed) > 0.3f;
    Press(world, hands, moving && mSpeed < 0.0f, moving && mSpeed > 0.0f, false, false);
    return !moving;
  }
  if (mRoute.Empty() || Flat(mLegGoal, target) > 1.0f) {
    // Off the road (a yard, a forecourt): first the way out to the nearest road on any area, then
    // the road itself.
    const cc::NavigationSystem& nav = world.GetSystem<cc::NavigationSystem>();
    const int road = 1 << cc::NavAreas::Road;
    cc::NavMeshHit onRoad, nearestRoad;
    const bool onTheRoad = nav.SamplePosition(position, 2.0f, road, onRoad) && Flat(onRoad.position, position) < 1.5f;
    if (!onTheRoad && left > 25.0f && nav.SamplePosition(position, 40.0f, road, nearestRoad)) {
      mLegGoal = target;
      mOffRoad = !mRoute.Plan(world, position, nearestRoad.position, cc::NavAreas::AllAreas);
      mToRoad = !mOffRoad;
    } else {
      mLegGoal = target;
      mToRoad = false;
      mOffRoad = !mRoute.Plan(world, position, target, road);
    }
    if (mOffRoad) mRoute.Clear();
  }
  // The way out reached the road: plan the road from here.
  if (mToRoad && Flat(position, mRoute.Goal()) < 3.0f) {
    mToRoad = false;
    mOffRoad = !mRoute.Plan(world, position, target, 1 << cc::NavAreas::Road);
    if (mOffRoad) mRoute.Clear();
  }
  const Vec3 next = mOffRoad || mRoute.Empty() ? target : mRoute.Next(position, 5.0f);

  if (cc::Time::time < mReverseUntil) {
    Press(world, hands, false, true, mReverseLeft, !mReverseLeft);
    return false;
  }
  const float error = WrapDegrees(YawOf(next - position) - YawOf(forward));
  // CC_AUTOPLAY_TRACE=1 prints the driving once a second, for tuning.
  static const bool trace = std::getenv("CC_AUTOPLAY_TRACE") != nullptr;
  if (trace && int(cc::Time::time * 60.0f) % 60 == 0)
    std::fprintf(stderr, "autoplay: drive at (%.1f %.1f %.1f) %.1f m/s, next (%.1f %.1f), heading off by %.0f deg, %.0f m left\n",
                 double(position.x), double(position.y), double(position.z), double(mSpeed), double(next.x), double(next.z),
                 double(error), double(left));
  // Slow for bends and near the end; a person does not take a corner at full speed.
  float wanted = 9.0f;
  if (std::fabs(error) > 25.0f) wanted = 3.0f;
  else if (std::fabs(error) > 10.0f) wanted = 6.0f;
  if (left < 20.0f) wanted = std::min(wanted, 3.0f + left * 0.2f);
  bool blocked = cc::Time::time >= mIgnoreBlockUntil && Blocked(world, car, 4.0f + std::max(mSpeed, 0.0f) * 1.2f);
  // Waited long enough behind something that does not move: back off far enough that a car halted
  // for ours drives on again (its sensor reaches 9 m ahead), and go round it.
  if (!blocked) mBlockedFor = 0.0f;
  else if ((mBlockedFor += dt) > 2.5f) {
    mBlockedFor = 0.0f;
    mIgnoreBlockUntil = cc::Time::time + 5.0f;
    mReverseUntil = cc::Time::time + 3.0f;
    mReverseLeft = error < 0.0f;
    blocked = false;
  }
  if (blocked) wanted = 0.0f;
  const bool up = !blocked && mSpeed < wanted - 0.3f;
  const bool down = (blocked && mSpeed > 0.2f) || mSpeed > wanted + 1.0f;
  const bool steer = std::fabs(error) > 3.0f;
  Press(world, hands, up, down, steer && error < 0.0f, steer && error > 0.0f);

  // Not moving for a while, whatever the reason (a wall, a prop, something in the way): back out.
  if (mStuck.Update(position, true, dt, 2.5f, 0.5f)) {
    mReverseUntil = cc::Time::time + 1.5f;
    mReverseLeft = error > 0.0f;  // back out turning away, so the nose points at the way on
    mRoute.Clear();
  }
  return false;
}
