// Ours: a project helper, not one of the game's given classes.
// What the movement input and the knight's abilities need of the villagers, whose library builds
// on this one: the scene's villager group (how many villagers are registered, where to send them,
// the living ones; implemented by DefZone) and a mark on a character that it is a villager
// (implemented by Villager). The group attaches itself to its world as the service I_VillagerGroup
// (world.attachService<I_VillagerGroup>), through which the knight's abilities find the villagers;
// the villager library also installs VillagerGroup_Access for the movement input. Tests use stand-ins.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

namespace hw {

class Character;

class I_VillagerGroup {
 public:
  virtual ~I_VillagerGroup() = default;
  /// The villagers still registered (those in their death sequence included).
  virtual int32_t numRegisteredVillagers() const = 0;
  /// Sends the whole group toward the point (the group spreads it into formation places).
  virtual void SetDestinations_forVillagers(glm::vec3 destination) = 0;
  /// Fills `out` (cleared first) with the registered villagers that still exist and are not about
  /// to die, in registration order (what getCopy_ofRegisteredVillagers answers, without a new list).
  virtual void copy_livingVillagers(std::vector<Character*>& out) const { out.clear(); }
};

/// The scene's villager group as the movement input reaches it: null before the villager library
/// installed the reader, or while the scene has no group.
struct VillagerGroup_Access {
  static inline I_VillagerGroup* (*group)() = nullptr;
  static I_VillagerGroup* sceneGroup() { return group ? group() : nullptr; }
};

/// Implemented by the villager character: the role choice of the movement input recognises a
/// villager by it.
class I_VillagerCharacter {
 public:
  virtual ~I_VillagerCharacter() = default;
};

}  // namespace hw
