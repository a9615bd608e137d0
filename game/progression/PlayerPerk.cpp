/*
 * Makes, finds and destroys perk objects through one static table from owner to perk handles.
 * createPerkGO fills the table, and both destroyPerkGO and onDestroyed take entries out, dropping
 * an owner's entry once its list is empty. Perks are matched by exact class, so a subclass does
 * not count as its base.
 */
#include "game/progression/PlayerPerk.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/combat/Character.h"

namespace hw {

std::unordered_map<engine::Handle<Character>, std::vector<engine::Handle<PlayerPerk>>>&
PlayerPerk::owner_toPerk_GO_instance() {
  static std::unordered_map<engine::Handle<Character>, std::vector<engine::Handle<PlayerPerk>>> table;
  return table;
}

PlayerPerk* PlayerPerk::createPerkGO(PerkClass perkType, Character& perkOwner) {
  const engine::TypeInfo* base = engine::TypeRegistry::instance().find<PlayerPerk>();
  // The factory test also turns away a registered class that derives from PlayerPerk but cannot be
  // built, such as an abstract one.
  if (!perkType || !base || !perkType->derivesFrom(*base) || !perkType->componentFactory) {
    engine::log::error("PlayerPerk: " + std::string(perkType ? perkType->name : "no class") +
                       " is no perk class; no perk made");
    return nullptr;
  }
  engine::GameObject* go = perkOwner.world().createObject(perkType->name + " perk, of " + perkOwner.inGame_name());
  auto* perk = dynamic_cast<PlayerPerk*>(go->addComponent(perkType->componentFactory()));
  if (!perk) {
    perkOwner.world().destroy(go);
    return nullptr;
  }
  perk->_owner = &perkOwner;
  owner_toPerk_GO_instance()[engine::Handle<Character>(&perkOwner)].emplace_back(perk);
  // Runs last so that an override can already read _owner and find itself among the owner's perks.
  perk->OnAfterAwake();
  return perk;
}

void PlayerPerk::destroyPerkGO(PerkClass perkType, Character& perkOwner) {
  auto& table = owner_toPerk_GO_instance();
  auto it = table.find(engine::Handle<Character>(&perkOwner));
  if (it == table.end()) return;
  auto& perks = it->second;
  auto found = std::find_if(perks.begin(), perks.end(), [&](const engine::Handle<PlayerPerk>& h) {
    const PlayerPerk* p = h.get();
    return p && engine::TypeRegistry::instance().find(typeid(*p)) == perkType;
  });
  if (found == perks.end()) return;
  // The pointer is taken before the erase, which invalidates `found`; the table is settled before
  // the destroy, so onDestroyed later finds no entry for this perk.
  PlayerPerk* perk = found->get();
  perks.erase(found);
  if (perks.empty()) table.erase(it);
  perkOwner.world().destroy(&perk->gameObject());
}

bool PlayerPerk::isPerkEquipped(PerkClass perkType, const Character& perkOwner) {
  for (PlayerPerk* p : perksOf(perkOwner))
    if (engine::TypeRegistry::instance().find(typeid(*p)) == perkType) return true;
  return false;
}

std::vector<PlayerPerk*> PlayerPerk::perksOf(const Character& perkOwner) {
  std::vector<PlayerPerk*> out;
  auto& table = owner_toPerk_GO_instance();
  auto it = table.find(engine::Handle<Character>(const_cast<Character*>(&perkOwner)));
  if (it == table.end()) return out;
  for (const auto& h : it->second)
    if (PlayerPerk* p = h.get()) out.push_back(p);
  return out;
}

void PlayerPerk::onDestroyed() {
  auto& table = owner_toPerk_GO_instance();
  // Searches each owner's list for this perk instead of looking up _owner, so it does not depend
  // on the owner still being alive.
  for (auto it = table.begin(); it != table.end(); ++it) {
    auto& perks = it->second;
    auto self = std::find(perks.begin(), perks.end(), engine::Handle<PlayerPerk>(this));
    if (self == perks.end()) continue;
    perks.erase(self);
    if (perks.empty()) table.erase(it);
    // Returning at once matters: erasing the table entry invalidates the loop's iterator.
    return;
  }
}

}  // namespace hw
