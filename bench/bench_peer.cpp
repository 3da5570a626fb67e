// The engine's frame of the map beside a bare program doing the same library work on the same data.
//
// "engine": one headless World::Frame of "Map0" with the player walking in a slow circle (every
// component, the physics steps, the navigation crowd, the UI layout and draw list).
// "bare": the same frames written straight against the collision and crowd libraries: the map's
// colliders copied into a collision world of the same kind (same shapes, margins, groups and
// masks), a crowd on the engine's own navmesh, and per frame the same physics steps (pair update,
// trigger contact tests), the same crowd update and the same character move (penetration recovery,
// step-up, slide and step-down sweeps) computed from the same stick input. Both start from the
// same pose, and the program checks that they end at the same player position.
//
//   bench_peer [--frames N] [--rounds R]          time both, print per-frame figures and the ratio
//   valgrind --tool=callgrind --collect-atstart=no bench_peer --callgrind [--frames N]
//                                                 count instructions: see scripts/callgrind-frame.sh
//
// Cases: "empty" (the map with its living parts switched off: traffic, pedestrians, the antagonist,
// loose props), "walkers" (the same with 16 seeded agents) and "populated" (the map at its caps:
// 6 moving cars, 9 people, the antagonist). The peer replays every crowd call the engine made
// (NavigationSystem::SetCrowdObserver), every ray (PhysicsWorld::SetRayObserver) and every collider
// the engine's frame made, removed or moved (seen after each frame, outside the measured part).
#include <valgrind/callgrind.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>

#include "engine/audio/AudioSystem.h"
#include "engine/content/Content.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/AppServices.h"
#include "engine/ui/UISystem.h"
#include "Scripts/Bots/Car.h"
#include "Scripts/Bots/People.h"
#include "Scripts/Catalogue.h"
#include "Scripts/Game/SpawnPeoplesController.h"
#include "Scripts/ObjectsGL.h"
#include "bench/MapAtCaps.h"

namespace {

using cc::Vec2;
using cc::Vec3;

constexpr float kDt = 1.0f / 60.0f;
constexpr int kWarmUpFrames = 180;  // 3 s: the loose props have settled and sleep

// Broadphase groups as the engine uses them: static scenery never pairs with static scenery.
constexpr int kGroupStatic = 1 << 6;
constexpr int kGroupKinematic = 1 << 7;
constexpr int kMaskStatic = kGroupKinematic | (1 << 8) | (1 << 9);
constexpr int kMaskKinematic = kGroupStatic | kGroupKinematic | (1 << 8) | (1 << 9);

constexpr int kGroupBody = 1 << 9;
constexpr int kMaskBody = kGroupStatic | kGroupKinematic | kGroupBody;

// What a bare collision object stands for (its user index): a body is a simulated loose prop,
// which the player's sweeps pass through as the engine's do.
enum Role { kSolid = 0, kTrigger = 1, kOwn = 2, kBody = 3 };

btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
Vec3 FromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }

// The stick input of frame `i` of a run: a slow circle.
Vec2 StickAt(int i) {
  const float a = float(i) * 0.01f;
  return Vec2(std::sin(a), std::cos(a));
}

// ---- the engine side ----

double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}


enum class Case { Empty, Walkers, Populated };

// A collider as the peer copies it: its shape, kind and pose.
struct ColliderCopy {
  enum Shape { Box, Sphere, Capsule, Player } shape = Box;
  Vec3 dims{0.0f};  // box: half extents; sphere: radius; capsule: radius, height
  bool dynamic = false, trigger = false, own = false;
  bool body = false;   // the collider of a simulated (non-kinematic) body: the peer simulates it itself
  float mass = 1.0f;   // body: its mass
  bool asleep = false; // body: at rest (asleep) in the engine when copied
  Vec3 bodyPosition{0.0f};  // body: the body's pose (the collider's sits at `position`, `rotation`)
  cc::Quat bodyRotation{1, 0, 0, 0};
  int layer = 0;
  uint64_t object = 0;  // the engine object's id: colliders of one object never report each other
  Vec3 position{0.0f};
  cc::Quat rotation{1, 0, 0, 0};
};

struct EngineMap {
  std::unique_ptr<cc::World> world;
  cc::ui::UISystem* ui = nullptr;
  bool recording = false;  // from when the peer is built
  bool callgrind = false;
  cc::CharacterController* player = nullptr;
  int frame = 0;
  int made = 0;  // people made for the populated case
  int carCount = 0;

  // The map with its living parts switched off: no traffic (registry, spawn points, parking
  // spots, cars), no pedestrians (registry, spawn points, people) and no antagonist, so that
  // nothing the peer does not copy acts on the map. The loose props stay (the peer simulates them).
  void SwitchOffLivingParts() {
    for (const char* name : {"Traffic", "TrafficSpawnPoints", "TrafficParkingSpots", "Peoples", "PeopleSpawnPoints"})
      if (cc::SceneObject* o = world->FindByName(name)) o->SetActive(false);
    for (Car* car : world->FindObjectsOfType<Car>(true)) world->Destroy(&car->Object());
    for (People* p : world->FindObjectsOfType<People>(true)) world->Destroy(&p->Object());
    for (cc::NavMeshAgent* a : world->FindObjectsOfType<cc::NavMeshAgent>(true)) world->Destroy(&a->Object());
  }

  // Keeps the pedestrian registry at its cap around the player, as the frame benchmark of the map
  // at its caps does.
  void FillPeople() { bench::FillPeopleToCap(*world, made); }

  // The world goes first: its agents leave the crowd as it is torn down, and nothing is recorded.
  ~EngineMap() {
    recording = false;
    world->GetSystem<cc::NavigationSystem>().SetCrowdObserver({});
    world.reset();
  }

