#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "engine/core/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/same_bits.h"
#include "engine/core/world.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"

namespace engine::ui {

UiSystem& UiSystem::ensure(World& world) {
  if (UiSystem* s = world.service<UiSystem>()) return *s;
  GameObject* go = world.createObject("UI System");
  world.keepAcrossLoads(go);
  return *go->addComponent<UiSystem>();
}

void UiSystem::onCreated() {
  if (world().service<UiSystem>() && world().service<UiSystem>() != this) {
    log::warning("A second UiSystem was created; the first one stays in charge");
    return;
  }
  world().attachService<UiSystem>(this);
  world().setChangeWatcher(WatchKind::Ui, &UiSystem::objectChanged, this);
  world().setChangeBelowWatcher(WatchKind::Ui, &UiSystem::objectChangedBelow);
  // Room, made once, for what the frames use: pointers (fingers and mouse buttons) with their
  // hover lists, the hover chain and a rebuild batch, so the first touch or rebuild of a play
  // allocates nothing.
  // (rebuilds: pages built in code queue a root per text, a few hundred in a scene's first frames)
  constexpr size_t kPointers = 16, kHoverDepth = 16, kRebuilds = 512, kHits = 16;
  pointers_.reserve(kPointers);
  seenPointers_.reserve(kPointers);
  hoverChain_.reserve(kHoverDepth);
  hitScratch_.reserve(kHits);
  hoverRoots_.reserve(kHits);
  // Clean pointer states for as many pointers down at once, each with room for a hover chain as
  // deep as the hover scratch's; a state dropped at a release comes back here.
  sparePointers_.resize(kPointers);
  for (PointerEventData& e : sparePointers_) e.hovered.reserve(kHoverDepth);
  hoverMouse_.pointerId = mousePointerId(0);
  hoverMouse_.hovered.reserve(kHoverDepth);
  rebuildQueue_.reserve(kRebuilds);
  rebuildBatch_.reserve(kRebuilds);
  rebuildRoots_.reserve(kRebuilds);
  rebuildDepths_.reserve(kRebuilds);
  rebuildOrder_.reserve(kRebuilds);
  // A snapshot list with room for a panel's rectangles (a deeper subtree grows it once).
  std::vector<RectTransform::Snapshot> snapshots;
  snapshots.reserve(64);
  snapshots_.giveBack(std::move(snapshots));
  // Canvases enabled before the system existed join now; later ones join in their enable step.
  std::vector<Canvas*> enabled;
  world().findAll<Canvas>(enabled);
  for (Canvas* c : enabled) addCanvas(*c);
}

void UiSystem::onDestroyed() {
  if (world().service<UiSystem>() == this) world().setChangeWatcher(WatchKind::Ui, nullptr, nullptr);
  world().detachService<UiSystem>(this);
}

namespace {

// Whether the object's own groups let raycasts through, read as the hit walk reads them (in
// component order, up to the first group that ignores its parents' groups).
bool ownGroupsLetHitsThrough(const GameObject& go) {
  for (Component* c : go.components()) {
    auto* grp = GameObject::match<CanvasGroup>(c);
    if (!grp || !grp->alive() || !grp->enabled()) continue;
    if (!grp->blocksRaycasts) return false;
    if (grp->ignoreParentGroups) return true;
  }
  return true;
}

// Whether a pointer may hit something at or below `go`: a graphic there is a raycast target and no
// canvas group on the way down hides it. Graphics count whatever their state (enabled or not,
// alive or not, on an active object or not): a change of those comes with a change of its own, or
// (a destroyed one) can only take a hit away, which a graphic still listed stands for. A group
// whose hiding goes or comes without a change of its object (its setting, its enabling) tells
// the system itself (`hitSettingChanged`).
// `read` counts the objects looked at.
bool mayBeHitBelow(const GameObject& go, uint64_t& read) {
  ++read;
  if (!ownGroupsLetHitsThrough(go)) return false;
  for (Component* c : go.components())
    if (auto* g = GameObject::match<Graphic>(c); g && g->raycastTarget) return true;
  for (GameObject* ch : go.children())
    if (mayBeHitBelow(*ch, read)) return true;
  return false;
}

}  // namespace

void UiSystem::objectChanged(void* self, GameObject& go) {
  auto* ui = static_cast<UiSystem*>(self);
  ui->stampCover(go);
  // A change with nothing a pointer may hit at or below the object (a nameplate or a picture that
  // takes no pointers moving, showing, resizing) cannot change what any hit finds: not counted.
  if (mayBeHitBelow(go, ui->changeReads_)) ui->countChange(go);
}

void UiSystem::objectChangedBelow(void* self, GameObject& go) {
  auto* ui = static_cast<UiSystem*>(self);
  // The watched objects above hear of it, from the nearest one up (as a change of each of them):
  // their covers and those of everything above them are out of date.
  GameObject* first = go.parent();
  while (first && !first->watchedBy(WatchKind::Ui)) first = first->parent();
  if (!first) return;
  const uint64_t now = ++ui->coverClock_;
  for (GameObject* g = first; g; g = g->parent()) {
    HitCover& c = ui->hitCover(*g);
    if (g->watchedBy(WatchKind::Ui)) c.changed = now;
    c.below = now;
  }
  // Counted on a watched object above when a pointer may hit something the change touched: a
  // target at or below `go` that no group on the way up to that object hides. A change that
  // touches nothing a pointer may hit (a plate's parts built, moved or destroyed while the plate
  // takes no pointers) changes no hit and no depth, whatever else lies under the objects above.
  if (!mayBeHitBelow(go, ui->changeReads_)) return;
  for (GameObject* g = go.parent(); g; g = g->parent()) {
    if (!ownGroupsLetHitsThrough(*g)) return;
    if (g->watchedBy(WatchKind::Ui)) ui->countChange(*g);
  }
}

UiSystem::HitCover& UiSystem::hitCover(const GameObject& go) const {
  const ObjectId id = go.id();
  if (id.index >= covers_.size()) covers_.resize(std::max<size_t>(id.index + 1, covers_.size() * 2));
  HitCover& c = covers_[id.index];
  if (c.id != id) c = HitCover{id};
  return c;
}

void UiSystem::stampCover(GameObject& go) {
  const uint64_t now = ++coverClock_;
  hitCover(go).changed = now;
  for (GameObject* g = &go; g; g = g->parent()) hitCover(*g).below = now;
}

void UiSystem::hitSettingChanged(const Component& owner) {
  if (!owner.created() && !owner.alive()) return;  // (on no object yet)
  GameObject& go = owner.gameObject();
  if (!go.watchedBy(WatchKind::Ui)) {
    // No walk read the object yet (made since the last one, or under a group that hides it, a
    // mask that clipped the point away or an inactive parent), so nothing found depends on it;
    // but what it holds now may be found: told to the watched objects above it as a change of
    // what it holds (its activation later would reach nobody). A component being destroyed
    // changes nothing more (its destruction, or its object's, was told).
    if (owner.alive())
      if (UiSystem* ui = go.world().service<UiSystem>()) objectChangedBelow(ui, go);
    return;
  }
  // (A component not created yet has never been on an active object: nothing hit it so far, and
  // its watched object's activation is a change of its own.)
  if (!owner.created()) return;
  if (UiSystem* ui = go.world().service<UiSystem>()) {
    ui->stampCover(go);
    ui->countChange(go);
  }
}

void HitSetting::changed() const { UiSystem::hitSettingChanged(*owner_); }

void UiSystem::countChange(GameObject& go) {
  ++hitVersion_;
  const uint32_t index = go.id().index;
  const Watched* w = index < watched_.size() ? &watched_[index] : nullptr;
  if (w && w->id == go.id() && w->canvas != kNoCanvas && w->canvas < canvasVersions_.size())
    ++canvasVersions_[w->canvas];
  else
    ++commonVersion_;
}

void UiSystem::watchForHits(GameObject& go, uint32_t canvas) const {
  const ObjectId id = go.id();
  if (id.index >= watched_.size()) watched_.resize(go.world().slotListSize(id.index, watched_.size()));
  Watched& w = watched_[id.index];
  if (w.id == id && w.canvas == canvas) return;  // (watched since: an object's watch is kept)
  w.id = id;
  w.canvas = canvas;
  if (!go.watchedBy(WatchKind::Ui)) go.watchChanges(WatchKind::Ui);
}

void UiSystem::onUpdate() {
  refreshCanvases();
  runQueuedRebuilds();
  if (processPointers) processInput();
}

void UiSystem::onLateUpdate() {
  refreshCanvases();
  runQueuedRebuilds();
}

// Layout ------------------------------------------------------------------------------------

void UiSystem::queueRebuild(RectTransform& root) {
  const ObjectId id = root.id();
  if (id.index < rebuildQueued_.size() && rebuildQueued_[id.index] == id) return;  // (waiting already)
  if (id.index >= rebuildQueued_.size())
    rebuildQueued_.resize(root.world().slotListSize(id.index, rebuildQueued_.size()));
  rebuildQueued_[id.index] = id;
  rebuildQueue_.emplace_back(&root);
}

void UiSystem::runQueuedRebuilds() {
  if (rebuilding_) return;
  for (int guard = 0; guard < 8 && !rebuildQueue_.empty(); ++guard) {
    // The queue is taken whole (rebuilds queue new roots for the next round), both lists keeping
    // their storage.
    std::vector<Handle<RectTransform>>& queue = rebuildBatch_;
    queue.clear();
    queue.swap(rebuildQueue_);
    std::vector<RectTransform*>& roots = rebuildRoots_;
    std::vector<uint32_t>& depths = rebuildDepths_;
    roots.clear();
    depths.clear();
    uint32_t deepest = 0;
    for (auto& h : queue) {
      const ObjectId id = h.id();
      if (id.index < rebuildQueued_.size() && rebuildQueued_[id.index] == id) rebuildQueued_[id.index] = ObjectId{};
      if (RectTransform* rt = h.get()) {
        uint32_t d = 0;
        for (GameObject* g = rt->gameObject().parent(); g; g = g->parent()) ++d;
        roots.push_back(rt);
        depths.push_back(d);
        deepest = std::max(deepest, d);
      }
    }
    queue.clear();
    // Outermost roots first (a parent's rebuild may resize the inner ones), in queue order within
    // a depth: one pass over the roots per depth (a tree is a few levels deep, however many roots
    // a frame queues: a crowd's nameplates queue one each).
    std::vector<RectTransform*>& order = rebuildOrder_;
    order.clear();
    for (uint32_t d = 0; d <= deepest && order.size() < roots.size(); ++d)
      for (size_t i = 0; i < roots.size(); ++i)
        if (depths[i] == d) order.push_back(roots[i]);
    rebuilding_ = true;
    for (size_t i = 0; i < order.size(); ++i)
      if (RectTransform* rt = order[i]; rt->alive()) forceRebuildLayoutImmediate(*rt);
    rebuilding_ = false;
  }
}

// Canvases ----------------------------------------------------------------------------------

void UiSystem::addCanvas(Canvas& canvas) {
  for (const Handle<Canvas>& h : canvases_)
    if (h.get() == &canvas) return;
  canvases_.emplace_back(&canvas);
  ++hitVersion_;
  ++commonVersion_;
}

void UiSystem::removeCanvas(Canvas& canvas) {
  std::erase_if(canvases_, [&canvas](const Handle<Canvas>& h) { return !h || h.get() == &canvas; });
  ++hitVersion_;
  ++commonVersion_;
}

void UiSystem::collectRootCanvases(std::vector<Canvas*>& out) const {
  out.clear();
  for (const Handle<Canvas>& h : canvases_)
    if (Canvas* c = h.get(); c && c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
  // Ties keep slot order, as a walk over the world's table would give them.
  std::sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return a->id().index < b->id().index;
  });
}

