#include "game/monsters/FightZone.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_graph.h"
#include "engine/navigation/nav_system.h"
#include "engine/render/particle_system.h"
#include "game/combat/CombatSpares.h"
#include "game/combat/NavTagMasks.h"
#include "game/combat/abilities/AbilityBrain.h"
#include "game/combat/abilities/AbilityInstantiator.h"
#include "game/combat/abilities/GluedAbils_utility.h"
#include "game/combat/hud/CharacterNameplate.h"
#include "game/foundation/Core.h"
#include "game/foundation/Extensions.h"
#include "game/monsters/MonsterAbilityBrain.h"
#include "game/monsters/MonsterCharacter.h"
#include "game/presentation/ui/CoreUI.h"

namespace hw {

namespace {
I_FloatingNameplates* nameplates() {
  CoreUI* ui = CoreUI::instance();
  return ui ? ui->floatingNameplates() : nullptr;
}

constexpr size_t kTrailSystemsListed = 2;

float healthFraction(const MonsterCharacter& m) {
  const CharacterStats& stats = m.character_stats();
  return stats.isInitialized() ? stats.stat_pcntOfMax(StatName::health) : 1.0f;
}
}  // namespace

void FightZone::onCreated() {
  if (!Extensions::TrySet_SingletonInstance(this, _fightZoneInstance)) return;
  _claimed = true;
  // Room for the crowd a scene fields, taken at its load (monsters register in play).
  _monsters_byHealthPcnt01.reserve(kStartingRoom);
  _registeredMonsters.reserve(kStartingRoom);
  _healthSnapshot.reserve(kStartingRoom);
  keepNavigationSpares(kStartingRoom);
  GluedAbils_utility::keepSpareLists(kStartingRoom);
  keepEffectRoom(kStartingRoom);
  _room = kStartingRoom;
  Core::registerForUpdate(Callback0(this, &FightZone::OnUpdate));
  Core::register_OnSceneRestart(Callback0(this, &FightZone::OnSceneRestart));
}

void FightZone::keepNavigationSpares(size_t monsters) {
  // Each monster walks with a path object of its own and a mover's lists, and asks for a second
  // path to leave its area: the navigation system keeps what is given back, so lending that many
  // now and giving them back leaves them ready for the spawns in play.
  auto* nav = world().service<engine::navigation::NavSystem>();
  if (!nav) return;
  // The reach test a monster makes once it walks (whether the knight's ground joins its own).
  nav->prepareConnectivity(NavTagMasks::playerWalkable);
  std::vector<std::shared_ptr<engine::navigation::NavPath>> paths;
  paths.reserve(2 * monsters);
  for (size_t i = 0; i < 2 * monsters; ++i) paths.push_back(nav->lendPath());
  for (auto& p : paths) nav->giveBackPath(std::move(p));
  std::vector<engine::navigation::NavSystem::MoverLists> lists(monsters);
  for (auto& l : lists) {
    l = nav->takeMoverLists();
    l.corners.reserve(engine::navigation::NavGraph::kUsualPathLength);
    l.steps.reserve(engine::navigation::NavGraph::kUsualPathLength);
  }
  for (auto& l : lists) nav->giveBackMoverLists(std::move(l));
}

void FightZone::prepareRoom(size_t monsters) {
  _room += monsters;
  _monsters_byHealthPcnt01.reserve(_room);
  _registeredMonsters.reserve(_room);
  _healthSnapshot.reserve(_room);
  keepNavigationSpares(monsters);
  GluedAbils_utility::keepSpareLists(_room);
  if (CombatSpares* spares = world().service<CombatSpares>()) spares->prepareFor(monsters);
  keepEffectRoom(monsters);
  _abilityRoomDue = true;
}

void FightZone::OnUpdate() {
  if (_abilityRoomDue) keepAbilityRoom();
  Recompute_lowestHP_monsters(false);
}

void FightZone::keepAbilityRoom() {
  // A scene's own monsters have their abilities made ready by its spawn manager at the load; a
  // crowd that passes the load's room is not the scene's: at each step every monster of the room
  // not yet covered (the load's room included) gets one instance of each ability it carries.
  _abilityRoomDue = false;
  const size_t registered = _registeredMonsters.size();
  if (registered == 0 || _abilityRoom >= _room) return;
  AbilityInstantiator::InstanceCounts counts;
  for (size_t i = _abilityRoom; i < _room; ++i)
    if (MonsterCharacter* m = _registeredMonsters[i % registered].get())
      if (auto* brain = dynamic_cast<AbilityBrain*>(m->abilityBrain()))
        AbilityInstantiator::addCarried(*brain, 1, counts);
  _abilityRoom = _room;
  engine::World scratch;
  AbilityInstantiator::prepareInstances(scratch, counts);
  // The character the crowd fights may have all of them glued at once; the characters it fights
  // (the knight and the villagers) may name every ability of the room in their histories.
  size_t instances = 0;
  for (const auto& c : counts) instances += c.second;
  _abilityInstances += instances;
  GluedAbils_utility::keepSpareLists(1, instances);
  if (CombatSpares* spares = world().service<CombatSpares>())
    spares->prepareForACrowdsTarget(_abilityInstances, kCrowdTargets);
}

void FightZone::keepEffectRoom(size_t monsters) {
  // A crowd's effects come together: a growl shows one over every monster in its range, and
  // abilities land on many at once. Storage for one live particle system a monster.
  if (auto* spares = world().service<engine::ParticleBufferSpares>()) spares->prepareSystems(monsters);
  // A weapon's trail lists its particle systems (one or two): a list a monster.
  engine::keepSpareLists<engine::Handle<engine::ParticleSystem>>(kTrailSystemsListed, monsters);
  _crowdEffects.setCap(std::max(kCrowdEffectsFloor, _room / 2));
}

void FightZone::onDestroyed() {
  if (!_claimed) return;
  Core::unregisterForUpdate(Callback0(this, &FightZone::OnUpdate));
  Core::unregister_OnSceneRestart(Callback0(this, &FightZone::OnSceneRestart));
  if (_fightZoneInstance.get() == this || !_fightZoneInstance) _fightZoneInstance = {};
}

bool FightZone::isMonsterRegistered(const MonsterCharacter* character) const {
  if (!character) return false;
  return std::any_of(_registeredMonsters.begin(), _registeredMonsters.end(),
                     [&](const engine::Handle<MonsterCharacter>& h) { return h.id() == character->id(); });
}

void FightZone::RegisterMonster(MonsterCharacter* character) {
  if (!character || isMonsterRegistered(character)) return;
  if (_claimed && _registeredMonsters.size() >= _room) prepareRoom(kRoomStep);
  _registeredMonsters.emplace_back(character);
  auto* slotMonster = dynamic_cast<MonsterChar_with_ui_ChargeSlot*>(character);
  if (!slotMonster) return;
  if (I_FloatingNameplates* plates = nameplates()) {
    if (CharacterNameplate* plate = plates->CreateNameplate_forChar(*slotMonster)) slotMonster->assignNameplate(plate);
  }
}

void FightZone::UnregisterMonster(MonsterCharacter* character) {
  if (!character) return;
  auto it = std::find_if(_registeredMonsters.begin(), _registeredMonsters.end(),
                         [&](const engine::Handle<MonsterCharacter>& h) { return h.id() == character->id(); });
  if (it == _registeredMonsters.end()) return;
  _registeredMonsters.erase(it);
  auto entry = std::find_if(_monsters_byHealthPcnt01.begin(), _monsters_byHealthPcnt01.end(),
                            [&](const auto& p) { return p.first.id() == character->id(); });
  if (entry != _monsters_byHealthPcnt01.end()) _monsters_byHealthPcnt01.erase(entry);
  auto taken = std::find_if(_healthSnapshot.begin(), _healthSnapshot.end(),
                            [&](const HealthEntry& e) { return e.monster.id() == character->id(); });
  if (taken != _healthSnapshot.end()) _healthSnapshot.erase(taken);
  auto* slotMonster = dynamic_cast<MonsterChar_with_ui_ChargeSlot*>(character);
  if (slotMonster && slotMonster->getNameplate()) {
    if (I_FloatingNameplates* plates = nameplates()) plates->Remove_Char_and_Nameplate(*slotMonster);
    slotMonster->forgetNameplate();
  }
}

int32_t FightZone::numAggroedMonsters_nonDead() const {
  int32_t n = 0;
  for (const auto& h : _registeredMonsters) {
    const MonsterCharacter* m = h.get();
    if (m && m->isEngaged() && !m->is_will_die()) ++n;
  }
  return n;
}

std::vector<MonsterCharacter*> FightZone::getRegisteredMonsters_copy() const {
  std::vector<MonsterCharacter*> out;
  out.reserve(_registeredMonsters.size());
  for (const auto& h : _registeredMonsters)
    if (MonsterCharacter* m = h.get()) out.push_back(m);
  return out;
}

void FightZone::Recompute_lowestHP_monsters(bool mustRecomputeNow) {
  const double now = world().clock().time;
  if (now == _sortByHealth_recentTime && !mustRecomputeNow && _healthSnapshot.size() == _registeredMonsters.size())
    return;
  _sortByHealth_recentTime = now;
  // The fractions are read now; the order is made at the first ask (sortHealthSnapshot).
  _healthSnapshot.clear();
  for (size_t i = 0; i < _registeredMonsters.size(); ++i) {
    const MonsterCharacter* m = _registeredMonsters[i].get();
    if (!m || m->is_will_die()) continue;
    _healthSnapshot.push_back({{healthFraction(*m), static_cast<uint32_t>(i)}, _registeredMonsters[i]});
  }
  _healthSnapshot_sorted = false;
}

void FightZone::sortHealthSnapshot() {
  if (_healthSnapshot_sorted) return;
  _healthSnapshot_sorted = true;
  // Sorted by (fraction, registration index): equal fractions keep registration order, and an
  // in-place sort over kept buffers allocates nothing (a stable sort takes a temporary buffer).
  std::sort(_healthSnapshot.begin(), _healthSnapshot.end(),
            [](const HealthEntry& a, const HealthEntry& b) { return a.key < b.key; });
  _monsters_byHealthPcnt01.clear();
  for (const HealthEntry& e : _healthSnapshot) _monsters_byHealthPcnt01.emplace_back(e.monster, e.key.first);
}

FightZone::MonsterAndHealth FightZone::get_Nth_lowestHP_monster(int32_t ix) {
  if (_healthSnapshot.size() < _registeredMonsters.size()) Recompute_lowestHP_monsters(true);
  sortHealthSnapshot();
  if (ix < 0 || static_cast<size_t>(ix) >= _monsters_byHealthPcnt01.size()) return {nullptr, 0.0f};
  const auto& e = _monsters_byHealthPcnt01[static_cast<size_t>(ix)];
  return {e.first.get(), e.second};
}

void FightZone::NotifyMonsters_HoldAggro_ProtectedChar(Character* toRemember) {
  if (!toRemember) return;
  for (const auto& h : _registeredMonsters) {
    MonsterCharacter* m = h.get();
    if (!m) continue;
    MonsterAbilityBrain* brain = m->monsterBrain();
    if (!brain || !brain->aggroHolder()) {
      engine::log::error("FightZone: a registered monster's brain is not a MonsterAbilityBrain; it is skipped");
      continue;
    }
    brain->aggroHolder()->addProtectedCharacter(toRemember);
  }
}

std::vector<MonsterCharacter*> FightZone::get_nearestMonsters(int32_t numChars, glm::vec3 world_pos,
                                                              float notCloserThan, float notFurtherThan) const {
  std::vector<std::pair<float, MonsterCharacter*>> found;
  for (const auto& h : _registeredMonsters) {
    MonsterCharacter* m = h.get();
    if (!m) continue;
    const float d = glm::distance(m->transform().position(), world_pos);
    if (d >= notCloserThan && d <= notFurtherThan) found.emplace_back(d, m);
  }
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<MonsterCharacter*> out;
  for (size_t i = 0; i < found.size() && static_cast<int32_t>(i) < numChars; ++i) out.push_back(found[i].second);
  return out;
}

MonsterCharacter* FightZone::get_nearestMonster(glm::vec3 world_pos, float notCloserThan, float notFurtherThan) const {
  std::vector<MonsterCharacter*> one = get_nearestMonsters(1, world_pos, notCloserThan, notFurtherThan);
  return one.empty() ? nullptr : one.front();
}

void FightZone::OnSceneRestart() {
  const std::vector<MonsterCharacter*> copy = getRegisteredMonsters_copy();
  for (MonsterCharacter* m : copy) UnregisterMonster(m);
  _registeredMonsters.clear();
  _monsters_byHealthPcnt01.clear();
  _healthSnapshot.clear();
  _healthSnapshot_sorted = true;
}

}  // namespace hw
