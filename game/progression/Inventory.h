// Inventory: the single owner of the local player's records: the gold holder, the craft-items
// holder, the abilities holder and the perks holder, reached through getInventory_ofLocalPlayer.
// A data asset "Inventory" with no authored values, loaded by name on first use and kept for the
// whole run. Each scene's PlayerInventory_InitAndUpdate initialises the holders when it is created
// (the craft items reload their file every time, the other three load once) and flushes their
// dirty records in every late phase.
//
// For the first-run tutorial the inventory swaps in fresh holders over copies of the player files
// ("bctpgsinf.dat", "bctcitms.dat", "bctcpablsvb.dat", "bctpprkssvb.dat", each deleted when the
// tutorial begins) and swaps the real records back when it ends; the real gold holder is kept
// aside meanwhile. The worn gear has no tutorial copy.
//
// What keeps a holder across frames keeps an `InventoryHolderRef` (from `craftItemsRef`,
// `abilitiesRef`, ...), never a pointer: a swap replaces (and frees) the holders, and a reference
// taken before it answers null from then on; `current` takes the holder now in place.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/data_asset.h"
#include "engine/core/sequence.h"
#include "game/progression/CraftItems_ofPlayer.h"
#include "game/progression/PlayerAbils_Info.h"
#include "game/progression/PlayerGameplay_Info.h"
#include "game/progression/PlayerPerks_Info.h"

namespace hw {

class Character;
class Inventory;

/// The part of an inventory its holder references share: who owns the holders and how many times
/// they were replaced. It lives as long as the inventory.
struct InventoryHolders {
  Inventory* owner = nullptr;
  uint64_t generation = 1;
};

/// A checked reference to one of an inventory's holders. `get` answers the holder while the
/// inventory lives and has not replaced its holders since the reference was taken, null afterwards
/// (a replaced holder is freed); an empty reference answers null too. Cheap to copy; allocates nothing.
template <class H>
class InventoryHolderRef {
 public:
  InventoryHolderRef() = default;
  H* get() const {
    const std::shared_ptr<const InventoryHolders> s = _state.lock();
    return s && s->generation == _generation ? _holder : nullptr;
  }
  /// Taken from an inventory (whether or not it still answers).
  bool taken() const { return _pick != nullptr; }
  /// Taken, but the holder was replaced since (or its inventory is gone).
  bool stale() const { return taken() && get() == nullptr; }
  /// A reference to the holder the same inventory has in place now (empty once it is gone).
  InventoryHolderRef current() const;

 private:
  friend class Inventory;
  using Pick = H& (Inventory::*)();
  std::weak_ptr<const InventoryHolders> _state;
  uint64_t _generation = 0;
  H* _holder = nullptr;
  Pick _pick = nullptr;
};

class Inventory : public engine::DataAsset {
 public:
  static constexpr const char* kAssetName = "Inventory";
  static constexpr const char* kTutorialGoldFile = "bctpgsinf.dat";
  static constexpr const char* kTutorialCraftItemsFile = "bctcitms.dat";
  static constexpr const char* kTutorialAbilitiesFile = "bctcpablsvb.dat";
  static constexpr const char* kTutorialPerksFile = "bctpprkssvb.dat";

  /// Makes the four holders over the real files, in this order: gold, craft items, abilities, perks.
  /// Nothing is read.
  Inventory();
  Inventory(const Inventory&) = delete;  // its holder references name this object
  Inventory& operator=(const Inventory&) = delete;

  /// The local player's inventory: loads the data asset "Inventory" when none is in use (null,
  /// logged by the loader, when it is missing or of another type).
  static Inventory* getInventory_ofLocalPlayer();
  /// Uses the given inventory instead of the packaged one (tests and tools); null goes back to the
  /// packaged one. The caller keeps it alive while it is in use.
  static void useInventory(Inventory* inventory);
  /// A new run of the game: the loaded inventory (none is loaded here) starts afresh as when it was
  /// first loaded: new holders over the data folder chosen now, nothing read, no tutorial copies in
  /// use, a swap under way ended, every holder reference taken before answering null. A stand-in
  /// in use is its caller's and is left as it is. The game's services call it when they are made.
  static void ResetClassWide();
  /// The inventory of that player: there is one player, so the local player's.
  static Inventory* getInventory_ofSomePlayer(const Character& /*playerChar*/) { return getInventory_ofLocalPlayer(); }

