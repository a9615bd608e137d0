// NavSeeker: the path requester of a moving object. It starts paths for the NavMover on its
// object and post-processes every path it hands over.
//
// - `traversableTags` narrows the tags a requested path may cross (a request's own tag mask and
//   this one both apply; -1 is no restriction).
// - startPath queues the request in the NavSystem (computed in the World's late phase); when it is
//   computed it is post-processed and then adopted by the mover. A newer request replaces an older
//   one that is still pending: the older one is neither handed over nor told.
// - Path objects are reused once nobody else holds them, so re-pathing allocates nothing when warm.
// - Post-processing removes corners that repeat the one before them (zero-length segments).
// - Needs a NavSystem for its World; without one startPath returns null with a log line.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/delegate.h"
#include "engine/core/object.h"
#include "engine/navigation/nav_path.h"
#include "engine/navigation/nav_types.h"

namespace engine::navigation {

class NavMover;

class NavSeeker final : public Component {
 public:
  using PathDone = Delegate<void(NavPath& path)>;

  int32_t traversableTags = kAnyTag;

  void describeFields(FieldVisitor& v) override;

  /// Queues the request (its tag mask narrowed by traversableTags) and hands the path to the
  /// mover on this object when it is computed, after post-processing; `onDone` (optional) is told
  /// after that. Returns the pending path, or null when the World has no NavSystem. Keeping the
  /// returned path keeps its object from being reused.
  std::shared_ptr<NavPath> startPath(PathRequest request, PathDone onDone = {});
  /// The request narrowed by traversableTags (what startPath queues).
  PathRequest narrowed(PathRequest request) const;
  /// Applies the post-processing to a computed path (a pending or failed path is left alone).
  void postProcess(NavPath& path) const;
  /// The mover on this object (null when it has none).
  NavMover* mover() const;

 private:
  void onComputed(NavPath& path);

  mutable Handle<NavMover> mover_;
  std::shared_ptr<NavPath> pool_[2];
  const NavPath* current_ = nullptr;  // the latest request; older ones are dropped when computed
  PathDone onDone_;
};

}  // namespace engine::navigation
