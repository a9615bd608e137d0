// The villager sample (--villager-sample, on the "Test Field" scene): the knight at the field's
// start point, the scene's monster registry and villager group, a villager spawner with three zone
// links ahead of the knight, and the villagers' HUD (three health-bar slots and the screen mark).
// Three villagers arrive over the shuffled links beyond the camp fire; at frame 30 the group is sent
// to a point left of the knight (as a finger on the villager mark would send it) and
// the villagers walk there in formation.
#pragma once

#include <glm/vec3.hpp>

#include "engine/core/object.h"
#include "engine/core/world.h"

namespace hw {
class DefZone;
class PlayerCharacter;
}  // namespace hw

namespace hw::demo {

inline constexpr const char* kVillagerSampleScene = "Test Field";
/// Where the group is sent (snapped to the knight's ground), and when.
inline constexpr glm::vec3 kVillagerDestination{-7.0f, 0.0f, -12.0f};
inline constexpr int kVillagerCommandFrame = 30;

void registerVillagerSampleTypes();
/// The villagers' HUD (the "Villager HUD" template: three slots and the screen mark) on a canvas
/// the size of the screen; `slotsLowered` pixels lower where another bar holds the upper left.
void addVillagerHud(engine::World& world, float slotsLowered = 0);

class VillagerSample {
 public:
  /// Builds the sample in `world` after the "Test Field" scene loaded.
  explicit VillagerSample(engine::World& world);

  PlayerCharacter* knight() const;
  /// The point the group is sent to (after snapping), once sent.
  glm::vec3 sentTo() const;

 private:
  engine::Handle<engine::Component> knight_;
  engine::Handle<engine::Component> command_;
};

}  // namespace hw::demo
