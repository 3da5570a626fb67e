#include "Autoplay/BotSight.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "Autoplay/BotEyes.h"
#include "Autoplay/BotMath.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/ui/UISystem.h"
#include "Scripts/Bots/Car.h"
#include "Scripts/Bots/Drovna.h"
#include "Scripts/Bots/People.h"
#include "Scripts/Game/AlwaysTask/TaskCars43.h"
#include "Scripts/Game/ArrowToTask.h"
#include "Scripts/Game/ShopItem.h"
#include "Scripts/Game/TaskCircle.h"
#include "Scripts/Game/TaskSort/TaskSort1.h"
#include "Scripts/Game/TeleportShop.h"
#include "Scripts/Objects/Items.h"
#include "Scripts/Objects/MoneyObject.h"

using cc::Vec2;
using cc::Vec3;
using BotMath::Flat;

namespace {

// Seconds after its last sighting that a moving thing is forgotten.
float MemoryOf(BotSight::Kind kind) {
  switch (kind) {
    case BotSight::Kind::Car: return 40.0f;
    case BotSight::Kind::Person: return 10.0f;
    default: return 1e9f;  // things that stay put are kept until seen gone
  }
}

bool Live(const cc::SceneObject& o) { return o.ActiveInHierarchy() && !o.IsDestroyPending(); }

}  // namespace

void BotSight::NewMap() {
  // A new start of the map: the places stay where they were, everything else is new.
  for (auto it = mThings.begin(); it != mThings.end();)
    it = it->second.kind == Kind::Place ? std::next(it) : mThings.erase(it);
  mGate = cc::ObjectId{};
  mGateSearched = false;
  mArrow = 0;
  mGlances.clear();
}

void BotSight::Clear() {
  mThings.clear();
  mGlances.clear();
  mArrow = 0;
  mArrowShown = false;
  mGate = cc::ObjectId{};
  mGateSearched = false;
}

bool BotSight::Visible(cc::World& world, const cc::SceneObject& object, const Vec3& at, float height) const {
  (void)world;
  cc::Camera* camera = cc::Camera::Main(world);
  if (!camera) return false;
  const Vec3 to = at - mEye;
  const float distance = glm::length(to);
  if (distance > kViewDistance) return false;
  // On screen: in front of the camera and inside its picture.
  const Vec3 s = camera->WorldToScreenPoint(at + Vec3(0.0f, height * 0.5f, 0.0f));
  // The point tested is at half the height, so a thing whose middle is off the picture counts as
  // unseen even when its top would show.
  if (s.z <= 0.0f || s.x < 0.0f || s.y < 0.0f || s.x > mScreen.x || s.y > mScreen.y) return false;
  if (distance < 1.5f) return true;
  // Not hidden: a ray to its middle or its top meets nothing but the thing itself.
  for (const float h : {height * 0.5f, height}) {
    const Vec3 point = at + Vec3(0.0f, h, 0.0f);
    const Vec3 ray = point - mEye;
    const float length = glm::length(ray);
    cc::RaycastHit hit;
    // The ray stops 0.3 m short of the point, and a ray that meets nothing means a clear view. The
    // lower limit of 0.1 m keeps the ray length positive when the point is very close.
    if (!cc::Physics::Raycast(mEye, ray, std::max(0.1f, length - 0.3f), hit)) return true;
    const cc::SceneObject* by = hit.Object();
    // The hospital gate's bars are seen through.
    if (by && by->Id() == mGate && hit.distance + 0.1f < length - 0.3f) {
      // The ray goes on from 0.1 m behind the hit on the gate, towards the same point. Whatever it
      // meets there replaces the gate as the thing judged below.
      const Vec3 from = mEye + glm::normalize(ray) * (hit.distance + 0.1f);
      if (!cc::Physics::Raycast(from, point - from, std::max(0.1f, glm::length(point - from) - 0.3f), hit)) return true;
      by = hit.Object();
    }
    // The collider hit may sit on a child or a parent of the object, so a hit anywhere along its
    // own branch of the hierarchy counts as seeing it.
    if (by && (by == &object || by->GetTransform().IsChildOf(object.GetTransform()) ||
               object.GetTransform().IsChildOf(by->GetTransform())))
      return true;
  }
  return false;
}