  /// The knight's worn-gear holder; null without a knight or without a holder on it.
  engine::Component* playerEquippedGear() const;

  PlayerGameplay_Info& _playerGameplay_info() { return *_gold; }
  CraftItems_ofPlayer& _craftItems_ofPlayer() { return *_craftItems; }
  PlayerAbils_Info& _playerAbilities_info() { return *_abilities; }
  PlayerPerks_Info& _playerPerks_info() { return *_perks; }
  bool isInBasicTutorialMode() const { return _isInBasicTutorialMode; }

  /// Checked references to the current holders (see `InventoryHolderRef`).
  InventoryHolderRef<PlayerGameplay_Info> goldRef() { return ref(&Inventory::_playerGameplay_info); }
  InventoryHolderRef<CraftItems_ofPlayer> craftItemsRef() { return ref(&Inventory::_craftItems_ofPlayer); }
  InventoryHolderRef<PlayerAbils_Info> abilitiesRef() { return ref(&Inventory::_playerAbilities_info); }
  InventoryHolderRef<PlayerPerks_Info> perksRef() { return ref(&Inventory::_playerPerks_info); }
  /// How many times the holders were replaced (1 while the first ones are in place).
  uint64_t holdersGeneration() const { return _holders->generation; }

  /// Initialises the current holders: craft items (reloaded every time), gold, abilities, perks.
  void InitMe_duringInventoryAwake();
  void UpdateMe() {}
  /// Flushes the current holders: gold, craft items, abilities, perks.
  void LateUpdateMe();

  /// The swap into the tutorial copies, for the caller to start on Core and wait for: at once the
  /// craft items are marked for a rescan and a write; one frame later (after that late phase wrote
  /// every dirty record; what is still dirty is written first) fresh holders over the copies
  /// replace the current ones and are initialised. The real gold holder is kept aside at the first
  /// entry only.
  engine::Sequence Enter_BasicTutorMode_crtn();
  /// Swaps the real records back at once: the gold holder kept aside, and new craft-items,
  /// abilities and perks holders over the real files, each initialised. Outside tutorial mode it
  /// changes nothing (logged).
  void Exit_BasicTutorialMode();

 private:
  template <class H>
  InventoryHolderRef<H> ref(H& (Inventory::*pick)()) {
    InventoryHolderRef<H> r;
    r._state = _holders;
    r._generation = _holders->generation;
    r._holder = &(this->*pick)();
    r._pick = pick;
    return r;
  }
  template <class H>
  friend class InventoryHolderRef;
  /// Every reference taken so far stops answering.
  void holdersReplaced() { ++_holders->generation; }
  void startAfresh();

  template <class H>
  std::unique_ptr<H> owned(std::unique_ptr<H> holder) {
    holder->flushedByOwner();
    return holder;
  }

  std::unique_ptr<PlayerGameplay_Info> _gold;
  std::unique_ptr<PlayerGameplay_Info> _cached_gameplayInfo;
  std::unique_ptr<CraftItems_ofPlayer> _craftItems;
  std::unique_ptr<PlayerAbils_Info> _abilities;
  std::unique_ptr<PlayerPerks_Info> _perks;
  bool _isInBasicTutorialMode = false;
  std::shared_ptr<int> _alive = std::make_shared<int>(0);
  std::shared_ptr<InventoryHolders> _holders = std::make_shared<InventoryHolders>(InventoryHolders{this, 1});
};

template <class H>
InventoryHolderRef<H> InventoryHolderRef<H>::current() const {
  const std::shared_ptr<const InventoryHolders> s = _state.lock();
  return s && _pick ? s->owner->ref(_pick) : InventoryHolderRef{};
}

}  // namespace hw
