#include "engine/core/world.h"

#include <algorithm>

#include "engine/core/camera.h"
#include "engine/core/fields.h"
#include "engine/core/log.h"

namespace engine {

namespace {

/// Takes the storage of a component's lists (fields.h keeps them per element type) and of its
/// text fields (kept with the names of freed objects), visiting everything its field description
/// names.
class StorageCollector final : public FieldWalker {
 public:
  explicit StorageCollector(SpareStorage<std::string>& strings) : strings_(strings) {}

  using FieldWalker::visit;
  void visit(std::string_view, std::string& v) override { strings_.giveBack(std::move(v)); }
  void visitAsset(std::string_view, AssetRefBase&, const char*) override {}  // (the name is in the object memory)
  void visitText(std::string_view, ObjectMemoryString&) override {}  // goes back to the object memory with it
  bool collectsStorage() const override { return true; }

 private:
  SpareStorage<std::string>& strings_;
};

}  // namespace

std::vector<GameObject*> Scene::rootObjects() const {
  std::vector<GameObject*> out;
  for (GameObject* g : roots_)
    if (g->alive()) out.push_back(g);
  return out;
}

World::World() {
  reserveSlots(1024);
  owned_.reserve(1024);
  updaters_.reserve(entries_.capacity());
  lateUpdaters_.reserve(entries_.capacity());
  services_.reserve(32);  // room for every service class (a dozen): attaching one in play never grows it
  // Room for the destructions asked with a delay (effects that end themselves) and for a frame's
  // due batch of them, so that the first ones of play allocate nothing.
  constexpr size_t kTimedRoom = 256;
  timedDestroy_.reserve(kTimedRoom);
  {
    SpareLists<Timed>::Lease due(timedBatches());
    if (due->capacity() < kTimedRoom) due->reserve(kTimedRoom);
  }
  auto kept = std::unique_ptr<Scene>(new Scene("Kept Across Loads", tableId(), nextSceneHandle_++));
  kept_ = kept.get();
  scenes_.push_back(std::move(kept));
  activeScene_ = createScene("Untitled");
}

World::~World() {
  tearingDown_ = true;
  // Destroy every root object, scene by scene, running the destroyed steps.
  for (auto& scene : scenes_) {
    std::vector<GameObject*> roots(scene->roots_.begin(), scene->roots_.end());
    for (GameObject* g : roots)
      if (g->alive()) requestDestroy(g);
  }
  endOfFrame();
}

// Objects -------------------------------------------------------------------------------------

void World::adopt(std::unique_ptr<Object> object) {
  uint32_t index;
  if (!freeSlots_.empty()) {
    index = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    index = static_cast<uint32_t>(entries_.size());
    addSlot();
    owned_.emplace_back();
    // Room for every slot to be free at once: freeing never grows the list. And room for a
    // per-frame and a late caller per slot.
    if (freeSlots_.capacity() < entries_.capacity()) {
      freeSlots_.reserve(entries_.capacity());
      updaters_.reserve(entries_.capacity());
      lateUpdaters_.reserve(entries_.capacity());
    }
  }
  Entry& s = entries_[index];
  object->world_ = this;
  object->table_ = this;
  object->id_ = {index, s.generation};
  s.object = object.get();
  setAlive(index, true);
  owned_[index] = std::move(object);
}

void World::reserveSlotRoom(size_t slots) {
  if (slots <= entries_.capacity()) return;
  reserveSlots(slots);
  owned_.reserve(entries_.capacity());
  freeSlots_.reserve(entries_.capacity());
  updaters_.reserve(entries_.capacity());
  lateUpdaters_.reserve(entries_.capacity());
  // The starters of a frame and the next frame's, swapped each frame: both as roomy, with room
  // for the first frames' (pages built in code start a few dozen components a frame).
  constexpr size_t kStartersRoom = 256;
  const size_t starters = std::max({toStart_.capacity(), startingScratch_.capacity(), kStartersRoom});
  toStart_.reserve(starters);
  startingScratch_.reserve(starters);
  // Walks over a tree (activation, searches) lease a list a level: trees made in play, deeper or
  // wider than the load's, find them kept.
  constexpr size_t kWalkLists = 32, kWalkRoom = 128;
  SpareLists<GameObject*>& walks = walkObjects();
  std::vector<std::vector<GameObject*>> held;
  held.reserve(kWalkLists);
  for (size_t i = 0; i < kWalkLists; ++i) {
    held.push_back(walks.takeWithRoom(kWalkRoom));
    if (held.back().capacity() < kWalkRoom) held.back().reserve(kWalkRoom);
  }
  for (auto& list : held) walks.giveBack(std::move(list));
}

void World::release(Object* object) {
  ObjectId id = object->id_;
  setAlive(id.index, false);
  Entry& s = entries_[id.index];
  s.object = nullptr;
  owned_[id.index].reset();
  // A generation is never handed out twice: a slot whose counter would wrap is retired (one step
  // early, so that no id carries the "not live" mark).
  if (s.generation < kNotLive - 1) {
    ++s.generation;
    freeSlots_.push_back(id.index);
  }
}

GameObject* World::createObject(std::string_view name, GameObject* parent, bool active) {
  auto owned = std::unique_ptr<GameObject>(new GameObject(name));
  GameObject* go = owned.get();
  // Its lists hold their first child and first four components inside the object; past that
  // they take blocks of the object memory.
  go->activeSelf_ = active;
  adopt(std::move(owned));
  if (parent && parent->alive()) {
    go->parent_ = parent;
    go->scene_ = parent->scene_;
    parent->children_.push_back(go);
    go->layer_ = parent->layer_;
  } else {
    go->scene_ = activeScene_;
    activeScene_->roots_.push_back(go);
  }
  go->touchHierarchy();
  go->refreshActiveInHierarchy();
  return go;
}

void World::destroy(Object* object, float delaySeconds) {
  if (!object || !object->alive()) return;
  if (delaySeconds > 0) {
    timedDestroy_.push_back({object->id(), clock_.time + delaySeconds});
    return;
  }
  requestDestroy(object);
}

void World::requestDestroy(Object* object) {
  if (auto* go = dynamic_cast<GameObject*>(object)) {
    go->touchHierarchy();
    markDestroyed(go);
    pendingDestroy_.push_back(go);
  } else if (auto* c = dynamic_cast<Component*>(object)) {
    sequences_.stopAllOn(c->id());
    setAlive(c->id().index, false);
    if (c->gameObject_) c->gameObject_->touchHierarchy();
    pendingDestroy_.push_back(c);
  }
}

void World::markDestroyed(GameObject* go) {
  // Children first is not needed for reading: everything in the subtree reads absent at once.
  setAlive(go->id().index, false);
  for (Component* c : go->components_) {
    if (entries_[c->id().index].alive()) {
      sequences_.stopAllOn(c->id());
      setAlive(c->id().index, false);
    }
  }
  for (GameObject* child : go->children_)
    if (entries_[child->id().index].alive()) markDestroyed(child);
}

void World::destroyImmediate(Object* object) {
  if (!object || !object->alive()) return;
  requestDestroy(object);
  Object* last = pendingDestroy_.back();
  pendingDestroy_.pop_back();
  finalizeDestroy(last);
}

void World::finalizeDestroy(Object* object) {
  if (auto* go = dynamic_cast<GameObject*>(object)) {
    finalizeGameObject(go);
  } else if (auto* c = dynamic_cast<Component*>(object)) {
    GameObject* owner = c->gameObject_;
    finalizeComponent(c);
    auto& list = owner->components_;
    list.erase(std::remove(list.begin(), list.end(), c), list.end());
    owner->rebuildComponentIndex();
    if (c->keepsFieldStorage_) recycleFieldStorage(c);
    release(c);
  }
}

void World::finalizeComponent(Component* c) {
  if (c->destroyedCalled_) return;
  c->destroyedCalled_ = true;
  if (c->enableCalled_) {
    c->enableCalled_ = false;
    c->onDisable();
  }
  if (c->created_) c->onDestroyed();
}

void World::finalizeGameObject(GameObject* go) {
  // Steps of the object's own components, then of each child's subtree. The subtree's objects need
  // no unlinking one by one (their lists go with them), which keeps a teardown linear.
  auto finalizeTree = [this](GameObject* g, auto& self) -> void {
    SpareLists<Component*>::Lease comps(walkComponents());
    comps->assign(g->components_.begin(), g->components_.end());
    for (Component* c : *comps) finalizeComponent(c);
    {
      SpareLists<GameObject*>::Lease kids(walkObjects());
      kids->assign(g->children_.begin(), g->children_.end());
      for (GameObject* k : *kids) self(k, self);
    }
    g->children_.clear();
    g->parent_ = nullptr;
    for (Component* c : *comps) {
      if (c->keepsFieldStorage_) recycleFieldStorage(c);
      release(c);
    }
    g->components_.clear();
    g->rebuildComponentIndex();
    recycleLists(g);
    release(g);
  };
  // Objects of a destroy batch or an unloaded scene were taken out of their lists already.
  if (!go->inDestroyBatch_) {
    if (go->parent_) {
      auto& sib = go->parent_->children_;
      sib.erase(std::remove(sib.begin(), sib.end(), go), sib.end());
    } else if (go->scene_) {
      auto& roots = go->scene_->roots_;
      roots.erase(std::remove(roots.begin(), roots.end(), go), roots.end());
    }
  }
  finalizeTree(go, finalizeTree);
}

namespace {
// What each kind of spare is for (threadSpares tells kinds of one container type apart by these).
struct WalkSpares;
struct BatchSpares;
struct ListSpares;
struct ObjectSpares;
}  // namespace

SpareLists<Component*>& World::walkComponents() { return threadSpares<std::vector<Component*>, WalkSpares>(); }
SpareLists<GameObject*>& World::walkObjects() { return threadSpares<std::vector<GameObject*>, WalkSpares>(); }
SpareLists<World::Timed>& World::timedBatches() { return threadSpares<std::vector<Timed>, BatchSpares>(); }
SpareLists<GameObject::IndexSlot>& World::indexes() {
  return threadSpares<std::vector<GameObject::IndexSlot>, ListSpares>();
}
SpareStorage<std::string>& World::spareStrings() { return threadSpares<std::string, ObjectSpares>(); }

void World::recycleLists(GameObject* go) {
  spareStrings().giveBack(std::move(go->tag));
  indexes().giveBack(go->takeIndexStorage());
}

void World::recycleFieldStorage(Component* c) {
  // Its destroyed steps have run: the component is only freed after this.
  StorageCollector collector(spareStrings());
  c->describeFields(collector);
}

// Components ----------------------------------------------------------------------------------

void World::componentAttached(Component* c) {
  if (c->gameObject_->activeInHierarchy_) {
    createComponent(c);
    if (c->alive() && c->enabled_) enableComponent(c);
  }
}

void World::createComponent(Component* c) {
  if (c->created_ || !c->alive()) return;
  c->created_ = true;
  const uint32_t calls = c->engineCalls();
  const CallOrder order = c->engineCallOrder();
  // New callers join at the end; the next pass puts them at their place (nothing moves mid-pass).
  if (calls & kUpdateCall) {
    updatersUnsorted_ = updatersUnsorted_ || (!updaters_.empty() && updaters_.back().order > order);
    updaters_.push_back({Handle<Component>(c), order});
  }
  if (calls & kLateUpdateCall) {
    lateUpdatersUnsorted_ = lateUpdatersUnsorted_ || (!lateUpdaters_.empty() && lateUpdaters_.back().order > order);
    lateUpdaters_.push_back({Handle<Component>(c), order});
  }
  if (calls & (kUpdateCall | kLateUpdateCall | kStartCall)) toStart_.push_back(Handle<Component>(c));
  c->onCreated();
}

void World::enableComponent(Component* c) {
  if (c->enableCalled_ || !c->alive() || !c->created_) return;
  c->enableCalled_ = true;
  c->onEnable();
}

void World::disableComponent(Component* c) {
  if (!c->enableCalled_) return;
  c->enableCalled_ = false;
  c->onDisable();
}

void World::activate(GameObject* go) {
  // Components of this object first (created, then enabled), then the children.
  SpareLists<Component*>::Lease comps(walkComponents());
  comps->assign(go->components_.begin(), go->components_.end());
  for (Component* c : *comps) {
    if (!c->alive() || !go->activeInHierarchy_) continue;
    createComponent(c);
    if (c->alive() && c->enabled_ && go->activeInHierarchy_) enableComponent(c);
  }
}

void World::deactivate(GameObject* go) {
  SpareLists<Component*>::Lease comps(walkComponents());
  comps->assign(go->components_.begin(), go->components_.end());
  for (Component* c : *comps) {
    if (!c->alive()) continue;
    sequences_.stopAllOn(c->id());
    disableComponent(c);
  }
}

// Scenes --------------------------------------------------------------------------------------

Scene* World::createScene(std::string name) {
  scenes_.push_back(std::unique_ptr<Scene>(new Scene(std::move(name), tableId(), nextSceneHandle_++)));
  return scenes_.back().get();
}

void World::setActiveScene(Scene* scene) {
  if (scene && scene != kept_) activeScene_ = scene;
}

Scene* World::sceneByHandle(int handle) const {
  for (auto& s : scenes_)
    if (s->handle_ == handle) return s.get();
  return nullptr;
}

SceneRef::SceneRef(Scene* scene) {
  if (!scene) return;
  table_ = scene->worldTable_;
  handle_ = scene->handle();
}

Scene* SceneRef::get() const {
  // Only worlds are object tables, so a live table of this id is the scene's world.
  const auto* world = static_cast<const World*>(ObjectTable::live(table_));
  return world ? world->sceneByHandle(handle_) : nullptr;
}

Scene* World::findScene(const std::string& name) const {
  for (auto& s : scenes_)
    if (s->name_ == name && s.get() != kept_) return s.get();
  return nullptr;
}

void World::unloadScene(Scene* scene) {
  if (!scene || scene == kept_) return;
  // Whatever of this scene waits for the end of the frame goes now, with the scene: it leaves the
  // pending list first, while it can still be asked where it lives.
  auto inScene = [scene](Object* o) {
    if (auto* c = dynamic_cast<Component*>(o)) return c->gameObject_->scene_ == scene;
    if (auto* g = dynamic_cast<GameObject*>(o)) return g->scene_ == scene;
    return false;
  };
  // Destroyed steps may put new objects into the scene: repeat until it is empty.
  while (!scene->roots_.empty()) {
    pendingDestroy_.erase(std::remove_if(pendingDestroy_.begin(), pendingDestroy_.end(), inScene),
                          pendingDestroy_.end());
    GameObjectList roots = std::move(scene->roots_);
    for (GameObject* g : roots) {
      if (g->alive()) markDestroyed(g);
      g->inDestroyBatch_ = true;  // out of the scene's list already
    }
    for (GameObject* g : roots) finalizeGameObject(g);
  }
  scene->loaded_ = false;
  if (activeScene_ == scene) {
    activeScene_ = nullptr;
    for (auto& s : scenes_)
      if (s.get() != kept_ && s.get() != scene) activeScene_ = s.get();
  }
  auto it = std::find_if(scenes_.begin(), scenes_.end(), [scene](auto& p) { return p.get() == scene; });
  scenes_.erase(it);
  if (!activeScene_) activeScene_ = createScene("Untitled");
}

void World::moveToScene(GameObject* root, Scene* scene) {
  if (!root || !root->alive() || !scene || root->parent_) return;
  if (root->scene_ == scene) return;
  auto& from = root->scene_->roots_;
  from.erase(std::remove(from.begin(), from.end(), root), from.end());
  scene->roots_.push_back(root);
  std::function<void(GameObject*)> setScene = [&](GameObject* g) {
    g->scene_ = scene;
    for (GameObject* k : g->children_) setScene(k);
  };
  setScene(root);
}

void World::keepAcrossLoads(GameObject* root) {
  if (!root) return;
  if (root->parent_) {
    log::warning("keepAcrossLoads only works on root objects: " + std::string(root->name()));
    return;
  }
  moveToScene(root, kept_);
}

// Frames --------------------------------------------------------------------------------------

int World::addHook(FramePhase phase, HookOrder order, Hook hook) {
  // Kept sorted by place; a hook joins after the others at its place.
  auto at = std::upper_bound(hooks_.begin(), hooks_.end(), order,
                             [](HookOrder o, const HookEntry& h) { return o < h.order; });
  hooks_.insert(at, {nextHookId_, phase, order, std::move(hook)});
  return nextHookId_++;
}

void World::removeHook(int id) {
  hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(), [id](const HookEntry& h) { return h.id == id; }),
               hooks_.end());
}