template <class F>
void UiSystem::forRootCanvases(F&& f) const {
  std::vector<Canvas*> nested;
  std::vector<Canvas*>& roots = rootPasses_ == 0 ? rootScratch_ : nested;
  ++rootPasses_;
  collectRootCanvases(roots);
  f(roots);
  --rootPasses_;
}

std::vector<Canvas*> UiSystem::rootCanvases() const {
  std::vector<Canvas*> out;
  collectRootCanvases(out);
  return out;
}

void UiSystem::refreshCanvases() {
  glm::vec2 screen{float(world().screenWidth), float(world().screenHeight)};
  forRootCanvases([&](const std::vector<Canvas*>& roots) {
    for (Canvas* c : roots) c->place(screen);
  });
}

// Raycasts ----------------------------------------------------------------------------------

namespace {

// Whether the object's own groups let raycasts through, read as groupsBlockRaycasts reads them
// (in component order, up to the first group that ignores its parents' groups). Inside a walk the
// parent's groups are known to pass (a blocking one ends the walk there), so this is enough.
bool ownGroupsBlockRaycasts(const UiSystem::HitNode& node) {
  for (CanvasGroup* grp : node.groups) {
    if (!grp->alive() || !grp->enabled()) continue;
    if (!grp->blocksRaycasts) return false;
    if (grp->ignoreParentGroups) return true;
  }
  return true;
}

struct HitWalk {
  const UiSystem& system;
  glm::vec2 screen;
  const Camera* cam;
  int depth;
  std::vector<RaycastResult>& hits;
  uint32_t canvas;  // the root canvas's object-table index (the change signal's key)
  /// Whether a mask clipped the point away somewhere (what lies under it was not walked).
  bool clipped = false;

