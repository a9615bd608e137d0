#include "game/monsters/abilities/register_monster_abilities.h"

#include "engine/core/type_registry.h"
#include "game/monsters/abilities/ArcherArrows.h"
#include "game/monsters/abilities/BeetleAbilities.h"
#include "game/monsters/abilities/BranchScratch.h"
#include "game/monsters/abilities/EnchanterAbilities.h"
#include "game/monsters/abilities/SkeletonAbilities.h"
#include "game/monsters/abilities/SpearOrcAbilities.h"
#include "game/monsters/abilities/ThornKernelToss.h"
#include "game/monsters/abilities/ToadAbilities.h"
#include "game/monsters/kinds/register_monster_kinds.h"

namespace hw {

void registerMonsterAbilityTypes() {
  registerMonsterKindTypes();
  auto& r = engine::TypeRegistry::instance();
  if (r.find<Gash>()) return;
  r.add<Gash, CharacterAbility>("Gash");
  r.add<RecklessCut, CharacterAbility>("RecklessCut");
  r.add<LuckyJab, CharacterAbility>("LuckyJab");
  r.add<DetainingPoke, CharacterAbility>("DetainingPoke");
  r.add<Autosuggestion, CharacterAbility>("Autosuggestion");
  r.add<LashOut, CharacterAbility>("LashOut");
  r.add<DeterringGrowl, CharacterAbility>("DeterringGrowl");
  r.add<BranchScratch, CharacterAbility>("BranchScratch");
  r.add<Haunt, CharacterAbility>("Haunt");
  r.add<Haunt_vfx, engine::Component>("Haunt_vfx");
  r.add<SpectralBond, CharacterAbility>("SpectralBond");
  r.add<SpectralBond_VFX, UpdateInEditMode_Optimized>("SpectralBond_VFX");
  r.add<SoulSteal, CharacterAbility>("SoulSteal");
  r.add<PeskyNip, CharacterAbility>("PeskyNip");
  r.add<DozingPollen, CharacterAbility>("DozingPollen");
  r.add<HardenedCarapace, CharacterAbility>("HardenedCarapace");
  r.add<AimedShot, CharacterAbility>("AimedShot");
  r.add<RecklessBarrage, CharacterAbility>("RecklessBarrage");
  r.add<RecklessBarrage_projectile, engine::Component>("RecklessBarrage_projectile");
  r.add<ThornKernelToss, CharacterAbility>("ThornKernelToss");
  r.add<ThornKernelToss_Kernel, StandardProjectile_Abil>("ThornKernelToss_Kernel");
}

}  // namespace hw
