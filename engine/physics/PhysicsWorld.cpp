#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <unordered_map>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include "engine/content/Content.h"
#include "engine/core/Reflection.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace cc {

namespace {

// Broadphase groups. Static scenery never pairs with static scenery, so every broadphase pair has
// a moving side; simulated bodies never pair with the collider proxies that mirror them.
constexpr int kGroupStatic = 1 << 6;     // colliders nothing has moved
constexpr int kGroupKinematic = 1 << 7;  // moved by code, controllers, kinematic bodies
constexpr int kGroupPart = 1 << 8;       // proxies of colliders that belong to a simulated body
constexpr int kGroupBody = 1 << 9;       // the simulated bodies themselves (compound shapes)

int MaskOf(int group) {
  switch (group) {
    case kGroupStatic: return kGroupKinematic | kGroupPart | kGroupBody;
    case kGroupKinematic: return kGroupStatic | kGroupKinematic | kGroupPart | kGroupBody;
    case kGroupPart: return kGroupStatic | kGroupKinematic | kGroupPart;
    default: return kGroupStatic | kGroupKinematic | kGroupBody;
  }
}

constexpr int kTagCollider = 1;
constexpr int kTagBody = 2;

btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
Vec3 FromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
btQuaternion ToBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

bool IsUnder(const SceneObject& o, const SceneObject& root) { return o.GetTransform().IsChildOf(root.GetTransform()); }

// True when `body` is a simulated body told to ignore the object that `other`'s collider belongs to.
bool IgnoresEachOther(const btCollisionObject* body, const btCollisionObject* other);

// Only pairs with a simulated body need contact generation during the step; triggers and
// controller overlaps are computed separately.
void NearFilter(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
  auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  if (a->getUserIndex() != kTagBody && b->getUserIndex() != kTagBody) return;
  if (!a->hasContactResponse() || !b->hasContactResponse()) return;
  if (IgnoresEachOther(a, b) || IgnoresEachOther(b, a)) return;
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

int LayerOf(const btCollisionObject* o);

// Broadphase pairs: the groups (what moves against what), then the layer table.
struct LayerFilter : btOverlapFilterCallback {
  const PhysicsSettings* settings = nullptr;
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) || !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
    // Only triggers have no contact response.
    const auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
    return settings->PairMeets(LayerOf(o0), !o0->hasContactResponse(), LayerOf(o1), !o1->hasContactResponse());
  }
};

Rigidbody* NearestRigidbody(const Collider& c) {
  for (const SceneObject* o = &c.Object(); o; o = o->Parent()) {
    if (Rigidbody* rb = o->GetComponent<Rigidbody>()) return rb;
  }
  return nullptr;
}

bool HasController(const Collider& c) {
  for (const SceneObject* o = &c.Object(); o; o = o->Parent()) {
    if (o->GetComponent<CharacterController>()) return true;
  }
  return false;
}

void Deliver(bool enter, const Ref<Collider>& selfRef, const Ref<Collider>& otherRef) {
  Collider* self = selfRef.Get();
  if (!self || !otherRef.Get()) return;
  const ObjectId id = self->Object().Id();
  World& world = self->GetWorld();
  std::vector<uint64_t> serials;
  for (const auto& c : self->Object().Components()) serials.push_back(c->Serial());
  for (uint64_t serial : serials) {
    SceneObject* o = world.Find(id);
    Collider* other = otherRef.Get();
    if (!o || !other || o->IsDestroyPending() || !o->ActiveInHierarchy()) return;
    Component* target = nullptr;
    for (const auto& c : o->Components()) {
      if (c->Serial() == serial) target = c.get();
    }
    if (!target || target->IsDestroyed()) continue;
    if (enter) {
      target->OnTriggerEnter(*other);
    } else {
      target->OnTriggerExit(*other);
    }
  }
}

}  // namespace

struct BodyState {
  Rigidbody* rb = nullptr;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;  // null while it has no solid colliders (integrated by hand)
  bool kinematic = false;
  float mass = 1.0f;
  uint64_t syncedVersion = 0;
  Vec3 writtenVelocity{0.0f};  // the velocity last written back to (or taken from) the component
};

struct ColliderState {
  Collider* collider = nullptr;
  CharacterController* controller = nullptr;  // same object when the collider is a controller
  uint64_t serial = 0;
  size_t index = 0;  // position in the world's list
  std::unique_ptr<btCollisionShape> shape;  // null for an empty mesh
  std::unique_ptr<btConvexShape> sweepShape;  // controllers: the capsule grown by the skin width
  std::vector<btScalar> meshVertices;
  std::vector<int> meshIndices;
  std::unique_ptr<btTriangleIndexVertexArray> meshArray;
  std::unique_ptr<btBvhTriangleMeshShape> meshBase;
  std::unique_ptr<btCollisionObject> object;
  bool inWorld = false;
  int group = kGroupStatic;
  bool dynamic = false;
  BodyState* body = nullptr;  // the simulated body this collider is part of
  uint64_t syncedVersion = 0;
  Transform* transform = nullptr;          // the collider's own
  ColliderState* nextOnTransform = nullptr;  // the next collider of the same object
  bool fresh = false;      // queued for a shape check (added, or told of a change)
  uint64_t movedStep = 0;  // the step whose sync (or the time before it) last moved it
  bool awake = false;      // active for the solver (it moved lately), listed in the world's awake colliders
  // Inputs the shape was built from.
  Vec4 params{0.0f};
  Vec3 center{0.0f};
  Vec3 scale{1.0f};
  bool trigger = false;
  // Scaled sizes for point containment: box half extents; sphere (r); capsule (r, half segment).
  Vec3 dims{0.0f};
};

namespace {

// The layer an object had when it joined the broadphase (kept in its third user index).
int LayerOf(const btCollisionObject* o) { return o->getUserIndex3(); }

bool IgnoresEachOther(const btCollisionObject* body, const btCollisionObject* other) {
  if (body->getUserIndex() != kTagBody) return false;
  const auto* b = static_cast<const BodyState*>(body->getUserPointer());
  const SceneObject* ignored = b && b->rb ? b->rb->ignoreCollisionsWith.Get() : nullptr;
  if (!ignored) return false;
  const SceneObject* o = nullptr;
  if (other->getUserIndex() == kTagCollider) {
    const auto* s = static_cast<const ColliderState*>(other->getUserPointer());
    if (s && s->collider) o = &s->collider->Object();
  } else if (other->getUserIndex() == kTagBody) {
    const auto* ob = static_cast<const BodyState*>(other->getUserPointer());
    if (ob && ob->rb) o = &ob->rb->Object();
  }
  return o && IsUnder(*o, *ignored);
}

}  // namespace

