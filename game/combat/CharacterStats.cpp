/*
 * Holds a character's raw stats and carries health changes from arrival to commit. Init binds the
 * clock, creates the extras and archives and fills the vectors from the level's curves; until
 * then, calls that change modifiers are refused with a warning. During a frame, changes pass the
 * shields and add up in the pending vector. The floating number is read from that vector, so it
 * has to come before the commit, which scales, adds, clamps, tells the listeners and clears. Calls
 * that touch health or its shields also raise the redraw flags.
 */
#include "game/combat/CharacterStats.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/foundation/Extensions.h"

namespace hw {

CharacterStats::CharacterStats(CombatClock& clock) : _clock(&clock) {}

// The static empty asset outlives the call, so the returned reference stays valid when no curves
// were set.
const CharStatsCurves& CharacterStats::statConversionCurves() const {
  static const CharStatsCurves empty;
  return _statConversionCurves ? *_statConversionCurves : empty;
}

int32_t CharacterStats::level_1based() const { return _setUpLevel_1based; }

// Guards the calls that change the extras, which would otherwise dereference an empty optional;
// `operation` only names the caller in the warning.
bool CharacterStats::extrasReady(const char* operation) const {
  if (_statsExtras) return true;
  engine::log::warning(std::string("CharacterStats.") + operation +
                       ": the stat block is not bound to its character yet (Init); ignored");
  return false;
}

// Set-up ------------------------------------------------------------------------------------------

void CharacterStats::InitReferences(I_CombatCharacter& myCharacter) {
  engine::Object& obj = myCharacter.combatant_object();
  _myCharacterObj = engine::Handle<engine::Object>(&obj);
  _myCharacter = &myCharacter;
  setUpLevel(myCharacter.Level_1based());
  _clock->bind(&obj.world().clock(), obj.world().tableId());
  _stats_changes = stats(0.0f);
  // A repeated call starts over: earlier modifiers, shields and both histories are dropped along
  // with the pending changes.
  _statsExtras.reset();
  _statsExtras.emplace(*this, *_clock);
  _statTaken_Archive.emplace(*_clock);
  _statDealt_Archive.emplace(*_clock);
  // Set last, because the inline readers and the frame upkeep dereference the extras and archives
  // on this flag alone.
  _isInitialized = true;
}

// Curves are indexed from 0, so level 1 reads index 0. A starting value of 120 becomes both
// maximum and current, which means the stat is refilled whatever was lost before. Stats that are
// not primary keep the values the reset gave them.
void CharacterStats::setup_maxAndCurr(StatName statName, bool /*onlyClamp_CurrValues*/) {
  if (!stats::is_primaryStat(statName) || !_current_stats || !_stats_maximums) return;
  const float v = statConversionCurves().get_startingStat(statName, level_1based() - 1);
  _stats_maximums->set(statName, v);
  _current_stats->set(statName, v);
}

void CharacterStats::maxAndCurr_fromStartingStats(bool onlyClamp_CurrValues) {
  // The level comes first because the starting values below are read at it; once the owner is
  // gone, the last known level stays in use.
  if (I_CombatCharacter* o = owner()) setUpLevel(o->Level_1based());
  // Both vectors must exist before the loop, since setup_maxAndCurr does nothing without them.
  _current_stats = stats(0.0f);
  _stats_maximums = stats(1.0f);
  for (StatName s : stats::ix_to_statName) setup_maxAndCurr(s, onlyClamp_CurrValues);
  _health_UIupdate = true;
}

void CharacterStats::Init(I_CombatCharacter& myCharacter) {
  InitReferences(myCharacter);
  maxAndCurr_fromStartingStats(false);
  _health_UIupdate = _healingAbsorb_UIupdate = _dmgAbsorb_UIupdate = true;
}

// Unlike Init, this keeps the extras, the archives and the pending changes, so running modifiers
// survive it.
void CharacterStats::ReInit() {
  maxAndCurr_fromStartingStats(false);
  _health_UIupdate = _healingAbsorb_UIupdate = _dmgAbsorb_UIupdate = true;
}

// Reading -----------------------------------------------------------------------------------------

float CharacterStats::getCurrent_stat_withCoeffs(StatName stat_name) const {
  if (!_current_stats) return -1.0f;
  // Before InitReferences there are no extras and the coefficient counts as 1. A raw 80 under a
  // combined coefficient of 1.5 reads as 120, while the stored 80 is untouched.
  const float coeff =
      _statsExtras ? _statsExtras->Get_Combined_TempChange_Coeffs(stat_name, curr_or_max::fromCurrent) : 1.0f;
  return (*_current_stats)[stat_name] * coeff;
}

float CharacterStats::get_statMaximum_withCoeffs(StatName stat_name) const {
  if (!_stats_maximums) return -1.0f;
  const float coeff =
      _statsExtras ? _statsExtras->Get_Combined_TempChange_Coeffs(stat_name, curr_or_max::fromMaximum) : 1.0f;
  return (*_stats_maximums)[stat_name] * coeff;
}

float CharacterStats::stat_toUsableValue_fromCurve(StatName stat_name, float statQuantity) const {
  const int ix = statIndex(stat_name);
  const VertexGraph& curve = statConversionCurves().get_statCurve(stat_name, level_1based() - 1);
  // A stat without an index has no memo slot, so its curve is read on every call.
  if (ix < 0) return curve.getValueFor(statQuantity);
  UsableMemo& m = usableMemo(ix);
  // Graph, revision and quantity are stored together with the value because stat_toUsableValue
  // returns the value only while they still match; leaving one stale would hand out a wrong
  // number.
  m.graph = &curve;
  m.revision = curve.revision();
  m.quantity = statQuantity;
  m.value = curve.getValueFor(statQuantity);
  return m.value;
}

// Temporary modifiers and shields -------------------------------------------------------------------

void CharacterStats::Add_a_tempChange(const StatRequestor& r, StatName s, float value, float duration) {
  if (!extrasReady("Add_a_tempChange")) return;
  _statsExtras->Add_a_tempChange(r, s, value, duration);
  if (s == StatName::health) _health_UIupdate = true;
}

void CharacterStats::Rmv_a_tempChange(const StatRequestor& r, StatName s) {
  if (!extrasReady("Rmv_a_tempChange")) return;
  _statsExtras->Rmv_a_tempChange(r, s);
  // The redraw is requested whether or not an entry was removed, and also for `unknown`, which
  // does not rule health out.
  if (s == StatName::health || s == StatName::unknown) _health_UIupdate = true;
}

void CharacterStats::tryRmv_TempChange_forType(std::type_index t, StatName s) {
  if (!extrasReady("tryRmv_TempChange_forType")) return;
  _statsExtras->tryRmv_TempChange_forType(t, s);
  if (s == StatName::health) _health_UIupdate = true;
}

void CharacterStats::Set_tempChange_Coeff(const StatRequestor& r, StatName s, float value, float duration) {
  if (!extrasReady("Set_tempChange_Coeff")) return;
  _statsExtras->Set_tempChange_Coeff(r, s, value, duration);
  if (s == StatName::health) _health_UIupdate = true;
}

void CharacterStats::Rmv_a_tempChange_Coeff(const StatRequestor& r, StatName s) {
  if (!extrasReady("Rmv_a_tempChange_Coeff")) return;
  _statsExtras->Rmv_a_tempChange_Coeff(r, s);
  if (s == StatName::health || s == StatName::unknown) _health_UIupdate = true;
}

void CharacterStats::tryRmv_TempChangeCoeff_forType(std::type_index t, StatName s) {
  if (!extrasReady("tryRmv_TempChangeCoeff_forType")) return;
  _statsExtras->tryRmv_tempChangeCoeff_forType(t, s);
  if (s == StatName::health) _health_UIupdate = true;
}

void CharacterStats::Add_a_statAbsorb(const StatRequestor& r, StatName s, float amount, float duration) {
  if (!extrasReady("Add_a_statAbsorb")) return;
  _statsExtras->Add_a_statAbsorb(r, s, amount, duration);
  if (s == StatName::health || s == StatName::unknown) {
    // The sign tells the two shield kinds apart: an amount of -30 absorbs healing, 30 absorbs
    // damage, and 0 counts with the damage side.
    if (amount < 0)
      _healingAbsorb_UIupdate = true;
    else
      _dmgAbsorb_UIupdate = true;
  }
}

void CharacterStats::Forget_a_statAbsorb(const StatRequestor& r, StatName s) {
  if (!extrasReady("Forget_a_statAbsorb")) return;
  _statsExtras->Rmv_a_statAbsorb(r, s);
  // The sign of the forgotten shield is not known here, so both shield displays are redrawn.
  if (s == StatName::health || s == StatName::unknown) _healingAbsorb_UIupdate = _dmgAbsorb_UIupdate = true;
}

void CharacterStats::Rmv_a_statAbsorb_byObjType(std::type_index t, StatName s) {
  if (!extrasReady("Rmv_a_statAbsorb_byObjType")) return;
  _statsExtras->Rmv_a_statAbsorb_byObjType(t, s);
  if (s == StatName::health || s == StatName::unknown) _healingAbsorb_UIupdate = _dmgAbsorb_UIupdate = true;
}

void CharacterStats::Forget_ALL_statAbsorbs_by_allObjects() {
  if (!extrasReady("Forget_ALL_statAbsorbs_by_allObjects")) return;
  _statsExtras->Rmv_ALL_statAbsorbs_by_allObjects();
  _healingAbsorb_UIupdate = _dmgAbsorb_UIupdate = true;
}

float CharacterStats::get_statAbsorb_forDisplay_in_UI(StatName s, bool includeNegative, bool includePositive) const {
  return _statsExtras ? _statsExtras->get_statAbsorb_forDisplay_in_UI(s, includeNegative, includePositive) : 0.0f;
}

// The current quantity is not adjusted. With current and maximum at 100, adding -20 leaves 100 of
// 80 until the next commit that has a change to process clamps it.
void CharacterStats::add_to_maxStat(StatName statName, float value) {
  if (!_stats_maximums) {
    engine::log::warning("CharacterStats.add_to_maxStat: the stat block has no stat vectors yet (Init); ignored");
    return;
  }
  _stats_maximums->set(statName, (*_stats_maximums)[statName] + value);
  if (statName == StatName::health) _health_UIupdate = true;
}

void CharacterStats::register_for_onStatChange_suffered(StatName statName,
                                                        const engine::Delegate<void(float)>& functionToCall) {
  const int ix = statIndex(statName);
  if (ix < 0) {
    engine::log::warning("CharacterStats.register_for_onStatChange_suffered: needs a named stat; ignored");
    return;
  }
  _OnStatChange_Suffered[static_cast<size_t>(ix)].add(functionToCall);
  // The commit finds listeners by these bits alone, so a bit is set only once the list really
  // holds something.
  if (!_OnStatChange_Suffered[static_cast<size_t>(ix)].empty()) _listenedStats |= 1u << ix;
}

// Histories ---------------------------------------------------------------------------------------

float CharacterStats::history_fromPast(const HistoricalRetreival_Argument& arg,
                                       StatRetreivalKind taken_or_dealt) const {
  const Stat_Archive* ar = archive(taken_or_dealt);
  return ar ? ar->get_fromPast(arg) : 0.0f;
}

// Frame operations ----------------------------------------------------------------------------------

void CharacterStats::add_hp_Change_viaShields(const HealthChange_AbilOutput& change, glm::vec3 incomingImpact_dir) {
  _statsChanges_recentImpactDir = incomingImpact_dir;
  float v = change.healthChange;
  // The shields alter `v` in place. If they leave -20 of a -50 hit, -20 goes into the pending
  // vector, and the difference from the original triggers the damage shield's redraw below.
  if (change.absorbChange_ifPossible && _statsExtras && !_statsExtras->stats_Absorbs().empty())
    _statsExtras->Absorb_a_Change_ifNeeded(StatName::health, v);
  // The stamp lets this frame's commit run; without it the commit would return early and leave the
  // change pending.
  _statChangeDone_frame = _clock->frame();
  _stats_changes.set(StatName::health, _stats_changes[StatName::health] + v);
  if (v != change.healthChange) {
    if (change.healthChange < 0)
      _dmgAbsorb_UIupdate = true;
    else
      _healingAbsorb_UIupdate = true;
  }
}

void CharacterStats::upkeep() {
  if (_statsExtras) {
    bool healthRemoved = false, negRemoved = false, posRemoved = false;
    // The extras report what expired through the three flags; negative shields are those against
    // healing, hence the crossed-looking names below.
    _statsExtras->UpdateMeEveryFrame(healthRemoved, negRemoved, posRemoved);
    if (healthRemoved) _health_UIupdate = true;
    if (negRemoved) _healingAbsorb_UIupdate = true;
    if (posRemoved) _dmgAbsorb_UIupdate = true;
  }
  if (_statTaken_Archive) _statTaken_Archive->UpdateMeEveryFrame();
  if (_statDealt_Archive) _statDealt_Archive->UpdateMeEveryFrame();
}

// The sign of `h` selects the audience and `usableAmount` gives the size, so the number itself
// carries no minus. With h = -12 a monster gets a damage number and a villager gets nothing.
std::optional<FloatingHealthNumber> CharacterStats::floatingNumber_for(float h, float usableAmount, CombatantKind kind,
                                                                       glm::vec3 position) {
  if (h == 0) return std::nullopt;
  const bool isDamage = h < 0;
  const bool shown =
      isDamage ? kind == CombatantKind::Monster : (kind == CombatantKind::Villager || kind == CombatantKind::Player);
  if (!shown) return std::nullopt;
  FloatingHealthNumber n;
  // So 2.5 shows 2 and 3.5 shows 4, in the default rounding mode; an amount of 0.4 still produces
  // a request, showing 0.
  n.number = static_cast<int>(std::nearbyint(usableAmount));  // halves to the even neighbour
  n.position = position;
  n.isDamage = isDamage;
  return n;
}

std::optional<FloatingHealthNumber> CharacterStats::INTERNAL_visualize_health_changes(glm::vec3 pos) {
  const float h = _stats_changes[StatName::health];
  if (h == 0) return std::nullopt;
  I_CombatCharacter* o = owner();
  if (!o) return std::nullopt;
  // The curve is read at the size of the pending change, before the commit's coefficients and
  // clamping, so a hit larger than the remaining health shows in full.
  auto n = floatingNumber_for(h, stat_toUsableValue(StatName::health, std::fabs(h)), o->combatant_kind(), pos);
  if (!n) return std::nullopt;
  // The random offset keeps successive numbers from rising at the same point.
  n->position = pos + Extensions::randomTube_vec3(0.5f, 1.2f, 0.2f, 0.6f);
  riseFloatingNumber_viaCoreUI(*n);
  return n;
}

namespace {
CharacterStats::FloatingNumberRiser& floatingNumberRiser() {
  static CharacterStats::FloatingNumberRiser riser = nullptr;
  return riser;
}
}  // namespace

// Returning the previous riser lets a caller put it back afterwards.
CharacterStats::FloatingNumberRiser CharacterStats::setFloatingNumberRiser(FloatingNumberRiser riser) {
  FloatingNumberRiser before = floatingNumberRiser();
  floatingNumberRiser() = riser;
  return before;
}

void CharacterStats::riseFloatingNumber_viaCoreUI(const FloatingHealthNumber& number) {
  if (FloatingNumberRiser riser = floatingNumberRiser()) riser(number);
}

// A second call within the same frame adds an already cleared vector, so no change counts twice.
void CharacterStats::INTERNAL_CommitChanges_andClear() {
  if (_statChangeDone_frame != _clock->frame()) return;  // nothing arrived in this frame
  if (!_current_stats || !_stats_maximums) {
    // With no vectors to add to, the changes are dropped so that they cannot land on stats set up
    // later.
    _stats_changes.blockPaste(0.0f);
    return;
  }
  // Without coefficients every one is exactly 1: nothing to deflate.
  if (_statsExtras && !_statsExtras->curr_tempChangeCoeffs().empty())
    _statsExtras->INTERNAL_deflate_statChanges(_stats_changes);
  // current + pending, then every entry limited below by 0 and above by the raw maximum.
  stats& curr = *_current_stats;
  // With a maximum of 100, 90 + 30 ends at 100 and 20 - 50 ends at 0.
  const stats& max = *_stats_maximums;
  // Written out for the seven stats (no loop to run).
  [&]<int... I>(std::integer_sequence<int, I...>) {
    ((curr[I] = std::min(std::max(curr[I] + _stats_changes[I], 0.0f), max[I])), ...);
  }(std::make_integer_sequence<int, kStatCount>{});
  if (_listenedStats != 0)
    for (int i = 0; i < kStatCount; ++i) {
      // Listeners get the scaled change, not the part that fitted: at 20 health a -50 change is
      // still reported as -50. They run after the current vector is updated and before the pending
      // one is cleared, so both can be read.
      const float v = _stats_changes[i];
      if (v != 0 && (_listenedStats >> i & 1u) != 0) _OnStatChange_Suffered[static_cast<size_t>(i)](v);
    }
  // This tests the pending change rather than the result, so healing at full health also requests
  // a redraw.
  if (_stats_changes[StatName::health] != 0) _health_UIupdate = true;
  _stats_changes.blockPaste(0.0f);
}

}  // namespace hw