  /// screenPointToLocalPointInRectangle(rt, screen, cam) for the node's own rectangle, with the
  /// inverse world matrix the node keeps (the same matrix gives the same inverse).
  std::optional<glm::vec2> localPoint(const RectTransform& rt, UiSystem::HitNode& node) const {
    auto w = screenPointToWorldPointInRectangle(rt, screen, cam);
    if (!w) return std::nullopt;
    const glm::mat4& m = rt.transform().localToWorldMatrix();
    if (!node.inverseKept || !sameBits(m, node.world)) {
      node.world = m;
      node.inverse = glm::inverse(m);
      node.inverseKept = true;
    }
    glm::vec3 l = glm::vec3(node.inverse * glm::vec4(*w, 1));
    return glm::vec2(l.x, l.y);
  }

  /// The rectangle of `rt` given its parent's size (what RectTransform::rect works out through
  /// its parents, here from the size the walk brings down).
  static Rect rectIn(const RectTransform& rt, glm::vec2 parentSize) {
    const glm::vec2 s = parentSize * (rt.anchorMax() - rt.anchorMin()) + rt.sizeDelta();
    return {-rt.pivot().x * s.x, -rt.pivot().y * s.y, s.x, s.y};
  }

  /// What a subtree's targets cover on the screen, as a walk finds it (see UiSystem::HitCover).
  struct Cover {
    glm::vec2 lo{0}, hi{0};
    bool any = false;
    bool masked = false;
    int targets = 0;
    void add(glm::vec2 a, glm::vec2 b) {
      lo = any ? glm::min(lo, a) : a;
      hi = any ? glm::max(hi, b) : b;
      any = true;
    }
    void add(const Cover& c) {
      if (c.any) add(c.lo, c.hi);
      masked = masked || c.masked;
      targets += c.targets;
    }
  };
  /// Covers are kept and used on overlay canvases only (a camera's moves shift a camera-space
  /// canvas on the screen without a change under it).
  bool useCovers = false;

