// The world's combat spares: the histories' record lists and type tables, the extras' maps and the
// coefficient tables' lists take kept storage at their first use and give it back when they empty
// or end, and every read answers as it does without spares.
#include "game/combat/CombatSpares.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <random>
#include <typeindex>
#include <vector>

#include "CombatTestDoubles.h"
#include "game/combat/Abil_StatChangeEnhancements.h"
#include "game/combat/StatChanges_History.h"
#include "game/combat/StatsExtras.h"

namespace hw::test {
namespace {

constexpr std::size_t kRecordBlock = CombatSpares::kFirstRecordCapacity * sizeof(StatChanges_History::historical_stat);
constexpr std::size_t kTypeTable = CombatSpares::kFirstTypeTableSlots * StatChanges_History::kTypeSlotBytes;

struct A1 {};
struct A2 {};
struct A3 {};

class CombatSparesTest : public CombatWorld {
 protected:
  CombatSparesTest() : spares(std::make_unique<CombatSpares>(world)) {}
  void now(double t) { world.clock().time = t; }
  /// A record at the current time of ability `index` (generation 1) whose type is one of three.
  void store(StatChanges_History& h, uint32_t index, float value) {
    StatChanges_History::RecordSource src;
    src.ability = engine::ObjectId{index, 1};
    src.abilityType = index % 3 == 0 ? &typeid(A1) : index % 3 == 1 ? &typeid(A2) : &typeid(A3);
    h.StoreIntoHistory(statIndex(StatName::health), value, static_cast<float>(world.clock().time), src);
  }
  static std::type_index typeFor(uint32_t index) {
    return index % 3 == 0 ? typeid(A1) : index % 3 == 1 ? typeid(A2) : typeid(A3);
  }
  float sum(const StatChanges_History& h) const {
    return h.get_fromPast(StatName::health, 100, StatSummationRule::Positive_and_Negative);
  }