  bool Load(Case c) {
    cc::AppServices::SetHeadless(true);
    cc::AudioSystem::SetHeadless(true);
    const auto cache = std::filesystem::temp_directory_path() / "cc-bench-frame-cache";
    world = std::make_unique<cc::World>();
    cc::Content::Install(*world);
    world->GetSystem<cc::NavigationSystem>().SetCacheDirectory(cache.string());
    ui = &world->GetSystem<cc::ui::UISystem>();
    ui->SetScreenSize({1920, 1080});
    if (!world->LoadSceneImmediately("Map0")) return false;
    world->GetSystem<cc::PhysicsWorld>().SetRayObserver([this](const cc::PhysicsWorld::RayRecord& q) {
      if (recording) rayLog.push_back({frame - 1, q});
    });
    // From the start: the peer's crowd repeats the whole history, so its agents are the engine's.
    world->GetSystem<cc::NavigationSystem>().SetCrowdObserver([this](const cc::NavigationSystem::CrowdCall& call) {
      CrowdEvent e{frame - 1, call};
      if (call.params) e.params = *call.params;
      e.call.params = nullptr;
      crowdLog.push_back(e);
    });
    world->Frame(kDt);  // the city and its traffic and people places are made
    if (c == Case::Populated) {
      FillPeople();
      carCount = bench::PlaceTrafficCars(*world);
    } else {
      SwitchOffLivingParts();
    }
    for (int i = 1; i < kWarmUpFrames; ++i) {
      if (c == Case::Populated) ObjectsGL::_Lifes = 100;
      world->Frame(kDt);
    }
    for (cc::CharacterController* cc : world->FindObjectsOfType<cc::CharacterController>())
      if (cc->Object().CompareTag("Player")) player = cc;
    populated = c == Case::Populated;
    return player != nullptr;
  }
  bool populated = false;

  // Every crowd call the engine's frames made, by frame, for the peer to make at the same point.
  struct CrowdEvent {
    int frame;  // the engine frame after which the peer makes it
    cc::NavigationSystem::CrowdCall call;
    dtCrowdAgentParams params{};
  };
  std::vector<CrowdEvent> crowdLog;
  // Every ray query the engine's frames made (the antagonist's sight lines, the police's shots...).
  struct Ray {
    int frame;
    cc::PhysicsWorld::RayRecord query;
  };
  std::vector<Ray> rayLog;
  // Colliders that appeared, left or moved, seen after each engine frame.
  struct ColliderEvent {
    enum Kind { Add, Remove, Move } kind;
    int frame;
    int slot;
    ColliderCopy copy;  // Add: all; Move: the pose
  };
  std::vector<ColliderEvent> colliderLog;
  struct Known {
    cc::ObjectId object;
    uint64_t version;
    int slot;
    bool dynamic;
    bool seen;
  };
  std::unordered_map<const cc::Collider*, Known> known;
  int slots = 0;

  ColliderCopy Copy(const cc::Collider& c) const {
    const cc::PhysicsWorld& physics = world->GetSystem<cc::PhysicsWorld>();
    const cc::Transform& t = c.GetTransform();
    const Vec3 sc = glm::abs(t.LossyScale());
    ColliderCopy k;
    if (&c == player) {
      k.shape = ColliderCopy::Player;
    } else if (auto* box = dynamic_cast<const cc::BoxCollider*>(&c)) {
      k.shape = ColliderCopy::Box;
      k.dims = glm::max(0.5f * box->size * sc, Vec3(1e-4f));
    } else if (auto* sphere = dynamic_cast<const cc::SphereCollider*>(&c)) {
      k.shape = ColliderCopy::Sphere;
      k.dims.x = std::max(sphere->radius * std::max({sc.x, sc.y, sc.z}), 1e-4f);
    } else if (auto* cap = dynamic_cast<const cc::CapsuleCollider*>(&c)) {
      k.shape = ColliderCopy::Capsule;
      k.dims.x = std::max(cap->radius * std::max(sc.x, sc.z), 1e-4f);
      k.dims.y = std::max(cap->height * sc.y, 2.0f * k.dims.x);
    } else {
      k.dims = Vec3(-1.0f);  // meshes: none on the map today
    }
    k.dynamic = physics.IsDynamic(c);
    k.trigger = c.isTrigger && &c != player;
    k.own = player && c.GetTransform().IsChildOf(player->GetTransform());
    k.layer = c.Object().Layer();
    if (const cc::Rigidbody* rb = c.AttachedRigidbody(); rb && !rb->isKinematic && !c.isTrigger) {
      k.body = true;
      k.mass = std::max(rb->mass, 0.001f);
      k.asleep = rb->IsSleeping();
      k.bodyPosition = rb->GetTransform().Position();
      k.bodyRotation = rb->GetTransform().Rotation();
      k.layer = rb->Object().Layer();
    }
    k.object = c.Object().Id().Packed();
    k.position = t.TransformPoint(c.center);
    k.rotation = &c == player ? cc::IdentityQuat() : t.Rotation();
    return k;
  }

