// CombatSpares: the storage of the combat model's lists kept for the next character that needs one,
// so that a character's first hit, first coefficient or first shield in the middle of a fight takes
// storage that is already there instead of asking the heap. It holds
// - raw blocks by byte size: the stat histories' record lists (250 records at first, then twice as
//   many) and their ability-type tables (16 slots at first), of their first ten sizes; a block
//   none is kept for comes from the object memory, so a table at a new high in play takes a freed
//   block of its size class rather than the heap;
// - emptied requestor maps of the stat extras (room for 15 entries) and the extras sweep's scratch
//   lists;
// - the coefficient tables' lists: a kind's map of initiators (room for 8) and an initiator's
//   record list (room for 4);
// - lists of characters for a running call (`CharacterListLease`: the villagers an ability serves).
// Lists come back when their owner is destroyed or empties them (a history whose records have all
// expired, a map whose last entry went, a table's last record), so the spares in use follow the characters that are in a
// fight, not every character the scene ever had. Everything given back is kept: after the busiest
// moment of a world's fights, the same fights take no storage of their own again.
//
// A world service (`world.service<CombatSpares>()`), made with the world by the composition root
// before its scene is loaded, and destroyed after or with it. On construction it is filled for the
// fights of a scene (see the starting counts in CombatSpares.cpp), so that the first uses during play find storage.
// Users reach it through the world's table id (`CombatSpares::of`): once the service is detached or
// the world is gone they read null and use the heap themselves, as they do in a world without one.
// Under AddressSanitizer nothing is kept (every list gets and frees its own storage).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/small_vector.h"
#include "engine/core/spare_storage.h"
#include "game/combat/Abil_StatChangeEnhancements.h"
#include "game/combat/StatRequestor.h"
#include "game/combat/stats.h"

namespace engine {
class Component;
class World;
}  // namespace engine

namespace hw {

class AbilityInfo;
class Character;
class CharacterAbility;

class CombatSpares {
 public:
  /// One entry of a stat extras' requestor map.
  using RequestorEntry = std::pair<StatRequestor, statsObj_and_lastsUntil>;

  /// The first capacities the lists are given (the lists' own growth rules; here so that the
  /// spares made up front have exactly the sizes the lists ask for).
  static constexpr std::size_t kFirstRecordCapacity = 250;
  static constexpr std::size_t kFirstTypeTableSlots = 16;
  static constexpr std::size_t kFirstRequestorEntries = 15;

  /// The room the kept lists of each kind have from the start; more are kept as more come back
  /// (everything given back is kept: the spares hold the most a world's fights used at once).
  static constexpr std::size_t kKeptPerKind = 256;
  /// Sizes of record lists and of type tables kept (each list's first size and the next ones it
  /// grows to, twice as many each time): a block of a larger size goes back to the object memory.
  static constexpr std::size_t kKeptSizes = 10;
  /// Type tables have more: the character a crowd of 10,000 fights names some 26,000 abilities at
  /// once, in a table of 65,536 slots (a table past the object memory's sizes comes from the heap).
  static constexpr std::size_t kKeptTypeTableSizes = 16;

  explicit CombatSpares(engine::World& world);
  ~CombatSpares();
  CombatSpares(const CombatSpares&) = delete;
  CombatSpares& operator=(const CombatSpares&) = delete;

  /// The spares of the world with this table id: null for 0, once that world is gone, or when it
  /// has none.
  static CombatSpares* of(uint32_t worldTableId);

  // Raw blocks (from the object memory, engine::Object::operator new(bytes); give back only blocks
  // of that origin) ------------------------------------------------------------------------------
  /// A kept block of exactly `bytes`, or null when none is kept.
  void* takeBlock(std::size_t bytes);
  /// Keeps the block for the next takeBlock of its size, or frees it (a size not kept, or full).
  void giveBlock(void* block, std::size_t bytes);
  /// A block of `bytes`: a kept one, or a new one from the object memory.
  static void* newBlock(CombatSpares* spares, std::size_t bytes);
  /// Gives the block to `spares` when there are spares, else frees it.
  static void releaseBlock(CombatSpares* spares, void* block, std::size_t bytes);

  // Typed lists ----------------------------------------------------------------------------------
  /// An empty requestor map with room (a kept one; else a new one with room for the first entries).
  std::vector<RequestorEntry> takeRequestorList() { return take(_requestorLists, kFirstRequestorEntries); }
  void giveRequestorList(std::vector<RequestorEntry>&& list) { give(_requestorLists, std::move(list)); }
  /// An empty scratch list of requestors (for a sweep), and its return.
  std::vector<StatRequestor> takeRequestorScratch() { return take(_requestorScratch, kScratchRoom); }
  void giveRequestorScratch(std::vector<StatRequestor>&& list) { give(_requestorScratch, std::move(list)); }

  /// The coefficient tables' lists (Abil_StatChangeEnhancements), empty with their first room: a
  /// kind's map of initiators and an initiator's record list, and their return.
  using InitiatorMap = Abil_StatChangeEnhancements::InitiatorMap;
  using CoeffList = Abil_StatChangeEnhancements::StatNames_toEnhancementCoeffs::List;
  InitiatorMap takeInitiatorMap() { return take(_initiatorMaps, Abil_StatChangeEnhancements::kFirstInitiatorRoom); }
  void giveInitiatorMap(InitiatorMap&& map) { give(_initiatorMaps, std::move(map)); }
  CoeffList takeCoeffList() {
    return take(_coeffLists, Abil_StatChangeEnhancements::StatNames_toEnhancementCoeffs::kFirstRoom);
  }
  void giveCoeffList(CoeffList&& list) { give(_coeffLists, std::move(list)); }
  std::size_t keptInitiatorMaps() const { return _initiatorMaps.size(); }
  std::size_t keptCoeffLists() const { return _coeffLists.size(); }

