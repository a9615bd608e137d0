/*
 * Turns an area's difficulty rows into monsters standing in the world. A request from the manager
 * makes the area decide a list of rows within a budget; the dispenser then takes that list once a
 * run, splits it over spawn links into an instant and a held-back list, and places each list one
 * monster at a time from a sequence. Player contact goes the other way: the child trigger sets a
 * flag on the area, and the area's update reports the first visit to the manager, which releases
 * the held-back list. An area's start has to run before its first decision unless the content
 * names the dispenser. A scene restart clears the dispenser's decision, so that the next run
 * decides afresh.
 */
#include "game/monsters/spawning/MonsterSpawner.h"


#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/content/object_tree.h"
#include "engine/core/clamped_cast.h"
#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/spare_storage.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_system.h"
#include "engine/physics/collider.h"
#include "game/foundation/Core.h"
#include "game/foundation/geometry/IntersectionsHelper.h"
#include "game/monsters/MonsterCharacter.h"
#include "game/monsters/spawning/ComponentsUnder.h"
#include "game/monsters/spawning/MonsterSpawnBehavior.h"
#include "game/monsters/spawning/MonsterSpawn_Manager.h"
#include "game/scenes/SceneDifficulty.h"

namespace hw {

// Rows ---------------------------------------------------------------------------------------------

namespace {
/// What the content of a template's root object says about it: whether a component is a
/// MonsterCharacter, and the flags of its spawn behaviour.
struct TemplateFacts {
  bool isMonster = false;
  // Stays None for a template whose root carries no spawn behaviour.
  SpawnType mask = SpawnType::None;
};
// Reads the template's content as JSON, so no object has to be built to learn what it holds. Only
// the root object's own components are looked at, not those of its children. Entries of unknown
// type are passed over, and if several spawn behaviours are listed the last one sets the mask.
TemplateFacts factsOf(const engine::content::Template& t) {
  TemplateFacts f;
  auto& reg = engine::TypeRegistry::instance();
  const engine::TypeInfo* monster = reg.find<MonsterCharacter>();
  const engine::TypeInfo* behaviour = reg.find<MonsterSpawnBehavior>();
  const nlohmann::json& root = t.root();
  if (!root.is_object() || !root.contains("components") || !root["components"].is_array()) return f;
  for (const nlohmann::json& c : root["components"]) {
    // The string check has to come before the look-up below: get_ref throws on a JSON value of
    // another type.
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) continue;
    const engine::TypeInfo* type = reg.findByName(c["type"].get_ref<const std::string&>());
    if (!type) continue;
    if (monster && type->is(*monster)) f.isMonster = true;
    if (behaviour && type->is(*behaviour)) {
      // Set before the field is read, so a mask that is absent or not an integer leaves the
      // default in place.
      f.mask = SpawnType::InstantSpawnInZone;  // the class default
      if (c.contains("_spawnType_mask") && c["_spawnType_mask"].is_number_integer())
        f.mask = static_cast<SpawnType>(c["_spawnType_mask"].get<int32_t>());
    }
  }
  return f;
}
}  // namespace

// Fills the cache behind monsterTemplate and templateSpawnMask, which is why a const method may
// write these fields. Copies of a row carry the cache with them.
void CharSpawnInfo::resolve() const {
  // The look-up by name is kept cheap (the template cache's map); what the template's content says
  // is read again only when the name finds another template than last time (a row given another
  // name, a template replaced under its name, one loaded after a first look found nothing).
  const engine::content::Template* t = _character.empty() ? nullptr : _character.get();
  // _resolved tells "never looked" from "looked and found nothing", since _found is null in both
  // cases.
  if (_resolved && t == _found) return;
  _resolved = true;
  // _found keeps whatever the name led to, even a template that is no monster, so a rejected one
  // is not parsed again at each call. Only _template says whether the row can be spawned.
  _found = t;
  _template = nullptr;
  _mask = SpawnType::None;
  if (!t) return;
  const TemplateFacts facts = factsOf(*t);
  if (!facts.isMonster) return;
  _template = t;
  _mask = facts.mask;
}

// Null for an empty name, for a name that finds no template, and for a template whose root has no
// MonsterCharacter. Callers treat all three alike, as a row that yields no monster.
const engine::content::Template* CharSpawnInfo::monsterTemplate() const {
  resolve();
  return _template;
}

SpawnType CharSpawnInfo::templateSpawnMask() const {
  resolve();
  return _template ? _mask : SpawnType::None;
}

