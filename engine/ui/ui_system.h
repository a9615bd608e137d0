// UiSystem: the world's UI service. One per world, on an object of its own (`ensure` makes it).
//
// Each frame, in its engine update: the root canvases are placed for the screen, queued layout
// rebuilds run, then the pointers are processed (touches by finger id; without touches, the mouse
// buttons as pointers -1, -2, -3). A pointer's state (press, drag, hover) lives from its press to
// its release or cancel (or its source going away) and is dropped then, its hover exited: a later
// pointer with the same id starts clean, and only the pointers down have a state. The mouse's
// hover while its left button is up is the mouse's own (pointer -1 takes it over for a press of
// the left button and hands it back at the release, so a click neither exits nor enters).
// In its late update and in `draw`, canvases and layouts are brought up to date again, so changes
// made by game updates show in the same frame.
// `draw` records every visible graphic into the renderer's 2-D command list, canvases by sorting
// order, children after parents. Raycasts go the other way: the topmost graphic hit wins.
//
// Canvases join the system's list in their enable step and leave it in their disable step (a
// UiSystem made later picks up the canvases already enabled, once); no per-frame step walks the
// world. The per-frame passes reuse the system's own buffers.
#pragma once

#include <map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/small_vector.h"
#include "engine/core/spare_storage.h"
#include "engine/render/draw2d.h"
#include "engine/ui/canvas.h"
#include "engine/ui/events.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine::ui {

class Graphic;

class UiSystem : public Component {
 public:
  /// The world's UiSystem, made on an object named "UI System" (kept across loads) when missing.
  static UiSystem& ensure(World& world);

  FontCache& fonts() { return fonts_; }

  // Layout ---------------------------------------------------------------------------------
  void queueRebuild(RectTransform& layoutRoot);
  void runQueuedRebuilds();
  bool rebuilding() const { return rebuilding_; }

  // Canvases -------------------------------------------------------------------------------
  /// Root canvases, by sorting order (then creation order).
  std::vector<Canvas*> rootCanvases() const;
  void refreshCanvases();
  /// Canvases join in their enable step and leave in their disable step (Canvas does it itself).
  void addCanvas(Canvas& canvas);
  void removeCanvas(Canvas& canvas);
  /// The enabled canvases, root or nested, in the order they joined.
  const std::vector<Handle<Canvas>>& canvases() const { return canvases_; }

  // Pointers -------------------------------------------------------------------------------
  float dragThreshold = 10;  ///< pixels a press must travel before a drag begins
  bool processPointers = true;
  /// Every raycast-target graphic under `screen`, topmost first (a walk of every canvas object).
  std::vector<RaycastResult> raycastAll(glm::vec2 screen) const;
  /// The pointer step's hit tests pass over the subtrees of overlay canvases whose kept covers
  /// leave the point out (see HitCover); tests turn it off to compare.
  bool useHitCovers = true;
  /// The pointer's event data while it is down (null otherwise).
  PointerEventData* pointerData(int pointerId);
  /// The mouse's hover while its left button is up: `pointerEnter` is the object under the mouse
  /// and `pointerCurrentRaycast` the hit found there by the last test.
  const PointerEventData& mouseHover() const { return hoverMouse_; }
  /// How many pointers are down (each has a state until its release or cancel).
  size_t pointerCount() const { return pointers_.size(); }
  /// Runs the pointer step now (the engine update does it every frame).
  void processInput();
  /// The change signal of what pointers hit: counts the changes to the objects hit tests read (a
  /// rectangle's size, position, anchors or pivot, a transform written on or above it, activity,
  /// a component enabled, added or destroyed, a child added, removed or moved, a graphic's raycast
  /// target, a canvas group's blocking, canvases joining or leaving) that may change what a hit
  /// finds: a change to an object with no raycast target at or below it, or only targets a canvas
  /// group there hides from pointers (a nameplate, a picture that takes no pointers), is not
  /// counted. The mouse's hover is tested again only when the mouse moved or this moved (or a
  /// root canvas changed its place in the order); a root canvas is walked again only for another
  /// point or after a change under it.
  uint64_t hitVersion() const { return hitVersion_; }
  /// Counts a change of a setting that decides hits on `owner` (HitSetting, a canvas group
  /// enabled or disabled) as a change of its object whatever lies below it: hiding a subtree from
  /// pointers changes hits although nothing there may be hit afterwards.
  static void hitSettingChanged(const Component& owner);
  /// Hit walks of a root canvas run so far (tests and benchmarks count them).
  uint64_t canvasWalks() const { return canvasWalks_; }
  /// Objects those walks read (a subtree passed over by its cover counts none of its objects).
  uint64_t objectsWalked() const { return objectsWalked_; }
  /// Objects read so far to tell whether a change may change a hit (tests count them: a change
  /// reads what it touched, not what else lies under the objects above it).
  uint64_t changeReads() const { return changeReads_; }

