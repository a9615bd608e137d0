/*
 * Keeps, per world, the registries of live abilities and of abilities being charged. The first
 * call to of() creates the holder object, and onCreated attaches it as the world's service, which
 * later calls find. Both registries hold handles and match them by object id, so an object that
 * has gone away is skipped when its handle no longer resolves. Their storage is borrowed from the
 * world's CombatSpares, if it has one, and handed back on destruction.
 */
#include "game/combat/abilities/AbilityRuntime.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/combat/abilities/CharacterAbility.h"

namespace hw {

AbilityRuntime& AbilityRuntime::of(engine::World& world) {
  if (AbilityRuntime* r = world.service<AbilityRuntime>()) return *r;
  engine::GameObject* go = world.createObject("Ability Runtime");
  // Keeps the registries alive when another scene is loaded into the same world.
  world.keepAcrossLoads(go);
  return *go->addComponent<AbilityRuntime>();
}

void AbilityRuntime::onCreated() {
  // A second runtime in the same world does not displace the one already attached.
  if (!world().service<AbilityRuntime>()) world().attachService<AbilityRuntime>(this);
  // Room for more than a fight has at once, so that the registries do not grow during play.
  if (CombatSpares* spares = world().service<CombatSpares>()) {
    _active = spares->takeActiveAbilities();
    _charging = spares->takeChargingAbilities();
  } else {
    _active.reserve(CombatSpares::kActiveAbilitiesRoom);
    _charging.reserve(CombatSpares::kChargingAbilitiesRoom);
  }
}
void AbilityRuntime::onDestroyed() {
  world().detachService<AbilityRuntime>(this);
  if (CombatSpares* spares = world().service<CombatSpares>())
    spares->giveAbilityRegistries(std::move(_active), std::move(_charging));
  // A moved-from vector has no guaranteed content, and without spares nothing was moved; clearing
  // leaves both registries empty either way.
  _active.clear();
  _charging.clear();
}

void AbilityRuntime::RegisterActiveAbility(CharacterAbility& ability) {
  if (!IsAbilityActive(ability)) _active.emplace_back(&ability);
}

void AbilityRuntime::tryUnregisterActiveAbility(CharacterAbility& ability) {
  const engine::ObjectId id = ability.id();
  auto it = std::find_if(_active.begin(), _active.end(), [id](const auto& h) { return h.id() == id; });
  if (it != _active.end()) _active.erase(it);
}

bool AbilityRuntime::IsAbilityActive(const CharacterAbility& ability) const {
  const engine::ObjectId id = ability.id();
  return std::any_of(_active.begin(), _active.end(), [id](const auto& h) { return h.id() == id; });
}

// Lists each class once, in order of first registration: three live instances of one class and one
// of another give two classes.
std::vector<AbilityClass> AbilityRuntime::get_currentlyActiveAbilities_copy() const {
  std::vector<AbilityClass> out;
  for (const auto& h : _active) {
    CharacterAbility* a = h.get();
    AbilityClass cls = a ? a->_type() : nullptr;
    if (cls && std::find(out.begin(), out.end(), cls) == out.end()) out.push_back(cls);
  }
  return out;
}

void AbilityRuntime::RegisterChargingAbility(const AbilityInfo& info, engine::Component& charger) {
  auto it = std::find_if(_charging.begin(), _charging.end(), [&](const auto& e) { return e.first == &info; });
  if (it == _charging.end()) {
    _charging.emplace_back(&info, CombatSpares::ChargingAbilities::value_type::second_type{});
    // emplace_back may move the pairs, which invalidates the earlier iterator, so it is taken
    // again from the end.
    it = std::prev(_charging.end());
  }
  // A charger is entered once per ability however often it registers, so a single unregistration
  // removes it.
  const engine::ObjectId id = charger.id();
  if (std::none_of(it->second.begin(), it->second.end(), [id](const auto& h) { return h.id() == id; }))
    it->second.emplace_back(&charger);
}

void AbilityRuntime::UnregisterAbilityCharging(const AbilityInfo& info, engine::Component& charger) {
  auto it = std::find_if(_charging.begin(), _charging.end(), [&](const auto& e) { return e.first == &info; });
  if (it == _charging.end()) return;
  const engine::ObjectId id = charger.id();
  auto& chargers = it->second;
  // The ability's pair stays even when its last charger goes, so a later charge finds it again
  // instead of adding another.
  chargers.erase(std::remove_if(chargers.begin(), chargers.end(), [id](const auto& h) { return h.id() == id; }),
                 chargers.end());
}

// A charger counts only while its handle resolves, so one destroyed without unregistering does not
// keep the ability charging.
bool AbilityRuntime::isAbilityCharging(const AbilityInfo& info) const {
  auto it = std::find_if(_charging.begin(), _charging.end(), [&](const auto& e) { return e.first == &info; });
  return it != _charging.end() &&
         std::any_of(it->second.begin(), it->second.end(), [](const auto& h) { return h.get(); });
}

std::vector<const AbilityInfo*> AbilityRuntime::get_currentlyChargingAbilities_copy() const {
  std::vector<const AbilityInfo*> out;
  out.reserve(_charging.size());
  for (const auto& e : _charging) out.push_back(e.first);
  return out;
}

}  // namespace hw
