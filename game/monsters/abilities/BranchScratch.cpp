/*
 * Glues one tick to the target chosen at birth and decides on that tick, not at birth, whether the
 * scratch lands.
 */
#include "game/monsters/abilities/BranchScratch.h"

#include <glm/geometric.hpp>

#include "engine/core/transform.h"
#include "game/combat/Character.h"
#include "game/monsters/abilities/MonsterAbilFx.h"

namespace hw {

void BranchScratch::OnAbility_Ready() {
  std::vector<engine::Handle<Character>> listed;
  if (Character* t = cdata()._targetAtBirthTime.get()) {
    // The 1e9 s interval puts a second tick out of reach.
    t->GlueAbility(*this, 1e9f, 99999999);
    listed.emplace_back(t);
  }
  _dmg = getParameter_value(*this, "_dealtDmg");
  _abilRange = getParameter_value(*this, "_abilRange");
  // Nobody is ever put in the trashcan: only a dying or gone target releases the ability early.
  AutoKill_ifTrashcanned_allThese(std::move(listed), 2.5f);
  // This limit ends the ability even if the target stays alive and well.
  AutoKillAfter(5.0f);
}

std::optional<HealthChange_AbilOutput> BranchScratch::GiveStatChanges(const std::vector<CharacterAbility*>& /*others*/) {
  Character* victim = cdata().currTargChar.get();
  // A target exactly at _abilRange is still hit.
  if (!victim || glm::distance(mfx::pivotPos(*this), victim->transform().position()) > _abilRange)
    return std::nullopt;
  // The positive parameter becomes a loss, which the adjustment then changes in place.
  float h = -_dmg;
  sct().health_StatChange_usualAdjust(h);
  return HealthChange_AbilOutput(h, true);
}

void BranchScratch::OnSceneRestart() {
  stopAllSequences();
  KillAbility(0, true);
}

}  // namespace hw