  // Drawing --------------------------------------------------------------------------------
  void draw(DrawList2D& list);

 protected:
  uint32_t engineCalls() const override { return kUpdateCall | kLateUpdateCall; }
  CallOrder engineCallOrder() const override { return CallOrder::Ui; }
  void onCreated() override;
  void onDestroyed() override;
  void onUpdate() override;
  void onLateUpdate() override;

 private:
  void pressPointer(PointerEventData& e, glm::vec2 pos);
  void movePointer(PointerEventData& e, glm::vec2 pos);
  void releasePointer(PointerEventData& e, glm::vec2 pos);
  void updateHover(PointerEventData& e, GameObject* hit);
  void drawTree(GameObject& go, DrawList2D& list, const Camera* cam, float alpha);
  void collectRootCanvases(std::vector<Canvas*>& out) const;
  /// Runs `f` over the sorted root canvases, in the system's buffer (a nested pass gets its own).
  template <class F>
  void forRootCanvases(F&& f) const;
  /// Every hit under `screen`, topmost first, appended to `out` (cleared first).
  void raycastInto(glm::vec2 screen, std::vector<RaycastResult>& out) const;
  /// The topmost hit under `screen` (an empty result when nothing is hit).
  RaycastResult raycastTop(glm::vec2 screen) const;

 public:
  /// What the hit walk reads of one object's components: its canvas groups, its first mask and its
  /// graphics (each in component order, alive when listed), as of the object's hierarchy version.
  /// The version changes whenever a component is added to the object or one's destruction is
  /// requested, so while it holds the lists are what a walk over the components would find.
  struct HitNode {
    ObjectId id;
    uint64_t version = ~uint64_t(0);  // no object's version
    RectMask2D* mask = nullptr;
    RectTransform* rect = nullptr;  // its first RectTransform (what getComponent gives)
    SmallVector<CanvasGroup*, 2> groups;  // (an object rarely has more than one or two of each)
    SmallVector<Graphic*, 2> graphics;
    // The inverse of the object's world matrix as last computed, with the matrix it was computed
    // from: reused while the matrix is the same bit for bit (screen points are taken into the
    // rectangle's space with it).
    bool inverseKept = false;
    glm::mat4 world{1};
    glm::mat4 inverse{1};
  };
  /// What the raycast targets of an object's subtree cover on the screen, as the last walk that
  /// went through it found (overlay canvases only), with when the object, and what lies at or
  /// below it, last changed (any change a walk's objects tell, counted or not). While no change at
  /// or below it or on its way up to its canvas came after the cover was made, a point outside
  /// the cover can hit nothing there: a walk passes over the subtree, counting the targets it
  /// would have counted.
  struct HitCover {
    ObjectId id;
    uint64_t changed = 0;  // the object's own last change (the cover clock)
    uint64_t below = 0;    // the last change at or below it
    uint64_t madeAt = 0;   // when the cover was made (0: no cover)
    uint64_t common = 0;   // the changes above every canvas then
    uint32_t canvas = ~0u;
    glm::vec2 lo{0}, hi{0};  // screen box of the targets' rectangles (and of the masks' below)
    bool any = false;        // the box holds something
    bool masked = false;     // a mask a walk reaches lies there (a point outside it is clipped)
    int targets = 0;         // targets a walk counts there at a point outside the box
  };
  /// The object's cover record (a new object's taking an old slot starts clean).
  HitCover& hitCover(const GameObject& go) const;
  uint64_t coverClock() const { return coverClock_; }
  /// Counts an object a walk read (objectsWalked).
  void noteObjectWalked() const { ++objectsWalked_; }
  uint64_t commonChanges() const { return commonVersion_; }

  /// Notes that a walk of the root canvas `canvas` (its component's object-table index) read `go`.
  void watchForHits(GameObject& go, uint32_t canvas) const;
  /// The object's lists, made again when its version moved on (kept by object-table index).
  HitNode& hitNode(const GameObject& go) const;

  /// A snapshot list for a RectTransform setter, empty, and its return: one list serves every
  /// rectangle of the world (a setter reached from inside another gets one of its own), so a
  /// rectangle's first setter allocates nothing.
  std::vector<RectTransform::Snapshot> takeSnapshots() { return snapshots_.take(); }
  void giveSnapshots(std::vector<RectTransform::Snapshot>&& list) { snapshots_.giveBack(std::move(list)); }