  /// The screen box of `rect` in the rectangle's world frame (an overlay canvas's screen).
  static void addRect(Cover& c, const Rect& rect, const RectTransform& rt) {
    const glm::mat4& m = rt.transform().localToWorldMatrix();
    glm::vec2 lo{0}, hi{0};
    for (int k = 0; k < 4; ++k) {
      const glm::vec2 corner{k & 1 ? rect.x + rect.width : rect.x, k & 2 ? rect.y + rect.height : rect.y};
      const glm::vec2 p = glm::vec2(m * glm::vec4(corner, 0, 1));
      lo = k ? glm::min(lo, p) : p;
      hi = k ? glm::max(hi, p) : p;
    }
    c.add(lo, hi);
  }
  /// Whether the point lies outside a cover by more than the rounding of a hit test could bridge
  /// (a pixel, and a little more far from the origin).
  bool outside(const UiSystem::HitCover& c) const {
    if (!c.any) return true;
    const glm::vec2 room = glm::vec2(1.0f) + 1e-4f * glm::max(glm::abs(c.lo), glm::abs(c.hi));
    return glm::any(glm::lessThan(screen, c.lo - room)) || glm::any(glm::greaterThan(screen, c.hi + room));
  }

  /// `root`: the canvas object the walk starts at, whose ancestors' groups count too.
  /// `parentSize`: the size of the parent's rectangle (0 when the parent has none).
  /// `above`: the latest change (cover clock) on the way from the canvas down to the parent.
  /// Returns what the subtree's targets cover, made again here or taken from its kept cover.
  Cover walk(GameObject& go, bool clippedOut, bool root, glm::vec2 parentSize, uint64_t above) {
    if (root) {
      // The canvas's object and, as their groups and transforms count too, its ancestors.
      system.watchForHits(go, canvas);
      for (GameObject* up = go.parent(); up; up = up->parent()) system.watchForHits(*up, kNoCanvasIndex);
    }
    if (!go.activeInHierarchy()) return {};
    if (!root) system.watchForHits(go, canvas);
    UiSystem::HitCover* kept = useCovers ? &system.hitCover(go) : nullptr;
    if (kept) {
      above = std::max(above, kept->changed);
      // A subtree whose cover is current and leaves the point out is passed over: nothing there
      // can be hit, and the depths after it are what a walk through it would make them.
      if (!root && kept->madeAt != 0 && kept->madeAt >= above && kept->madeAt >= kept->below &&
          kept->common == system.commonChanges() && kept->canvas == canvas && outside(*kept)) {
        depth += kept->targets;
        clipped = clipped || kept->masked;
        Cover c;
        c.lo = kept->lo;
        c.hi = kept->hi;
        c.any = kept->any;
        c.masked = kept->masked;
        c.targets = kept->targets;
        return c;
      }
    }
    Cover cover = walkHere(go, clippedOut, root, parentSize, above);
    if (kept) {
      kept = &system.hitCover(go);  // (the walk below may have grown the records)
      kept->madeAt = system.coverClock();
      kept->common = system.commonChanges();
      kept->canvas = canvas;
      kept->lo = cover.lo;
      kept->hi = cover.hi;
      kept->any = cover.any;
      kept->masked = cover.masked;
      kept->targets = cover.targets;
    }
    return cover;
  }