  // What changed among the colliders since the last look (outside the measured part of a frame).
  void PollColliders() {
    for (auto& [c, k] : known) k.seen = false;
    world->ForEachComponentOfType<cc::Collider>([&](cc::Collider& c) {
      if (!c.IsRegistered()) return;
      if (&c == player && known.count(&c)) {  // the peer walks its own copy of the player
        known.at(&c).seen = true;
        return;
      }
      const uint64_t v = c.GetTransform().WorldVersion();
      auto it = known.find(&c);
      const bool dynamic = world->GetSystem<cc::PhysicsWorld>().IsDynamic(c);
      if (it != known.end() && it->second.object == c.Object().Id() && it->second.dynamic == dynamic) {
        it->second.seen = true;
        if (v == it->second.version || !dynamic) return;
        it->second.version = v;
        colliderLog.push_back({ColliderEvent::Move, frame, it->second.slot, Copy(c)});
        return;
      }
      if (it != known.end()) colliderLog.push_back({ColliderEvent::Remove, frame, it->second.slot});
      const int slot = slots++;
      known[&c] = {c.Object().Id(), v, slot, dynamic, true};
      colliderLog.push_back({ColliderEvent::Add, frame, slot, Copy(c)});
    });
    for (auto it = known.begin(); it != known.end();) {
      if (it->second.seen) {
        ++it;
        continue;
      }
      colliderLog.push_back({ColliderEvent::Remove, frame, it->second.slot});
      it = known.erase(it);
    }
  }

  // One frame; returns the CPU seconds of the engine's own part (World::Frame).
  double Frame() {
    if (populated) {
      if (frame % 30 == 0) FillPeople();  // wanderers walk off and leave at 60 m
      ObjectsGL::_Lifes = 100;
    }
    ui->SetMoveOverride(StickAt(frame++));
    const double t0 = CpuSeconds();
    if (callgrind) CALLGRIND_TOGGLE_COLLECT;
    world->Frame(kDt);
    if (callgrind) CALLGRIND_TOGGLE_COLLECT;
    const double t1 = CpuSeconds();
    if (recording) PollColliders();
    return t1 - t0;
  }

  // The library's getters are not const; the peer only reads the engine's crowd.
  dtCrowd* Crowd() const { return const_cast<dtCrowd*>(world->GetSystem<cc::NavigationSystem>().DetourCrowd()); }

  Vec3 PlayerPosition() const { return player->GetTransform().Position(); }
};

// ---- the bare side ----

class BarePeer {
 public:
  BarePeer() {
    mDispatcher.setNearCallback(&NearFilter);
    mWorld.getPairCache()->setOverlapFilterCallback(&mFilter);
    mWorld.setForceUpdateAllAabbs(false);
    mWorld.setGravity(btVector3(0, -9.81f, 0));
  }
  ~BarePeer() {
    for (auto& o : mObjects)
      if (o) mWorld.removeCollisionObject(o.get());
    if (mCrowd) dtFreeCrowd(mCrowd);
  }

  // Copies the engine map's colliders, the player's controller and pose, and the navmesh.
  bool Build(EngineMap& map) {
    cc::World& w = *map.world;
    const cc::SceneObject& playerObject = map.player->Object();
    mMap = &map;
    mFilter.masks = w.GetSystem<cc::PhysicsWorld>().Settings().layerCollisionMasks;
    mFilter.enters = w.GetSystem<cc::PhysicsWorld>().Settings().triggerEnterMasks;
    map.recording = true;
    map.PollColliders();
    for (; mColliderNext < map.colliderLog.size(); ++mColliderNext) Apply(map.colliderLog[mColliderNext]);
    if (!mCapsule) return false;
    const cc::CharacterController& cc = *map.player;
    mSlopeCos = std::cos(std::clamp(cc.slopeLimit, 0.0f, 90.0f) * cc::kDeg2Rad);
    mStepOffset = std::max(cc.stepOffset, 0.0f);
    if (const cc::Component* fps = playerObject.GetComponentByTypeName("FPSController"))
      mWalkSpeed = cc::ComponentToJson(*fps).value("walkSpeed", mWalkSpeed);
    mPosition = map.player->GetTransform().Position();
    mRotation = map.player->GetTransform().Rotation();
    mFrame = map.frame;

    const cc::NavigationSystem& nav = w.GetSystem<cc::NavigationSystem>();
    if (const dtNavMesh* mesh = nav.DetourNavMesh()) {
      mCrowd = dtAllocCrowd();
      if (!mCrowd->init(cc::NavCrowdSettings{}.maxAgents, cc::NavCrowdSettings{}.maxAgentRadius, const_cast<dtNavMesh*>(mesh)))
        return false;
      if (dtCrowd* engine = map.Crowd()) {
        // The crowd's settings made when the engine's crowd was made, then its whole history.
        for (int i = 0; i < DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS; ++i)
          mCrowd->setObstacleAvoidanceParams(i, engine->getObstacleAvoidanceParams(i));
        for (; mLogNext < map.crowdLog.size(); ++mLogNext) Call(map.crowdLog[mLogNext]);
      }
    }
    return true;
  }

