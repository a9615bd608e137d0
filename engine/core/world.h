// World: every live object of one run, its scenes, its clock, its sequences and the frame phases.
//
// One frame (`step`), in this fixed order (engine/core/README.md lists it with every system):
//   1. begin: the clock advances; the input hooks run, then queued input events apply;
//   2. fixed-rate hooks (physics steps at its own rate);
//   3. per-frame calls: onStart for components that have not started, then onUpdate by place;
//   4. sequences resume;
//   5. late calls (onLateUpdate) by place, then the late hooks by place;
//   6. render: each enabled camera in depth order gets its pre-render calls, then the render
//      backend draws it (renderCamera can also be called by hand: a camera may render more than
//      once); then the render hooks by place;
//   7. end of frame: EndOfFrame waits resume, timed destructions come due, and every object whose
//      destruction was requested is destroyed (onDisable, onDestroyed, memory freed).
// All of it runs on one thread.
#pragma once

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/lookup_counts.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "engine/core/small_function.h"
#include "engine/core/spare_storage.h"

namespace engine {

class Camera;

/// A named group of root objects (a loaded level, or the kept-across-loads group).
class Scene {
 public:
  const std::string& name() const { return name_; }
  int handle() const { return handle_; }
  bool isLoaded() const { return loaded_; }
  /// Live root objects in creation order.
  std::vector<GameObject*> rootObjects() const;

 private:
  friend class World;
  friend class GameObject;
  friend class SceneRef;
  Scene(std::string name, uint32_t worldTable, int handle)
      : name_(std::move(name)), worldTable_(worldTable), handle_(handle) {}
  std::string name_;
  uint32_t worldTable_;
  int handle_;
  bool loaded_ = true;
  GameObjectList roots_;
};

/// A checked reference to a scene, for keeping across frames: it names the scene by its handle
/// (never reused within a world) and its world by the world's table id, so it reads as absent once
/// the scene is unloaded or its world is gone.
class SceneRef {
 public:
  SceneRef() = default;
  SceneRef(Scene* scene);  // NOLINT: implicit on purpose, like Handle
  /// The scene while it is loaded and its world lives; null otherwise.
  Scene* get() const;
  explicit operator bool() const { return get() != nullptr; }
  Scene* operator->() const { return get(); }
  void reset() { *this = SceneRef(); }

 private:
  uint32_t table_ = 0;
  int handle_ = 0;
};

template <class T>
using SpareLists = SpareStorage<std::vector<T>>;

/// Phases that engine systems (input, physics, rendering) hook into.
enum class FramePhase { Input, Fixed, Late, Render };

/// Where a hook runs inside its phase: lower first, equal places in the order added. Each engine
/// system that hooks into the frame has its own place, so the order of one frame does not depend
/// on the order the composition root happened to build the systems in.
enum class HookOrder : int {
  Window = 100,        ///< input: the platform's events become input events
  Physics = 200,       ///< fixed: physics steps, contacts and triggers
  SceneLoading = 300,  ///< late: queued scene loads and activations
  UiDraw = 400,        ///< late: the UI records its overlay
  DebugDraw = 450,     ///< late: debug shapes for the frame
  Audio = 500,         ///< late: sound mixing
  Navigation = 600,    ///< late: queued path requests
  Renderer = 700,      ///< render: the overlay drawn, the frame finished
  Preferences = 800,   ///< render: changed preferences written
  Game = 1000,         ///< anything else (tests, tools), in the order added
};

class World : public ObjectTable {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Objects ---------------------------------------------------------------------------------
  /// Creates an object under `parent` (or at the root of the active scene). `active` is its own flag.
  GameObject* createObject(std::string_view name, GameObject* parent = nullptr, bool active = true);
  /// Slots (objects and components, alive or freed) the world has made so far, and how many its
  /// table has room for: systems that keep lists by slot index size them to the room, so that
  /// objects made within it grow nothing.
  size_t slotCount() const { return entries_.size(); }
  size_t slotCapacity() const { return entries_.capacity(); }
  /// The size to give a list kept by slot index (now `size` long) that must reach `index`: past
  /// it, doubled, and at least the table's room.
  size_t slotListSize(uint32_t index, size_t size) const {
    const size_t grown = std::max<size_t>(size_t(index) + 1, size * 2);
    return std::max(grown, entries_.capacity());
  }
  /// Room for `slots` slots in the slot table and the lists sized with it, so that making objects
  /// up to that many takes no storage for the table (a scene's load keeps room for what its first
  /// frames build in code).
  void reserveSlotRoom(size_t slots);
  /// Requests destruction of an object (with its subtree) or a component, now or after `delaySeconds`
  /// of game time. The target reads as absent from the request on; it is destroyed at the end of the frame.
  void destroy(Object* object, float delaySeconds = 0);
  /// Destroys at once (onDisable, onDestroyed, memory freed). Not for use inside the target's own calls.
  void destroyImmediate(Object* object);