  Cover walkHere(GameObject& go, bool clippedOut, bool root, glm::vec2 parentSize, uint64_t above) {
    system.noteObjectWalked();
    Cover cover;
    UiSystem::HitNode& node = system.hitNode(go);
    if (!(root ? groupsBlockRaycasts(go) : ownGroupsBlockRaycasts(node))) {
      // A group that does not block raycasts hides its subtree from pointers.
      return cover;
    }
    RectTransform* rt = node.rect;  // g->rectTransform() of each graphic here: this object's
    const Rect rect = !rt ? Rect{} : root ? rt->rect() : rectIn(*rt, parentSize);
    std::optional<glm::vec2> local;
    bool localDone = false;
    auto localOnce = [&]() -> const std::optional<glm::vec2>& {
      if (!localDone) local = localPoint(*rt, node);
      localDone = true;
      return local;
    };
    // Under a mask nothing can be hit outside its rectangle: its box is the subtree's cover, and a
    // point outside it counts no target there.
    bool underMask = false;
    if (RectMask2D* mask = node.mask; mask && mask->alive() && mask->enabled()) {
      if (rt) {
        if (useCovers) addRect(cover, rect, *rt);
        cover.masked = underMask = true;
        if (!(localOnce() && rect.contains(*local))) clippedOut = clipped = true;
      }
    }
    // Nothing under a mask that clips the point away can be hit; the depths of what is walked
    // after it keep their order without it (a scroller's pages outside its view are passed over).
    if (clippedOut) return cover;
    bool ownAdded = false;
    for (Graphic* g : node.graphics) {
      // Depths count the raycast targets walked (what takes no pointers has no depth: showing,
      // hiding or adding one changes no hit's depth).
      if (!g->raycastTarget || !g->isActiveAndEnabled()) continue;  // (a destroyed one is not)
      ++depth;
      if (!underMask) ++cover.targets;
      if (!rt) continue;
      if (useCovers && !underMask && !ownAdded) {
        addRect(cover, rect, *rt);
        ownAdded = true;
      }
      // A graphic is hit inside its rectangle only, and there as its own test says.
      if (!(localOnce() && rect.contains(*local))) continue;
      if (g->raycast(*local)) hits.push_back({Handle<GameObject>(&go), Handle<Graphic>(g), depth});
    }
    // An inactive child's subtree is passed over here, before the (dearer) check that it is alive.
    // Every child is watched (each walked one by its walk), the inactive ones too: one that wakes
    // must be walked.
    const glm::vec2 size = rt ? rect.size() : glm::vec2(0);
    for (GameObject* ch : go.children()) {
      if (!ch->activeInHierarchy()) {
        system.watchForHits(*ch, canvas);
        continue;
      }
      if (!ch->alive()) continue;
      const Cover c = walk(*ch, false, false, size, above);
      if (!underMask) cover.add(c);
    }
    return cover;
  }
  static constexpr uint32_t kNoCanvasIndex = ~0u;
};

}  // namespace

UiSystem::HitNode& UiSystem::hitNode(const GameObject& go) const {
  const ObjectId id = go.id();
  if (id.index >= hitNodes_.size()) hitNodes_.resize(go.world().slotListSize(id.index, hitNodes_.size()));
  HitNode& node = hitNodes_[id.index];
  if (node.id == id && node.version == go.hierarchyVersion()) return node;
  node.id = id;
  node.version = go.hierarchyVersion();
  node.mask = nullptr;
  node.rect = nullptr;
  node.inverseKept = false;
  node.groups.clear();
  node.graphics.clear();
  for (Component* c : go.components()) {
    if (!c->alive()) continue;
    if (auto* grp = GameObject::match<CanvasGroup>(c)) node.groups.push_back(grp);
    if (auto* m = GameObject::match<RectMask2D>(c); m && !node.mask) node.mask = m;
    if (auto* rt = GameObject::match<RectTransform>(c); rt && !node.rect) node.rect = rt;
    if (auto* g = GameObject::match<Graphic>(c)) node.graphics.push_back(g);
  }
  return node;
}

void UiSystem::raycastInto(glm::vec2 screen, std::vector<RaycastResult>& out) const {
  out.clear();
  forRootCanvases([&](const std::vector<Canvas*>& roots) {
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
      Canvas* c = *it;
      const auto first = static_cast<std::ptrdiff_t>(out.size());
      HitWalk w{*this, screen, c->eventCamera(), 0, out, c->id().index};
      w.walk(c->gameObject(), false, true, glm::vec2(0), 0);
      ++canvasWalks_;
      // Depths are unique within one canvas's walk, so the order is fully determined.
      std::sort(out.begin() + first, out.end(),
                [](const RaycastResult& a, const RaycastResult& b) { return a.depth > b.depth; });
    }
  });
}

std::vector<RaycastResult> UiSystem::raycastAll(glm::vec2 screen) const {
  std::vector<RaycastResult> out;
  raycastInto(screen, out);
  return out;
}