  // One collider event of the engine's map: a copy made, removed or moved as the engine did it.
  void Apply(const EngineMap::ColliderEvent& e) {
    if (size_t(e.slot) >= mSlots.size()) mSlots.resize(size_t(e.slot) + 1, nullptr);
    btCollisionObject*& slot = mSlots[size_t(e.slot)];
    const ColliderCopy& k = e.copy;
    if (e.kind == EngineMap::ColliderEvent::Move) {
      if (!slot || slot->getUserIndex() == kBody) return;  // bodies are simulated here
      slot->setWorldTransform(btTransform(btQuaternion(k.rotation.x, k.rotation.y, k.rotation.z, k.rotation.w), ToBt(k.position)));
      mWorld.updateSingleAabb(slot);
      Moved(*slot);
      return;
    }
    if (e.kind == EngineMap::ColliderEvent::Remove) {
      if (!slot) return;
      mWorld.removeCollisionObject(slot);
      mMoved.erase(std::remove(mMoved.begin(), mMoved.end(), slot), mMoved.end());
      mBodies.erase(std::remove(mBodies.begin(), mBodies.end(), slot), mBodies.end());
      for (size_t i = 0; i < mObjects.size(); ++i) {
        if (mObjects[i].get() != slot) continue;
        mObjects.erase(mObjects.begin() + long(i));
        mShapes.erase(mShapes.begin() + long(i));
        break;
      }
      slot = nullptr;
      return;
    }
    std::unique_ptr<btCollisionShape> shape;
    switch (k.shape) {
      case ColliderCopy::Player: {
        const cc::CharacterController& cc = *mMap->player;
        const Vec3 sc = glm::abs(cc.GetTransform().LossyScale());
        const float r = std::max(cc.radius * std::max(sc.x, sc.z), 1e-4f);
        const float h = std::max(cc.height * sc.y, 2.0f * r);
        mHalfSegment = 0.5f * (h - 2.0f * r);
        mRadius = r;
        shape = std::make_unique<btCapsuleShape>(r, h - 2.0f * r);
        mSweepShape = std::make_unique<btCapsuleShape>(r + std::max(cc.skinWidth, 1e-4f), h - 2.0f * r);
        break;
      }
      case ColliderCopy::Box: {
        if (k.dims.x < 0.0f) {
          ++mSkipped;
          return;
        }
        auto box = std::make_unique<btBoxShape>(ToBt(k.dims));
        box->setMargin(std::min(0.04f, 0.25f * std::min({k.dims.x, k.dims.y, k.dims.z})));
        shape = std::move(box);
        break;
      }
      case ColliderCopy::Sphere: shape = std::make_unique<btSphereShape>(k.dims.x); break;
      case ColliderCopy::Capsule: shape = std::make_unique<btCapsuleShape>(k.dims.x, k.dims.y - 2.0f * k.dims.x); break;
    }
    if (k.body) {
      AddBody(e, k, std::move(shape));
      return;
    }
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(shape.get());
    int flags = k.dynamic ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (k.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o->setCollisionFlags(flags);
    o->forceActivationState(ISLAND_SLEEPING);  // active only in steps it moved in, so resting bodies can sleep
    o->setWorldTransform(btTransform(btQuaternion(k.rotation.x, k.rotation.y, k.rotation.z, k.rotation.w), ToBt(k.position)));
    // A trigger under the player still reports what it touches; only the player's solid parts are
    // left out of its own sweeps.
    o->setUserIndex(k.trigger ? kTrigger : k.own ? kOwn : kSolid);
    o->setUserPointer(reinterpret_cast<void*>(uintptr_t(e.copy.object)));
    o->setUserIndex2(k.dynamic ? 1 : 0);
    o->setUserIndex3(k.layer);
    mWorld.addCollisionObject(o.get(), k.dynamic ? kGroupKinematic : kGroupStatic, k.dynamic ? kMaskKinematic : kMaskStatic);
    if (k.shape == ColliderCopy::Player) {
      mCapsule = o.get();
      mCenter = mMap->player->center;
    }
    slot = o.get();
    mShapes.push_back(std::move(shape));
    mObjects.push_back(std::move(o));
  }

  // A loose prop: a rigid body of the collider's shape, simulated and put to sleep by the library.
  void AddBody(const EngineMap::ColliderEvent& e, const ColliderCopy& k, std::unique_ptr<btCollisionShape> shape) {
    const btTransform pose(btQuaternion(k.bodyRotation.x, k.bodyRotation.y, k.bodyRotation.z, k.bodyRotation.w), ToBt(k.bodyPosition));
    const btTransform part(btQuaternion(k.rotation.x, k.rotation.y, k.rotation.z, k.rotation.w), ToBt(k.position));
    auto compound = std::make_unique<btCompoundShape>(false, 1);
    compound->addChildShape(pose.inverse() * part, shape.get());
    btVector3 inertia(0, 0, 0);
    compound->calculateLocalInertia(k.mass, inertia);
    auto body = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(k.mass, nullptr, compound.get(), inertia));
    body->setWorldTransform(pose);
    body->setUserIndex(kBody);
    body->setUserPointer(reinterpret_cast<void*>(uintptr_t(k.object)));
    body->setUserIndex2(1);
    body->setUserIndex3(k.layer);
    mWorld.addRigidBody(body.get(), kGroupBody, kMaskBody);
    if (k.asleep) body->setActivationState(ISLAND_SLEEPING);  // copied at rest, as the engine holds it
    mSlots[size_t(e.slot)] = body.get();
    mBodies.push_back(body.get());
    mShapes.push_back(std::move(shape));
    mObjects.push_back(std::move(body));
    mShapes.push_back(std::move(compound));
    mObjects.push_back(nullptr);
  }

  // A moved kinematic collider wakes the bodies it reaches, in this step only.
  void Moved(btCollisionObject& o) {
    o.setUserIndex2(int(mStep << 1) | (o.getUserIndex2() & 1));
    if (o.getActivationState() == ISLAND_SLEEPING) {
      o.forceActivationState(ACTIVE_TAG);
      mMoved.push_back(&o);
    }
  }