  /// The storage of the world's ability registries (AbilityRuntime's active abilities and the chargers
  /// per catalogue entry), made up front: the runtime is made at the world's first ability, often
  /// during play. Taken empty with room; given back when the runtime ends.
  using ActiveAbilities = std::vector<engine::Handle<CharacterAbility>>;
  /// A list's chargers past the first four take blocks from the object memory: the most charging
  /// one entry at once grows with the crowd.
  using ChargingAbilities = std::vector<std::pair<
      const AbilityInfo*, engine::SmallVector<engine::Handle<engine::Component>, 4, engine::ObjectMemoryBlocks>>>;
  static constexpr std::size_t kActiveAbilitiesRoom = 256;
  static constexpr std::size_t kChargingAbilitiesRoom = 32;
  ActiveAbilities takeActiveAbilities();
  ChargingAbilities takeChargingAbilities();
  void giveAbilityRegistries(ActiveAbilities&& active, ChargingAbilities&& charging);
  /// The room of the kept registries (0 while a runtime holds them).
  std::size_t keptActiveAbilitiesRoom() const { return _activeAbilities.capacity(); }

  /// An empty list of characters with room (a kept one, else a new one), and its return.
  std::vector<Character*> takeCharacterList() { return take(_characterLists, kCharacterListRoom); }
  void giveCharacterList(std::vector<Character*>&& list) { give(_characterLists, std::move(list)); }
  std::size_t keptCharacterLists() const { return _characterLists.size(); }

  /// How many blocks of `bytes` are kept now (for tests and reports).
  std::size_t keptBlocks(std::size_t bytes) const;
  std::size_t keptRequestorLists() const { return _requestorLists.size(); }

  /// Makes the storage `characters` more fighters take while they fight (each a taken and a dealt
  /// history with their type tables, an extras' map and a coefficient table's lists), kept here
  /// for them: a crowd made at once (a fight zone's room at the load, a crowd beyond it when it
  /// registers) then finds its first hits' storage ready.
  void prepareFor(std::size_t characters);
  /// Keeps a type table block of each size a history naming `abilities` abilities grows through
  /// (up to the largest size kept), where none is kept: the character a crowd fights has its
  /// abilities in one history, and its table doubles as their count grows. With `targets`, that
  /// many of each size (the crowd fights the knight and the villagers), and for each target's two
  /// histories a record list of each size that holding a record of every one of them grows through.
  void prepareForACrowdsTarget(std::size_t abilities, std::size_t targets = 1);

 private:
  struct Bucket {
    std::size_t bytes = 0;
    std::vector<void*> blocks;  ///< reserved for kKeptPerKind up front
  };
  Bucket* bucketOf(std::size_t bytes);
  const Bucket* bucketOf(std::size_t bytes) const { return const_cast<CombatSpares*>(this)->bucketOf(bytes); }

  template <class List>
  static List take(std::vector<List>& kept, std::size_t room) {
    if (!kept.empty()) {
      List list = std::move(kept.back());
      kept.pop_back();
      return list;
    }
    List list;
    list.reserve(room);
    return list;
  }
  template <class List>
  static void give(std::vector<List>& kept, List&& list) {
    if (!HW_KEEP_SPARE_STORAGE || list.capacity() == 0) return;
    list.clear();
    kept.push_back(std::move(list));
  }
  template <class List>
  static void make(std::vector<List>& kept, std::size_t count, std::size_t room) {
    for (std::size_t i = 0; i < count; ++i) {
      List list;
      list.reserve(room);
      give(kept, std::move(list));
    }
  }
  void makeBlocks(std::size_t bytes, std::size_t count);

  static constexpr std::size_t kScratchRoom = 16;
  static constexpr std::size_t kCharacterListRoom = 32;
  engine::World& _world;
  /// The record lists' sizes (kKeptSizes of them), then the type tables' (kKeptTypeTableSizes).
  std::array<Bucket, kKeptSizes + kKeptTypeTableSizes> _buckets;
  std::vector<std::vector<RequestorEntry>> _requestorLists;
  std::vector<std::vector<StatRequestor>> _requestorScratch;
  std::vector<std::vector<Character*>> _characterLists;
  std::vector<InitiatorMap> _initiatorMaps;
  std::vector<CoeffList> _coeffLists;
  ActiveAbilities _activeAbilities;
  ChargingAbilities _chargingAbilities;
};

/// A list of characters for the running call, lent by the world's combat spares and given back at
/// the end of the scope. In a world without them it is a list of its own, or `fallback` when given
/// (a list the caller keeps, for a call made every frame). Empty at the start.
class CharacterListLease {
 public:
  explicit CharacterListLease(const engine::World& world, std::vector<Character*>* fallback = nullptr);
  ~CharacterListLease();
  CharacterListLease(const CharacterListLease&) = delete;
  CharacterListLease& operator=(const CharacterListLease&) = delete;
  std::vector<Character*>& operator*() { return *_use; }
  std::vector<Character*>* operator->() { return _use; }

 private:
  CombatSpares* _spares;
  std::vector<Character*> _list;
  std::vector<Character*>* _use = &_list;
};

}  // namespace hw