RaycastResult UiSystem::raycastTop(glm::vec2 screen) const {
  // Root canvases from the top: the first with a hit has the answer, its deepest hit. A canvas's
  // topmost hit is kept with the point and versions it was found at, and taken again while
  // nothing under the canvas changed (a camera-space canvas, which its camera's moves may shift
  // without a change under it, is walked every time). A walk that met no raycast target and
  // passed over nothing (no mask clipped the point away) found that nothing can be hit anywhere on
  // the canvas: that holds for every point until something under the canvas changes.
  RaycastResult top;
  forRootCanvases([&](const std::vector<Canvas*>& roots) {
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
      Canvas* c = *it;
      const ObjectId id = c->id();
      if (id.index >= canvasVersions_.size())
        canvasVersions_.resize(c->world().slotListSize(id.index, canvasVersions_.size()));
      if (id.index >= canvasTops_.size()) canvasTops_.resize(c->world().slotListSize(id.index, canvasTops_.size()));
      CanvasTop& memo = canvasTops_[id.index];
      const uint64_t version = canvasVersions_[id.index];
      const Camera* cam = c->eventCamera();
      if (cam || !memo.valid || memo.canvas != id || memo.version != version || memo.common != commonVersion_ ||
          !(memo.nowhere || sameBits(memo.screen, screen))) {
        hitScratch_.clear();
        HitWalk w{*this, screen, cam, 0, hitScratch_, id.index};
        w.useCovers = !cam && useHitCovers;
        w.walk(c->gameObject(), false, true, glm::vec2(0), 0);
        ++canvasWalks_;
        memo.top = RaycastResult{};
        for (const RaycastResult& h : hitScratch_)
          if (!memo.top.valid() || h.depth > memo.top.depth) memo.top = h;
        hitScratch_.clear();  // no handles kept past the call
        // (the walk itself may have watched new objects: the versions read after it)
        memo.canvas = id;
        memo.version = canvasVersions_[id.index];
        memo.common = commonVersion_;
        memo.screen = screen;
        memo.nowhere = w.depth == 0 && !w.clipped;
        memo.valid = !cam;
      }
      if (memo.top.valid()) {
        top = memo.top;
        return;
      }
    }
  });
  return top;
}

bool UiSystem::hoverCurrent(glm::vec2 screen) {
  // The hover holds while the mouse is where it was tested, nothing hit tests read changed since,
  // and the root canvases are the same in the same order, none of them in camera space.
  bool same = hoverTested_ && sameBits(screen, hoverScreen_) && hitVersion_ == hoverVersion_;
  size_t n = 0;
  bool cameraSpace = false;
  forRootCanvases([&](const std::vector<Canvas*>& roots) {
    n = roots.size();
    for (size_t i = 0; i < roots.size() && same; ++i) {
      same = i < hoverRoots_.size() && hoverRoots_[i] == roots[i]->id();
      cameraSpace = cameraSpace || roots[i]->eventCamera();
    }
    if (same && n == hoverRoots_.size() && !cameraSpace) return;
    same = false;
    hoverRoots_.clear();
    for (Canvas* c : roots) hoverRoots_.push_back(c->id());
  });
  return same && !cameraSpace;
}

// Pointers ----------------------------------------------------------------------------------

namespace {
auto pointerAt(std::vector<std::pair<int, PointerEventData>>& pointers, int pointerId) {
  return std::lower_bound(pointers.begin(), pointers.end(), pointerId,
                          [](const std::pair<int, PointerEventData>& p, int id) { return p.first < id; });
}
}  // namespace

PointerEventData* UiSystem::pointerData(int pointerId) { return downPointer(pointerId); }

PointerEventData* UiSystem::downPointer(int pointerId) {
  auto it = pointerAt(pointers_, pointerId);
  return it == pointers_.end() || it->first != pointerId ? nullptr : &it->second;
}

PointerEventData& UiSystem::addPointer(int pointerId) {
  auto it = pointerAt(pointers_, pointerId);
  if (it != pointers_.end() && it->first == pointerId) return it->second;
  PointerEventData clean;
  if (!sparePointers_.empty()) {
    clean = std::move(sparePointers_.back());
    sparePointers_.pop_back();
  }
  clean.pointerId = pointerId;
  return pointers_.emplace(it, pointerId, std::move(clean))->second;
}

void UiSystem::dropPointer(int pointerId) {
  auto it = pointerAt(pointers_, pointerId);
  if (it == pointers_.end() || it->first != pointerId) return;
  PointerEventData clean;
  clean.hovered = std::move(it->second.hovered);  // the storage only: no handle kept
  clean.hovered.clear();
  pointers_.erase(it);
  sparePointers_.push_back(std::move(clean));
}