struct PhysicsWorld::Impl final : TransformWatcher {
  // Small pools: only simulated bodies keep manifolds, and a full pool falls back to the heap.
  // The default pools (4096 entries each) cost a start-up of the program millions of instructions.
  static btDefaultCollisionConstructionInfo PoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
  }
  btDefaultCollisionConfiguration config{PoolSizes()};
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

  std::vector<std::unique_ptr<ColliderState>> colliders;
  std::vector<std::unique_ptr<BodyState>> bodies;
  struct Overlap {
    Ref<Collider> a;
    Ref<Collider> b;
    bool entered = false;  // its enter was delivered, so an exit is owed
    bool seen = false;     // touching in the step being computed
  };
  using Key = std::pair<uint64_t, uint64_t>;
  // The touching pairs in key order, in one array: every step walks them all (marks, ends), so
  // they are kept together rather than one allocation per pair.
  struct OverlapTable {
    std::vector<std::pair<Key, Overlap>> items;  // sorted by key
    std::vector<std::pair<Key, Overlap>>::iterator Lower(const Key& k) {
      return std::lower_bound(items.begin(), items.end(), k,
                              [](const std::pair<Key, Overlap>& e, const Key& key) { return e.first < key; });
    }
    Overlap* Find(const Key& k) {
      const auto it = Lower(k);
      return it != items.end() && it->first == k ? &it->second : nullptr;
    }
    Overlap& Emplace(const Key& k) {
      auto it = Lower(k);
      if (it == items.end() || it->first != k) it = items.insert(it, {k, Overlap{}});
      return it->second;
    }
  };
  OverlapTable overlaps;
  bool attachDirty = false;
  bool warnedMesh = false;
  uint64_t stepCount = 1;     // the step being made, or the next one between steps
  uint64_t simulatedSteps = 0;
  size_t sleepers = 0;        // bodies asleep at the end of the last step
  LayerFilter layerFilter;
  std::vector<ColliderState*> awakeColliders;  // colliders made active by a move
  // Change notification instead of a poll: the transforms of colliders and their ancestors are
  // watched; moved ones queue here, colliders to check for a new shape in `freshQueue`.
  std::unordered_map<const Transform*, ColliderState*> byTransform;
  std::vector<Transform*> movedQueue;
  std::vector<ColliderState*> freshQueue;

  void TransformMoved(Transform& t) override { movedQueue.push_back(&t); }
  void TransformGone(Transform& t) override { movedQueue.erase(std::remove(movedQueue.begin(), movedQueue.end(), &t), movedQueue.end()); }

  // Watches a transform and its ancestors up to the first one already watched.
  void WatchUp(Transform* t) {
    for (; t && t->Watcher() != this; t = t->Parent()) t->SetWatcher(this);
  }

  void Link(ColliderState& s) {
    s.transform = &s.collider->GetTransform();
    ColliderState*& head = byTransform[s.transform];
    s.nextOnTransform = head;
    head = &s;
    WatchUp(s.transform);
    MarkFresh(s);
  }

  void Unlink(ColliderState& s) {
    auto it = byTransform.find(s.transform);
    if (it != byTransform.end()) {
      ColliderState** p = &it->second;
      while (*p && *p != &s) p = &(*p)->nextOnTransform;
      if (*p) *p = s.nextOnTransform;
      if (!it->second) byTransform.erase(it);
    }
    if (s.fresh) freshQueue.erase(std::remove(freshQueue.begin(), freshQueue.end(), &s), freshQueue.end());
    s.fresh = false;
  }

  void MarkFresh(ColliderState& s) {
    if (s.fresh) return;
    s.fresh = true;
    freshQueue.push_back(&s);
  }

  // Carries every collider told of (or under a moved transform) to its pose and shape.
  // `promote` (physics steps): a static collider that moved becomes dynamic; between steps (ray
  // casts, controller moves) only dynamic ones follow, and the rest wait for the step.
  void Drain(bool promote) {
    if (attachDirty) RefreshAttachments();
    size_t keptFresh = 0;
    for (size_t i = 0; i < freshQueue.size(); ++i) {
      ColliderState* s = freshQueue[i];
      if (SyncOne(*s, promote)) {
        freshQueue[keptFresh++] = s;
      } else {
        s->fresh = false;
      }
    }
    freshQueue.resize(keptFresh);
    size_t kept = 0;
    for (size_t i = 0; i < movedQueue.size(); ++i) {
      Transform* t = movedQueue[i];
      if (Visit(*t, promote)) {
        movedQueue[kept++] = t;  // stays told: seen again at the step
      } else {
        t->ClearMoved();
      }
    }
    movedQueue.resize(kept);
  }

  // True when a static collider under `t` moved and waits for the step.
  bool Visit(Transform& t, bool promote) {
    bool waiting = false;
    if (t.Parent() && t.Parent()->Watcher() != this) WatchUp(t.Parent());  // reparented
    if (auto it = byTransform.find(&t); it != byTransform.end()) {
      for (ColliderState* s = it->second; s; s = s->nextOnTransform) waiting = SyncOne(*s, promote) || waiting;
    }
    for (Transform* child : t.Children())
      if (child->Watcher() == this) waiting = Visit(*child, promote) || waiting;
    return waiting;
  }

  // A collider moved: active (it wakes the bodies it touches) until a step passes without a move.
  void NoteMoved(ColliderState& s) {
    s.movedStep = stepCount;
    if (s.awake || !s.inWorld) return;
    s.awake = true;
    s.object->forceActivationState(ACTIVE_TAG);
    awakeColliders.push_back(&s);
  }

  void RestStillColliders() {
    size_t kept = 0;
    for (ColliderState* s : awakeColliders) {
      if (s->movedStep >= stepCount && s->inWorld) {
        awakeColliders[kept++] = s;
        continue;
      }
      s->awake = false;
      if (s->inWorld) s->object->forceActivationState(ISLAND_SLEEPING);
    }
    awakeColliders.resize(kept);
  }

  void Forget(ColliderState& s) {
    if (s.awake) awakeColliders.erase(std::remove(awakeColliders.begin(), awakeColliders.end(), &s), awakeColliders.end());
    s.awake = false;
  }

  explicit Impl(const PhysicsSettings& settings) {
    layerFilter.settings = &settings;
    world.getPairCache()->setOverlapFilterCallback(&layerFilter);
    dispatcher.setNearCallback(&NearFilter);
    world.setForceUpdateAllAabbs(false);
    world.setGravity(btVector3(0, 0, 0));
  }

  static Key KeyOf(const ColliderState& a, const ColliderState& b) {
    return a.serial < b.serial ? Key{a.serial, b.serial} : Key{b.serial, a.serial};
  }

  static ColliderState* StateOf(const btCollisionObject* o) {
    return o->getUserIndex() == kTagCollider ? static_cast<ColliderState*>(o->getUserPointer()) : nullptr;
  }

  // ---- collider objects ----

  static btTransform PoseOf(const ColliderState& s) {
    const Transform& t = s.collider->GetTransform();
    const Vec3 p = t.TransformPoint(s.collider->center);
    const Quat q = s.controller ? IdentityQuat() : t.Rotation();
    return btTransform(ToBt(q), ToBt(p));
  }

  int GroupFor(const ColliderState& s) const {
    if (s.body) return kGroupPart;
    return s.dynamic ? kGroupKinematic : kGroupStatic;
  }

  void Extract(ColliderState& s) {
    if (s.inWorld) world.removeCollisionObject(s.object.get());
    s.inWorld = false;
    Forget(s);
  }

  void Insert(ColliderState& s) {
    if (!s.shape) return;
    btCollisionObject& o = *s.object;
    s.group = GroupFor(s);
    int flags = o.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                                          btCollisionObject::CF_NO_CONTACT_RESPONSE);
    flags |= s.group == kGroupStatic ? btCollisionObject::CF_STATIC_OBJECT : btCollisionObject::CF_KINEMATIC_OBJECT;
    if (s.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o.setCollisionFlags(flags);
    // Colliders rest until they move: a resting kinematic one lets the bodies touching it sleep.
    o.forceActivationState(ISLAND_SLEEPING);
    s.awake = false;
    o.setWorldTransform(PoseOf(s));
    o.setUserIndex3(s.collider->Object().Layer());
    world.addCollisionObject(&o, s.group, MaskOf(s.group));
    s.inWorld = true;
  }

  void BuildShape(ColliderState& s) {
    Collider& c = *s.collider;
    s.shape.reset();
    s.sweepShape.reset();
    s.meshBase.reset();
    s.meshArray.reset();
    s.params = c.ShapeParams();
    s.center = c.center;
    s.trigger = s.controller ? false : c.isTrigger;
    s.scale = c.GetTransform().LossyScale();
    const Vec3 sc = glm::abs(s.scale);
    auto capsule = [&](float radius, float height, float grow) {
      const float r = std::max(radius * std::max(sc.x, sc.z), 1e-4f);
      const float h = std::max(height * sc.y, 2.0f * r);
      s.dims = Vec3(r, 0.5f * (h - 2.0f * r), 0.0f);
      s.shape = std::make_unique<btCapsuleShape>(r, h - 2.0f * r);
      if (grow > 0.0f) s.sweepShape = std::make_unique<btCapsuleShape>(r + grow, h - 2.0f * r);
    };
    if (s.controller) {
      const CharacterController& cc = *s.controller;
      capsule(cc.radius, cc.height, std::max(cc.skinWidth, 1e-4f));
      return;
    }
    switch (c.Shape()) {
      case ColliderShape::Box: {
        const Vec3 half = glm::max(0.5f * static_cast<BoxCollider&>(c).size * sc, Vec3(1e-4f));
        auto box = std::make_unique<btBoxShape>(ToBt(half));
        box->setMargin(std::min(0.04f, 0.25f * std::min({half.x, half.y, half.z})));
        s.dims = half;
        s.shape = std::move(box);
        break;
      }
      case ColliderShape::Sphere: {
        const float r = std::max(static_cast<SphereCollider&>(c).radius * std::max({sc.x, sc.y, sc.z}), 1e-4f);
        s.dims = Vec3(r, 0.0f, 0.0f);
        s.shape = std::make_unique<btSphereShape>(r);
        break;
      }
      case ColliderShape::Capsule: {
        auto& cap = static_cast<CapsuleCollider&>(c);
        capsule(cap.radius, cap.height, 0.0f);
        break;
      }
      case ColliderShape::Mesh: {
        auto& mesh = static_cast<MeshCollider&>(c);
        s.meshVertices.clear();
        s.meshIndices.clear();
        for (const Vec3& v : mesh.vertices) s.meshVertices.insert(s.meshVertices.end(), {v.x, v.y, v.z});
        const int n = int(mesh.vertices.size());
        bool bad = false;
        for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
          const int a = mesh.indices[i], b = mesh.indices[i + 1], d = mesh.indices[i + 2];
          if (a < 0 || b < 0 || d < 0 || a >= n || b >= n || d >= n) {
            bad = true;
            continue;
          }
          s.meshIndices.insert(s.meshIndices.end(), {a, b, d});
        }
        if (bad && !warnedMesh) {
          warnedMesh = true;
          LogWarning("MeshCollider on '" + c.Object().Name() + "': triangles with indices outside the vertex list were dropped");
        }
        if (s.meshIndices.empty()) break;  // nothing to collide with
        s.meshArray = std::make_unique<btTriangleIndexVertexArray>(int(s.meshIndices.size() / 3), s.meshIndices.data(),
                                                                   int(3 * sizeof(int)), n, s.meshVertices.data(),
                                                                   int(3 * sizeof(btScalar)));
        s.meshBase = std::make_unique<btBvhTriangleMeshShape>(s.meshArray.get(), true);
        s.shape = std::make_unique<btScaledBvhTriangleMeshShape>(s.meshBase.get(), ToBt(s.scale));
        break;
      }
    }
  }

  // Rebuilds a collider's shape and object; a body it belongs to is rebuilt around it.
  void Rebuild(ColliderState& s) {
    BodyState* body = s.body;
    if (body) TearDownBody(*body);
    Extract(s);
    BuildShape(s);
    if (s.shape) s.object->setCollisionShape(s.shape.get());
    Insert(s);
    if (body) BuildBody(*body);
  }

  void Regroup(ColliderState& s) {
    Extract(s);
    Insert(s);
  }

  // Carries one collider to its transform's pose. `promote`: a static collider that moved becomes
  // dynamic; without it such a move is left for later (returns true).
  bool SyncOne(ColliderState& s, bool promote) {
    const Transform& t = s.collider->GetTransform();
    const uint64_t v = t.WorldVersion();
    const bool moved = v != s.syncedVersion;
    bool shapeChanged = s.collider->center != s.center || (!s.controller && s.collider->isTrigger != s.trigger) ||
                        s.collider->ShapeParams() != s.params;
    if (!moved && !shapeChanged) return false;
    if (moved && t.LossyScale() != s.scale) shapeChanged = true;
    bool regroup = false;
    if (moved && !s.dynamic) {
      if (!promote) return true;
      s.dynamic = true;
      s.collider->mMoved = true;
      regroup = true;
    }
    s.syncedVersion = v;
    // What rested on it may lose its support.
    if (moved && sleepers > 0 && s.inWorld && !s.trigger && !s.body) WakeAround(*s.object);
    if (shapeChanged) {
      Rebuild(s);
    } else if (regroup) {
      Regroup(s);
    } else if (s.inWorld) {
      s.object->setWorldTransform(PoseOf(s));
      world.updateSingleAabb(s.object.get());
    }
    if (moved) NoteMoved(s);
    return false;
  }

  // ---- bodies ----

  // Wakes the sleeping bodies whose bounds touch `o`'s (taken before it moves or leaves).
  void WakeAround(const btCollisionObject& o) {
    const btBroadphaseProxy* p = o.getBroadphaseHandle();
    if (!p) return;
    const btVector3 grow(0.05f, 0.05f, 0.05f);
    const btVector3 lo = p->m_aabbMin - grow, hi = p->m_aabbMax + grow;
    for (auto& b : bodies) {
      if (!b->body || b->body.get() == &o || b->body->isActive()) continue;
      const btBroadphaseProxy* q = b->body->getBroadphaseHandle();
      if (q && TestAabbAgainstAabb2(lo, hi, q->m_aabbMin, q->m_aabbMax)) b->body->activate(true);
    }
  }

  bool AnyAwake() const {
    return std::any_of(bodies.begin(), bodies.end(), [](const auto& b) { return b->body && b->body->isActive(); });
  }

  // With every body asleep: wakes those a collider that moved in this step (or an awake body) now
  // reaches. Returns true when the pairs were computed (and nothing has moved since).
  bool WakeTouched() {
    world.computeOverlappingPairs();
    btBroadphasePairArray& pairs = world.getPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
      auto* oa = static_cast<btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject);
      auto* ob = static_cast<btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject);
      if (oa->getUserIndex() != kTagBody) std::swap(oa, ob);
      if (oa->getUserIndex() != kTagBody || oa->isActive()) continue;
      bool wake = false;
      if (ob->getUserIndex() == kTagBody) {
        wake = ob->isActive();
      } else if (const ColliderState* c = StateOf(ob)) {
        wake = c->movedStep == stepCount && !c->trigger && ob->hasContactResponse();
      }
      if (wake && !IgnoresEachOther(oa, ob) && !IgnoresEachOther(ob, oa)) oa->activate(true);
    }
    return true;
  }

  static btTransform BodyPose(const Rigidbody& rb) {
    const Transform& t = rb.GetTransform();
    return btTransform(ToBt(t.Rotation()), ToBt(t.Position()));
  }

  void TearDownBody(BodyState& b) {
    if (b.body) {
      b.rb->velocity = FromBt(b.body->getLinearVelocity());
      world.removeRigidBody(b.body.get());
    }
    b.body.reset();
    b.compound.reset();
  }

  void BuildBody(BodyState& b) {
    TearDownBody(b);
    b.kinematic = b.rb->isKinematic;
    b.mass = std::max(b.rb->mass, 0.001f);
    b.syncedVersion = b.rb->GetTransform().WorldVersion();
    if (b.kinematic) return;
    std::vector<ColliderState*> parts;
    for (auto& s : colliders) {
      if (s->body == &b && !s->trigger && s->shape) parts.push_back(s.get());
    }
    if (parts.empty()) return;
    const btTransform pose = BodyPose(*b.rb);
    const btTransform inv = pose.inverse();
    b.compound = std::make_unique<btCompoundShape>(false, int(parts.size()));
    for (ColliderState* p : parts) b.compound->addChildShape(inv * PoseOf(*p), p->shape.get());
    btVector3 inertia(0, 0, 0);
    b.compound->calculateLocalInertia(b.mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(b.mass, nullptr, b.compound.get(), inertia);
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setWorldTransform(pose);
    b.body->setInterpolationWorldTransform(pose);
    b.body->setUserIndex(kTagBody);
    b.body->setUserPointer(&b);
    b.body->setUserIndex3(b.rb->Object().Layer());
    b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    world.addRigidBody(b.body.get(), kGroupBody, MaskOf(kGroupBody));
    b.body->setLinearVelocity(ToBt(b.rb->velocity));
    b.writtenVelocity = b.rb->velocity;
  }

  void RefreshAttachments() {
    attachDirty = false;
    for (auto& s : colliders) {
      Rigidbody* rb = NearestRigidbody(*s->collider);
      BodyState* body = (rb && rb->mState && !rb->isKinematic) ? rb->mState : nullptr;
      const bool dyn = s->dynamic || rb || HasController(*s->collider);
      if (body != s->body || dyn != s->dynamic) {
        s->body = body;
        s->dynamic = dyn;
        Regroup(*s);
      }
    }
    for (auto& b : bodies) BuildBody(*b);
  }

  void PrepareBodies(float dt, const Vec3& gravity) {
    for (auto& bp : bodies) {
      BodyState& b = *bp;
      Rigidbody& rb = *b.rb;
      if (b.kinematic || !rb.IsActiveAndEnabled()) {
        rb.mPendingForce = Vec3(0.0f);
        continue;
      }
      const float mass = std::max(rb.mass, 0.001f);
      const Vec3 g = rb.useGravity ? gravity : Vec3(0.0f);
      if (!b.body) {
        // No solid collider: plain integration, nothing to collide with.
        rb.velocity += (g + rb.mPendingForce / mass) * dt;
        rb.mPendingForce = Vec3(0.0f);
        rb.GetTransform().SetPosition(rb.GetTransform().Position() + rb.velocity * dt);
        b.syncedVersion = rb.GetTransform().WorldVersion();
        continue;
      }
      btRigidBody& body = *b.body;
      if (rb.GetTransform().WorldVersion() != b.syncedVersion) {
        if (sleepers > 0) WakeAround(body);  // what rested on it
        const btTransform pose = BodyPose(rb);
        body.setWorldTransform(pose);
        body.setInterpolationWorldTransform(pose);
        world.updateSingleAabb(&body);
        b.syncedVersion = rb.GetTransform().WorldVersion();
        body.activate(true);
      }
      if (rb.mPendingForce != Vec3(0.0f) || rb.velocity != b.writtenVelocity) body.activate(true);
      if (mass != b.mass) {
        b.mass = mass;
        btVector3 inertia(0, 0, 0);
        b.compound->calculateLocalInertia(mass, inertia);
        body.setMassProps(mass, inertia);
        body.updateInertiaTensor();
        body.activate(true);
      }
      body.setGravity(ToBt(g));
      body.setLinearVelocity(ToBt(rb.velocity));
      body.applyCentralForce(ToBt(rb.mPendingForce));
      rb.mPendingForce = Vec3(0.0f);
    }
  }

  // `awake`: by body, whether it was awake when the step began (a body that fell asleep in it moved too).
  void WriteBackBodies(const std::vector<char>& awake) {
    sleepers = 0;
    for (size_t i = 0; i < bodies.size(); ++i) {
      BodyState& b = *bodies[i];
      if (!b.body || b.kinematic || !b.rb->IsActiveAndEnabled()) continue;
      if (!b.body->isActive()) ++sleepers;
      if (!awake[i] && !b.body->isActive()) continue;
      const btTransform& pose = b.body->getWorldTransform();
      Transform& t = b.rb->GetTransform();
      t.SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
      b.syncedVersion = t.WorldVersion();
      b.rb->velocity = FromBt(b.body->getLinearVelocity());
      b.writtenVelocity = b.rb->velocity;
    }
  }

  // ---- triggers ----

  struct OverlapTest : btCollisionWorld::ContactResultCallback {
    float slop = 0.0f;
    bool hit = false;
    bool needsCollision(btBroadphaseProxy*) const override { return true; }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int, const btCollisionObjectWrapper*, int,
                             int) override {
      if (cp.getDistance() < -slop) hit = true;
      return 0;
    }
  };

  struct Event {
    bool enter;
    Key key;
    Ref<Collider> a;
    Ref<Collider> b;
  };

  void UpdateTriggers(float slop, const PhysicsSettings& settings, bool pairsFresh) {
    if (!pairsFresh) world.computeOverlappingPairs();
    // The overlaps are updated in place (no map rebuilt every step): each touching pair is marked
    // seen, pairs not seen again end.
    for (auto& [key, ov] : overlaps.items) ov.seen = false;
    btBroadphasePairArray& pairs = world.getPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
      auto* oa = static_cast<btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject);
      auto* ob = static_cast<btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject);
      // Only triggers lack a contact response: most pairs end here without reading their states.
      if (oa->hasContactResponse() && ob->hasContactResponse()) continue;
      ColliderState* a = StateOf(oa);
      ColliderState* b = StateOf(ob);
      if (!a || !b || (!a->trigger && !b->trigger) || (!a->dynamic && !b->dynamic)) continue;
      // Colliders of one object or of one simulated body never report each other. A trigger riding
      // under its carrier does report the carrier's own colliders (handlers filter by tag), so an
      // overlap stays continuous when the hierarchy changes (the player getting into a car).
      const SceneObject& objectA = a->collider->Object();
      const SceneObject& objectB = b->collider->Object();
      if (&objectA == &objectB || (a->body && a->body == b->body)) continue;
      if (!settings.PairMeets(objectA.Layer(), a->trigger, objectB.Layer(), b->trigger))
        continue;  // a layer changed since the pair began
      OverlapTest test;
      test.slop = slop;
      world.contactPairTest(oa, ob, test);
      if (!test.hit) continue;
      Overlap& ov = overlaps.Emplace(KeyOf(*a, *b));
      if (ov.seen) continue;  // the first report of a pair this step names its order
      ov.seen = true;
      ov.a = Ref<Collider>(a->collider);
      ov.b = Ref<Collider>(b->collider);
    }
    std::vector<Event> events, enters;
    for (const auto& [key, ov] : overlaps.items) {
      if (ov.seen) {
        if (!ov.entered) enters.push_back({true, key, ov.a, ov.b});
      } else if (ov.entered) {
        events.push_back({false, key, ov.a, ov.b});
      }
    }
    std::erase_if(overlaps.items, [](const std::pair<Key, Overlap>& e) { return !e.second.seen; });
    // Exits first, so a collider that leaves one trigger and enters another reads in that order.
    events.insert(events.end(), enters.begin(), enters.end());
    for (const Event& e : events) {
      if (e.enter) {
        Overlap* ov = overlaps.Find(e.key);
        if (!ov) continue;  // a handler ended it already
        ov->entered = true;
        Deliver(true, e.a, e.b);
        if (!overlaps.Find(e.key)) continue;
        Deliver(true, e.b, e.a);
      } else {
        Deliver(false, e.a, e.b);
        Deliver(false, e.b, e.a);
      }
    }
  }
};

