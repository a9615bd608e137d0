/*
 * Runs the glowing spots of the villager lesson and answers, by group number, which spawners and
 * monster template each fight uses. A spot changes over time through sequences: a trigger entry
 * sets its flag and starts a colour blend, while switching off ends emission, waits and then
 * deactivates the object. Turning a spot on or off first stops its running sequences, so an older
 * fade or blend cannot undo the new state. Revert and validate reach the groups through the same
 * number lookups, so a change to those switches affects both.
 */
#include "game/scenes/tutorial/BasicTutorialManger_sceneObjs.h"

#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/render/particle_system.h"
#include "game/foundation/Extensions.h"
#include "game/monsters/spawning/MonsterSpawner.h"

namespace hw {

// SingleVillager_TutorialLocation ----------------------------------------------------------------

void SingleVillager_TutorialLocation::setEmission(bool on) {
  // The spot's own systems and those of its children.
  for (engine::ParticleSystem* ps : gameObject().getComponentsInChildren<engine::ParticleSystem>(true)) {
    if (on)
      ps->play(false);
    else
      ps->stop(false);
  }
}

// Stopping the sequences cancels a fade still waiting to deactivate the object, and a blend that
// would write over the starting colour. The colour is therefore set last, with duration 0, which
// applies it at once without a new sequence.
void SingleVillager_TutorialLocation::EnableGO_thenShowParticles() {
  gameObject().setActive(true);
  stopAllSequences();
  _enteredFlag = false;
  setEmission(true);
  ChangeColor_ParticleSystems(starting_color, 0);
}

// A spot that is already off is left alone. A second call during the fade finds the object still
// active, so it drops the running wait and begins a full new one. The flag is cleared at once, so
// _entered() is false before the object goes off.
void SingleVillager_TutorialLocation::DisableParticles_thenDisableGO() {
  if (!gameObject().activeSelf()) return;
  stopAllSequences();
  startSequence(Hide_thenDisableGO_crtn(kFadeSeconds));
  _enteredFlag = false;
}

// Emission ends first and the object stays active through the wait, so particles already in the
// air can live on. With a delay of 0 or less there is no wait and the object goes off in the
// sequence's first step.
engine::Sequence SingleVillager_TutorialLocation::Hide_thenDisableGO_crtn(float delayBeforeDisable) {
  setEmission(false);
  if (delayBeforeDisable > 0) co_await engine::WaitSeconds{delayBeforeDisable};
  gameObject().setActive(false);
}

// A duration of 0 or less writes the colour immediately; this branch also keeps a zero out of the
// division in blend.
void SingleVillager_TutorialLocation::ChangeColor_ParticleSystems(glm::vec4 wantedColor, float duration) {
  if (duration <= 0) {
    for (const auto& h : _myColorableParticleSystems)
      if (engine::ParticleSystem* ps = h.get()) ps->main.startColor = wantedColor;
    return;
  }
  _blend = startSequence(blend(wantedColor, duration));
}

engine::Sequence SingleVillager_TutorialLocation::blend(glm::vec4 to, float duration) {
  std::vector<glm::vec4> from;
  from.reserve(_myColorableParticleSystems.size());
  // A dead handle still adds an entry, with the target colour as filler, so from[i] keeps matching
  // system i. The list must not grow while a blend runs, because from has only the entries counted
  // here.
  for (const auto& h : _myColorableParticleSystems) from.push_back(h ? h->main.startColor : to);
  const double start = world().clock().time;
  for (;;) {
    // With a duration of 0.5, 0.25 s gives t = 0.5, so a channel going from 0.2 to 0.6 stands at
    // 0.4. A late frame at 0.6 s would give 1.2 and is held at 1, so the colour never overshoots.
    const float t = std::min(1.0f, static_cast<float>((world().clock().time - start) / duration));
    for (size_t i = 0; i < _myColorableParticleSystems.size(); ++i)
      if (engine::ParticleSystem* ps = _myColorableParticleSystems[i].get()) ps->main.startColor = from[i] + (to - from[i]) * t;
    // Tested after the colours are written, so the target colour is set before the sequence ends.
    if (t >= 1) co_return;
    co_await engine::NextFrame{};
  }
}

void SingleVillager_TutorialLocation::onTriggerEnter(engine::physics::Collider& other) {
  // The layer number is looked up once, at the first trigger entry, and kept for all spots. A
  // negative number means there is no such layer, and then nothing can enter a spot.
  static const int villagerLayer = engine::Layers::project().nameToLayer("Villager");
  if (villagerLayer < 0 || other.gameObject().layer() != villagerLayer) return;
  // The flag is set before the blend starts, so _entered() is true while the colour is still
  // changing.
  _enteredFlag = true;
  ChangeColor_ParticleSystems(entered_color, kEnteredBlendSeconds);
}

void SingleVillager_TutorialLocation::describeFields(engine::FieldVisitor& v) {
  engine::Component::describeFields(v);
  engine::field(v, "_myColorableParticleSystems", _myColorableParticleSystems);
  engine::field(v, "starting_color", starting_color);
  engine::field(v, "entered_color", entered_color);
}

// BasicTutorialManger_sceneObjs -----------------------------------------------------------------

void BasicTutorialManger_sceneObjs::onCreated() { Extensions::TrySet_SingletonInstance(this, _instance); }

// Only the registered instance clears the pointer; destroying another copy leaves the registered
// one reachable.
void BasicTutorialManger_sceneObjs::onDestroyed() {
  if (_instance.get() == this) _instance = {};
}

const std::vector<engine::Handle<MonsterSpawner>>& BasicTutorialManger_sceneObjs::spawnersToLock(int group) const {
  // The result is a reference, so unknown group numbers need a list that outlives the call;
  // callers can loop over it without a check.
  static const std::vector<engine::Handle<MonsterSpawner>> none;
  switch (group) {
    case 1: return group_1_spawnersToLock;
    case 2: return group_2_spawnersToLock;
    case 3: return group_3_spawnersToLock;
    case 4: return group_4_spawnersToLock;
    case 5: return group_5_spawnersToLock;
    default: return none;
  }
}

std::string_view BasicTutorialManger_sceneObjs::monsterTemplate(int group) const {
  switch (group) {
    case 1: return _grp1_monster_PREFAB.name;
    case 2: return _grp2_monster_PREFAB.name;
    case 3: return _grp3_monster_PREFAB.name;
    case 4: return _grp4_monster_PREFAB.name;
    case 5: return _grp5_monster_PREFAB.name;
    default:
      return {};
  }
}

// Null has two meanings here: a number outside 1 to 5, or a group whose handle has no live
// spawner.
MonsterSpawner* BasicTutorialManger_sceneObjs::monsterSpawner(int group) const {
  switch (group) {
    case 1: return _grp1_monster_spawner.get();
    case 2: return _grp2_monster_spawner.get();
    case 3: return _grp3_monster_spawner.get();
    case 4: return _grp4_monster_spawner.get();
    case 5: return _grp5_monster_spawner.get();
    default: return nullptr;
  }
}

// The spots only begin to fade here, so they are still active when this returns. The regions are
// opened whether or not a fight had closed them, and spawners without a region are passed over.
void BasicTutorialManger_sceneObjs::Revert() {
  for (const auto& h : _villager_destinations)
    if (SingleVillager_TutorialLocation* spot = h.get()) spot->DisableParticles_thenDisableGO();
  for (int g = 1; g <= kGroups; ++g)
    for (const auto& h : spawnersToLock(g))
      if (MonsterSpawner* s = h.get())
        if (MonsterSpawner_Region* r = s->mspawnRegion()) r->Open(true);
}

// Each problem is logged and the walk goes on, so one run can report several. Although const, it
// may trigger the first update of the spawners it looks at.
bool BasicTutorialManger_sceneObjs::validate() const {
  bool ok = true;
  auto bad = [&ok](const std::string& what) {
    engine::log::error("BasicTutorialManger_sceneObjs: " + what);
    ok = false;
  };
  if (_villager_destinations.empty()) bad("no villager spots; the villager lesson ends when it starts");
  for (size_t i = 0; i < _villager_destinations.size(); ++i)
    if (!_villager_destinations[i]) bad("villager spot " + std::to_string(i) + " is missing");
  for (int g = 1; g <= kGroups; ++g) {
    const std::string group = "group " + std::to_string(g);
    if (!engine::content::Template::find(monsterTemplate(g)))
      bad(group + "'s monster template \"" + std::string(monsterTemplate(g)) +
          "\" is missing; that fight brings no monster");
    MonsterSpawner* s = monsterSpawner(g);
    if (s) s->tryInvoke_StartFirstUpdate();  // its links and region are gathered on its first frame
    if (!s) {
      bad(group + " has no spawner; that fight brings no monster");
      continue;
    }
    // One instant link is enough, however many other links the spawner has.
    bool instant = false;
    for (const auto& l : s->spawnerLinks())
      if (l && l->isForInstantSpawn()) instant = true;
    if (!instant) bad(group + "'s spawner has no link to place monsters at once; its monsters count as defeated");
    for (const auto& h : spawnersToLock(g)) {
      // The first update has to come before the region is asked for, since a spawner that has not
      // run yet has not gathered it.
      if (h) h->tryInvoke_StartFirstUpdate();
      if (!h || !h->mspawnRegion()) bad(group + " lists a spawner without a walkable region to close");
    }
  }
  return ok;
}

// _instance is not listed, as it is set when the component is created.
void BasicTutorialManger_sceneObjs::describeFields(engine::FieldVisitor& v) {
  engine::Component::describeFields(v);
  engine::field(v, "_villager_destinations", _villager_destinations);
  engine::field(v, "group_1_spawnersToLock", group_1_spawnersToLock);
  engine::field(v, "group_2_spawnersToLock", group_2_spawnersToLock);
  engine::field(v, "group_3_spawnersToLock", group_3_spawnersToLock);
  engine::field(v, "group_4_spawnersToLock", group_4_spawnersToLock);
  engine::field(v, "group_5_spawnersToLock", group_5_spawnersToLock);
  engine::field(v, "_grp1_monster_PREFAB", _grp1_monster_PREFAB);
  engine::field(v, "_grp2_monster_PREFAB", _grp2_monster_PREFAB);
  engine::field(v, "_grp3_monster_PREFAB", _grp3_monster_PREFAB);
  engine::field(v, "_grp4_monster_PREFAB", _grp4_monster_PREFAB);
  engine::field(v, "_grp5_monster_PREFAB", _grp5_monster_PREFAB);
  engine::field(v, "_grp1_monster_spawner", _grp1_monster_spawner);
  engine::field(v, "_grp2_monster_spawner", _grp2_monster_spawner);
  engine::field(v, "_grp3_monster_spawner", _grp3_monster_spawner);
  engine::field(v, "_grp4_monster_spawner", _grp4_monster_spawner);
  engine::field(v, "_grp5_monster_spawner", _grp5_monster_spawner);
  engine::field(v, "_grp2_monster_coord", _grp2_monster_coord);
}

}  // namespace hw
