/*
 * Collects timed lines and wire spheres for one World and drops them once their time is up. The
 * constructor enters the object in a static table keyed by the World's address, where of() looks
 * it up, and hooks prune() into the Input phase. The destructor undoes both through the stored
 * reference, so the World must outlive the object.
 */
#include "engine/physics/debug_draw.h"

#include <algorithm>
#include <unordered_map>

namespace engine::physics {

namespace {
std::unordered_map<const World*, DebugDraw*>& registry() {
  static std::unordered_map<const World*, DebugDraw*> table;
  return table;
}
}  // namespace

DebugDraw::DebugDraw(World& world) : world_(world) {
  registry()[&world] = this;
  hookId_ = world.addHook(FramePhase::Input, [this](World&) { prune(); });
}

DebugDraw::~DebugDraw() {
  world_.removeHook(hookId_);
  auto& table = registry();
  // A later DebugDraw for the same world overwrites the entry, so only the object still registered
  // may erase it.
  if (auto it = table.find(&world_); it != table.end() && it->second == this) table.erase(it);
}

DebugDraw* DebugDraw::of(const World& world) {
  auto& table = registry();
  auto it = table.find(&world);
  return it == table.end() ? nullptr : it->second;
}

void DebugDraw::line(glm::vec3 from, glm::vec3 to, glm::vec4 color, float seconds) {
  lines_.push_back({from, to, color, world_.clock().time + std::max(0.0f, seconds), world_.clock().frameCount});
}

void DebugDraw::wireSphere(glm::vec3 center, float radius, glm::vec4 color, float seconds) {
  spheres_.push_back({center, radius, color, world_.clock().time + std::max(0.0f, seconds), world_.clock().frameCount});
}

void DebugDraw::clear() {
  lines_.clear();
  spheres_.clear();
}

void DebugDraw::prune() {
  // Runs at the start of a frame: items of earlier frames whose time is up go.
  double now = world_.clock().time;
  int64_t frame = world_.clock().frameCount;
  // An item drawn for 0 seconds in frame 7 is already due by time; the frame test keeps it until
  // frame 8.
  auto expired = [&](const auto& item) { return item.frame < frame && item.until <= now; };
  lines_.erase(std::remove_if(lines_.begin(), lines_.end(), expired), lines_.end());
  spheres_.erase(std::remove_if(spheres_.begin(), spheres_.end(), expired), spheres_.end());
}

}  // namespace engine::physics
