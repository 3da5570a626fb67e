#include "Autoplay/BotDriving.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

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
// The driven car touches things with a round nose of 1 m radius 1 m ahead of its middle; a car
// is 1.8 m wide and 4.6 m long.
constexpr float kNose = 1.0f;
constexpr float kHalfLength = 2.3f;
constexpr float kLaneHalfWidth = 2.2f;  // metres across the car's line that count as in its path
constexpr float kPassClear = 2.5f;      // metres between the lines of the car and what it passes
constexpr float kStandingKept = 6.0f;   // seconds a thing seen standing stays an obstacle unseen
constexpr float kMovingKept = 1.0f;     // the same for a moving thing
constexpr float kDecide = 2.0f;         // seconds stopped behind a standing thing before passing
constexpr float kNudge = 0.3f;          // the same for a thing at the edge of its path
constexpr float kNoRoomWait = 5.0f;     // seconds more it waits with no room before giving the way up
constexpr float kWaitLimit = 10.0f;     // seconds of waiting for oncoming traffic at most
constexpr float kPassLimit = 12.0f;     // seconds a pass may take, not counting waits for moving things
constexpr float kSpotClear = 6.0f;      // metres a detour keeps from a spot found blocked
constexpr float kSpotKept = 120.0f;     // seconds a blocked spot is remembered at most
constexpr float kPassBlocked = 2.0f;    // seconds stopped behind something else standing on the line
constexpr float kTopSpeed = 9.0f;       // m/s on a clear straight
Vec3 FlatUnit(const Vec3& v) {
  const Vec3 f(v.x, 0.0f, v.z);
  return glm::length(f) > 1e-4f ? glm::normalize(f) : Vec3(0.0f, 0.0f, 1.0f);
}
Vec3 RightOf(const Vec3& f) { return Vec3(f.z, 0.0f, -f.x); }
const char* ModeName(int mode) {
  static const char* const names[] = {"follows", "waits", "passes", "backs"};
  return names[mode];
}
}  // namespace

void BotDriving::Press(cc::World& world, BotHands& hands, bool up, bool down, bool left, bool right) {
  hands.HoldButton(world, "ButtonUp", up);
  hands.HoldButton(world, "ButtonDown", down);
  hands.HoldButton(world, "ButtonLeft", left);
  hands.HoldButton(world, "ButtonRight", right);
  mSteered = left != right;
}