  // One of the engine's crowd calls, made on the peer's crowd.
  void Call(const EngineMap::CrowdEvent& e) {
    using C = cc::NavigationSystem::CrowdCall;
    if (e.call.kind == C::SetFilter) {
      dtQueryFilter* f = mCrowd->getEditableFilter(e.call.agent);
      f->setIncludeFlags(static_cast<unsigned short>(e.call.ref));
      f->setExcludeFlags(0);
      return;
    }
    if (e.call.kind == C::Update) {
      mCrowd->update(e.call.seconds, nullptr);
      return;
    }
    if (e.call.kind == C::AddAgent) {
      if (e.call.agent < 0) return;
      if (size_t(e.call.agent) >= mAgentOf.size()) mAgentOf.resize(size_t(e.call.agent) + 1, -1);
      mAgentOf[size_t(e.call.agent)] = mCrowd->addAgent(&e.call.position.x, &e.params);
      ++mJoined;
      return;
    }
    const int index = e.call.agent >= 0 && size_t(e.call.agent) < mAgentOf.size() ? mAgentOf[size_t(e.call.agent)] : -1;
    if (index < 0) return;
    switch (e.call.kind) {
      case C::RemoveAgent:
        mCrowd->removeAgent(index);
        mAgentOf[size_t(e.call.agent)] = -1;
        break;
      case C::SetParameters: mCrowd->updateAgentParameters(index, &e.params); break;
      case C::MoveTarget: mCrowd->requestMoveTarget(index, e.call.ref, &e.call.position.x); break;
      case C::StopAgent: {
        const float zero[3] = {0.0f, 0.0f, 0.0f};
        mCrowd->requestMoveVelocity(index, zero);
        dtCrowdAgent* a = mCrowd->getEditableAgent(index);
        dtVset(a->vel, 0, 0, 0);
        dtVset(a->nvel, 0, 0, 0);
        dtVset(a->dvel, 0, 0, 0);
        break;
      }
      case C::ResetMoveTarget: mCrowd->resetMoveTarget(index); break;
      default: break;
    }
  }

  // The largest distance between an engine agent and its copy, metres.
  float AgentGap(dtCrowd& engine) const {
    float gap = 0.0f;
    for (size_t i = 0; i < mAgentOf.size(); ++i) {
      if (mAgentOf[i] < 0 || !engine.getAgent(int(i))->active) continue;
      const float* a = engine.getAgent(int(i))->npos;
      const float* b = mCrowd->getAgent(mAgentOf[i])->npos;
      gap = std::max(gap, glm::length(Vec3(a[0], a[1], a[2]) - Vec3(b[0], b[1], b[2])));
    }
    return gap;
  }
  size_t Joined() const { return mJoined; }
  size_t AgentCount() const { return size_t(std::count_if(mAgentOf.begin(), mAgentOf.end(), [](int i) { return i >= 0; })); }
  size_t RayCount() const { return mRayCount; }

  void Frame() {
    // The colliders the engine's game code and agents moved, made or removed in the last frame.
    for (; mColliderNext < mMap->colliderLog.size() && mMap->colliderLog[mColliderNext].frame <= mFrame; ++mColliderNext)
      Apply(mMap->colliderLog[mColliderNext]);
    // Physics steps of 0.02 s as the frame time accumulates, each: pair update, trigger tests.
    mAccumulator += double(kDt);
    while (mAccumulator + 1e-7 >= double(cc::Time::fixedDeltaTime)) {
      mAccumulator -= double(cc::Time::fixedDeltaTime);
      Step();
    }
    if (mCrowd) {
      // The crowd calls of the engine's frame, its update among them, in the order made.
      const auto& log = mMap->crowdLog;
      for (; mLogNext < log.size() && log[mLogNext].frame <= mFrame; ++mLogNext) Call(log[mLogNext]);
    }
    // The rays the engine's frame made, on the copied colliders.
    for (; mRayNext < mMap->rayLog.size() && mMap->rayLog[mRayNext].frame <= mFrame; ++mRayNext) Ray(mMap->rayLog[mRayNext].query);
    Move();
  }

  Vec3 Position() const { return mPosition; }
  size_t ObjectCount() const { return size_t(std::count_if(mObjects.begin(), mObjects.end(), [](const auto& o) { return o != nullptr; })); }
  size_t BodyCount() const { return mBodies.size(); }
  size_t SimulatedSteps() const { return mSimulated; }
  size_t SleepingBodies() const {
    return size_t(std::count_if(mBodies.begin(), mBodies.end(), [](const btCollisionObject* b) { return !b->isActive(); }));
  }
  int Skipped() const { return mSkipped; }
  int TriggerTests() const { return mTriggerTests; }

 private:

