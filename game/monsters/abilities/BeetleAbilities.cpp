/*
 * Runs a bite, a slowing cloud and a protective shell, each of which reaches characters by gluing
 * itself to them. The bite acts in one tick and reads a history shared by all bites, which
 * outlives the single ability. The cloud glues and slows characters as they enter and must undo
 * both when they leave or when it stops. The shell is glued to its own beetle, and each tick
 * replaces its damage reduction according to the distance walked, until the ability's end removes
 * it.
 */
#include "game/monsters/abilities/BeetleAbilities.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/core/clamped_cast.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "game/combat/Character.h"
#include "game/foundation/Core.h"
#include "game/foundation/QuickLayerMask.h"
#include "game/monsters/kinds/MonsterKindBrains.h"

namespace hw {

// PeskyNip ---------------------------------------------------------------------------------------------

PeskyNip::BiteTimes& PeskyNip::victim_toLastBitTimes() {
  static BiteTimes map;
  return map;
}

// The pointer leads into the entry storage, so it holds only until the next add, dropGone or
// clear.
PeskyNip::RecentBites* PeskyNip::BiteTimes::find(const engine::Handle<Character>& victim) {
  for (Entry& e : entries_)
    if (e.victim == victim) return &e.bites;
  return nullptr;
}

// Does not look for an existing entry: call find first, or the victim gets a second one that find
// never reaches.
PeskyNip::RecentBites& PeskyNip::BiteTimes::add(const engine::Handle<Character>& victim) {
  entries_.push_back(Entry{victim, {}});
  return entries_.back().bites;
}

// Compacts in place: the write index never passes the read index, so no entry is overwritten
// before it is read.
void PeskyNip::BiteTimes::dropGone() {
  size_t kept = 0;
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].victim.get()) entries_[kept++] = entries_[i];
  entries_.resize(kept);
}

int32_t PeskyNip::countAndRecord(RecentBites& bites, float now, float window, int32_t numBites) {
  // At most eight kept before the new one (the oldest go first).
  if (bites.size > kMaxKeptBites) {
    // size reaches nine at most, so one time is dropped: entries 1 to 8 move to 0 to 7, and the
    // new bite takes index 8, the last slot.
    const size_t drop = bites.size - kMaxKeptBites;
    std::copy(bites.times.begin() + static_cast<std::ptrdiff_t>(drop),
              bites.times.begin() + static_cast<std::ptrdiff_t>(bites.size), bites.times.begin());
    bites.size = kMaxKeptBites;
  }
  const float from = now - window;
  // Counted before the new time is appended, so the current bite is not part of the result. With
  // now 20, window 5 and times 12, 16 and 19, the limit is 15 and n is 2; a numBites of 1 would
  // cut that to 1.
  const auto n = static_cast<int32_t>(std::count_if(bites.times.begin(),
                                                    bites.times.begin() + static_cast<std::ptrdiff_t>(bites.size),
                                                    [from](float t) { return t >= from; }));
  bites.times[bites.size++] = now;
  return std::min(n, numBites);
}

void PeskyNip::describeFields(engine::FieldVisitor& v) {
  CharacterAbility::describeFields(v);
  engine::field(v, "_vfx_PREFAB", _vfx_PREFAB);
}

void PeskyNip::OnAbility_Ready() {
  _earliestTime_of_bite = getParameter_value(*this, "_earliestTime_of_bite");
  _dmg = -getParameter_value(*this, "_baseDmg");
  _numBites_fromPast = engine::clampedTrunc<int32_t>(getParameter_value(*this, "_numBites_fromPast"));
  _dmgCoeff_perBite = getParameter_value(*this, "_dmgPcnt_perBite") / 100.0f;
  const float range = getParameter_value(*this, "_range");
  Character* target = cdata()._targetAtBirthTime.get();
  // A bite that fails here leaves no trace in the history, since times are recorded only in
  // GiveStatChanges. A distance equal to the range still bites.
  if (!target || glm::distance(mfx::pivotPos(*this), mfx::chestPos(*target)) > range) {
    KillAbility(0);
    return;
  }
  target->GlueAbility(*this, 1e8f, 99999999);
}

