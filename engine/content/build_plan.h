// BuildPlan: an object tree in a prepared form that builds without text, paths or name look-ups.
//
// A plan is recorded from a live tree: each object's settings (name, layer, tag, active flag,
// local pose), each component's factory and what its field description gave, visit by visit.
// Building replays it: the objects and components are made in the recorded order with the root
// held inactive, then every component's fields are replayed through the same field description
// (references inside the tree point at the new objects, references outside keep their targets),
// then the root is placed and activated, so each component's created step runs after its fields
// are set, as a build from content does.
//
// Templates record their plan once, from a tree built from their content in a world of their
// own; copies of live objects record the original and replay it at once. A plan is only read
// while building, so one plan can build any number of trees, in any world.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/content/object_tree.h"
#include "engine/core/fields.h"
#include "engine/core/world.h"

namespace engine::content {

class BuildPlan {
 public:
  /// Records the live tree under `root`. `rootActive` is the root's active flag to build with
  /// (a tree recorded while held inactive passes its authored flag). Components whose class is not
  /// registered with a factory are left out with a warning that names `what` (empty: "copying" and
  /// the root's name, built only for the warning).
  static std::unique_ptr<BuildPlan> record(const GameObject& root, bool rootActive, std::string_view what);

  /// Builds the tree in `world` (under `options.parent`, in `options.scene`, placed at
  /// `options.position` and `options.rotation` when `options.overridePose`, activated unless
  /// `options.holdActivation`). Returns the root, or null when a component's field description no
  /// longer matches the recording (logged; the objects made are destroyed).
  GameObject* build(World& world, const BuildOptions& options) const;

  /// Keeps storage for the tags and text fields too long for a string's own room of
  /// `builds` builds of this plan, which its builds take before any freed object's: the first
  /// instances of a template prepared ahead of play (effects first made in a fight) need none of
  /// their own, whatever other builds took from the freed objects' storage meanwhile.
  void reserveTexts(size_t builds);
  /// Adds room for the lists (list fields, and lists inside them) of `builds` builds of this plan
  /// to the storage kept for lists of their element types (fields.h), which builds reuse: with the
  /// lists of the trees the plan was recorded from, the first instances of a template find their
  /// lists' storage kept, whatever other builds of the same element types took meanwhile.
  void reserveLists(size_t builds);
  /// Makes the storage of `builds` trees of this plan alive at once: they are built in a world of
  /// their own, held inactive (no created step runs, nothing registers), and freed there, so that
  /// their objects' component indexes, names and list storage go to what later builds take. For a
  /// crowd known at the load (a spawner's monsters): its spawns in play, however many are alive at
  /// once up to that, then take no storage of their own.
  void prepareBuilds(size_t builds) const;
  /// The same into `scratch`, a world the caller holds inactive trees in and ends when done: the
  /// trees of several plans prepared into one world are alive at once, so their storage adds up
  /// (plans prepared one after another in worlds of their own would each take the storage the
  /// one before freed, leaving room for the largest crowd only).
  void prepareBuilds(World& scratch, size_t builds) const;

  /// Marks every component in the tree under `root` to give the storage of its list and text
  /// fields to later builds when it is freed (as the components a plan builds do): for trees built
  /// only to be recorded, whose storage the plan's first builds can use.
  static void keepFieldStorage(GameObject& root);

  /// Compares with the same content built under a parent of another layer: the objects whose
  /// layer differs there were given no layer of their own, so they take their parent's when built.
  void markInheritedLayers(const GameObject& sameTreeUnderAnotherLayer);

  size_t objectCount() const { return nodes_.size(); }
  /// True when a recorded reference points at an object outside the tree (it keeps pointing there).
  bool referencesOutside() const { return referencesOutside_; }
  size_t componentCount() const { return components_.size(); }
  /// Calls `visit` with the kind and name of every asset a recorded field names, in recorded order.
  void forEachAsset(const std::function<void(const char* kind, std::string_view name)>& visit) const;
  /// Resolves every recorded asset that is cached now but was not when it was recorded (or whose
  /// cache changed since), as a build would at its first use: a warm-up that recorded this plan
  /// before loading what it names calls it at its end, so the plan's builds in play look nothing
  /// up. Looks only in the caches (loads nothing).
  void resolveAssets() const;

  /// One recorded visit (defined in the .cpp file).
  struct Entry;

  BuildPlan();
  ~BuildPlan();
  BuildPlan(const BuildPlan&) = delete;
  BuildPlan& operator=(const BuildPlan&) = delete;
  /// A plan and its lists live in the object memory: a copy recorded in play (a page's row, a
  /// worn piece's shield) takes no heap. (A recording that outgrows the object memory's largest
  /// block, a tree of many dozens of objects or a component of a few hundred fields, takes its
  /// lists from the heap.)
  static void* operator new(std::size_t size) { return Object::operator new(size); }
  static void operator delete(void* block, std::size_t size) noexcept { Object::operator delete(block, size); }

 private:
  struct Node {
    ObjectMemoryString name;
    ObjectMemoryString tag;
    int parent = -1;  // index into nodes_ (parents come first); -1 for the root
    int layer = 0;
    bool inheritLayer = false;  // no layer of its own: the parent's, as at creation
    bool active = true;
    glm::vec3 position{0};
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 scale{1};
    uint32_t firstComponent = 0;
    uint32_t componentCount = 0;
  };
  struct ComponentStep {
    const TypeInfo* type = nullptr;
    ObjectMemoryList<Entry> tape;  // what its field description gave, visit by visit
  };

  ObjectMemoryList<Node> nodes_;
  ObjectMemoryList<ComponentStep> components_;
  // What the build in progress made, by local index (objects, then components). A build started
  // from inside another build (a created step spawning the same template) uses a buffer of its own.
  mutable ObjectMemoryList<Object*> built_;
  mutable bool building_ = false;
  mutable SpareStorage<std::string> texts_;  // see reserveTexts
  bool referencesOutside_ = false;
};

/// Copies of a live original that stays as it is between copies (a page's hidden token or row
/// made in code, a pool's prototype), as instantiateCopy makes them, from one recording: the
/// original is recorded at the first copy and again only when another object is given (a
/// destroyed original's successor included). An original changed after its first copy must not
/// be given here: later copies would follow the recording.
class LiveCopies {
 public:
  LiveCopies();
  ~LiveCopies();
  LiveCopies(LiveCopies&&) noexcept;
  LiveCopies& operator=(LiveCopies&&) noexcept;
  GameObject* copy(World& world, GameObject* original, GameObject* parent = nullptr);

 private:
  const World* world_ = nullptr;
  ObjectId recorded_{};
  std::unique_ptr<BuildPlan> plan_;
};

}  // namespace engine::content