void BotSight::See(cc::World& world, cc::SceneObject& object, Kind kind, const std::string& what, int detail, bool down,
                   float height) {
  const Vec3 at = object.GetTransform().Position();
  if (glm::length(at - mEye) > kViewDistance) return;
  auto it = mThings.find(object.Id().Packed());
  // A glance: whether it is hidden is looked at again every kGlance seconds; in between, a thing
  // that was in plain sight stays so while it is on screen (no rays), one that was hidden stays hidden.
  Glance& g = mGlances[object.Id().Packed()];
  if (mNow - g.at < kGlance && mNow >= g.at) {
    if (!g.visible) return;
    cc::Camera* camera = cc::Camera::Main(world);
    const Vec3 sp = camera ? camera->WorldToScreenPoint(at + Vec3(0.0f, height * 0.5f, 0.0f)) : Vec3(-1.0f);
    if (sp.z <= 0.0f || sp.x < 0.0f || sp.y < 0.0f || sp.x > mScreen.x || sp.y > mScreen.y) return;
  } else {
    g.at = mNow;
    g.visible = Visible(world, object, at, height);
    if (!g.visible) return;
  }
  if (it == mThings.end() && kind == Kind::Place) {
    // A place seen again after a new start of the map: the same place.
    for (auto old = mThings.begin(); old != mThings.end(); ++old) {
      if (old->second.kind == Kind::Place && old->second.what == what && Flat(old->second.position, at) < 10.0f) {
        Thing t = old->second;
        t.id = object.Id();
        mThings.erase(old);
        it = mThings.emplace(object.Id().Packed(), t).first;
        break;
      }
    }
  }
  if (it == mThings.end()) {
    Thing t;
    t.id = object.Id();
    t.kind = kind;
    t.firstSeen = mNow;
    t.position = at;
    t.firstPosition = at;
    t.lastSeen = mNow;
    it = mThings.emplace(object.Id().Packed(), t).first;
    if (!mNews.empty()) mNews += ", ";
    char line[128];
    std::snprintf(line, sizeof line, "%s at (%.0f, %.0f)", what.c_str(), double(at.x), double(at.z));
    mNews += line;
  }
  Thing& t = it->second;
  const float gap = mNow - t.lastSeen;
  if (gap > 0.0f && gap < 1.0f) t.velocity = glm::mix(t.velocity, (at - t.position) / gap, 0.5f);
  else if (gap >= 1.0f) t.velocity = Vec3(0.0f);
  t.what = what;
  t.detail = detail;
  t.down = down;
  t.position = at;
  t.lastSeen = mNow;
  t.inView = true;
  // A car halted in traffic looks parked for a moment; one seen driving at any time, or standing
  // somewhere else than where it was first seen, is not one left parked.
  if (glm::length(t.velocity) > 1.0f || Flat(at, t.firstPosition) > 2.5f) t.moved = true;
}

