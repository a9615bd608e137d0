/*
 * Enters the monster ability classes, and a few helper components they use, in the engine's type
 * registry. Each entry ties a class to its base class and to a name string. The monster kinds are
 * registered first, and a check on one ability then keeps the rest of the list from being entered
 * twice. The list is plain data in the form of calls: a new ability needs its header included
 * above and one line below that check.
 */
#include "game/monsters/abilities/register_monster_abilities.h"

#include "engine/core/type_registry.h"
#include "game/monsters/abilities/ArcherArrows.h"
#include "game/monsters/abilities/BeetleAbilities.h"
#include "game/monsters/abilities/BitesAndClaws.h"
#include "game/monsters/abilities/BranchScratch.h"
#include "game/monsters/abilities/Breaths.h"
#include "game/monsters/abilities/DespairAbilities.h"
#include "game/monsters/abilities/EnchanterAbilities.h"
#include "game/monsters/abilities/FrostSweeps.h"
#include "game/monsters/abilities/InertAbilities.h"
#include "game/monsters/abilities/SelfBuffs.h"
#include "game/monsters/abilities/OilAndFire.h"
#include "game/monsters/abilities/SkeletonAbilities.h"
#include "game/monsters/abilities/SpearOrcAbilities.h"
#include "game/monsters/abilities/StrikesAround.h"
#include "game/monsters/abilities/SupportAndDrains.h"
#include "game/monsters/abilities/ThornKernelToss.h"
#include "game/monsters/abilities/ToadAbilities.h"
#include "game/monsters/kinds/register_monster_kinds.h"