  std::unique_ptr<CombatSpares> spares;
  CombatClock clock{&world.clock(), world.tableId()};
};

TEST_F(CombatSparesTest, TheWorldFindsItsSparesUntilTheyAreGone) {
  EXPECT_EQ(world.service<CombatSpares>(), spares.get());
  EXPECT_EQ(clock.spares(), spares.get());
  EXPECT_EQ(CombatClock(&world.clock()).spares(), nullptr) << "a clock that names no world";
  spares.reset();
  EXPECT_EQ(clock.spares(), nullptr);
  std::optional<engine::World> gone;
  gone.emplace();
  const uint32_t id = gone->tableId();
  CombatSpares* made = new CombatSpares(*gone);
  EXPECT_EQ(CombatSpares::of(id), made);
  delete made;
  gone.reset();
  EXPECT_EQ(CombatSpares::of(id), nullptr) << "the world is gone";
}

// A history takes a kept list and type table at its first record, gives the list back once all
// its records expired (and takes one again at the next), and gives everything back at its end.
TEST_F(CombatSparesTest, HistoryBorrowsAtItsFirstRecordAndGivesBackWhenEmptiedOrEnded) {
  if (!HW_KEEP_SPARE_STORAGE) GTEST_SKIP() << "nothing is kept in this build";
  const std::size_t blocks = spares->keptBlocks(kRecordBlock), tables = spares->keptBlocks(kTypeTable);
  ASSERT_GT(blocks, 0u);
  ASSERT_GT(tables, 0u);
  {
    StatChanges_History h(clock);
    EXPECT_EQ(spares->keptBlocks(kRecordBlock), blocks) << "nothing taken before the first record";
    now(1);
    store(h, 1, -5);
    store(h, 2, -7);
    EXPECT_EQ(spares->keptBlocks(kRecordBlock), blocks - 1);
    EXPECT_EQ(spares->keptBlocks(kTypeTable), tables - 1);
    EXPECT_FLOAT_EQ(sum(h), -12);
    EXPECT_EQ(h.abilityType(engine::ObjectId{2, 1}), typeFor(2));
    now(17.5);  // both records are 16.5 s old: the prune empties the list
    h.UpdateMeEachFrame();
    EXPECT_EQ(spares->keptBlocks(kRecordBlock), blocks);
    EXPECT_EQ(spares->keptBlocks(kTypeTable), tables);
    EXPECT_FLOAT_EQ(sum(h), 0);
    EXPECT_EQ(h.abilityType(engine::ObjectId{2, 1}), std::type_index(typeid(void)));
    store(h, 3, 4);
    EXPECT_EQ(spares->keptBlocks(kRecordBlock), blocks - 1);
    EXPECT_FLOAT_EQ(sum(h), 4);
    EXPECT_EQ(h.abilityType(engine::ObjectId{3, 1}), typeFor(3));
  }
  EXPECT_EQ(spares->keptBlocks(kRecordBlock), blocks);
  EXPECT_EQ(spares->keptBlocks(kTypeTable), tables);
}

// A crowd's histories give back more than the spares had room for at first, and lists grown past
// their first sizes: all of it is kept, so the same crowd fighting again takes nothing new. A
// history on a block another one filled before starts empty.
TEST_F(CombatSparesTest, EverythingACrowdGaveBackIsKeptAndServesTheNextCrowdEmpty) {
  if (!HW_KEEP_SPARE_STORAGE) GTEST_SKIP() << "nothing is kept in this build";
  constexpr std::size_t kCrowd = 3 * CombatSpares::kKeptPerKind;
  constexpr std::size_t kGrownBlock = 8 * kRecordBlock;  // 2,000 records: the fourth size
  ASSERT_LT(spares->keptBlocks(kRecordBlock), kCrowd);
  ASSERT_LT(spares->keptBlocks(kTypeTable), kCrowd);
  now(1);
  {
    std::vector<std::unique_ptr<StatChanges_History>> crowd;
    for (std::size_t i = 0; i < kCrowd; ++i) {
      crowd.push_back(std::make_unique<StatChanges_History>(clock));
      store(*crowd.back(), static_cast<uint32_t>(i + 1), -1);
    }
    EXPECT_EQ(spares->keptBlocks(kRecordBlock), 0u) << "the crowd took every kept block and more";
    // One list grows through three sizes: each block it leaves is kept by its size.
    for (uint32_t k = 0; k < 8 * CombatSpares::kFirstRecordCapacity - 1; ++k) store(*crowd.front(), 1, -1);
    EXPECT_EQ(spares->keptBlocks(kRecordBlock), 1u);
    EXPECT_EQ(spares->keptBlocks(2 * kRecordBlock), 1u);
    EXPECT_EQ(spares->keptBlocks(4 * kRecordBlock), 1u);
  }
  EXPECT_EQ(spares->keptBlocks(kRecordBlock), kCrowd) << "all came back, past the room kept at first";
  EXPECT_EQ(spares->keptBlocks(kTypeTable), kCrowd);
  EXPECT_EQ(spares->keptBlocks(kGrownBlock), 1u) << "the grown list's block is kept by its size";

  std::vector<std::unique_ptr<StatChanges_History>> again;
  for (std::size_t i = 0; i < kCrowd; ++i) {
    again.push_back(std::make_unique<StatChanges_History>(clock));
    EXPECT_FLOAT_EQ(sum(*again.back()), 0);
    store(*again.back(), static_cast<uint32_t>(i + 1), 2);
    ASSERT_FLOAT_EQ(sum(*again.back()), 2) << i;
    ASSERT_EQ(again.back()->grabHistory_byStatName(StatName::health)->size(), 1u) << i;
    ASSERT_EQ(again.back()->abilityType(engine::ObjectId{static_cast<uint32_t>(i + 2), 1}),
              std::type_index(typeid(void)))
        << "no type of the last crowd's records";
  }
  EXPECT_EQ(spares->keptBlocks(kRecordBlock), 0u) << "the second crowd found a kept block each";
}

// Preparing for a crowd keeps each fighter's share of every kind of list.
TEST_F(CombatSparesTest, PreparingForACrowdKeepsEachFightersShare) {
  if (!HW_KEEP_SPARE_STORAGE) GTEST_SKIP() << "nothing is kept in this build";
  const std::size_t blocks = spares->keptBlocks(kRecordBlock), tables = spares->keptBlocks(kTypeTable);
  const std::size_t maps = spares->keptInitiatorMaps(), lists = spares->keptCoeffLists();
  const std::size_t requestors = spares->keptRequestorLists();
  spares->prepareFor(300);
  EXPECT_EQ(spares->keptBlocks(kRecordBlock), blocks + 600) << "a taken and a dealt history each";
  EXPECT_EQ(spares->keptBlocks(kTypeTable), tables + 600);
  EXPECT_EQ(spares->keptInitiatorMaps(), maps + 300);
  EXPECT_EQ(spares->keptCoeffLists(), lists + 600);
  EXPECT_EQ(spares->keptRequestorLists(), requestors + 300);
}

// The character a crowd fights names every ability of the crowd in one history: its type table
// doubles as they come. Made ready for that many, each size it grows through is kept once (and no
// larger one), and its growth takes them.
TEST_F(CombatSparesTest, PreparingForACrowdsTargetKeepsOneTableOfEachSizeItsHistoryGrowsThrough) {
  if (!HW_KEEP_SPARE_STORAGE) GTEST_SKIP() << "nothing is kept in this build";
  constexpr uint32_t kAbilities = 200;  // 512 slots hold them at most half full
  auto kept = [&](std::size_t slots) { return spares->keptBlocks(slots * StatChanges_History::kTypeSlotBytes); };
  const std::size_t sizes[] = {32, 64, 128, 256, 512};
  std::vector<std::size_t> before;
  for (std::size_t slots : sizes) before.push_back(kept(slots));
  const std::size_t larger = kept(1024);
  for (int twice = 0; twice < 2; ++twice) {
    spares->prepareForACrowdsTarget(kAbilities);
    for (std::size_t k = 0; k < std::size(sizes); ++k)
      EXPECT_EQ(kept(sizes[k]), std::max<std::size_t>(before[k], 1)) << sizes[k] << " slots, call " << twice;
    EXPECT_EQ(kept(1024), larger);
  }
  std::vector<std::size_t> prepared;
  for (std::size_t slots : sizes) prepared.push_back(kept(slots));
  {
    StatChanges_History h(clock);
    now(1);
    for (uint32_t i = 1; i <= kAbilities; ++i) store(h, i, -1);
    EXPECT_EQ(h.abilityType(engine::ObjectId{kAbilities, 1}), typeFor(kAbilities));
    // Each growth gave the smaller table back: only the last size is still taken.
    for (std::size_t k = 0; k + 1 < std::size(sizes); ++k) EXPECT_EQ(kept(sizes[k]), prepared[k]) << sizes[k];
    EXPECT_EQ(kept(512), prepared.back() - 1);
  }
}

// The character a crowd of 10,000 fights names tens of thousands of abilities at once: its table
// grows past 8,192 slots, and each size it grows through was kept ahead.
TEST_F(CombatSparesTest, ACrowdsTargetPastEightThousandSlotsFindsEachSizeKept) {
  if (!HW_KEEP_SPARE_STORAGE) GTEST_SKIP() << "nothing is kept in this build";
  constexpr uint32_t kAbilities = 20000;  // 65,536 slots hold them at most half full
  auto kept = [&](std::size_t slots) { return spares->keptBlocks(slots * StatChanges_History::kTypeSlotBytes); };
  const std::size_t sizes[] = {16384, 32768, 65536};
  spares->prepareForACrowdsTarget(kAbilities);
  for (std::size_t slots : sizes) EXPECT_EQ(kept(slots), 1u) << slots << " slots";
  EXPECT_EQ(kept(131072), 0u);
  StatChanges_History h(clock);
  now(1);
  for (uint32_t i = 1; i <= kAbilities; ++i) store(h, i, -1);
  EXPECT_EQ(h.abilityType(engine::ObjectId{kAbilities, 1}), typeFor(kAbilities));
  EXPECT_EQ(kept(65536), 0u) << "the last size is taken from the kept blocks";
  EXPECT_EQ(kept(16384), 1u) << "and the smaller ones given back";
  EXPECT_EQ(kept(32768), 1u);
}

// A crowd fights several characters at once (the knight and the villagers): each finds a table of
// every size its history grows through, and a record list of every size for each of its two
// histories holding a record of every ability.
TEST_F(CombatSparesTest, ACrowdsTargetsEachFindTheirTablesAndRecordListsKept) {
  if (!HW_KEEP_SPARE_STORAGE) GTEST_SKIP() << "nothing is kept in this build";
  constexpr uint32_t kAbilities = 3000;
  constexpr std::size_t kTargets = 4;
  auto table = [&](std::size_t slots) { return spares->keptBlocks(slots * StatChanges_History::kTypeSlotBytes); };
  auto records = [&](std::size_t n) { return spares->keptBlocks(n * sizeof(StatChanges_History::historical_stat)); };
  const std::size_t first = CombatSpares::kFirstRecordCapacity;
  const std::size_t firstRecords = records(first);
  spares->prepareForACrowdsTarget(kAbilities, kTargets);
  for (std::size_t slots = 32; slots <= 8192; slots *= 2) EXPECT_EQ(table(slots), kTargets) << slots << " slots";
  EXPECT_EQ(table(16384), 0u);
  for (std::size_t n = 2 * first; n <= 4000; n *= 2) EXPECT_EQ(records(n), 2 * kTargets) << n << " records";
  EXPECT_EQ(records(8000), 0u);
  EXPECT_EQ(records(first), firstRecords) << "every history starts with the first size";
  // Each target's history of the crowd's hits then grows through them from the kept blocks alone.
  std::vector<std::unique_ptr<StatChanges_History>> histories;
  now(1);
  for (std::size_t t = 0; t < kTargets; ++t) {
    histories.push_back(std::make_unique<StatChanges_History>(clock));
    for (uint32_t i = 1; i <= kAbilities; ++i) store(*histories.back(), i, -1);
    EXPECT_EQ(histories.back()->abilityType(engine::ObjectId{kAbilities, 1}), typeFor(kAbilities));
  }
  for (std::size_t slots = 32; slots < 8192; slots *= 2) EXPECT_EQ(table(slots), kTargets) << slots << " given back";
  EXPECT_EQ(table(8192), 0u) << "each target holds one of the last size";
  for (std::size_t n = 2 * first; n < 4000; n *= 2) EXPECT_EQ(records(n), 2 * kTargets) << n << " given back";
  EXPECT_EQ(records(4000), kTargets) << "each target's history holds one of the last size";
}

// Many abilities over a long time, with and without spares: the records, sums and types agree with
// a history that uses the heap alone, through growth of the list and the table, and through drops
// of the abilities that stopped (each second brings five new ones) while others go on.
TEST_F(CombatSparesTest, HistoryWithSparesAnswersAsOneWithout) {
  engine::Clock plain;
  CombatClock plainClock(&plain);
  StatChanges_History lent(clock), own(plainClock);
  std::mt19937 rng(5);
  for (int frame = 0; frame < 3000; ++frame) {
    const double t = frame / 60.0;
    now(t);
    plain.time = t;
    lent.UpdateMeEachFrame();
    own.UpdateMeEachFrame();
    // Bursts of fighting with quiet spells long enough for everything to expire.
    if ((frame / 600) % 2 == 1 && frame % 600 > 200) continue;
    const int records = static_cast<int>(rng() % 40);
    for (int k = 0; k < records; ++k) {
      const uint32_t ability = 1 + static_cast<uint32_t>(frame / 60) * 5 + static_cast<uint32_t>(rng() % 5);
      const float v = static_cast<float>(static_cast<int>(rng() % 21) - 10);
      store(lent, ability, v);
      StatChanges_History::RecordSource src;
      src.ability = engine::ObjectId{ability, 1};
      src.abilityType = &typeid(void);
      own.StoreIntoHistory(statIndex(StatName::health), v, static_cast<float>(t), src);
    }
    if (frame % 53 != 0) continue;
    ASSERT_FLOAT_EQ(sum(lent), sum(own)) << "frame " << frame;
    const auto* a = lent.grabHistory_byStatName(StatName::health);
    const auto* b = own.grabHistory_byStatName(StatName::health);
    ASSERT_EQ(a->size(), b->size()) << "frame " << frame;
    for (std::size_t i = 0; i < a->size(); ++i) {
      ASSERT_EQ((*a)[i]._value, (*b)[i]._value);
      ASSERT_EQ((*a)[i]._ability, (*b)[i]._ability);
    }
    // Every ability with a record kept has its type; no other ability has one.
    for (uint32_t ability = 1; ability <= 5 + static_cast<uint32_t>(frame / 60) * 5; ++ability) {
      bool kept = false;
      for (const auto& r : *b) kept = kept || r._ability == engine::ObjectId{ability, 1};
      if (kept) {
        ASSERT_EQ(lent.abilityType(engine::ObjectId{ability, 1}), typeFor(ability)) << "frame " << frame;
      }
    }
  }
  const StatChanges_History copy = lent;  // a copy takes its own storage
  EXPECT_FLOAT_EQ(sum(copy), sum(lent));
}

TEST_F(CombatSparesTest, AHistoryEndingAfterItsSparesFreesItsOwnStorage) {
  auto h = std::make_unique<StatChanges_History>(clock);
  now(1);
  for (uint32_t i = 1; i <= 40; ++i) store(*h, i, 1);  // the table grows past its first size
  spares.reset();
  EXPECT_FLOAT_EQ(sum(*h), 40);
  h.reset();  // frees its list and table itself (the sanitizer build checks)
}

// The extras' maps borrow a kept list at their first entry and give it back when the sweep has
// emptied them or the extras end.
TEST_F(CombatSparesTest, ExtrasMapsBorrowAtTheirFirstEntryAndGiveBackWhenEmptied) {
  if (!HW_KEEP_SPARE_STORAGE) GTEST_SKIP() << "nothing is kept in this build";
  FakeCharacter* c = character(identityCurves(50));
  Requestor* r = make<Requestor>("r");
  CharacterStats& stats = c->stats();
  const std::size_t lists = spares->keptRequestorLists();
  at(1);
  stats.Set_tempChange_Coeff(r, StatName::health, 0.5f, 2);
  EXPECT_EQ(spares->keptRequestorLists(), lists - 2) << "the current and the maximum coefficient maps";
  EXPECT_FLOAT_EQ(stats.getCurrent_stat(StatName::health), 25);
  at(2);
  stats.UpdateMeEveryFrame();
  EXPECT_EQ(spares->keptRequestorLists(), lists - 2) << "not expired yet";
  at(3.5);
  stats.UpdateMeEveryFrame();
  EXPECT_EQ(spares->keptRequestorLists(), lists);
  EXPECT_FLOAT_EQ(stats.getCurrent_stat(StatName::health), 50);
  stats.Add_a_statAbsorb(r, StatName::health, 10, -1);
  EXPECT_EQ(spares->keptRequestorLists(), lists - 1);
  world.destroy(&c->gameObject());
  world.step(0.0);
  c = nullptr;
  EXPECT_EQ(spares->keptRequestorLists(), lists) << "the ended character's extras gave their map back";
}

// A lease lends a kept list with room and takes it back at the end of its scope; a nested lease
// gets a list of its own; without spares a lease still works on a list of its own.
TEST_F(CombatSparesTest, CharacterListLeasesLendAndTakeBack) {
  int storage[2] = {};  // the lists hold pointers only: any two addresses stand for characters
  Character* a = static_cast<Character*>(static_cast<void*>(&storage[0]));
  Character* b = static_cast<Character*>(static_cast<void*>(&storage[1]));
  const std::size_t kept = spares->keptCharacterLists();
  {
    CharacterListLease outer(world);
    EXPECT_TRUE(outer->empty());
    outer->push_back(a);
    {
      CharacterListLease inner(world);
      EXPECT_TRUE(inner->empty()) << "a list of its own";
      inner->push_back(b);
      EXPECT_EQ(outer->size(), 1u);
      if (HW_KEEP_SPARE_STORAGE) {
        EXPECT_EQ(spares->keptCharacterLists(), kept - 2);
        EXPECT_GE(inner->capacity(), 16u);
      }
    }
    EXPECT_EQ(*outer, (std::vector<Character*>{a}));
  }
  if (HW_KEEP_SPARE_STORAGE) {
    EXPECT_EQ(spares->keptCharacterLists(), kept);
  }
  {
    CharacterListLease again(world);
    EXPECT_TRUE(again->empty()) << "a list comes back emptied";
  }
  std::vector<Character*> kept_by_caller{b};
  {
    CharacterListLease lent(world, &kept_by_caller);
    EXPECT_TRUE(lent->empty());
    lent->push_back(a);
  }
  EXPECT_EQ(kept_by_caller, (std::vector<Character*>{b})) << "with spares the caller's list is not used";
  spares.reset();
  {
    CharacterListLease alone(world);
    alone->push_back(a);
    EXPECT_EQ(alone->size(), 1u);
  }
  {
    CharacterListLease onCallers(world, &kept_by_caller);
    EXPECT_TRUE(onCallers->empty()) << "the caller's list, emptied";
    onCallers->push_back(a);
  }
  EXPECT_EQ(kept_by_caller, (std::vector<Character*>{a})) << "without spares the lease works on the caller's list";
}

// A coefficient table takes a kept map for each kind at its first initiator there and a kept record
// list for each initiator, and gives each back when it empties (a removal, the upkeep) or ends.
TEST_F(CombatSparesTest, CoefficientTablesBorrowAtTheirFirstRecordAndGiveBackWhenEmptiedOrEnded) {
  if (!HW_KEEP_SPARE_STORAGE) GTEST_SKIP() << "nothing is kept in this build";
  const std::size_t maps = spares->keptInitiatorMaps(), lists = spares->keptCoeffLists();
  ASSERT_GT(maps, 0u);
  ASSERT_GT(lists, 0u);
  Requestor* a = make<Requestor>("a");
  Requestor* b = make<Requestor>("b");
  auto taken = [&](std::size_t m, std::size_t l, const char* what) {
    EXPECT_EQ(spares->keptInitiatorMaps(), maps - m) << what;
    EXPECT_EQ(spares->keptCoeffLists(), lists - l) << what;
  };
  {
    Taken_statChange_Enhancements table(clock);
    taken(0, 0, "nothing taken before the first record");
    now(1);
    table.InsertAbilEnhancement(AbilityGist::Physical | AbilityGist::Magical, a, e_coeffs(StatName::health, 1, 0.5f, 3));
    taken(2, 2, "a map and a list in each of two kinds");
    table.InsertAbilEnhancement(AbilityGist::Physical, a, e_coeffs(StatName::armor, 1, 2, -1));
    taken(2, 2, "the initiator's second stat goes into its list");
    table.InsertAbilEnhancement(AbilityGist::Physical, b, e_coeffs(StatName::health, 2, 1, -1));
    taken(2, 3, "a second initiator");
    table.Remove_AllCoefficientsViaAbility(b, AbilityGist::All);
    taken(2, 2, "the initiator that left gave its list back");
    now(4);  // the health records of a expired
    table.UpdateMeEveryFrame();
    taken(1, 1, "the magical map emptied; the physical one keeps a's armor record");
    ASSERT_EQ(table.getRelevant_eCoeffs_REFERENCES(AbilityGist::All, StatName::armor).size(), 1u);
    EXPECT_TRUE(table.getRelevant_eCoeffs_REFERENCES(AbilityGist::All, StatName::health).empty());
    table.Remove_AbilCoefficient(a, AbilityGist::Physical, StatName::armor, false);
    taken(0, 0, "the table is empty");
    EXPECT_TRUE(table.empty());
    table.InsertAbilEnhancement(AbilityGist::Grim, b, e_coeffs(StatName::health, 1, 3, -1));
    taken(1, 1, "taken again at the next record");
  }
  taken(0, 0, "the ended table gave everything back");
}

// Coefficient tables with and without spares, under the same long run of filings, removals and
// upkeeps (with initiators of two types and every kind mask), answer every lookup alike.
TEST_F(CombatSparesTest, CoefficientTableWithSparesAnswersAsOneWithout) {
  engine::Clock plain;
  CombatClock plainClock(&plain);
  Taken_statChange_Enhancements lent(clock), own(plainClock);
  std::vector<StatRequestor> initiators;
  for (int i = 0; i < 6; ++i)
    initiators.push_back(i % 2 == 0 ? StatRequestor(make<Requestor>("r")) : StatRequestor(make<OtherRequestor>("o")));
  initiators.push_back(StatRequestor::ofType<A1>());
  const StatName stats[] = {StatName::health, StatName::armor, StatName::movement_speed};
  const AbilityGist masks[] = {AbilityGist::Physical, AbilityGist::Magical, AbilityGist::Grim,
                               AbilityGist::Physical | AbilityGist::Grim, AbilityGist::All};
  std::mt19937 rng(11);
  auto pick = [&](auto& options) -> auto& { return options[rng() % std::size(options)]; };
  for (int frame = 0; frame < 4000; ++frame) {
    const double t = frame / 60.0;
    now(t);
    plain.time = t;
    lent.UpdateMeEveryFrame();
    own.UpdateMeEveryFrame();
    const int ops = static_cast<int>(rng() % 4);
    for (int k = 0; k < ops; ++k) {
      const StatRequestor& who = pick(initiators);
      const AbilityGist mask = pick(masks);
      const StatName stat = pick(stats);
      const unsigned op = rng() % 10;
      if (op < 6) {
        const float pos = static_cast<float>(rng() % 4) * 0.5f, neg = static_cast<float>(rng() % 4) * 0.5f;
        const float until = rng() % 3 == 0 ? -1.0f : static_cast<float>(t) + static_cast<float>(rng() % 120) / 60.0f;
        lent.InsertAbilEnhancement(mask, who, e_coeffs(stat, pos, neg, until));
        own.InsertAbilEnhancement(mask, who, e_coeffs(stat, pos, neg, until));
      } else if (op < 9) {
        const bool byType = rng() % 2 == 0;
        lent.Remove_AbilCoefficient(who, mask, stat, byType);
        own.Remove_AbilCoefficient(who, mask, stat, byType);
      } else {
        lent.Remove_AllCoefficientsViaAbility(who, mask);
        own.Remove_AllCoefficientsViaAbility(who, mask);
      }
    }
    ASSERT_EQ(lent.empty(), own.empty()) << "frame " << frame;
    for (const AbilityGist mask : masks)
      for (const StatName stat : stats) {
        const auto x = lent.getRelevant_eCoeffs_REFERENCES(mask, stat);
        const auto y = own.getRelevant_eCoeffs_REFERENCES(mask, stat);
        ASSERT_EQ(x.size(), y.size()) << "frame " << frame;
        for (std::size_t i = 0; i < x.size(); ++i) {
          ASSERT_EQ(x[i]->coeff_forPositiveChanges, y[i]->coeff_forPositiveChanges) << "frame " << frame;
          ASSERT_EQ(x[i]->coeff_forNegativeChanges, y[i]->coeff_forNegativeChanges) << "frame " << frame;
          ASSERT_EQ(x[i]->lastsUntil, y[i]->lastsUntil) << "frame " << frame;
        }
      }
  }
}

}  // namespace
}  // namespace hw::test