  /// The first live, active-and-enabled component of class T in the world (`includeInactive`: any live one).
  template <class T>
  T* findFirst(bool includeInactive = false) const {
    countLookup(LookupKind::WorldWalk);
    for (const Entry& s : entries_) {
      if (!s.alive() || !s.object) continue;
      if (auto* t = dynamic_cast<T*>(s.object)) {
        if (includeInactive || t->isActiveAndEnabled()) return t;
      }
    }
    return nullptr;
  }
  /// Every live, active-and-enabled component of class T (`includeInactive`: every live one), in
  /// slot order. A whole-world walk: for tools, tests and one-time set-up, never per frame (systems
  /// keep their own registries). The caller-buffer form clears `out`, fills it and returns the
  /// count, so a caller that keeps its buffer allocates nothing once the buffer is big enough.
  template <class T>
  size_t findAll(std::vector<T*>& out, bool includeInactive = false) const {
    countLookup(LookupKind::WorldWalk);
    out.clear();
    for (const Entry& s : entries_) {
      if (!s.alive() || !s.object) continue;
      if (auto* t = dynamic_cast<T*>(s.object))
        if (includeInactive || t->isActiveAndEnabled()) out.push_back(t);
    }
    return out.size();
  }
  template <class T>
  std::vector<T*> findAll(bool includeInactive = false) const {
    std::vector<T*> out;
    findAll<T>(out, includeInactive);
    return out;
  }

  // Scenes ----------------------------------------------------------------------------------
  Scene* createScene(std::string name);
  Scene* activeScene() const { return activeScene_; }
  void setActiveScene(Scene* scene);
  /// The group of objects kept across scene loads.
  Scene* keptScene() const { return kept_; }
  const std::vector<std::unique_ptr<Scene>>& scenes() const { return scenes_; }
  Scene* findScene(const std::string& name) const;
  /// The scene with this handle (Scene::handle()), or null once it was unloaded.
  Scene* sceneByHandle(int handle) const;
  /// Destroys every root object of the scene and removes it.
  void unloadScene(Scene* scene);
  /// Moves a root object (with its subtree) into another scene.
  void moveToScene(GameObject* root, Scene* scene);
  /// Marks a root object kept across scene loads (moves it into the kept group).
  void keepAcrossLoads(GameObject* root);

