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
// The populated case (the map with its traffic and people) runs when the map has navmesh agents;
// until then it reports that it has nothing to compare.
#include <valgrind/callgrind.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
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
#include "engine/platform/AppServices.h"
#include "engine/ui/UISystem.h"

namespace {

using cc::Vec2;
using cc::Vec3;

constexpr float kDt = 1.0f / 60.0f;
constexpr int kWarmUpFrames = 120;

// Broadphase groups as the engine uses them: static scenery never pairs with static scenery.
constexpr int kGroupStatic = 1 << 6;
constexpr int kGroupKinematic = 1 << 7;
constexpr int kMaskStatic = kGroupKinematic | (1 << 8) | (1 << 9);
constexpr int kMaskKinematic = kGroupStatic | kGroupKinematic | (1 << 8) | (1 << 9);

// What a bare collision object stands for (its user index).
enum Role { kSolid = 0, kTrigger = 1, kOwn = 2 };

btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
Vec3 FromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }

// The stick input of frame `i` of a run: a slow circle.
Vec2 StickAt(int i) {
  const float a = float(i) * 0.01f;
  return Vec2(std::sin(a), std::cos(a));
}

// ---- the engine side ----

struct EngineMap {
  std::unique_ptr<cc::World> world;
  cc::ui::UISystem* ui = nullptr;
  bool recordRays = false;  // from when the peer is built
  cc::CharacterController* player = nullptr;
  int frame = 0;

  // `withAgents` false: the map without its navmesh agents and their objects (the antagonist, and
  // traffic and people once they exist), so that nothing the peer does not copy acts on the map.
  bool Load(bool withAgents) {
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
      if (recordRays) rayLog.push_back({frame - 1, q});
    });
    if (!withAgents) {
      for (cc::NavMeshAgent* a : world->FindObjectsOfType<cc::NavMeshAgent>(true)) world->Destroy(&a->Object());
    }
    for (int i = 0; i < kWarmUpFrames; ++i) world->Frame(kDt);
    for (cc::CharacterController* c : world->FindObjectsOfType<cc::CharacterController>())
      if (c->Object().CompareTag("Player")) player = c;
    return player != nullptr;
  }

  // What happened to the engine's crowd agents during an engine frame, for the peer to do at the
  // same point of its run: an agent joined (people spawning), left, or got another move target (the
  // game's choice, or the engine stopping an agent that arrived).
  struct AgentEvent {
    enum Kind { Join, Leave, Target } kind;
    int frame;  // the engine frame after which it was seen
    int agent;  // crowd index
    dtPolyRef ref = 0;
    Vec3 position{0.0f};         // Join: where; Target: the target
    dtCrowdAgentParams params{};  // Join
  };
  std::vector<AgentEvent> agentLog;
  // Every ray query the engine's frames made (the antagonist's sight lines, ...), by frame.
  struct Ray {
    int frame;
    cc::PhysicsWorld::RayRecord query;
  };
  std::vector<Ray> rayLog;

  void Frame() {
    ui->SetMoveOverride(StickAt(frame++));
    world->Frame(kDt);
    if (!crowd) return;
    bool left = false;
    for (Tracked& t : tracked) {
      if (t.agent < 0) continue;
      const dtCrowdAgent* a = crowd->getAgent(t.agent);
      if (!a->active || a->params.userData != t.owner) {
        agentLog.push_back({AgentEvent::Leave, frame, t.agent});
        t.agent = -1;
        left = true;
        continue;
      }
      if (a->targetRef == t.lastTarget) continue;
      t.lastTarget = a->targetRef;
      agentLog.push_back({AgentEvent::Target, frame, t.agent, a->targetRef, Vec3(a->targetPos[0], a->targetPos[1], a->targetPos[2])});
    }
    // Look for agents that joined only when the count says so (the crowd has a thousand slots).
    const int active = world->GetSystem<cc::NavigationSystem>().ActiveAgentCount();
    if (active == activeAgents && !left) return;
    activeAgents = active;
    for (int i = 0; i < crowd->getAgentCount(); ++i) {
      const dtCrowdAgent* a = crowd->getAgent(i);
      if (!a->active) continue;
      const bool known = std::any_of(tracked.begin(), tracked.end(), [&](const Tracked& t) { return t.agent == i; });
      if (known) continue;
      AgentEvent e{AgentEvent::Join, frame, i, a->targetRef, Vec3(a->npos[0], a->npos[1], a->npos[2]), a->params};
      agentLog.push_back(e);
      if (a->targetRef) agentLog.push_back({AgentEvent::Target, frame, i, a->targetRef, Vec3(a->targetPos[0], a->targetPos[1], a->targetPos[2])});
      tracked.push_back({i, a->targetRef, a->params.userData});
    }
  }
  // The crowd agents the peer has copies of, the target each had last and whose agent it is.
  struct Tracked {
    int agent;  // -1 once it left
    dtPolyRef lastTarget;
    void* owner;
  };
  std::vector<Tracked> tracked;
  dtCrowd* crowd = nullptr;
  int activeAgents = 0;

  // The library's getters are not const; the peer only reads the engine's crowd.
  dtCrowd* Crowd() const { return const_cast<dtCrowd*>(world->GetSystem<cc::NavigationSystem>().DetourCrowd()); }

  Vec3 PlayerPosition() const { return player->GetTransform().Position(); }
};