// ---- public ----

PhysicsWorld::PhysicsWorld(World& /*world*/) : mImpl(std::make_unique<Impl>(mSettings)) {
  LoadLayerTable(Content::Root() + "/physics.json", mSettings);
}

bool PhysicsWorld::LoadLayerTable(const std::string& file, PhysicsSettings& settings) {
  std::ifstream in(file);
  if (!in) return false;  // no table: every layer meets every layer
  Json j;
  try {
    j = Json::parse(in, nullptr, true, true);
  } catch (const Json::exception& e) {
    LogError(file + ": " + e.what());
    return false;
  }
  const auto rows = j.is_object() ? j.find("layerCollisions") : j.end();
  if (!j.is_object() || rows == j.end() || !rows->is_object()) {
    LogError(file + ": expected {\"layerCollisions\": {\"Layer\": [\"Layer\", ...]}}");
    return false;
  }
  auto maskOf = [&](const std::string& name, const Json& list, const char* what, uint32_t& mask) {
    if (!list.is_array()) {
      LogError(file + ": the layers \"" + name + "\" " + what + " must be a list of names");
      return false;
    }
    mask = 0;
    for (const Json& other : list) {
      if (other.is_string()) mask |= 1u << Layers::Register(other.get<std::string>());
    }
    return true;
  };
  for (const auto& [name, meets] : rows->items()) {
    uint32_t mask = 0;
    if (!maskOf(name, meets, "meets", mask)) continue;
    const int layer = Layers::Register(name);
    for (int l = 0; l < 32; ++l) settings.SetLayerCollision(layer, l, ((mask >> l) & 1u) != 0);
  }
  if (const auto enters = j.find("entersTriggers"); enters != j.end()) {
    if (!enters->is_object()) {
      LogError(file + ": expected {\"entersTriggers\": {\"Layer\": [\"Layer\", ...]}}");
    } else {
      for (const auto& [name, list] : enters->items()) {
        uint32_t mask = 0;
        if (maskOf(name, list, "enters the triggers of", mask))
          settings.triggerEnterMasks[size_t(Layers::Register(name))] = mask;
      }
    }
  }
  return true;
}

