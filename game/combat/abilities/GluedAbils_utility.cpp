#include "game/combat/abilities/GluedAbils_utility.h"

#include <algorithm>

#include "engine/core/world.h"
#include "game/combat/Character.h"
#include "game/combat/abilities/CharacterAbility.h"

namespace hw {
namespace {

/// The schedule entry of `id`, looked for at position `at` first (schedules are added in glue
/// order, so the i-th glued ability's is usually the i-th), then from the front; null if none.
template <class Entries>
auto* findFrom(Entries& list, engine::ObjectId id, std::size_t at) {
  if (at < list.size() && list[at].ability.id() == id) return &list[at];
  for (auto& e : list)
    if (e.ability.id() == id) return &e;
  return static_cast<decltype(&list[0])>(nullptr);
}

}  // namespace

GluedAbils_utility::GluedAbils_utility(Character& myCharacter) : _myCharacter(&myCharacter) {
  _glued_abilities.reserve(12);
  _abil_toStatChanges_info.reserve(12);
  _abilities_toBeGlued.reserve(12);
  _unglued_abilities_byAbilities.reserve(12);
  _passSnapshot.reserve(12);
  _others.reserve(12);
}

float GluedAbils_utility::now() const { return static_cast<float>(_myCharacter->world().clock().time); }

GluedAbils_utility::Entry* GluedAbils_utility::find(std::vector<Entry>& list, engine::ObjectId id) {
  for (Entry& e : list)
    if (e.ability.id() == id) return &e;
  return nullptr;
}
const GluedAbils_utility::Entry* GluedAbils_utility::find(const std::vector<Entry>& list, engine::ObjectId id) {
  for (const Entry& e : list)
    if (e.ability.id() == id) return &e;
  return nullptr;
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
  dropEnded();
  do {
    onePass();
  } while (!_abilities_toBeGlued.empty() || !_unglued_abilities_byAbilities.empty());
}

void GluedAbils_utility::dropEnded() {
  // One walk over the glued list (ids are unique in it): an ended ability leaves it, and its
  // schedule is marked (its handle cleared) for the sweep below. The kept abilities, resolved,
  // are the first pass's snapshot unless a request changes the glued list before it.
  std::size_t kept = 0;
  _passSnapshot.clear();
  for (std::size_t i = 0; i < _glued_abilities.size(); ++i) {
    const engine::Handle<CharacterAbility>& h = _glued_abilities[i];
    CharacterAbility* a = h.get();
    Entry* e = findFrom(_abil_toStatChanges_info, h.id(), i);
    if (!a || !a->isActive() || (e && e->info.is_numTicksCompleted())) {
      if (e) e->ability = {};
      continue;
    }
    if (kept != i) _glued_abilities[kept] = h;
    ++kept;
    _passSnapshot.push_back(a);
  }
  _glued_abilities.resize(kept);
  _snapshotCurrent = true;
  // Every glued ability has a schedule, and those just looked at are active: with as many
  // schedules as glued abilities there is nothing else to sweep. Otherwise drop the marked ones and
  // those left behind by unglued abilities that have ended since (nothing can use them again).
  if (_abil_toStatChanges_info.size() == _glued_abilities.size()) return;
  std::erase_if(_abil_toStatChanges_info, [](const Entry& e) {
    CharacterAbility* a = e.ability.get();
    return !a || !a->isActive();
  });
}

void GluedAbils_utility::onePass() {
  const bool requests = !_abilities_toBeGlued.empty() || !_unglued_abilities_byAbilities.empty();
  for (Entry& q : _abilities_toBeGlued) {
    const engine::ObjectId id = q.ability.id();
    if (std::none_of(_glued_abilities.begin(), _glued_abilities.end(), [id](const auto& h) { return h.id() == id; }))
      _glued_abilities.push_back(q.ability);
    if (Entry* e = find(_abil_toStatChanges_info, id))
      e->info = q.info;
    else
      _abil_toStatChanges_info.push_back(q);
  }
  _abilities_toBeGlued.clear();
  for (const auto& u : _unglued_abilities_byAbilities) {
    const engine::ObjectId id = u.id();
    std::erase_if(_glued_abilities, [id](const auto& h) { return h.id() == id; });
  }
  _unglued_abilities_byAbilities.clear();

  // The glued set as this pass sees it (requests made during the pass wait for the next one).
  // Right after dropEnded, with no request between, the set it resolved is this one: nothing ran
  // in between that could end an ability or change the list.
  if (requests || !_snapshotCurrent) {
    _passSnapshot.clear();
    for (const auto& h : _glued_abilities)
      if (CharacterAbility* a = h.get()) _passSnapshot.push_back(a);
  }
  _snapshotCurrent = false;
  const std::size_t n = _passSnapshot.size();
  if (n == 0) return;
  const engine::Clock& clock = _myCharacter->world().clock();
  const float t = static_cast<float>(clock.time);
  // The other glued abilities of the i-th one, in snapshot order: entries 0..i-1 and i+1..n-1.
  // Moving on from i to i+1 only puts the i-th ability where the (i+1)-th one stood.
  _others.assign(_passSnapshot.begin() + 1, _passSnapshot.end());
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) _others[i - 1] = _passSnapshot[i - 1];
    CharacterAbility* a = _passSnapshot[i];
    if (!a->alive()) continue;
    Entry* e = findFrom(_abil_toStatChanges_info, a->id(), i);
    if (!e || t < e->info.nextTime()) continue;
    a->internal_Apply(*_myCharacter, _others);
    // The tick may queue requests, but the schedules change only at the start of a pass: the
    // entry is still where it was.
    e->info.Move_NextTime_forwardByInterval(clock.deltaTime);
    e->info.incrementNumTicks();
  }
}

}  // namespace hw