void BotDriving::Release(cc::World& world, BotHands& hands) {
  Press(world, hands, false, false, false, false);
  mRoute.Clear();
  mStuck.Reset();
  mHasLast = false;
  mMode = Mode::Follow;
  mBlockedFor = 0.0f;
  mWaitedFor = 0.0f;
  mPassTries = 0;
  mGiveUps = 0;
  mGaveUp = false;
  mHasDetour = false;
  mLegGoal = Vec3(1e9f);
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

void BotDriving::FeelTurn(const cc::SceneObject& car, float dt) {
  // How far the car goes for a radian of turning with the wheel turned at manoeuvring speed: the
  // turning circle it plans with. Felt, not known: the car turns tighter at some frame rates.
  const float yaw = YawOf(car.GetTransform().Forward());
  if (mHasLast && mSteered && std::fabs(mSpeed) > 0.5f && std::fabs(mSpeed) < kManoeuvreSpeed + 0.4f) {
    const float turned = glm::radians(std::fabs(WrapDegrees(yaw - mLastYaw)));
    if (turned > 1e-5f) {
      const float radius = std::clamp(std::fabs(mSpeed) * dt / turned, 0.5f, 30.0f);
      mTurnRadius += (radius - mTurnRadius) * (1.0f - std::exp(-dt / 0.3f));
    }
  }
  mLastYaw = yaw;
}

float BotDriving::RunUp(float lateral) const {
  // Two opposite arcs of the turning circle, each taking half the sideways step.
  const float r = mTurnRadius;
  const float d = std::fabs(lateral);
  if (d >= 2.0f * r) return 2.0f * r + (d - 2.0f * r);
  const float c = 1.0f - d / (2.0f * r);
  return 2.0f * r * std::sqrt(std::max(0.0f, 1.0f - c * c));
}

bool BotDriving::Ahead(const BotSight& sight, const cc::SceneObject& car, float distance, uint64_t ignore, Obstacle& out) const {
  const Vec3 position = car.GetTransform().Position();
  const Vec3 ahead = FlatUnit(mSpeed >= -0.3f ? car.GetTransform().Forward() : -car.GetTransform().Forward());
  const Vec3 right = RightOf(ahead);
  const uint64_t self = car.Id().Packed();
  bool found = false;
  auto check = [&](const BotSight::Thing& t) {
    if (t.id.Packed() == ignore || t.id.Packed() == self || t.down) return;
    // A thing seen standing stays in the way a while after it went out of sight (the bonnet hides
    // what stands right in front); a moving one only as long as it is seen.
    const bool standing = glm::length(t.velocity) < 0.5f;
    if (sight.Now() - t.lastSeen > (standing ? kStandingKept : kMovingKept)) return;
    const Vec3 to = t.position - position;
    const float along = glm::dot(Vec3(to.x, 0.0f, to.z), ahead);
    const float across = glm::dot(Vec3(to.x, 0.0f, to.z), right);
    if (along > 2.0f && along < distance && std::fabs(across) < kLaneHalfWidth && (!found || along < out.along)) {
      found = true;
      out = {t.id.Packed(), t.position, along, across, standing};
    }
  };
  sight.ForEach(BotSight::Kind::Car, check);
  sight.ForEach(BotSight::Kind::Person, check);
  return found;
}

bool BotDriving::Room(cc::World& world, const BotSight& sight, const cc::SceneObject& car, const Obstacle& o,
                      float lateral, bool& road, const char*& why) const {
  const Vec3 position = car.GetTransform().Position();
  const Vec3 f = FlatUnit(car.GetTransform().Forward());
  const Vec3 right = RightOf(f);
  const cc::NavigationSystem& nav = world.GetSystem<cc::NavigationSystem>();
  road = true;
  for (const float along : {-3.0f, 0.0f, 3.5f}) {
    const Vec3 p = position + f * (o.along + along) + right * lateral;
    cc::NavMeshHit hit;
    why = "no street";
    if (!nav.SamplePosition(p, 0.8f, cc::NavAreas::AllAreas, hit)) return false;
    if (hit.area != cc::NavAreas::Road) {
      // Off the lanes: the parking lane beside them will do, the pavement beyond it will not.
      road = false;
      cc::NavMeshHit lane;
      why = "the pavement";
      if (!nav.SamplePosition(p, 3.0f, 1 << cc::NavAreas::Road, lane) || Flat(lane.position, p) > 3.0f) return false;
    }
  }
  // Nothing else known standing on the passing line.
  bool free = true;
  sight.ForEach(BotSight::Kind::Car, [&](const BotSight::Thing& t) {
    if (t.id.Packed() == o.id || t.id == car.Id() || glm::length(t.velocity) > 0.5f) return;
    const Vec3 to = t.position - position;
    const float along = glm::dot(to, f), across = glm::dot(to, right);
    if (along > 0.0f && along < o.along + 6.0f && std::fabs(across - lateral) < kPassClear - 0.3f) free = false;
  });
  why = "something standing there";
  if (!free) return false;
  // Nothing solid in front on the way out to the passing line and along it, at bumper height.
  const Vec3 up(0.0f, 0.7f, 0.0f);
  const Vec3 nose = position + up + f * (kNose + 1.0f);
  const Vec3 beside = position + up + f * std::max(kNose + 1.5f, o.along - kHalfLength - 1.0f) + right * lateral;
  const Vec3 beyond = position + up + f * (o.along + 4.0f) + right * lateral;
  cc::RaycastHit hit;
  why = "something solid";
  return !cc::Physics::Raycast(nose, beside - nose, glm::length(beside - nose), hit) &&
         !cc::Physics::Raycast(beside, beyond - beside, glm::length(beyond - beside), hit);
}

bool BotDriving::Oncoming(const BotSight& sight, const cc::SceneObject& car, float lateral) const {
  const Vec3 position = car.GetTransform().Position();
  const Vec3 forward = FlatUnit(car.GetTransform().Forward());
  const Vec3 right = RightOf(forward);
  bool coming = false;
  sight.ForEach(BotSight::Kind::Car, [&](const BotSight::Thing& t) {
    if (!t.inView || glm::length(t.velocity) < 1.0f) return;
    const Vec3 to = t.position - position;
    const float along = glm::dot(to, forward);
    const float across = glm::dot(to, right);
    if (along > 0.0f && along < 35.0f && std::fabs(across - lateral) < 2.5f && glm::dot(t.velocity, forward) < -0.5f)
      coming = true;
  });
  return coming;
}

void BotDriving::Plan(cc::World& world, const Vec3& position, const Vec3& target) {
  // Off the road (a yard, a forecourt): first the way out to the nearest road on any area, then
  // the road itself. The parking lane beside the lanes is on the road.
  const cc::NavigationSystem& nav = world.GetSystem<cc::NavigationSystem>();
  const int road = 1 << cc::NavAreas::Road;
  cc::NavMeshHit onRoad, nearestRoad;
  const bool onTheRoad = nav.SamplePosition(position, 3.5f, road, onRoad) && Flat(onRoad.position, position) < 3.2f;
  if (!onTheRoad && Flat(position, target) > 25.0f && nav.SamplePosition(position, 40.0f, road, nearestRoad)) {
    mOffRoad = !mRoute.Plan(world, position, nearestRoad.position, cc::NavAreas::AllAreas);
    mToRoad = !mOffRoad;
  } else {
    mToRoad = false;
    mOffRoad = !mRoute.Plan(world, position, target, road);
  }
  if (mOffRoad) mRoute.Clear();
}

void BotDriving::StartBack(const Vec3& position, float now, float metres, float seconds, AfterBack then) {
  mMode = Mode::Back;
  mModeSince = now;
  mBackFrom = position;
  mBackMetres = metres;
  mBackSeconds = seconds;
  mAfterBack = then;
  mBlockedFor = 0.0f;
  mStuck.Reset();
}

namespace {
// Length of a path and whether it comes within `clear` metres of `spot`.
float PathLength(const std::vector<Vec3>& corners) {
  float total = 0.0f;
  for (size_t i = 1; i < corners.size(); ++i) total += Flat(corners[i - 1], corners[i]);
  return total;
}
// The first `skip` metres are left out: the way away from where the car stands.
bool PathPasses(const std::vector<Vec3>& corners, const Vec3& spot, float clear, float skip) {
  const Vec2 p(spot.x, spot.z);
  float walked = 0.0f;
  for (size_t i = 1; i < corners.size(); ++i) {
    Vec2 a(corners[i - 1].x, corners[i - 1].z);
    const Vec2 b(corners[i].x, corners[i].z);
    const float length = glm::length(b - a);
    walked += length;
    if (walked <= skip) continue;
    if (walked - length < skip && length > 1e-4f) a = b + (a - b) * ((walked - skip) / length);
    const Vec2 ab = b - a;
    const float t = glm::dot(ab, ab) > 1e-6f ? std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f) : 0.0f;
    if (glm::length(a + ab * t - p) < clear) return true;
  }
  return false;
}
}  // namespace

