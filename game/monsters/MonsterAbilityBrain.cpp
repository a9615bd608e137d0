/*
 * Keeps a monster's aggro table and turns it into a target and a marker tint. Creation builds the
 * holder, lists the knights at 0 and the group's villagers as protected, picks a first target and
 * then joins the frame update, which fades aggro, picks again and tints. Death notices and scene
 * restarts reach the holder through the brain's relays. The holder caches the highest and lowest
 * entries, and target choice and tint read that cache, so a change to the aggro list has to
 * refresh it, by the pass that adds points or by a full recompare.
 */
#include "game/monsters/MonsterAbilityBrain.h"

#include <algorithm>

#include "engine/core/random.h"
#include "engine/core/spare_storage.h"
#include "engine/core/world.h"
#include "game/combat/Character.h"
#include "game/combat/hud/CharacterSelectionMarker.h"
#include "game/foundation/Core.h"
#include "game/monsters/MonsterCharacter.h"
#include "game/player/I_VillagerGroup.h"
#include "game/player/PlayerCharacter.h"

namespace hw {

namespace {
// Far outside the 0 to 10 range of clamped aggro, so the first entry compared replaces both
// starting extremes.
constexpr float kHuge = 100000000.0f;
float clampAggro(float a) { return std::clamp(a, 0.0f, AggroHolder::kMaxAggro); }
}  // namespace

// AggroHolder -----------------------------------------------------------------------------------------

AggroHolder::AggroHolder(MonsterAbilityBrain& brain) : _brain(brain) {}

void AggroHolder::Reset_LeastMost_aggroed(float leastAggro, float mostAggro) {
  _mostAggroed_aggroChar = {};
  _leastAggroed_aggroChar = {};
  _least_aggroChar_aggro = leastAggro;
  _most_aggroChar_aggro = mostAggro;
}

// Both comparisons are strict, so on a tie the earlier entry stays: with two entries at 5, the
// first is both most and least aggroed.
void AggroHolder::tryUpdate_LeastAndMost_aggroed(Character* who, float aggro, int /*ix*/) {
  if (aggro > _most_aggroChar_aggro) {
    _mostAggroed_aggroChar = who;
    _most_aggroChar_aggro = aggro;
  }
  if (aggro < _least_aggroChar_aggro) {
    _leastAggroed_aggroChar = who;
    _least_aggroChar_aggro = aggro;
  }
}

// Needed after an entry is erased, because the cached extremes may still name it. An empty table
// ends at 0 and 0 with no characters, so the huge starting values don't stay behind as readings.
void AggroHolder::recompareAll() {
  if (_aggroChars.empty()) {
    Reset_LeastMost_aggroed(0.0f, 0.0f);
    return;
  }
  Reset_LeastMost_aggroed(kHuge, -kHuge);
  for (size_t i = 0; i < _aggroChars.size(); ++i)
    tryUpdate_LeastAndMost_aggroed(_aggroChars[i]._character.get(), _aggroChars[i]._aggro, static_cast<int>(i));
}

// With the knight at 4 and another at 3, giving the knight 2 makes them 6 and 1; giving -1 instead
// makes them 3 and 4. A newcomer also costs the others: 2 points to a new character with the
// knight at 5 leaves the knight at 3 and the newcomer at 2.
void AggroHolder::Add_points_to_aggroChar(Character* toWhome, float numPoints) {
  if (!toWhome || toWhome->is_will_die()) return;
  if (_aggroChars.size() == 1 && _aggroChars[0]._character.get() == toWhome) {
    // The usual case (the knight alone, fading every frame): the pass below over one entry, with
    // the entry's own handle standing for the one it would make from the character.
    CharToAggro& e = _aggroChars[0];
    e._aggro = clampAggro(e._aggro + numPoints);
    // These mirror the strict tests of the general pass against its starting extremes. A clamped
    // number passes both; a NaN passes neither, which leaves empty handles and the huge values, as
    // the loop would.
    const bool most = e._aggro > -kHuge, least = e._aggro < kHuge;
    _mostAggroed_aggroChar = most ? e._character : engine::Handle<Character>();
    _most_aggroChar_aggro = most ? e._aggro : -kHuge;
    _leastAggroed_aggroChar = least ? e._character : engine::Handle<Character>();
    _least_aggroChar_aggro = least ? e._aggro : kHuge;
    // Once somebody holds aggro the drawn victim is dropped, so the next time aggro falls to 0 a
    // new one is drawn.
    if (_most_aggroChar_aggro > 0.0f) _protectedVictim = {};
    return;
  }
  Reset_LeastMost_aggroed(kHuge, -kHuge);
  bool found = false;
  for (size_t i = 0; i < _aggroChars.size(); ++i) {
    CharToAggro& e = _aggroChars[i];
    Character* c = e._character.get();
    const bool isTarget = c == toWhome;
    found = found || isTarget;
    e._aggro = clampAggro(e._aggro + (isTarget ? numPoints : -numPoints));
    tryUpdate_LeastAndMost_aggroed(c, e._aggro, static_cast<int>(i));
  }
  // The death subscription is made once, when the entry is appended, and forgetCharacter or a
  // scene restart undoes it with an equal delegate. The newcomer was not part of the loop above,
  // so it is compared here.
  if (!found) {
    toWhome->subscribe_onIsWillDie(
        Character::WillDieCallback::DelegateType(&_brain, &MonsterAbilityBrain::relay_OnAggroChar_willDie));
    _aggroChars.push_back({toWhome, clampAggro(numPoints)});
    tryUpdate_LeastAndMost_aggroed(toWhome, _aggroChars.back()._aggro, static_cast<int>(_aggroChars.size() - 1));
  }
  if (_most_aggroChar_aggro > 0.0f) _protectedVictim = {};
}

void AggroHolder::addProtectedCharacter(Character* c) {
  if (!c) return;
  c->subscribe_onIsWillDie(
      Character::WillDieCallback::DelegateType(&_brain, &MonsterAbilityBrain::relay_OnProtected_willDie));
  _protectChars.emplace_back(c);
}

// The flag picks both the list and the delegate to unsubscribe; they must match those used when
// the character was added. Removing a protected character needs no recompare, as the cached
// extremes cover the aggro list alone.
void AggroHolder::forgetCharacter(Character* stopTracking, bool asProtected) {
  if (!stopTracking) return;
  if (asProtected) {
    stopTracking->unsubscribe_onIsWillDie(
        Character::WillDieCallback::DelegateType(&_brain, &MonsterAbilityBrain::relay_OnProtected_willDie));
    auto it = std::find_if(_protectChars.begin(), _protectChars.end(),
                           [&](const engine::Handle<Character>& h) { return h.get() == stopTracking; });
    if (it != _protectChars.end()) _protectChars.erase(it);
    return;
  }
  stopTracking->unsubscribe_onIsWillDie(
      Character::WillDieCallback::DelegateType(&_brain, &MonsterAbilityBrain::relay_OnAggroChar_willDie));
  auto it = std::find_if(_aggroChars.begin(), _aggroChars.end(),
                         [&](const CharToAggro& e) { return e._character.get() == stopTracking; });
  if (it != _aggroChars.end()) _aggroChars.erase(it);
  recompareAll();
}

// Not a plain getter: it may advance the shared random source. The draw is stored, so later calls
// give the same victim instead of switching target every frame.
Character* AggroHolder::mostAggroedChar() {
  if (_most_aggroChar_aggro > 0.0f || _protectChars.empty()) return _mostAggroed_aggroChar.get();
  if (!_protectedVictim) {
    const int ix = engine::Random::shared().range(0, static_cast<int>(_protectChars.size()));
    _protectedVictim = _protectChars[static_cast<size_t>(ix)];
  }
  return _protectedVictim.get();
}

// Measures the lead over the runner-up: with a gap of 3, entries at 4 and 2.5 give 1.5 / 3 = 0.5.
// A lone entry is measured against 0 when villagers are protected, since they are what it competes
// with: 1.2 gives 0.4. Without them it has no rival and gives 1. The gap is a divisor and must be
// above 0.
float AggroHolder::topAggro_potency(float sufficient_aggroGap) const {
  const bool protects = !_protectChars.empty();
  if (_most_aggroChar_aggro <= 0.0f) return protects ? 0.0f : 1.0f;
  if (_aggroChars.size() == 1) {
    if (!protects) return 1.0f;
    return std::clamp(_most_aggroChar_aggro / sufficient_aggroGap, 0.0f, 1.0f);
  }
  float second = 0.0f;
  const Character* most = _mostAggroed_aggroChar.get();
  for (const CharToAggro& e : _aggroChars)
    if (e._character.get() != most) second = std::max(second, e._aggro);
  return std::clamp((_most_aggroChar_aggro - second) / sufficient_aggroGap, 0.0f, 1.0f);
}

void AggroHolder::OnProtected_willDie(Character* stopTracking, bool) { forgetCharacter(stopTracking, true); }
void AggroHolder::OnAggroChar_willDie(Character* stopTracking, bool) { forgetCharacter(stopTracking, false); }

// The lists are the record of who was subscribed to, so unsubscribing has to come before they are
// cleared. Handles that no longer resolve are skipped.
void AggroHolder::OnSceneRestart() {
  for (const CharToAggro& e : _aggroChars)
    if (Character* c = e._character.get())
      c->unsubscribe_onIsWillDie(
          Character::WillDieCallback::DelegateType(&_brain, &MonsterAbilityBrain::relay_OnAggroChar_willDie));
  for (const engine::Handle<Character>& h : _protectChars)
    if (Character* c = h.get())
      c->unsubscribe_onIsWillDie(
          Character::WillDieCallback::DelegateType(&_brain, &MonsterAbilityBrain::relay_OnProtected_willDie));
  _aggroChars.clear();
  _protectChars.clear();
  Reset_LeastMost_aggroed(0.0f, 0.0f);
}

void AggroHolder::call_OnAwake() {
  Core::register_OnSceneRestart(Callback0(&_brain, &MonsterAbilityBrain::relay_OnSceneRestart));
}
// Must name the same object and method as the registration above, so that Core can find the entry
// to remove.
void AggroHolder::call_OnDestroy() {
  Core::unregister_OnSceneRestart(Callback0(&_brain, &MonsterAbilityBrain::relay_OnSceneRestart));
}

// MonsterAbilityBrain -------------------------------------------------------------------------------------

MonsterAbilityBrain::MonsterAbilityBrain() = default;
MonsterAbilityBrain::~MonsterAbilityBrain() = default;

// The described field wins; while it is empty the owner is cast on each call. Null when the owner
// is not a MonsterCharacter.
MonsterCharacter* MonsterAbilityBrain::monsterChar() const {
  if (MonsterCharacter* m = _monsterChar.get()) return m;
  return dynamic_cast<MonsterCharacter*>(OWNER());
}

void MonsterAbilityBrain::describeFields(engine::FieldVisitor& v) {
  AbilityBrain::describeFields(v);
  engine::field(v, "_monsterChar", _monsterChar);
}

// The holder must exist before the knights are added, and the frame update is registered last
// because it uses the holder without checking it.
void MonsterAbilityBrain::onCreated() {
  AbilityBrain::onCreated();
  _aggroHolder.emplace(*this);
  _aggroHolder->call_OnAwake();
  Aggro_all_playerFriendly();
  set_CurrentTarget(_aggroHolder->mostAggroedChar());
  Core::registerForUpdate(Callback0::bound<&MonsterAbilityBrain::OnUpdate>(this));
}

// Both Core registrations are undone before the base class tears down, so neither can call into a
// destroyed brain.
void MonsterAbilityBrain::onDestroyed() {
  Core::unregisterForUpdate(Callback0(this, &MonsterAbilityBrain::OnUpdate));
  if (_aggroHolder) _aggroHolder->call_OnDestroy();
  AbilityBrain::onDestroyed();
}

void MonsterAbilityBrain::GrowAggro_by_nUnits(Character* toWhome, float numUnits) {
  if (_aggroHolder) _aggroHolder->Add_points_to_aggroChar(toWhome, numUnits);
}

void MonsterAbilityBrain::AggroHolder_boredByPlayers() {
  // Over the knights' own list (no copy: this runs for every monster every frame); adding points
  // neither makes nor removes a knight.
  const float dt = static_cast<float>(world().clock().deltaTime);
  // A lone knight at 5 drops to 4.98 over a 0.02 second frame. A living knight missing from the
  // table, as after a restart cleared it, is added again here, at 0 because the negative points
  // are clamped.
  for (const engine::Handle<PlayerCharacter>& h : PlayerCharacter::ST_allPlayers())
    if (PlayerCharacter* knight = h.get()) _aggroHolder->Add_points_to_aggroChar(knight, -dt);
}

namespace {
// An empty tag that keeps these lists in a pool of their own, apart from other spare vectors of
// the same type.
struct AggroVillagerLists {};
engine::SpareStorage<std::vector<Character*>>& aggroVillagerLists() {
  return engine::threadSpares<std::vector<Character*>, AggroVillagerLists>();
}
}  // namespace

// The spares belong to the calling thread, so this helps only spawns that later run on that same
// thread.
void MonsterAbilityBrain::keepVillagerListRoom() {
  auto& spares = aggroVillagerLists();
  if (spares.size() > 0) return;
  std::vector<Character*> room;
  room.reserve(kVillagerListRoom);
  spares.giveBack(std::move(room));
}

// Adding 0 points lists a knight not yet tracked and leaves existing points as they are. The
// holder must already be made.
void MonsterAbilityBrain::Aggro_all_playerFriendly() {
  for (const engine::Handle<PlayerCharacter>& h : PlayerCharacter::ST_allPlayers())
    if (PlayerCharacter* knight = h.get()) _aggroHolder->Add_points_to_aggroChar(knight, 0.0f);
  // The villagers already in the scene's group; those placed later reach the holder through the
  // fight zone's broadcast.
  I_VillagerGroup* group = world().service<I_VillagerGroup>();
  if (!group) return;
  // A list on loan from the thread's spares (a brain does this at every spawn).
  engine::SpareStorage<std::vector<Character*>>::Lease villagers(aggroVillagerLists());
  group->copy_livingVillagers(*villagers);
  for (Character* villager : *villagers) _aggroHolder->addProtectedCharacter(villager);
}

// Grey until engaged, red when the target is not the knight, then orange or yellow by the knight's
// lead. With a gap of 3 the change comes at a lead of 1.5: 1.4 is orange, 1.5 is yellow.
glm::vec4 MonsterAbilityBrain::markerColor_byPlayerAggro() {
  MonsterCharacter* monster = monsterChar();
  if (!monster || !monster->isEngaged()) return kNotEngagedColor;
  Character* target = _aggroHolder->mostAggroedChar();
  PlayerCharacter* knight = PlayerCharacter::instance();
  if (!target || target != knight) return aggro_toColor[0];
  return _aggroHolder->topAggro_potency(3.0f) < 0.5f ? aggro_toColor[1] : aggro_toColor[2];
}

void MonsterAbilityBrain::MarkerColor_byPlayerAggro() {
  Character* owner = OWNER();
  engine::Component* c = owner ? owner->selectionMarker() : nullptr;
  if (!c) {
    // Nobody to tint. Of the tint's work only the victim draw can leave a trace (the random source
    // and the drawn victim): it runs as the tint would run it, for an engaged monster.
    if (_aggroHolder->needsVictimDraw()) {
      MonsterCharacter* monster = monsterChar();
      if (monster && monster->isEngaged()) _aggroHolder->mostAggroedChar();
    }
    return;
  }
  const glm::vec4 colour = markerColor_byPlayerAggro();
  const engine::Handle<engine::Component> h(c);
  // The cast is repeated only when the owner's marker is a different component. The raw pointer is
  // used only while its handle matches the marker just fetched, so it does not outlive the
  // component.
  if (!(h == _markerCastOf)) {
    _markerCastOf = h;
    _markerCast = dynamic_cast<CharacterSelectionMarker*>(c);
  }
  if (_markerCast) _markerCast->FadeColorTo(colour, 3.0f);
}

// Fading comes first so that target and tint use this frame's values: a knight whose last aggro
// runs out loses the monster to a protected villager in the same frame.
void MonsterAbilityBrain::OnUpdate() {
  AggroHolder_boredByPlayers();
  set_CurrentTarget(_aggroHolder->mostAggroedChar());
  MarkerColor_byPlayerAggro();
}

}  // namespace hw
