/*
 * Drives a monster's fight as a chain of coroutines. DecideNextAction reads health fractions,
 * blends two 3x3 preference matrices and rolls a decision, which carryOut turns into a routine or
 * into a call of an action that a running routine has installed. An ability goes through three
 * routines in turn: reaching the target, charging, and using it. They end by starting the next one
 * or by deciding again, so the chain feeds itself. Init must run first, since it fills the rule
 * table and starts the wait that leads to the first decision; death and scene restart stop the
 * chain.
 */
#include "game/monsters/AbilBrain_MatrixBased.h"

#include <algorithm>
#include <string>

#include <glm/geometric.hpp>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "game/combat/Character.h"
#include "game/combat/abilities/AbilityCharger.h"
#include "game/combat/abilities/AbilityCustomData.h"
#include "game/combat/abilities/AbilityInstantiator.h"
#include "game/foundation/Core.h"
#include "game/monsters/FightZone.h"
#include "game/monsters/MonsterCharacter.h"
#include "game/player/PlayerCharacter.h"
#include "game/presentation/anim/AudioMisc.h"

namespace hw {

namespace {

// Clamped, so a value beyond an outer centre gives exactly 0 or 1 and the edge cell is used
// unblended. The two ends must differ, as their difference is the divisor.
float inverseLerp(float a, float b, float v) { return std::clamp((v - a) / (b - a), 0.0f, 1.0f); }
float lerp(float a, float b, float t) { return a + (b - a) * t; }

// The three weights are blended one by one and not normalised; cummulProbabil_roll scales its roll
// to their sum, so only their proportions count there.
BMB_BehavePreference mix(const BMB_BehavePreference& a, const BMB_BehavePreference& b, float t) {
  BMB_BehavePreference c;
  c._attack = lerp(a._attack, b._attack, t);
  c._buff = lerp(a._buff, b._buff, t);
  c._heal = lerp(a._heal, b._heal, t);
  return c;
}
BMB_SelfOthers_Preference mix(const BMB_SelfOthers_Preference& a, const BMB_SelfOthers_Preference& b, float t) {
  BMB_SelfOthers_Preference c;
  c._focusSelf_focusOthers = lerp(a._focusSelf_focusOthers, b._focusSelf_focusOthers, t);
  c._runAway = lerp(a._runAway, b._runAway, t);
  return c;
}

// Guards the fixed indices in lerpedCell, which reads rows and cells up to index 2 without further
// checks.
template <class Row>
bool isThreeByThree(const std::vector<Row>& m) {
  if (m.size() != 3) return false;
  for (const Row& r : m)
    if (r.row.size() != 3) return false;
  return true;
}

/// Rows by y01 (the aggro target's health), cells by x01; bilinear between the two nearest
/// centres, the edge cells beyond the outer centres. A matrix that is not 3x3 gives a new cell.
template <class Cell, class Row>
Cell lerpedCell(const std::vector<Row>& m, float x01, float y01) {
  if (!isThreeByThree(m)) return Cell{};
  using B = AbilBrain_MatrixBased;
  // The defaults pick the middle and last row and column; a value below 0.5 moves that axis to the
  // first and middle. So x01 = 0.2 with y01 = 0.5 blends columns 0 and 1 of rows 1 and 2.
  size_t r0 = 1, r1 = 2, c0 = 1, c1 = 2;
  float ty, tx;
  if (y01 < 0.5f) {
    r0 = 0;
    r1 = 1;
    ty = inverseLerp(B::kRowCentres[0], B::kRowCentres[1], y01);
  } else {
    ty = inverseLerp(B::kRowCentres[1], B::kRowCentres[2], y01);
  }
  if (x01 < 0.5f) {
    c0 = 0;
    c1 = 1;
    tx = inverseLerp(B::kCellCentres[0], B::kCellCentres[1], x01);
  } else {
    tx = inverseLerp(B::kCellCentres[1], B::kCellCentres[2], x01);
  }
  // Blends along x within both rows, then between the two results along y. With tx = 0.25 and ty =
  // 0.5, weights 0 and 4 in the first row give 1, weights 8 and 8 in the second give 8, and the
  // cell gets 4.5.
  const Cell first = mix(m[r0].row[c0], m[r0].row[c1], tx);
  const Cell second = mix(m[r1].row[c0], m[r1].row[c1], tx);
  return mix(first, second, ty);
}

/// Empty matrix: three new rows; empty row: three new cells; any other shape is cut or padded to
/// 3x3 (false then).
template <class Row>
bool shapeMatrix(std::vector<Row>& m) {
  // Filled before the size is tested, so an empty matrix counts as well-shaped and is not
  // reported.
  if (m.empty()) m.resize(3);
  bool ok = m.size() == 3;
  m.resize(3);
  for (Row& r : m) {
    if (r.row.empty()) r.row.resize(3);
    // Only the comparison is skipped once ok is false; the resize below still runs for the
    // remaining rows, so the result is 3x3 whatever came in.
    ok = ok && r.row.size() == 3;
    r.row.resize(3);
  }
  return ok;
}

/// Removes a path-end handler when the routine that added it ends or is stopped.
struct PathEndGuard {
  // A handle and not a raw pointer, because the movement component may be gone by the time the
  // routine's locals are destroyed.
  engine::InterfaceHandle<I_WanderChaseFlee> loco;
  const void* key;
  ~PathEndGuard() {
    if (I_WanderChaseFlee* l = loco.get()) l->remove_onPathEnd_reached(key);
  }
};

/// Clears an installed decision action when its routine ends or is stopped.
struct ActionGuard {
  // Points into the callbacks struct, which must therefore outlive the routine. Null when no
  // callbacks were passed, or once RunAway has cleared the action by hand.
  ChosenDecisionCallbacks::Action* action;
  ~ActionGuard() {
    if (action) *action = nullptr;
  }
};

// A null character and one that is about to die both count as not living, so callers need no null
// check of their own.
bool isLiving(const Character* c) { return c && !c->is_will_die(); }

}  // namespace

// Cells and rows ----------------------------------------------------------------------------------------

void BMB_BehavePreference::cummulProbabil_roll(bool& shouldAttack, bool& shouldBuff, bool& shouldHeal,
                                               int numAttackAbils, int numBuffAbils, int numHealAbils,
                                               engine::Random& random) const {
  // Cleared first, so at most one flag is true on return, and none when the total weight is zero.
  shouldAttack = shouldBuff = shouldHeal = false;
  // A category without abilities, or with a negative weight, takes no part in the roll. Its share
  // falls to the others, as the total shrinks with it.
  const float wa = numAttackAbils > 0 ? std::max(0.0f, _attack) : 0.0f;
  const float wb = numBuffAbils > 0 ? std::max(0.0f, _buff) : 0.0f;
  const float wh = numHealAbils > 0 ? std::max(0.0f, _heal) : 0.0f;
  const float total = wa + wb + wh;
  if (total <= 0.0f) return;
  // The roll is walked through the weights laid end to end. With weights 2, 1, 1 and a roll of
  // 2.5, attack fails (2.5 is not below 2), the rest is 0.5, and that is below 1, so buff is
  // chosen.
  float r = random.range(0.0f, total);
  if (r < wa) {
    shouldAttack = true;
    return;
  }
  r -= wa;
  if (r < wb) {
    shouldBuff = true;
    return;
  }
  r -= wb;
  if (r < wh) shouldHeal = true;
}

void BMB_BehavePreference::describeFields(engine::FieldVisitor& v) {
  engine::field(v, "_attack", _attack);
  engine::field(v, "_buff", _buff);
  engine::field(v, "_heal", _heal);
}

void BMB_SelfOthers_Preference::describeFields(engine::FieldVisitor& v) {
  engine::field(v, "_focusSelf_focusOthers", _focusSelf_focusOthers);
  engine::field(v, "_runAway", _runAway);
}

void BehavePrefs_Row::describeFields(engine::FieldVisitor& v) { engine::field(v, "row", row); }
void SelfOthers_Prefs_Row::describeFields(engine::FieldVisitor& v) { engine::field(v, "row", row); }

// The brain ---------------------------------------------------------------------------------------------

AbilBrain_MatrixBased::AbilBrain_MatrixBased() = default;
AbilBrain_MatrixBased::~AbilBrain_MatrixBased() = default;

// Null when the handle is empty as well as when the component it holds is not a charger;
// ChargeAbility then uses the ability uncharged.
AbilityCharger* AbilBrain_MatrixBased::abilCharger() const {
  return dynamic_cast<AbilityCharger*>(_abilCharger.get());
}

// Routines ask for this once a frame, so the dynamic_cast is repeated only when the handle has
// changed. The handle is resolved first on each call, so the cached pointer is not returned after
// the component is gone. A failed cast is cached too, as null.
I_WanderChaseFlee* AbilBrain_MatrixBased::loco() const {
  engine::Component* c = _loco.get();
  if (!c) return nullptr;
  if (!(_locoCastOf == _loco)) {
    _locoCastOf = _loco;
    _locoCast = dynamic_cast<I_WanderChaseFlee*>(c);
  }
  return _locoCast;
}

// The result points into the rule vector and turns invalid when setRule adds an entry. Routines
// that need the rules beyond a wait copy them; callers replace a null result with default rules or
// a weight of 0.
const AbilChooseRules* AbilBrain_MatrixBased::ruleOf(const AbilityInfo* info) const {
  for (const RuleEntry& e : _abil_toChooseRule)
    if (e.info == info) return &e.rules;
  return nullptr;
}

// Keeps one entry per ability: a second call for the same ability replaces its rules in place, so
// its position in the table, and with it the order of the category lists, stays the same.
void AbilBrain_MatrixBased::setRule(const AbilityInfo* info, const AbilChooseRules& rules) {
  if (!info) {
    engine::log::error("AbilBrain_MatrixBased: a rule for no ability is ignored");
    return;
  }
  for (RuleEntry& e : _abil_toChooseRule)
    if (e.info == info) {
      e.rules = rules;
      return;
    }
  _abil_toChooseRule.push_back({info, rules});
  // Room for the decision's lists, so deciding allocates nothing later.
  const size_t n = _abil_toChooseRule.size();
  _attackBuf.reserve(n);
  _buffBuf.reserve(n);
  _healBuf.reserve(n);
  _filteredBuf.reserve(n);
}

// Optional preparation before a series of setRule calls. It changes capacity only, so the table
// still counts as empty in Init until a rule is set.
void AbilBrain_MatrixBased::reserveRules(size_t count) {
  _abil_toChooseRule.reserve(count);
  _attackBuf.reserve(count);
  _buffBuf.reserve(count);
  _healBuf.reserve(count);
  _filteredBuf.reserve(count);
}

void AbilBrain_MatrixBased::describeFields(engine::FieldVisitor& v) {
  MonsterAbilityBrain::describeFields(v);
  engine::field(v, "_HelpSelfOrHelpOthers", _HelpSelfOrHelpOthers);
  engine::field(v, "_aggroTargHP_vsPartnerHP", _aggroTargHP_vsPartnerHP);
  engine::fieldInRange(v, "_aggroTarg_usualDist", _aggroTarg_usualDist, 0.0f, 1000.0f);  // metres
  engine::fieldInRange(v, "_usualDist_deviation", _usualDist_deviation, 0.0f, 1000.0f);
  engine::field(v, "_abilCharger", _abilCharger);
  engine::field(v, "_loco", _loco);
}

bool AbilBrain_MatrixBased::verifyMatrixSizes() {
  // Both results are taken before either is tested; joining the calls with && would leave the
  // second matrix unshaped whenever the first was wrong.
  const bool so = shapeMatrix(_HelpSelfOrHelpOthers);
  const bool bp = shapeMatrix(_aggroTargHP_vsPartnerHP);
  if (!so || !bp) {
    const std::string who(gameObject().name());
    engine::log::error("AbilBrain_MatrixBased: a preference matrix of " + who +
                       " is not 3x3; it was cut or padded with new cells to 3x3");
  }
  return so && bp;
}

void AbilBrain_MatrixBased::onCreated() {
  MonsterAbilityBrain::onCreated();
  // Must come before the first decision: lerpedCell answers a matrix of another shape with a
  // default cell, which would silently replace the configured preferences.
  verifyMatrixSizes();
  // Emptied before adding, so running this again still leaves one handler in either list.
  // ChargeAbility passes these lists to the charger for each charge.
  _onCompletedCb.clear();
  _onCounteredCb.clear();
  _onCompletedCb.add(ZeroArgFunctionPointer::DelegateType(this, &AbilBrain_MatrixBased::onChargeCompleted));
  _onCounteredCb.add(ZeroArgFunctionPointer::DelegateType(this, &AbilBrain_MatrixBased::onChargeCountered));
}

void AbilBrain_MatrixBased::onDestroyed() {
  // The flag pairs this call with the registration in Init, so a brain that never ran Init
  // unregisters nothing.
  if (_restartRegistered) {
    Core::unregister_OnSceneRestart(Callback0(this, &AbilBrain_MatrixBased::OnSceneRestart));
    _restartRegistered = false;
  }
  MonsterAbilityBrain::onDestroyed();
}

// Does not end the routine it is called from. A routine hands over by returning right after it has
// started the next one or called DecideNextAction; going on would leave two running side by side.
void AbilBrain_MatrixBased::startRoutine(engine::Sequence routine) { startSequence(std::move(routine)); }

// Lifecycle ---------------------------------------------------------------------------------------------

void AbilBrain_MatrixBased::Init() {
  // The subclass fills the rule table here, so the emptiness check below is only meaningful
  // afterwards.
  OnMatrixBrain_Init();
  if (_abil_toChooseRule.empty())
    engine::log::warning("Child-class didn't populate '_abil_toChooseRule'  during OnMatrixBrain_Init()");
  if (!loco())
    engine::log::error("AbilBrain_MatrixBased: " + std::string(gameObject().name()) +
                       " has no wander/chase/flee movement controller; it never starts deciding");
  startRoutine(WaitForReach());
  if (!_restartRegistered) {
    Core::register_OnSceneRestart(Callback0(this, &AbilBrain_MatrixBased::OnSceneRestart));
    _restartRegistered = true;
  }
}

engine::Sequence AbilBrain_MatrixBased::WaitForReach() {
  if (_init_matrixBasedBrain)
    engine::log::error("Init_MatrixBasedBrain called more than once " + std::string(gameObject().name()));
  _init_matrixBasedBrain = true;
  for (;;) {
    // Looked up anew each frame, as the component may appear or vanish while the monster waits to
    // become reachable.
    I_WanderChaseFlee* l = loco();
    if (l && l->reachableByPlayer()) break;
    co_await engine::NextFrame{};
  }
  startRoutine(OnStartUsingBrain());
}

engine::Sequence AbilBrain_MatrixBased::OnStartUsingBrain() {
  // Starts from empty actions, so the first decision starts a routine of its own. The address of
  // _callbacks is then handed from routine to routine as the overrider.
  _callbacks = ChosenDecisionCallbacks{};
  DecideNextAction(&_callbacks);
  co_return;
}

void AbilBrain_MatrixBased::OnWillDie_soon() {
  // Installed actions hold pointers to locals of the routines that wait. Stopping those routines
  // ends the locals, so the actions are reset right after and cannot write through a stale
  // pointer.
  stopAllSequences();
  _callbacks = ChosenDecisionCallbacks{};
  MonsterAbilityBrain::OnWillDie_soon();
}

void AbilBrain_MatrixBased::OnSceneRestart() {
  // Same order as at death: routines first, then their actions. No decision is started here, so
  // the brain stays idle after this call.
  stopAllSequences();
  _callbacks = ChosenDecisionCallbacks{};
}

// Health fractions --------------------------------------------------------------------------------------

float AbilBrain_MatrixBased::partnerHealth01() {
  FightZone* zone = FightZone::instance();
  // A lone monster reads its partners as fully healthy, which selects the last column of the
  // behaviour matrix.
  if (!zone || zone->numRegistredMonsters() <= 1) return 1.0f;
  FightZone::MonsterAndHealth lowest = zone->get_Nth_lowestHP_monster(0);
  // The monster itself must not count as its own partner. With own health 0.2 and partners at 0.6
  // and 0.9, index 0 is the monster, so index 1 is asked for and 0.6 returned.
  if (lowest.first && lowest.first == monsterChar()) lowest = zone->get_Nth_lowestHP_monster(1);
  return lowest.first ? lowest.second : 1.0f;
}

// Without a target the fraction is 0, the same reading as a target with no health left, so the
// first matrix row applies.
float AbilBrain_MatrixBased::targetHealth01() const {
  AggroHolder* holder = aggroHolder();
  Character* target = holder ? holder->mostAggroedChar() : nullptr;
  return target ? target->character_stats().stat_pcntOfMax(StatName::health) : 0.0f;
}

float AbilBrain_MatrixBased::ownHealth01() const {
  Character* owner = OWNER();
  return owner ? owner->character_stats().stat_pcntOfMax(StatName::health) : 0.0f;
}

BMB_BehavePreference AbilBrain_MatrixBased::lerpedMatrixEntry(const std::vector<BehavePrefs_Row>& matrix, float x01,
                                                              float y01) {
  return lerpedCell<BMB_BehavePreference>(matrix, x01, y01);
}

BMB_SelfOthers_Preference AbilBrain_MatrixBased::lerpedMatrixEntry(const std::vector<SelfOthers_Prefs_Row>& matrix,
                                                                   float x01, float y01) {
  return lerpedCell<BMB_SelfOthers_Preference>(matrix, x01, y01);
}

// The decision ------------------------------------------------------------------------------------------

void AbilBrain_MatrixBased::MyAbils_byCategory(AbilCategory category,
                                               engine::ObjectMemoryList<const AbilityInfo*>& out) const {
  out.clear();
  for (const RuleEntry& e : _abil_toChooseRule)
    if (e.rules.category == category) out.push_back(e.info);
}

std::vector<const AbilityInfo*> AbilBrain_MatrixBased::MyAbils_byCategory(AbilCategory category) const {
  std::vector<const AbilityInfo*> out;
  for (const RuleEntry& e : _abil_toChooseRule)
    if (e.rules.category == category) out.push_back(e.info);
  return out;
}

// Out is cleared before in is read, so the two should be separate lists; the callers here read a
// category buffer and write _filteredBuf. The order of the input is kept.
void AbilBrain_MatrixBased::filterNotOnCooldown(AbilList in, engine::ObjectMemoryList<const AbilityInfo*>& out) const {
  out.clear();
  for (const AbilityInfo* info : in)
    if (info && !abilCooldowns().isAbil_onCooldown(*info)) out.push_back(info);
}

// Passes through gates in a fixed order: not engaged wanders, then the flight roll, then the
// global cooldown, then the roll between attack, buff and heal. Each path ends in exactly one
// carryOut, with Wait as the fallback, so the chain of routines is not broken here.
void AbilBrain_MatrixBased::DecideNextAction(ChosenDecisionCallbacks* overrider) {
  ++_decisionCount;
  MonsterCharacter* monster = monsterChar();
  if (!monster || !monster->isEngaged()) {
    carryOut(Decision::Wander, overrider, {});
    return;
  }
  const float partnerHealth = partnerHealth01();
  const float targetHealth = targetHealth01();
  const float ownHealth = ownHealth01();
  // Cells run by the monster's own health and rows by the target's; the other matrix has the
  // partners' health along its cells instead.
  const BMB_SelfOthers_Preference so = lerpedMatrixEntry(_HelpSelfOrHelpOthers, ownHealth, targetHealth);
  engine::Random& random = engine::Random::shared();
  // The blended value is used as a probability: 0.3 flees on a roll of 0.2 and stays on a roll of
  // 0.3. It is tested before the global cooldown, so a monster whose abilities are blocked can
  // still flee.
  if (so._runAway > random.value()) {
    carryOut(Decision::RunAway, overrider, {});
    return;
  }
  if (abilCooldowns().isGlobalCooldown()) {
    carryOut(Decision::Wait, overrider, {});
    return;
  }
  const BMB_BehavePreference bp = lerpedMatrixEntry(_aggroTargHP_vsPartnerHP, partnerHealth, targetHealth);
  MyAbils_byCategory(AbilCategory::Attacking, _attackBuf);
  MyAbils_byCategory(AbilCategory::Buffing, _buffBuf);
  MyAbils_byCategory(AbilCategory::Healing, _healBuf);
  bool attack = false, buff = false, heal = false;
  // The counts include abilities on cooldown. The roll can therefore land on a category with
  // nothing ready; no other category is tried then, and the decision falls through to Wait.
  bp.cummulProbabil_roll(attack, buff, heal, static_cast<int>(_attackBuf.size()), static_cast<int>(_buffBuf.size()),
                         static_cast<int>(_healBuf.size()), random);
  if (attack && Decide_toAttackTarg_ifCan(_attackBuf, overrider)) return;
  // A higher value favours partners: at 0.75 a roll of 0.5 helps others and 0.8 helps the monster
  // itself. Drawn once and used for whichever of buff or heal was rolled.
  const bool shouldHelpOthers = random.value() < so._focusSelf_focusOthers;
  if (buff && Decide_toBuff_ifCan(_buffBuf, shouldHelpOthers, overrider)) return;
  if (heal && Decide_toHeal_ifCan(_healBuf, shouldHelpOthers, overrider)) return;
  carryOut(Decision::Wait, overrider, {});
}

// Returns false without starting anything when no attack is ready, which lets DecideNextAction go
// on to its fallback. True means that carryOut has already run and the caller must not decide
// further.
bool AbilBrain_MatrixBased::Decide_toAttackTarg_ifCan(AbilList any_myAttackAbils,
                                                      ChosenDecisionCallbacks* overrider) {
  filterNotOnCooldown(any_myAttackAbils, _filteredBuf);
  if (_filteredBuf.empty()) return false;
  carryOut(Decision::Attack, overrider, _filteredBuf);
  return true;
}

bool AbilBrain_MatrixBased::Decide_toBuff_ifCan(AbilList any_myBuffAbils, bool shouldHelpOthers,
                                                ChosenDecisionCallbacks* overrider) {
  filterNotOnCooldown(any_myBuffAbils, _filteredBuf);
  if (_filteredBuf.empty()) return false;
  FightZone* zone = FightZone::instance();
  // Helping others needs a second registered monster; otherwise the buff goes the self route even
  // if the roll favoured partners.
  const bool others = shouldHelpOthers && zone && zone->numRegistredMonsters() > 1;
  carryOut(others ? Decision::BuffPartners : Decision::BuffSelf, overrider, _filteredBuf);
  return true;
}

bool AbilBrain_MatrixBased::Decide_toHeal_ifCan(AbilList any_myHealAbils, bool shouldHelpOthers,
                                                ChosenDecisionCallbacks* overrider) {
  filterNotOnCooldown(any_myHealAbils, _filteredBuf);
  if (_filteredBuf.empty()) return false;
  FightZone* zone = FightZone::instance();
  // The same fallback as for buffs: without a second monster in the zone, the heal takes the self
  // route.
  const bool others = shouldHelpOthers && zone && zone->numRegistredMonsters() > 1;
  carryOut(others ? Decision::HealPartners : Decision::HealSelf, overrider, _filteredBuf);
  return true;
}

// An installed action takes the place of a new routine. This is how a waiting or fleeing routine
// can decide again while it runs: if the same decision comes out, its action sets a flag and it
// carries on, and otherwise a new routine starts and the old one returns.
void AbilBrain_MatrixBased::carryOut(Decision decision, ChosenDecisionCallbacks* overrider, AbilList list) {
  ChosenDecisionCallbacks::Action* action = nullptr;
  if (overrider) {
    switch (decision) {
      case Decision::Wander: action = &overrider->_wander_untilEngaged; break;
      case Decision::RunAway: action = &overrider->_runAway; break;
      case Decision::Wait: action = &overrider->_doNothing_maintainBestDist; break;
      case Decision::Attack: action = &overrider->_attack_aggroTarg; break;
      case Decision::BuffSelf: action = &overrider->_buffSelf; break;
      case Decision::BuffPartners: action = &overrider->_buffPartners; break;
      case Decision::HealSelf: action = &overrider->_healSelf; break;
      case Decision::HealPartners: action = &overrider->_healPartners; break;
    }
  }
  // Tested twice because the pointer is null without callbacks, while the slot it points to is
  // empty unless a routine has filled it.
  if (action && *action) {
    (*action)();
    return;
  }
  switch (decision) {
    case Decision::Wander: startRoutine(Wander_untilEngaged(overrider)); break;
    case Decision::RunAway: startRoutine(RunAway(overrider)); break;
    case Decision::Wait: startRoutine(DoingNothing_maintainUsualDist(overrider)); break;
    case Decision::Attack: startRoutine(Attack_AggroTarg(list, overrider)); break;
    case Decision::BuffSelf: startRoutine(BuffSelf(list, overrider)); break;
    case Decision::BuffPartners: startRoutine(BuffPartners(list, overrider)); break;
    case Decision::HealSelf: startRoutine(HealSelf(list, overrider)); break;
    case Decision::HealPartners: startRoutine(HealPartners(list, overrider)); break;
  }
}

// Targets -----------------------------------------------------------------------------------------------

bool AbilBrain_MatrixBased::ChangeMostAggroed_asTarg() {
  // Without a holder or an aggroed character the current target is cleared, which the routines
  // treat like a dead target. The result tells whether the target differs from the one before.
  AggroHolder* holder = aggroHolder();
  Character* target = holder ? holder->mostAggroedChar() : nullptr;
  const bool changed = target != currentTarget();
  set_CurrentTarget(target);
  return changed;
}

// The monster itself is skipped whatever the argument says, by moving on to the second lowest when
// it is the lowest. Without a fight zone the target is cleared.
bool AbilBrain_MatrixBased::ChangeTarg_LowestHP_monster(bool /*excludeSelf*/) {
  Character* target = nullptr;
  if (FightZone* zone = FightZone::instance()) {
    FightZone::MonsterAndHealth lowest = zone->get_Nth_lowestHP_monster(0);
    if (lowest.first && lowest.first == monsterChar()) lowest = zone->get_Nth_lowestHP_monster(1);
    target = lowest.first;
  }
  const bool changed = target != currentTarget();
  set_CurrentTarget(target);
  return changed;
}

bool AbilBrain_MatrixBased::ChangeTarg_toNearest_monster() {
  Character* target = nullptr;
  if (FightZone* zone = FightZone::instance()) {
    const glm::vec3 here = gameObject().transform().position();
    float best = 0.0f;
    const MonsterCharacter* self = monsterChar();
    for (const auto& h : zone->registeredMonsters()) {
      MonsterCharacter* m = h.get();
      // Registered handles can have lost their monster, so null is skipped along with the monster
      // itself.
      if (!m || m == self) continue;
      const glm::vec3 d = m->transform().position() - here;
      const float d2 = glm::dot(d, d);
      // Squared distances order the same way as real ones and save the root: 3 and 4 metres
      // compare as 9 and 16. The first candidate is taken through the null test, so the start
      // value of best does not matter; on a tie the earlier one stays.
      if (!target || d2 < best) {
        target = m;
        best = d2;
      }
    }
  }
  const bool changed = target != currentTarget();
  set_CurrentTarget(target);
  return changed;
}

// Ability use -------------------------------------------------------------------------------------------

const AbilityInfo* AbilBrain_MatrixBased::chooseAbility_byProbabil(AbilList wanted) {
  // An empty list is the only input that gives null; the caller then decides again.
  if (wanted.empty()) return nullptr;
  float total = 0.0f;
  for (const AbilityInfo* info : wanted) {
    const AbilChooseRules* r = ruleOf(info);
    // An ability without a rule, or with a negative weight, adds nothing. This must match the sum
    // in the second loop, or the roll would be scaled to another total.
    total += r ? std::max(0.0f, r->choose_cummulWeight) : 0.0f;
  }
  const float roll = engine::Random::shared().range(0.0f, total);
  float sum = 0.0f;
  for (const AbilityInfo* info : wanted) {
    const AbilChooseRules* r = ruleOf(info);
    sum += r ? std::max(0.0f, r->choose_cummulWeight) : 0.0f;
    // The first ability whose running sum reaches the roll wins. With weights 1 and 3, a roll of
    // 0.5 gives the first and a roll of 2 the second, as 1 is below 2 and 4 is not.
    if (sum >= roll) return info;
  }
  // Reached only if the roll lies above the summed weights, for example through rounding; a
  // non-empty list thus still gives an ability.
  return wanted.back();
}

// Attack and the two partner routines pass the same flags: no shortcut to the owner, target
// refreshed while approaching. Whom the ability goes to is decided by the targWho rule of the one
// chosen.
engine::Sequence AbilBrain_MatrixBased::Attack_AggroTarg(AbilList abils, ChosenDecisionCallbacks* overrider) {
  co_await MaintainTarg_ChargeAndUse_Abil(abils, overrider, false, true);
}
engine::Sequence AbilBrain_MatrixBased::BuffPartners(AbilList abils, ChosenDecisionCallbacks* overrider) {
  co_await MaintainTarg_ChargeAndUse_Abil(abils, overrider, false, true);
}
engine::Sequence AbilBrain_MatrixBased::HealPartners(AbilList abils, ChosenDecisionCallbacks* overrider) {
  co_await MaintainTarg_ChargeAndUse_Abil(abils, overrider, false, true);
}
// The first flag lets an ability whose rule names self take the owner as target at once. One with
// a MostAggroed rule still seeks that target.
engine::Sequence AbilBrain_MatrixBased::BuffSelf(AbilList abils, ChosenDecisionCallbacks* overrider) {
  co_await MaintainTarg_ChargeAndUse_Abil(abils, overrider, true, true);
}
engine::Sequence AbilBrain_MatrixBased::HealSelf(AbilList abils, ChosenDecisionCallbacks* overrider) {
  co_await MaintainTarg_ChargeAndUse_Abil(abils, overrider, true, true);
}

engine::Sequence AbilBrain_MatrixBased::MaintainTarg_ChargeAndUse_Abil(AbilList abilsToChooseFrom,
                                                                       ChosenDecisionCallbacks* overrider,
                                                                       bool tryTargSelf_ifHealOrBuff,
                                                                       bool keepRefreshing_targ) {
  // Chosen before the first wait, because the list comes from the shared _filteredBuf, which a
  // later decision fills anew.
  const AbilityInfo* chosen = chooseAbility_byProbabil(abilsToChooseFrom);
  if (!chosen) {
    // A frame must pass before deciding again; otherwise an empty list could send the decision
    // round and round within one frame.
    co_await engine::NextFrame{};
    DecideNextAction(overrider);
    co_return;
  }
  const AbilChooseRules* found = ruleOf(chosen);
  // A copy, since the loop below waits across frames and an entry added to the rule table
  // meanwhile could move the original.
  const AbilChooseRules rules = found ? *found : AbilChooseRules{};
  const glm::vec3 keepBand{rules.minDist_whileCharging, rules.bestDist_whileCharging, rules.maxDist_whileCharging};
  // Starts true so that the first pass with a living target sets the charging band, even if the
  // refresh finds the same target as before.
  bool targetChanged = true;
  bool pathEndReached = false;
  // Declared after the flag, so it is destroyed before it: the handler is removed while the flag
  // it writes to still exists, also when the routine is stopped during a wait. The flag's address
  // serves as the handler's key as well.
  PathEndGuard guard{engine::InterfaceHandle<I_WanderChaseFlee>(_loco.get()), &pathEndReached};
  if (I_WanderChaseFlee* l = guard.loco.get()) {
    l->remove_onPathEnd_reached(&pathEndReached);
    bool* flag = &pathEndReached;
    l->add_onPathEnd_reached(&pathEndReached, [flag] { *flag = true; });
  }
  double lastSearch = world().clock().time;
  co_await engine::NextFrame{};
  for (;;) {
    // On itself the monster needs no approach, so the distance checks are skipped and charging
    // follows directly.
    const bool selfRule = rules.targWho == TargWho::Self_orLowestHpPartner || rules.targWho == TargWho::Self_orNearestPartner;
    if (tryTargSelf_ifHealOrBuff && selfRule) {
      set_CurrentTarget(OWNER());
      break;
    }
    if (keepRefreshing_targ) {
      switch (rules.targWho) {
        // The |= keeps an earlier change pending until the band has been set for it, and still
        // makes the call when the flag is already true.
        case TargWho::MostAggroed: targetChanged |= ChangeMostAggroed_asTarg(); break;
        case TargWho::Self_orLowestHpPartner: targetChanged |= ChangeTarg_LowestHP_monster(false); break;
        case TargWho::Self_orNearestPartner: {
          // This search walks through the registered monsters, so it is limited to one per
          // kNearestPartnerSearchPeriod and not repeated each frame.
          const double now = world().clock().time;
          if (now - lastSearch > kNearestPartnerSearchPeriod) {
            lastSearch = now;
            targetChanged |= ChangeTarg_toNearest_monster();
          }
          break;
        }
      }
    }
    Character* target = currentTarget();
    I_WanderChaseFlee* l = guard.loco.get();
    // A lost target or a missing movement controller leaves the loop as well: ChargeAbility
    // decides again for the first and charges on the spot for the second.
    if (isLiving(target) && l) {
      l->set_destination(target->transform().position());
      // The destination follows the target each frame, but the band is set only for a new target.
      if (targetChanged) {
        targetChanged = false;
        l->set_stayWithinRange_mode(keepBand);
      }
      const float d = glm::distance(l->position(), l->destination());
      // Keeps approaching until the distance is within the start range. With limits 2 and 6, a
      // distance of 8 waits and 6 goes on. A reached path end overrides this, so a monster that
      // can get no closer does not wait forever.
      if ((d < rules.minDist_START_Charging || d > rules.maxDist_START_Charging) && !pathEndReached) {
        co_await engine::NextFrame{};
        continue;
      }
    }
    break;
  }
  // Removed before the charge routine starts, so that a path end during charging no longer reaches
  // this routine's flag; the guard covers the case of being stopped earlier.
  if (I_WanderChaseFlee* l = guard.loco.get()) l->remove_onPathEnd_reached(&pathEndReached);
  startRoutine(ChargeAbility(chosen, overrider));
}

// Starts the charge, then watches it frame by frame. The loop tests in a fixed order: a lost
// target comes before a finished charge, and a finished charge before a countered one.
engine::Sequence AbilBrain_MatrixBased::ChargeAbility(const AbilityInfo* abil_info, ChosenDecisionCallbacks* overrider) {
  while (Core::isPaused()) co_await engine::NextFrame{};
  if (!isLiving(currentTarget()) || !abil_info) {
    DecideNextAction(overrider);
    co_return;
  }
  Character* owner = OWNER();
  // A dying owner ends the chain here without a new decision.
  if (!isLiving(owner)) co_return;
  const AbilChooseRules* found = ruleOf(abil_info);
  const AbilChooseRules rules = found ? *found : AbilChooseRules{};
  // Reset before BeginCharging, so a result reported during that call is not wiped out and one
  // left from an earlier charge is not taken for this one.
  _chargeDone = false;
  _chargeCountered = false;
  if (AbilityCharger* charger = abilCharger()) {
    charger->BeginCharging(*abil_info, true, _onCompletedCb, _onCounteredCb, AbilityCharger::AnimLaunch{},
                           [this](AbilityClass c) { Launch_UseAbility_Anim(c); }, rules.do_useAnim_when_ChargedPcnt);
  } else {
    // No charger to charge with: the ability is used at once (logged, the fight goes on).
    engine::log::error("AbilBrain_MatrixBased: " + std::string(gameObject().name()) +
                       " has no ability charger; used uncharged");
    _chargeDone = true;
  }
  // With itself as target the monster keeps its movement mode, since a distance band around its
  // own position would mean nothing.
  if (currentTarget() != owner) {
    if (I_WanderChaseFlee* l = loco())
      l->set_stayWithinRange_mode(
          {rules.minDist_whileCharging, rules.bestDist_whileCharging, rules.maxDist_whileCharging});
  }
  for (;;) {
    while (Core::isPaused()) co_await engine::NextFrame{};
    Character* target = currentTarget();
    if (!isLiving(target)) {
      DecideNextAction(overrider);
      co_return;
    }
    if (_chargeDone) {
      startRoutine(UseAbility(abil_info, overrider));
      co_return;
    }
    if (_chargeCountered) {
      DecideNextAction(overrider);
      co_return;
    }
    // The band was set once above; only the point it refers to moves with the target.
    if (I_WanderChaseFlee* l = loco()) l->set_destination(target->transform().position());
    co_await engine::NextFrame{};
  }
}

namespace {
// Takes its arguments by value because the caller goes on during the delay. The source is held by
// handle, so if it is destroyed meanwhile the cast gives null and nothing is played.
engine::Sequence playVoiceLater(engine::Handle<engine::Component> source, float delay) {
  co_await engine::WaitSeconds{delay};
  if (auto* s = dynamic_cast<engine::audio::AudioSource*>(source.get())) s->play();
}
}  // namespace

engine::Sequence AbilBrain_MatrixBased::UseAbility(const AbilityInfo* abil_info, ChosenDecisionCallbacks* overrider) {
  if (!isLiving(currentTarget()) || !abil_info) {
    DecideNextAction(overrider);
    co_return;
  }
  while (Core::isPaused()) co_await engine::NextFrame{};
  // Notified before the instance is created, so the notice is given even when no instance comes
  // out of it.
  abilCooldowns().Notify_willInvokeAbility(*abil_info);
  engine::GameObject* pivot = nullptr;
  engine::audio::AudioClipPtr soundToPlay;
  float soundDelay = 0.0f;
  GetAbilPivot_and_CharacterSound(*abil_info, pivot, soundToPlay, soundDelay);
  Character* owner = OWNER();
  engine::audio::AudioSource* voice = owner ? owner->talking_audioSource() : nullptr;
  // A voice that is still speaking is not cut off; the ability's sound is then dropped, not
  // queued.
  if (voice && !voice->isPlaying()) {
    voice->setClip(soundToPlay);
    AudioMisc::setSourcesPitch_viaVariation(PitchVariation::variate_10_percent_down, *voice);
    if (soundToPlay) {
      // Runs as a sequence of its own, so the voice delay does not hold back the ability below.
      if (soundDelay != 0.0f)
        startSequence(playVoiceLater(engine::Handle<engine::Component>(voice), soundDelay));
      else
        voice->play();
    }
  }
  CharacterAbility* instance = nullptr;
  if (AbilityInstantiator* instantiator = abilityInstantiator()) {
    Abil_std_InstantiationArgs args(owner, abil_info, pivot, currentTarget());
    instance = instantiator->InstantiateAbil(args);
  } else {
    engine::log::error("AbilBrain_MatrixBased: " + std::string(gameObject().name()) + " has no ability instantiator");
  }
  // Only real instances are counted, but the two calls below run with a null instance too, so an
  // override of OnInstantiated_Abil must expect one.
  if (instance) ++_abilityUseCount;
  set_recentlyCreated(instance, abil_info);
  OnInstantiated_Abil();
  const AbilChooseRules* found = ruleOf(abil_info);
  // Holds the next decision back for the ability's visual duration. The value is read before the
  // wait, so the rule pointer is not used after it.
  co_await engine::WaitSeconds{found ? found->abil_visualDuration : AbilChooseRules{}.abil_visualDuration};
  DecideNextAction(overrider);
}

// Movement behaviours -----------------------------------------------------------------------------------

engine::Sequence AbilBrain_MatrixBased::Wander_untilEngaged(ChosenDecisionCallbacks* overrider) {
  if (I_WanderChaseFlee* l = loco()) {
    Character* owner = OWNER();
    // The wander area is centred on where the monster stands now; without an owner the
    // controller's own position serves instead.
    l->set_destination(owner ? owner->transform().position() : l->position());
    l->set_wanderAround_mode(kWanderMaxDist, kWanderPause);
  }
  for (;;) {
    MonsterCharacter* m = monsterChar();
    // Polled each frame, so that being engaged ends the wandering without a timer to run out
    // first.
    if (m && m->isEngaged()) {
      DecideNextAction(overrider);
      co_return;
    }
    co_await engine::NextFrame{};
  }
}

// Keeps its distance and decides again at intervals without ending itself. The action installed
// below turns another Wait into a flag, so the same routine goes on and no second one starts.
engine::Sequence AbilBrain_MatrixBased::DoingNothing_maintainUsualDist(ChosenDecisionCallbacks* overrider) {
  bool keepWaiting = false;
  // Set up before the action is installed, so the action, which points to a local of this routine,
  // is cleared however the routine ends.
  ActionGuard guard{overrider ? &overrider->_doNothing_maintainBestDist : nullptr};
  if (overrider) {
    bool* flag = &keepWaiting;
    overrider->_doNothing_maintainBestDist = [flag] { *flag = true; };
  }
  // A usual distance of 10 with a deviation of 2 gives the band 8, 10, 12 as minimum, best and
  // maximum.
  if (I_WanderChaseFlee* l = loco())
    l->set_stayWithinRange_mode(
        {_aggroTarg_usualDist - _usualDist_deviation, _aggroTarg_usualDist, _aggroTarg_usualDist + _usualDist_deviation});
  for (;;) {
    ChangeMostAggroed_asTarg();
    if (Character* target = currentTarget())
      if (I_WanderChaseFlee* l = loco()) l->set_destination(target->transform().position());
    // Must be reset before each decision. A flag left over from the last pass would keep this
    // routine alive beside the newly started one.
    keepWaiting = false;
    DecideNextAction(overrider);
    if (!keepWaiting) co_return;  // the guard removes the action; the new routine already runs
    co_await engine::WaitSeconds{kWaitRedecideSec};
  }
}

namespace {
/// The mean position of the living knights; false when there is none.
bool livingKnightsCentre(glm::vec3& centre) {
  glm::vec3 sum(0.0f);
  int n = 0;
  for (const engine::Handle<PlayerCharacter>& h : PlayerCharacter::ST_allPlayers()) {
    PlayerCharacter* knight = h.get();
    // Knights about to die do not pull the centre towards them. Two living ones at x = 0 and x = 6
    // give x = 3.
    if (!isLiving(knight)) continue;
    sum += knight->transform().position();
    ++n;
  }
  // Avoids dividing by zero and leaves centre as the caller had it.
  if (n == 0) return false;
  centre = sum / static_cast<float>(n);
  return true;
}
}  // namespace

// Flees from the middle of the living knights and decides again after each kRunAwayRedecideSec,
// going on as long as the decision is to run away.
engine::Sequence AbilBrain_MatrixBased::RunAway(ChosenDecisionCallbacks* overrider) {
  glm::vec3 fleePoint(0.0f);
  if (!livingKnightsCentre(fleePoint)) {
    // With no knight to flee from, a frame passes first; a repeated choice to flee would otherwise
    // come straight back here within the same frame.
    co_await engine::NextFrame{};
    DecideNextAction(overrider);
    co_return;
  }
  bool keepRunning = false;
  ActionGuard guard{overrider ? &overrider->_runAway : nullptr};
  if (overrider) {
    bool* flag = &keepRunning;
    overrider->_runAway = [flag] { *flag = true; };
  }
  for (;;) {
    // The flee band in every pass, not only the first: a re-decision may have started a routine
    // that set its own band (a wait) and then chosen to run on, leaving that band in force.
    if (I_WanderChaseFlee* l = loco()) {
      l->set_stayWithinRange_mode(kRunAwayBand);
      // The point fled from is passed as the destination, just as a target is elsewhere; the band,
      // not the point, makes the monster keep away.
      l->set_destination(fleePoint);
    }
    co_await engine::WaitSeconds{kRunAwayRedecideSec};
    // Cleared for the same reason as in the waiting routine: only a fresh choice to run may keep
    // this one going.
    keepRunning = false;
    DecideNextAction(overrider);
    if (!keepRunning) co_return;
    // Taken anew after each pass, so the flight follows the knights as they move or die.
    if (!livingKnightsCentre(fleePoint)) {
      // Cleared by hand because the guard acts only when the routine ends. Were the action still
      // installed, a choice to flee in the decision below would merely set a flag that is no
      // longer read, and no routine would carry on.
      if (guard.action) *guard.action = nullptr;
      // Disarms the guard: the decision below may start a new flight that installs its own action
      // in the same slot, and this routine's end must not erase it.
      guard.action = nullptr;
      co_await engine::NextFrame{};
      DecideNextAction(overrider);
      co_return;
    }
  }
}

}  // namespace hw