void CharSpawnInfo::describeFields(engine::FieldVisitor& v) {
  engine::field(v, "_character", _character);
  engine::fieldInRange(v, "_lvl", _lvl, 1, kMaxMonsterLevel);
  // The lower bound is above 0, so each row loaded from content keeps some chance of being drawn.
  engine::fieldInRange(v, "_probabilWeight", _probabilWeight, 0.001f, kMaxProbabilWeight);
  engine::fieldInRange(v, "_cost0_to_100", _cost0_to_100, 0, 100);
  engine::fieldInRange(v, "_minNum", _minNum, 0, kMaxMinNum);
  engine::fieldInRange(v, "_maxNum", _maxNum, 0, kMaxMaxNum);
}

void SpawnInfo_Collection::describeFields(engine::FieldVisitor& v) { engine::field(v, "_spawnInfos", _spawnInfos); }

// Border edge and trigger --------------------------------------------------------------------------

void MonsterSpawner_BorderEdge::describeFields(engine::FieldVisitor& v) {
  engine::Component::describeFields(v);
  engine::field(v, "_p1_local", _p1_local);
  engine::field(v, "_p2_local", _p2_local);
}

// The end points are kept in local space and transformed at each call, so the edge follows its
// object when that moves, turns or scales.
glm::vec3 MonsterSpawner_BorderEdge::NearestPoint_onEdge(glm::vec3 outsidePoint_world) const {
  return IntersectionsHelper::closestPoint_onSegment(transform().transformPoint(_p1_local),
                                                     transform().transformPoint(_p2_local), outsidePoint_world);
}

void MonsterSpawner_OnTriggerEnter::describeFields(engine::FieldVisitor& v) {
  engine::Component::describeFields(v);
  engine::field(v, "_myMonsterSpawner", _myMonsterSpawner);
}

void MonsterSpawner_OnTriggerEnter::onCreated() {
  // A spawner named in the content wins; the parent is searched only when none is set.
  if (!_myMonsterSpawner)
    _myMonsterSpawner = engine::Handle<MonsterSpawner>(gameObject().getComponentInParent<MonsterSpawner>());
}

// Forwards the repeated stay contact, not a single enter. The area drops its flag each frame, so a
// player who walked in while the manager was locked is still noticed after the unlock, as long as
// they remain inside.
void MonsterSpawner_OnTriggerEnter::onTriggerStay(engine::physics::Collider& other) {
  if (MonsterSpawner* s = _myMonsterSpawner.get()) s->OnTriggerStay_FromChild(other);
}

void MonsterSpawner_OnTriggerEnter::onTriggerExit(engine::physics::Collider& other) {
  if (MonsterSpawner* s = _myMonsterSpawner.get()) s->OnTriggerExit_FromChild(other);
}

// Navigation region --------------------------------------------------------------------------------

void MainPath_PlayerWalkable_region::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::fieldInRange(v, "_size", _size, 0.0f, kMaxZoneSize);
  engine::field(v, "_tag", _tag);
}

// Derives the closed flag from the tag that came with the content. The navigation system is not
// told anything here.
void MainPath_PlayerWalkable_region::Start_FirstUpdate() { _isClosed = _tag != 1; }

// With forceRefresh, which the manager's lock passes, the tag is written and the region applied
// whatever the state was before.
void MainPath_PlayerWalkable_region::Close(bool forceRefresh) {
  if (_tag != static_cast<int32_t>(OpenClose_navTag::playerUnwalkable) && _isClosed && !forceRefresh) return;
  _isClosed = true;
  _tag = static_cast<int32_t>(OpenClose_navTag::playerUnwalkable);
  apply();
}

void MainPath_PlayerWalkable_region::Open(bool forceRefresh) {
  if (!(_tag == 1 || _isClosed || forceRefresh)) return;
  _isClosed = false;
  _tag = static_cast<int32_t>(OpenClose_navTag::playerWalkable);
  apply();
}

// Hands the box to navigation with its current tag. Without a navigation service the tag and the
// closed flag have still changed, but nothing is applied.
void MainPath_PlayerWalkable_region::apply() {
  auto* nav = world().service<engine::navigation::NavSystem>();
  if (!nav) return;
  const glm::vec3 f = transform().forward();
  // Only the turn about the vertical axis is kept; pitch and roll are dropped. A forward of (0, 0,
  // 1) gives 0 degrees and (1, 0, 0) gives 90.
  const float yaw = glm::degrees(std::atan2(f.x, f.z));
  nav->applyRegion(
      engine::navigation::NavRegion::box(transform().position(), 0.5f * _size * transform().lossyScale(), yaw, _tag));
}

// Dispenser ----------------------------------------------------------------------------------------

void MonsterDispenser::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::fieldInRange(v, "_delayBetween_eachDeferredSpawning", _delayBetween_eachDeferredSpawning, 0.0f, kMaxSpawnPause);
}

MonsterSpawner* MonsterDispenser::myMonsterSpawner() const { return _myMonsterSpawner.get(); }