bool BotDriving::Avoids(const std::vector<Vec3>& corners, float skip) const {
  for (const BlockedSpot& b : mBlocked)
    if (PathPasses(corners, b.at, kSpotClear, skip)) return false;
  return true;
}

void BotDriving::ForgetSpots(const BotSight& sight) {
  // A spot stays blocked while what blocked it is still known standing there (a spot blocked by
  // something unseen, a while).
  const float now = sight.Now();
  std::erase_if(mBlocked, [&](const BlockedSpot& b) {
    if (now - b.since > kSpotKept) return true;
    if (b.id == 0) return false;
    bool there = false;
    sight.ForEach(BotSight::Kind::Car, [&](const BotSight::Thing& t) {
      if (t.id.Packed() == b.id && Flat(t.position, b.at) < 2.0f) there = true;
    });
    sight.ForEach(BotSight::Kind::Person, [&](const BotSight::Thing& t) {
      if (t.id.Packed() == b.id && Flat(t.position, b.at) < 2.0f) there = true;
    });
    return !there;
  });
}

bool BotDriving::ChooseDetour(cc::World& world, const Vec3& position, const Vec3& forward, const Vec3& target) {
  // A point on a road to one side of the blocked spot (the next street over, or the one after)
  // from which the way to the target keeps clear of every blocked spot; the shortest such way.
  if (mBlocked.empty()) return false;
  const cc::NavigationSystem& nav = world.GetSystem<cc::NavigationSystem>();
  const int road = 1 << cc::NavAreas::Road;
  const Vec3 f = FlatUnit(forward);
  const Vec3 spot = mBlocked.back().at;
  float best = 1e9f;
  for (const float away : {45.0f, 90.0f}) {
    for (const float s : {-1.0f, 1.0f}) {
      for (const float along : {-10.0f, 30.0f}) {
        cc::NavMeshHit hit;
        if (!nav.SamplePosition(spot + f * along + RightOf(f) * (s * away), 25.0f, road, hit)) continue;
        cc::NavMeshPath there, on;
        if (!nav.CalculatePath(position, hit.position, road, there) || !there.complete ||
            !Avoids(there.corners, kSpotClear + 2.0f))
          continue;
        if (!nav.CalculatePath(hit.position, target, road, on) || !Avoids(on.corners, 0.0f)) continue;
        const float length = PathLength(there.corners) + PathLength(on.corners);
        if (length < best) {
          best = length;
          mDetour = hit.position;
        }
      }
    }
    if (best < 1e9f) break;
  }
  mHasDetour = best < 1e9f;
  return mHasDetour;
}

