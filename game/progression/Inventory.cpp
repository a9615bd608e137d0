/*
 * Holds the player's four record holders and swaps them as a set, between the real files and the
 * tutorial copies or for a fresh run. Each swap first bumps the shared generation number, which
 * silences the references handed out earlier, and only then replaces the holders. New holders read
 * nothing until they are initialised: the tutorial swaps do that themselves, while startAfresh
 * leaves it to a later InitMe_duringInventoryAwake.
 */
#include "game/progression/Inventory.h"

#include "engine/core/log.h"
#include "game/progression/CardPageHooks.h"
#include "game/progression/ClassWideAsset.h"
#include "game/progression/PlayerKnight.h"

namespace hw {

namespace {

ClassWideAsset<Inventory>& slot() {  // class-wide
  static ClassWideAsset<Inventory> s(Inventory::kAssetName);
  return s;
}
}  // namespace

Inventory::Inventory()
    : _gold(owned(std::make_unique<PlayerGameplay_Info>())),
      _craftItems(std::make_unique<CraftItems_ofPlayer>()),
      _abilities(owned(std::make_unique<PlayerAbils_Info>())),
      _perks(owned(std::make_unique<PlayerPerks_Info>())) {}

Inventory* Inventory::getInventory_ofLocalPlayer() { return slot().get(); }

void Inventory::ResetClassWide() {
  // With nothing loaded there is nothing to reset, and asking through get() instead would load the
  // asset.
  if (Inventory* inv = slot().loadedIfAny()) inv->startAfresh();
}

void Inventory::startAfresh() {
  // Replacing the token drops its only strong owner, so the weak copy held by a waiting sequence
  // expires.
  _alive = std::make_shared<int>(0);  // a tutorial swap still waiting for its frame ends
  holdersReplaced();
  _isInBasicTutorialMode = false;
  _cached_gameplayInfo.reset();
  _gold = owned(std::make_unique<PlayerGameplay_Info>());
  _craftItems = std::make_unique<CraftItems_ofPlayer>();
  _abilities = owned(std::make_unique<PlayerAbils_Info>());
  _perks = owned(std::make_unique<PlayerPerks_Info>());
}

void Inventory::useInventory(Inventory* inventory) { slot().useInstead(inventory); }

engine::Component* Inventory::playerEquippedGear() const {
  const Character* knight = PlayerKnight::instance();
  return knight ? knight->currGear_holder() : nullptr;
}

void Inventory::InitMe_duringInventoryAwake() {
  _craftItems->InitMe_duringInventoryAwake();
  _gold->InitMe_duringAwake();
  _abilities->InitMe_duringAwake();
  _perks->InitMe_duringAwake();
}

void Inventory::LateUpdateMe() {
  _gold->LateUpdateMe();
  _craftItems->LateUpdateMe_via_Inventory();
  _abilities->LateUpdateMe();
  _perks->LateUpdateMe();
}

engine::Sequence Inventory::Enter_BasicTutorMode_crtn() {
  // The sequence can outlive this object or this run, so it watches the token weakly and checks it
  // before touching any member after the wait.
  std::weak_ptr<int> alive = _alive;
  // Read before the flag is set. On a second entry _gold is already a tutorial holder, and caching
  // it would overwrite the real one.
  const bool wasInTutorial = _isInBasicTutorialMode;
  _isInBasicTutorialMode = true;
  _craftItems->Ignore_rescanOrResave_queries(false);
  _craftItems->Mark_craftScroller_forRescan();
  co_await engine::NextFrame{};  // that frame's late phase writes the real records
  if (alive.expired()) co_return;
  // Started outside a frame's updates, the sequence resumes before any late phase: whatever is
  // still dirty is written now, so no change to the real records is lost with the old holders.
  LateUpdateMe();

  holdersReplaced();
  if (!wasInTutorial) _cached_gameplayInfo = std::move(_gold);
  _gold = owned(std::make_unique<PlayerGameplay_Info>(kTutorialGoldFile, true));
  _craftItems = std::make_unique<CraftItems_ofPlayer>(kTutorialCraftItemsFile, true);
  _abilities = owned(std::make_unique<PlayerAbils_Info>(kTutorialAbilitiesFile, true));
  _perks = owned(std::make_unique<PlayerPerks_Info>(kTutorialPerksFile, true));
  _gold->InitMe_duringAwake();
  _craftItems->InitMe_duringInventoryAwake();
  _abilities->InitMe_duringAwake();
  _perks->InitMe_duringAwake();
}

void Inventory::Exit_BasicTutorialMode() {
  // The flag is set a frame before the gold holder is put aside, so both are tested; leaving in
  // between only logs.
  if (!_isInBasicTutorialMode || !_cached_gameplayInfo) {
    engine::log::warning("Inventory: leaving the tutorial records while they are not in use; nothing changes");
    return;
  }
  _isInBasicTutorialMode = false;
  // A reference taken at generation 2 answers null once this makes it 3, before its holder is
  // freed below.
  holdersReplaced();
  _gold = std::move(_cached_gameplayInfo);
  _craftItems = std::make_unique<CraftItems_ofPlayer>();
  _craftItems->InitMe_duringInventoryAwake();
  _abilities = owned(std::make_unique<PlayerAbils_Info>());
  _abilities->InitMe_duringAwake();
  _perks = owned(std::make_unique<PlayerPerks_Info>());
  _perks->InitMe_duringAwake();
  // The ability page shows the real record again; the perk page is not rebuilt.
  if (auto* hook = CardPageHooks::installed().abilitiesRecordReplaced) hook();
}

}  // namespace hw
