#include "Autoplay/BotDriving.h"

#include <cmath>
#include <cstdio>

#include "Autoplay/BotHands.h"
#include "Autoplay/BotMath.h"
#include "Autoplay/BotSight.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/navigation/NavAreas.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/Physics.h"

using cc::Vec2;
using cc::Vec3;
using BotMath::YawOf;
using BotMath::WrapDegrees;
using BotMath::Flat;

namespace {
constexpr float kLaneHalfWidth = 2.2f;  // metres across the car's line that count as in its lane
constexpr float kPassOffset = 3.0f;     // metres to the side when passing
Vec3 FlatUnit(const Vec3& v) {
  const Vec3 f(v.x, 0.0f, v.z);
  return glm::length(f) > 1e-4f ? glm::normalize(f) : Vec3(0.0f, 0.0f, 1.0f);
}
}  // namespace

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
  mMode = Mode::Follow;
  mBlockedFor = 0.0f;
  mBlockedTimes = 0;
  mHasDetour = false;
}

void BotDriving::Note(const std::string& line) {
  if (!mNews.empty()) mNews += "; ";
  mNews += line;
}

std::string BotDriving::TakeNews() {
  std::string out;
  out.swap(mNews);
  return out;
}

bool BotDriving::Ahead(const BotSight& sight, const cc::SceneObject& car, float distance, uint64_t ignore, Obstacle& out) const {
  const Vec3 position = car.GetTransform().Position();
  const Vec3 ahead = FlatUnit(mSpeed >= -0.3f ? car.GetTransform().Forward() : -car.GetTransform().Forward());
  bool found = false;
  auto check = [&](const BotSight::Thing& t) {
    if (t.id.Packed() == ignore || t.down || sight.Now() - t.lastSeen > 1.5f) return;
    const Vec3 to = t.position - position;
    const float along = glm::dot(Vec3(to.x, 0.0f, to.z), ahead);
    const float across = glm::length(Vec2(to.x, to.z) - Vec2(ahead.x, ahead.z) * along);
    if (along > 2.0f && along < distance && across < kLaneHalfWidth && (!found || along < out.along)) {
      found = true;
      out = {t.id.Packed(), t.position, along, glm::length(t.velocity) < 0.5f};
    }
  };
  sight.ForEach(BotSight::Kind::Car, check);
  sight.ForEach(BotSight::Kind::Person, check);
  return found;
}

bool BotDriving::Room(cc::World& world, const cc::SceneObject& car, const Obstacle& o, float side) const {
  const Vec3 forward = FlatUnit(car.GetTransform().Forward());
  const Vec3 right(forward.z, 0.0f, -forward.x);
  const cc::NavigationSystem& nav = world.GetSystem<cc::NavigationSystem>();
  for (const float along : {-2.0f, 3.0f, 7.0f}) {
    const Vec3 p = o.position + forward * along + right * (side * kPassOffset);
    cc::NavMeshHit hit;
    if (!nav.SamplePosition(p, 0.8f, cc::NavAreas::AllAreas, hit)) return false;
  }
  // Nothing solid along the passing line, at bumper height.
  const Vec3 from = car.GetTransform().Position() + Vec3(0.0f, 0.7f, 0.0f) + right * (side * kPassOffset);
  const Vec3 to = o.position + Vec3(0.0f, 0.7f, 0.0f) + forward * 7.0f + right * (side * kPassOffset);
  cc::RaycastHit hit;
  return !cc::Physics::Raycast(from, to - from, glm::length(to - from), hit);
}

bool BotDriving::Oncoming(const BotSight& sight, const cc::SceneObject& car, float side) const {
  const Vec3 position = car.GetTransform().Position();
  const Vec3 forward = FlatUnit(car.GetTransform().Forward());
  const Vec3 right(forward.z, 0.0f, -forward.x);
  bool coming = false;
  sight.ForEach(BotSight::Kind::Car, [&](const BotSight::Thing& t) {
    if (!t.inView || glm::length(t.velocity) < 1.0f) return;
    const Vec3 to = t.position - position;
    const float along = glm::dot(to, forward);
    const float across = glm::dot(to, right) * side;
    if (along > 0.0f && along < 35.0f && across > 0.5f && across < 6.0f && glm::dot(t.velocity, forward) < -0.5f)
      coming = true;
  });
  return coming;
}