void World::runHooks(FramePhase phase) {
  for (size_t i = 0; i < hooks_.size(); ++i)
    if (hooks_[i].phase == phase) hooks_[i].hook(*this);
}

void World::step(double unscaledDt, double realDt) {
  inFrame_ = true;
  clock_.advance(unscaledDt, realDt < 0 ? unscaledDt : realDt);
  input_.beginFrame();
  runHooks(FramePhase::Input);
  input_.applyQueued();
  runHooks(FramePhase::Fixed);

  // Per-frame calls. Components created during this phase start next frame.
  if (!toStart_.empty()) {
    // The two lists trade places each frame and keep their storage: components that stay
    // inactive go back into the waiting list without allocating.
    std::vector<Handle<Component>>& starting = startingScratch_;
    starting.swap(toStart_);
    for (auto& h : starting) {
      Component* c = h.get();
      if (!c) continue;
      if (!c->isActiveAndEnabled()) {
        toStart_.push_back(h);  // starts when it first updates
        continue;
      }
      if (!c->started_) {
        c->started_ = true;
        c->onStart();
      }
    }
    starting.clear();
  }
  runCalls(updaters_, updatersUnsorted_, &Component::onUpdate);

  sequences_.resumeFramePhase();

  runCalls(lateUpdaters_, lateUpdatersUnsorted_, &Component::onLateUpdate);
  runHooks(FramePhase::Late);

  renderCameras();
  runHooks(FramePhase::Render);
  endOfFrame();
  // The two starter lists trade places every frame: the one this frame's starters went to grew
  // for them, and the other gets as much room now, so a later frame making as many takes none.
  if (startingScratch_.capacity() < toStart_.capacity()) startingScratch_.reserve(toStart_.capacity());
  inFrame_ = false;
}

