#pragma once
/// The running world: every scene object, the frame loop, deferred destruction, timed sequences,
/// engine systems and the current scene. One world is current at a time (the one most recently
/// constructed and not yet destroyed); weak references resolve against it.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/EngineSystem.h"
#include "engine/core/ObjectId.h"
#include "engine/core/SceneObject.h"

namespace cc {

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  /// The current world; aborts with a message if there is none.
  static World& Current();
  static World* CurrentOrNull();

  // Objects.
  /// Creates an active object under `parent` (null: a root), at the parent's origin.
  SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
  /// A live object by handle; null when destroyed or never existed.
  SceneObject* Find(ObjectId id) const;
  /// Destroys the object and its children at the end of the frame; the rest of the frame still runs.
  void Destroy(SceneObject* object);
  /// Destroys one component at the end of the frame.
  void Destroy(Component* component);
  /// Root objects in order.
  const std::vector<SceneObject*>& Roots() const { return mRoots; }
  /// Calls `fn` for every live object (inactive too), parents before children.
  void ForEachObject(const std::function<void(SceneObject&)>& fn) const;
  /// First live object with that name (inactive ones only if includeInactive); null when none.
  SceneObject* FindByName(std::string_view name, bool includeInactive = false) const;
  std::vector<SceneObject*> FindAllByName(std::string_view name, bool includeInactive = true) const;
  std::vector<SceneObject*> FindByTag(std::string_view tag, bool includeInactive = false) const;
  /// First component of type T on an active object; null when none.
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    T* found = nullptr;
    ForEachObject([&](SceneObject& o) {
      if (!found && (includeInactive || o.ActiveInHierarchy())) found = o.GetComponent<T>();
    });
    return found;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    ForEachObject([&](SceneObject& o) {
      if (includeInactive || o.ActiveInHierarchy())
        for (T* t : o.GetComponents<T>()) out.push_back(t);
    });
    return out;
  }
  size_t ObjectCount() const { return mLiveCount; }

  // Component index (for engine systems that keep registries of a few component types).
  /// Calls `fn(T&)` for every component of type T or derived from it that has not been destroyed,
  /// inactive and not yet started ones included, grouped by class, each group in the order the
  /// components were added. Adding or destroying components from `fn` is not allowed.
  template <class T, class Fn>
  void ForEachComponentOfType(Fn&& fn) const {
    using U = std::remove_cv_t<T>;
    for (size_t id = 0; id < mByClass.size(); ++id) {
      const std::vector<Component*>& bucket = mByClass[id];
      if (bucket.empty()) continue;
      // A bucket holds one class (its number, 0 for classless ones): a class already known not to
      // be a T is passed over without reading its components.
      if constexpr (!std::is_same_v<U, Component>) {
        const std::vector<int8_t>& known = detail::IsATable<U>();
        if (id != 0 && id < known.size() && known[id] == 0) continue;
      }
      if (!ComponentAs<T>(*bucket.front())) continue;
      for (Component* c : bucket)
        if (!c->IsDestroyed()) fn(*ComponentAs<T>(*c));
    }
  }
  /// Changes whenever a component is added to or removed from this world.
  uint64_t ComponentSetVersion() const { return mComponentSetVersion; }
  /// Changes whenever an object is moved to another parent or to another place among its siblings
  /// (creation and destruction keep the order of the others).
  uint64_t HierarchyVersion() const { return mHierarchyVersion; }
  /// Orders objects as ForEachObject visits them (parents before children, siblings in order).
  bool PrecedesInHierarchy(const SceneObject& a, const SceneObject& b) const;

  // Frame.
  /// Runs one frame: input, physics steps, start/update passes, coroutines, render, destruction,
  /// scene load. `dt` is scaled game time, `unscaledDt` real time, both in seconds (>= 0).
  void Frame(float dt, float unscaledDt);
  void Frame(float dt) { Frame(dt, dt); }
  /// Runs every pending Start now (for tests and tools that build objects by hand).
  void RunStartPass();
  /// Whether rendering systems run (false in headless runs).
  void SetRendering(bool on) { mRendering = on; }
  bool Rendering() const { return mRendering; }

  // Systems.
  /// The system of type T, created on first use.
  template <class T>
  T& GetSystem() {
    const size_t slot = SystemSlot<T>();
    if (slot < mSystemIndex.size() && mSystemIndex[slot]) return static_cast<T&>(*mSystemIndex[slot]);
    auto sys = std::make_unique<T>(*this);
    T& ref = *sys;
    AddSystem(slot, std::move(sys));
    return ref;
  }
  template <class T>
  T* FindSystem() const {
    const size_t slot = SystemSlot<T>();
    return slot < mSystemIndex.size() ? static_cast<T*>(mSystemIndex[slot]) : nullptr;
  }

  // Scenes.
  /// Builds a scene by name into this world (after everything else was unloaded); false on failure.
  using SceneBuilder = std::function<bool(World&, const std::string& name)>;
  /// Installed by the content layer.
  void SetSceneBuilder(SceneBuilder builder) { mSceneBuilder = std::move(builder); }
  /// Maps a build index to a scene name (installed by the content layer).
  void SetSceneIndexer(std::function<std::string(int)> toName, std::function<int(const std::string&)> toIndex) {
    mSceneNameOf = std::move(toName);
    mSceneIndexOf = std::move(toIndex);
  }
  /// Requests a scene load at the end of this frame (the last request of a frame wins).
  void LoadScene(const std::string& name);
  void LoadScene(int buildIndex);
  /// Unloads everything and builds the scene now (start-up, tools); false when it could not be built.
  bool LoadSceneImmediately(const std::string& name);
  const std::string& SceneName() const { return mSceneName; }
  int SceneIndex() const;
  bool SceneLoadPending() const { return !mPendingScene.empty(); }
  /// Counts scene loads; lets tools wait for one.
  int SceneLoadCount() const { return mSceneLoads; }

  // Coroutines (used by Component::StartCoroutine).
  void StartCoroutine(Component& owner, Coroutine coroutine);
  void StopCoroutines(const Component& owner);
  /// Timed sequences still running.
  size_t CoroutineCount() const {
    size_t n = 0;
    for (const auto& r : mCoroutines) n += r.handle ? 1 : 0;
    return n;
  }

  /// Declares the execution order of a component type: lower runs first each pass (default 0).
  static void SetExecutionOrder(std::type_index type, int order);
  static int ExecutionOrder(std::type_index type);

 private:
  friend class SceneObject;
  friend class Component;
  friend class Transform;
  struct Slot {
    std::unique_ptr<SceneObject> object;
    uint32_t generation = 1;
  };
  struct Running {
    Coroutine::Handle handle;
    Component* owner;
    uint64_t ownerSerial;
  };

  // A small number per system type, so finding a system is an array read.
  static size_t NextSystemSlot();
  template <class T>
  static size_t SystemSlot() {
    static const size_t slot = NextSystemSlot();
    return slot;
  }
  void AddSystem(size_t slot, std::unique_ptr<EngineSystem> system);
  void RegisterComponent(Component& c);
  void OnActiveChanged(SceneObject& root);
  void OnComponentEnabledChanged(Component& c);
  void StartPass();
  // Inserts a started component after every one of lower or equal execution order.
  static void InsertByOrder(std::vector<Component*>& list, Component* c);
  void UpdatePass();
  void FixedUpdatePass();
  void CoroutinePass();
  void FlushDestroyed();
  void DestroyComponentNow(Component& c);
  void UnloadAll();
  void DoSceneLoad();
  void RemoveFromRoots(SceneObject& o);
  template <class Fn>
  void ForEachSystem(Fn&& fn) {
    for (EngineSystem* s : mSystems) fn(*s);
  }

  std::vector<Slot> mSlots;
  std::vector<uint32_t> mFreeSlots;
  std::vector<SceneObject*> mRoots;
  size_t mLiveCount = 0;
  // Changes when an object is created, freed, renamed or (de)activated; with the hierarchy version
  // it stamps the answers FindAllByName keeps for names asked every frame.
  uint64_t mObjectSetVersion = 0;
  struct NameQuery {
    std::string name;
    bool includeInactive = false;
    uint64_t objects = 0, hierarchy = 0;
    std::vector<SceneObject*> found;
  };
  mutable std::vector<NameQuery> mNameQueries;

  std::vector<Component*> mRunning;       // started components, sorted by execution order
  std::vector<Component*> mUpdaters;      // the started ones whose class overrides Update, same order
  std::vector<Component*> mFixedUpdaters; // the started ones whose class overrides FixedUpdate, same order
  std::vector<std::vector<Component*>> mByClass;  // live components by ComponentClass id
  uint64_t mComponentSetVersion = 0;
  uint64_t mHierarchyVersion = 0;
  std::vector<Component*> mPendingStart;  // not yet started
  // Grows when a component is added or enabled or an object (de)activated: only then can a
  // waiting component become ready, so the start pass skips its scan while this is unchanged.
  uint64_t mStartWake = 1;
  uint64_t mStartChecked = 0;
  std::vector<ObjectId> mDestroyQueue;
  std::vector<Component*> mComponentDestroyQueue;
  bool mRunningDirty = false;

  std::vector<Running> mCoroutines;

  std::vector<std::unique_ptr<EngineSystem>> mOwnedSystems;
  std::vector<EngineSystem*> mSystems;
  std::vector<EngineSystem*> mSystemIndex;  // by SystemSlot, null when not created

  SceneBuilder mSceneBuilder;
  std::function<std::string(int)> mSceneNameOf;
  std::function<int(const std::string&)> mSceneIndexOf;
  std::string mSceneName;
  std::string mPendingScene;
  int mSceneLoads = 0;

  double mPhysicsAccumulator = 0.0;
  bool mRendering = false;
  World* mPrevious = nullptr;
};

/// Shorthands on the current world, as game code uses them.
inline void Destroy(SceneObject* o) { World::Current().Destroy(o); }
inline void Destroy(Component* c) { World::Current().Destroy(c); }

}  // namespace cc
