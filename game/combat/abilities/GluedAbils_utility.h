// GluedAbils_utility: the per-character registry of the abilities acting on that character as
// their target. Glue and unglue requests are queued at any time (also while ticks run) and acted
// upon only inside the character's frame work:
//   1. drop ended abilities (no longer active, or their tick limit reached), once per frame step;
//   2. a pass: adopt queued glues, apply queued unglues, then tick every due glued ability once;
//   3. another pass while requests arrived during the pass.
// A schedule catches up at most one tick per pass. A manually unglued ability leaves its schedule
// behind, so a later glue onto the same character takes over its next tick time.
// Steady state allocates nothing: the lists keep their capacity.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/object_memory_allocator.h"

namespace hw {

class Character;
class CharacterAbility;
class CombatClock;

class GluedAbils_utility {
 public:
  /// One tick schedule.
  class GiveStatChanges_info {
   public:
    GiveStatChanges_info(float nextTime, float interval, int32_t limit)
        : _nextTime(nextTime), interval(interval), autoKill_inLateUpdate_afterNumTicks(limit) {}
    float nextTime() const { return _nextTime; }
    /// Adds the interval, or the frame's duration when the interval is 0.
    void Move_NextTime_forwardByInterval(float frameTime) { _nextTime += interval == 0.0f ? frameTime : interval; }
    void incrementNumTicks() { ++_numTicks; }
    bool is_numTicksCompleted() const { return _numTicks >= autoKill_inLateUpdate_afterNumTicks; }
    int32_t numTicks() const { return _numTicks; }

    float _nextTime;
    float interval;
    int32_t autoKill_inLateUpdate_afterNumTicks;
    int32_t _numTicks = 0;
  };

  explicit GluedAbils_utility(Character& myCharacter);
  ~GluedAbils_utility();
  GluedAbils_utility(const GluedAbils_utility&) = delete;
  GluedAbils_utility& operator=(const GluedAbils_utility&) = delete;

  /// Queues a glue request (replacing one already queued for the ability). The schedule starts
  /// now, or at the ability's recorded next tick time when it has a schedule on this character.
  void GlueAbility(CharacterAbility& incomming_ability, float intervals_betweenTicks,
                   int32_t autoKill_inLateUpdate_afterNumTicks);
  /// Queues an unglue request when the ability is glued (true); false otherwise.
  bool UnGlueAbility_manual(CharacterAbility& abil_to_unglue);
  /// The frame work (see the block comment).
  void Work_WithAbils();

  bool isGlued(const CharacterAbility& ability) const;
  /// The schedule recorded for the ability, or null.
  const GiveStatChanges_info* schedule(const CharacterAbility& ability) const;
  int32_t gluedCount() const { return static_cast<int32_t>(_glued_abilities.size()); }

  /// Adds `count` lists with room for `room` abilities to the spares the characters made later
  /// take their others' list from (see _others): made while a scene loads, or when a crowd beyond
  /// it registers, so that a spawn in play at a new high of live characters finds one. A list
  /// kept roomier (the room every ability of a crowd needs, glued on the one character it fights)
  /// is what an others' list past its room trades its storage for.
  static void keepSpareLists(std::size_t count, std::size_t room = kOthersRoom);
  static constexpr std::size_t kOthersRoom = 12;

 private:
  struct Entry {
    engine::Handle<CharacterAbility> ability;
    GiveStatChanges_info info;
  };
  // Every character has these lists (made at each spawn): they live in the object memory.
  template <class T>
  using List = engine::ObjectMemoryList<T>;
  static Entry* find(List<Entry>& list, engine::ObjectId id);
  static const Entry* find(const List<Entry>& list, engine::ObjectId id);
  /// The position of `id`'s schedule in _abil_toStatChanges_info (its size when there is none).
  uint32_t scheduleIndex(engine::ObjectId id) const;
  /// Looks every glued ability's schedule position up again (after schedules were erased).
  void reindexSchedules();
  void dropEnded();
  void onePass();
  float now() const;

  // First: the flag and the three lists every frame step asks (most characters have nothing glued),
  // together.
  bool _snapshotCurrent = false;  ///< _passSnapshot holds what dropEnded resolved, unchanged since
  /// Tick schedules, possibly of abilities no longer glued.
  List<Entry> _abil_toStatChanges_info;
  List<Entry> _abilities_toBeGlued;
  List<engine::Handle<CharacterAbility>> _unglued_abilities_byAbilities;
  /// Glued abilities in glue order.
  List<engine::Handle<CharacterAbility>> _glued_abilities;
  Character* _myCharacter;
  /// Beside each glued ability, the position of its schedule in _abil_toStatChanges_info (every
  /// glued ability has one; schedule ids are unique). Kept current by every change of either list.
  List<uint32_t> _gluedSchedule;
  // Scratch, reused: the glued set as a tick sees it, and the other glued abilities of one tick.
  List<CharacterAbility*> _passSnapshot;
  List<uint32_t> _passSchedule;  ///< beside _passSnapshot: each one's schedule position
  /// A plain list (the ticks take one): its storage comes from, and goes back to, the spares of
  /// characters destroyed before, so a spawn after a death reuses a dead character's.
  std::vector<CharacterAbility*> _others;
};

}  // namespace hw