void BotSight::Look(cc::World& world) {
  mNow = cc::Time::time;
  mNews.clear();
  cc::Camera* camera = cc::Camera::Main(world);
  mHaveView = camera != nullptr;
  for (auto& [id, t] : mThings) t.inView = false;
  ReadArrow(world);
  if (!mHaveView) return;
  mEye = camera->GetTransform().Position();
  mScreen = cc::ui::UISystem::ScreenSizeOf(world);
  cc::SceneObject* player = BotEyes::Player(world);
  const cc::Transform* self = player ? &player->GetTransform() : nullptr;
  auto mine = [&](const cc::SceneObject& o) {
    return self && (&o.GetTransform() == self || o.GetTransform().IsChildOf(*self) || self->IsChildOf(o.GetTransform()));
  };
  world.ForEachComponentOfType<Car>([&](Car& c) {
    if (!Live(c.Object())) return;
    // The car it sits in is not looked at; seen again once left, it is seen afresh where it stands.
    if (mine(c.Object())) mThings.erase(c.Object().Id().Packed());
    else See(world, c.Object(), Kind::Car, c._Name, 0, false, 1.4f);
  });
  world.ForEachComponentOfType<People>([&](People& p) {
    if (Live(p.Object()))
      See(world, p.Object(), Kind::Person, "person", int(p._TypePeople), p._Death || p._Lifes <= 0, 1.7f);
  });
  world.ForEachComponentOfType<Drovna>([&](Drovna& d) {
    if (Live(d.Object())) See(world, d.Object(), Kind::Person, "antagonist", kAntagonist, false, 1.8f);
  });
  world.ForEachComponentOfType<Items>([&](Items& i) {
    if (Live(i.Object()) && !mine(i.Object())) See(world, i.Object(), Kind::Item, i._IcoItem, i._ID, false, 0.4f);
  });
  world.ForEachComponentOfType<MoneyObject>([&](MoneyObject& m) {
    if (Live(m.Object())) See(world, m.Object(), Kind::Money, "money", 0, false, 0.4f);
  });
  world.ForEachComponentOfType<ShopItem>([&](ShopItem& s) {
    if (Live(s.Object())) See(world, s.Object(), Kind::Counter, s._NamePrefab, s._Price, false, 1.2f);
  });
  // Places a person recognises: the ring and beam of the first goal, the delivery yard with its
  // sign, the police block, the shop's door, the hospital gate.
  world.ForEachComponentOfType<TaskCircle>([&](TaskCircle& c) {
    if (Live(c.Object())) See(world, c.Object(), Kind::Place, "GoalRing", 0, false, 3.0f);
  });
  world.ForEachComponentOfType<TaskCars43>([&](TaskCars43& c) {
    if (Live(c.Object())) See(world, c.Object(), Kind::Place, "DeliveryPoint", 0, false, 2.5f);
  });
  world.ForEachComponentOfType<TaskSort1>([&](TaskSort1& c) {
    if (Live(c.Object())) See(world, c.Object(), Kind::Place, "PoliceBlock", 0, false, 1.5f);
  });
  world.ForEachComponentOfType<TeleportShop>([&](TeleportShop& t) {
    if (Live(t.Object()) && t.Object().Name() == "TeleportIn") See(world, t.Object(), Kind::Place, "ShopDoor", 0, false, 2.0f);
  });
  if (!mGateSearched) {
    mGateSearched = true;
    if (cc::SceneObject* gate = world.FindByName("HospitalGate")) mGate = gate->Id();
  }
  if (cc::SceneObject* gate = world.Find(mGate); gate && Live(*gate)) See(world, *gate, Kind::Place, "HospitalGate", 0, false, 3.0f);

  // Glances of things out of range or gone are dropped now and then.
  if (mNow - mGlancesPruned > 1.0f || mNow < mGlancesPruned) {
    mGlancesPruned = mNow;
    for (auto it = mGlances.begin(); it != mGlances.end();)
      it = mNow - it->second.at > 1.0f || mNow < it->second.at ? mGlances.erase(it) : std::next(it);
  }
  // Forget: moving things not seen for a while, and anything whose spot is in plain view without it.
  for (auto it = mThings.begin(); it != mThings.end();) {
    Thing& t = it->second;
    // A car seen standing is looked for where it stood; one seen driving is gone after a while.
    const bool moving = t.kind != Kind::Car || glm::length(t.velocity) > 0.5f;
    bool forget = !t.inView && moving && mNow - t.lastSeen > MemoryOf(t.kind);
    if (!t.inView && !forget && mNow - t.lastSeen > 0.5f && glm::length(t.position - mEye) < 25.0f) {
      const Vec3 s = camera->WorldToScreenPoint(t.position + Vec3(0.0f, 0.5f, 0.0f));
      const bool onScreen = s.z > 0.0f && s.x > mScreen.x * 0.2f && s.x < mScreen.x * 0.8f && s.y > mScreen.y * 0.2f &&
                            s.y < mScreen.y * 0.8f;
      if (onScreen) {
        const Vec3 ray = t.position + Vec3(0.0f, 0.5f, 0.0f) - mEye;
        cc::RaycastHit hit;
        forget = !cc::Physics::Raycast(mEye, ray, glm::length(ray) - 0.5f, hit);
      }
    }
    it = forget ? mThings.erase(it) : std::next(it);
  }
}

