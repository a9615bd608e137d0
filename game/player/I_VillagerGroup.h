// Ours: a project helper, not one of the game's given classes.
// What the movement input needs of the villagers before the villager subsystem exists: the
// scene's villager group (how many villagers are registered, where to send them) and a mark on a
// character that it is a villager. The villager group and the villager character implement them;
// tests use stand-ins.
#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

namespace hw {

class I_VillagerGroup {
 public:
  virtual ~I_VillagerGroup() = default;
  /// The villagers still registered (those in their death sequence included).
  virtual int32_t numRegisteredVillagers() const = 0;
  /// Sends the whole group toward the point (the group spreads it into formation places).
  virtual void SetDestinations_forVillagers(glm::vec3 destination) = 0;
};

/// Implemented by the villager character: the role choice of the movement input recognises a
/// villager by it.
class I_VillagerCharacter {
 public:
  virtual ~I_VillagerCharacter() = default;
};

}  // namespace hw
