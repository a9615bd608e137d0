// Stat change histories: what a character took and dealt over the last 15 s of game time.
// A Stat_Archive holds three histories: the changes themselves, the boosts (extra amounts by which
// enhancement coefficients enlarged a change) and the dampenings (extra amounts by which they
// reduced or reversed one). Every record names the ability that caused it by id; the ability's
// run-time type sits once per ability in a side table of the history (only the type filters read
// it), so a record keeps both after the ability has ended and the type filters then use the type
// of the ended ability. A record is 16 bytes: a busy dealer stores hundreds a frame and keeps 15 s
// of them. Records of one stat are appended in time order and pruned from the
// front, so they stay sorted. A record is live while it is less than 15 s old; every read (the
// view, the sums) sees exactly the live records. The frame's prune runs once the oldest record is
// 16 s old (so a list is pruned about once a second, not every frame: reading the expired head of
// a cold list is what a prune costs), and it only moves a start index; the dead prefix is dropped
// when it outweighs the live records or when the list is full, so a prune costs O(1) per record.
// Only the stat-change tools write; readers use get_fromPast.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_set>
#include <vector>

#include "engine/core/object.h"
#include "game/combat/CombatClock.h"
#include "game/combat/StatName.h"

namespace hw {

class CombatSpares;

enum class StatSummationRule { OnlyPositive = 0, OnlyNegative = 1, Positive_and_Negative = 2, None = 3 };
enum class StatRetreivalKind { Taken = 0, Dealt = 1 };

using ObjectIdSet = std::unordered_set<engine::ObjectId>;
using TypeSet = std::unordered_set<std::type_index>;

class StatChanges_History {
 public:
  static constexpr float kHistoryDuration_sec = 15.0f;
  /// How much longer than that expired records may wait for the frame's prune (reads skip them).
  static constexpr float kPruneSlack_sec = 1.0f;
  /// How many records past the end of a list a store prefetches.
  static constexpr std::size_t kPrefetchAhead = 8;

  struct historical_stat {
    float _value = 0;           ///< the recorded amount (negative: the damage side)
    float _timeOfRecord = 0;    ///< game time (s) of the record
    engine::ObjectId _ability;  ///< the ability that caused it (may have ended)
  };

  static_assert(std::is_trivially_copyable_v<historical_stat>);
  static_assert(sizeof(historical_stat) == 16);
  /// The live records of one stat, oldest first.
  using HistoryView = std::span<const historical_stat>;

  /// The records of one stat: a growable array of records (trivially copyable) whose append is a
  /// bound check and a store; growing and dropping a prefix are out of line. Its storage is a raw
  /// block (CombatSpares::newBlock: the object memory) taken from, and given back to, the world's
  /// combat spares when there are any; a copy takes its own block.
  class RecordList {
   public:
    RecordList() = default;
    RecordList(const RecordList& other);
    RecordList(RecordList&& other) noexcept;
    RecordList& operator=(const RecordList& other);
    ~RecordList();

    std::size_t size() const { return _size; }
    std::size_t capacity() const { return _capacity; }
    bool full() const { return _size == _capacity; }
    const historical_stat* data() const { return _data; }
    /// Precondition: not full. Returns where the record went.
    historical_stat* pushUnchecked(const historical_stat& record) {
      historical_stat* const at = _data + _size++;
      std::construct_at(at, record);
      return at;
    }
    /// Room for `capacity` records (never less than held); the block comes from `spares` when it
    /// keeps one of that size, and the old block goes back to them.
    void reserve(std::size_t capacity, CombatSpares* spares = nullptr);
    /// Drops the first `count` records (at most size()).
    void eraseFront(std::size_t count);
    void clear() { _size = 0; }
    /// Empties the list and gives its block to `spares` (frees it without): capacity 0 after.
    void release(CombatSpares* spares);

   private:
    historical_stat* _data = nullptr;
    std::size_t _size = 0;
    std::size_t _capacity = 0;
  };

  explicit StatChanges_History(const CombatClock& clock) : _clock(&clock), _types(clock) {}
  StatChanges_History(const StatChanges_History& other) = default;
  StatChanges_History(StatChanges_History&& other) noexcept = default;
  StatChanges_History& operator=(const StatChanges_History& other) = default;
  /// Gives the lists' storage to the world's combat spares (when it has them).
  ~StatChanges_History();

  /// Who caused a record: the ability's id and run-time type, read once for all records of a change.
  struct RecordSource {
    engine::ObjectId ability;
    const std::type_info* abilityType = &typeid(void);

