/*
 * Connects the card pages to the engine's type registry and to the progression records. The hook
 * functions look up the page instance at the moment of the call, so an unlock that arrives while
 * the page does not exist changes nothing here.
 */
#include "game/screens/cards/register_cards.h"

#include "engine/core/type_registry.h"
#include "game/progression/CardPageHooks.h"
#include "game/screens/cards/AbilCardToken_Manager.h"
#include "game/screens/cards/AbilitiesPage_Builder.h"
#include "game/screens/cards/AbilityCard_infoPanel.h"
#include "game/screens/cards/AbilsAndPerks_Ribbon.h"
#include "game/screens/cards/PerkCardToken_Manager.h"
#include "game/screens/cards/PerkCard_infoPanel.h"

namespace hw {

namespace {
void abilityUnlocked(const std::string& name) {
  if (AbilCardToken_Manager* page = AbilCardToken_Manager::instance()) page->EnsureToken_isVisuallyUnlocked(name);
}
void perkUnlocked(const std::string& name) {
  if (PerkCardToken_Manager* page = PerkCardToken_Manager::instance()) page->EnsureToken_isVisuallyUnlocked(name);
}
// The whole page is set up anew, where the two unlock hooks touch one token by name.
void abilitiesRecordReplaced() {
  if (AbilCardToken_Manager* page = AbilCardToken_Manager::instance()) page->ReInit();
}
}  // namespace

void registerCardsTypes() {
  auto& r = engine::TypeRegistry::instance();
  // The second template argument is the type's base class. Bases that belong to this list are
  // registered before the types derived from them, an order to keep when adding a type.
  r.add<AltCurrToken_Slot_UI, engine::Component>("AltCurrToken_Slot_UI");
  r.add<AltCurrToken_UI, engine::Component>("AltCurrToken_UI");
  r.add<AbilCardToken_UI, AltCurrToken_UI>("AbilCardToken_UI");
  r.add<PerkCardToken_UI, AltCurrToken_UI>("PerkCardToken_UI");
  r.add<PerkTokenSlot_TouchSensor, engine::Component>("PerkTokenSlot_TouchSensor");
  r.add<CardTokenManager, Monobehoover>("CardTokenManager");
  r.add<AbilCardToken_Manager, CardTokenManager>("AbilCardToken_Manager");
  r.add<PerkCardToken_Manager, CardTokenManager>("PerkCardToken_Manager");
  r.add<Abil_UpgradeData_Displayer, engine::Component>("Abil_UpgradeData_Displayer");
  r.add<AbilityCard_infoPanel, Monobehoover>("AbilityCard_infoPanel");
  r.add<PerkCard_infoPanel, Monobehoover>("PerkCard_infoPanel");
  r.add<AbilsAndPerks_Ribbon, Monobehoover>("AbilsAndPerks_Ribbon");
  r.add<AbilitiesPage_Builder, Monobehoover>("AbilitiesPage_Builder");
  // The hooks are addresses of free functions that hold no page, so calling this function again
  // stores the same values.
  CardPageHooks& hooks = CardPageHooks::installed();
  hooks.abilityUnlocked = &abilityUnlocked;
  hooks.perkUnlocked = &perkUnlocked;
  hooks.abilitiesRecordReplaced = &abilitiesRecordReplaced;
}

}  // namespace hw
