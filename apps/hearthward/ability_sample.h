// The ability sample (--ability-sample NAME, on the "Test Field" scene): the knight at the field's
// start point with three straw foes in front of him (monsters, on the "Monster" layer) and two
// villagers behind him, and the scene's villager group. At frame kFireFrame the knight's brain
// uses the named ability (its class name or in-game name) from the packaged catalogue, as its
// action button would; Good Manners is equipped first, so its passive bonus shows. Each foe has
// health enough to stand through one use. Among monsters, the foes are instead a skeleton, a spear
// orc and a toad made from their kinds' templates, standing where the straw foes stand (they are
// not deployed, so they neither walk nor fight).
#pragma once

#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/object.h"
#include "engine/core/world.h"

namespace hw {
class AbilityInfo;
class AbilityManager;
class Character;
class PlayerCharacter;
}  // namespace hw

namespace hw::demo {

inline constexpr const char* kAbilitySampleScene = "Test Field";
inline constexpr int kFireFrame = 20;

void registerAbilitySampleTypes();

/// The catalogue's ability whose in-game name, or else whose player ability class name, is `name`;
/// null when none (no log line: the caller says what the names are).
const AbilityInfo* findSampleAbility(const AbilityManager& catalogue, const std::string& name);
/// The in-game names of the abilities the knight can use, in catalogue order.
std::vector<std::string> sampleAbilityNames(const AbilityManager& catalogue);

class AbilitySample {
 public:
  /// Builds the sample in `world` after the "Test Field" scene loaded; `ability` names what the
  /// knight fires (logged and nothing fired when the catalogue does not know it).
  AbilitySample(engine::World& world, const std::string& ability, bool amongMonsters = false);
  ~AbilitySample() = default;
  AbilitySample(const AbilitySample&) = delete;
  AbilitySample& operator=(const AbilitySample&) = delete;

  /// False when the catalogue does not know the ability: nothing is fired.
  bool fires() const { return fires_; }
  PlayerCharacter* knight() const;
  std::vector<Character*> foes() const;
  std::vector<Character*> villagers() const;

 private:
  engine::Handle<engine::Component> knight_;
  std::vector<engine::Handle<engine::Component>> foes_, villagers_;
  bool fires_ = false;
};

}  // namespace hw::demo
