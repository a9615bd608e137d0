/*
 * Glues itself to the enemies found around the knight, then hands each one the same fixed change
 * when it is served and records its id for the end condition.
 */
#include "game/player/abilities/AnnihilateAllEvil.h"

#include "engine/core/world.h"
#include "game/combat/Character.h"
#include "game/foundation/QuickLayerMask.h"
#include "game/player/abilities/PlayerAbil_Tools.h"

namespace hw {

void AnnihilateAllEvil::OnAbility_Ready() {
  // Set before the early return, so an ability without a knight still ends after 10 s.
  AutoKillAfter(kSafetyMaxAge);
  Character* knight = _owner();
  if (!knight) return;
  const auto found = CheckCharsBySphere_thenGlueAbil(*this, player_abils::chestPos(*knight), kRadius,
                                                     QuickLayerMask::get().enemyOfplayer, 99999.0f, 1, true);
  std::vector<engine::Handle<Character>> targets(found.begin(), found.end());
  AutoKill_ifTrashcanned_allThese(std::move(targets), 0.5f);
}

std::optional<HealthChange_AbilOutput> AnnihilateAllEvil::GiveStatChanges(const std::vector<CharacterAbility*>&) {
  Character* target = cdata().currTargChar.get();
  if (!target) return std::nullopt;
  trashcan().insert(target->id());
  // The constant skips health_StatChange_usualAdjust, which keeps coefficients out of it.
  return HealthChange_AbilOutput(kChange, false);
}

void AnnihilateAllEvil::OnSceneRestart() {
  stopAllSequences();
  KillAbility(0, true);
}

}  // namespace hw