void UiSystem::updateHover(PointerEventData& e, GameObject* hit) {
  GameObject* old = e.pointerEnter.get();
  if (old == hit) return;
  // Exit the old chain up to the common ancestor, then enter the new chain below it.
  GameObject* common = nullptr;
  for (GameObject* a = old; a && !common; a = a->parent())
    for (GameObject* b = hit; b; b = b->parent())
      if (a == b) {
        common = a;
        break;
      }
  for (GameObject* a = old; a && a != common; a = a->parent()) {
    execute<PointerExitHandler>(a, e);
    std::erase_if(e.hovered, [a](const Handle<GameObject>& h) { return h.get() == a; });
  }
  e.pointerEnter = Handle<GameObject>(hit);
  std::vector<GameObject*> chain = std::move(hoverChain_);
  chain.clear();
  for (GameObject* b = hit; b && b != common; b = b->parent()) chain.push_back(b);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    execute<PointerEnterHandler>(*it, e);
    e.hovered.emplace_back(*it);
  }
  chain.clear();
  if (chain.capacity() > hoverChain_.capacity()) hoverChain_ = std::move(chain);
}

void UiSystem::pressPointer(PointerEventData& e, glm::vec2 pos) {
  e.reset();
  e.delta = {0, 0};
  e.position = pos;
  e.pressPosition = pos;
  e.eligibleForClick = true;
  e.dragging = false;
  e.useDragThreshold = true;
  e.pointerCurrentRaycast = raycastTop(pos);
  e.pointerPressRaycast = e.pointerCurrentRaycast;
  GameObject* hit = e.pointerCurrentRaycast.gameObject.get();
  if (hit) {
    auto* canvas = Canvas::nearestOf(*hit);
    e.pressEventCamera = Handle<Camera>(canvas ? canvas->eventCamera() : nullptr);
  } else {
    e.pressEventCamera.reset();
  }
  updateHover(e, hit);
  GameObject* press = executeHierarchy<PointerDownHandler>(hit, e);
  if (!press) press = getEventHandler<PointerClickHandler>(hit);
  float now = static_cast<float>(world().clock().unscaledTime);
  if (press && press == e.pointerPress.get() && now - e.clickTime < 0.3f)
    ++e.clickCount;
  else
    e.clickCount = 1;
  e.clickTime = now;
  e.pointerPress = Handle<GameObject>(press);
  e.rawPointerPress = Handle<GameObject>(hit);
  GameObject* drag = getEventHandler<DragHandler>(hit);
  e.pointerDrag = Handle<GameObject>(drag);
  if (drag) execute<InitializePotentialDragHandler>(drag, e);
}

void UiSystem::movePointer(PointerEventData& e, glm::vec2 pos) {
  e.delta = pos - e.position;
  e.position = pos;
  if (!e.isPointerMoving()) return;
  e.pointerCurrentRaycast = raycastTop(pos);
  updateHover(e, e.pointerCurrentRaycast.gameObject.get());
  GameObject* drag = e.pointerDrag.get();
  if (!drag) return;
  if (!e.dragging) {
    float travelled = glm::length(e.position - e.pressPosition);
    if (e.useDragThreshold && travelled < dragThreshold) return;
    execute<BeginDragHandler>(drag, e);
    e.dragging = true;
  }
  if (e.dragging) {
    // Dragging cancels the press: the pressed object is told the release now, no click follows.
    if (GameObject* press = e.pointerPress.get(); press && press != drag) {
      execute<PointerUpHandler>(press, e);
      e.eligibleForClick = false;
      e.pointerPress.reset();
      e.rawPointerPress.reset();
    }
    if (GameObject* d = e.pointerDrag.get()) execute<DragHandler>(d, e);
  }
}

void UiSystem::releasePointer(PointerEventData& e, glm::vec2 pos) {
  e.delta = pos - e.position;
  e.position = pos;
  e.pointerCurrentRaycast = raycastTop(pos);
  GameObject* hit = e.pointerCurrentRaycast.gameObject.get();
  if (GameObject* press = e.pointerPress.get()) execute<PointerUpHandler>(press, e);
  GameObject* clickHandler = getEventHandler<PointerClickHandler>(hit);
  if (GameObject* press = e.pointerPress.get(); press && press == clickHandler && e.eligibleForClick)
    execute<PointerClickHandler>(press, e);
  if (GameObject* drag = e.pointerDrag.get(); drag && e.dragging) execute<EndDragHandler>(drag, e);
  e.eligibleForClick = false;
  e.pointerPress.reset();
  e.rawPointerPress.reset();
  e.pointerDrag.reset();
  e.dragging = false;
}

