// AbilBrain_MatrixBased: the decision maker of every monster kind. At each decision it reads three
// health fractions (its own, its aggro target's, its weakest partner's), looks them up in two 3x3
// preference matrices with bilinear interpolation between the cell centres (0.1667, 0.5, 0.833
// for rows, 0.1667, 0.5, 0.8333 for cells; the edge cells hold beyond them), and decides to run
// away, attack, buff or heal itself or a partner, or wait at its usual distance from the target.
//
// Matrices: the row is picked by the aggro target's health; the cell within a row by the
// monster's own health (self-or-others matrix) or by the weakest partner's (behaviour matrix).
// They are brought to 3x3 when the brain is created (an empty matrix or row gets default cells;
// a matrix of another shape is logged and padded or cut to 3x3).
//
// Decision (DecideNextAction), in order: not engaged -> wander; a run-away roll against the
// self-or-others cell; global cooldown -> wait; else a weighted roll of attack/buff/heal over the
// behaviour cell (categories with no ability weigh 0), the rolled category's abilities off
// cooldown are tried (attack, then buff, then heal as rolled), and anything else waits. A rolled
// category whose abilities are all on cooldown waits, it does not fall over to another category.
//
// Carrying a decision out: when the overrider record holds an action for that decision, the action
// runs instead (the waiting and running-away routines install one so choosing them again only
// tells the running routine to go on); otherwise the routine of that name (virtual, so a monster
// kind may replace it) starts as a sequence on the brain. One routine at a time; each ends in a
// new decision. Death and an in-place restart stop every routine of the brain. Running away sets
// its band (8 to 10 from the knights' centre) in every pass, so a wait that a re-decision started
// and that chose to run on leaves no band of its own in force.
//
// Ability use: choose by weight among the abilities off cooldown, bring the monster within the
// rule's start band of its target (or to the end of its path), charge through the charger while
// the controller keeps the rule's keep band to the target, spawn the ability at the kind's pivot
// with the brain's current target as its target at birth, wait the rule's visual duration, decide.
// The brain's frame step (the base's, in Core's usual group) makes the aggro target the current
// target again every frame, before the routines continue.
//
// Lists handed to the routines (std::span) are valid during the routine's first step only; a
// routine that needs its list later copies it (the routines here choose in their first step).
// The routines allocate nothing once warm: buffers are members, sequences come from the pool.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/audio/audio_clip.h"
#include "engine/core/interface_handle.h"
#include "engine/core/object_memory_allocator.h"
#include "engine/core/sequence.h"
#include "engine/core/small_function.h"
#include "game/foundation/FunctionPointers.h"
#include "game/monsters/I_WanderChaseFlee.h"
#include "game/monsters/MonsterAbilityBrain.h"

namespace engine {
class Random;
class GameObject;
}  // namespace engine

namespace hw {

class AbilityCharger;

enum class AbilCategory : int32_t { Attacking = 1, Buffing = 2, Healing = 3 };
enum class TargWho : int32_t { MostAggroed = 1, Self_orLowestHpPartner = 2, Self_orNearestPartner = 3 };

/// A cell of the behaviour matrix: the relative weights of the three ability categories.
struct BMB_BehavePreference {
  float _attack = 1.0f;
  float _buff = 0.0f;
  float _heal = 0.0f;

  /// At most one of the three becomes true; a category without abilities weighs 0; with a total
  /// weight of 0 nothing is chosen.
  void cummulProbabil_roll(bool& shouldAttack, bool& shouldBuff, bool& shouldHeal, int numAttackAbils,
                           int numBuffAbils, int numHealAbils, engine::Random& random) const;
  void describeFields(engine::FieldVisitor& v);
};

/// A cell of the self-or-others matrix: the chance a buff or heal goes to a partner, and the
/// chance a decision is to run away.
struct BMB_SelfOthers_Preference {
  float _focusSelf_focusOthers = 1.0f;
  float _runAway = 0.0f;
  void describeFields(engine::FieldVisitor& v);
};

struct BehavePrefs_Row {
  std::vector<BMB_BehavePreference> row;
  void describeFields(engine::FieldVisitor& v);
};

struct SelfOthers_Prefs_Row {
  std::vector<BMB_SelfOthers_Preference> row;
  void describeFields(engine::FieldVisitor& v);
};

/// How the brain uses one ability.
struct AbilChooseRules {
  AbilCategory category = AbilCategory::Attacking;
  TargWho targWho = TargWho::MostAggroed;
  float choose_cummulWeight = 1.0f;
  float bestDist_whileCharging = 0.5f;
  float minDist_whileCharging = 0.0f;
  float maxDist_whileCharging = 999999.0f;
  float minDist_START_Charging = 0.0f;
  float maxDist_START_Charging = 999999.0f;
  float do_useAnim_when_ChargedPcnt = 0.85f;
  float abil_visualDuration = 1.0f;
  /// Carried for the kinds' own routines; nothing here reads it.
  float angularSpeed_whileCharging = 360.0f;
};

/// One optional action per decision; a set action runs instead of the routine of that decision.
struct ChosenDecisionCallbacks {
  using Action = engine::SmallFunction<void()>;
  Action _wander_untilEngaged;
  Action _runAway;
  Action _attack_aggroTarg;
  Action _buffSelf;
  Action _buffPartners;
  Action _healSelf;
  Action _healPartners;
  Action _doNothing_maintainBestDist;
};

class AbilBrain_MatrixBased : public MonsterAbilityBrain {
 public:
  using AbilList = std::span<const AbilityInfo* const>;
  /// One ability and its rule, in the order the kind added them.
  struct RuleEntry {
    const AbilityInfo* info = nullptr;
    AbilChooseRules rules;
  };