namespace hw {

// May be called more than once: the first call fills the registry and later ones leave the ability
// entries as they are.
void registerMonsterAbilityTypes() {
  // Stands before the check below and therefore runs on every call, so the kinds' registration has
  // to bear being repeated.
  registerMonsterKindTypes();
  auto& r = engine::TypeRegistry::instance();
  // Gash stands for the whole list. It is the first entry added, so finding it means that an
  // earlier call has been here. Registering Gash from anywhere else beforehand would make this
  // function skip all the other abilities.
  if (r.find<Gash>()) return;
  // The second type is the base class the entry is filed under, and the string is written out by
  // hand, so renaming a class does not change its registered name.
  r.add<Gash, CharacterAbility>("Gash");
  r.add<RecklessCut, CharacterAbility>("RecklessCut");
  r.add<LuckyJab, CharacterAbility>("LuckyJab");
  r.add<DetainingPoke, CharacterAbility>("DetainingPoke");
  r.add<Autosuggestion, CharacterAbility>("Autosuggestion");
  r.add<LashOut, CharacterAbility>("LashOut");
  r.add<DeterringGrowl, CharacterAbility>("DeterringGrowl");
  r.add<BranchScratch, CharacterAbility>("BranchScratch");
  r.add<Haunt, CharacterAbility>("Haunt");
  // Not an ability: this helper is entered as a plain component, as is RecklessBarrage_projectile
  // below.
  r.add<Haunt_vfx, engine::Component>("Haunt_vfx");
  r.add<SpectralBond, CharacterAbility>("SpectralBond");
  // Filed under a base of its own, neither the ability class nor the plain component.
  r.add<SpectralBond_VFX, UpdateInEditMode_Optimized>("SpectralBond_VFX");
  r.add<SoulSteal, CharacterAbility>("SoulSteal");
  r.add<PeskyNip, CharacterAbility>("PeskyNip");
  r.add<DozingPollen, CharacterAbility>("DozingPollen");
  r.add<HardenedCarapace, CharacterAbility>("HardenedCarapace");
  r.add<AimedShot, CharacterAbility>("AimedShot");
  r.add<RecklessBarrage, CharacterAbility>("RecklessBarrage");
  r.add<RecklessBarrage_projectile, engine::Component>("RecklessBarrage_projectile");
  r.add<ThornKernelToss, CharacterAbility>("ThornKernelToss");
  // The kernel is an ability in its own right, entered under the projectile class it derives from.
  // ThornKernelToss looks for this component in each prefab instance and destroys the instance
  // when it is absent, so a kernel prefab that could not carry it would throw nothing.
  r.add<ThornKernelToss_Kernel, StandardProjectile_Abil>("ThornKernelToss_Kernel");
  // Classes without behaviour of their own (two of them status marks).
  r.add<Addiction, CharacterAbility>("Addiction");
  r.add<AstralSpike, CharacterAbility>("AstralSpike");
  r.add<BowmanDexterity, CharacterAbility>("BowmanDexterity");
  r.add<CallToFinishOff, CharacterAbility>("CallToFinishOff");
  r.add<CorpseThrow, CharacterAbility>("CorpseThrow");
  r.add<CrematingTouch, CharacterAbility>("CrematingTouch");
  r.add<DarkEmpowerment, CharacterAbility>("DarkEmpowerment");
  r.add<DelayedFlash, CharacterAbility>("DelayedFlash");
  r.add<DementedRise, CharacterAbility>("DementedRise");
  r.add<Disarm, CharacterAbility>("Disarm");
  r.add<Dissemination, CharacterAbility>("Dissemination");
  r.add<DistractingBlow, CharacterAbility>("DistractingBlow");
  r.add<DoomBell, CharacterAbility>("DoomBell");
  r.add<DoomRoar, CharacterAbility>("DoomRoar");
  r.add<FourDimensionalStrike, CharacterAbility>("FourDimensionalStrike");
  r.add<FrostBite, CharacterAbility>("FrostBite");
  r.add<HauntingMemories, CharacterAbility>("HauntingMemories");
  r.add<Immunity, CharacterAbility>("Immunity");
  r.add<KarmicRecoil, CharacterAbility>("KarmicRecoil");
  r.add<KarmicWard, CharacterAbility>("KarmicWard");
  r.add<Levitate, CharacterAbility>("Levitate");
  r.add<Mangle, CharacterAbility>("Mangle");
  r.add<Menace, CharacterAbility>("Menace");
  r.add<MercilessVerdict, CharacterAbility>("MercilessVerdict");
  r.add<MortalCut, CharacterAbility>("MortalCut");
  r.add<NecroticRevival, CharacterAbility>("NecroticRevival");
  r.add<OilSoak, CharacterAbility>("OilSoak");
  r.add<OilyTouch, CharacterAbility>("OilyTouch");
  r.add<PainfulAssault, CharacterAbility>("PainfulAssault");
  r.add<PiercingShot, CharacterAbility>("PiercingShot");
  r.add<PrecariousAnomaly, CharacterAbility>("PrecariousAnomaly");
  r.add<RaiseDead, CharacterAbility>("RaiseDead");
  r.add<RipArmor, CharacterAbility>("RipArmor");
  r.add<RoarOfRebuke, CharacterAbility>("RoarOfRebuke");
  r.add<RollAndSlam, CharacterAbility>("RollAndSlam");
  r.add<Sacrifice, CharacterAbility>("Sacrifice");
  r.add<SilenceSeverity, CharacterAbility>("SilenceSeverity");
  r.add<SoulBurden, CharacterAbility>("SoulBurden");
  r.add<TerrifyingRoar, CharacterAbility>("TerrifyingRoar");
  r.add<TurnToStone, CharacterAbility>("TurnToStone");
  r.add<UnderworldSolute, CharacterAbility>("UnderworldSolute");
  r.add<UnexpectedBarking, CharacterAbility>("UnexpectedBarking");
  r.add<UnimaginableDespair, CharacterAbility>("UnimaginableDespair");
  r.add<UnspokenDebt, CharacterAbility>("UnspokenDebt");
  r.add<UnstableCurse, CharacterAbility>("UnstableCurse");
  r.add<WhispersOfDoubt, CharacterAbility>("WhispersOfDoubt");
  r.add<WoundedVillagerBleed, CharacterAbility>("WoundedVillagerBleed");
  r.add<DespairZone, CharacterAbility>("DespairZone");
  r.add<DespairAura, CharacterAbility>("DespairAura");
  r.add<Avalanche, CharacterAbility>("Avalanche");
  r.add<ImpalingShards, CharacterAbility>("ImpalingShards");
  r.add<Shatter, CharacterAbility>("Shatter");
  r.add<Bite, CharacterAbility>("Bite");
  r.add<InfectedBite, CharacterAbility>("InfectedBite");
  r.add<ClawPunch, CharacterAbility>("ClawPunch");
  r.add<TrainingBite, CharacterAbility>("TrainingBite");
  r.add<Frenzy, CharacterAbility>("Frenzy");
  r.add<AngryStomp, CharacterAbility>("AngryStomp");
  r.add<HeadButt, CharacterAbility>("HeadButt");
  r.add<InsecureSlap, CharacterAbility>("InsecureSlap");
  r.add<AutoImmune, CharacterAbility>("AutoImmune");
  // The registered spelling is the one that counts, here and for Histeria below: a lookup by name
  // has to use exactly these letters.
  r.add<Fress, CharacterAbility>("Fress");
  r.add<Histeria, CharacterAbility>("Histeria");
  // From here on come the support and drain abilities, which have behaviour of their own, unlike
  // the group introduced further up.
  r.add<CorruptFeeding, CharacterAbility>("CorruptFeeding");
  r.add<HorrorWardship, CharacterAbility>("HorrorWardship");
  r.add<Leech, CharacterAbility>("Leech");
  r.add<DryingTorpor, CharacterAbility>("DryingTorpor");
  r.add<MagicBog, CharacterAbility>("MagicBog");
  r.add<Incinerate, CharacterAbility>("Incinerate");
  // The shared base of the two jet breaths is entered ahead of them, so that it is already known
  // when they name it as their base. Keep it above them when reordering.
  r.add<BreathJet_Abil, CharacterAbility>("BreathJet_Abil");
  r.add<LavaBreath, BreathJet_Abil>("LavaBreath");
  r.add<DoomBreath, BreathJet_Abil>("DoomBreath");
  // In spite of its name this breath does not build on BreathJet_Abil; it is filed directly under
  // CharacterAbility.
  r.add<StinkyBreath, CharacterAbility>("StinkyBreath");
}

}  // namespace hw
