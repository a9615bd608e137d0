// The seven kinds' brains. Each configures the monster's decision brain for its kind: the rule
// table (KindTables), where each ability is spawned and which voice line goes with it, the use
// animation id written to "Abil Anim_id int", and the level bonuses of its abilities.
//
// The brains derive from the matrix brain (AbilBrain_MatrixBased): its decision cycle chooses,
// approaches, charges and spawns by the rules each kind hands it in OnMatrixBrain_Init, and calls
// the kind's hooks (pivot and voice, use animation, the spawned-ability hook, the opening).
//
// Pivot and voice (GetAbilPivot_and_CharacterSound): the skeleton and the spear orc select by the
// catalogue entry's in-game name ("Gash", "Reckless Cut"; "Lucky Jab", "Detaining Poke",
// "Autosugesstion"), the other kinds by the entry's ability class. A voice line plays on the
// owner's voice source only when that source is silent.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/data_asset.h"
#include "engine/core/fields.h"
#include "engine/core/sequence.h"
#include "game/combat/CharacterBodypart.h"
#include "game/monsters/AbilBrain_MatrixBased.h"
#include "game/monsters/kinds/KindTables.h"
#include "game/presentation/anim/SelfResetting_AnimParam.h"
#include "game/presentation/anim/AnimParamId.h"

namespace hw {

/// What the pivot hook answers: the body point to spawn at (none: the owner's own object) and the
/// clip of the voice line (none: no line).
struct KindPivotAndSound {
  engine::GameObject* pivot = nullptr;
  engine::audio::AudioClipPtr soundToPlay;
  float soundDelay = 0.0f;
};

class MonsterKindBrain : public AbilBrain_MatrixBased {
 public:
  virtual MonsterKind kind() const = 0;

  /// The kind's rules for the owner's level (and the spear orc's tutorial flag), as made by the
  /// last initialisation.
  const std::vector<KindRule>& rules() const { return *_rules; }
  /// Makes the urgent-exit parameter and hands the kind's rules to the matrix brain's rule table
  /// (a rule whose ability the catalogue lacks is logged and left out).
  void OnMatrixBrain_Init() override;
  /// The catalogue entries of the rule table, in the order the rules were added.
  void tell_which_abilities_i_can_use(std::vector<const AbilityInfo*>& out) override;
  /// The rule table's abilities for the owner's level, read from the tables (set up or not); in a
  /// tree held inactive or without an owner's level, those of every level.
  void abilitiesCarried(std::vector<const AbilityInfo*>& out) override;
  void internal_fill_ExtraParams_forAbility(AbilityParamTable& paramToValue, AbilityClass abilityType) override;
  /// The matrix brain's pivot hook: answers pivotAndSound (the delay is always 0).
  void GetAbilPivot_and_CharacterSound(const AbilityInfo& abil_info, engine::GameObject*& pivot,
                                       engine::audio::AudioClipPtr& soundToPlay, float& soundDelay) override;
  /// Where the kind spawns that ability and its voice line. Base: none, none.
  virtual KindPivotAndSound pivotAndSound(const AbilityInfo& abil_info);
  /// Writes the class's use-animation id (0 for a class the kind does not know).
  void Launch_UseAbility_Anim(AbilityClass abilityType) override;
  void OnWillDie_soon() override;

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  /// Whether the will-die step raises "abils urgent exit" for good (skeleton, enchanter, stump).
  virtual bool raisesUrgentExit_onWillDie() const { return false; }
  virtual bool makesUrgentExitParam() const { return true; }
  virtual bool isTutorialOwner() const { return false; }
  /// A clip of a random audio set (data asset name); none for an empty or missing set.
  static engine::audio::AudioClipPtr randomClip(const engine::AssetRef<engine::DataAsset>& set);
  engine::GameObject* bodyPoint(CharacterBodypart part) const;

  const std::vector<KindRule>* _rules = &noRules();  // a table made once (kindRuleTable)
  static const std::vector<KindRule>& noRules() {
    static const std::vector<KindRule> none;
    return none;
  }
  std::unique_ptr<SelfResetting_AnimParam> _abilsUrgentExit_ANIM;
  AnimParamId _abilAnimId;  // "Abil Anim_id int" in the owner's animator
};

class DeliriousSkeleton_AbilBrain : public MonsterKindBrain {
 public:
  MonsterKind kind() const override { return MonsterKind::Skeleton; }
  KindPivotAndSound pivotAndSound(const AbilityInfo& abil_info) override;
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  bool raisesUrgentExit_onWillDie() const override { return true; }

