/*
 * Queues path requests and cleans up their answers. startPath narrows the tag mask, picks a path
 * object, queues it and gives it to the mover while still pending. The queue's callback later
 * reaches onComputed, which trims the corners in place before telling the requester. current_ and
 * onDone_ belong to the latest request alone, so an older answer is known by its address.
 */
#include "engine/navigation/nav_seeker.h"

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_mover.h"
#include "engine/navigation/nav_system.h"

namespace engine::navigation {

void NavSeeker::describeFields(FieldVisitor& v) {
  Component::describeFields(v);
  field(v, "traversableTags", traversableTags);
}

NavMover* NavSeeker::mover() const {
  if (!mover_.get()) mover_ = Handle<NavMover>(gameObject().getComponent<NavMover>());
  return mover_.get();
}

PathRequest NavSeeker::narrowed(PathRequest request) const {
  // A request mask of 6 with 3 here leaves 2; masks sharing no bit leave 0.
  if (traversableTags != kAnyTag)
    request.tagMask = request.tagMask == kAnyTag ? traversableTags : (request.tagMask & traversableTags);
  return request;
}

void NavSeeker::postProcess(NavPath& path) const {
  if (!path.succeeded() || path.corners.size() < 2) return;
  size_t kept = 1;
  // Compares with the last kept corner, so A, A, B becomes A, B.
  for (size_t i = 1; i < path.corners.size(); ++i) {
    if (path.corners[i] == path.corners[kept - 1]) continue;
    path.corners[kept++] = path.corners[i];
  }
  // A path that went nowhere keeps its start and its goal.
  if (kept == 1) kept = 2;
  path.corners.resize(kept);
}

std::shared_ptr<NavPath> NavSeeker::startPath(PathRequest request, PathDone onDone) {
  NavSystem* nav = world().service<NavSystem>();
  if (!nav) {
    log::error("NavSeeker::startPath on \"" + std::string(gameObject().name()) +
               "\": the world has no NavSystem; no path");
    return nullptr;
  }
  // A pooled path that only this seeker holds (not queued, not followed, not kept by a caller).
  std::shared_ptr<NavPath>* slot = nullptr;
  for (std::shared_ptr<NavPath>& p : pool_)
    if (!p || p.use_count() == 1) {
      slot = &p;
      break;
    }
  // With both pool slots held elsewhere, the new path stays outside the pool.
  std::shared_ptr<NavPath> path = slot && *slot ? *slot : std::make_shared<NavPath>();
  if (slot) *slot = path;
  onDone_ = std::move(onDone);
  current_ = path.get();
  Handle<NavSeeker> self(this);
  nav->queuePath(path, narrowed(request), false, [self](NavPath& p) {
    if (NavSeeker* s = self.get()) s->onComputed(p);
  });
  if (NavMover* m = mover()) m->setPath(path);
  return path;
}

void NavSeeker::onComputed(NavPath& path) {
  if (&path != current_) return;  // replaced by a newer request
  current_ = nullptr;
  postProcess(path);
  // Moved out before the call, because the callback may call startPath, which sets onDone_ and
  // current_ again.
  PathDone done = std::move(onDone_);
  onDone_ = {};
  done(path);
}

}  // namespace engine::navigation