    RecordSource() = default;
    explicit RecordSource(const engine::Object& causingAbility)
        : ability(causingAbility.id()), abilityType(&typeid(causingAbility)) {}
  };

  /// Appends a record at the current game time. `unknown` stores nothing.
  void StoreIntoHistory(StatName statName, float valueToStore, const engine::Object& causingAbility) {
    const int ix = statIndex(statName);
    if (ix < 0) return;
    StoreIntoHistory(ix, valueToStore, _clock->now(), RecordSource(causingAbility));
  }
  /// Appends a record at game time `now` to the list of stat index `statIx` (0 .. 6).
  void StoreIntoHistory(int statIx, float valueToStore, float now, const RecordSource& source) {
    RecordList& list = _stat_to_history[statIx];
    if (list.full()) [[unlikely]]
      makeRoom(statIx);
    const historical_stat* const at = list.pushUnchecked(historical_stat{valueToStore, now, source.ability});
    _types.note(source.ability, *source.abilityType, now);
    // Fetch the lines the next records go to ahead of time: lists grow into memory nothing has
    // touched for many seconds, and a write that waits for its line stalls the ticks behind it.
    __builtin_prefetch(at + 1 + kPrefetchAhead, 1, 3);
    if (now < _oldestRecordTime) _oldestRecordTime = now;
  }
  /// The stat's records, oldest first; null for `unknown`. The view is valid until the next store
  /// or prune.
  const HistoryView* grabHistory_byStatName(StatName statName) const;

  /// The sum of the records of the last |timeOffset| seconds (a record exactly |timeOffset| old is
  /// left out) that pass the filters and the rule. Absent sets do not filter; an empty include set
  /// admits nothing.
  float get_fromPast(StatName statName, float timeOffset_borderNotIncluded, StatSummationRule whatValuesToAdd,
                     const std::optional<ObjectIdSet>& excludeTheseObjects = std::nullopt,
                     const std::optional<TypeSet>& excludeTheseTypes = std::nullopt,
                     const std::optional<ObjectIdSet>& includeOnlyTheseObjects = std::nullopt,
                     const std::optional<TypeSet>& includeOnlyTheseTypes = std::nullopt) const;

  /// The first record in [startIx, startIx+count) whose time is `earliestTime_inclusive` or later
  /// (the first of several with that time); -1 when the range is empty or every record is earlier.
  static int earliest_ix_fromTime(float earliestTime_inclusive, HistoryView history, int startIx, int count);
  /// `history` is a view of this history's records (their types come from its side table).
  float sum_oldToCurrent_in_history(HistoryView history, int startIx, StatSummationRule whatValuesToAdd,
                                    const std::optional<ObjectIdSet>& excludeTheseObjects,
                                    const std::optional<TypeSet>& excludeTheseTypes,
                                    const std::optional<ObjectIdSet>& includeOnlyTheseObjects,
                                    const std::optional<TypeSet>& includeOnlyTheseTypes) const;
  /// The run-time type of the ability of a record of this history (typeid(void) for an id it
  /// holds no record of).
  std::type_index abilityType(engine::ObjectId ability) const { return _types.typeOf(ability); }
  /// Adds `toBeAdded` to `addToThis` when the rule admits it.
  static void add_ifSummationRule_matches(float& addToThis, float toBeAdded, StatSummationRule summationRule);

  /// Prunes every stat's records that are 15 s old or older.
  void UpdateMeEachFrame();
  /// The time of the oldest record left (+inf when empty).
  float oldestRecordTime() const { return _oldestRecordTime; }
  /// Prunes the list of stat index `statIx` (0 .. 6).
  void rmvObsolete_HistoricalStats(int statIx);

 private:
  HistoryView live(int statIx) const {
    const RecordList& list = _stat_to_history[statIx];
    return HistoryView(list.data(), list.size()).subspan(_head[statIx]);
  }
  /// The records not yet pruned that are less than 15 s old now.
  HistoryView fresh(int statIx) const;
  /// Drops the pruned prefix of one list.
  void compact(int statIx);
  /// Gives a full list room for more records: drops its pruned prefix, or when there is none grows
  /// it (250 at first, then twice as many); kept out of line so that the append stays small.
  void makeRoom(int statIx);