 private:
  engine::AssetRef<engine::DataAsset> _sounds_Gash, _sounds_RecklessCut;
};

class SpearmanOrcIntruder_AbilBrain : public MonsterKindBrain {
 public:
  MonsterKind kind() const override { return MonsterKind::SpearOrc; }
  KindPivotAndSound pivotAndSound(const AbilityInfo& abil_info) override;
  /// False for a tutorial orc that is to stay idle (both tutorial flags): it never decides.
  bool mayStartUsingBrain() const;
  /// The tutorial gate: an idle tutorial orc ends here and never decides; any other starts the
  /// matrix brain's opening.
  engine::Sequence OnStartUsingBrain() override;
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  bool isTutorialOwner() const override;

 private:
  engine::AssetRef<engine::DataAsset> _sounds_LuckyJab, _sounds_detainingPoke, _sounds_Autosugesstion;
};

class ArcherOrcIntruder_AbilBrain : public MonsterKindBrain {
 public:
  MonsterKind kind() const override { return MonsterKind::Archer; }
  KindPivotAndSound pivotAndSound(const AbilityInfo& abil_info) override;
  void describeFields(engine::FieldVisitor& v) override;

 private:
  engine::AssetRef<engine::DataAsset> _sounds_AimedShot, _sounds_PiercingShot, _sounds_RecklessBarrage,
      _sounds_BowmanDexterity;
};

class SurlyEnchanter_AbilBrain : public MonsterKindBrain {
 public:
  MonsterKind kind() const override { return MonsterKind::Enchanter; }
  KindPivotAndSound pivotAndSound(const AbilityInfo& abil_info) override;
  /// A SpectralBond just spawned holds the movement controller's move lock (this brain as its
  /// owner) for the bond's "_duration"; a running lock sequence is stopped without releasing and
  /// the new one releases at its end, so the lock ends once, at the end of the newest.
  void OnInstantiated_Abil() override;
  /// Whether this brain holds the movement controller's move lock.
  bool isMovementLocked() const;
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  bool raisesUrgentExit_onWillDie() const override { return true; }

 private:
  static engine::Sequence lockMovement_forSeconds(SurlyEnchanter_AbilBrain* self, float duration);

  engine::AssetRef<engine::DataAsset> _sounds_SpectralBond, _sounds_Haunt, _sounds_SoulSteal;
  engine::SequenceHandle _lockMovement_crtn;
};

class EmbiterredStump_AbilBrain : public MonsterKindBrain {
 public:
  MonsterKind kind() const override { return MonsterKind::Stump; }
  KindPivotAndSound pivotAndSound(const AbilityInfo& abil_info) override;
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  bool raisesUrgentExit_onWillDie() const override { return true; }

 private:
  engine::AssetRef<engine::DataAsset> _usualAttack_rndSound;
};

class FungalBeetle_AbilBrain : public MonsterKindBrain {
 public:
  MonsterKind kind() const override { return MonsterKind::Beetle; }
  KindPivotAndSound pivotAndSound(const AbilityInfo& abil_info) override;
  engine::GameObject* tailTip() const { return _tailTip.get(); }
  void describeFields(engine::FieldVisitor& v) override;

 private:
  engine::AssetRef<engine::DataAsset> _usualAttack_sound, _DozingPollen_Attack_sound;
  engine::Handle<engine::GameObject> _tailTip;
};

class ToadMonster_AbilBrain : public MonsterKindBrain {
 public:
  MonsterKind kind() const override { return MonsterKind::Toad; }
  KindPivotAndSound pivotAndSound(const AbilityInfo& abil_info) override;
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  bool makesUrgentExitParam() const override { return false; }

 private:
  std::vector<engine::AssetRef<engine::audio::AudioClip>> _sounds_LashOut, _sounds_DeterringGrowl;
};

void registerMonsterKindBrains();

}  // namespace hw