  // Time and frames -------------------------------------------------------------------------
  Clock& clock() { return clock_; }
  const Clock& clock() const { return clock_; }
  SequenceRunner& sequences() { return sequences_; }
  /// Runs one frame that lasted `unscaledDt` seconds (and `realDt` real seconds; <0: same as unscaledDt).
  void step(double unscaledDt, double realDt = -1);
  /// Renders every enabled camera once, in depth order (part of step).
  void renderCameras();
  /// One render of one camera: its object's pre-render calls, then the render backend.
  void renderCamera(Camera& camera);
  bool inFrame() const { return inFrame_; }
  /// How many components take a per-frame call (update and late update entries together; one that
  /// takes both counts twice). Entries of destroyed components leave at the next pass.
  size_t perFrameCallerCount() const { return updaters_.size() + lateUpdaters_.size(); }
  /// Counts the layer changes of this world's objects (GameObject::setLayer to a new layer), so a
  /// system that keeps copies of layers can tell cheaply whether any of them went stale.
  uint64_t layerChangeCount() const { return layerChanges_; }
  /// The change watcher of one kind (null to remove): called with each watched object that changed
  /// (GameObject::watchChanges lists what counts), inside the call that changed it. A watcher only
  /// takes note (it must not change the hierarchy or write transforms from inside the call).
  using ChangeWatcher = void (*)(void* context, GameObject& changed);
  void setChangeWatcher(WatchKind kind, ChangeWatcher watcher, void* context) {
    Watcher& w = watchers_[kind == WatchKind::Physics ? 0 : 1];
    w.call = watcher;
    w.context = watcher ? context : nullptr;
    if (!watcher) w.below = nullptr;  // (the below watcher goes with it)
  }
  void tellChangeWatcher(WatchKind kind, GameObject& changed) const {
    const Watcher& w = watchers_[kind == WatchKind::Physics ? 0 : 1];
    if (w.call) w.call(w.context, changed);
  }
  /// The UI watcher's word for a change under its objects (with the context of setChangeWatcher):
  /// called once for each change of an object's place or of what it holds (a component added or
  /// destroyed, a child made, destroyed, moved or reordered, the object made or destroyed) when
  /// a UI-watched object lies above it, with the object that changed; the watcher finds the
  /// watched ones above it itself (what changed tells it more than "something below").
  void setChangeBelowWatcher(WatchKind kind, ChangeWatcher watcher) {
    watchers_[kind == WatchKind::Physics ? 0 : 1].below = watcher;
  }
  void tellChangeBelowWatcher(WatchKind kind, GameObject& changed) const {
    const Watcher& w = watchers_[kind == WatchKind::Physics ? 0 : 1];
    if (w.below) w.below(w.context, changed);
  }

  /// Engine systems hook their work into frame phases, each at its place (see HookOrder); hooks
  /// at the same place run in the order added. Returns the id for removeHook.
  using Hook = SmallFunction<void(World&)>;
  int addHook(FramePhase phase, HookOrder order, Hook hook);
  int addHook(FramePhase phase, Hook hook) { return addHook(phase, HookOrder::Game, std::move(hook)); }
  void removeHook(int id);
  /// Enabled cameras register here (Camera does it itself).
  void addCamera(Camera* camera);
  void removeCamera(Camera* camera);
  /// The main camera: the first (in creation-slot order) active and enabled camera whose object is
  /// tagged "MainCamera", or null. Walks the enabled cameras only, so its cost does not grow with
  /// the world.
  Camera* mainCamera() const;

  /// Called for each camera render after the pre-render calls (the renderer backend installs it).
  SmallFunction<void(Camera&)> renderBackend;

  /// The frame's input state; sources push events from input hooks.
  Input& input() { return input_; }
  const Input& input() const { return input_; }
  Device& device() { return device_; }

  /// Screen size in pixels (the window's, or a fixed size when headless).
  int screenWidth = 1280;
  int screenHeight = 720;

  /// Services attached to this world by the modules that own them (physics, navigation, scenes,
  /// UI, tweens), found by type. One lookup verb: `service<T>()` answers or gives null, and never
  /// makes anything. Making a service is its own verb: constructing it with the world (physics,
  /// navigation, scenes, audio) or `T::ensure(world)` for the component services (UI, tweens).
  /// The world does not own them; whoever attaches a service detaches it before it dies.
  template <class T>
  void attachService(T* service) {
    const uint32_t slot = serviceSlot<std::remove_cv_t<T>>();
    if (slot >= services_.size()) services_.resize(slot + 1, nullptr);
    services_[slot] = service;
  }
  template <class T>
  void detachService(T* service) {
    const uint32_t slot = serviceSlot<std::remove_cv_t<T>>();
    if (slot < services_.size() && services_[slot] == service) services_[slot] = nullptr;
  }
  template <class T>
  T* service() const {
    const uint32_t slot = serviceSlot<std::remove_cv_t<T>>();
    return slot < services_.size() ? static_cast<T*>(services_[slot]) : nullptr;
  }

  /// An empty string for a new object's tag or a new component's text field, in the storage of
  /// a freed object's tag or field when one of the last few kept has room for `size` characters.
  std::string spareString(size_t size) { return spareStrings().takeWithRoom(size); }

  /// Set by a quit request (the apps end their loop).
  bool quitRequested = false;