  /// The run-time type of each ability the records name, with the time of its newest record: an
  /// open-addressing table keyed by id, small (one entry per ability, not per record), probed once
  /// per store. Entries whose newest record is older than every record kept are dropped at the
  /// frame's prune (in place); a steady table allocates nothing. Its slots are a raw block, lent by
  /// the world's combat spares when there are any, and given back when the table empties.
  class SourceTypes {
   public:
    struct Slot {
      engine::ObjectId id;  ///< none: free
      float newest = 0;
      const std::type_info* type = nullptr;
    };
    static_assert(std::is_trivially_copyable_v<Slot>);

    /// `clock` names the world whose spares lend the slots (see CombatClock::spares).
    explicit SourceTypes(const CombatClock& clock) : _clock(&clock) {}
    SourceTypes(const SourceTypes& other);
    SourceTypes(SourceTypes&& other) noexcept;
    SourceTypes& operator=(const SourceTypes& other);
    ~SourceTypes();

    void note(engine::ObjectId id, const std::type_info& type, float now) {
      // The usual case, an ability already in its home slot, here; the rest out of line.
      if (_mask != 0 && !id.isNone()) {
        Slot& s = _slots[slotOf(id)];
        if (s.id.value() == id.value()) {
          if (now > s.newest) s.newest = now;
          return;
        }
      }
      noteElsewhere(id, type, now);
    }
    std::type_index typeOf(engine::ObjectId id) const;
    /// Drops the entries whose newest record is older than `oldestKept`; an emptied table gives
    /// its slots to `spares` (when there are any).
    void dropOlderThan(float oldestKept, CombatSpares* spares);
    std::size_t size() const { return _count; }
    std::size_t capacity() const { return _capacity; }
    /// Empties the table and gives its slots to `spares` (frees them without).
    void release(CombatSpares* spares);

   private:
    /// The whole id is hashed: the world reuses the slot indices of ended objects, so abilities
    /// spawned one after another share indices and differ only in generation.
    std::size_t slotOf(engine::ObjectId id) const {
      return static_cast<std::size_t>((id.value() * 0x9E3779B97F4A7C15ull) >> 32) & _mask;
    }
    /// note() past the home slot: probes on, or inserts; nothing for a source without an id.
    void noteElsewhere(engine::ObjectId id, const std::type_info& type, float now);
    void insert(engine::ObjectId id, const std::type_info& type, float now);
    void place(const Slot& slot);
    /// Gives the table room for its entries at most half full: new slots (from `spares` when they
    /// keep a block of that size), the entries placed again, the old slots given back.
    void rehash(std::size_t capacity, CombatSpares* spares);

    const CombatClock* _clock;
    Slot* _slots = nullptr;     ///< _capacity slots (a power of two), or none
    std::size_t _capacity = 0;
    std::size_t _mask = 0;      ///< _capacity - 1, or 0 while empty
    std::size_t _count = 0;
  };

 public:
  /// The size of one slot of the ability-type table (the spares keep blocks of its first sizes).
  static constexpr std::size_t kTypeSlotBytes = sizeof(SourceTypes::Slot);

 private:
  const CombatClock* _clock;
  SourceTypes _types;
  RecordList _stat_to_history[kStatCount];
  /// Per stat, the index of the first live record; the records before it have been pruned.
  std::size_t _head[kStatCount] = {};
  /// What grabHistory_byStatName hands out (refreshed on each call).
  mutable HistoryView _views[kStatCount];
  /// The oldest record time over all stats (+inf when empty): pruning is skipped until it is due.
  float _oldestRecordTime = kNoRecords;
  static constexpr float kNoRecords = 3.0e38f;
};

/// The argument of a history read: a stat, a window reaching back from now, ability filters
/// (absent sets do not filter) and, for each of the three histories, which signs to sum.
class HistoricalRetreival_Argument {
 public:
  HistoricalRetreival_Argument() = default;
  HistoricalRetreival_Argument(StatName statName, float timeOffset_borderNotIncluded,
                               std::optional<ObjectIdSet> excludeTheseObjects, std::optional<TypeSet> excludeTheseTypes,
                               std::optional<ObjectIdSet> includeOnlyTheseObjects,
                               std::optional<TypeSet> includeOnlyTheseTypes, StatSummationRule rule_toGet_StatChanges,
                               StatSummationRule rule_toGet_StatBoosts, StatSummationRule rule_toGet_StatDampenings)
      : statName(statName),
        timeOffset_borderNotIncluded(timeOffset_borderNotIncluded),
        rule_toGet_StatChanges(rule_toGet_StatChanges),
        rule_toGet_StatBoosts(rule_toGet_StatBoosts),
        rule_toGet_StatDampenings(rule_toGet_StatDampenings),
        excludeTheseObjects(std::move(excludeTheseObjects)),
        excludeTheseTypes(std::move(excludeTheseTypes)),
        includeOnlyTheseObjects(std::move(includeOnlyTheseObjects)),
        includeOnlyTheseTypes(std::move(includeOnlyTheseTypes)) {}

