// Abil_std_InstantiationArgs (what a brain passes to spawn an ability) and AbilityCustomData (the
// instance data every part of the framework reads). References are checked handles; the owner's
// combat data is shared, so an ability may read it after the owner is gone.
#pragma once

#include <limits>
#include <memory>

#include <glm/vec3.hpp>

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "game/combat/AbilityGist.h"
#include "game/combat/Character.h"
#include "game/combat/CharacterCombatData.h"

namespace hw {

class Character;
class AbilityInfo;

struct Abil_std_InstantiationArgs {
  Abil_std_InstantiationArgs(Character* OWNER_character, const AbilityInfo* ability_info,
                             engine::GameObject* pivot_transform, Character* targetAtBirthTime);

  engine::Handle<Character> _OWNER_character;
  const AbilityInfo* _ability_info = nullptr;  ///< a catalogue entry (lives as long as the catalogue)
  engine::Handle<engine::GameObject> _pivot_transform;
  engine::Handle<Character> _targetAtBirthTime;
  float _abilitySpecialDelay = 0.0f;
  glm::vec3 _ability_aimedSpot{0.0f};
};

struct AbilityCustomData {
  float _abilInstantiatedTime = std::numeric_limits<float>::quiet_NaN();
  float _abilitySpecialDelay = 0.0f;
  float _interruptTimePenalty = 0.0f;
  engine::Handle<Character> _OWNER_character;
  /// The owner's combat data, taken with the owner (kept when the owner is destroyed).
  std::shared_ptr<CharacterCombatData> _ownerData;
  engine::Handle<engine::Component> _OWNER_brain;
  engine::Handle<engine::GameObject> _ability_pivot;
  int32_t num_of_altered_abilities = 0;
  engine::Handle<Character> currTargChar;
  engine::Handle<Character> _targetAtBirthTime;
  glm::vec3 _aimedSpot{0.0f};
  AbilityGist _gist = AbilityGist::Physical;

  /// A new record with the same values (references shared).
  AbilityCustomData shalow_copy() const { return *this; }
};

}  // namespace hw