void MonsterDispenser::Awake_callback() {
  _instantSpawning.reserve(kUsualDecidedMonsters);
  _deferredSpawning.reserve(kUsualDecidedMonsters);
  _myMonsterSpawner = engine::Handle<MonsterSpawner>(gameObject().getComponentInParent<MonsterSpawner>());
  // The restart step is registered here, on waking, and the flag remembers it so that destruction
  // unregisters only what was registered.
  Core::register_OnSceneRestart(Callback0(this, &MonsterDispenser::OnCurrScene_Restart));
  _restartRegistered = true;
}

void MonsterDispenser::OnDestroy_callback() {
  if (_restartRegistered) Core::unregister_OnSceneRestart(Callback0(this, &MonsterDispenser::OnCurrScene_Restart));
  _restartRegistered = false;
}

// Opens the dispenser for a new decision. The sequences have to stop as well: they walk the lists
// by index, so one left over from the last run would go on into the lists of the new one.
void MonsterDispenser::OnCurrScene_Restart() {
  _decided = false;
  _instantSpawning.clear();
  _deferredSpawning.clear();
  stopAllSequences();
}

// Accepts one decision a run; a later one is logged and dropped, leaving the lists as they are.
void MonsterDispenser::StoreMonsters_InstantOrDeferred(const std::vector<CharSpawnInfo>* monsters) {
  if (_decided) {
    engine::log::info("Dispencer on MonsterSpawner '" +
                      std::string(_myMonsterSpawner ? _myMonsterSpawner->gameObject().name() : std::string_view()) +
                      " has dispenced creatures before, but is asked to do it again! Ignoring!");
    return;
  }
  // Set before the list is looked at, so a null or empty list also counts as the run's decision
  // and the area is not asked again.
  _decided = true;
  if (!monsters) return;
  _instantSpawning.clear();
  _deferredSpawning.clear();
  if (MonsterSpawner* s = _myMonsterSpawner.get()) s->select_spawnerLinks(*monsters, _instantSpawning, _deferredSpawning);
}

// Cuts the name at its first opening bracket: "Imp(Clone)" gives "Imp", a name without a bracket
// comes back whole, and one that starts with a bracket becomes empty. The result is a view into
// the caller's text and lasts no longer than that.
std::string_view MonsterDispenser::Name_Remove_ClonePrefix(std::string_view name) {
  const size_t cut = name.find('(');
  return cut == std::string_view::npos ? name : name.substr(0, cut);
}

// Builds one monster of the row. Null means that the row has no monster template, that the build
// gave nothing, or that the copy's root has no MonsterCharacter.
MonsterCharacter* MonsterDispenser::InstantiateCharacter(const CharSpawnInfo& info) {
  const engine::content::Template* tmpl = info.monsterTemplate();
  if (!tmpl) return nullptr;
  engine::GameObject* copy = tmpl->instantiate(world());
  if (!copy) return nullptr;
  // The copy is switched off before its level is set and before deploy hands it on.
  copy->setActive(false);
  auto* monster = copy->getComponent<MonsterCharacter>();
  if (!monster) return nullptr;
  monster->set_Level_1based(info._lvl);
  copy->setName(Name_Remove_ClonePrefix(copy->name()));
  return monster;
}

// A row that yields no monster is skipped without a message; the calling sequence still waits
// before its next entry. The area and the link are looked up at this moment through their handles.
void MonsterDispenser::deploy(const WhoWhere& ww, bool engaged, bool quietly) {
  MonsterCharacter* m = InstantiateCharacter(ww._whoToSpawn);
  if (!m) return;
  m->Deploy(engaged, _myMonsterSpawner.get(), ww._linkToUse.get(), quietly);
}

void MonsterDispenser::Dispense_InstantSpawnedChars(bool areMonstersEngaged) {
  startSequence(InstantSpawning(engine::Handle<MonsterDispenser>(this), areMonstersEngaged));
}

void MonsterDispenser::Dispense_DeferredSpawnedChars(bool areMonstersEngaged) {
  if (_deferredSpawning.empty()) return;
  startSequence(DeferredSpawning(engine::Handle<MonsterDispenser>(this), areMonstersEngaged));
}

// Places one monster a frame, so five monsters are spread over five frames rather than built in
// one. The sequence holds a handle instead of this and looks it up again after each wait, because
// the dispenser may be destroyed in between.
engine::Sequence MonsterDispenser::InstantSpawning(engine::Handle<MonsterDispenser> self, bool engaged) {
  for (size_t i = 0;; ++i) {
    MonsterDispenser* d = self.get();
    if (!d) co_return;
    if (i >= d->_instantSpawning.size()) break;
    // Deploy works on a copy of the entry, so a list that is changed or cleared while the monster
    // is being placed does not take the entry away from under it.
    const WhoWhere ww = d->_instantSpawning[i];
    d->deploy(ww, engaged, true);
    co_await engine::NextFrame{};
  }
  // Emptied once all are placed, so another instant dispense in the same run finds nothing to
  // place a second time.
  if (MonsterDispenser* d = self.get()) d->_instantSpawning.clear();
}

