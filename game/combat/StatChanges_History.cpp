/*
 * Runs the storage, reads and pruning of the stat histories. A store appends to one stat's list,
 * and a full list first gets room by dropping its pruned prefix or by growing. Reads find the live
 * part by binary search, which works only because records are appended in time order. The frame's
 * prune advances each list's start index, then uses the oldest time left over all stats to thin
 * the shared table of ability types. Blocks move through the spares the clock offers, and each
 * release must pass the byte size the block was taken with.
 */
#include "game/combat/StatChanges_History.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

#include "game/combat/CombatSpares.h"

namespace hw {

// Copies the whole list, pruned prefix included, so a start index copied along with it still
// points at the same record. The new block never comes from the spares.
StatChanges_History::RecordList::RecordList(const RecordList& other) {
  reserve(other._capacity);
  if (other._size > 0) std::memcpy(static_cast<void*>(_data), other._data, other._size * sizeof(historical_stat));
  _size = other._size;
}

// The source is left with no block and zero capacity, so the block has one owner and the source's
// destructor does not give it back again.
StatChanges_History::RecordList::RecordList(RecordList&& other) noexcept
    : _data(std::exchange(other._data, nullptr)),
      _size(std::exchange(other._size, 0)),
      _capacity(std::exchange(other._capacity, 0)) {}

StatChanges_History::RecordList& StatChanges_History::RecordList::operator=(const RecordList& other) {
  if (this == &other) return *this;
  // Emptied before reserve, which would otherwise copy the old records into a new block just to
  // have them overwritten. A block that is already large enough is reused.
  _size = 0;
  reserve(other._capacity);
  if (other._size > 0) std::memcpy(static_cast<void*>(_data), other._data, other._size * sizeof(historical_stat));
  _size = other._size;
  return *this;
}

StatChanges_History::RecordList::~RecordList() { release(nullptr); }

// Never shrinks. The new block is taken before the old one is released because the records are
// copied between them; growing from 250 to 500 records takes 8000 bytes and gives back 4000.
void StatChanges_History::RecordList::reserve(std::size_t capacity, CombatSpares* spares) {
  if (capacity <= _capacity) return;
  auto* bigger = static_cast<historical_stat*>(CombatSpares::newBlock(spares, capacity * sizeof(historical_stat)));
  if (_size > 0) std::memcpy(static_cast<void*>(bigger), _data, _size * sizeof(historical_stat));
  CombatSpares::releaseBlock(spares, _data, _capacity * sizeof(historical_stat));
  _data = bigger;
  _capacity = capacity;
}

void StatChanges_History::RecordList::release(CombatSpares* spares) {
  CombatSpares::releaseBlock(spares, _data, _capacity * sizeof(historical_stat));
  _data = nullptr;
  _size = 0;
  _capacity = 0;
}

// The two ranges can overlap, hence memmove. With 10 records and a count of 4, the last 6 move to
// the front; a count of size() or more just empties the list.
void StatChanges_History::RecordList::eraseFront(std::size_t count) {
  if (count == 0) return;
  if (count < _size) std::memmove(static_cast<void*>(_data), _data + count, (_size - count) * sizeof(historical_stat));
  _size -= std::min(count, _size);
}

// The list and its start index must change together: a stale index would hide live records behind
// it.
void StatChanges_History::compact(int statIx) {
  _stat_to_history[statIx].eraseFront(_head[statIx]);
  _head[statIx] = 0;
}

// Reads the clock, so the clock must outlive the history. Releasing here, before the members are
// destroyed, matters because their own destructors pass no spares.
StatChanges_History::~StatChanges_History() {
  CombatSpares* const spares = _clock->spares();
  if (!spares) return;  // the members free their own storage
  for (RecordList& list : _stat_to_history) list.release(spares);
  _types.release(spares);
}

// Called on a full list and leaves at least one free place, as the unchecked append requires. With
// capacity 250 and a start index of 100, compacting frees 100 places without allocating; with
// index 0 the capacity doubles to 500.
void StatChanges_History::makeRoom(int statIx) {
  RecordList& list = _stat_to_history[statIx];
  if (_head[statIx] > 0) {
    compact(statIx);
    return;
  }
  list.reserve(list.capacity() == 0 ? CombatSpares::kFirstRecordCapacity : list.capacity() * 2, _clock->spares());
}

// Skips expired records without moving the start index, so a const read can call it between
// prunes. At time 100 a record from 85 is exactly 15 s old and left out, while one from 85.5 is
// kept.
StatChanges_History::HistoryView StatChanges_History::fresh(int statIx) const {
  const HistoryView list = live(statIx);
  const float now = _clock->now();
  const auto first = std::partition_point(list.begin(), list.end(), [now](const historical_stat& r) {
    return now - r._timeOfRecord >= kHistoryDuration_sec;  // the prune's own test
  });
  return list.subspan(static_cast<size_t>(first - list.begin()));
}

const StatChanges_History::HistoryView* StatChanges_History::grabHistory_byStatName(StatName statName) const {
  const int ix = statIndex(statName);
  if (ix < 0) return nullptr;
  // Each stat has one stored view, so a second call for the same stat also changes what an earlier
  // returned pointer shows. A stat without live records yields an empty view, not null.
  _views[ix] = fresh(ix);
  return &_views[ix];
}

float StatChanges_History::get_fromPast(StatName statName, float timeOffset_borderNotIncluded,
                                        StatSummationRule whatValuesToAdd,
                                        const std::optional<ObjectIdSet>& excludeTheseObjects,
                                        const std::optional<TypeSet>& excludeTheseTypes,
                                        const std::optional<ObjectIdSet>& includeOnlyTheseObjects,
                                        const std::optional<TypeSet>& includeOnlyTheseTypes) const {
  const int ix = statIndex(statName);
  if (ix < 0 || whatValuesToAdd == StatSummationRule::None) return 0.0f;
  const HistoryView list = fresh(ix);
  // The small shift moves the probe just past the border. At time 100 with an offset of 5 it is
  // about 95.0001, so a record from exactly 95 is left out. The sign of the offset is ignored, and
  // a window beyond 15 s finds no more than the live records.
  const float w = _clock->now() - (std::fabs(timeOffset_borderNotIncluded) - 0.0001f);
  const int i = earliest_ix_fromTime(w, list, 0, static_cast<int>(list.size()));
  if (i == -1) return 0.0f;
  return sum_oldToCurrent_in_history(list, i, whatValuesToAdd, excludeTheseObjects, excludeTheseTypes,
                                     includeOnlyTheseObjects, includeOnlyTheseTypes);
}

// The result indexes the whole view, not the range. For times 1, 2, 2, 5 searched from 0, a probe
// of 2 gives 1 and a probe of 6 gives -1.
int StatChanges_History::earliest_ix_fromTime(float earliestTime_inclusive, HistoryView history, int startIx,
                                              int count) {
  if (startIx < 0 || count <= 0 || static_cast<size_t>(startIx) >= history.size()) return -1;
  const auto first = history.begin() + startIx;
  const auto last = history.begin() + std::min<size_t>(history.size(), static_cast<size_t>(startIx) + count);
  // The first record not earlier than the probe: equal times give the first of them.
  auto it = std::lower_bound(first, last, earliestTime_inclusive,
                             [](const historical_stat& r, float t) { return r._timeOfRecord < t; });
  if (it == last) return -1;
  return static_cast<int>(it - history.begin());
}

float StatChanges_History::sum_oldToCurrent_in_history(HistoryView history, int startIx,
                                                       StatSummationRule whatValuesToAdd,
                                                       const std::optional<ObjectIdSet>& excludeTheseObjects,
                                                       const std::optional<TypeSet>& excludeTheseTypes,
                                                       const std::optional<ObjectIdSet>& includeOnlyTheseObjects,
                                                       const std::optional<TypeSet>& includeOnlyTheseTypes) const {
  float sum = 0.0f;
  // A negative start is raised to 0 and sums the whole view, so a caller must handle the -1 of a
  // failed search itself, as get_fromPast does.
  for (size_t i = static_cast<size_t>(std::max(0, startIx)); i < history.size(); ++i) {
    const historical_stat& r = history[i];
    if (includeOnlyTheseObjects && !includeOnlyTheseObjects->count(r._ability)) continue;
    // The type costs a table probe per record, so it is looked up only when a type filter is
    // present. A record must pass every filter given; an ability both included and excluded is
    // left out.
    if (includeOnlyTheseTypes && !includeOnlyTheseTypes->count(abilityType(r._ability))) continue;
    if (excludeTheseObjects && excludeTheseObjects->count(r._ability)) continue;
    if (excludeTheseTypes && excludeTheseTypes->count(abilityType(r._ability))) continue;
    add_ifSummationRule_matches(sum, r._value, whatValuesToAdd);
  }
  return sum;
}

void StatChanges_History::add_ifSummationRule_matches(float& addToThis, float toBeAdded,
                                                      StatSummationRule summationRule) {
  switch (summationRule) {
    case StatSummationRule::OnlyPositive:
      if (toBeAdded >= 0) addToThis += toBeAdded;
      break;
    case StatSummationRule::OnlyNegative:
      if (toBeAdded < 0) addToThis += toBeAdded;
      break;
    case StatSummationRule::Positive_and_Negative:
      addToThis += toBeAdded;
      break;
    case StatSummationRule::None:
      break;
  }
}

void StatChanges_History::rmvObsolete_HistoricalStats(int statIx) {
  const RecordList& history = _stat_to_history[statIx];
  // Counts from the start of the storage, so records pruned earlier are included and the result
  // can be used directly as the new start index.
  const std::size_t n = history.size() - fresh(statIx).size();  // a search: the expired head is cold
  _head[statIx] = n;
  // Also reached by a list that was already empty: n is then 0, and it keeps its block.
  if (n == history.size()) {
    // Every record has expired: a list in a world with combat spares lends its storage to the next
    // character that needs some (this one takes a block again at its next record).
    if (CombatSpares* const spares = n > 0 ? _clock->spares() : nullptr)
      _stat_to_history[statIx].release(spares);
    else
      _stat_to_history[statIx].clear();
    // A start index left beyond the emptied list would make the next view begin out of range.
    _head[statIx] = 0;
  } else if (n > history.size() - n) {
    // With 100 records, 60 of them dead, the 40 live ones are moved; with 50 dead the list is left
    // alone. Each record moved is thus matched by at least one dropped.
    compact(statIx);  // the live part is smaller than the dead one: moving it is paid for
  }
}

void StatChanges_History::UpdateMeEachFrame() {
  // With the oldest record at 100, the first prune comes at 116 and removes everything up to 101,
  // so the next is at least about a second away. An empty history holds the huge sentinel time and
  // never becomes due.
  if (_clock->now() - _oldestRecordTime < kHistoryDuration_sec + kPruneSlack_sec) return;  // not due yet
  float oldest = kNoRecords;
  for (int ix = 0; ix < kStatCount; ++ix) {
    rmvObsolete_HistoricalStats(ix);
    const HistoryView list = live(ix);
    if (!list.empty()) oldest = std::min(oldest, list.front()._timeOfRecord);
  }
  _oldestRecordTime = oldest;
  // The table serves all stats, so the limit is the oldest record of any of them. With no records
  // left the limit is the sentinel, every entry counts as older, and the slots can go to the
  // spares.
  _types.dropOlderThan(oldest, oldest == kNoRecords ? _clock->spares() : nullptr);
}

// The side table of ability types ---------------------------------------------------------------------

StatChanges_History::SourceTypes::SourceTypes(const SourceTypes& other) : _clock(other._clock) { *this = other; }

// The mask is cleared along with the capacity because note() takes a non-zero mask to mean that
// slots exist.
StatChanges_History::SourceTypes::SourceTypes(SourceTypes&& other) noexcept
    : _clock(other._clock),
      _slots(std::exchange(other._slots, nullptr)),
      _capacity(std::exchange(other._capacity, 0)),
      _mask(std::exchange(other._mask, 0)),
      _count(std::exchange(other._count, 0)) {}

StatChanges_History::SourceTypes& StatChanges_History::SourceTypes::operator=(const SourceTypes& other) {
  // Needed for correctness: the release below would free the very slots about to be copied.
  if (this == &other) return *this;
  release(nullptr);
  _clock = other._clock;
  if (other._capacity > 0) {
    _slots = static_cast<Slot*>(CombatSpares::newBlock(nullptr, other._capacity * sizeof(Slot)));
    // Slots are copied position by position; with the same mask every id keeps its home slot, so
    // nothing needs placing again.
    std::memcpy(static_cast<void*>(_slots), other._slots, other._capacity * sizeof(Slot));
  }
  _capacity = other._capacity;
  _mask = other._mask;
  _count = other._count;
  return *this;
}

StatChanges_History::SourceTypes::~SourceTypes() { release(nullptr); }

void StatChanges_History::SourceTypes::release(CombatSpares* spares) {
  CombatSpares::releaseBlock(spares, _slots, _capacity * sizeof(Slot));
  _slots = nullptr;
  _capacity = 0;
  _mask = 0;
  _count = 0;
}

std::type_index StatChanges_History::SourceTypes::typeOf(engine::ObjectId id) const {
  // An id of none would match a free slot, whose type pointer is null, so it must be turned away
  // before the probe.
  if (_capacity == 0 || id.isNone()) return typeid(void);
  // The loop ends because the table is kept at most half full, so a free slot always follows.
  for (std::size_t i = slotOf(id);; i = (i + 1) & _mask) {
    const Slot& s = _slots[i];
    if (s.id == id) return *s.type;
    if (s.id.isNone()) return typeid(void);
  }
}

// Expects an id not yet in the table and at least one free slot. It leaves the count alone, so
// insert adjusts that itself while moves of existing entries need not.
void StatChanges_History::SourceTypes::place(const Slot& slot) {
  std::size_t i = slotOf(slot.id);
  while (!_slots[i].id.isNone()) i = (i + 1) & _mask;
  _slots[i] = slot;
}

// The capacity must be a power of two for the mask to work.
void StatChanges_History::SourceTypes::rehash(std::size_t capacity, CombatSpares* spares) {
  Slot* const old = _slots;
  const std::size_t oldCapacity = _capacity;
  _slots = static_cast<Slot*>(CombatSpares::newBlock(spares, capacity * sizeof(Slot)));
  // The block is raw memory, and place() recognises a free slot by its id, so all slots are made
  // free first. Capacity and mask must also be set before anything is placed.
  std::uninitialized_fill_n(_slots, capacity, Slot{});
  _capacity = capacity;
  _mask = capacity - 1;
  for (std::size_t i = 0; i < oldCapacity; ++i)
    if (!old[i].id.isNone()) place(old[i]);
  CombatSpares::releaseBlock(spares, old, oldCapacity * sizeof(Slot));
}

void StatChanges_History::SourceTypes::noteElsewhere(engine::ObjectId id, const std::type_info& type, float now) {
  if (id.isNone()) return;  // a source without an id names no ability: its records are untyped
  if (_mask != 0) {
    Slot* const slots = _slots;
    for (std::size_t i = slotOf(id);; i = (i + 1) & _mask) {
      Slot& s = slots[i];
      if (s.id == id) {
        // The time only moves forward; setting it back could drop the type while a newer record
        // still needs it.
        if (now > s.newest) s.newest = now;
        return;
      }
      if (s.id.isNone()) break;
    }
  }
  insert(id, type, now);
}

void StatChanges_History::SourceTypes::insert(engine::ObjectId id, const std::type_info& type, float now) {
  // With 8 slots the fourth entry still fits, since 4 * 2 is not above 8; the fifth makes 10 and
  // doubles the table to 16.
  if ((_count + 1) * 2 > _capacity)
    rehash(_capacity == 0 ? CombatSpares::kFirstTypeTableSlots : _capacity * 2, _clock->spares());
  place(Slot{id, now, &type});
  ++_count;
}

void StatChanges_History::SourceTypes::dropOlderThan(float oldestKept, CombatSpares* spares) {
  if (_count == 0) return;
  std::size_t kept = 0;
  std::size_t freeSlot = _capacity;  // a slot that is free before anything is dropped
  for (std::size_t i = 0; i < _capacity; ++i) {
    const Slot& s = _slots[i];
    if (s.id.isNone()) {
      if (freeSlot == _capacity) freeSlot = i;
    } else if (!(s.newest < oldestKept)) {
      ++kept;
    }
  }
  if (kept == _count) return;
  if (kept == 0 && spares) {
    release(spares);
    return;
  }
  // Removing from an open-addressing table in place: free the dropped slots, then walk the table
  // once from just past a slot that was free before (so every probe run is walked from its start)
  // and place each survivor again; it lands at or before where it was, and the runs it crosses
  // stay unbroken.
  for (std::size_t i = 0; i < _capacity; ++i) {
    Slot& s = _slots[i];
    if (!s.id.isNone() && s.newest < oldestKept) s = Slot{};
  }
  // Covers every slot once, wrapping round to end on the free slot itself. Say ids with home slot
  // 2 fill slots 2, 3 and 4 and slot 3 is dropped: a probe would now stop at 3, so the entry in 4
  // is moved there.
  for (std::size_t n = 1; n <= _capacity; ++n) {
    const std::size_t i = (freeSlot + n) & _mask;
    if (_slots[i].id.isNone()) continue;
    const Slot s = _slots[i];
    // Freed before placing, so the entry can land in its own slot again.
    _slots[i] = Slot{};
    place(s);
  }
  _count = kept;
}

// Boosts and dampenings are summed with both signs because a dampening of damage is positive: -10
// reduced by 3 leaves a record of +3, which a negative-only rule would miss.
HistoricalRetreival_Argument HistoricalRetreival_Argument::getUsual_NegativeChanges(
    StatName statName, float timeOffset_borderNotIncluded) {
  return HistoricalRetreival_Argument(statName, timeOffset_borderNotIncluded, std::nullopt, std::nullopt, std::nullopt,
                                      std::nullopt, StatSummationRule::OnlyNegative,
                                      StatSummationRule::Positive_and_Negative,
                                      StatSummationRule::Positive_and_Negative);
}

// The mirror case: healing of 10 dampened by 4 leaves a record of -4, so the dampenings again need
// both signs.
HistoricalRetreival_Argument HistoricalRetreival_Argument::getUsual_PositiveChanges(
    StatName statName, float timeOffset_borderNotIncluded) {
  return HistoricalRetreival_Argument(statName, timeOffset_borderNotIncluded, std::nullopt, std::nullopt, std::nullopt,
                                      std::nullopt, StatSummationRule::OnlyPositive,
                                      StatSummationRule::Positive_and_Negative,
                                      StatSummationRule::Positive_and_Negative);
}

float Stat_Archive::get_fromPast(const HistoricalRetreival_Argument& a) const {
  float sum = 0.0f;
  // The two arrays are matched by position, so their order must agree. The same window and filters
  // apply to all three histories.
  const StatChanges_History* parts[3] = {&_statChanges_History, &_statBoost_History, &_dampenings_History};
  const StatSummationRule rules[3] = {a.rule_toGet_StatChanges, a.rule_toGet_StatBoosts, a.rule_toGet_StatDampenings};
  for (int i = 0; i < 3; ++i) {
    if (rules[i] == StatSummationRule::None) continue;
    sum += parts[i]->get_fromPast(a.statName, a.timeOffset_borderNotIncluded, rules[i], a.excludeTheseObjects,
                                  a.excludeTheseTypes, a.includeOnlyTheseObjects, a.includeOnlyTheseTypes);
  }
  return sum;
}

// Each history checks its own due time, so one that is not yet due returns at once.
void Stat_Archive::prune() {
  _statChanges_History.UpdateMeEachFrame();
  _statBoost_History.UpdateMeEachFrame();
  _dampenings_History.UpdateMeEachFrame();
  // Read after the three prunes, as they change these times. With oldest records at 100 and 103
  // and one empty history the result is 100; left stale, it would keep the archive due on every
  // frame.
  _oldestRecordTime = std::min({_statChanges_History.oldestRecordTime(), _statBoost_History.oldestRecordTime(),
                                _dampenings_History.oldestRecordTime()});
}

}  // namespace hw