  struct OverlapTest : btCollisionWorld::ContactResultCallback {
    bool hit = false;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int, const btCollisionObjectWrapper*, int,
                             int) override {
      if (cp.getDistance() < 0.0f) hit = true;
      return 0;
    }
  };

  // Broadphase pairs by group and mask, then by the engine's layer table: the layers that meet,
  // and the layers whose triggers a layer can enter (a trigger is the side without contact response).
  struct LayerFilter : btOverlapFilterCallback {
    std::array<uint32_t, 32> masks{};
    std::array<uint32_t, 32> enters{};
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
      if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) || !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
        return false;
      const auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
      const auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
      const int l0 = o0->getUserIndex3() & 31, l1 = o1->getUserIndex3() & 31;
      if (!((masks[size_t(l0)] >> l1) & 1u)) return false;
      if (!o0->hasContactResponse() && !((enters[size_t(l1)] >> l0) & 1u)) return false;
      return o1->hasContactResponse() || ((enters[size_t(l0)] >> l1) & 1u);
    }
  };

  // Contacts only for pairs with a body; trigger overlaps are tested apart.
  static void NearFilter(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (a->getUserIndex() != kBody && b->getUserIndex() != kBody) return;
    if (!a->hasContactResponse() || !b->hasContactResponse()) return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
  }

  bool AnyAwake() const {
    return std::any_of(mBodies.begin(), mBodies.end(), [](const btCollisionObject* b) { return b->isActive(); });
  }

  void Step() {
    // Colliders that did not move since the last step rest again.
    size_t kept = 0;
    for (btCollisionObject* o : mMoved) {
      if ((o->getUserIndex2() >> 1) >= int(mStep)) {
        mMoved[kept++] = o;
      } else {
        o->forceActivationState(ISLAND_SLEEPING);
      }
    }
    mMoved.resize(kept);
    // The bodies are stepped while one is awake; a sleeping one wakes when a collider moved in
    // this step reaches it.
    bool pairsFresh = false;
    if (!mBodies.empty()) {
      if (!AnyAwake()) {
        mWorld.computeOverlappingPairs();
        pairsFresh = true;
        btBroadphasePairArray& pairs = mWorld.getPairCache()->getOverlappingPairArray();
        for (int i = 0; i < pairs.size(); ++i) {
          auto* a = static_cast<btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject);
          auto* b = static_cast<btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject);
          if (a->getUserIndex() != kBody) std::swap(a, b);
          if (a->getUserIndex() != kBody || a->isActive()) continue;
          if (b->getUserIndex() != kTrigger && b->hasContactResponse() && (b->getUserIndex2() >> 1) == int(mStep)) a->activate(true);
        }
      }
      if (AnyAwake()) {
        mWorld.stepSimulation(cc::Time::fixedDeltaTime, 0, cc::Time::fixedDeltaTime);
        pairsFresh = true;  // the step's own pair update
        ++mSimulated;
      }
    }
    ++mStep;
    if (!pairsFresh) mWorld.computeOverlappingPairs();
    btBroadphasePairArray& pairs = mWorld.getPairCache()->getOverlappingPairArray();
    mOverlaps.clear();
    for (int i = 0; i < pairs.size(); ++i) {
      auto* a = static_cast<btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject);
      auto* b = static_cast<btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject);
      if (a->getUserIndex() != kTrigger && b->getUserIndex() != kTrigger) continue;
      if (!(a->getUserIndex2() & 1) && !(b->getUserIndex2() & 1)) continue;
      if (a->getUserPointer() == b->getUserPointer()) continue;  // colliders of one object
      OverlapTest test;
      mWorld.contactPairTest(a, b, test);
      ++mTriggerTests;
      if (test.hit) mOverlaps.push_back({a, b});
    }
  }

  // A ray as the engine filters it: by layer mask, never the "Ignore Raycast" layer, triggers only
  // when asked.
  template <class Base>
  struct RayFilter : Base {
    using Base::Base;
    uint32_t mask = 0;
    bool triggers = false;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      if (o->getUserIndex() == kTrigger && !triggers) return false;
      const int layer = o->getUserIndex3();
      return layer != cc::Layers::IgnoreRaycast && ((mask >> layer) & 1u);
    }
  };
  void Ray(const cc::PhysicsWorld::RayRecord& q) {
    const btVector3 from = ToBt(q.origin), to = ToBt(q.origin + q.direction * q.distance);
    if (q.all) {
      RayFilter<btCollisionWorld::AllHitsRayResultCallback> r(from, to);
      r.mask = q.layerMask;
      r.triggers = q.triggers == cc::QueryTriggers::Collide;
      mWorld.rayTest(from, to, r);
      mRayHits += r.m_collisionObjects.size();
    } else {
      RayFilter<btCollisionWorld::ClosestRayResultCallback> r(from, to);
      r.mask = q.layerMask;
      r.triggers = q.triggers == cc::QueryTriggers::Collide;
      mWorld.rayTest(from, to, r);
      mRayHits += r.hasHit() ? 1 : 0;
    }
    ++mRayCount;
  }

  static bool Blocks(const btBroadphaseProxy* proxy, const btCollisionObject* self) {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return o != self && o->getUserIndex() == kSolid;
  }

  struct Sweep : btCollisionWorld::ConvexResultCallback {
    const btCollisionObject* self = nullptr;
    btVector3 dir, normal{0, 0, 0}, hitPoint{0, 0, 0};
    bool hit = false;
    bool needsCollision(btBroadphaseProxy* proxy) const override { return Blocks(proxy, self); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
      const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                             : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      if (n.dot(dir) > -0.01f) return m_closestHitFraction;
      hit = true;
      normal = n;
      hitPoint = r.m_hitPointLocal;
      m_closestHitFraction = r.m_hitFraction;
      return r.m_hitFraction;
    }
  };

  struct Penetration : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* self = nullptr;
    btVector3 push{0, 0, 0};
    float deepest = 0.0f;
    bool needsCollision(btBroadphaseProxy* proxy) const override { return Blocks(proxy, self); }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int, const btCollisionObjectWrapper*, int,
                             int) override {
      const float depth = -cp.getDistance();
      if (depth <= 1e-4f || depth <= deepest) return 0;
      deepest = depth;
      push = cp.m_normalWorldOnB * ((a->getCollisionObject() == self ? 1.0f : -1.0f) * depth);
      return 0;
    }
  };

  // The player's walk of one frame: the stick turned into a world move under a strong downward
  // pull, then the controller's move with collision.
  void Move() {
    Vec2 d = StickAt(mFrame++);
    const float len = glm::length(d);
    d = len > 0.00001f ? d / len : Vec2(0.0f);
    const Vec3 dir = mRotation * Vec3(d.x, 0.0f, d.y);
    Vec3 velocity = dir * mWalkSpeed;
    velocity.y = dir.y * mWalkSpeed - 3045.0f * kDt;
    const Vec3 delta = velocity * kDt;

    btVector3 pos = ToBt(mPosition + mCenter);
    const btVector3 start = pos;
    for (int i = 0; i < 4; ++i) {
      mCapsule->setWorldTransform(btTransform(btQuaternion::getIdentity(), pos));
      Penetration pq;
      pq.self = mCapsule;
      mWorld.contactTest(mCapsule, pq);
      if (pq.deepest <= 0.0f) break;
      pos += pq.push * 1.01f;
    }
    btVector3 contact;
    auto sweep = [&](const btVector3& move, btVector3& normal) {
      const float l = move.length();
      if (l < 1e-6f) return false;
      Sweep q;
      q.self = mCapsule;
      q.dir = move / l;
      mWorld.convexSweepTest(mSweepShape.get(), btTransform(btQuaternion::getIdentity(), pos),
                             btTransform(btQuaternion::getIdentity(), pos + move), q, 0.0f);
      if (!q.hit) {
        pos += move;
        return false;
      }
      pos += move * q.m_closestHitFraction;
      contact = q.hitPoint;
      normal = q.normal.length2() > 0 ? q.normal.normalized() : -q.dir;
      return true;
    };
    const btVector3 horizontal(delta.x, 0, delta.z);
    const bool walking = horizontal.length2() > 1e-12f;
    const btVector3 origin = pos;
    const float bottomY = origin.y() - mHalfSegment - mRadius;
    auto phases = [&](float stepUp) {
      pos = origin;
      btVector3 n;
      const float up = stepUp + std::max(delta.y, 0.0f);
      if (up > 0.0f) sweep(btVector3(0, up, 0), n);
      const float risen = pos.y() - origin.y();
      btVector3 remaining = horizontal;
      for (int i = 0; walking && i < 4; ++i) {
        if (remaining.length() < 1e-6f) break;
        const btVector3 before = pos;
        if (!sweep(remaining, n)) break;
        const btVector3 leftover = remaining - (pos - before);
        n.setY(0);
        if (n.length2() < 1e-8f) break;
        n.normalize();
        remaining = leftover - n * leftover.dot(n);
        if (remaining.dot(horizontal) <= 0.0f) break;
      }
      remaining = btVector3(0, -(risen - delta.y), 0);
      for (int i = 0; i < 4 && remaining.y() < -1e-6f; ++i) {
        const btVector3 before = pos;
        if (!sweep(remaining, n)) break;
        if (n.y() >= mSlopeCos) {
          if (stepUp > 0.0f && contact.y() - bottomY > stepUp + 1e-3f) return false;
          break;
        }
        const btVector3 leftover = remaining - (pos - before);
        remaining = leftover - n * leftover.dot(n);
      }
      return true;
    };
    if (!phases(walking ? mStepOffset : 0.0f)) phases(0.0f);
    mPosition += FromBt(pos - start);
    mCapsule->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(mPosition + mCenter)));
    mWorld.updateSingleAabb(mCapsule);
  }

  btDefaultCollisionConfiguration mConfig;
  btCollisionDispatcher mDispatcher{&mConfig};
  btDbvtBroadphase mBroadphase;
  btSequentialImpulseConstraintSolver mSolver;
  btDiscreteDynamicsWorld mWorld{&mDispatcher, &mBroadphase, &mSolver, &mConfig};
  LayerFilter mFilter;
  std::vector<btCollisionObject*> mBodies;  // the loose props
  std::vector<btCollisionObject*> mMoved;   // kinematic colliders active for the steps they moved in
  uint32_t mStep = 1;
  size_t mSimulated = 0;
  std::vector<std::unique_ptr<btCollisionShape>> mShapes;
  std::vector<std::unique_ptr<btCollisionObject>> mObjects;
  std::unique_ptr<btConvexShape> mSweepShape;
  btCollisionObject* mCapsule = nullptr;
  std::vector<std::pair<const btCollisionObject*, const btCollisionObject*>> mOverlaps;
  dtCrowd* mCrowd = nullptr;
  std::vector<int> mAgentOf;  // peer index by engine index
  EngineMap* mMap = nullptr;
  std::vector<btCollisionObject*> mSlots;  // the copy of each engine collider slot
  size_t mColliderNext = 0;
  size_t mJoined = 0;
  size_t mRayNext = 0;
  size_t mRayCount = 0, mRayHits = 0;
  size_t mLogNext = 0;
  Vec3 mPosition{0.0f}, mCenter{0.0f};
  cc::Quat mRotation{1, 0, 0, 0};
  float mWalkSpeed = 5.0f, mRadius = 0.5f, mHalfSegment = 0.5f, mSlopeCos = 0.7f, mStepOffset = 0.3f;
  double mAccumulator = 0.0;
  int mFrame = 0;
  int mSkipped = 0;
  int mTriggerTests = 0;
};