// Like the instant sequence, but with a random pause after each monster and without the quiet
// flag.
engine::Sequence MonsterDispenser::DeferredSpawning(engine::Handle<MonsterDispenser> self, bool engaged) {
  for (size_t i = 0;; ++i) {
    MonsterDispenser* d = self.get();
    if (!d || i >= d->_deferredSpawning.size()) co_return;
    const WhoWhere ww = d->_deferredSpawning[i];
    d->deploy(ww, engaged, false);
    const glm::vec2 range = d->_delayBetween_eachDeferredSpawning;
    const float pause = engine::Random::shared().range(range.x, range.y);
    // A pause of 0 still waits for the next frame, so two held-back monsters are never placed by
    // this sequence in the same step.
    if (pause > 0)
      co_await engine::WaitSeconds{pause};
    else
      co_await engine::NextFrame{};
  }
}

// Spawn area ---------------------------------------------------------------------------------------

void MonsterSpawner::describeFields(engine::FieldVisitor& v) {
  CharacterSpawner::describeFields(v);
  engine::field(v, "_isBeginner", _isBeginner);
  // A share from 0 to 1 in spite of its name: 0.25 holds back a quarter.
  engine::fieldInRange(v, "_maxPcnt_deferredMonsters", _maxPcnt_deferredMonsters, 0.0f, 1.0f);
  engine::field(v, "_spawnerNeighbors", _spawnerNeighbors);
  engine::field(v, "_dispencer", _dispencer);
  engine::field(v, "_difficul_to_monsters", _difficul_to_monsters);
}

// False while there is no dispenser, which is the case before OnStart if the content names none.
bool MonsterSpawner::monstersDecided() const { return _dispencer && _dispencer->_monstersDecided(); }

int MonsterSpawner::borderEdgeCount() const {
  int n = 0;
  for (const auto& e : _borderEdges)
    if (e) ++n;
  return n;
}

// The index counts live edges only, in step with borderEdgeCount. With a live, a destroyed and a
// live edge, index 1 passes the first, skips the second and takes the third. A negative index, or
// one past the last live edge, returns the reference point unchanged.
glm::vec3 MonsterSpawner::nearestPoint_onBorderEdge(int ix, glm::vec3 reference) const {
  for (const auto& e : _borderEdges)
    if (MonsterSpawner_BorderEdge* edge = e.get())
      if (ix-- == 0) return edge->NearestPoint_onEdge(reference);
  return reference;
}

std::vector<MonsterSpawner_BorderEdge*> MonsterSpawner::borderEdges_copy() const {
  std::vector<MonsterSpawner_BorderEdge*> out;
  for (const auto& e : _borderEdges)
    if (e) out.push_back(e.get());
  return out;
}

// Counts the edges, inactive ones included, to reserve room for the list that OnStart fills from
// the same search.
void MonsterSpawner::Awake_callback() {
  CharacterSpawner::Awake_callback();
  size_t edges = 0;
  forEachComponentUnder<MonsterSpawner_BorderEdge>(gameObject(), true, [&edges](MonsterSpawner_BorderEdge*) { ++edges; });
  _borderEdges.reserve(edges);
}

// Finds the parts the area works with. The manager may invoke this ahead of the area's own first
// frame, because its first decisions need the dispenser.
void MonsterSpawner::OnStart() {
  if (!_dispencer) _dispencer = engine::Handle<MonsterDispenser>(gameObject().getComponentInChildren<MonsterDispenser>(true));
  _mspawnRegion = engine::Handle<MonsterSpawner_Region>(gameObject().getComponentInChildren<MonsterSpawner_Region>(true));
  _borderEdges.clear();
  forEachComponentUnder<MonsterSpawner_BorderEdge>(gameObject(), true,
                                                   [this](MonsterSpawner_BorderEdge* e) { _borderEdges.emplace_back(e); });
  _playerLayer = engine::Layers::project().nameToLayer("Player");
  // The rows of the scene's difficulty look their templates up now, at the scene's start: the
  // copies a spawn decision makes carry what they found.
  if (!_difficul_to_monsters.empty()) {
    const int32_t last = static_cast<int32_t>(_difficul_to_monsters.size()) - 1;
    // A difficulty beyond the list falls back to its last entry: with three entries, difficulty 5
    // uses index 2. The decision and addMostMonsters choose their rows the same way, so the rows
    // looked up here are the ones they use.
    const int32_t ix = std::clamp(SceneDifficulty::thisSceneDifficulty_0based(), 0, last);
    for (const CharSpawnInfo& row : _difficul_to_monsters[static_cast<size_t>(ix)]._spawnInfos)
      (void)row.monsterTemplate();
  }
  if (!_restartRegistered) Core::register_OnSceneRestart(Callback0(this, &MonsterSpawner::OnSceneRestarted));
  _restartRegistered = true;
}

