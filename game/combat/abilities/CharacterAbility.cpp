/*
 * Carries an ability instance from creation to destruction and routes its ticks and parameter
 * reads. Creation joins the world's registry and Core's restart and late groups; from then on the
 * late step checks whether the ability should end, and kill requests lead through one destruction
 * sequence that leaves the registry before the object is destroyed. A tick sets the current
 * target, asks the concrete class for a change and hands it on with a direction. Parameter reads
 * of all abilities share a single cached table, so its content belongs to the latest key asked
 * for.
 */
#include "game/combat/abilities/CharacterAbility.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/combat/Character.h"
#include "game/combat/abilities/AbilityManager.h"
#include "game/combat/abilities/AbilityRuntime.h"
#include "game/combat/abilities/I_AbilityBrain.h"
#include "game/foundation/Core.h"

namespace hw {

namespace {

// The shared parameter table and the key it was last built for (class-wide).
struct ParamCache {
  AbilityParamTable table;
  // A lookup without a world also gives -1, and paramTable accepts a match only for frames from 0
  // up, so such a lookup rebuilds every time.
  int64_t frame = -1;
  uint32_t ownerTable = 0;
  engine::ObjectId owner;
  AbilityClass abilityClass = nullptr;
  bool built = false;
};
ParamCache& paramCache() {
  static ParamCache c = [] {
    ParamCache p;
    // More names than any ability has, each with room for a longer name than the catalogue's
    // longest (31 characters), so that no fill of the table during play allocates.
    p.table.reserve(32, 48);
    return p;
  }();
  return c;
}

}  // namespace

CharacterAbility::CharacterAbility() = default;
CharacterAbility::~CharacterAbility() = default;

// Set by internal_Apply for the length of one tick and reset after it, so code running outside a
// tick should expect null.
I_CombatCharacter* CharacterAbility::currTargChar() const { return _cdata.currTargChar.get(); }
I_CombatCharacter* CharacterAbility::owner_character() const { return _cdata._OWNER_character.get(); }

// typeid on the polymorphic object names the concrete class even though the call sits in the base.
AbilityClass CharacterAbility::_type() const { return engine::TypeRegistry::instance().find(typeid(*this)); }

bool CharacterAbility::isTrashcanned(const Character& c) const {
  return !_trashcan.empty() && _trashcan.contains(c.id());
}

// Steps ------------------------------------------------------------------------------------------------

void CharacterAbility::Awake_callback() {
  _bournTime = static_cast<float>(world().clock().time);
  AbilityManager* catalogue = AbilityManager::instance();
  // A class without an entry is logged, yet the instance still registers and runs, with its gist
  // left at the default.
  const AbilityInfo* info = catalogue ? catalogue->getAbilityInfo(_type()) : nullptr;
  if (info)
    _cdata._gist = info->gist;
  else
    engine::log::error("CharacterAbility: " + typeName() + " has no entry in the ability catalogue");
  AbilityRuntime::of(world()).RegisterActiveAbility(*this);
  _isActive = true;
  Core::register_OnSceneRestart(Callback0(this, &CharacterAbility::OnSceneRestart_relay));
  Core::register_forLateUpdate(Callback0(this, &CharacterAbility::LateStep));
}

void CharacterAbility::Start_FirstUpdate() { OnAbilityStart(); }

void CharacterAbility::Update_callback() {
  if (_allowUpdates) AbilityUpdate();
}

void CharacterAbility::OnDestroy_callback() {
  // The callbacks are built again from the same object and member that Awake_callback registered,
  // so a change to one side must be made on the other.
  Core::unregister_OnSceneRestart(Callback0(this, &CharacterAbility::OnSceneRestart_relay));
  Core::unregister_LateUpdate(Callback0(this, &CharacterAbility::LateStep));
  // Covers objects destroyed without KillAbility. After a normal kill the ability has already
  // left, and leaving again changes nothing.
  leaveActive();
}

void CharacterAbility::LateStep() {
  if (!_allowUpdates) return;
  const float age = static_cast<float>(world().clock().time) - _bournTime;
  // Exactly -1 means no limit, so a limit of 0 ends the ability in the first late phase with an
  // age above 0. If a delayed kill is already under way, the request made here is ignored.
  if (_autoKillAfter != -1.0f && age > _autoKillAfter) {
    KillAbility();
    return;
  }
  // Cleared ahead of AbilityLateUpdate, so an override starts its count from 0.
  _cdata.num_of_altered_abilities = 0;
  AbilityLateUpdate();

  if (!_kill_ifTrashcanned_wasRequested || age < _minTimeBefore_tryKillSelf) return;
  // One listed character that is alive, not dying and not in the trashcan keeps the ability going.
  // An empty list holds nothing back, so the ability may then end as soon as the minimum age is
  // reached.
  for (const auto& h : _kill_ifTrashcanned_allThese) {
    Character* c = h.get();
    if (c && !c->is_will_die() && !isTrashcanned(*c)) return;
  }
  // Asked last, and again in each later late step until it agrees; without a predicate the kill
  // goes ahead.
  if (_onKeepChecking_ifAllowedToKill && !_onKeepChecking_ifAllowedToKill()) return;
  KillAbility();
}

// Lifetime ---------------------------------------------------------------------------------------------

void CharacterAbility::AutoKill_ifTrashcanned_allThese(std::span<const engine::Handle<Character>> characters,
                                                       float minTimeBefore_tryKillSelf) {
  // The handles are copied, so the caller's list need not outlive the call, and a second call
  // replaces the first list. The minimum time is compared with the age since birth, not with the
  // time since this call.
  _kill_ifTrashcanned_allThese.assign(characters.begin(), characters.end());
  _minTimeBefore_tryKillSelf = minTimeBefore_tryKillSelf;
  _kill_ifTrashcanned_wasRequested = true;
}

void CharacterAbility::KillAbility(float optionalDelay, bool unregister_imediately) {
  if (!alive()) return;
  // Later requests are ignored while a destruction is under way. One whose sequence was stopped
  // (a restart stops every sequence of the ability, its pending destruction among them) is no
  // longer under way: the ability would otherwise stay for good.
  if (_isAlmostDisabled && (!_destructionCrtn || world().sequences().running(_destructionCrtn))) return;
  if (_destructionCrtn) stopSequence(_destructionCrtn);
  // The sequence runs up to its first wait inside this call, so after a kill without delay the
  // ability has already left the registry when KillAbility returns.
  _destructionCrtn = startSequence(destructionSequence(optionalDelay, unregister_imediately));
  if (!_destructionCrtn) {
    // An inactive object hosts no sequences: end it by the engine's timed destruction instead.
    _isAlmostDisabled = true;
    // No later step will run here, so updates stop and OnAbilityDestroy is called now even when a
    // delay was given; the delay only postpones the object's removal. The flag set above, with no
    // sequence handle, makes further requests return early.
    _allowUpdates = false;
    leaveActive();
    OnAbilityDestroy();
    world().destroy(&gameObject(), std::max(0.0f, optionalDelay));
  }
}

engine::Sequence CharacterAbility::destructionSequence(float optionalDelay, bool unregister_imediately) {
  _isAlmostDisabled = true;
  // Only an exact 0 takes this branch. A negative delay takes the path below, where the ability
  // keeps updating for the two frames unless it was unregistered at once.
  if (optionalDelay == 0.0f) {
    _allowUpdates = false;
    leaveActive();
    co_await engine::NextFrame{};
    co_await engine::NextFrame{};
    destroyNow();
    co_return;
  }
  if (unregister_imediately) {
    leaveActive();
    _allowUpdates = false;
  }
  const double requested = world().clock().time;
  co_await engine::NextFrame{};
  co_await engine::NextFrame{};
  // The two frames count toward the delay: with 1 s asked and frames of 0.02 s, about 0.96 s are
  // left to wait. A delay shorter than the two frames adds no wait.
  const float remaining = optionalDelay - static_cast<float>(world().clock().time - requested);
  if (remaining > 0.0f) co_await engine::WaitSeconds{remaining};
  leaveActive();
  _allowUpdates = false;
  destroyNow();
}

void CharacterAbility::leaveActive() {
  _isActive = false;
  // Looks the registry up instead of calling `of`, which would create one, so leaving during
  // teardown makes no new object.
  if (AbilityRuntime* r = world().service<AbilityRuntime>()) r->tryUnregisterActiveAbility(*this);
}

void CharacterAbility::destroyNow() {
  // The hook runs first, while the object and its sequences still exist.
  OnAbilityDestroy();
  stopAllSequences();  // the running destruction step ends right after this step
  world().destroy(&gameObject());
}

// Named parameters ----------------------------------------------------------------------------------

const AbilityParamTable& CharacterAbility::paramTable(const engine::World* world, const Character* owner,
                                                      AbilityClass abilityClass) {
  ParamCache& c = paramCache();
  const int64_t frame = world ? world->clock().frameCount : -1;
  const uint32_t ownerTable = owner ? owner->table().tableId() : 0;
  const engine::ObjectId ownerId = owner ? owner->id() : engine::ObjectId{};
  // All parts of the key must match. There is one slot, so reads that alternate between two
  // classes in a frame rebuild each time, and brain extras that change after the build are not
  // seen until the next frame or another key. The returned reference shows other values once a
  // different key is looked up, so callers read from it at once.
  if (c.built && frame >= 0 && c.frame == frame && c.ownerTable == ownerTable && c.owner == ownerId &&
      c.abilityClass == abilityClass)
    return c.table;
  c.built = true;
  c.frame = frame;
  c.ownerTable = ownerTable;
  c.owner = ownerId;
  c.abilityClass = abilityClass;
  c.table.clear();
  // Without an owner or a brain only the catalogue contributes, and without a catalogue entry as
  // well the table stays empty.
  if (owner)
    if (I_AbilityBrain* brain = owner->abilityBrain_interface())
      brain->internal_fill_ExtraParams_forAbility(c.table, abilityClass);
  AbilityManager* catalogue = AbilityManager::instance();
  if (const AbilityInfo* info = catalogue ? catalogue->getAbilityInfo(abilityClass) : nullptr)
    info->add_allowed_defaultValues_ofParams(c.table);
  return c.table;
}

float CharacterAbility::getParameter_value(const CharacterAbility& ability, std::string_view parameter_name) {
  // Once the owner is gone `_owner()` is null, the key changes, and the value comes from the
  // catalogue alone.
  const AbilityParamTable& t = paramTable(&ability.world(), ability._owner(), ability._type());
  auto it = t.find(parameter_name);
  if (it != t.end()) return it->second;
  engine::log::error("CharacterAbility: " + ability.typeName() + " has no parameter \"" + std::string(parameter_name) +
                     "\"; using 0");
  return 0.0f;
}

float CharacterAbility::getParameter_value(const Character* owner, AbilityClass abilityClass,
                                           std::string_view parameter_name) {
  // Without an owner there is no world to take a frame from, so each such call rebuilds the shared
  // table.
  const AbilityParamTable& t = paramTable(owner ? &owner->world() : nullptr, owner, abilityClass);
  auto it = t.find(parameter_name);
  if (it != t.end()) return it->second;
  engine::log::error("CharacterAbility: " + std::string(abilityClass ? abilityClass->name : "(no class)") +
                     " has no parameter \"" + std::string(parameter_name) + "\"; using 0");
  return 0.0f;
}

bool CharacterAbility::hasParameter_value(const CharacterAbility& ability, std::string_view parameter_name) {
  const AbilityParamTable& t = paramTable(&ability.world(), ability._owner(), ability._type());
  // Logs nothing for a missing name, so it suits optional parameters; a read right after it with
  // the same key reuses the table.
  return t.find(parameter_name) != t.end();
}

bool CharacterAbility::hasParameter_value(const Character* owner, AbilityClass abilityClass,
                                          std::string_view parameter_name) {
  const AbilityParamTable& t = paramTable(owner ? &owner->world() : nullptr, owner, abilityClass);
  return t.find(parameter_name) != t.end();
}

// Ticks --------------------------------------------------------------------------------------------------

void CharacterAbility::internal_Apply(Character& targetedChar, const std::vector<CharacterAbility*>& others) {
  // Must be set before GiveStatChanges and GiveImpactDirection, which take the target from the
  // instance data.
  _cdata.currTargChar = &targetedChar;
  if (_trashcan.empty() || !isTrashcanned(targetedChar)) {
    std::optional<HealthChange_AbilOutput> result = GiveStatChanges(others);
    // A health change of exactly 0 drops the whole result, and no direction is computed.
    if (result && result->healthChange != 0.0f) {
      glm::vec3 dir = GiveImpactDirection(&targetedChar);
      const float len = glm::length(dir);
      // An owner 3 along x and 4 along z from the target gives length 5 and direction (0.6, 0,
      // 0.8). Equal positions give a zero vector instead of a division by 0.
      dir = len > 0.0f ? dir / len : glm::vec3(0.0f);
      StatChangeTools::internal_supplyChanges(targetedChar.character_stats(), *result, dir);
    }
  }
  _cdata.currTargChar.reset();
}

// Uses the current target from the instance data, not the argument, and returns an unnormalised
// vector that internal_Apply scales. With one side missing it falls back to the other's forward,
// with both missing to +z.
glm::vec3 CharacterAbility::GiveImpactDirection(Character* /*targetedChar*/) {
  Character* owner = _cdata._OWNER_character.get();
  Character* target = _cdata.currTargChar.get();
  if (!owner && !target) return {0.0f, 0.0f, 1.0f};
  if (!owner) return target->transform().forward();
  if (!target) return owner->transform().forward();
  return owner->transform().position() - target->transform().position();
}

void CharacterAbility::AggroCurrTarg_atOwner(Character& makeAngry, float numAggroUnits) {
  // A null brain is fine here, since dynamic_cast of a null pointer gives null.
  if (auto* aggro = dynamic_cast<I_AggroKeeper*>(makeAngry.abilityBrain()))
    aggro->GrowAggro_by_nUnits(_cdata._OWNER_character.get(), numAggroUnits);
}

// Class-level hooks -----------------------------------------------------------------------------------

void CharacterAbility::OnAbility_EquippedByPlayer(Character* theEquippingPlayer, AbilityClass abilityClass) {
  if (!abilityClass) return;
  if (const auto* hook = abilityClass->hook<ClassHook>("OnEquipped_byPlayer")) (*hook)(theEquippingPlayer);
}

void CharacterAbility::OnAbility_UnequippedByPlayer(Character* theUnequippingPlayer, AbilityClass abilityClass) {
  if (!abilityClass) return;
  if (const auto* hook = abilityClass->hook<ClassHook>("OnUnequipped_byPlayer")) (*hook)(theUnequippingPlayer);
}

void CharacterAbility::Init() {
  static bool done = false;
  if (done) return;
  // Set before the work, so a nested call returns at once.
  done = true;
  StatChangeTools::StaticInit();
  paramCache();  // made now, with its room, rather than at the first ability's parameter read
}

}  // namespace hw