int Arg(int argc, char** argv, const char* name, int fallback) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], name) == 0) return std::max(1, std::atoi(argv[i + 1]));
  return fallback;
}

bool Flag(int argc, char** argv, const char* name) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], name) == 0) return true;
  return false;
}

// A seeded walk of `count` agents between far points of the map's navmesh, added to the engine's
// map before the peer copies it (the traffic and people are not on the map yet).
void AddWalkers(EngineMap& map, int count) {
  cc::NavigationSystem& nav = map.world->GetSystem<cc::NavigationSystem>();
  uint64_t state = 12345;
  auto next = [&] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return float((state >> 33) % 10000) / 10000.0f;
  };
  auto point = [&] {
    for (;;) {
      const Vec3 p = map.PlayerPosition() + Vec3(next() * 300.0f - 150.0f, 0.0f, next() * 300.0f - 150.0f);
      cc::NavMeshHit hit;
      if (nav.SamplePosition(p, 10.0f, -1, hit)) return hit.position;
    }
  };
  for (int i = 0; i < count; ++i) {
    cc::SceneObject& o = map.world->CreateObject("Walker" + std::to_string(i));
    o.GetTransform().SetPosition(point());
    o.AddComponent<cc::NavMeshAgent>()->SetDestination(point());
  }
  map.world->Frame(0.0f);  // they join the crowd and ask for their paths; nothing moves yet
}

struct CaseResult {
  std::string name;
  double engine = 0.0, bare = 0.0;  // CPU microseconds per frame
  bool same = false;
};