void MonsterSpawner::OnDestroy_callback() {
  if (_restartRegistered) Core::unregister_OnSceneRestart(Callback0(this, &MonsterSpawner::OnSceneRestarted));
  _restartRegistered = false;
  CharacterSpawner::OnDestroy_callback();
}

// Only notes the contact; OnUpdate acts on it. The layer is looked up here too, because a contact
// can arrive before OnStart has run.
void MonsterSpawner::OnTriggerStay_FromChild(engine::physics::Collider& other) {
  if (_playerLayer < 0) _playerLayer = engine::Layers::project().nameToLayer("Player");
  if (_playerLayer >= 0 && other.gameObject().layer() == _playerLayer) _playerInsideTrigger = true;
}

// Reports the area's first visit. The flag is used up each frame and needs a new contact to be set
// again.
void MonsterSpawner::OnUpdate() {
  if (!_playerInsideTrigger) return;
  _playerInsideTrigger = false;
  if (_wasVisited) return;
  MonsterSpawn_Manager* manager = MonsterSpawn_Manager::instance();
  // Returns before the visit is marked, so an area touched during a lock still counts as unvisited
  // and can be reported later.
  if (manager && manager->isLocked()) return;
  // Marked before the call, so nothing the manager sets off can report this visit a second time.
  _wasVisited = true;
  if (manager) manager->MonsterSpawnerEntered(this);
}

namespace {
// An empty tag type that gives these lists a pool of their own among the thread's spares.
struct DecidedMonsterLists {};
engine::SpareStorage<std::vector<CharSpawnInfo>>& decidedMonsterLists() {
  return engine::threadSpares<std::vector<CharSpawnInfo>, DecidedMonsterLists>();
}
}  // namespace

// Puts one roomy list into the pool unless the pool already holds one, so repeated calls add
// nothing.
void MonsterSpawner::keepDecisionRoom() {
  auto& spares = decidedMonsterLists();
  if (spares.size() > 0) return;
  std::vector<CharSpawnInfo> room;
  room.reserve(kUsualDecidedMonsters);
  spares.giveBack(std::move(room));
}

void MonsterSpawner::PreparePreliminaryMonsters() {
  // The decision goes into a list on loan from the thread's spares (areas decide in play).
  engine::SpareStorage<std::vector<CharSpawnInfo>>::Lease monsters(decidedMonsterLists());
  // Costs nothing when the borrowed list already has the room; it matters for a list newly made by
  // the pool.
  monsters->reserve(kUsualDecidedMonsters);
  decide_ifSpawnCreatures(SceneDifficulty::thisSceneDifficulty_0based(), *monsters);
  // The borrowed list goes back to the pool when this method ends. The dispenser can therefore not
  // keep a reference to it, and select_spawnerLinks copies each row into the dispenser's own
  // lists.
  if (MonsterDispenser* d = _dispencer.get()) d->StoreMonsters_InstantOrDeferred(&*monsters);
}

void MonsterSpawner::Dispense_InstantSpawnedChars(bool areMonstersEngaged) {
  if (MonsterDispenser* d = _dispencer.get()) d->Dispense_InstantSpawnedChars(areMonstersEngaged);
}

void MonsterSpawner::Dispense_DeferredSpawnedChars(bool areMonstersEngaged) {
  if (MonsterDispenser* d = _dispencer.get()) d->Dispense_DeferredSpawnedChars(areMonstersEngaged);
}

std::vector<CharSpawnInfo> MonsterSpawner::decide_ifSpawnCreatures() const {
  return decide_ifSpawnCreatures(SceneDifficulty::thisSceneDifficulty_0based());
}

std::vector<CharSpawnInfo> MonsterSpawner::decide_ifSpawnCreatures(int32_t difficulty_0based) const {
  std::vector<CharSpawnInfo> result;
  decide_ifSpawnCreatures(difficulty_0based, result);
  return result;
}