// ---- the bare side ----

class BarePeer {
 public:
  ~BarePeer() {
    for (auto& o : mObjects) mWorld.removeCollisionObject(o.get());
    if (mCrowd) dtFreeCrowd(mCrowd);
  }

  // Copies the engine map's colliders, the player's controller and pose, and the navmesh.
  bool Build(EngineMap& map) {
    cc::World& w = *map.world;
    cc::PhysicsWorld& physics = w.GetSystem<cc::PhysicsWorld>();
    const cc::SceneObject& playerObject = map.player->Object();
    for (cc::Collider* c : w.FindObjectsOfType<cc::Collider>()) {
      if (!c->IsRegistered()) continue;
      const cc::Transform& t = c->GetTransform();
      const Vec3 sc = glm::abs(t.LossyScale());
      std::unique_ptr<btCollisionShape> shape;
      if (c == map.player) {
        const cc::CharacterController& cc = *map.player;
        const float r = std::max(cc.radius * std::max(sc.x, sc.z), 1e-4f);
        const float h = std::max(cc.height * sc.y, 2.0f * r);
        mHalfSegment = 0.5f * (h - 2.0f * r);
        mRadius = r;
        shape = std::make_unique<btCapsuleShape>(r, h - 2.0f * r);
        mSweepShape = std::make_unique<btCapsuleShape>(r + std::max(cc.skinWidth, 1e-4f), h - 2.0f * r);
      } else if (auto* box = dynamic_cast<cc::BoxCollider*>(c)) {
        const Vec3 half = glm::max(0.5f * box->size * sc, Vec3(1e-4f));
        auto b = std::make_unique<btBoxShape>(ToBt(half));
        b->setMargin(std::min(0.04f, 0.25f * std::min({half.x, half.y, half.z})));
        shape = std::move(b);
      } else if (auto* sphere = dynamic_cast<cc::SphereCollider*>(c)) {
        shape = std::make_unique<btSphereShape>(std::max(sphere->radius * std::max({sc.x, sc.y, sc.z}), 1e-4f));
      } else if (auto* cap = dynamic_cast<cc::CapsuleCollider*>(c)) {
        const float r = std::max(cap->radius * std::max(sc.x, sc.z), 1e-4f);
        const float h = std::max(cap->height * sc.y, 2.0f * r);
        shape = std::make_unique<btCapsuleShape>(r, h - 2.0f * r);
      } else {
        ++mSkipped;  // meshes: none on the map today
        continue;
      }
      auto o = std::make_unique<btCollisionObject>();
      o->setCollisionShape(shape.get());
      const bool dynamic = physics.IsDynamic(*c);
      const bool trigger = c->isTrigger && c != map.player;
      int flags = dynamic ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
      if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
      o->setCollisionFlags(flags);
      o->forceActivationState(dynamic ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
      const Vec3 p = t.TransformPoint(c->center);
      const cc::Quat q = c == map.player ? cc::IdentityQuat() : t.Rotation();
      o->setWorldTransform(btTransform(btQuaternion(q.x, q.y, q.z, q.w), ToBt(p)));
      const bool own = c->GetTransform().IsChildOf(playerObject.GetTransform());
      o->setUserIndex(own ? kOwn : trigger ? kTrigger : kSolid);
      o->setUserIndex2(dynamic ? 1 : 0);
      o->setUserIndex3(c->Object().Layer());
      mWorld.addCollisionObject(o.get(), dynamic ? kGroupKinematic : kGroupStatic, dynamic ? kMaskKinematic : kMaskStatic);
      if (c == map.player) {
        mCapsule = o.get();
        mCenter = c->center;
      }
      mShapes.push_back(std::move(shape));
      mObjects.push_back(std::move(o));
    }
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
        CopyCrowd(*engine);
        map.crowd = engine;
        for (const MirroredAgent& m : mAgents)
          map.tracked.push_back({m.engineIndex, engine->getAgent(m.engineIndex)->targetRef, engine->getAgent(m.engineIndex)->params.userData});
        map.activeAgents = map.world->GetSystem<cc::NavigationSystem>().ActiveAgentCount();
        mLog = &map.agentLog;
      }
    }
    mRays = &map.rayLog;
    map.recordRays = true;
    return true;
  }

  // The same agents as the engine's crowd: its filters and avoidance settings, then each agent at
  // its position with its parameters and move target. Done before the engine's crowd has moved them,
  // the two crowds then walk the same paths.
  void CopyCrowd(dtCrowd& engine) {
    for (int i = 0; i < DT_CROWD_MAX_QUERY_FILTER_TYPE; ++i) *mCrowd->getEditableFilter(i) = *engine.getFilter(i);
    for (int i = 0; i < DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS; ++i)
      mCrowd->setObstacleAvoidanceParams(i, engine.getObstacleAvoidanceParams(i));
    for (int i = 0; i < engine.getAgentCount(); ++i) {
      const dtCrowdAgent* a = engine.getAgent(i);
      if (!a->active) continue;
      const int index = mCrowd->addAgent(a->npos, &a->params);
      if (a->targetState != DT_CROWDAGENT_TARGET_NONE && a->targetRef) mCrowd->requestMoveTarget(index, a->targetRef, a->targetPos);
      mAgents.push_back({i, index});
      mAgentOf.resize(size_t(i) + 1, -1);
      mAgentOf[size_t(i)] = index;
    }
  }

  // The largest distance between an engine agent and its copy, metres.
  float AgentGap(dtCrowd& engine) const {
    float gap = 0.0f;
    for (const MirroredAgent& m : mAgents) {
      const float* a = engine.getAgent(m.engineIndex)->npos;
      const float* b = mCrowd->getAgent(m.index)->npos;
      gap = std::max(gap, glm::length(Vec3(a[0], a[1], a[2]) - Vec3(b[0], b[1], b[2])));
    }
    return gap;
  }
  size_t AgentCount() const { return mAgents.size(); }
  size_t RayCount() const { return mRayCount; }

  void Frame() {
    // Physics steps of 0.02 s as the frame time accumulates, each: pair update, trigger tests.
    mAccumulator += double(kDt);
    while (mAccumulator + 1e-7 >= double(cc::Time::fixedDeltaTime)) {
      mAccumulator -= double(cc::Time::fixedDeltaTime);
      Step();
    }
    if (mCrowd) {
      // What the engine's frames did to their agents before this point of the run.
      for (; mLog && mLogNext < mLog->size() && (*mLog)[mLogNext].frame <= mFrame; ++mLogNext) {
        const EngineMap::AgentEvent& e = (*mLog)[mLogNext];
        if (e.kind == EngineMap::AgentEvent::Join) {
          if (size_t(e.agent) >= mAgentOf.size()) mAgentOf.resize(size_t(e.agent) + 1, -1);
          mAgentOf[size_t(e.agent)] = mCrowd->addAgent(&e.position.x, &e.params);
          continue;
        }
        const int index = size_t(e.agent) < mAgentOf.size() ? mAgentOf[size_t(e.agent)] : -1;
        if (index < 0) continue;
        if (e.kind == EngineMap::AgentEvent::Leave) {
          mCrowd->removeAgent(index);
          mAgentOf[size_t(e.agent)] = -1;
        } else if (e.ref) {
          mCrowd->requestMoveTarget(index, e.ref, &e.position.x);
        } else {
          mCrowd->resetMoveTarget(index);
        }
      }
      mCrowd->update(kDt, nullptr);
    }
    // The rays the engine's frame made, on the copied colliders.
    for (; mRays && mRayNext < mRays->size() && (*mRays)[mRayNext].frame <= mFrame; ++mRayNext) Ray((*mRays)[mRayNext].query);
    Move();
  }

  Vec3 Position() const { return mPosition; }
  size_t ObjectCount() const { return mObjects.size(); }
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

  void Step() {
    mWorld.computeOverlappingPairs();
    btBroadphasePairArray& pairs = mWorld.getPairCache()->getOverlappingPairArray();
    mOverlaps.clear();
    for (int i = 0; i < pairs.size(); ++i) {
      auto* a = static_cast<btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject);
      auto* b = static_cast<btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject);
      if (a->getUserIndex() != kTrigger && b->getUserIndex() != kTrigger) continue;
      if (!a->getUserIndex2() && !b->getUserIndex2()) continue;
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
  btCollisionWorld mWorld{&mDispatcher, &mBroadphase, &mConfig};
  std::vector<std::unique_ptr<btCollisionShape>> mShapes;
  std::vector<std::unique_ptr<btCollisionObject>> mObjects;
  std::unique_ptr<btConvexShape> mSweepShape;
  btCollisionObject* mCapsule = nullptr;
  std::vector<std::pair<const btCollisionObject*, const btCollisionObject*>> mOverlaps;
  dtCrowd* mCrowd = nullptr;
  struct MirroredAgent {
    int engineIndex;
    int index;
  };
  std::vector<MirroredAgent> mAgents;
  std::vector<int> mAgentOf;  // peer index by engine index
  const std::vector<EngineMap::Ray>* mRays = nullptr;
  size_t mRayNext = 0;
  size_t mRayCount = 0, mRayHits = 0;
  const std::vector<EngineMap::AgentEvent>* mLog = nullptr;
  size_t mLogNext = 0;
  Vec3 mPosition{0.0f}, mCenter{0.0f};
  cc::Quat mRotation{1, 0, 0, 0};
  float mWalkSpeed = 5.0f, mRadius = 0.5f, mHalfSegment = 0.5f, mSlopeCos = 0.7f, mStepOffset = 0.3f;
  double mAccumulator = 0.0;
  int mFrame = 0;
  int mSkipped = 0;
  int mTriggerTests = 0;
};