// One case: the map frame against its bare peer, timed or counted, then checked for the same end.
bool RunCase(const std::string& name, Case c, int walkers, int frames, int rounds, bool callgrind, std::vector<CaseResult>& results) {
  EngineMap map;
  if (!map.Load(c)) {
    std::fprintf(stderr, "Map0 did not load or has no player\n");
    return false;
  }
  if (walkers > 0) AddWalkers(map, walkers);
  dtCrowd* engineCrowd = map.Crowd();
  BarePeer bare;
  if (!bare.Build(map)) {
    std::fprintf(stderr, "the bare peer could not be built\n");
    return false;
  }
  int components = 0, updaters = 0, fixedUpdaters = 0;
  map.world->ForEachComponentOfType<cc::Component>([&](cc::Component& k) {
    ++components;
    updaters += k.Class()->hasUpdate ? 1 : 0;
    fixedUpdaters += k.Class()->hasFixedUpdate ? 1 : 0;
  });
  int people = 0, cars = 0;
  for (People* p : map.world->FindObjectsOfType<People>()) people += p ? 1 : 0;
  for (Car* k : map.world->FindObjectsOfType<Car>()) cars += k ? 1 : 0;
  std::printf("%s: %zu objects, %d components (%d with Update, %d with FixedUpdate), %zu collision objects "
              "copied (%d skipped), %zu navmesh agents (%d people, %d cars)\n",
              name.c_str(), map.world->ObjectCount(), components, updaters, fixedUpdaters, bare.ObjectCount(), bare.Skipped(),
              bare.AgentCount(), people, cars);
  const Vec3 startEngine = map.PlayerPosition(), startBare = bare.Position();
  CaseResult r{name};
  if (callgrind) {
    // Two dumps: the engine's frames (World::Frame only), then the bare frames.
    map.callgrind = true;
    CALLGRIND_ZERO_STATS;
    for (int i = 0; i < frames; ++i) map.Frame();
    CALLGRIND_DUMP_STATS_AT("engine");
    CALLGRIND_TOGGLE_COLLECT;
    for (int i = 0; i < frames; ++i) bare.Frame();
    CALLGRIND_TOGGLE_COLLECT;
    CALLGRIND_DUMP_STATS_AT("bare");
  } else {
    std::vector<double> engine, peer;
    for (int k = 0; k < rounds; ++k) {
      double seconds = 0.0;
      for (int i = 0; i < frames; ++i) seconds += map.Frame();
      engine.push_back(seconds * 1e6 / double(frames));
      const double t0 = CpuSeconds();
      for (int i = 0; i < frames; ++i) bare.Frame();
      peer.push_back((CpuSeconds() - t0) * 1e6 / double(frames));
    }
    std::sort(engine.begin(), engine.end());
    std::sort(peer.begin(), peer.end());
    r.engine = engine[engine.size() / 2];
    r.bare = peer[peer.size() / 2];
  }
  const Vec3 pe = map.PlayerPosition(), pb = bare.Position();
  const float gap = glm::length(pe - pb);
  const float agentGap = engineCrowd ? bare.AgentGap(*engineCrowd) : 0.0f;
  std::printf("  player walked %.2f m (engine) / %.2f m (bare); end positions differ by %.4f m; agents by up to %.4f m; "
              "%zu rays replayed; %zu agents joined; %zu crowd calls, %zu collider events replayed\n",
              double(glm::length(pe - startEngine)), double(glm::length(pb - startBare)), double(gap), double(agentGap),
              bare.RayCount(), bare.Joined(), map.crowdLog.size(), map.colliderLog.size());
  const cc::PhysicsWorld& physics = map.world->GetSystem<cc::PhysicsWorld>();
  std::printf("  loose props: engine %zu (%zu asleep, %llu simulated steps since the load), bare %zu (%zu asleep, %zu simulated steps)\n",
              physics.BodyCount(), physics.SleepingBodyCount(), static_cast<unsigned long long>(physics.SimulatedSteps()),
              bare.BodyCount(), bare.SleepingBodies(), bare.SimulatedSteps());
  // On the populated map the people and cars bump into the player, which the peer's own walk does
  // not feel, so there the player may end elsewhere; the crowds' agents always end together.
  r.same = (c == Case::Populated || gap < 0.05f) && agentGap < 0.05f;
  results.push_back(r);
  return r.same;
}

}  // namespace

int main(int argc, char** argv) {
  const bool callgrind = Flag(argc, argv, "--callgrind");
  const int frames = Arg(argc, argv, "--frames", callgrind ? 200 : 2000);
  const int rounds = Arg(argc, argv, "--rounds", 5);
  const int walkers = Arg(argc, argv, "--walkers", 16);
  // --case empty|walkers|populated runs one case (callgrind counts one case per run).
  std::string only;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--case") == 0) only = argv[i + 1];
  if (callgrind && only.empty()) only = "empty";
  std::vector<CaseResult> results;
  bool same = true;
  if (only.empty() || only == "empty") same = RunCase("empty map", Case::Empty, 0, frames, rounds, callgrind, results) && same;
  if (only.empty() || only == "walkers")
    same = RunCase("map with " + std::to_string(walkers) + " walkers", Case::Walkers, walkers, frames, rounds, callgrind, results) && same;
  if (only.empty() || only == "populated")
    same = RunCase("populated map (caps)", Case::Populated, 0, frames, rounds, callgrind, results) && same;
  if (!callgrind && !results.empty()) {
    std::printf("\n%-36s %12s %12s %8s   (median CPU time per frame of %d rounds x %d frames)\n", "case", "engine us",
                "bare us", "ratio", rounds, frames);
    for (const CaseResult& r : results)
      std::printf("%-36s %12.2f %12.2f %8.2f\n", r.name.c_str(), r.engine, r.bare, r.engine / r.bare);
  }
  if (!same) {
    std::fprintf(stderr, "the engine and the bare peer did not end in the same place\n");
    return 1;
  }
  return 0;
}