// Buys monsters from a budget of 100: first each row's minimum, then weighted random draws. Take a
// single row with cost 30, minimum 2 and maximum 4. The minimum adds two monsters for 30 and
// leaves 70, two draws bring the row to four and leave 10, and the row then drops out, so four
// monsters are decided.
void MonsterSpawner::decide_ifSpawnCreatures(int32_t difficulty_0based, std::vector<CharSpawnInfo>& result) const {
  // The list may be a borrowed one, so whatever it held is dropped first. An area without
  // difficulty entries thus decides on nothing.
  result.clear();
  if (_difficul_to_monsters.empty()) return;
  const int32_t last = static_cast<int32_t>(_difficul_to_monsters.size()) - 1;
  const int32_t ix = std::clamp(difficulty_0based, 0, last);
  const std::vector<CharSpawnInfo>& rows = _difficul_to_monsters[static_cast<size_t>(ix)]._spawnInfos;

  // Candidates are indices into the rows; counts per row. In place for the usual few rows.
  engine::SmallVector<size_t, 32> candidates;
  engine::SmallVector<int32_t, 32> counts;
  engine::SmallVector<uint8_t, 32> hasTemplate;
  candidates.resize(rows.size());
  counts.resize(rows.size(), 0);
  hasTemplate.resize(rows.size(), 0);
  for (size_t i = 0; i < rows.size(); ++i) candidates[i] = i;
  for (size_t i = 0; i < rows.size(); ++i) hasTemplate[i] = rows[i].monsterTemplate() != nullptr;
  // Signed, because the minimums are bought whether or not they can be paid for. Three rows with
  // minimums at cost 40 leave -20, and the draws are then skipped.
  int64_t budget = 100;

  // Rows are bounded at load; values set by code are held to the same bounds here.
  auto minNum = [](const CharSpawnInfo& r) { return std::clamp(r._minNum, 0, kMaxMinNum); };
  for (size_t i = 0; i < rows.size(); ++i) {
    const CharSpawnInfo& r = rows[i];
    // A row without a monster template is passed over here and costs nothing, unlike in the draws
    // below.
    if (!hasTemplate[i] || minNum(r) < 1) continue;
    // The row that would pass the limit is refused whole, not cut to fit, and the rows after it
    // get no minimum either.
    if (result.size() + static_cast<size_t>(minNum(r)) > kMaxDecidedMonsters) {
      engine::log::error("MonsterSpawner '" + std::string(gameObject().name()) + "': the minimums ask for more than " +
                         std::to_string(kMaxDecidedMonsters) + " monsters; the rows from " + std::to_string(i) +
                         " on add none");
      break;
    }
    for (int32_t k = 0; k < minNum(r); ++k) result.push_back(r);
    counts[i] = minNum(r);
    budget -= r._cost0_to_100;  // once for the whole minimum
  }

  engine::Random& rnd = engine::Random::shared();
  // Ends when the budget is spent, when no row can be drawn any more, or at the draw limit below.
  for (int drawIx = 0; budget > 0; ++drawIx) {
    size_t kept = 0;  // the candidates still affordable and below their row's maximum, in order
    // Packs the surviving indices to the front of the list being read; kept never runs ahead of
    // the reading position. A dropped row need not be looked at again, because with costs of 0 or
    // more the budget only shrinks and the counts only grow.
    for (size_t i : candidates) {
      const CharSpawnInfo& r = rows[i];
      if (!(r._cost0_to_100 > budget || counts[i] >= r._maxNum || r._maxNum == 0)) candidates[kept++] = i;
    }
    candidates.resize(kept);
    if (candidates.empty()) break;
    float sum = 0;
    for (size_t i : candidates) sum += std::clamp(rows[i]._probabilWeight, 0.0f, kMaxProbabilWeight);
    // Walks the weights until the drawn number is used up. With weights 1 and 3 and a draw of 2.5,
    // the first leaves 1.5 and the second -1.5, so the second row is picked.
    float r = rnd.range(0.0f, sum);
    // Stands if rounding leaves a remainder above 0 after the last weight.
    size_t picked = candidates.back();
    for (size_t i : candidates) {
      r -= std::clamp(rows[i]._probabilWeight, 0.0f, kMaxProbabilWeight);
      if (r <= 0) {
        picked = i;
        break;
      }
    }
    const CharSpawnInfo& row = rows[picked];
    // A drawn row without a template adds no monster but still counts as drawn and is paid for
    // below, so its share of the budget does not pass to the other rows.
    if (hasTemplate[picked]) result.push_back(row);
    counts[picked] += 1;
    // Needed for rows that cost 0: they never lower the budget, so a high maximum alone would keep
    // the loop going for very long.
    if (drawIx > 100) {
      engine::log::error("Looks like you are not spending any money when deciding which monsters to spawn! (" +
                         std::string(gameObject().name()) + ")");
      break;
    }
    budget -= row._cost0_to_100;
  }
}