void UiSystem::processInput() {
  Input& in = world().input();
  std::vector<int>& seen = seenPointers_;  // reused: a frame allocates nothing here
  seen.clear();
  if (!in.mouseButtonsArePointers()) {
    for (const Touch& t : in.touches()) {
      seen.push_back(t.fingerId);
      const bool ends = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
      PointerEventData* p = downPointer(t.fingerId);
      if (t.phase == TouchPhase::Began || !p) {
        if (ends) continue;  // the end of a touch never pressed here
        p = &addPointer(t.fingerId);
        pressPointer(*p, t.position);
      } else if (ends) {
        releasePointer(*p, t.position);
        updateHover(*p, nullptr);
        dropPointer(t.fingerId);
      } else {
        movePointer(*p, t.position);
      }
    }
  } else if (in.mousePresent) {
    glm::vec2 pos = in.mousePosition();
    for (int b = 0; b < kMousePointerButtons; ++b) {
      const int id = mousePointerId(b);
      seen.push_back(id);
      PointerEventData* p = downPointer(id);
      if (in.mouseButtonDown(b) && !p) {
        p = &addPointer(id);
        p->button = static_cast<InputButton>(b);
        p->position = pos;
        // The left button's pointer hovers where the mouse hovered: nothing is exited or entered
        // again for the press.
        if (b == 0) {
          std::swap(p->pointerEnter, hoverMouse_.pointerEnter);
          std::swap(p->hovered, hoverMouse_.hovered);
        }
        pressPointer(*p, pos);
      } else if (p && !in.mouseButton(b)) {
        releasePointer(*p, pos);
        if (b == 0) {
          std::swap(p->pointerEnter, hoverMouse_.pointerEnter);
          std::swap(p->hovered, hoverMouse_.hovered);
        } else {
          updateHover(*p, nullptr);
        }
        dropPointer(id);
      } else if (p) {
        movePointer(*p, pos);
      }
    }
    // Hover of the mouse without a press.
    if (!downPointer(mousePointerId(0))) {
      hoverMouse_.position = pos;
      if (!hoverCurrent(pos)) {
        RaycastResult top = raycastTop(pos);
        // Enter and exit handlers may change the tree: what they change is tested next frame.
        hoverTested_ = true;
        hoverScreen_ = pos;
        hoverVersion_ = hitVersion_;
        hoverMouse_.pointerCurrentRaycast = top;
        updateHover(hoverMouse_, top.gameObject.get());
      }
    } else {
      hoverTested_ = false;  // the left button's pointer hovers meanwhile
    }
  }
  // Pointers that vanished without an end (a cancelled source): release them.
  for (size_t i = 0; i < pointers_.size();) {
    const int id = pointers_[i].first;
    if (std::find(seen.begin(), seen.end(), id) != seen.end()) {
      ++i;
      continue;
    }
    PointerEventData& p = pointers_[i].second;
    releasePointer(p, p.position);
    updateHover(p, nullptr);
    dropPointer(id);
  }
}

// Drawing -----------------------------------------------------------------------------------

void UiSystem::drawTree(GameObject& go, DrawList2D& list, const Camera* cam, float alpha) {
  if (!go.activeInHierarchy()) return;
  for (Component* c : go.components())
    if (auto* grp = GameObject::match<CanvasGroup>(c); grp && grp->alive() && grp->enabled())
      alpha = grp->ignoreParentGroups ? grp->alpha : alpha * grp->alpha;
  bool clipped = false;
  if (auto* mask = go.getComponent<RectMask2D>(); mask && mask->enabled())
    if (auto* rt = go.getComponent<RectTransform>()) {
      Rect r = screenRectOf(*rt, cam);
      list.pushClip({r.x, r.y, r.width, r.height});
      clipped = true;
    }
  if (alpha > 0.001f) {
    for (Component* c : go.components()) {
      auto* g = GameObject::match<Graphic>(c);
      if (!g || !g->alive() || !g->isActiveAndEnabled()) continue;
      g->populateMesh(scratch_);
      if (scratch_.quads.empty()) continue;
      auto tex = g->mainTexture();
      const Effect2D effect = g->drawEffect();
      const glm::mat4& m = g->transform().localToWorldMatrix();
      for (auto& q : scratch_.quads) {
        std::array<Vertex2D, 4> s = q;
        for (Vertex2D& v : s) {
          glm::vec3 w = glm::vec3(m * glm::vec4(v.position, 0, 1));
          v.position = worldToScreenPoint(cam, w);
          v.color.a *= alpha;
        }
        list.quad(s, tex, effect);
      }
    }
  }
  for (GameObject* ch : go.children())
    if (ch->alive()) drawTree(*ch, list, cam, alpha);
  if (clipped) list.popClip();
}

void UiSystem::draw(DrawList2D& list) {
  // What lies beside the screen (pages parked left and right of the one shown) draws no pixel.
  list.setView({0, 0, static_cast<float>(world().screenWidth), static_cast<float>(world().screenHeight)});
  refreshCanvases();
  runQueuedRebuilds();
  forRootCanvases([&](const std::vector<Canvas*>& roots) {
    for (Canvas* c : roots) drawTree(c->gameObject(), list, c->eventCamera(), 1.0f);
  });
}

}  // namespace engine::ui