 private:

  FontCache fonts_;
  std::vector<Handle<RectTransform>> rebuildQueue_;
  // The rectangle's id while it waits in rebuildQueue_, by its object-table index (a root is
  // queued once however many of its texts and elements change).
  std::vector<ObjectId> rebuildQueued_;
  std::vector<Handle<RectTransform>> rebuildBatch_;  // scratch of runQueuedRebuilds: the queue taken
  std::vector<RectTransform*> rebuildRoots_;         // scratch of runQueuedRebuilds
  std::vector<uint32_t> rebuildDepths_;              // scratch of runQueuedRebuilds: the roots' depths
  std::vector<RectTransform*> rebuildOrder_;         // scratch of runQueuedRebuilds: outermost first
  bool rebuilding_ = false;
  /// The state of a pointer that is down, or null.
  PointerEventData* downPointer(int pointerId);
  /// A clean state for a pointer being pressed (in a spare state's storage when there is one).
  PointerEventData& addPointer(int pointerId);
  /// Drops the state of a released or cancelled pointer (its storage kept for the next press).
  void dropPointer(int pointerId);
  std::vector<std::pair<int, PointerEventData>> pointers_;  // the pointers down, by id, ascending
  std::vector<PointerEventData> sparePointers_;  // clean states, their hover lists' storage kept
  std::vector<int> seenPointers_;  // scratch of processInput
  std::vector<GameObject*> hoverChain_;  // scratch of updateHover (a nested call takes a fresh list)
  SpareStorage<std::vector<RectTransform::Snapshot>, 8> snapshots_;
  PointerEventData hoverMouse_;  // the mouse's hover while the left button is up
  UiMesh scratch_;
  std::vector<Handle<Canvas>> canvases_;
  mutable std::vector<Canvas*> rootScratch_;
  mutable int rootPasses_ = 0;  // passes using rootScratch_ right now
  mutable std::vector<RaycastResult> hitScratch_;
  mutable std::vector<HitNode> hitNodes_;

  // The change signal (see hitVersion). Objects a walk reads are watched (WatchKind::Ui); a change
  // of one bumps the version of the root canvas it was read under, or, for objects read outside
  // a canvas's own tree (its ancestors), every canvas's.
  static void objectChanged(void* self, GameObject& go);
  /// A change of `go`'s place or of what it holds, under watched objects (World's below watcher):
  /// stamps the watched ones above it and counts it on each while a target a pointer may hit lies
  /// at or below `go` and no group between them hides it (what `go`'s subtree holds, not the
  /// whole of theirs, decides: a plate built under a large area costs what the plate holds).
  static void objectChangedBelow(void* self, GameObject& go);
  void countChange(GameObject& go);
  static constexpr uint32_t kNoCanvas = ~0u;
  struct Watched {
    ObjectId id;
    uint32_t canvas = kNoCanvas;
  };
  mutable std::vector<Watched> watched_;          // by object-table index
  mutable std::vector<HitCover> covers_;          // by object-table index
  uint64_t coverClock_ = 1;
  /// A change of `go` (counted or not) makes the covers of it, of what lies above it and of what
  /// lies below it out of date.
  void stampCover(GameObject& go);
  mutable std::vector<uint64_t> canvasVersions_;  // by canvas object-table index
  uint64_t hitVersion_ = 0;
  uint64_t commonVersion_ = 0;  // changes that concern every canvas
  mutable uint64_t canvasWalks_ = 0;
  mutable uint64_t objectsWalked_ = 0;
  uint64_t changeReads_ = 0;
  // The topmost hit of each root canvas's last walk, for the point and versions it was made at.
  struct CanvasTop {
    ObjectId canvas;
    uint64_t version = 0;
    uint64_t common = 0;
    glm::vec2 screen{0};
    bool valid = false;
    bool nowhere = false;  // nothing can be hit at any point of the canvas (no target was met)
    RaycastResult top;
  };
  mutable std::vector<CanvasTop> canvasTops_;  // by canvas object-table index
  // What the mouse's hover was last tested at: the point, the version, the root canvases in order.
  bool hoverTested_ = false;
  glm::vec2 hoverScreen_{0};
  uint64_t hoverVersion_ = 0;
  std::vector<ObjectId> hoverRoots_;
  bool hoverCurrent(glm::vec2 screen);
};

}  // namespace engine::ui