  static constexpr int kMatrixSize = 3;
  static constexpr float kRowCentres[3] = {0.1667f, 0.5f, 0.833f};
  static constexpr float kCellCentres[3] = {0.1667f, 0.5f, 0.8333f};
  static constexpr float kNearestPartnerSearchPeriod = 0.25f;
  static constexpr float kWaitRedecideSec = 0.3f;
  static constexpr float kRunAwayRedecideSec = 2.0f;
  static constexpr glm::vec3 kRunAwayBand{8.0f, 9.0f, 10.0f};
  static constexpr float kWanderMaxDist = 4.0f;
  static constexpr glm::vec2 kWanderPause{0.3f, 2.5f};

  // Editor data ------------------------------------------------------------------------------------
  std::vector<SelfOthers_Prefs_Row> _HelpSelfOrHelpOthers;
  std::vector<BehavePrefs_Row> _aggroTargHP_vsPartnerHP;
  float _aggroTarg_usualDist = 1.5f;
  float _usualDist_deviation = 1.0f;
  engine::Handle<engine::Component> _abilCharger;  ///< an AbilityCharger
  engine::Handle<engine::Component> _loco;         ///< implements I_WanderChaseFlee

  AbilBrain_MatrixBased();
  ~AbilBrain_MatrixBased() override;

  // Properties -------------------------------------------------------------------------------------
  AbilityCharger* abilCharger() const;
  I_WanderChaseFlee* loco() const;
  bool init_matrixBasedBrain() const { return _init_matrixBasedBrain; }
  const engine::ObjectMemoryList<RuleEntry>& abil_toChooseRule() const { return _abil_toChooseRule; }
  /// The rule of an ability; null when the brain has none for it.
  const AbilChooseRules* ruleOf(const AbilityInfo* info) const;
  ChosenDecisionCallbacks& decisionCallbacks() { return _callbacks; }
  /// The decisions taken so far (a counter for tests and the benchmark).
  int64_t decisionCount() const { return _decisionCount; }
  /// The abilities spawned so far (a counter for tests and the benchmark).
  int64_t abilityUseCount() const { return _abilityUseCount; }

  /// The kind's rules: one per ability, in order (a second rule for the same ability replaces it).
  void setRule(const AbilityInfo* info, const AbilChooseRules& rules);
  /// Room for `count` rules and the decision's lists over them, taken at once (a spawn then makes
  /// one block per list rather than growing each with every rule).
  void reserveRules(size_t count);

  // Lifecycle ---------------------------------------------------------------------------------------
  /// Called once when spawning completes: the kind's rules, the wait for reach, the restart step.
  void Init() override;
  bool onTryInterrupt_MyChanneling(Character*, float) override { return false; }
  void OnWillDie_soon() override;
  void OnSceneRestart();

  // The decision ------------------------------------------------------------------------------------
  void DecideNextAction(ChosenDecisionCallbacks* overrider);
  bool Decide_toAttackTarg_ifCan(AbilList any_myAttackAbils, ChosenDecisionCallbacks* overrider);
  bool Decide_toBuff_ifCan(AbilList any_myBuffAbils, bool shouldHelpOthers, ChosenDecisionCallbacks* overrider);
  bool Decide_toHeal_ifCan(AbilList any_myHealAbils, bool shouldHelpOthers, ChosenDecisionCallbacks* overrider);
  /// The rules' abilities of a category in rule order, on cooldown or not (into `out`, cleared).
  void MyAbils_byCategory(AbilCategory category, engine::ObjectMemoryList<const AbilityInfo*>& out) const;
  std::vector<const AbilityInfo*> MyAbils_byCategory(AbilCategory category) const;

  /// The health fractions the decision reads (1 when there is no partner; 0 without a target).
  float partnerHealth01();
  float targetHealth01() const;
  float ownHealth01() const;

  static BMB_BehavePreference lerpedMatrixEntry(const std::vector<BehavePrefs_Row>& matrix, float x01, float y01);
  static BMB_SelfOthers_Preference lerpedMatrixEntry(const std::vector<SelfOthers_Prefs_Row>& matrix, float x01,
                                                     float y01);
  /// Brings both matrices to 3x3 (see the file comment); false when one had another shape.
  bool verifyMatrixSizes();