void BotSight::ReadArrow(cc::World& world) {
  mArrowShown = false;
  cc::SceneObject* arrow = nullptr;
  world.ForEachComponentOfType<ArrowToTask>([&](ArrowToTask& a) {
    if (!arrow && Live(a.Object())) arrow = &a.Object();
  });
  if (!arrow) return;
  Vec3 d = arrow->GetTransform().Forward();
  d.y = 0.0f;
  // An arrow pointing straight up or down has no flat heading, so it counts as not shown and the
  // sums are left alone.
  if (glm::length(d) < 1e-3f) return;
  d = glm::normalize(d);
  mArrowShown = true;
  mArrowDirection = d;
  const Vec3 at = arrow->GetTransform().Position();
  if (arrow->Id().Packed() != mArrow) {
    // A new arrow: a new goal.
    mArrow = arrow->Id().Packed();
    mA00 = mA01 = mA11 = mB0 = mB1 = 0.0;
    mLastArrowSample = Vec3(1e9f);
    mFirstArrowDirection = d;
    mArrowSpread = 0.0f;
  }
  // Samples are taken at least 2 m apart, so standing still does not pile up copies of one line.
  // The far-off starting value of mLastArrowSample lets the first sample of a new arrow through at
  // once.
  if (Flat(at, mLastArrowSample) < 2.0f) return;
  mLastArrowSample = at;
  // The line through `at` along `d`: (I - d d^T) x = (I - d d^T) at.
  const double dx = d.x, dz = d.z;
  const double n00 = 1.0 - dx * dx, n01 = -dx * dz, n11 = 1.0 - dz * dz;
  // Each line fixes the goal only across its own direction. An arrow along +Z seen at x = 5 adds 1
  // to mA00 and 5 to mB0, saying x is 5 and nothing about z; one along +X seen at z = 8 adds 1 to
  // mA11 and 8 to mB1. Together they meet at (5, 8).
  mA00 += n00;
  mA01 += n01;
  mA11 += n11;
  mB0 += n00 * at.x + n01 * at.z;
  mB1 += n01 * at.x + n11 * at.z;
  // The angle is measured against the first direction of this arrow. The clamp keeps rounding from
  // handing acos a value outside its range, which would give NaN.
  mArrowSpread = std::max(mArrowSpread, glm::degrees(std::acos(glm::clamp(glm::dot(d, mFirstArrowDirection), -1.0f, 1.0f))));
}

bool BotSight::ArrowDirection(Vec3& direction) const {
  if (!mArrowShown) return false;
  direction = mArrowDirection;
  return true;
}

bool BotSight::ArrowGoal(Vec3& goal) const {
  // Below 8 degrees the lines are nearly parallel, and a small error in one would move their
  // meeting point a long way.
  if (!mArrowShown || mArrowSpread < 8.0f) return false;
  const double det = mA00 * mA11 - mA01 * mA01;
  if (std::fabs(det) < 1e-3) return false;
  // Cramer's rule on the two summed equations. The lines are flat, so the height of the goal is
  // simply 0.
  goal = Vec3(float((mA11 * mB0 - mA01 * mB1) / det), 0.0f, float((mA00 * mB1 - mA01 * mB0) / det));
  return true;
}

// Distance here includes height, unlike the flat distances used elsewhere. The pointer returned
// leads into mThings: new entries do not disturb it, but it must not be used after that thing is
// forgotten.
const BotSight::Thing* BotSight::Nearest(Kind kind, const Vec3& from, const std::function<bool(const Thing&)>& accept) const {
  const Thing* best = nullptr;
  float bestDistance = 0.0f;
  for (const auto& [id, t] : mThings) {
    if (t.kind != kind || mNow - t.firstSeen < kReaction || (accept && !accept(t))) continue;
    const float d = glm::length(t.position - from);
    if (!best || d < bestDistance) {
      best = &t;
      bestDistance = d;
    }
  }
  return best;
}

void BotSight::ForEach(Kind kind, const std::function<void(const Thing&)>& fn) const {
  for (const auto& [id, t] : mThings)
    if (t.kind == kind && mNow - t.firstSeen >= kReaction) fn(t);
}

const BotSight::Thing* BotSight::Place(const std::string& name) const {
  return Nearest(Kind::Place, mEye, [&](const Thing& t) { return t.what == name; });
}

// The mark lives in the entry, so a car that is forgotten and seen again starts without it. An
// unknown id is ignored.
void BotSight::Refuse(cc::ObjectId car) {
  if (auto it = mThings.find(car.Packed()); it != mThings.end()) it->second.refused = true;
}

cc::SceneObject* BotSight::InView(cc::World& world, const Thing& thing) const {
  return thing.inView ? world.Find(thing.id) : nullptr;
}