// Works out, without any random draw, an upper bound for each template in what this area can
// decide, and adds it to the counts gathered from the areas before. It has to follow the rules of
// decide_ifSpawnCreatures; a change to one needs the same change in the other.
void MonsterSpawner::addMostMonsters(int32_t difficulty_0based,
                                     std::vector<std::pair<const engine::content::Template*, size_t>>& counts) const {
  if (_difficul_to_monsters.empty()) return;
  const int32_t last = static_cast<int32_t>(_difficul_to_monsters.size()) - 1;
  const int32_t ix = std::clamp(difficulty_0based, 0, last);
  const std::vector<CharSpawnInfo>& rows = _difficul_to_monsters[static_cast<size_t>(ix)]._spawnInfos;
  // As the decision goes: the minimums first (until they would pass the most an area decides),
  // then draws while budget is left, at most 102 (the decision ends after draw 101, counting from 0).
  constexpr int64_t kMostDraws = 102;
  auto minNum = [](const CharSpawnInfo& r) { return std::clamp(r._minNum, 0, kMaxMinNum); };
  engine::SmallVector<int64_t, 32> fromMinimum;
  fromMinimum.resize(rows.size(), 0);
  int64_t budget = 100;
  size_t minimums = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const CharSpawnInfo& r = rows[i];
    if (!r.monsterTemplate() || minNum(r) < 1) continue;
    if (minimums + static_cast<size_t>(minNum(r)) > kMaxDecidedMonsters) break;
    minimums += static_cast<size_t>(minNum(r));
    // Stays 0 for rows without a template and for the rows from the limit onwards, just as the
    // decision adds none for them.
    fromMinimum[i] = minNum(r);
    budget -= r._cost0_to_100;
  }
  // A draw buys one monster of a row it can afford, below the row's maximum.
  auto drawsOf = [budget](const CharSpawnInfo& r, int64_t taken) -> int64_t {
    if (budget <= 0 || r._maxNum <= taken || r._cost0_to_100 > budget) return 0;
    // A free row would divide by zero, so it is bounded by the number of draws instead.
    const int64_t affordable = r._cost0_to_100 > 0 ? budget / r._cost0_to_100 : kMostDraws;
    return std::min({affordable, kMostDraws, static_cast<int64_t>(r._maxNum) - taken});
  };
  // All draws together: each row's, and no more than the cheapest draw leaves room for.
  int64_t areaDraws = 0, cheapest = -1;
  for (size_t i = 0; i < rows.size(); ++i)
    if (const int64_t d = drawsOf(rows[i], fromMinimum[i]); d > 0) {
      areaDraws += d;
      if (cheapest < 0 || rows[i]._cost0_to_100 < cheapest) cheapest = rows[i]._cost0_to_100;
    }
  // Say 70 is left, and rows at cost 30 and 50 allow two draws and one. That sums to three, but 70
  // / 30 leaves room for only two. When a free row can be drawn, cheapest is 0 and the budget sets
  // no limit; at -1 no row can be drawn and the sum is already 0.
  if (cheapest > 0) areaDraws = std::min(areaDraws, budget / cheapest);
  areaDraws = std::min(areaDraws, kMostDraws);
  const size_t areaMost = minimums + static_cast<size_t>(areaDraws);
  // Rows of one template add up, held to the area's most.
  struct Count {
    const engine::content::Template* tmpl;
    size_t most;
  };
  engine::SmallVector<Count, 32> here;
  for (size_t i = 0; i < rows.size(); ++i) {
    const engine::content::Template* t = rows[i].monsterTemplate();
    const size_t most = static_cast<size_t>(fromMinimum[i] + drawsOf(rows[i], fromMinimum[i]));
    if (!t || most == 0) continue;
    Count* at = std::find_if(here.begin(), here.end(), [t](const Count& c) { return c.tmpl == t; });
    if (at == here.end()) {
      here.push_back({t, 0});
      // Taken afresh from the list, since push_back may have moved its storage.
      at = here.end() - 1;
    }
    at->most += most;
  }
  for (const Count& c : here) {
    auto at = std::find_if(counts.begin(), counts.end(), [&c](const auto& e) { return e.first == c.tmpl; });
    if (at == counts.end()) at = counts.insert(counts.end(), {c.tmpl, 0});
    // Two rows of one template, each at cost 50 with no minimum and a maximum of 5, allow two
    // draws apiece and add up to four, but the area can afford only two, so two are counted.
    at->second += std::min(c.most, areaMost);
  }
}