PhysicsWorld::~PhysicsWorld() {
  // Normally empty: the world unloads every object before its systems go.
  for (auto& b : mImpl->bodies) {
    mImpl->TearDownBody(*b);
    b->rb->mState = nullptr;
  }
  for (auto& s : mImpl->colliders) {
    mImpl->Extract(*s);
    s->collider->mState = nullptr;
    for (Transform* t = s->transform; t && t->Watcher() == mImpl.get(); t = t->Parent()) t->SetWatcher(nullptr);
  }
}

size_t PhysicsWorld::ColliderCount() const { return mImpl->colliders.size(); }
size_t PhysicsWorld::OverlapCount() const { return mImpl->overlaps.items.size(); }

size_t PhysicsWorld::BodyCount() const {
  return size_t(std::count_if(mImpl->bodies.begin(), mImpl->bodies.end(), [](const auto& b) { return b->body != nullptr; }));
}

size_t PhysicsWorld::SleepingBodyCount() const {
  return size_t(std::count_if(mImpl->bodies.begin(), mImpl->bodies.end(), [](const auto& b) { return b->body && !b->body->isActive(); }));
}

uint64_t PhysicsWorld::SimulatedSteps() const { return mImpl->simulatedSteps; }

bool Rigidbody::IsSleeping() const { return mState && mState->body && !mState->body->isActive(); }