  /// Damage taken or dealt: negative changes, with every boost and dampening.
  static HistoricalRetreival_Argument getUsual_NegativeChanges(StatName statName, float timeOffset_borderNotIncluded);
  /// Healing: positive changes, with every boost and dampening.
  static HistoricalRetreival_Argument getUsual_PositiveChanges(StatName statName, float timeOffset_borderNotIncluded);

  StatName statName = StatName::unknown;
  float timeOffset_borderNotIncluded = 0;
  StatSummationRule rule_toGet_StatChanges = StatSummationRule::None;
  StatSummationRule rule_toGet_StatBoosts = StatSummationRule::None;
  StatSummationRule rule_toGet_StatDampenings = StatSummationRule::None;
  std::optional<ObjectIdSet> excludeTheseObjects;
  std::optional<TypeSet> excludeTheseTypes;
  std::optional<ObjectIdSet> includeOnlyTheseObjects;
  std::optional<TypeSet> includeOnlyTheseTypes;
};

class Stat_Archive {
 public:
  explicit Stat_Archive(const CombatClock& clock)
      : _clock(&clock), _statChanges_History(clock), _statBoost_History(clock), _dampenings_History(clock) {}

  void StoreChanges_asHistory(const engine::Object& causingAbility, StatName stat_name, float valueToStore) {
    _statChanges_History.StoreIntoHistory(stat_name, valueToStore, causingAbility);
    noteRecord();
  }
  void StoreBoost_asHistory(const engine::Object& causingAbility, StatName stat_name, float valueToStore) {
    _statBoost_History.StoreIntoHistory(stat_name, valueToStore, causingAbility);
    noteRecord();
  }
  void StoreDampening_asHistory(const engine::Object& causingAbility, StatName stat_name, float valueToStore) {
    _dampenings_History.StoreIntoHistory(stat_name, valueToStore, causingAbility);
    noteRecord();
  }
  /// Which of the three histories a record goes into.
  enum class Part { Changes = 0, Boosts = 1, Dampenings = 2 };
  /// Appends a ready-made record at the current game time to one history; `statIx` is a named
  /// stat's index (0 .. 6). The stat-change tools use it to compute the source and index once per
  /// change.
  void Store_asHistory(Part part, int statIx, float valueToStore, const StatChanges_History::RecordSource& source) {
    const float now = _clock->now();
    StatChanges_History& h = part == Part::Changes  ? _statChanges_History
                             : part == Part::Boosts ? _statBoost_History
                                                    : _dampenings_History;
    h.StoreIntoHistory(statIx, valueToStore, now, source);
    if (now < _oldestRecordTime) _oldestRecordTime = now;
  }
  /// Changes, boosts and dampenings summed with their own rules (a `None` part gives 0).
  float get_fromPast(const HistoricalRetreival_Argument& arg) const;
  void UpdateMeEveryFrame() {
    if (!isDue(_clock->now())) return;  // not due yet
    prune();
  }
  /// Whether the frame's prune has anything to do at game time `now` (the archive's clock's time).
  bool isDue(float now) const {
    return !(now - _oldestRecordTime < StatChanges_History::kHistoryDuration_sec + StatChanges_History::kPruneSlack_sec);
  }

 private:
  void prune();
  void noteRecord() {
    const float now = _clock->now();
    if (now < _oldestRecordTime) _oldestRecordTime = now;
  }
  static constexpr float kNoRecords = 3.0e38f;
  /// Not later than the oldest record of the three histories (+inf when empty): pruning waits for it.
  /// First: the owner's every frame step reads it, beside its own fields.
  float _oldestRecordTime = kNoRecords;
  const CombatClock* _clock;

  StatChanges_History _statChanges_History;
  StatChanges_History _statBoost_History;
  StatChanges_History _dampenings_History;

 public:
  /// The three histories, for reading (records go in only through the store operations above).
  const StatChanges_History& statChanges_History() const { return _statChanges_History; }
  const StatChanges_History& statBoost_History() const { return _statBoost_History; }
  const StatChanges_History& dampenings_History() const { return _dampenings_History; }
};

}  // namespace hw
