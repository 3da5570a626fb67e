/*
 * Runs the game world: it owns scene objects in generation-checked slots, drives component hooks,
 * coroutines and engine systems once per frame, and swaps scenes. Frame sets the clock, then runs
 * input, physics steps, starts, updates, coroutines and rendering, and only at its end frees what
 * was destroyed and loads a requested scene. Destroy and LoadScene therefore just queue work, and
 * raw object pointers stay valid until that point of the frame. Version counters tell StartPass
 * and the name cache when something changed. The current world, serials and coroutine lists are
 * plain globals without locks, so all of this belongs on one thread.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_set>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace cc {

namespace {
World* gCurrent = nullptr;
uint64_t gNextSerial = 1;

// Built on first use, so an order can be registered from another file's static initialiser before
// the globals here exist.
std::unordered_map<std::type_index, int>& OrderTable() {
  static std::unordered_map<std::type_index, int> table;
  return table;
}

// typeid on the reference gives the component's actual derived class, which is the key
// SetExecutionOrder uses.
int OrderOf(const Component& c) { return World::ExecutionOrder(std::type_index(typeid(c))); }

// Coroutine frames currently running (nested starts are possible) and ones stopped while running.
std::vector<Coroutine::Handle> gExecuting;
// StopCoroutines puts a handle here when its frame is on gExecuting; whoever called ResumeOnce
// must look here afterwards and destroy the frame.
std::vector<Coroutine::Handle> gKillAfterResume;

// The handle stays on gExecuting for the whole resume, so StopCoroutines can tell that destroying
// the frame now would pull it from under its own running code.
void ResumeOnce(Coroutine::Handle h) {
  gExecuting.push_back(h);
  h.resume();
  gExecuting.pop_back();
}
}  // namespace

// Gives null both when no world exists and when the id is stale.
SceneObject* ResolveObject(ObjectId id) {
  World* w = gCurrent;
  return w ? w->Find(id) : nullptr;
}

// Worlds nest: the newest becomes current and remembers the one before it. The clock is shared, so
// creating a world also restarts time for the outer one.
World::World() {
  mPrevious = gCurrent;
  gCurrent = this;
  Time::Reset();
  mSlots.emplace_back();  // slot 0 is never used, so index 0 with generation 0 is always null
}

World::~World() {
  // Unload everything while systems still exist, then drop systems in reverse order.
  UnloadAll();
  // Stopped coroutines leave an entry with a null handle until the next CoroutinePass, hence the
  // check.
  for (auto& r : mCoroutines) {
    if (r.handle) r.handle.destroy();
  }
  mCoroutines.clear();
  // The raw pointers go before their owners, so a system's destructor cannot reach a sibling that
  // is already freed. The systems are popped one by one because a vector does not promise reverse
  // order when cleared.
  mSystems.clear();
  mSystemIndex.clear();
  while (!mOwnedSystems.empty()) mOwnedSystems.pop_back();
  if (gCurrent == this) gCurrent = mPrevious;
}

// Ends the program when there is no world; CurrentOrNull is the variant for code that may run
// without one.
World& World::Current() {
  if (!gCurrent) {
    LogError("no world exists yet; create a cc::World first");
    std::abort();
  }
  return *gCurrent;
}

World* World::CurrentOrNull() { return gCurrent; }

// The order is copied into a component when it starts, so a change made here affects only
// components that start later.
void World::SetExecutionOrder(std::type_index type, int order) { OrderTable()[type] = order; }

int World::ExecutionOrder(std::type_index type) {
  auto it = OrderTable().find(type);
  return it == OrderTable().end() ? 0 : it->second;
}

// The counter is shared by all worlds, so a slot number means the same in each of them. A world's
// index can have null gaps for slots it has no system for.
size_t World::NextSystemSlot() {
  static size_t next = 0;
  return next++;
}

// mOwnedSystems keeps the order of adding, which the destructor reverses, while mSystems is sorted
// for the calls. The stable sort lets systems of equal Order() run in the order they were added.
void World::AddSystem(size_t slot, std::unique_ptr<EngineSystem> system) {
  EngineSystem* raw = system.get();
  mOwnedSystems.push_back(std::move(system));
  if (slot >= mSystemIndex.size()) mSystemIndex.resize(slot + 1, nullptr);
  mSystemIndex[slot] = raw;
  mSystems.push_back(raw);
  std::stable_sort(mSystems.begin(), mSystems.end(), [](EngineSystem* a, EngineSystem* b) { return a->Order() < b->Order(); });
}

// ---- objects ----

SceneObject& World::CreateObject(std::string name, SceneObject* parent) {
  uint32_t index;
  if (!mFreeSlots.empty()) {
    index = mFreeSlots.back();
    mFreeSlots.pop_back();
  } else {
    index = uint32_t(mSlots.size());
    mSlots.emplace_back();
  }
  // Taken only after the possible emplace_back above, which may move the slots.
  Slot& slot = mSlots[index];
  slot.object = std::make_unique<SceneObject>(*this, ObjectId{index, slot.generation}, std::move(name));
  SceneObject& o = *slot.object;
  ++mLiveCount;
  ++mObjectSetVersion;
  if (parent) {
    // Linked by hand instead of through SetParent: the object has no components yet, so there are
    // no hooks to call and no world pose to keep. It takes over the parent's active state
    // directly.
    o.mTransform.mParent = &parent->mTransform;
    parent->mTransform.mChildren.push_back(&o.mTransform);
    o.mActiveInHierarchy = parent->mActiveInHierarchy;
  } else {
    mRoots.push_back(&o);
  }
  return o;
}

// An id matches only while its generation does: once the object with id {5, 1} is freed, slot 5
// has generation 2 and the old id gives null, even if a new object lives there. Objects waiting
// for destruction are still found.
SceneObject* World::Find(ObjectId id) const {
  if (id.IsNull() || id.index >= mSlots.size()) return nullptr;
  const Slot& s = mSlots[id.index];
  return (s.generation == id.generation && s.object) ? s.object.get() : nullptr;
}

// Marks the whole subtree at once, so searches that check the flag skip it from now on, but queues
// only the top. FlushDestroyed walks down again and so also catches children added in between.
void World::Destroy(SceneObject* object) {
  if (!object || object->mDestroyPending) return;
  std::vector<SceneObject*> stack{object};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    o->mDestroyPending = true;
    for (Transform* c : o->mTransform.Children()) stack.push_back(&c->Object());
  }
  mDestroyQueue.push_back(object->Id());
}

// The same component may be queued twice before a flush; the flush skips it the second time
// because mDestroyed is set by then.
void World::Destroy(Component* component) {
  if (!component || component->mDestroyed) return;
  mComponentDestroyQueue.push_back(component);
}

// Visits parents before children and siblings in order; pushing in reverse makes the stack pop the
// first one first. Children are read after fn, so ones that fn adds are visited, while new roots
// are not. The stack holds raw pointers, so fn must not free objects.
void World::ForEachObject(const std::function<void(SceneObject&)>& fn) const {
  std::vector<SceneObject*> stack(mRoots.rbegin(), mRoots.rend());
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    fn(*o);
    const auto& ch = o->mTransform.Children();
    for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(&(*it)->Object());
  }
}

// Gives the first match in hierarchy order. The walk cannot stop early, so it costs a full pass
// even when the first object matches.
SceneObject* World::FindByName(std::string_view name, bool includeInactive) const {
  SceneObject* found = nullptr;
  ForEachObject([&](SceneObject& o) {
    if (!found && o.Name() == name && !o.mDestroyPending && (includeInactive || o.ActiveInHierarchy())) found = &o;
  });
  return found;
}

std::vector<SceneObject*> World::FindAllByName(std::string_view name, bool includeInactive) const {
  // Scripts ask for the same few names every frame; the answer is walked again only after an object
  // was created, freed, renamed, moved in the hierarchy or (de)activated.
  for (NameQuery& q : mNameQueries) {
    if (q.includeInactive != includeInactive || q.name != name) continue;
    // Both counters must match: one moves when objects are created, freed or (de)activated, the
    // other when they change parent or sibling order, which alters the order of the result.
    if (q.objects != mObjectSetVersion || q.hierarchy != mHierarchyVersion) {
      q.found.clear();
      ForEachObject([&](SceneObject& o) {
        if (o.Name() == name && (includeInactive || o.ActiveInHierarchy())) q.found.push_back(&o);
      });
      q.objects = mObjectSetVersion;
      q.hierarchy = mHierarchyVersion;
    }
    return q.found;
  }
  std::vector<SceneObject*> out;
  ForEachObject([&](SceneObject& o) {
    if (o.Name() == name && (includeInactive || o.ActiveInHierarchy())) out.push_back(&o);
  });
  // Kept for the next ask; a few names are enough (the oldest makes room).
  constexpr size_t kKept = 8;
  // A refresh keeps an entry in its place, so the one dropped is the first added, not the least
  // recently used.
  if (mNameQueries.size() == kKept) mNameQueries.erase(mNameQueries.begin());
  mNameQueries.push_back({std::string(name), includeInactive, mObjectSetVersion, mHierarchyVersion, out});
  return out;
}

std::vector<SceneObject*> World::FindByTag(std::string_view tag, bool includeInactive) const {
  std::vector<SceneObject*> out;
  ForEachObject([&](SceneObject& o) {
    if (o.Tag() == tag && !o.mDestroyPending && (includeInactive || o.ActiveInHierarchy())) out.push_back(&o);
  });
  return out;
}

// Does nothing for an object that is not a root, so callers need not check.
void World::RemoveFromRoots(SceneObject& o) {
  auto it = std::find(mRoots.begin(), mRoots.end(), &o);
  if (it != mRoots.end()) mRoots.erase(it);
}

// ---- lifecycle ----

void World::RegisterComponent(Component& c) {
  // Serials come from one global counter and are not reused, so a coroutine's owner is still told
  // apart when a later component gets the same address.
  c.mSerial = gNextSerial++;
  mPendingStart.push_back(&c);
  ++mStartWake;
  // Components without class information share index 0. The same rule picks the list in
  // FlushDestroyed, and the two must agree or dead pointers stay in the index.
  const uint32_t id = c.mClass ? c.mClass->id : 0;
  if (id >= mByClass.size()) mByClass.resize(id + 1);
  mByClass[id].push_back(&c);
  ++mComponentSetVersion;
}

// Compares the index paths lexicographically: {0, 2} comes before its child {0, 2, 1}, and both
// come before {1}. Each level searches a sibling list, so this is costly in wide hierarchies.
bool World::PrecedesInHierarchy(const SceneObject& a, const SceneObject& b) const {
  if (&a == &b) return false;
  // Sibling positions from the root down; a parent comes before its children.
  auto path = [this](const SceneObject& o) {
    std::vector<int> p;
    const Transform* t = &o.GetTransform();
    for (; t->Parent(); t = t->Parent()) p.push_back(t->SiblingIndex());
    const auto root = std::find(mRoots.begin(), mRoots.end(), &t->Object());
    p.push_back(int(root - mRoots.begin()));
    std::reverse(p.begin(), p.end());
    return p;
  };
  return path(a) < path(b);
}

// Called after a change of parent too, even if the active state is the same; mEnabledCalled then
// keeps the hooks from running again. The flags of the whole subtree are refreshed before the
// first hook runs, so hooks see the final state.
void World::OnActiveChanged(SceneObject& root) {
  ++mObjectSetVersion;
  ++mStartWake;
  const bool parentActive = root.Parent() ? root.Parent()->ActiveInHierarchy() : true;
  root.RefreshActiveInHierarchy(parentActive);
  // Components that have started follow their object's state; the rest wait for their start pass.
  std::vector<SceneObject*> stack{&root};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    // By index with the size read anew, because a hook may add components to this object.
    for (size_t i = 0; i < o->mComponents.size(); ++i) {
      Component& c = *o->mComponents[i];
      if (!c.mStarted || c.mDestroyed) continue;
      OnComponentEnabledChanged(c);
      // Only an inactive object ends its coroutines; disabling just the component lets them go on.
      if (!o->mActiveInHierarchy) StopCoroutines(c);
    }
    for (Transform* ch : o->mTransform.Children()) stack.push_back(&ch->Object());
  }
}

// Keeps OnEnable and OnDisable strictly alternating: mEnabledCalled records which came last. It is
// set before the hook, so a component that disables itself inside OnEnable gets its OnDisable from
// the nested call. The counter goes up even for components not yet started, since this change may
// be what they wait for.
void World::OnComponentEnabledChanged(Component& c) {
  ++mStartWake;
  if (!c.mStarted || c.mDestroyed) return;
  const bool shouldRun = c.mEnabled && c.mObject->mActiveInHierarchy;
  if (shouldRun && !c.mEnabledCalled) {
    c.mEnabledCalled = true;
    c.OnEnable();
  } else if (!shouldRun && c.mEnabledCalled) {
    c.mEnabledCalled = false;
    c.OnDisable();
  }
}

void World::RunStartPass() { StartPass(); }

void World::InsertByOrder(std::vector<Component*>& list, Component* c) {
  // Most components share the default order and start in order: they go at the end.
  if (list.empty() || list.back()->mOrder <= c->mOrder) {
    list.push_back(c);
    return;
  }
  // upper_bound places it behind those of equal order: a 0 added to {-10, 0, 0, 5} lands just
  // before the 5, so equal orders keep their start order.
  auto pos = std::upper_bound(list.begin(), list.end(), c->mOrder, [](int o, Component* x) { return o < x->mOrder; });
  list.insert(pos, c);
}

void World::StartPass() {
  // Starting can create components; keep going until no more can start in this pass.
  // Components that waited last time (inactive or disabled) still wait unless something changed.
  if (mStartWake == mStartChecked) return;
  // Each round takes the components that can start now; those that their Start calls create land
  // in mPendingStart for the next round. The limit ends a chain in which each Start creates
  // another component, and the rest waits for a later pass.
  for (int round = 0; round < 64 && !mPendingStart.empty(); ++round) {
    mStartChecked = mStartWake;  // a change made by a Start below shows as a difference next time
    std::vector<Component*> batch;
    std::vector<Component*> waiting;
    for (Component* c : mPendingStart) {
      if (c->mDestroyed) continue;
      (c->IsActiveAndEnabled() ? batch : waiting).push_back(c);
    }
    // Stored before any hook runs, so components registered by a Start are appended to this list
    // and not lost.
    mPendingStart = std::move(waiting);
    if (batch.empty()) break;
    // Looked up once here; InsertByOrder and the sorted lists rely on mOrder staying fixed
    // afterwards.
    for (Component* c : batch) c->mOrder = OrderOf(*c);
    std::stable_sort(batch.begin(), batch.end(), [](Component* a, Component* b) { return a->mOrder < b->mOrder; });
    for (Component* c : batch) {
      if (c->mDestroyed || c->mStarted) continue;
      if (!c->IsActiveAndEnabled()) {
        mPendingStart.push_back(c);  // deactivated by an earlier Start in this batch
        continue;
      }
      // Both flags are set before the hooks, so a state change made inside them is passed on by
      // OnComponentEnabledChanged instead of being ignored as not started.
      c->mStarted = true;
      c->mEnabledCalled = true;
      c->OnEnable();
      c->Start();
      InsertByOrder(mRunning, c);
      // Without class information it is unknown which hooks are overridden, so the component is
      // visited for both.
      if (!c->mClass || c->mClass->hasUpdate) InsertByOrder(mUpdaters, c);
      if (!c->mClass || c->mClass->hasFixedUpdate) InsertByOrder(mFixedUpdaters, c);
    }
  }
}

// Only components whose class overrides the hook are visited; the rest would do nothing.
void World::UpdatePass() {
  // Components added to the list during the pass do not extend it. The second bound covers a list
  // that gets shorter while a hook runs.
  const size_t n = mUpdaters.size();
  for (size_t i = 0; i < n && i < mUpdaters.size(); ++i) {
    Component* c = mUpdaters[i];
    if (c->IsActiveAndEnabled()) c->Update();
  }
}

// A component gets here only after its start pass, which Frame runs after the physics steps, so
// its first FixedUpdate normally comes a frame after its Start at the earliest.
void World::FixedUpdatePass() {
  const size_t n = mFixedUpdaters.size();
  for (size_t i = 0; i < n && i < mFixedUpdaters.size(); ++i) {
    Component* c = mFixedUpdaters[i];
    if (c->IsActiveAndEnabled()) c->FixedUpdate();
  }
}

// ---- coroutines ----

void World::StartCoroutine(Component& owner, Coroutine coroutine) {
  Coroutine::Handle h = coroutine.Release();
  if (!h) return;
  mCoroutines.push_back({h, &owner, owner.Serial()});
  ResumeOnce(h);
  auto kill = std::find(gKillAfterResume.begin(), gKillAfterResume.end(), h);
  if (kill != gKillAfterResume.end()) {
    gKillAfterResume.erase(kill);
    h.destroy();
  } else if (h.done()) {
    // Searched by handle because the resumed code may have started more coroutines and moved the
    // vector's elements.
    for (auto& r : mCoroutines) {
      if (r.handle == h) r.handle = {};
    }
    h.destroy();
  }
}

void World::StopCoroutines(const Component& owner) {
  for (auto& r : mCoroutines) {
    if (r.handle && r.ownerSerial == owner.Serial()) {
      Coroutine::Handle h = r.handle;
      // The entry is only emptied, not erased, because CoroutinePass may be walking the vector by
      // index; it removes empty entries at its end.
      r.handle = {};
      if (std::find(gExecuting.begin(), gExecuting.end(), h) != gExecuting.end()) {
        gKillAfterResume.push_back(h);  // it is running right now: end it when it suspends
      } else {
        h.destroy();
      }
    }
  }
}

void World::CoroutinePass() {
  for (size_t i = 0; i < mCoroutines.size(); ++i) {
    // A copy, since resuming may grow the vector and leave a reference dangling. Entries appended
    // meanwhile are still reached by this loop.
    Running r = mCoroutines[i];
    if (!r.handle) continue;
    const WaitCondition& w = r.handle.promise().wait;
    // With afterFrame 10 the coroutine is passed over while frameCount is 10 and can go on from
    // 11, whatever kind of wait it is.
    if (Time::frameCount <= w.afterFrame) continue;
    bool ready = true;
    // The tolerance absorbs rounding of the float steps: fifty frames of 0.02f add up to about
    // 0.99999998, which still ends a wait until 1.0 in that frame and not one later.
    if (w.kind == WaitCondition::Kind::GameTime) ready = Time::timeExact + 1e-7 >= w.until;
    if (w.kind == WaitCondition::Kind::RealTime) ready = Time::unscaledTimeExact + 1e-7 >= w.until;
    if (!ready) continue;
    ResumeOnce(r.handle);
    // Checked before done(): a killed coroutine had its entry emptied by StopCoroutines, so only
    // the frame is left to destroy.
    auto kill = std::find(gKillAfterResume.begin(), gKillAfterResume.end(), r.handle);
    if (kill != gKillAfterResume.end()) {
      gKillAfterResume.erase(kill);
      r.handle.destroy();
    } else if (r.handle.done()) {
      mCoroutines[i].handle = {};
      r.handle.destroy();
    }
  }
  std::erase_if(mCoroutines, [](const Running& r) { return !r.handle; });
}

// ---- destruction ----

void World::DestroyComponentNow(Component& c) {
  if (c.mDestroyed) return;
  if (c.mEnabledCalled) {
    c.mEnabledCalled = false;
    c.OnDisable();
  }
  if (c.mStarted) c.OnDestroy();
  c.mDestroyed = true;
  StopCoroutines(c);
}

void World::FlushDestroyed() {
  // Hooks may destroy more objects, which fill the queues again for another round. After 64 rounds
  // the rest stays queued for the next flush.
  for (int round = 0; round < 64 && (!mDestroyQueue.empty() || !mComponentDestroyQueue.empty()); ++round) {
    // Single components first: their objects may survive.
    auto comps = std::move(mComponentDestroyQueue);
    // A moved-from vector has no promised content, so it is cleared before hooks can add to it.
    mComponentDestroyQueue.clear();
    std::vector<Component*> removed;
    for (Component* c : comps) {
      if (c->mDestroyed) continue;
      DestroyComponentNow(*c);
      removed.push_back(c);
    }

    auto ids = std::move(mDestroyQueue);
    mDestroyQueue.clear();
    std::vector<SceneObject*> dying;
    std::unordered_set<const SceneObject*> listed;  // a whole scene at once is thousands of objects
    for (ObjectId id : ids) {
      SceneObject* top = Find(id);
      if (!top) continue;  // already gone
      std::vector<SceneObject*> stack{top};
      while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        // An object can be reached twice, for instance when a child was destroyed before its
        // parent and both ids are queued.
        if (!listed.insert(o).second) continue;
        o->mDestroyPending = true;
        dying.push_back(o);
        for (Transform* ch : o->mTransform.Children()) stack.push_back(&ch->Object());
      }
    }
    // All hooks of the dying objects run before any is freed, so an OnDestroy can still reach its
    // parent, children and siblings in the group.
    for (SceneObject* o : dying) {
      for (size_t i = 0; i < o->mComponents.size(); ++i) DestroyComponentNow(*o->mComponents[i]);
    }
    // Systems hear of it after the component hooks but while the object's memory is still valid,
    // so they can drop their references to it.
    for (SceneObject* o : dying) ForEachSystem([&](EngineSystem& s) { s.OnObjectDestroyed(*this, *o); });

    // The lists hold raw pointers, so dead components must leave them before their memory goes
    // below.
    auto isDead = [](Component* c) { return c->mDestroyed; };
    std::erase_if(mRunning, isDead);
    std::erase_if(mUpdaters, isDead);
    std::erase_if(mFixedUpdaters, isDead);
    std::erase_if(mPendingStart, isDead);
    // The class index: only the classes that lost a component are scanned.
    std::vector<uint32_t> classes;
    auto note = [&](const Component& c) {
      const uint32_t id = c.mClass ? c.mClass->id : 0;
      if (std::find(classes.begin(), classes.end(), id) == classes.end()) classes.push_back(id);
    };
    for (Component* c : removed) note(*c);
    for (SceneObject* o : dying)
      for (const auto& c : o->mComponents) note(*c);
    for (uint32_t id : classes) std::erase_if(mByClass[id], isDead);
    if (!classes.empty()) ++mComponentSetVersion;
    // Components destroyed alone leave their object now.
    for (Component* c : removed) {
      SceneObject* o = c->mObject;
      // Components of a dying object are freed along with it.
      if (std::find(dying.begin(), dying.end(), o) != dying.end()) continue;
      std::erase_if(o->mComponents, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    }
    // Detach every dying subtree top from a surviving parent, then free the slots (children first).
    for (SceneObject* o : dying) {
      Transform* parent = o->mTransform.mParent;
      // Only the top of a subtree has a surviving parent; objects further down have a pending one,
      // whose child list goes away with it.
      if (parent && !parent->Object().mDestroyPending) {
        auto& v = parent->mChildren;
        v.erase(std::find(v.begin(), v.end(), &o->mTransform));
        parent->Touch();
      } else if (!parent) {
        RemoveFromRoots(*o);
      }
    }
    for (auto it = dying.rbegin(); it != dying.rend(); ++it) {
      const ObjectId id = (*it)->Id();
      Slot& slot = mSlots[id.index];
      slot.object.reset();
      // The new generation makes old ids of this slot stale. On overflow it goes to 1 and skips 0,
      // which is kept for the null id.
      slot.generation = slot.generation == 0xffffffffu ? 1 : slot.generation + 1;
      mFreeSlots.push_back(id.index);
      --mLiveCount;
      ++mObjectSetVersion;
    }
  }
}

// Systems are told first, while the objects still exist. Everything is freed before this returns,
// without waiting for the end of the frame.
void World::UnloadAll() {
  ForEachSystem([&](EngineSystem& s) { s.OnUnloadingAll(*this); });
  for (SceneObject* root : std::vector<SceneObject*>(mRoots)) Destroy(root);
  FlushDestroyed();
}

// ---- scenes ----

void World::LoadScene(const std::string& name) {
  if (mSceneIndexOf && mSceneIndexOf(name) < 0) {
    LogError("scene '" + name + "' does not exist; add content/scenes/" + name + ".json and list it in build.json");
    return;
  }
  mPendingScene = name;
}

void World::LoadScene(int buildIndex) {
  const std::string name = mSceneNameOf ? mSceneNameOf(buildIndex) : std::string();
  if (name.empty()) {
    LogError("no scene has build index " + std::to_string(buildIndex));
    return;
  }
  mPendingScene = name;
}

int World::SceneIndex() const { return mSceneIndexOf ? mSceneIndexOf(mSceneName) : -1; }

// Frees the old scene's objects before returning, so it must not be called from a hook of one of
// its components. An unknown name is refused before the unload, which leaves the running scene as
// it is.
bool World::LoadSceneImmediately(const std::string& name) {
  if (mSceneIndexOf && mSceneIndexOf(name) < 0) {
    LogError("scene '" + name + "' does not exist");
    return false;
  }
  UnloadAll();
  // Set before the builder runs, so that code it calls already sees the new scene's name and
  // index.
  mSceneName = name;
  bool ok = true;
  if (mSceneBuilder) ok = mSceneBuilder(*this, name);
  ++mSceneLoads;
  // Systems are told even when the builder failed, since the old scene is gone either way; the
  // result only informs the caller.
  ForEachSystem([&](EngineSystem& s) { s.OnSceneLoaded(*this); });
  return ok;
}

void World::DoSceneLoad() {
  if (mPendingScene.empty()) return;
  // Taken out before the load, so that a LoadScene call made by a hook during it is kept for the
  // next frame instead of being wiped.
  const std::string name = std::move(mPendingScene);
  mPendingScene.clear();
  LoadSceneImmediately(name);
}

// ---- frame ----

void World::Frame(float dt, float unscaledDt) {
  // Negative times count as zero, so the clocks never run backwards.
  dt = std::max(dt, 0.0f);
  unscaledDt = std::max(unscaledDt, 0.0f);
  Time::deltaTime = dt;
  Time::unscaledDeltaTime = unscaledDt;
  // The sums are kept in double and the float values derived from them, so rounding does not build
  // up over a long run.
  Time::timeExact += dt;
  Time::unscaledTimeExact += unscaledDt;
  Time::time = float(Time::timeExact);
  Time::unscaledTime = float(Time::unscaledTimeExact);

  ForEachSystem([&](EngineSystem& s) { s.OnInput(*this); });

  mPhysicsAccumulator += dt;
  const double step = Time::fixedDeltaTime;
  // Whole steps are taken from the saved time. With a step of 0.02 and a cap of 16, a first frame
  // of 0.51 s runs 16 steps (0.32 s); of the 0.19 s left, nine whole steps are dropped and about
  // 0.01 s stays. A cap below 1 still gives one step.
  for (int steps = 0; mPhysicsAccumulator + 1e-7 >= step; ++steps) {
    if (steps == std::max(Time::maxPhysicsStepsPerFrame, 1)) {
      // Past the cap the whole steps left are dropped; the part of a step stays for the next frame.
      mPhysicsAccumulator = std::fmod(mPhysicsAccumulator, step);
      break;
    }
    mPhysicsAccumulator -= step;
    FixedUpdatePass();
    ForEachSystem([&](EngineSystem& s) { s.OnPhysicsStep(*this, float(step)); });
  }

  StartPass();
  ForEachSystem([&](EngineSystem& s) { s.OnPreUpdate(*this); });
  UpdatePass();
  // Starts what Update created, so it is ready for late update and rendering; its own first Update
  // comes next frame.
  StartPass();
  ForEachSystem([&](EngineSystem& s) { s.OnLateUpdate(*this); });

  CoroutinePass();

  if (mRendering) ForEachSystem([&](EngineSystem& s) { s.OnRender(*this); });

  // After rendering, so objects destroyed this frame still exist for the systems' OnRender. The
  // scene load comes last, when no pass is walking the component lists.
  FlushDestroyed();
  DoSceneLoad();
  ++Time::frameCount;
}

}  // namespace cc