bool PhysicsWorld::IsDynamic(const Collider& c) const { return c.mState && c.mState->dynamic; }

void PhysicsWorld::NoteShapeChanged(Collider& c) {
  if (c.mState) mImpl->MarkFresh(*c.mState);
}

void PhysicsWorld::AddCollider(Collider& c) {
  if (c.mState) return;
  auto st = std::make_unique<ColliderState>();
  ColliderState& s = *st;
  s.collider = &c;
  s.controller = dynamic_cast<CharacterController*>(&c);
  s.serial = c.Serial();
  s.object = std::make_unique<btCollisionObject>();
  s.object->setUserIndex(kTagCollider);
  s.object->setUserPointer(&s);
  Rigidbody* rb = NearestRigidbody(c);
  s.body = (rb && rb->mState && !rb->isKinematic) ? rb->mState : nullptr;
  s.dynamic = c.mMoved || rb || HasController(c);
  s.syncedVersion = c.GetTransform().WorldVersion();
  c.mState = &s;
  s.index = mImpl->colliders.size();
  mImpl->colliders.push_back(std::move(st));
  mImpl->Link(s);
  mImpl->BuildShape(s);
  if (s.shape) s.object->setCollisionShape(s.shape.get());
  mImpl->Insert(s);
  if (s.body) mImpl->BuildBody(*s.body);
  // A controller makes the colliders below it dynamic.
  if (s.controller) mImpl->attachDirty = true;
}

void PhysicsWorld::RemoveCollider(Collider& c) {
  ColliderState* s = c.mState;
  if (!s) return;
  // End its overlaps first; deliver after the state is consistent, since handlers may re-enter.
  std::vector<Impl::Event> exits;
  auto involves = [serial = s->serial](const std::pair<Impl::Key, Impl::Overlap>& e) {
    return e.first.first == serial || e.first.second == serial;
  };
  for (const auto& e : mImpl->overlaps.items)
    if (involves(e) && e.second.entered) exits.push_back({false, e.first, e.second.a, e.second.b});
  std::erase_if(mImpl->overlaps.items, involves);
  BodyState* body = s->body;
  if (mImpl->sleepers > 0 && s->inWorld && !s->trigger) mImpl->WakeAround(*s->object);  // a support leaves
  if (body) mImpl->TearDownBody(*body);
  mImpl->Extract(*s);
  mImpl->Unlink(*s);
  c.mState = nullptr;
  auto& v = mImpl->colliders;
  std::unique_ptr<ColliderState> owned = std::move(v[s->index]);
  if (s->index + 1 != v.size()) {
    v[s->index] = std::move(v.back());
    v[s->index]->index = s->index;
  }
  v.pop_back();
  if (body) mImpl->BuildBody(*body);
  owned.reset();
  if (!c.IsDestroyed()) {
    for (const auto& e : exits) {
      Deliver(false, e.a, e.b);
      Deliver(false, e.b, e.a);
    }
  }
}