void World::runCalls(std::vector<Caller>& callers, bool& unsorted, void (Component::*call)()) {
  if (unsorted) {
    // Insertion sort: stable, in place, and linear when only a few callers joined out of place.
    for (size_t i = 1; i < callers.size(); ++i)
      for (size_t j = i; j > 0 && callers[j - 1].order > callers[j].order; --j) std::swap(callers[j - 1], callers[j]);
    unsorted = false;
  }
  // Callers that join during the pass wait for the next one (they have not started yet anyway).
  const size_t n = callers.size();
  bool anyDead = false;
  for (size_t i = 0; i < n; ++i) {
    Component* c = callers[i].component.get();
    if (!c) {
      anyDead = true;
      continue;
    }
    // (isActiveAndEnabled without its aliveness test: the handle found the component alive.)
    if (c->started_ && c->enabled_ && c->created_ && c->gameObject_->activeInHierarchy()) (c->*call)();
  }
  if (anyDead) std::erase_if(callers, [](const Caller& k) { return !k.component; });
}

void World::addCamera(Camera* camera) {
  if (std::find(cameras_.begin(), cameras_.end(), camera) == cameras_.end()) cameras_.push_back(camera);
}

void World::removeCamera(Camera* camera) {
  cameras_.erase(std::remove(cameras_.begin(), cameras_.end(), camera), cameras_.end());
}