std::optional<HealthChange_AbilOutput> PeskyNip::GiveStatChanges(const std::vector<CharacterAbility*>& /*others*/) {
  Character* victim = cdata().currTargChar.get();
  if (!victim) return std::nullopt;
  BiteTimes& all = victim_toLastBitTimes();
  const engine::Handle<Character> key(victim);
  RecentBites* times = all.find(key);
  if (!times) {
    // Cleaning up only when a new victim appears keeps repeat bites cheap. It is done before add,
    // because moving entries afterwards would spoil the reference just taken.
    all.dropGone();
    times = &all.add(key);
  }
  const int32_t k = countAndRecord(*times, mfx::now(*this), _earliestTime_of_bite, _numBites_fromPast);
  // The +1 stands for the current bite. With base damage 10, 50 percent per bite and two earlier
  // bites counted, h is -10 x 0.5 x 3 = -15.
  float h = _dmg * _dmgCoeff_perBite * static_cast<float>(k + 1);
  sct().health_StatChange_usualAdjust(h);
  MakeVFX(k > 0);
  KillAbility(0);
  return HealthChange_AbilOutput(h, true);
}

void PeskyNip::MakeVFX(bool showExtraDmg) {
  Character* target = cdata()._targetAtBirthTime.get();
  if (!target) return;
  engine::Transform* chest = target->chestBone_Transf();
  // The effect hangs on the victim rather than on the ability, which is killed right after this
  // call, so it can play out and follow the chest bone.
  engine::GameObject* parent = chest ? &chest->gameObject() : &target->gameObject();
  engine::GameObject* fx =
      mfx::spawn(world(), _vfx_PREFAB, parent->transform().position(), glm::quat(1, 0, 0, 0), parent, "PeskyNip");
  _vfx_instance = fx;
  if (!fx) return;
  fx->transform().setLocalPosition(glm::vec3(0.0f));
  fx->transform().setLocalScale(glm::vec3(1.0f));
  // Both child names must match the effect's template; if either is missing, the effect plays
  // without this switch.
  if (engine::GameObject* star = fx->findChild("spiky star"))
    if (engine::GameObject* extra = star->findChild("extra dmg vfx")) extra->setActive(showExtraDmg);
  Core::DelayDisableParticleEmission_WithDestroy(fx, 2.5f, 0.0f);
}

void PeskyNip::OnSceneRestart() {
  stopAllSequences();
  KillAbility(0, true);
}

// DozingPollen -----------------------------------------------------------------------------------------

void DozingPollen::OnAbility_Ready() {
  Character* beetle = _owner();
  const glm::vec3 at = (beetle ? beetle->transform().position() : transform().position()) + glm::vec3(0, 0.2f, 0);
  transform().setPosition(at);
  if (auto* physics = world().service<engine::physics::PhysicsWorld>()) {
    // The ray starts 1 unit above the cloud, so ground slightly higher than the beetle's feet is
    // still found. The cloud's up axis is then tilted to the ground's normal; with no hit the
    // rotation stays as it was.
    if (auto hit = physics->raycast(at + glm::vec3(0, 1, 0), glm::vec3(0, -1, 0), 20.0f,
                                    QuickLayerMask::bit("NavMesh-generating Geometry"),
                                    engine::physics::Triggers::Ignore))
      transform().setRotation(glm::rotation(glm::vec3(0, 1, 0), glm::normalize(hit->normal)));
  }
  // The cloud acts on the knight and villagers only (IsCollider_eligible), and nothing on a monster
  // listens to volumes: its volume leaves the monsters' layer out, so the crowd inside it costs
  // the physics step nothing. Every other layer still meets it (an arrow flying in ends on it).
  // Nor does it act on other volumes (clouds, kernels, spent arrows, which act on none): it pairs
  // only with a volume that acts on volumes (a flying arrow).
  if (auto* volume = gameObject().getComponent<engine::physics::SphereCollider>()) {
    volume->meetsLayers = ~QuickLayerMask::get().monster;
    volume->hearsTriggers = false;
  }
  // A range of 6 gives a scale of 1.5, and a range of 4 leaves the size unchanged.
  transform().setLocalScale(glm::vec3(getParameter_value(*this, "_range") / 4.0f));
  _abil_MaxDuration = getParameter_value(*this, "_abil_MaxDuration");
  // Stored as a fraction: 30 percent becomes 0.3, which TriggerEnterOccured applies as a speed
  // factor of 0.7.
  _speedReduce_pcnt = getParameter_value(*this, "_speedReduce_pcnt") / 100.0f;
}