void BotDriving::Plan(cc::World& world, const Vec3& position, const Vec3& target) {
  // Off the road (a yard, a forecourt): first the way out to the nearest road on any area, then
  // the road itself.
  const cc::NavigationSystem& nav = world.GetSystem<cc::NavigationSystem>();
  const int road = 1 << cc::NavAreas::Road;
  cc::NavMeshHit onRoad, nearestRoad;
  const bool onTheRoad = nav.SamplePosition(position, 2.0f, road, onRoad) && Flat(onRoad.position, position) < 1.5f;
  if (!onTheRoad && Flat(position, target) > 25.0f && nav.SamplePosition(position, 40.0f, road, nearestRoad)) {
    mOffRoad = !mRoute.Plan(world, position, nearestRoad.position, cc::NavAreas::AllAreas);
    mToRoad = !mOffRoad;
  } else {
    mToRoad = false;
    mOffRoad = !mRoute.Plan(world, position, target, road);
  }
  if (mOffRoad) mRoute.Clear();
}

bool BotDriving::DriveTo(cc::World& world, BotHands& hands, const BotSight& sight, cc::SceneObject& car, const Vec3& target,
                         float reach) {
  const float dt = std::max(cc::Time::deltaTime, 1e-4f);
  const float now = cc::Time::time;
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
  // A new target: a new leg, no detour yet.
  if (Flat(mLegGoal, target) > 1.0f) {
    mLegGoal = target;
    mBlockedTimes = 0;
    mHasDetour = false;
    mRoute.Clear();
  }
  // The detour first, once it is the way on.
  if (mHasDetour && Flat(position, mDetour) < 8.0f) {
    mHasDetour = false;
    mRoute.Clear();
    Note("detour done");
  }
  const Vec3 legTarget = mHasDetour ? mDetour : target;
  if (mRoute.Empty() || (Flat(mRoute.Goal(), legTarget) > 1.0f && !mToRoad)) Plan(world, position, legTarget);
  // The way out reached the road: plan the road from here.
  if (mToRoad && Flat(position, mRoute.Goal()) < 3.0f) {
    mToRoad = false;
    mOffRoad = !mRoute.Plan(world, position, legTarget, 1 << cc::NavAreas::Road);
    if (mOffRoad) mRoute.Clear();
  }
  Vec3 next = mOffRoad || mRoute.Empty() ? legTarget : mRoute.Next(position, 5.0f);

  // Backing out: straight back, turning away, until 6 m back or 3 s.
  if (mMode == Mode::Back) {
    if (Flat(position, mBackFrom) < 6.0f && now - mModeSince < 3.0f) {
      Press(world, hands, false, true, mBackLeft, !mBackLeft);
      mStuck.Reset();
      return false;
    }
    mMode = Mode::Follow;
    mModeSince = now;
    mRoute.Clear();
    mStuck.Reset();
    return false;
  }

  float wanted = 9.0f;
  Obstacle o;
  const float look = 5.0f + std::max(mSpeed, 0.0f) * 1.3f;
  const bool blocked = Ahead(sight, car, look, mMode == Mode::Pass ? mPassing : 0, o);
  if (mMode == Mode::Pass) {
    // Round the standing car: to the point beside and past it, then back on the route.
    const Vec3 along = FlatUnit(forward);
    if (glm::dot(position - mPassPoint, along) > -1.0f || now - mModeSince > 8.0f) {
      mMode = Mode::Follow;
      mModeSince = now;
      mRoute.Clear();
      Note("passed");
    } else {
      next = mPassPoint;
      wanted = 4.0f;
    }
  }
  if (mMode != Mode::Pass && blocked && o.standing && mSpeed < 1.0f) {
    mBlockedFor += dt;
    if (mBlockedFor > 1.0f) {
      // Room beside it? The side away from the kerb first (left), then the other.
      float side = 0.0f;
      for (const float s : {-1.0f, 1.0f})
        if (side == 0.0f && Room(world, car, o, s)) side = s;
      if (side != 0.0f && Oncoming(sight, car, side) && mBlockedFor < 9.0f) {
        if (mMode != Mode::Wait) Note("waits for the oncoming car before passing");
        mMode = Mode::Wait;
      } else if (side != 0.0f) {
        const Vec3 f = FlatUnit(forward);
        const Vec3 right(f.z, 0.0f, -f.x);
        mPassing = o.id;
        mPassSide = side;
        mPassPoint = o.position + f * 6.0f + right * (side * kPassOffset);
        mMode = Mode::Pass;
        mModeSince = now;
        mBlockedFor = 0.0f;
        Note(side < 0.0f ? "passes the standing car on the left" : "passes the standing car on the right");
        next = mPassPoint;
        wanted = 4.0f;
      } else if (mBlockedFor > 2.5f) {
        // No way round: back out and take another way.
        ++mBlockedTimes;
        mMode = Mode::Back;
        mModeSince = now;
        mBackFrom = position;
        mBackLeft = ((mBlockedTimes & 1) != 0);
        mBlockedFor = 0.0f;
        if (mBlockedTimes >= 2) {
          // This way stays blocked: a detour by a street to one side.
          const Vec3 f = FlatUnit(forward);
          const Vec3 right(f.z, 0.0f, -f.x);
          const float s = (mBlockedTimes & 2) ? 1.0f : -1.0f;
          cc::NavMeshHit hit;
          if (world.GetSystem<cc::NavigationSystem>().SamplePosition(position - f * 10.0f + right * (s * 45.0f), 25.0f,
                                                                      1 << cc::NavAreas::Road, hit)) {
            mDetour = hit.position;
            mHasDetour = true;
            Note("gives up this way: a detour");
          }
        } else {
          Note("no room to pass: backs out");
        }
        return false;
      }
    }
  } else if (!blocked || !o.standing) {
    mBlockedFor = 0.0f;
    if (mMode == Mode::Wait) mMode = Mode::Follow;
  }

  const float error = WrapDegrees(YawOf(next - position) - YawOf(forward));
  // Slow for bends and near the end; a person does not take a corner at full speed.
  if (std::fabs(error) > 25.0f) wanted = std::min(wanted, 3.0f);
  else if (std::fabs(error) > 10.0f) wanted = std::min(wanted, 6.0f);
  if (left < 20.0f) wanted = std::min(wanted, 3.0f + left * 0.2f);
  // Keep a distance from what is in front: stop short of it, follow a slower one.
  if (blocked && mMode != Mode::Pass) wanted = std::min(wanted, std::max(0.0f, (o.along - 5.0f) * 0.8f));
  if (mMode == Mode::Wait) wanted = 0.0f;
  const bool up = mSpeed < wanted - 0.3f;
  const bool down = mSpeed > wanted + 1.0f || (wanted == 0.0f && mSpeed > 0.2f);
  const bool steer = std::fabs(error) > 3.0f;
  Press(world, hands, up, down, steer && error < 0.0f, steer && error > 0.0f);

  // Not moving while it means to (a wall, a prop, something unseen): back out, turning away so the
  // nose points at the way on; twice at the same spot is a way that stays blocked.
  const bool trying = wanted > 0.5f;
  if (mStuck.Update(position, trying, dt, 2.5f, 0.5f)) {
    mStuckHere = Flat(position, mLastStuckAt) < 3.0f ? mStuckHere + 1 : 1;
    mLastStuckAt = position;
    mMode = Mode::Back;
    mModeSince = now;
    mBackFrom = position;
    mBackLeft = error > 0.0f;
    if (mStuckHere >= 2) {
      ++mBlockedTimes;
      const Vec3 f = FlatUnit(forward);
      const Vec3 right(f.z, 0.0f, -f.x);
      cc::NavMeshHit hit;
      const float s = (mStuckHere & 1) ? 1.0f : -1.0f;
      if (world.GetSystem<cc::NavigationSystem>().SamplePosition(position - f * 10.0f + right * (s * 45.0f), 25.0f,
                                                                  1 << cc::NavAreas::Road, hit)) {
        mDetour = hit.position;
        mHasDetour = true;
      }
      Note("stuck here again: a detour");
    } else {
      Note("stuck: backs out");
    }
    mRoute.Clear();
  }
  return false;
}