void PhysicsWorld::AddBody(Rigidbody& b) {
  if (b.mState) return;
  auto st = std::make_unique<BodyState>();
  st->rb = &b;
  st->kinematic = b.isKinematic;
  b.mState = st.get();
  mImpl->bodies.push_back(std::move(st));
  mImpl->attachDirty = true;
}

void PhysicsWorld::RemoveBody(Rigidbody& b) {
  BodyState* st = b.mState;
  if (!st) return;
  if (mImpl->sleepers > 0 && st->body) mImpl->WakeAround(*st->body);
  mImpl->TearDownBody(*st);
  for (auto& s : mImpl->colliders) {
    if (s->body == st) {
      s->body = nullptr;
      mImpl->Regroup(*s);
    }
  }
  b.mState = nullptr;
  auto& v = mImpl->bodies;
  v.erase(std::find_if(v.begin(), v.end(), [st](const auto& p) { return p.get() == st; }));
  mImpl->attachDirty = true;
}

void PhysicsWorld::SyncTransforms() { mImpl->Drain(true); }

void PhysicsWorld::OnPhysicsStep(World& /*world*/, float stepSeconds) {
  Impl& m = *mImpl;
  for (auto& b : m.bodies) {
    if (b->kinematic != b->rb->isKinematic) m.attachDirty = true;
  }
  m.RestStillColliders();
  m.Drain(true);
  m.PrepareBodies(stepSeconds, mSettings.gravity);
  // The solver walks every object; with no simulated body awake there is nothing for it to do.
  bool pairsFresh = false;
  const bool anyBody = std::any_of(m.bodies.begin(), m.bodies.end(), [](const auto& b) { return b->body != nullptr; });
  bool simulating = anyBody && m.AnyAwake();
  if (anyBody && !simulating) {
    pairsFresh = m.WakeTouched();
    simulating = m.AnyAwake();
  }
  if (simulating) {
    std::vector<char> awake(m.bodies.size());
    for (size_t i = 0; i < m.bodies.size(); ++i) awake[i] = m.bodies[i]->body && m.bodies[i]->body->isActive();
    m.world.stepSimulation(stepSeconds, 0, stepSeconds);
    ++m.simulatedSteps;
    m.WriteBackBodies(awake);
    m.Drain(true);
    pairsFresh = false;
  } else if (!anyBody) {
    m.sleepers = 0;
  }
  m.UpdateTriggers(mSettings.triggerContactSlop, mSettings, pairsFresh);
  ++m.stepCount;
}

// ---- ray casts ----

namespace {

bool ContainsPoint(const ColliderState& s, const btVector3& worldPoint) {
  if (!s.shape) return false;
  const Vec3 p = FromBt(s.object->getWorldTransform().invXform(worldPoint));
  const ColliderShape kind = s.controller ? ColliderShape::Capsule : s.collider->Shape();
  switch (kind) {
    case ColliderShape::Box:
      return std::abs(p.x) <= s.dims.x && std::abs(p.y) <= s.dims.y && std::abs(p.z) <= s.dims.z;
    case ColliderShape::Sphere:
      return glm::length(p) <= s.dims.x;
    case ColliderShape::Capsule: {
      const Vec3 onAxis(0.0f, std::clamp(p.y, -s.dims.y, s.dims.y), 0.0f);
      return glm::length(p - onAxis) <= s.dims.x;
    }
    case ColliderShape::Mesh:
      return false;
  }
  return false;
}

struct RayQuery : btCollisionWorld::RayResultCallback {
  RayQuery(const Vec3& origin, uint32_t layerMask, QueryTriggers queryTriggers, bool allHits)
      : from(ToBt(origin)), mask(layerMask), triggers(queryTriggers == QueryTriggers::Collide), all(allHits) {}

  btVector3 from;
  uint32_t mask = 0;
  bool triggers = false;
  bool all = false;
  struct Hit {
    ColliderState* state;
    float fraction;
    btVector3 normal;
  };
  std::vector<Hit> hits;  // one per collider when `all`, else at most one

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const ColliderState* s = PhysicsWorld::Impl::StateOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
    if (!s || (s->trigger && !triggers)) return false;
    const int layer = s->collider->Object().Layer();
    return layer != Layers::IgnoreRaycast && ((mask >> layer) & 1u);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    ColliderState* s = PhysicsWorld::Impl::StateOf(r.m_collisionObject);
    if (!s || ContainsPoint(*s, from)) return m_closestHitFraction;
    const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (!all) {
      hits.assign(1, Hit{s, r.m_hitFraction, n});
      m_collisionObject = r.m_collisionObject;
      m_closestHitFraction = r.m_hitFraction;
      return r.m_hitFraction;
    }
    m_collisionObject = r.m_collisionObject;
    for (Hit& h : hits) {
      if (h.state == s) {
        if (r.m_hitFraction < h.fraction) h = Hit{s, r.m_hitFraction, n};
        return m_closestHitFraction;
      }
    }
    hits.push_back(Hit{s, r.m_hitFraction, n});
    return m_closestHitFraction;
  }
};

}  // namespace

namespace {

// Unit direction and length (capped at `limit`) of a ray; false for one that can hit nothing.
bool PrepareRay(const Vec3& direction, float maxDistance, float limit, Vec3& unit, float& length) {
  const float len = glm::length(direction);
  if (!(len > 1e-12f) || !(maxDistance > 0.0f)) return false;
  unit = direction / len;
  length = std::min(maxDistance, limit);
  return true;
}

RaycastHit MakeHit(const RayQuery::Hit& h, const Vec3& origin, const Vec3& unit, float length) {
  RaycastHit hit;
  hit.collider = h.state->collider;
  hit.rigidbody = hit.collider->AttachedRigidbody();
  hit.distance = h.fraction * length;
  hit.point = origin + unit * hit.distance;
  Vec3 n = Normalized(FromBt(h.normal));
  if (glm::dot(n, unit) > 0.0f) n = -n;  // triangle faces hit from behind
  hit.normal = n;
  return hit;
}

}  // namespace

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t layerMask,
                                                 QueryTriggers triggers) {
  std::vector<RaycastHit> out;
  Vec3 d;
  float dist = 0.0f;
  if (!PrepareRay(direction, maxDistance, mSettings.maxRayDistance, d, dist)) return out;
  if (mRayObserver) mRayObserver({origin, d, dist, layerMask, triggers, true});
  mImpl->Drain(false);
  RayQuery q(origin, layerMask, triggers, true);
  mImpl->world.rayTest(q.from, ToBt(origin + d * dist), q);
  for (const RayQuery::Hit& h : q.hits) out.push_back(MakeHit(h, origin, d, dist));
  std::sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return out;
}

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t layerMask, RaycastHit& hit,
                           QueryTriggers triggers) {
  hit = RaycastHit{};
  Vec3 d;
  float dist = 0.0f;
  if (!PrepareRay(direction, maxDistance, mSettings.maxRayDistance, d, dist)) return false;
  if (mRayObserver) mRayObserver({origin, d, dist, layerMask, triggers, false});
  mImpl->Drain(false);
  RayQuery q(origin, layerMask, triggers, false);
  mImpl->world.rayTest(q.from, ToBt(origin + d * dist), q);
  if (q.hits.empty()) return false;
  hit = MakeHit(q.hits.front(), origin, d, dist);
  return true;
}