bool DozingPollen::IsCollider_eligible(const engine::physics::Collider& collider) {
  const uint32_t bit = 1u << static_cast<uint32_t>(collider.gameObject().layer());
  return (bit & QuickLayerMask::get().player_villager) != 0;
}

void DozingPollen::TriggerEnterOccured(Notify_if_hasTriggerEvent* /*notifier*/, engine::physics::Collider* collider) {
  if (isAlmostDisabled() || !collider || !IsCollider_eligible(*collider)) return;
  Character* c = mfx::characterOf(collider->gameObject());
  if (!c) return;
  // Listed once even if the character enters again without an exit in between, so StopAbil
  // releases each one a single time.
  if (const engine::Handle<Character> h(c); std::find(_affectedChars.begin(), _affectedChars.end(), h) == _affectedChars.end())
    _affectedChars.push_back(h);
  c->GlueAbility(*this, 1e8f, 99999999);
  c->character_stats().Set_tempChange_Coeff(sharedKey(), StatName::movement_speed, 1.0f - _speedReduce_pcnt, -1.0f);
}

void DozingPollen::TriggerExitOccured(Notify_if_hasTriggerEvent* /*notifier*/, engine::physics::Collider* collider) {
  if (isAlmostDisabled() || !collider || !IsCollider_eligible(*collider)) return;
  Character* c = mfx::characterOf(collider->gameObject());
  if (!c) return;
  // Undoes the three things done on entry: the list entry, the glue and the slow. A change to one
  // side needs its match on the other and in StopAbil.
  _affectedChars.erase(std::remove(_affectedChars.begin(), _affectedChars.end(), engine::Handle<Character>(c)),
                       _affectedChars.end());
  c->UnGlueAbility_manual(*this);
  c->character_stats().Rmv_a_tempChange_Coeff(sharedKey(), StatName::movement_speed);
}

void DozingPollen::AbilityUpdate() {
  if (mfx::now(*this) - bournTime() >= _abil_MaxDuration) StopAbil(5.0f);
}

// Lets the characters go at once, while the object itself may linger for killAbil_delay as its
// particles die out. Handles of characters that are gone give null and are skipped.
void DozingPollen::StopAbil(float killAbil_delay) {
  Core::DelayDisableParticleEmission_WithDestroy(&gameObject(), 0.0f, -1.0f);
  KillAbility(killAbil_delay, true);
  for (const engine::Handle<Character>& h : _affectedChars) {
    if (Character* c = h.get()) {
      c->UnGlueAbility_manual(*this);
      c->character_stats().Rmv_a_tempChange_Coeff(sharedKey(), StatName::movement_speed);
    }
  }
  // With the list empty, another call has nobody left to release.
  _affectedChars.clear();
}

void DozingPollen::OnSceneRestart() {
  stopAllSequences();
  StopAbil(0.0f);
}

// HardenedCarapace -------------------------------------------------------------------------------------

float HardenedCarapace::protectionFor(float walkedMetres, float dist_full_deplete, float protection_pcnt) {
  // Walking 4 of 10 metres gives t = 0.4, so 50 percent protection drops to 0.3. A depletion
  // distance of zero would divide by zero; t then stays 0 and the protection never wears off by
  // walking.
  const float t = dist_full_deplete == 0.0f ? 0.0f : std::clamp(walkedMetres / dist_full_deplete, 0.0f, 1.0f);
  return (1.0f - t) * protection_pcnt / 100.0f;
}