void BotDriving::GiveUpWay(cc::World& world, const Vec3& position, const Vec3& forward, const Vec3& spot,
                           uint64_t thing, const Vec3& target, const std::string& why) {
  ++mGiveUps;
  mBlocked.push_back({spot, thing, cc::Time::time});
  if (!ChooseDetour(world, position, forward, target)) mGaveUp = true;
  if (mGiveUps >= 3) mGaveUp = true;
  mRoute.Clear();
  Note(why + (mHasDetour ? ": gives up this way, a detour" : ": gives up this way") +
       (mGaveUp ? " (the way stays blocked)" : ""));
}

bool BotDriving::DriveTo(cc::World& world, BotHands& hands, const BotSight& sight, cc::SceneObject& car, const Vec3& target,
                         float reach) {
  const float dt = std::max(cc::Time::deltaTime, 1e-4f);
  const float now = cc::Time::time;
  const Vec3 position = car.GetTransform().Position();
  const Vec3 forward = car.GetTransform().Forward();
  const Vec3 f = FlatUnit(forward);
  const Vec3 right = RightOf(f);
  if (mHasLast) mSpeed = glm::dot(position - mLastPosition, forward) / dt;
  FeelTurn(car, dt);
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
    mGiveUps = 0;
    mGaveUp = false;
    mHasDetour = false;
    mRoute.Clear();
  }
  // The detour first, once it is the way on.
  if (mHasDetour && Flat(position, mDetour) < 8.0f) {
    mHasDetour = false;
    mRoute.Clear();
    Note("detour done");
  }
  ForgetSpots(sight);
  if (mRoute.Empty() && !mHasDetour && !mBlocked.empty()) {
    // A new route that would lead through a spot found blocked: round it by another street.
    Plan(world, position, target);
    if (!mOffRoad && !mToRoad && !Avoids(mRoute.Corners(), kSpotClear + 2.0f) &&
        ChooseDetour(world, position, forward, target)) {
      mRoute.Clear();
      Note("plans round a blocked spot");
    }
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

  // Backing: straight back with the wheel straight, then a stop before going forward again.
  if (mMode == Mode::Back) {
    if (Flat(position, mBackFrom) < mBackMetres && now - mModeSince < mBackSeconds) {
      const bool tooFast = mSpeed < -kManoeuvreSpeed - 0.5f;
      Press(world, hands, tooFast, !tooFast && mSpeed > -kManoeuvreSpeed, false, false);
      mStuck.Reset();
      return false;
    }
    if (mSpeed < -0.3f) {
      Press(world, hands, true, false, false, false);
      mStuck.Reset();
      return false;
    }
    mMode = mAfterBack == AfterBack::Pass ? Mode::Pass : Mode::Follow;
    mModeSince = now;
    if (mMode == Mode::Follow) mRoute.Clear();
    mStuck.Reset();
  }

  float wanted = kTopSpeed;
  Obstacle o;
  // Far enough to stop at the passing distance from the fastest speed.
  const float standoff = kNose + kHalfLength + RunUp(kPassClear);
  const float look = standoff + 4.0f + std::max(mSpeed, 0.0f) * std::max(mSpeed, 0.0f) / 8.0f;
  const bool blocked = Ahead(sight, car, look, mMode == Mode::Pass ? mPassing : 0, o);

  if (mMode == Mode::Pass) {
    // Along a line beside the standing thing until the nose is well past it.
    const float past = glm::dot(position - mPassAt, mPassDirection);
    if (past > kHalfLength + 0.5f) {
      mMode = Mode::Follow;
      mModeSince = now;
      mBlockedFor = 0.0f;
      mWaitedFor = 0.0f;
      mPassTries = 0;
      Note("passed");
    } else if (mPassTime > kPassLimit || mBlockedFor > kPassBlocked) {
      // It did not get round (something else stands on the line, or it went too slowly).
      mMode = Mode::Follow;
      mBlockedFor = 0.0f;
      ++mPassTries;
      mTriedThing = mPassing;
      if (mPassTries >= 2) {
        StartBack(position, now, 8.0f, 5.0f, AfterBack::Follow);
        GiveUpWay(world, position, forward, mPassAt, mPassing, target, "did not get past");
      } else {
        StartBack(position, now, 3.0f, 3.0f, AfterBack::Follow);
        Note("did not get past: backs up to try again");
      }
      Press(world, hands, false, mSpeed > -kManoeuvreSpeed, false, false);
      return false;
    } else {
      const Vec3 onLine = mPassLine + mPassDirection * glm::dot(position - mPassLine, mPassDirection);
      next = onLine + mPassDirection * std::max(3.0f, 1.5f * mTurnRadius);
      // Slowly while steering out (the tightest turning circle), faster once on the line.
      const bool onTheLine =
          Flat(position, onLine) < 0.4f && std::fabs(WrapDegrees(YawOf(mPassDirection) - YawOf(forward))) < 8.0f;
      wanted = onTheLine ? 5.0f : kManoeuvreSpeed;
      // Something else in the way on the line: stop short of it; a moving thing is waited for,
      // one standing there ends this try.
      if (blocked) wanted = std::min(wanted, std::max(0.0f, (o.along - kNose - kHalfLength - 1.5f) * 0.8f));
      if (blocked && o.standing && mSpeed < 0.5f) mBlockedFor += dt;
      else mBlockedFor = std::max(0.0f, mBlockedFor - dt);
      if (!blocked || o.standing) mPassTime += dt;
    }
  }

  if (mMode != Mode::Pass) {
    // A thing standing at the edge of the car's path needs only a small step aside, taken on the
    // way; one standing square in it is waited behind a moment first (traffic may go on).
    const bool edge = blocked && std::fabs(o.across) >= 1.0f;
    if (blocked && o.standing && (edge ? o.along < standoff + 6.0f : mSpeed < 1.0f && o.along < standoff + 3.0f)) {
      mBlockedFor += dt;
    } else if (!blocked) {
      mBlockedFor = std::max(0.0f, mBlockedFor - dt);
      mWaitedFor = 0.0f;
      if (mMode == Mode::Wait) mMode = Mode::Follow;
    } else if (mMode == Mode::Wait && o.standing) {
      // Waiting well short of a thing that stands (it stopped for an oncoming car further back
      // than a standing thing counts from): creep up to it and decide there, or it waits for ever.
      mMode = Mode::Follow;
      mBlockedFor = 0.0f;
    }
    if (blocked && o.standing && mBlockedFor > (edge ? kNudge : kDecide)) {
      // Which side: the one with room within the street, the road before the parking lane, the
      // smaller step sideways; after a failed try of this thing the other side first.
      float best = 0.0f, bestCost = 1e9f;
      std::string refused;
      bool found = false;
      for (const float s : {-1.0f, 1.0f}) {
        const float lateral = o.across + s * kPassClear;
        bool road = false;
        const char* why = "";
        if (!Room(world, sight, car, o, lateral, road, why)) {
          refused += std::string(refused.empty() ? "" : ", ") + (s < 0.0f ? "left: " : "right: ") + why;
          continue;
        }
        float cost = std::fabs(lateral) + (road ? 0.0f : 1.5f);
        if (mTriedThing == o.id && mPassTries % 2 == 1 && s * mPassLateral > 0.0f) cost += 10.0f;
        if (cost < bestCost) {
          bestCost = cost;
          best = lateral;
          found = true;
        }
      }
      if (!found && mBlockedFor < kDecide + kNoRoomWait) {
        // No way round yet: a jam may clear.
        if (mMode != Mode::Wait) Note("no room to pass (" + refused + "): waits");
        mMode = Mode::Wait;
      } else if (!found) {
        // No way round: back out and take another way.
        StartBack(position, now, 8.0f, 5.0f, AfterBack::Follow);
        GiveUpWay(world, position, forward, o.position, o.id, target, "no room to pass (" + refused + ")");
        Press(world, hands, false, mSpeed > -kManoeuvreSpeed, false, false);
        return false;
      } else if (Oncoming(sight, car, best) && mWaitedFor < kWaitLimit) {
        if (mMode != Mode::Wait) Note("waits for the oncoming car before passing");
        mMode = Mode::Wait;
        mWaitedFor += dt;
      } else {
        if (mTriedThing != o.id) mPassTries = 0;
        mPassing = o.id;
        mPassAt = o.position;
        mPassDirection = f;
        mPassLateral = best;
        mPassLine = position + right * best;
        mPassTime = 0.0f;
        mModeSince = now;
        mBlockedFor = 0.0f;
        const float room = o.along - kNose - kHalfLength;
        const float need = RunUp(best);
        char line[128];
        std::snprintf(line, sizeof line, "passes the standing thing on the %s (%.1f m aside, turning circle %.1f m)",
                      best < o.across ? "left" : "right", double(std::fabs(best)), double(mTurnRadius));
        Note(line);
        if (room < need) {
          // Too close to steer round it: back up straight first.
          StartBack(position, now, std::min(need - room + 0.5f, 8.0f), 5.0f, AfterBack::Pass);
          Note("backs up to have room to steer");
          Press(world, hands, false, mSpeed > -kManoeuvreSpeed, false, false);
          return false;
        }
        mMode = Mode::Pass;
        const Vec3 onLine = mPassLine + mPassDirection * glm::dot(position - mPassLine, mPassDirection);
        next = onLine + mPassDirection * std::max(3.0f, 1.5f * mTurnRadius);
        wanted = kManoeuvreSpeed;
      }
    }
  }

  const float error = WrapDegrees(YawOf(next - position) - YawOf(forward));
  if (now - mTracedAt >= 1.0f) {
    mTracedAt = now;
    char line[200];
    std::snprintf(line, sizeof line, "at (%.1f, %.1f) %.1f m/s, %s, to (%.1f, %.1f)", double(position.x),
                  double(position.z), double(mSpeed), ModeName(int(mMode)), double(next.x), double(next.z));
    std::string text = line;
    if (blocked) {
      std::snprintf(line, sizeof line, ", %s thing %.1f m ahead %.1f m aside", o.standing ? "a standing" : "a moving",
                    double(o.along), double(o.across));
      text += line;
    }
    Note(text);
  }
  if (mMode != Mode::Pass) {
    // Slow for bends and near the end; a person does not take a corner at full speed.
    if (std::fabs(error) > 25.0f) wanted = std::min(wanted, 3.0f);
    else if (std::fabs(error) > 10.0f) wanted = std::min(wanted, 6.0f);
    if (left < 20.0f) wanted = std::min(wanted, 3.0f + left * 0.2f);
    // Keep a distance from what is in front: stop far enough back from a standing thing to steer
    // round it, follow a moving one.
    if (blocked) {
      const float keep = o.standing ? standoff : kNose + kHalfLength + 2.5f;
      wanted = std::min(wanted, std::max(0.0f, (o.along - keep) * 0.8f));
    }
    if (mMode == Mode::Wait) wanted = 0.0f;
  }
  const bool up = mSpeed < wanted - 0.3f;
  const bool down = mSpeed > wanted + 1.0f || (wanted == 0.0f && mSpeed > 0.2f);
  const bool steer = std::fabs(error) > 3.0f;
  Press(world, hands, up, down, steer && error < 0.0f, steer && error > 0.0f);

  // Not moving while it means to (a wall, a prop, something unseen): back out straight; twice at
  // the same spot is a way that stays blocked.
  const bool trying = wanted > 0.5f;
  if (mStuck.Update(position, trying, dt, 2.5f, 0.5f)) {
    mStuckHere = Flat(position, mLastStuckAt) < 3.0f ? mStuckHere + 1 : 1;
    mLastStuckAt = position;
    const bool passing = mMode == Mode::Pass;
    StartBack(position, now, 4.0f, 3.0f, AfterBack::Follow);
    if (passing) ++mPassTries;
    if (mStuckHere >= 2) {
      GiveUpWay(world, position, forward, position + f * 3.0f, 0, target, "stuck here again");
    } else {
      Note("stuck: backs out");
      mRoute.Clear();
    }
  }
  return false;
}