// ---- character controller ----

namespace {

struct SweepQuery : btCollisionWorld::ConvexResultCallback {
  const ColliderState* self = nullptr;
  const SceneObject* owner = nullptr;
  btVector3 dir;
  btVector3 normal{0, 0, 0};
  btVector3 point{0, 0, 0};
  btVector3 hitPoint{0, 0, 0};  // world contact point of the blocking hit
  bool hit = false;
  bool round = false;  // the blocking shape is round about the vertical (a capsule or sphere: trunks, posts)

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const ColliderState* s = PhysicsWorld::Impl::StateOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
    if (!s || s == self || s->trigger || s->body) return false;
    return !IsUnder(s->collider->Object(), *owner);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    point = r.m_hitPointLocal;  // convex sweeps report it in world space
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // Touching surfaces we move along or away from do not block.
    if (n.dot(dir) > -0.01f) return m_closestHitFraction;
    hit = true;
    normal = n;
    const int shape = r.m_hitCollisionObject->getCollisionShape()->getShapeType();
    round = shape == CAPSULE_SHAPE_PROXYTYPE || shape == SPHERE_SHAPE_PROXYTYPE;
    m_closestHitFraction = r.m_hitFraction;
    hitPoint = point;
    return r.m_hitFraction;
  }
};

struct PenetrationQuery : btCollisionWorld::ContactResultCallback {
  const ColliderState* self = nullptr;
  const SceneObject* owner = nullptr;
  btVector3 push{0, 0, 0};
  float deepest = 0.0f;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const ColliderState* s = PhysicsWorld::Impl::StateOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
    if (!s || s == self || s->trigger || s->body) return false;
    return !IsUnder(s->collider->Object(), *owner);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int, const btCollisionObjectWrapper*, int,
                           int) override {
    const float depth = -cp.getDistance();
    if (depth <= 1e-4f || depth <= deepest) return 0;
    deepest = depth;
    // The normal is on B; move A along it, or B against it.
    const float sign = a->getCollisionObject() == self->object.get() ? 1.0f : -1.0f;
    push = cp.m_normalWorldOnB * (sign * depth);
    return 0;
  }
};

}  // namespace

uint32_t PhysicsWorld::MoveController(CharacterController& cc, const Vec3& delta) {
  ColliderState* s = cc.mState;
  if (!s || !cc.IsActiveAndEnabled()) return CollidedNone;
  Impl& m = *mImpl;
  m.Drain(false);
  if (!s->shape || !s->sweepShape) return CollidedNone;
  Transform& t = cc.GetTransform();
  const btVector3 start = ToBt(t.TransformPoint(cc.center));
  btVector3 pos = start;
  uint32_t flags = CollidedNone;
  const float groundCos = std::cos(std::clamp(cc.slopeLimit, 0.0f, 90.0f) * kDeg2Rad);

  // Out of anything that moved into the capsule (or it was teleported into).
  for (int i = 0; i < mSettings.controllerRecoverIterations; ++i) {
    s->object->setWorldTransform(btTransform(btQuaternion::getIdentity(), pos));
    PenetrationQuery pq;
    pq.self = s;
    pq.owner = &cc.Object();
    m.world.contactTest(s->object.get(), pq);
    if (pq.deepest <= 0.0f) break;
    pos += pq.push * 1.01f;
  }

  // Sweeps the grown capsule from `pos` by `move`, stopping at the first blocking surface.
  btVector3 contact;  // contact point of the last blocking sweep
  bool hitRound = false;  // the last blocking sweep met a round shape
  auto sweep = [&](const btVector3& move, btVector3& normal) {
    const float len = move.length();
    if (len < 1e-6f) return false;
    SweepQuery q;
    q.self = s;
    q.owner = &cc.Object();
    q.dir = move / len;
    const btTransform from(btQuaternion::getIdentity(), pos);
    const btTransform to(btQuaternion::getIdentity(), pos + move);
    m.world.convexSweepTest(s->sweepShape.get(), from, to, q, 0.0f);
    if (!q.hit) {
      pos += move;
      return false;
    }
    pos += move * q.m_closestHitFraction;
    contact = q.hitPoint;
    hitRound = q.round;
    normal = q.normal.length2() > 0 ? q.normal.normalized() : -q.dir;
    return true;
  };
  auto slide = [&](btVector3 remaining) {
    for (int i = 0; i < std::max(1, mSettings.controllerSlideIterations); ++i) {
      const float len = remaining.length();
      if (len < 1e-6f) break;
      const btVector3 before = pos;
      btVector3 n;
      if (!sweep(remaining, n)) break;
      const btVector3 leftover = remaining - (pos - before);
      // Sideways motion only meets walls: anything lower than the step offset was stepped over,
      // ramps are climbed by the step-up and the drop that follow, so every contact is made upright.
      flags |= CollidedSides;
      n.setY(0);
      if (n.length2() < 1e-8f) break;
      n.normalize();
      remaining = leftover - n * leftover.dot(n);
      // Walking (nearly) straight at a round trunk or post leaves almost nothing to slide with:
      // step round it to the side the contact already leans to (the right when dead centre), at
      // half the pace, instead of standing pinned in front of it.
      const float left = leftover.length();
      if (hitRound && left > 1e-6f && remaining.length() < 0.05f * left) {
        btVector3 side = btVector3(0, 1, 0).cross(n);  // horizontal, perpendicular to the normal
        const btVector3 along(delta.x, 0, delta.z);
        if (remaining.length2() > 1e-12f ? side.dot(remaining) < 0.0f : side.dot(btVector3(along.z(), 0, -along.x())) < 0.0f)
          side = -side;
        remaining = side.normalized() * (0.5f * left);
        continue;
      }
      if (remaining.dot(btVector3(delta.x, 0, delta.z)) <= 0.0f) break;  // never slide back
    }
  };

  const btVector3 horizontal(delta.x, 0, delta.z);
  const bool walking = horizontal.length2() > 1e-12f;
  const btVector3 origin = pos;
  const float bottomY = origin.y() - s->dims.y - s->dims.x;  // lowest point of the capsule
  // Up by the step offset (and any upward motion), sideways with sliding, then down by what was
  // risen plus any downward motion. Returns false when the landing is on top of something higher
  // than the step offset (the rounded bottom caught an edge): the caller retries without stepping.
  auto phases = [&](float stepUp) {
    pos = origin;
    flags = CollidedNone;
    btVector3 n;
    const float up = stepUp + std::max(delta.y, 0.0f);
    if (up > 0.0f && sweep(btVector3(0, up, 0), n)) flags |= CollidedAbove;
    const float risen = pos.y() - origin.y();
    if (walking) slide(horizontal);
    // Down: stop on ground; slide off steep contacts (an edge caught by the rounded bottom).
    btVector3 remaining(0, -(risen - delta.y), 0);
    for (int i = 0; i < std::max(1, mSettings.controllerSlideIterations) && remaining.y() < -1e-6f; ++i) {
      const btVector3 before = pos;
      if (!sweep(remaining, n)) break;
      if (n.y() >= groundCos) {
        if (stepUp > 0.0f && contact.y() - bottomY > stepUp + 1e-3f) return false;
        flags |= CollidedBelow;
        break;
      }
      flags |= CollidedSides;
      const btVector3 leftover = remaining - (pos - before);
      remaining = leftover - n * leftover.dot(n);
    }
    return true;
  };
  const float stepOffset = walking ? std::max(cc.stepOffset, 0.0f) : 0.0f;
  if (!phases(stepOffset)) phases(0.0f);

  const Vec3 moved = FromBt(pos - start);
  t.SetPosition(t.Position() + moved);
  s->object->setWorldTransform(Impl::PoseOf(*s));
  if (s->inWorld) m.world.updateSingleAabb(s->object.get());
  s->syncedVersion = t.WorldVersion();
  if (moved != Vec3(0.0f)) m.NoteMoved(*s);
  cc.velocity = Time::deltaTime > 0.0f ? moved / Time::deltaTime : Vec3(0.0f);
  cc.isGrounded = (flags & CollidedBelow) != 0;
  cc.mFlags = flags;
  return flags;
}

