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
  if (traversableTags != kAnyTag)
    request.tagMask = request.tagMask == kAnyTag ? traversableTags : (request.tagMask & traversableTags);
  return request;
}

void NavSeeker::postProcess(NavPath& path) const {
  if (!path.succeeded() || path.corners.size() < 2) return;
  size_t kept = 1;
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
    log::error("NavSeeker::startPath on \"" + gameObject().name() + "\": the world has no NavSystem; no path");
    return nullptr;
  }
  Handle<NavSeeker> self(this);
  std::shared_ptr<NavPath> path =
      nav->queuePath(narrowed(request), false, [self, onDone = std::move(onDone)](NavPath& p) {
        if (NavSeeker* s = self.get()) s->postProcess(p);
        onDone(p);
      });
  if (NavMover* m = mover()) m->setPath(path);
  return path;
}

}  // namespace engine::navigation
