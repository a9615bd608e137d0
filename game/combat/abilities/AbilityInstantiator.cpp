/*
 * Spawns abilities from catalogue entries and prepares spare instances before play. A spawn checks
 * the entry and its template, instantiates the template at the pivot, lets three static steps fill
 * the instance's custom data, then runs its two start hooks. The filling must come first, because
 * the hooks are the instance's first chance to act on its owner, target and pivot. For
 * preparation, addCarried totals the counts brain by brain and prepareInstances consumes the
 * finished list.
 */
#include "game/combat/abilities/AbilityInstantiator.h"

#include <algorithm>

#include "engine/content/build_plan.h"
#include "engine/content/object_tree.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/combat/Character.h"
#include "game/combat/abilities/AbilityBrain.h"
#include "game/combat/abilities/AbilityInfo.h"

namespace hw {

// The aimed spot and the special delay are not arguments here; a caller that needs them sets those
// fields before spawning, when they are copied into the instance.
Abil_std_InstantiationArgs::Abil_std_InstantiationArgs(Character* OWNER_character, const AbilityInfo* ability_info,
                                                       engine::GameObject* pivot_transform,
                                                       Character* targetAtBirthTime)
    : _OWNER_character(OWNER_character),
      _ability_info(ability_info),
      _pivot_transform(pivot_transform),
      _targetAtBirthTime(targetAtBirthTime) {}

// Entries are matched by address, so brains that carry the same entry share one pair: 3 users of
// one brain and 2 of another give a count of 5.
void AbilityInstantiator::addCarried(AbilityBrain& brain, size_t users, InstanceCounts& counts) {
  if (users == 0) return;
  std::vector<const AbilityInfo*> carried;
  brain.abilitiesCarried(carried);
  for (const AbilityInfo* info : carried) {
    auto it = std::find_if(counts.begin(), counts.end(), [info](const auto& c) { return c.first == info; });
    if (it != counts.end())
      it->second += users;
    else
      counts.emplace_back(info, users);
  }
}

void AbilityInstantiator::prepareInstances(engine::World& scratch, const InstanceCounts& counts) {
  for (const auto& [info, count] : counts) {
    if (!info || count == 0) continue;
    // A missing template is passed over without a log line here; the spawn itself reports it.
    const engine::content::Template* prefab = info->_abilityPrefab.get();
    if (const engine::content::BuildPlan* plan = prefab ? prefab->plan() : nullptr) plan->prepareBuilds(scratch, count);
  }
}

CharacterAbility* AbilityInstantiator::InstantiateAbil(const Abil_std_InstantiationArgs& stdArgs) {
  return Init_AbilUsing_and_InstantiateAbil(stdArgs);
}

CharacterAbility* AbilityInstantiator::Init_AbilUsing_and_InstantiateAbil(const Abil_std_InstantiationArgs& stdArgs) {
  const AbilityInfo* info = stdArgs._ability_info;
  if (!info) {
    engine::log::error("AbilityInstantiator: no catalogue entry given; nothing spawned");
    return nullptr;
  }
  const engine::content::Template* prefab = info->_abilityPrefab.get();
  if (!prefab) {
    engine::log::error("AbilityInstantiator: the ability \"" + info->inGameName + "\" has no template \"" +
                       std::string(info->_abilityPrefab.name) + "\"; nothing spawned");
    return nullptr;
  }
  glm::vec3 position(0.0f);
  glm::quat rotation(1, 0, 0, 0);
  // Without a pivot the ability appears at the world origin with the identity rotation (glm's
  // quaternion takes w first).
  if (engine::GameObject* pivot = stdArgs._pivot_transform.get()) {
    position = pivot->transform().position();
    rotation = pivot->transform().rotation();
  }
  engine::GameObject* go = prefab->instantiate(world(), position, rotation);
  CharacterAbility* ability = go ? go->getComponent<CharacterAbility>() : nullptr;
  if (!ability) {
    engine::log::error("AbilityInstantiator: the template \"" + std::string(prefab->name()) +
                       "\" has no CharacterAbility on its root; nothing spawned");
    // The object was built but cannot serve as an ability, and the caller gets no pointer to it,
    // so it must not stay in the world.
    if (go) world().destroy(go);
    return nullptr;
  }
  fillIn_OWNER_vars_forAbil_instance(*ability, stdArgs._OWNER_character.get());
  fillIn_target_vars_forAbil_instance(*ability, stdArgs);
  fillIn_info_vars_forAbil_instance(*ability, stdArgs);
  ability->Subscribe_AnimCallback_ifNeeded();
  ability->OnAbility_Ready();
  return ability;
}

// A null owner is accepted and clears all three owner fields together.
void AbilityInstantiator::fillIn_OWNER_vars_forAbil_instance(CharacterAbility& ability, Character* ownerChar) {
  AbilityCustomData& d = ability.cdata();
  d._OWNER_character = ownerChar;
  d._ownerData = ownerChar ? ownerChar->combat_data() : nullptr;
  d._OWNER_brain = ownerChar ? ownerChar->abilityBrain() : nullptr;
}

void AbilityInstantiator::fillIn_target_vars_forAbil_instance(CharacterAbility& ability,
                                                              const Abil_std_InstantiationArgs& stdArgs) {
  AbilityCustomData& d = ability.cdata();
  d._aimedSpot = stdArgs._ability_aimedSpot;
  d._targetAtBirthTime = stdArgs._targetAtBirthTime;
}

void AbilityInstantiator::fillIn_info_vars_forAbil_instance(CharacterAbility& ability,
                                                            const Abil_std_InstantiationArgs& stdArgs) {
  AbilityCustomData& d = ability.cdata();
  d._abilInstantiatedTime = static_cast<float>(ability.world().clock().time);
  d._ability_pivot = stdArgs._pivot_transform;
  d._abilitySpecialDelay = stdArgs._abilitySpecialDelay;
  // InstantiateAbil has already refused a null entry; the 0 covers direct callers of this public
  // step.
  d._interruptTimePenalty = stdArgs._ability_info ? stdArgs._ability_info->_interruptTimePenalty : 0.0f;
}

}  // namespace hw