 private:
  friend class GameObject;
  friend class Component;
  struct Timed {
    ObjectId id;
    double at;
  };
  struct HookEntry {
    int id;
    FramePhase phase;
    HookOrder order;
    Hook hook;
  };
  struct Caller {  // a component taking per-frame or late calls, at its place
    Handle<Component> component;
    CallOrder order;
  };
  void runCalls(std::vector<Caller>& callers, bool& unsorted, void (Component::*call)());

  void adopt(std::unique_ptr<Object> object);
  void release(Object* object);  // frees the slot
  void requestDestroy(Object* object);
  void markDestroyed(GameObject* go);
  void finalizeDestroy(Object* object);
  void finalizeGameObject(GameObject* go);
  void finalizeComponent(Component* c);
  void componentAttached(Component* c);
  void activate(GameObject* go);    // became active in hierarchy
  void deactivate(GameObject* go);  // stopped being active in hierarchy
  void createComponent(Component* c);
  void enableComponent(Component* c);
  void disableComponent(Component* c);
  void runHooks(FramePhase phase);
  /// Each service class's place in services_, handed out at its first use (the same in every world).
  template <class T>
  static uint32_t serviceSlot() {
    static const uint32_t slot = nextServiceSlot_.fetch_add(1, std::memory_order_relaxed);
    return slot;
  }
  void endOfFrame();
  /// Keeps the storage of a freed object's tag and component index for the next objects made (its
  /// name's goes back to the object memory with it).
  void recycleLists(GameObject* go);
  /// Keeps the storage of the list and text fields of a freed component that a build plan made.
  void recycleFieldStorage(Component* c);

  std::vector<std::unique_ptr<Object>> owned_;  // parallel to entries_
  std::vector<uint32_t> freeSlots_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  Scene* activeScene_ = nullptr;
  Scene* kept_ = nullptr;
  int nextSceneHandle_ = 1;
  Clock clock_;
  Input input_;
  Device device_;
  SequenceRunner sequences_{clock_};
  std::vector<Camera*> cameras_;             // enabled cameras; removed on disable (before destruction)
  std::vector<Handle<Camera>> renderOrder_;  // scratch, reused every frame
  // Room for a caller per object slot in each (reserved as the slots grow), so components that
  // join in a frame never grow them while the world has no more objects than it had slots.
  std::vector<Caller> updaters_;
  std::vector<Caller> lateUpdaters_;
  bool updatersUnsorted_ = false;  // a caller joined since the last pass
  bool lateUpdatersUnsorted_ = false;
  std::vector<Handle<Component>> toStart_;
  std::vector<Handle<Component>> startingScratch_;  // this frame's starters while toStart_ takes new ones
  // The destruction requests of the frame, and the end of frame's batches: the pending list and
  // the batch trade storage each pass, and every one keeps what it grew to (from the object memory).
  using ObjectBatch = SmallVector<Object*, 8, ObjectMemoryBlocks>;
  ObjectBatch pendingDestroy_;
  ObjectBatch destroyBatch_;
  ObjectBatch destroyTops_;
  SmallVector<GameObjectList*, 4, ObjectMemoryBlocks> destroyLists_;
  std::vector<Timed> timedDestroy_;
  // Spare storage, per thread (see threadSpares): for the walks' copies and the timed batch,
  // which give it back at once, and from freed objects (their component index, tags, text
  // fields) for the objects made after them.
  static SpareLists<Component*>& walkComponents();
  static SpareLists<GameObject*>& walkObjects();
  static SpareLists<Timed>& timedBatches();
  static SpareLists<GameObject::IndexSlot>& indexes();
  static SpareStorage<std::string>& spareStrings();
  std::vector<HookEntry> hooks_;
  std::vector<void*> services_;  // by serviceSlot<T>()
  int nextHookId_ = 1;
  uint64_t layerChanges_ = 0;
  struct Watcher {
    ChangeWatcher call = nullptr;
    ChangeWatcher below = nullptr;
    void* context = nullptr;
  };
  Watcher watchers_[2];
  bool inFrame_ = false;
  bool tearingDown_ = false;
  static inline std::atomic<uint32_t> nextServiceSlot_{0};
};

}  // namespace engine