Camera* World::mainCamera() const {
  Camera* best = nullptr;
  for (Camera* c : cameras_)
    if ((!best || c->id().index < best->id().index) && c->alive() && c->isActiveAndEnabled() &&
        c->gameObject().tag == "MainCamera")
      best = c;
  return best;
}

void World::renderCameras() {
  renderOrder_.clear();
  // A camera whose destruction was requested this frame reads as absent already (it leaves the
  // list at the end of the frame): it neither renders nor takes part in the sort.
  for (Camera* c : cameras_)
    if (c->alive()) renderOrder_.emplace_back(c);
  // Insertion sort by depth: stable, and unlike std::stable_sort it needs no scratch buffer (a
  // frame allocates nothing); a world has a handful of cameras.
  for (size_t i = 1; i < renderOrder_.size(); ++i)
    for (size_t j = i; j > 0 && renderOrder_[j]->depth < renderOrder_[j - 1]->depth; --j)
      std::swap(renderOrder_[j], renderOrder_[j - 1]);
  // Handles: a pre-render call may destroy or disable a camera that renders later.
  for (size_t i = 0; i < renderOrder_.size(); ++i)
    if (Camera* c = renderOrder_[i].get(); c && c->isActiveAndEnabled()) renderCamera(*c);
}

void World::renderCamera(Camera& camera) {
  Handle<Camera> self(&camera);
  GameObject& go = camera.gameObject();
  // Index walk over a snapshot of the count: components added by a pre-render call wait for the next render.
  const size_t n = go.components_.size();
  for (size_t i = 0; i < n && i < go.components_.size(); ++i) {
    Component* c = go.components_[i];
    if (c->isActiveAndEnabled()) c->onPreRender(camera);
  }
  if (!self) return;
  ++camera.renderCount;
  if (renderBackend) renderBackend(camera);
}