// Gives each decided monster a link: up to the quota go to held-back links that fit them, the rest
// to instant links drawn by zone area. Monsters are taken in list order, so those from the rows'
// minimums, which the decision puts first, are the first to be held back.
void MonsterSpawner::select_spawnerLinks(const std::vector<CharSpawnInfo>& monsters, std::vector<WhoWhere>& instant,
                                         std::vector<WhoWhere>& deferred) const {
  const double share = std::clamp(static_cast<double>(_maxPcnt_deferredMonsters), 0.0, 1.0);
  // Eight monsters with a share of 0.25 give a quota of 2. It is an upper limit: a monster with no
  // fitting held-back link goes to an instant one and uses none of it.
  const int quota = engine::clampedRound<int>(static_cast<double>(monsters.size()) * share);
  engine::SmallVector<SpawnerLink*, 32> instantLinks, heldLinks;  // in place for the usual few links
  engine::SmallVector<float, 32> areas;
  float totalArea = 0;
  for (const auto& h : _spawnerLinks) {
    SpawnerLink* link = h.get();
    if (!link) continue;
    if (link->isForInstantSpawn()) {
      instantLinks.push_back(link);
      // Pushed together with the link, because the index picked from the areas is used on
      // instantLinks.
      areas.push_back(link->GetLocalScale_XY_Area());
      totalArea += areas.back();
    } else {
      heldLinks.push_back(link);
    }
  }
  // Without a live instant link the area places no monster at all, not even on its held-back
  // links. This also keeps the pick below from indexing an empty list.
  if (instantLinks.empty()) return;
  engine::Random& rnd = engine::Random::shared();
  int heldBack = 0;
  for (const CharSpawnInfo& m : monsters) {
    if (heldBack < quota) {
      const SpawnType mask = m.templateSpawnMask();
      // The first link in list order that shares a flag takes the monster, so monsters with the
      // same mask all go to the same held-back link.
      auto it = std::find_if(heldLinks.begin(), heldLinks.end(), [mask](SpawnerLink* l) { return l->hasSomeFlags(mask); });
      if (it != heldLinks.end()) {
        deferred.push_back({m, engine::Handle<SpawnerLink>(*it)});
        ++heldBack;
        continue;
      }
    }
    SpawnerLink* l =
        instantLinks[pickByZoneArea(std::span<const float>(areas.data(), areas.size()), rnd.range(0.0f, totalArea))];
    instant.push_back({m, engine::Handle<SpawnerLink>(l)});
  }
}

// Picks an index with a chance in proportion to its area. For areas 2 and 6 and a draw of 5, the
// first leaves 3 and the second -3, so index 1 is returned. An empty list gives 0, which is no
// valid index, so callers check for that first.
size_t MonsterSpawner::pickByZoneArea(std::span<const float> areas, float r) {
  for (size_t i = 0; i < areas.size(); ++i) {
    r -= areas[i];
    if (r <= 0) return i;
  }
  // A draw at the very top of the range can stay a rounding error above 0 after the last area:
  // the last link takes that monster too.
  return areas.empty() ? 0 : areas.size() - 1;
}

// Collects the areas one step past the given depth: 0 gives the direct neighbours, and 1 on links
// A to B to C gives C when asked of A. The starting area is not excluded by itself, so links that
// run both ways can bring it into the result. Pass a list as exceptThose to supply exclusions or
// to reuse its room; the walk adds to it.
void MonsterSpawner::getNeighbors_BeyondDepth(std::vector<MonsterSpawner*>& collectHere, int currDepth,
                                              int dontCollect_untilDepth,
                                              std::vector<MonsterSpawner*>* exceptThose) const {
  std::vector<MonsterSpawner*> ownExclusions;
  std::vector<MonsterSpawner*>& except = exceptThose ? *exceptThose : ownExclusions;
  WalkedAt walked;
  walkNeighbors(collectHere, currDepth, std::min(dontCollect_untilDepth, kMaxNeighborDepth), except, walked);
}

void MonsterSpawner::walkNeighbors(std::vector<MonsterSpawner*>& collectHere, int currDepth, int dontCollect_untilDepth,
                                   std::vector<MonsterSpawner*>& except, WalkedAt& walked) const {
  // A second walk from the same area at the same depth adds no exclusion and collects nothing the
  // first did not (the exclusion list has only grown since): skip it.
  for (const Walked& w : walked)
    if (w.area == this && w.depth == currDepth) return;
  // The depth belongs to the key, because the same area excludes its neighbours at a lower depth
  // and collects them at the last. With links running both ways, this keeps the work to one visit
  // for each area and depth instead of multiplying at every step.
  walked.push_back({this, currDepth});
  auto contains = [](const std::vector<MonsterSpawner*>& list, MonsterSpawner* s) {
    return std::find(list.begin(), list.end(), s) != list.end();
  };
  if (currDepth < dontCollect_untilDepth) {
    // All direct neighbours are excluded before the walk goes deeper, so one that is reached again
    // through another neighbour is not collected as a farther area.
    for (const auto& h : _spawnerNeighbors)
      if (MonsterSpawner* n = h.get(); n && !contains(except, n)) except.push_back(n);
    for (const auto& h : _spawnerNeighbors)
      if (MonsterSpawner* n = h.get()) n->walkNeighbors(collectHere, currDepth + 1, dontCollect_untilDepth, except, walked);
    return;
  }
  // The last depth: neighbours are added in link order, leaving out the excluded and those already
  // collected, so no area is listed twice.
  for (const auto& h : _spawnerNeighbors) {
    MonsterSpawner* n = h.get();
    if (n && !contains(except, n) && !contains(collectHere, n)) collectHere.push_back(n);
  }
}

}  // namespace hw
