#include "game/combat/abilities/GluedAbils_utility.h"

#include <algorithm>

#include "engine/core/spare_storage.h"
#include "engine/core/world.h"
#include "game/combat/Character.h"
#include "game/combat/abilities/CharacterAbility.h"

namespace hw {

namespace {

struct GluedOthersSpares {};
engine::SpareStorage<std::vector<CharacterAbility*>>& othersSpares() {
  return engine::threadSpares<std::vector<CharacterAbility*>, GluedOthersSpares>();
}

/// One pass's ticks over the resolved snapshot: every due ability ticks once, in snapshot order,
/// given the others of the snapshot. Requests the ticks make wait for the next pass.
template <class Schedules>
void tickSnapshot(Character& me, const engine::ObjectMemoryList<CharacterAbility*>& snapshotList,
                  const engine::ObjectMemoryList<uint32_t>& snapshotSchedules, Schedules& schedules,
                  std::vector<CharacterAbility*>& othersList) {
  const std::size_t n = snapshotList.size();
  if (n == 0) return;
  const engine::Clock& clock = me.world().clock();
  const float t = static_cast<float>(clock.time);
  // The other glued abilities of the i-th one, in snapshot order: entries 0..i-1 and i+1..n-1.
  // Moving on from i to i+1 only puts the i-th ability where the (i+1)-th one stood.
  if (othersList.size() != n - 1) {
    // Past its room the list trades its storage for a kept roomier one (the room a crowd's
    // abilities need on the character they fight, kept ahead of play: keepSpareLists).
    if (othersList.capacity() < n - 1) {
      std::vector<CharacterAbility*> roomier = othersSpares().takeWithRoom(n - 1);
      if (roomier.capacity() >= n - 1) othersList.swap(roomier);
      othersSpares().giveBack(std::move(roomier));
    }
    othersList.resize(n - 1);
  }
  CharacterAbility* const* const snapshot = snapshotList.data();
  const uint32_t* const schedule = snapshotSchedules.data();
  CharacterAbility** const others = othersList.data();
  for (std::size_t i = 1; i < n; ++i) others[i - 1] = snapshot[i];
  for (std::size_t i = 0; i < n; ++i) {
    CharacterAbility* a = snapshot[i];
    // The first one was resolved just before the pass, with nothing run since; a tick may end
    // the ones after it.
    if (i > 0) {
      others[i - 1] = snapshot[i - 1];
      if (!a->alive()) continue;
    }
    // The tick may queue requests, but the schedules change only at the start of a pass: the
    // entry stays where it is.
    auto& info = schedules[schedule[i]].info;
    if (t < info.nextTime()) continue;
    a->internal_Apply(me, othersList);
    info.Move_NextTime_forwardByInterval(clock.deltaTime);
    info.incrementNumTicks();
  }
}

}  // namespace

GluedAbils_utility::GluedAbils_utility(Character& myCharacter) : _myCharacter(&myCharacter) {
  _glued_abilities.reserve(12);
  _gluedSchedule.reserve(12);
  _abil_toStatChanges_info.reserve(12);
  _abilities_toBeGlued.reserve(12);
  _unglued_abilities_byAbilities.reserve(12);
  _passSnapshot.reserve(12);
  _passSchedule.reserve(12);
  _others = othersSpares().takeWithRoom(kOthersRoom);
  if (_others.capacity() < kOthersRoom) _others.reserve(kOthersRoom);
}

GluedAbils_utility::~GluedAbils_utility() { othersSpares().giveBack(std::move(_others)); }

void GluedAbils_utility::keepSpareLists(std::size_t count, std::size_t room) {
  for (std::size_t i = 0; i < count; ++i) {
    std::vector<CharacterAbility*> list;
    list.reserve(room);
    othersSpares().giveBack(std::move(list));
  }
}

float GluedAbils_utility::now() const { return static_cast<float>(_myCharacter->world().clock().time); }

GluedAbils_utility::Entry* GluedAbils_utility::find(List<Entry>& list, engine::ObjectId id) {
  for (Entry& e : list)
    if (e.ability.id() == id) return &e;
  return nullptr;
}
const GluedAbils_utility::Entry* GluedAbils_utility::find(const List<Entry>& list, engine::ObjectId id) {
  for (const Entry& e : list)
    if (e.ability.id() == id) return &e;
  return nullptr;
}

uint32_t GluedAbils_utility::scheduleIndex(engine::ObjectId id) const {
  uint32_t i = 0;
  for (const Entry& e : _abil_toStatChanges_info) {
    if (e.ability.id() == id) return i;
    ++i;
  }
  return i;
}

void GluedAbils_utility::reindexSchedules() {
  for (std::size_t i = 0; i < _glued_abilities.size(); ++i) _gluedSchedule[i] = scheduleIndex(_glued_abilities[i].id());
}

void GluedAbils_utility::GlueAbility(CharacterAbility& incomming_ability, float intervals_betweenTicks,
                                     int32_t autoKill_inLateUpdate_afterNumTicks) {
  float nextTime = now();
  if (const Entry* old = find(_abil_toStatChanges_info, incomming_ability.id())) nextTime = old->info.nextTime();
  GiveStatChanges_info info(nextTime, intervals_betweenTicks, autoKill_inLateUpdate_afterNumTicks);
  if (Entry* queued = find(_abilities_toBeGlued, incomming_ability.id()))
    queued->info = info;
  else
    _abilities_toBeGlued.push_back({engine::Handle<CharacterAbility>(&incomming_ability), info});
}

bool GluedAbils_utility::UnGlueAbility_manual(CharacterAbility& abil_to_unglue) {
  if (!isGlued(abil_to_unglue)) return false;
  _unglued_abilities_byAbilities.emplace_back(&abil_to_unglue);
  return true;
}

bool GluedAbils_utility::isGlued(const CharacterAbility& ability) const {
  const engine::ObjectId id = ability.id();
  return std::any_of(_glued_abilities.begin(), _glued_abilities.end(), [id](const auto& h) { return h.id() == id; });
}

const GluedAbils_utility::GiveStatChanges_info* GluedAbils_utility::schedule(const CharacterAbility& ability) const {
  const Entry* e = find(_abil_toStatChanges_info, ability.id());
  return e ? &e->info : nullptr;
}

void GluedAbils_utility::Work_WithAbils() {
  // Most characters have nothing glued, no schedule left and no request: nothing to do (the
  // passes would resolve an empty set and tick nothing). Every glued ability has a schedule (a
  // glue adds the schedule first, and a schedule leaves only with its ability ended, which leaves
  // the glued list in the same sweep), so without schedules nothing is glued either.
  if (_abil_toStatChanges_info.empty() && _abilities_toBeGlued.empty() && _unglued_abilities_byAbilities.empty()) {
    _snapshotCurrent = false;
    return;
  }
  // The steady case: no request queued, none of the glued abilities ended, every schedule in use
  // and the snapshot as long as the glued list. Then the ended-ability sweep would keep the list
  // as it is and the first pass would tick what it resolved: resolve and tick here. The walk
  // writes only the snapshot (scratch), so meeting an ended ability hands everything over to
  // the general steps below.
  const std::size_t n = _glued_abilities.size();
  if (_abilities_toBeGlued.empty() && _unglued_abilities_byAbilities.empty() && n != 0 &&
      _abil_toStatChanges_info.size() == n && _passSnapshot.size() == n) {
    const engine::Handle<CharacterAbility>* const glued = _glued_abilities.data();
    const uint32_t* const gluedSchedule = _gluedSchedule.data();
    const Entry* const schedules = _abil_toStatChanges_info.data();
    CharacterAbility** const snapshot = _passSnapshot.data();
    uint32_t* const snapshotSchedule = _passSchedule.data();
    std::size_t i = 0;
    for (; i < n; ++i) {
      CharacterAbility* a = glued[i].get();
      const uint32_t si = gluedSchedule[i];
      if (!a || !a->isActive() || schedules[si].info.is_numTicksCompleted()) break;
      snapshot[i] = a;
      snapshotSchedule[i] = si;
    }
    if (i == n) {
      _snapshotCurrent = false;
      tickSnapshot(*_myCharacter, _passSnapshot, _passSchedule, _abil_toStatChanges_info, _others);
      while (!_abilities_toBeGlued.empty() || !_unglued_abilities_byAbilities.empty()) onePass();
      return;
    }
  }
  dropEnded();
  do {
    onePass();
  } while (!_abilities_toBeGlued.empty() || !_unglued_abilities_byAbilities.empty());
}

void GluedAbils_utility::dropEnded() {
  // One walk over the glued list (ids are unique in it): an ended ability leaves it, and its
  // schedule is marked (its handle cleared) for the sweep below. The kept abilities, resolved,
  // are the first pass's snapshot unless a request changes the glued list before it.
  // The snapshot is written in place and resized only when its length changes (a resize is a
  // call even when it changes nothing).
  std::size_t kept = 0;
  const std::size_t n = _glued_abilities.size();
  if (_passSnapshot.size() < n) {
    _passSnapshot.resize(n);
    _passSchedule.resize(n);
  }
  Entry* const schedules = _abil_toStatChanges_info.data();
  CharacterAbility** const snapshot = _passSnapshot.data();
  uint32_t* const snapshotSchedule = _passSchedule.data();
  for (std::size_t i = 0; i < n; ++i) {
    const engine::Handle<CharacterAbility>& h = _glued_abilities[i];
    CharacterAbility* a = h.get();
    const uint32_t si = _gluedSchedule[i];
    Entry& e = schedules[si];
    if (!a || !a->isActive() || e.info.is_numTicksCompleted()) {
      e.ability = {};
      continue;
    }
    if (kept != i) {
      _glued_abilities[kept] = h;
      _gluedSchedule[kept] = si;
    }
    snapshot[kept] = a;
    snapshotSchedule[kept] = si;
    ++kept;
  }
  if (_passSnapshot.size() != kept) {
    _passSnapshot.resize(kept);
    _passSchedule.resize(kept);
  }
  if (kept != n) {
    _glued_abilities.resize(kept);
    _gluedSchedule.resize(kept);
  }
  _snapshotCurrent = true;
  // Every glued ability has a schedule, and those just looked at are active: with as many
  // schedules as glued abilities there is nothing else to sweep. Otherwise drop the marked ones and
  // those left behind by unglued abilities that have ended since (nothing can use them again).
  if (_abil_toStatChanges_info.size() == _glued_abilities.size()) return;
  const std::size_t erased = std::erase_if(_abil_toStatChanges_info, [](const Entry& e) {
    CharacterAbility* a = e.ability.get();
    return !a || !a->isActive();
  });
  if (erased == 0) return;
  // The kept schedules moved up: look the positions up again (the snapshot's too).
  reindexSchedules();
  for (std::size_t i = 0; i < _passSchedule.size(); ++i) _passSchedule[i] = _gluedSchedule[i];
}

void GluedAbils_utility::onePass() {
  const bool requests = !_abilities_toBeGlued.empty() || !_unglued_abilities_byAbilities.empty();
  for (Entry& q : _abilities_toBeGlued) {
    const engine::ObjectId id = q.ability.id();
    const uint32_t si = scheduleIndex(id);
    if (si < _abil_toStatChanges_info.size())
      _abil_toStatChanges_info[si].info = q.info;
    else
      _abil_toStatChanges_info.push_back(q);
    auto glued =
        std::find_if(_glued_abilities.begin(), _glued_abilities.end(), [id](const auto& h) { return h.id() == id; });
    if (glued == _glued_abilities.end()) {
      _glued_abilities.push_back(q.ability);
      _gluedSchedule.push_back(si);
    } else {
      _gluedSchedule[static_cast<std::size_t>(glued - _glued_abilities.begin())] = si;
    }
  }
  _abilities_toBeGlued.clear();
  for (const auto& u : _unglued_abilities_byAbilities) {
    const engine::ObjectId id = u.id();
    std::size_t w = 0;
    for (std::size_t r = 0; r < _glued_abilities.size(); ++r) {
      if (_glued_abilities[r].id() == id) continue;
      if (w != r) {
        _glued_abilities[w] = _glued_abilities[r];
        _gluedSchedule[w] = _gluedSchedule[r];
      }
      ++w;
    }
    _glued_abilities.resize(w);
    _gluedSchedule.resize(w);
  }
  _unglued_abilities_byAbilities.clear();

  // The glued set as this pass sees it (requests made during the pass wait for the next one).
  // Right after dropEnded, with no request between, the set it resolved is this one: nothing ran
  // in between that could end an ability or change the list.
  if (requests || !_snapshotCurrent) {
    _passSnapshot.clear();
    _passSchedule.clear();
    for (std::size_t i = 0; i < _glued_abilities.size(); ++i)
      if (CharacterAbility* a = _glued_abilities[i].get()) {
        _passSnapshot.push_back(a);
        _passSchedule.push_back(_gluedSchedule[i]);
      }
  }
  _snapshotCurrent = false;
  tickSnapshot(*_myCharacter, _passSnapshot, _passSchedule, _abil_toStatChanges_info, _others);
}

}  // namespace hw