void World::endOfFrame() {
  sequences_.resumeEndOfFramePhase();
  if (!timedDestroy_.empty()) {
    // Due entries leave in one pass, in their order; the others keep theirs.
    SpareLists<Timed>::Lease due(timedBatches());
    size_t kept = 0;
    for (const Timed& t : timedDestroy_) {
      if (clock_.time >= t.at || tearingDown_)
        due->push_back(t);
      else
        timedDestroy_[kept++] = t;
    }
    timedDestroy_.resize(kept);
    for (const Timed& t : *due)
      if (Object* o = resolve(t.id)) requestDestroy(o);
  }
  // Destroyed steps may request more destruction: loop until nothing is pending.
  while (!pendingDestroy_.empty()) {
    // The batch trades storage with the pending list, so both keep theirs.
    std::swap(destroyBatch_, pendingDestroy_);
    ObjectBatch& batch = destroyBatch_;
    for (Object* o : batch) o->inDestroyBatch_ = true;
    // Decide before freeing anything: an entry covered by a pending object or ancestor goes with it.
    ObjectBatch& tops = destroyTops_;
    for (Object* o : batch) {
      if (auto* c = dynamic_cast<Component*>(o)) {
        bool covered = false;
        for (GameObject* p = c->gameObject_; p && !covered; p = p->parent_) covered = p->inDestroyBatch_;
        if (covered) continue;
      } else if (auto* g = dynamic_cast<GameObject*>(o)) {
        bool covered = false;
        for (GameObject* p = g->parent_; p && !covered; p = p->parent_) covered = p->inDestroyBatch_;
        if (covered) continue;
      }
      tops.push_back(o);
    }
    // Each list that holds a top object of the batch loses all of them in one pass. The lists'
    // owners are not in the batch (else their tops would be covered), so every member marked as
    // in the batch is a top.
    auto& lists = destroyLists_;
    for (Object* o : tops)
      if (auto* g = dynamic_cast<GameObject*>(o))
        if (auto* list = g->parent_ ? &g->parent_->children_ : g->scene_ ? &g->scene_->roots_ : nullptr)
          lists.push_back(list);
    std::sort(lists.begin(), lists.end());
    lists.erase(std::unique(lists.begin(), lists.end()), lists.end());
    for (GameObjectList* list : lists)
      list->erase(std::remove_if(list->begin(), list->end(), [](GameObject* g) { return g->inDestroyBatch_; }),
                  list->end());
    lists.clear();
    batch.clear();
    for (Object* o : tops) finalizeDestroy(o);
    tops.clear();
  }
}

}  // namespace engine