namespace {
// Collects the colliders touching one collider, deeper than the trigger slop.
struct TouchQuery : btCollisionWorld::ContactResultCallback {
  const ColliderState* self = nullptr;
  const PhysicsSettings* settings = nullptr;
  float slop = 0.0f;
  std::vector<Collider*> found;
  // What the step would never pair (the layer table, the layers that can enter a trigger) gets no
  // contact test: a car's sensor is not tested against the ground and the buildings it passes.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!ContactResultCallback::needsCollision(proxy)) return false;
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const btCollisionObject* me = self->object.get();
    return settings->PairMeets(LayerOf(me), !me->hasContactResponse(), LayerOf(o), !o->hasContactResponse());
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int, const btCollisionObjectWrapper* b, int,
                           int) override {
    if (cp.getDistance() >= -slop) return 0;
    Add(a->getCollisionObject() == self->object.get() ? b->getCollisionObject() : a->getCollisionObject());
    return 0;
  }
  void Add(const btCollisionObject* other) {
    if (other->getUserIndex() != kTagCollider) return;
    const auto* s = static_cast<const ColliderState*>(other->getUserPointer());
    if (!s || !s->collider || &s->collider->Object() == &self->collider->Object() || (self->body && s->body == self->body))
      return;
    if (std::find(found.begin(), found.end(), s->collider) == found.end()) found.push_back(s->collider);
  }
};

// The objects whose bounds meet the query's, in the broadphase's order, that the query would test.
struct Candidates : btBroadphaseAabbCallback {
  const btCollisionObject* self = nullptr;
  const TouchQuery* query = nullptr;
  std::vector<const btCollisionObject*> found;
  bool process(const btBroadphaseProxy* proxy) override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o != self && query->needsCollision(const_cast<btBroadphaseProxy*>(proxy))) found.push_back(o);
    return true;
  }
};

// Whether two convex shapes overlap deeper than `slop`, by the distance of their cores (the
// shapes without their margins, as the contact test's own algorithm sees them): a boolean needs
// no contact manifold and no penetration depth, which is most of a contact test's cost. Nullopt
// for pairs the contact test treats otherwise (two spheres have an exact algorithm of their own,
// a non-convex shape goes part by part), and when the margins are too thin for a touch of the
// cores to prove a deep enough overlap.
std::optional<bool> ConvexTouch(const btCollisionObject& a, const btCollisionObject& b, float slop) {
  const btCollisionShape* sa = a.getCollisionShape();
  const btCollisionShape* sb = b.getCollisionShape();
  if (!sa->isConvex() || !sb->isConvex()) return std::nullopt;
  if (sa->getShapeType() == SPHERE_SHAPE_PROXYTYPE && sb->getShapeType() == SPHERE_SHAPE_PROXYTYPE) return std::nullopt;
  const auto* ca = static_cast<const btConvexShape*>(sa);
  const auto* cb = static_cast<const btConvexShape*>(sb);
  const btScalar margins = ca->getMargin() + cb->getMargin();
  if (margins <= slop) return std::nullopt;
  btGjkEpaSolver2::sResults r;
  const btVector3 guess = b.getWorldTransform().getOrigin() - a.getWorldTransform().getOrigin();
  if (!btGjkEpaSolver2::Distance(ca, a.getWorldTransform(), cb, b.getWorldTransform(), guess, r)) {
    if (r.status == btGjkEpaSolver2::sResults::Penetrating) return true;  // the cores overlap
    return std::nullopt;                                                  // no answer: ask the contact test
  }
  return r.distance - margins < -slop;
}
}  // namespace

std::vector<Collider*> PhysicsWorld::OverlapsOf(Collider& collider) {
  Impl& m = *mImpl;
  ColliderState* s = collider.mState;
  if (!s || !collider.IsActiveAndEnabled()) return {};
  m.Drain(false);
  m.SyncOne(*s, true);  // a collider asked about has moved or will: it is carried along now
  if (!s->inWorld) return {};
  TouchQuery q;
  q.self = s;
  q.settings = &mSettings;
  q.slop = mSettings.triggerContactSlop;
  q.m_collisionFilterGroup = s->object->getBroadphaseHandle()->m_collisionFilterGroup;
  q.m_collisionFilterMask = s->object->getBroadphaseHandle()->m_collisionFilterMask;
  // The contact test's own walk (the broadphase's boxes meeting this one's), then a boolean
  // distance test for convex pairs and the contact test for the rest, in the walk's order.
  Candidates near;
  near.self = s->object.get();
  near.query = &q;
  btVector3 low, high;
  s->object->getCollisionShape()->getAabb(s->object->getWorldTransform(), low, high);
  m.broadphase.aabbTest(low, high, near);
  for (const btCollisionObject* other : near.found) {
    if (const std::optional<bool> touch = ConvexTouch(*s->object, *other, q.slop)) {
      if (*touch) q.Add(other);
    } else {
      m.world.contactPairTest(s->object.get(), const_cast<btCollisionObject*>(other), q);
    }
  }
  // Both sides static never pair; neither do two solid colliders.
  std::erase_if(q.found, [&](Collider* c) {
    const ColliderState* o = c->mState;
    return !o || (!s->trigger && !o->trigger) || (!s->dynamic && !o->dynamic);
  });
  return q.found;
}

// ---- static queries ----

namespace {
PhysicsWorld* CurrentPhysics() {
  World* w = World::CurrentOrNull();
  return w ? w->FindSystem<PhysicsWorld>() : nullptr;
}
}  // namespace

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t layerMask, RaycastHit& hit,
                      QueryTriggers triggers) {
  hit = RaycastHit{};
  PhysicsWorld* p = CurrentPhysics();
  return p && p->Raycast(origin, direction, maxDistance, layerMask, hit, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t layerMask,
                                            QueryTriggers triggers) {
  PhysicsWorld* p = CurrentPhysics();
  return p ? p->RaycastAll(origin, direction, maxDistance, layerMask, triggers) : std::vector<RaycastHit>{};
}

std::vector<Collider*> Physics::OverlapsOf(Collider& collider) {
  PhysicsWorld* p = CurrentPhysics();
  return p ? p->OverlapsOf(collider) : std::vector<Collider*>{};
}

Vec3 Physics::Gravity() {
  PhysicsWorld* p = CurrentPhysics();
  return p ? p->Settings().gravity : PhysicsSettings{}.gravity;
}

SceneObject* RaycastHit::Object() const {
  if (rigidbody) return &rigidbody->Object();
  return collider ? &collider->Object() : nullptr;
}

Transform* RaycastHit::GetTransform() const {
  SceneObject* o = Object();
  return o ? &o->GetTransform() : nullptr;
}

}  // namespace cc
