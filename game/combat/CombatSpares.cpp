#include "game/combat/CombatSpares.h"

#include <new>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/combat/CombatClock.h"
#include "game/combat/StatChanges_History.h"

namespace hw {

namespace {
// Raw blocks come from the object memory (its free lists by size; past its largest size, the
// heap): a history growing to a new high in play takes a freed block of its size or room the load
// kept, rather than the heap.
void* allocateBlock(std::size_t bytes) { return engine::Object::operator new(bytes); }
void freeBlock(void* block, std::size_t bytes) { engine::Object::operator delete(block, bytes); }
}  // namespace

namespace {

// What a scene's fights hold at once, with room to spare: the knight, the villagers and the
// monsters of the fights around them each keep a taken and a dealt health list (a record list and a
// type table each) and a few coefficient maps while they fight. The bot's runs of "Suspense Fields"
// (seeds 16 to 18) and its scene benchmark with 1,000 monsters hold at most 9 record lists, 9 type
// tables (one of them grown to 32 slots), 8 requestor maps, 9 coefficient tables' kind maps and 9
// initiators' record lists at once; about three times that is made here, once per world before its
// scene (about 175 KB).
constexpr std::size_t kStartingRecordLists = 32;
constexpr std::size_t kStartingTypeTables = 32;
constexpr std::size_t kStartingGrownTypeTables = 4;
constexpr std::size_t kStartingRequestorLists = 24;
constexpr std::size_t kStartingScratchLists = 4;
constexpr std::size_t kStartingCharacterLists = 4;  // a call holds one; a nested call another
constexpr std::size_t kStartingInitiatorMaps = 24;
constexpr std::size_t kStartingCoeffLists = 32;

constexpr std::size_t recordBytes(std::size_t records) {
  return records * sizeof(StatChanges_History::historical_stat);
}
constexpr std::size_t typeTableBytes(std::size_t slots) { return slots * StatChanges_History::kTypeSlotBytes; }

}  // namespace

CombatSpares::CombatSpares(engine::World& world) : _world(world) {
  for (std::size_t k = 0; k < kKeptSizes; ++k) _buckets[k].bytes = recordBytes(kFirstRecordCapacity << k);
  for (std::size_t k = 0; k < kKeptTypeTableSizes; ++k)
    _buckets[kKeptSizes + k].bytes = typeTableBytes(kFirstTypeTableSlots << k);
  for (Bucket& b : _buckets) b.blocks.reserve(kKeptPerKind);
  _requestorLists.reserve(kKeptPerKind);
  _requestorScratch.reserve(kKeptPerKind);
  _characterLists.reserve(kKeptPerKind);
  _initiatorMaps.reserve(kKeptPerKind);
  _coeffLists.reserve(kKeptPerKind);
  if (HW_KEEP_SPARE_STORAGE) {
    makeBlocks(recordBytes(kFirstRecordCapacity), kStartingRecordLists);
    makeBlocks(typeTableBytes(kFirstTypeTableSlots), kStartingTypeTables);
    makeBlocks(typeTableBytes(kFirstTypeTableSlots * 2), kStartingGrownTypeTables);
    make(_requestorLists, kStartingRequestorLists, kFirstRequestorEntries);
    make(_requestorScratch, kStartingScratchLists, kScratchRoom);
    make(_initiatorMaps, kStartingInitiatorMaps, Abil_StatChangeEnhancements::kFirstInitiatorRoom);
    make(_coeffLists, kStartingCoeffLists, Abil_StatChangeEnhancements::StatNames_toEnhancementCoeffs::kFirstRoom);
    make(_characterLists, kStartingCharacterLists, kCharacterListRoom);
  }
  _activeAbilities.reserve(kActiveAbilitiesRoom);
  _chargingAbilities.reserve(kChargingAbilitiesRoom);
  _world.attachService<CombatSpares>(this);
}

CombatSpares::~CombatSpares() {
  _world.detachService<CombatSpares>(this);
  for (Bucket& b : _buckets)
    for (void* block : b.blocks) freeBlock(block, b.bytes);
}

CombatSpares* CombatSpares::of(uint32_t worldTableId) {
  if (worldTableId == 0) return nullptr;
  const engine::ObjectTable* table = engine::ObjectTable::live(worldTableId);
  return table ? static_cast<const engine::World*>(table)->service<CombatSpares>() : nullptr;
}

CombatSpares* CombatClock::spares() const { return CombatSpares::of(_worldTableId); }

CombatSpares::Bucket* CombatSpares::bucketOf(std::size_t bytes) {
  for (Bucket& b : _buckets)
    if (b.bytes == bytes) return &b;
  return nullptr;
}

void* CombatSpares::takeBlock(std::size_t bytes) {
  Bucket* b = bucketOf(bytes);
  if (!b || b->blocks.empty()) return nullptr;
  void* block = b->blocks.back();
  b->blocks.pop_back();
  return block;
}

void CombatSpares::giveBlock(void* block, std::size_t bytes) {
  if (!block) return;
  Bucket* b = bucketOf(bytes);
  if (!HW_KEEP_SPARE_STORAGE || !b) {
    freeBlock(block, bytes);
    return;
  }
  b->blocks.push_back(block);
}

void CombatSpares::makeBlocks(std::size_t bytes, std::size_t count) {
  Bucket* b = bucketOf(bytes);
  if (!HW_KEEP_SPARE_STORAGE || !b) return;
  b->blocks.reserve(b->blocks.size() + count);
  for (std::size_t i = 0; i < count; ++i) b->blocks.push_back(allocateBlock(bytes));
}

void CombatSpares::prepareFor(std::size_t characters) {
  if (!HW_KEEP_SPARE_STORAGE || characters == 0) return;
  makeBlocks(recordBytes(kFirstRecordCapacity), 2 * characters);
  makeBlocks(typeTableBytes(kFirstTypeTableSlots), 2 * characters);
  make(_requestorLists, characters, kFirstRequestorEntries);
  make(_initiatorMaps, characters, Abil_StatChangeEnhancements::kFirstInitiatorRoom);
  make(_coeffLists, 2 * characters, Abil_StatChangeEnhancements::StatNames_toEnhancementCoeffs::kFirstRoom);
}

void CombatSpares::prepareForACrowdsTarget(std::size_t abilities, std::size_t targets) {
  if (!HW_KEEP_SPARE_STORAGE) return;
  auto topUp = [](Bucket& b, std::size_t count) {
    while (b.blocks.size() < count) b.blocks.push_back(allocateBlock(b.bytes));
  };
  // A table is at most half full (StatChanges_History::SourceTypes::insert).
  for (std::size_t slots = 2 * kFirstTypeTableSlots;; slots *= 2) {
    Bucket* b = bucketOf(typeTableBytes(slots));
    if (!b) break;
    topUp(*b, targets);
    if (slots / 2 >= abilities) break;
  }
  if (targets <= 1) return;
  // A list is full before it grows (StatChanges_History::RecordList).
  for (std::size_t records = 2 * kFirstRecordCapacity; records / 2 < abilities; records *= 2) {
    Bucket* b = bucketOf(recordBytes(records));
    if (!b) break;
    topUp(*b, 2 * targets);
  }
}

void* CombatSpares::newBlock(CombatSpares* spares, std::size_t bytes) {
  if (spares)
    if (void* block = spares->takeBlock(bytes)) return block;
  return allocateBlock(bytes);
}

void CombatSpares::releaseBlock(CombatSpares* spares, void* block, std::size_t bytes) {
  if (!block) return;
  if (spares)
    spares->giveBlock(block, bytes);
  else
    freeBlock(block, bytes);
}

CombatSpares::ActiveAbilities CombatSpares::takeActiveAbilities() {
  ActiveAbilities list = std::move(_activeAbilities);
  _activeAbilities = {};
  list.clear();
  if (list.capacity() < kActiveAbilitiesRoom) list.reserve(kActiveAbilitiesRoom);
  return list;
}

CombatSpares::ChargingAbilities CombatSpares::takeChargingAbilities() {
  ChargingAbilities list = std::move(_chargingAbilities);
  _chargingAbilities = {};
  list.clear();
  if (list.capacity() < kChargingAbilitiesRoom) list.reserve(kChargingAbilitiesRoom);
  return list;
}

void CombatSpares::giveAbilityRegistries(ActiveAbilities&& active, ChargingAbilities&& charging) {
  if (!HW_KEEP_SPARE_STORAGE) return;
  if (active.capacity() > _activeAbilities.capacity()) {
    active.clear();
    _activeAbilities = std::move(active);
  }
  if (charging.capacity() > _chargingAbilities.capacity()) {
    charging.clear();
    _chargingAbilities = std::move(charging);
  }
}

CharacterListLease::CharacterListLease(const engine::World& world, std::vector<Character*>* fallback)
    : _spares(world.service<CombatSpares>()) {
  if (_spares)
    _list = _spares->takeCharacterList();
  else if (fallback)
    _use = fallback;
  _use->clear();
}

// The spares are held for the running call only (they are detached between frames, never during one).
CharacterListLease::~CharacterListLease() {
  if (_spares) _spares->giveCharacterList(std::move(_list));
}

std::size_t CombatSpares::keptBlocks(std::size_t bytes) const {
  const Bucket* b = bucketOf(bytes);
  return b ? b->blocks.size() : 0;
}

}  // namespace hw
