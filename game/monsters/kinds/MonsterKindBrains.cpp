/*
 * Connects each monster kind's tables to the matrix brain. OnMatrixBrain_Init looks up the owner's
 * rule table, resolves each class name in the ability catalogue and passes the result to the base
 * brain, whose hooks then come back here for level bonuses, spawn point, voice clip and animation
 * id. The kind classes mostly override pivotAndSound, which GetAbilPivot_and_CharacterSound
 * unpacks for the base. Two go further: the spear orc can refuse to start its brain in the
 * tutorial, and the enchanter locks its own movement while a SpectralBond lasts.
 */
#include "game/monsters/kinds/MonsterKindBrains.h"

#include <algorithm>

#include "engine/animation/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/clip_refs.h"
#include "engine/content/data_assets.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "game/combat/Character.h"
#include "game/combat/abilities/AbilityManager.h"
#include "game/combat/abilities/CharacterAbility.h"
#include "game/monsters/kinds/MonsterKinds.h"
#include "game/presentation/anim/RandomAudioScriptableObj.h"

namespace hw {

namespace {

// Compares the registered type name, such as "Haunt", not the in-game name. An entry without a
// class matches nothing.
bool isClass(const AbilityInfo& info, std::string_view name) {
  AbilityClass c = info.abilType();
  return c && c->name == name;
}

}  // namespace

// Base -------------------------------------------------------------------------------------------------

void MonsterKindBrain::describeFields(engine::FieldVisitor& v) { AbilBrain_MatrixBased::describeFields(v); }

void MonsterKindBrain::OnMatrixBrain_Init() {
  // The toad answers false here, so its pointer stays null and OnWillDie_soon has to test it.
  if (makesUrgentExitParam()) {
    _abilsUrgentExit_ANIM = std::make_unique<SelfResetting_AnimParam>(engine::animation::ParamKey("abils urgent exit"), _animator());
    _abilsUrgentExit_ANIM->ToggleBool(false, false);
  }
  Character* owner = OWNER();
  // Without an owner the level 1 table is used. An owner whose level is below 1 gets the empty
  // table, and so no rules. Only the table's address is kept, which works because the tables are
  // static.
  _rules = &kindRuleTable(kind(), owner ? owner->Level_1based() : 1, isTutorialOwner());
  const AbilityManager* catalogue = AbilityManager::instance();
  // Reserves for the full table, though rules without a catalogue row are skipped below.
  reserveRules(_rules->size());
  for (const KindRule& r : *_rules) {
    // Without a catalogue every lookup counts as missing, so each rule is logged and the brain
    // ends up with none.
    const AbilityInfo* info = catalogue ? catalogue->getAbilInfo_from_className(r.abilityClass) : nullptr;
    if (info)
      setRule(info, r.rules);
    else
      engine::log::error(std::string(kindName(kind())) + " brain: no catalogue row for \"" +
                         std::string(r.abilityClass) + "\"; the rule is left out");
  }
}

// Reads the rules that were really set, so an ability the catalogue lacked at initialisation does
// not appear; abilitiesCarried goes to the static tables instead.
void MonsterKindBrain::tell_which_abilities_i_can_use(std::vector<const AbilityInfo*>& out) {
  out.clear();
  for (const RuleEntry& e : abil_toChooseRule()) out.push_back(e.info);
}

// The class name is the key into the bonus table. Without an owner there is no level to go by, and
// the parameters stay as they came.
void MonsterKindBrain::internal_fill_ExtraParams_forAbility(AbilityParamTable& paramToValue, AbilityClass abilityType) {
  Character* owner = OWNER();
  if (!owner || !abilityType) return;
  addKindLevelBonuses(kind(), abilityType->name, owner->Level_1based(), paramToValue);
}

// Works before OnMatrixBrain_Init has run, since it reads the static tables and not the rules set
// on the brain. The lambda skips entries already listed, because the level 1 and level 2 tables
// overlap: a beetle of unknown level yields PeskyNip and DozingPollen from the first pass and only
// HardenedCarapace from the second.
void MonsterKindBrain::abilitiesCarried(std::vector<const AbilityInfo*>& out) {
  out.clear();
  const AbilityManager* catalogue = AbilityManager::instance();
  if (!catalogue) return;
  auto add = [&](const std::vector<KindRule>& rules) {
    for (const KindRule& r : rules)
      if (const AbilityInfo* info = catalogue->getAbilInfo_from_className(r.abilityClass);
          info && std::find(out.begin(), out.end(), info) == out.end())
        out.push_back(info);
  };
  // A deployed monster has its level; a tree held inactive (made ready before its level is chosen)
  // may become any level. The level tables differ only from level 2 on, each adding rules.
  if (const Character* owner = OWNER(); owner && owner->Level_1based() >= 1 && gameObject().activeInHierarchy()) {
    // With the level settled, the tutorial flag counts too: a tutorial orc carries LuckyJab alone.
    add(kindRuleTable(kind(), owner->Level_1based(), isTutorialOwner()));
    return;
  }
  // The tutorial flag only removes rules, so passing false covers both cases. The order can differ
  // from the rule order: for the spear orc DetainingPoke comes last here, after Autosuggestion.
  for (const int32_t level : {1, 2}) add(kindRuleTable(kind(), level, false));
}

KindPivotAndSound MonsterKindBrain::pivotAndSound(const AbilityInfo& /*abil_info*/) { return {}; }

void MonsterKindBrain::GetAbilPivot_and_CharacterSound(const AbilityInfo& abil_info, engine::GameObject*& pivot,
                                                       engine::audio::AudioClipPtr& soundToPlay, float& soundDelay) {
  // Called once, because most overrides draw a random clip and a second call could return another
  // one. All three outputs are overwritten, also when the answer is empty.
  KindPivotAndSound out = pivotAndSound(abil_info);
  pivot = out.pivot;
  soundToPlay = std::move(out.soundToPlay);
  soundDelay = out.soundDelay;
}

// Writes 0 when there is no class or the kind has no id for it, so the id of an earlier ability
// does not stay in the animator.
void MonsterKindBrain::Launch_UseAbility_Anim(AbilityClass abilityType) {
  engine::animation::Animator* anim = _animator();
  if (!anim) return;
  _abilAnimId.setInteger(*anim, engine::animation::ParamKey("Abil Anim_id int"), abilityType ? kindAnimId(kind(), abilityType->name) : 0);
}

// Needs both the kind's consent and the parameter itself, which is missing if the brain was never
// initialised.
void MonsterKindBrain::OnWillDie_soon() {
  if (raisesUrgentExit_onWillDie() && _abilsUrgentExit_ANIM) _abilsUrgentExit_ANIM->ToggleBool(true, true);
  AbilBrain_MatrixBased::OnWillDie_soon();  // stops every sequence of the brain first
}

// An empty reference, an asset that does not resolve and an asset of another type all end as null,
// which means no voice line.
engine::audio::AudioClipPtr MonsterKindBrain::randomClip(const engine::AssetRef<engine::DataAsset>& set) {
  if (set.empty()) return nullptr;
  auto* s = engine::DataAssets::resolveAs<RandomAudioScriptableObj>(set);
  return s ? s->GetRandomClip() : nullptr;
}

// Null when there is no owner or the owner has no transform for that part; the ability then spawns
// at the owner's own object.
engine::GameObject* MonsterKindBrain::bodyPoint(CharacterBodypart part) const {
  Character* owner = OWNER();
  engine::Transform* t = owner ? owner->interpret_pivot(part) : nullptr;
  return t ? &t->gameObject() : nullptr;
}

// Kinds ------------------------------------------------------------------------------------------------

void DeliriousSkeleton_AbilBrain::describeFields(engine::FieldVisitor& v) {
  // Each override calls its parent first, so the fields of the whole chain are described and not
  // just this class's own.
  MonsterKindBrain::describeFields(v);
  engine::field(v, "_sounds_Gash", _sounds_Gash);
  engine::field(v, "_sounds_RecklessCut", _sounds_RecklessCut);
}

KindPivotAndSound DeliriousSkeleton_AbilBrain::pivotAndSound(const AbilityInfo& info) {
  KindPivotAndSound out;
  // Matches the in-game name, which has a space in "Reckless Cut", unlike the class name
  // "RecklessCut" in the tables. The outer test lets only these two names in, so the choice of
  // clip set below needs one comparison.
  if (info.inGameName == "Gash" || info.inGameName == "Reckless Cut") {
    out.pivot = bodyPoint(CharacterBodypart::rightPalmGrip_Transf);
    out.soundToPlay = randomClip(info.inGameName == "Gash" ? _sounds_Gash : _sounds_RecklessCut);
  }
  return out;
}

void SpearmanOrcIntruder_AbilBrain::describeFields(engine::FieldVisitor& v) {
  MonsterKindBrain::describeFields(v);
  engine::field(v, "_sounds_LuckyJab", _sounds_LuckyJab);
  engine::field(v, "_sounds_detainingPoke", _sounds_detainingPoke);
  engine::field(v, "_sounds_Autosugesstion", _sounds_Autosugesstion);
}

KindPivotAndSound SpearmanOrcIntruder_AbilBrain::pivotAndSound(const AbilityInfo& info) {
  KindPivotAndSound out;
  // Set before the names are compared, so an ability with an unlisted name still spawns at the
  // right hand, only without a voice line.
  out.pivot = bodyPoint(CharacterBodypart::rightPalmGrip_Transf);
  // These strings must equal the catalogue's in-game names letter for letter. The third is spelled
  // "Autosugesstion", while the class in the tables is "Autosuggestion"; exchanging one for the
  // other would lose the clip.
  if (info.inGameName == "Lucky Jab")
    out.soundToPlay = randomClip(_sounds_LuckyJab);
  else if (info.inGameName == "Detaining Poke")
    out.soundToPlay = randomClip(_sounds_detainingPoke);
  else if (info.inGameName == "Autosugesstion")
    out.soundToPlay = randomClip(_sounds_Autosugesstion);
  return out;
}

// The cast gives null for a missing owner or one of another class, and both count as not in the
// tutorial.
bool SpearmanOrcIntruder_AbilBrain::isTutorialOwner() const {
  auto* orc = dynamic_cast<SpearmanOrcIntruder*>(OWNER());
  return orc && orc->isForBasicTutorial;
}

// Refuses only when both flags are set. A tutorial orc that is not marked idle still fights, with
// LuckyJab as its one rule.
bool SpearmanOrcIntruder_AbilBrain::mayStartUsingBrain() const {
  auto* orc = dynamic_cast<SpearmanOrcIntruder*>(OWNER());
  return !(orc && orc->isForBasicTutorial && orc->isForBasicTutorial_idle);
}

// The base opening is started as a routine of its own and not awaited, so this sequence ends at
// once in both cases.
engine::Sequence SpearmanOrcIntruder_AbilBrain::OnStartUsingBrain() {
  if (!mayStartUsingBrain()) co_return;
  startRoutine(AbilBrain_MatrixBased::OnStartUsingBrain());
}

void ArcherOrcIntruder_AbilBrain::describeFields(engine::FieldVisitor& v) {
  MonsterKindBrain::describeFields(v);
  engine::field(v, "_sounds_AimedShot", _sounds_AimedShot);
  engine::field(v, "_sounds_PiercingShot", _sounds_PiercingShot);
  engine::field(v, "_sounds_RecklessBarrage", _sounds_RecklessBarrage);
  engine::field(v, "_sounds_BowmanDexterity", _sounds_BowmanDexterity);
}

KindPivotAndSound ArcherOrcIntruder_AbilBrain::pivotAndSound(const AbilityInfo& info) {
  KindPivotAndSound out;
  if (isClass(info, "AimedShot") || isClass(info, "PiercingShot") || isClass(info, "RecklessBarrage")) {
    out.pivot = bodyPoint(CharacterBodypart::leftPalmGrip_Transf);
    // The last branch needs no test: the outer condition leaves only RecklessBarrage.
    out.soundToPlay = randomClip(isClass(info, "AimedShot")      ? _sounds_AimedShot
                                 : isClass(info, "PiercingShot") ? _sounds_PiercingShot
                                                                 : _sounds_RecklessBarrage);
  } else if (isClass(info, "BowmanDexterity")) {
    out.pivot = bodyPoint(CharacterBodypart::chestBone_Transf);
    out.soundToPlay = randomClip(_sounds_BowmanDexterity);
  } else {
    // Any other class spawns at the right hand, without a voice line.
    out.pivot = bodyPoint(CharacterBodypart::rightPalmGrip_Transf);
  }
  return out;
}

void SurlyEnchanter_AbilBrain::describeFields(engine::FieldVisitor& v) {
  MonsterKindBrain::describeFields(v);
  engine::field(v, "_sounds_SpectralBond", _sounds_SpectralBond);
  engine::field(v, "_sounds_Haunt", _sounds_Haunt);
  engine::field(v, "_sounds_SoulSteal", _sounds_SoulSteal);
}

KindPivotAndSound SurlyEnchanter_AbilBrain::pivotAndSound(const AbilityInfo& info) {
  KindPivotAndSound out;
  // Other classes keep the null pivot and spawn at the owner's own object.
  if (isClass(info, "Haunt") || isClass(info, "SoulSteal") || isClass(info, "SpectralBond"))
    out.pivot = bodyPoint(CharacterBodypart::rightPalmGrip_Transf);
  return out;
}

void SurlyEnchanter_AbilBrain::OnInstantiated_Abil() {
  CharacterAbility* spawned = abil_recentInstance();
  // Compares the exact type, so a class derived from SpectralBond would not lock movement.
  if (!spawned || spawned->_type() != engine::TypeRegistry::instance().findByName("SpectralBond")) return;
  const float duration = CharacterAbility::getParameter_value(*spawned, "_duration");
  // The old sequence must be stopped before the new one starts, or its release would free the lock
  // early. With bonds of 3 seconds spawned at 0 and at 2, the lock then lasts until 5 and not just
  // until 3.
  if (_lockMovement_crtn) stopSequence(_lockMovement_crtn);
  _lockMovement_crtn = startSequence(lockMovement_forSeconds(this, duration));
}

bool SurlyEnchanter_AbilBrain::isMovementLocked() const {
  I_WanderChaseFlee* l = loco();
  // True only for a lock held by this brain; one held by another owner does not count.
  return l && l->ignoreMoveCommands_lock().isLockedBy(this);
}

// Static with an explicit self, so the brain must outlive the sequence: self is used again after
// the wait. Stopping the sequence during the wait skips the release, which OnInstantiated_Abil
// relies on when it replaces one lock with the next.
engine::Sequence SurlyEnchanter_AbilBrain::lockMovement_forSeconds(SurlyEnchanter_AbilBrain* self, float duration) {
  if (I_WanderChaseFlee* l = self->loco()) l->ignoreMoveCommands_lock().Lock(self);
  co_await engine::WaitSeconds{duration};
  // The controller is looked up again, since it may have gone during the wait.
  if (I_WanderChaseFlee* l = self->loco()) l->ignoreMoveCommands_lock().quit_the_lock(self);
  // Clears the handle so that the next bond does not try to stop a sequence that has already
  // ended.
  self->_lockMovement_crtn = {};
}

void EmbiterredStump_AbilBrain::describeFields(engine::FieldVisitor& v) {
  MonsterKindBrain::describeFields(v);
  engine::field(v, "_usualAttack_rndSound", _usualAttack_rndSound);
}

// The same body point and clip set serve all of the stump's abilities, so the entry is not looked
// at.
KindPivotAndSound EmbiterredStump_AbilBrain::pivotAndSound(const AbilityInfo& /*info*/) {
  KindPivotAndSound out;
  out.pivot = bodyPoint(CharacterBodypart::chestBone_Transf);
  out.soundToPlay = randomClip(_usualAttack_rndSound);
  return out;
}

void FungalBeetle_AbilBrain::describeFields(engine::FieldVisitor& v) {
  MonsterKindBrain::describeFields(v);
  engine::field(v, "_usualAttack_sound", _usualAttack_sound);
  engine::field(v, "_DozingPollen_Attack_sound", _DozingPollen_Attack_sound);
  engine::field(v, "_tailTip", _tailTip);
}

KindPivotAndSound FungalBeetle_AbilBrain::pivotAndSound(const AbilityInfo& info) {
  KindPivotAndSound out;
  if (isClass(info, "HardenedCarapace")) {
    // The tail tip is a described field of this brain, not a body part of the character. If the
    // handle is empty the pivot is null and the ability spawns at the owner's own object.
    out.pivot = _tailTip.get();
    out.soundToPlay = randomClip(_usualAttack_sound);
  } else if (isClass(info, "DozingPollen")) {
    out.pivot = bodyPoint(CharacterBodypart::chestBone_Transf);
    out.soundToPlay = randomClip(_DozingPollen_Attack_sound);
  } else {
    // PeskyNip lands here, as does any class not named above.
    out.pivot = bodyPoint(CharacterBodypart::chestBone_Transf);
    out.soundToPlay = randomClip(_usualAttack_sound);
  }
  return out;
}

void ToadMonster_AbilBrain::describeFields(engine::FieldVisitor& v) {
  MonsterKindBrain::describeFields(v);
  engine::field(v, "_sounds_LashOut", _sounds_LashOut);
  engine::field(v, "_sounds_DeterringGrowl", _sounds_DeterringGrowl);
}

KindPivotAndSound ToadMonster_AbilBrain::pivotAndSound(const AbilityInfo& info) {
  KindPivotAndSound out;
  const bool lash = isClass(info, "LashOut");
  if (!lash && !isClass(info, "DeterringGrowl")) return out;
  // If the owner is not a toad the pivot stays null, but a clip is still chosen below.
  auto* toad = dynamic_cast<ToadMonster_Char*>(OWNER());
  engine::Transform* mouth = toad ? toad->mouth_transform() : nullptr;
  out.pivot = mouth ? &mouth->gameObject() : nullptr;
  const auto& clips = lash ? _sounds_LashOut : _sounds_DeterringGrowl;
  // An empty list must be kept out of the draw, since there is no valid index into it.
  if (!clips.empty()) {
    // Relies on range leaving out its upper bound: with 3 clips the index must be 0, 1 or 2.
    const auto& pick = clips[static_cast<size_t>(engine::Random::shared().range(0, static_cast<int>(clips.size())))];
    // An empty slot in the list means silence for this use; no second draw is made.
    if (!pick.empty()) out.soundToPlay = pick.get();  // kept in the reference (handed on by the spawn's plan)
  }
  return out;
}

// The base goes in first, then the seven kinds that name it as their parent. The strings are the
// names by which the registry finds a type, as OnInstantiated_Abil does for SpectralBond, so
// renaming one affects every lookup that uses it.
void registerMonsterKindBrains() {
  auto& r = engine::TypeRegistry::instance();
  r.add<MonsterKindBrain, AbilBrain_MatrixBased>("MonsterKindBrain");
  r.add<DeliriousSkeleton_AbilBrain, MonsterKindBrain>("DeliriousSkeleton_AbilBrain");
  r.add<SpearmanOrcIntruder_AbilBrain, MonsterKindBrain>("SpearmanOrcIntruder_AbilBrain");
  r.add<ArcherOrcIntruder_AbilBrain, MonsterKindBrain>("ArcherOrcIntruder_AbilBrain");
  r.add<SurlyEnchanter_AbilBrain, MonsterKindBrain>("SurlyEnchanter_AbilBrain");
  r.add<EmbiterredStump_AbilBrain, MonsterKindBrain>("EmbiterredStump_AbilBrain");
  r.add<FungalBeetle_AbilBrain, MonsterKindBrain>("FungalBeetle_AbilBrain");
  r.add<ToadMonster_AbilBrain, MonsterKindBrain>("ToadMonster_AbilBrain");
}

}  // namespace hw