void HardenedCarapace::describeFields(engine::FieldVisitor& v) {
  CharacterAbility::describeFields(v);
  engine::field(v, "_vfx_PREFAB", _vfx_PREFAB);
}

void HardenedCarapace::OnAbility_Ready() {
  if (engine::GameObject* p = cdata()._ability_pivot.get()) transform().setRotation(p->transform().rotation());
  _protection_pcnt = getParameter_value(*this, "_protection_pcnt");
  _dist_full_deplete = getParameter_value(*this, "_dist_full_deplete");
  _abil_MaxDuration = getParameter_value(*this, "_maxDuration");
  walked = 0.0f;
  Character* beetle = _owner();
  if (!beetle) {
    KillAbility(0, true);
    return;
  }
  // The short interval makes GiveStatChanges a repeating update here, about ten times a second.
  beetle->GlueAbility(*this, 0.1f, 99999999);
  // Without this start value the first tick would count the distance from the world's origin as
  // walked.
  prevPos = beetle->transform().position();
  auto* brain = dynamic_cast<FungalBeetle_AbilBrain*>(beetle->abilityBrain());
  engine::GameObject* tail = brain ? brain->tailTip() : nullptr;
  // An owner with another kind of brain, or one without a tail tip, carries the effect on its root
  // object.
  if (!tail) tail = &beetle->gameObject();
  _vfx_instance = mfx::spawn(world(), _vfx_PREFAB, tail->transform().position(), tail->transform().rotation(), tail,
                             "HardenedCarapace");
  if (engine::GameObject* fx = _vfx_instance.get()) {
    fx->transform().setLocalPosition(glm::vec3(0.0f));
    fx->transform().setLocalRotation(glm::quat(1, 0, 0, 0));
    fx->transform().setLocalScale(glm::vec3(1.0f));
  }
}

void HardenedCarapace::removeProtection() {
  if (Character* beetle = _owner())
    beetle->Remove_statChange_Enhancements(StatChange_EnhancementType::Taken, *this, AbilityGist::All, StatName::health,
                                           true);
}

std::optional<HealthChange_AbilOutput> HardenedCarapace::GiveStatChanges(const std::vector<CharacterAbility*>& /*others*/) {
  Character* beetle = cdata().currTargChar.get();
  if (!beetle) return std::nullopt;
  // Uses the distance known before this tick; the newest step is added below and counts from the
  // next tick on.
  const float protection = protectionFor(walked, _dist_full_deplete, _protection_pcnt);
  // The old copy must go before the new one is plugged in, or every tick would add another
  // reduction. A protection of 0.3 gives a coefficient of 0.7 on the health changes the beetle
  // takes.
  removeProtection();
  beetle->Plug_statChange_EnhancementCopy(StatChange_EnhancementType::Taken, *this, AbilityGist::All,
                                          e_coeffs(StatName::health, 1.0f, 1.0f - protection, -1.0f));
  const glm::vec3 pos = beetle->transform().position();
  // Adds up straight steps between ticks, so walking back and forth wears the shell down as much
  // as walking away.
  walked += glm::distance(prevPos, pos);
  prevPos = pos;
  if (_abil_MaxDuration == 0.0f) KillAbility(0, true);
  // The tick only renews the protection and changes no health itself.
  return std::nullopt;
}

void HardenedCarapace::AbilityUpdate() {
  if (mfx::now(*this) - bournTime() >= _abil_MaxDuration) KillAbility(0, true);
}

void HardenedCarapace::OnAbilityDestroy() {
  // The reduction sits on the beetle, not on the ability, so it would outlast the shell if it were
  // not removed here. The effect hangs on the tail and needs its own ending for the same reason.
  removeProtection();
  Core::DelayDisableParticleEmission_WithDestroy(_vfx_instance.get(), 0.0f, 3.0f);
}

void HardenedCarapace::OnSceneRestart() {
  stopAllSequences();
  // The protection is not taken off here but in OnAbilityDestroy.
  KillAbility(0, true);
}

}  // namespace hw