  // Targets -------------------------------------------------------------------------------------------
  bool ChangeMostAggroed_asTarg();
  /// The weakest other living registered monster (never this one).
  bool ChangeTarg_LowestHP_monster(bool excludeSelf);
  /// The nearest other registered monster (squared distance; the earliest registered on a tie).
  bool ChangeTarg_toNearest_monster();

  // The kind's part -----------------------------------------------------------------------------------
  /// Fills the rules (setRule) for each ability the monster uses.
  virtual void OnMatrixBrain_Init() = 0;
  /// The opening: a fresh overrider record and the first decision. A kind may start elsewhere but
  /// must end in a decision.
  virtual engine::Sequence OnStartUsingBrain();
  virtual engine::Sequence Wander_untilEngaged(ChosenDecisionCallbacks* overrider);
  virtual engine::Sequence DoingNothing_maintainUsualDist(ChosenDecisionCallbacks* overrider);
  virtual engine::Sequence RunAway(ChosenDecisionCallbacks* overrider);
  virtual engine::Sequence Attack_AggroTarg(AbilList attackAbils_notOnCdwn, ChosenDecisionCallbacks* overrider);
  virtual engine::Sequence BuffPartners(AbilList buffAbils_notOnCdwn, ChosenDecisionCallbacks* overrider);
  virtual engine::Sequence BuffSelf(AbilList buffAbils_notOnCdwn, ChosenDecisionCallbacks* overrider);
  virtual engine::Sequence HealPartners(AbilList healAbils_notOnCdwn, ChosenDecisionCallbacks* overrider);
  virtual engine::Sequence HealSelf(AbilList healAbils_notOnCdwn, ChosenDecisionCallbacks* overrider);
  virtual engine::Sequence ChargeAbility(const AbilityInfo* abil_info, ChosenDecisionCallbacks* overrider);
  virtual engine::Sequence UseAbility(const AbilityInfo* abil_info, ChosenDecisionCallbacks* overrider);
  /// Right after each spawn of an ability (abil_recentInstance() is the new instance).
  virtual void OnInstantiated_Abil() {}
  /// Weighted choice over the rules' weights (the first at which the running sum reaches the
  /// roll; all weights 0: the first). Null for an empty list.
  virtual const AbilityInfo* chooseAbility_byProbabil(AbilList wantedAbils_notOnCooldown);
  /// Where the ability is spawned, the voice clip to play (null: silence) and its delay in seconds.
  virtual void GetAbilPivot_and_CharacterSound(const AbilityInfo& abil_info, engine::GameObject*& pivot,
                                               engine::audio::AudioClipPtr& soundToPlay, float& soundDelay) = 0;
  /// Starts the monster's use animation for that ability class.
  virtual void Launch_UseAbility_Anim(AbilityClass ability_type) = 0;

  /// The approach before a charge (Attack/Buff/Heal routines run it).
  engine::Sequence MaintainTarg_ChargeAndUse_Abil(AbilList abilsToChooseFrom, ChosenDecisionCallbacks* overrider,
                                                  bool tryTargSelf_ifHealOrBuff, bool keepRefreshing_targ);

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onCreated() override;
  void onDestroyed() override;

  /// Starts `routine` on this brain.
  void startRoutine(engine::Sequence routine);

 private:
  // loco()'s cast, kept for the handle it was made from (the brain asks many times a frame).
  mutable engine::Handle<engine::Component> _locoCastOf;
  mutable I_WanderChaseFlee* _locoCast = nullptr;
  enum class Decision { Wander, RunAway, Wait, Attack, BuffSelf, BuffPartners, HealSelf, HealPartners };
  void carryOut(Decision decision, ChosenDecisionCallbacks* overrider, AbilList list);
  engine::Sequence WaitForReach();
  /// The list without the abilities on cooldown (into `out`).
  void filterNotOnCooldown(AbilList in, engine::ObjectMemoryList<const AbilityInfo*>& out) const;
  void onChargeCompleted() { _chargeDone = true; }
  void onChargeCountered() { _chargeCountered = true; }

  engine::ObjectMemoryList<RuleEntry> _abil_toChooseRule;  // (object memory: made at each spawn)
  bool _init_matrixBasedBrain = false;
  bool _restartRegistered = false;
  ChosenDecisionCallbacks _callbacks;
  int64_t _decisionCount = 0;
  int64_t _abilityUseCount = 0;
  // Buffers of the decision (kept for their capacity; in the object memory like the rules).
  engine::ObjectMemoryList<const AbilityInfo*> _attackBuf, _buffBuf, _healBuf, _filteredBuf;
  // The running charge's two flags and the charger's callbacks (built once).
  bool _chargeDone = false;
  bool _chargeCountered = false;
  ZeroArgFunctionPointer _onCompletedCb, _onCounteredCb;
};

}  // namespace hw