double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

template <class Fn>
double MicrosPerFrame(Fn&& frame, int frames) {
  const double t0 = CpuSeconds();
  for (int i = 0; i < frames; ++i) frame();
  return (CpuSeconds() - t0) * 1e6 / double(frames);
}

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
bool RunCase(const std::string& name, int walkers, bool populated, int frames, int rounds, bool callgrind,
             std::vector<CaseResult>& results) {
  const bool exactAgents = !populated;
  EngineMap map;
  if (!map.Load(populated)) {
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
  map.world->ForEachComponentOfType<cc::Component>([&](cc::Component& c) {
    ++components;
    updaters += c.Class()->hasUpdate ? 1 : 0;
    fixedUpdaters += c.Class()->hasFixedUpdate ? 1 : 0;
  });
  std::printf("%s: %zu objects, %d components (%d with Update, %d with FixedUpdate), %zu collision objects "
              "copied (%d skipped), %zu navmesh agents\n",
              name.c_str(), map.world->ObjectCount(), components, updaters, fixedUpdaters, bare.ObjectCount(), bare.Skipped(),
              bare.AgentCount());
  auto bareFrame = [&] { bare.Frame(); };
  const Vec3 startEngine = map.PlayerPosition(), startBare = bare.Position();
  CaseResult r{name};
  if (callgrind) {
    // Two dumps: the engine's frames, then the bare frames.
    CALLGRIND_ZERO_STATS;
    CALLGRIND_TOGGLE_COLLECT;
    for (int i = 0; i < frames; ++i) map.Frame();
    CALLGRIND_TOGGLE_COLLECT;
    CALLGRIND_DUMP_STATS_AT("engine");
    CALLGRIND_TOGGLE_COLLECT;
    for (int i = 0; i < frames; ++i) bareFrame();
    CALLGRIND_TOGGLE_COLLECT;
    CALLGRIND_DUMP_STATS_AT("bare");
  } else {
    std::vector<double> engine, peer;
    for (int k = 0; k < rounds; ++k) {
      engine.push_back(MicrosPerFrame([&] { map.Frame(); }, frames));
      peer.push_back(MicrosPerFrame(bareFrame, frames));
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
              "%zu rays replayed; %zu agents copied or joined\n",
              double(glm::length(pe - startEngine)), double(glm::length(pb - startBare)), double(gap), double(agentGap),
              bare.RayCount(), std::max(map.tracked.size(), bare.AgentCount()));
  // The populated map's game reacts to the player (the antagonist chases and catches), which the
  // peer does not copy, so there only the work is compared.
  r.same = !exactAgents || (gap < 0.05f && agentGap < 0.05f);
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
  if (only.empty() || only == "empty") same = RunCase("empty map", 0, false, frames, rounds, callgrind, results) && same;
  if (only.empty() || only == "walkers")
    same = RunCase("map with " + std::to_string(walkers) + " walkers", walkers, false, frames, rounds, callgrind, results) && same;
  if (only.empty() || only == "populated") {
    // The map with its traffic and people (6 cars, 9 people, the antagonist): its own agents, whose
    // destinations the game chooses; the peer replays those choices, but not the game's other
    // commands to its agents (speed changes, stops, warps), its rays or the agents' colliders.
    EngineMap probe;
    const int agents = probe.Load(true) ? probe.world->GetSystem<cc::NavigationSystem>().ActiveAgentCount() : 0;
    if (agents == 0) std::printf("populated map: not measured: Map0 has no traffic or people yet (0 navmesh agents)\n");
    else same = RunCase("populated map, agents so far: " + std::to_string(agents), 0, true, frames, rounds, callgrind, results) && same;
  }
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
