/*
 * Takes a fighting figure from waking to destruction and runs the coloured rim flash on its
 * renderers. Waking registers with Core and initialises the stat block; the first step then runs
 * the subclass's start and tells the class-wide subscribers. After that, every unpaused step ticks
 * the glued abilities, commits the pending stat changes and reports the net change of usable
 * health to the subclass. Death should be announced before the object is destroyed, and
 * subscribers are dropped once told. The flash is one sequence steered by a shared request record,
 * so a call during a flash redirects it instead of starting another.
 */
#include "game/combat/Character.h"

#include <algorithm>
#include <unordered_map>

#include "engine/animation/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_mover.h"
#include "game/combat/abilities/CharacterAbility.h"
#include "game/combat/abilities/I_AbilityBrain.h"
#include "game/foundation/Core.h"
#include "game/presentation/Dissolver.h"

namespace hw {

namespace {

/// Init-completed subscribers by exact character class (class-wide, for the whole run): a short
/// list with room for every character class, so a subscription in play takes no storage.
struct InitCompletedSubscribers {
  // Compared for equality with the most derived class of the character, so a subscription under a
  // base class is not raised for its subclasses.
  std::type_index type;
  OneArgFunctionPointer callbacks;
};
// Built on the first call. Sixteen classes fit before the vector has to grow; one more still
// works, but allocates and invalidates iterators into the list.
std::vector<InitCompletedSubscribers>& initCompletedSubscribers() {
  static std::vector<InitCompletedSubscribers> list = [] {
    std::vector<InitCompletedSubscribers> l;
    l.reserve(16);
    return l;
  }();
  return list;
}
// Gives end() when the class has no entry. Look it up again after an insert or erase, as either
// may invalidate the iterator.
std::vector<InitCompletedSubscribers>::iterator subscribersOf(std::type_index type) {
  auto& subs = initCompletedSubscribers();
  return std::find_if(subs.begin(), subs.end(), [type](const InitCompletedSubscribers& s) { return s.type == type; });
}

// The order must match CharacterBodypart and the fixed indexes of the header's getters (0 the
// helm, 8 the feet, 12 the right palm grip), because describeFields pairs name i with _body[i].
constexpr const char* kBodyFieldNames[kNumCharacterBodyparts] = {"_helm_Transf",
                                                                 "_chestBone_Transf",
                                                                 "_cloak_Transf",
                                                                 "_leftShoulderpad_Transf",
                                                                 "_rightShoulderpad_Transf",
                                                                 "_tailEnd_Transf",
                                                                 "_leftFootBottom_Transf",
                                                                 "_rightFootBottom_Transf",
                                                                 "_feet_Transf",
                                                                 "_leftPalmShield_Transf",
                                                                 "_rightPalmShield_Transf",
                                                                 "_leftPalmGrip_Transf",
                                                                 "_rightPalmGrip_Transf"};

}  // namespace

Character::Character() = default;

void Character::set_Level_1based(int32_t level) {
  // Levels start at 1, so 0 or -3 is stored as 1. Before the stat block is initialised only the
  // number is kept.
  _level_1based = std::max<int32_t>(1, level);
  if (character_stats().isInitialized()) character_stats().ReInit();
}

// The companions are held as plain components, so this getter and the similar ones below cast at
// each call. An unset handle or a component of another type gives null, which callers must check.
Dissolver* Character::dissolveScript() const { return dynamic_cast<Dissolver*>(_dissolveScript.get()); }
I_AbilityBrain* Character::abilityBrain_interface() const { return dynamic_cast<I_AbilityBrain*>(_abilityBrain.get()); }
engine::animation::Animator* Character::animatorComponent() const {
  return dynamic_cast<engine::animation::Animator*>(_animatorComponent.get());
}
engine::navigation::NavMover* Character::navAgentComponent() const {
  return dynamic_cast<engine::navigation::NavMover*>(_navAgentComponent.get());
}
engine::audio::AudioSource* Character::talking_audioSource() const {
  return dynamic_cast<engine::audio::AudioSource*>(_talkingAudioSource.get());
}

engine::Transform* Character::transf(const engine::Handle<engine::GameObject>& h) {
  engine::GameObject* go = h.get();
  return go ? &go->transform() : nullptr;
}

engine::Transform* Character::interpret_pivot(CharacterBodypart part) const {
  const int ix = static_cast<int>(part);
  if (ix < 0 || ix >= kNumCharacterBodyparts) return nullptr;
  return transf(_body[static_cast<size_t>(ix)]);
}

void Character::set_statCurves(std::shared_ptr<const CharStatsCurves> curves) {
  character_stats().set_statConversionCurves(std::move(curves));
}

// Steps ------------------------------------------------------------------------------------------------

void Character::Awake_callback() {
  (void)initCompletedSubscribers();  // (made with the scene, not at the first start)
  // The relay calls the virtual OnSceneRestart, so a subclass's override runs while registration
  // and removal both name the same private member.
  Core::register_OnSceneRestart(Callback0(this, &Character::OnSceneRestart_relay));
  Core::registerUpdate_abilEnahncements(Callback0::bound<&Character::OnAbilEnhancementsUpdate>(this));
  // Curves already set from content win over the asset reference. This comes before Init so that
  // the stat block has its curves when it starts.
  if (!_statCurves.empty() && !character_stats().statConversionCurves()._loadedFromContent)
    set_statCurves(CharStatsCurves::shared(_statCurves.name));
  character_stats().Init(*this);
  CharacterAwake();
}

void Character::Start_FirstUpdate() {
  Monobehoover::Start_FirstUpdate();
  // Without a Dissolver (which gives its renderers copies of their materials) the renderers take
  // their own instances now, for the blinks to write: a scene's characters make them at its start,
  // not at their first hit in a fight.
  if (!dissolveScript())
    for (const auto& h : _renderers)
      if (engine::Renderer* r = h.get()) blinkMaterial(*r, nullptr);
  // The subclass's start still sees initCompleted() as false; the flag is set before the
  // subscribers are called, so they see true.
  CharacterStart();
  _initCompleted = true;
  auto it = subscribersOf(std::type_index(typeid(*this)));
  if (it != initCompletedSubscribers().end()) {
    OneArgFunctionPointer callbacks = it->callbacks;  // a subscriber may change the list
    callbacks(this);
  }
}

void Character::Update_callback() {
  if (Core::isPaused()) return;
  CharacterStats& stats = character_stats();
  stats.UpdateMeEveryFrame();

  const float usableBefore = stats.currStat_toUsableValue(StatName::health);
  bool zeroHealthRan = false;
  if (usableBefore <= 0.0f) {
    if (!_onZeroHealthInvoked) {
      // Set before the call, so the latch already holds while OnZeroHealth runs. If that step
      // raises usable health above 0, the next frame clears the latch and a later drop to 0 is
      // raised again.
      _onZeroHealthInvoked = true;
      OnZeroHealth();
      zeroHealthRan = true;
    }
  } else {
    _onZeroHealthInvoked = false;
  }
  // Only the zero-health step can have changed health since.
  const float noted = zeroHealthRan ? stats.currStat_toUsableValue(StatName::health) : usableBefore;

  _gluedAbilities_utility.Work_WithAbils();

  // Only a pending health change shows a number: the head's place is read for it alone.
  if (stats.stats_changes()[StatName::health] != 0.0f) {
    engine::Transform* head = helm_Transf();
    stats.INTERNAL_visualize_health_changes(head ? head->position() : transform().position());
  }
  // Must follow the floating numbers, because the commit clears the pending changes they are made
  // from.
  stats.INTERNAL_CommitChanges_andClear();

  // The sign is kept: usable health going from 80 to 50 calls OnHit with -30, not 30. Changes that
  // cancel out within one step call neither handler.
  const float difference = stats.currStat_toUsableValue(StatName::health) - noted;
  if (difference < 0.0f)
    OnHit(difference, stats._statsChanges_recentImpactDir);
  else if (difference > 0.0f)
    OnHealed(difference, stats._statsChanges_recentImpactDir);

  CharacterUpdate();
}

void Character::OnDestroy_callback() {
  // Needed for a character destroyed by some way other than Destroy_our_GameObj, which removes
  // this callback itself.
  Core::unregister_OnSceneRestart(Callback0(this, &Character::OnSceneRestart_relay));
  Core::unregisterUpdate_abilEnhancements(Callback0(this, &Character::OnAbilEnhancementsUpdate));
}

void Character::OnSceneRestart() {
  // Announced first, so subscribers hear of an instant death and the destruction below logs no
  // error.
  notify_will_die(true);
  Destroy_our_GameObj();
}

// Abilities and tables ------------------------------------------------------------------------------

bool Character::GlueAbility(CharacterAbility& ability, float intervals_betweenTicks,
                            int32_t autoKill_inLateUpdate_afterNumTicks) {
  _gluedAbilities_utility.GlueAbility(ability, intervals_betweenTicks, autoKill_inLateUpdate_afterNumTicks);
  return true;
}

bool Character::UnGlueAbility_manual(CharacterAbility& ability) {
  return _gluedAbilities_utility.UnGlueAbility_manual(ability);
}

void Character::Plug_statChange_EnhancementCopy(StatChange_EnhancementType takenOrDealt,
                                                const engine::Object& initiator, AbilityGist mask,
                                                const e_coeffs& coefficients) {
  // The table receives a clone, so the caller's coefficients stay its own. The mask and initiator
  // go in with it because removal later finds the entry by them.
  if (takenOrDealt == StatChange_EnhancementType::Dealt)
    dealt_statChange_Enhancement().InsertAbilEnhancement(mask, initiator, coefficients.Clone());
  else if (takenOrDealt == StatChange_EnhancementType::Taken)
    taken_statChange_Enhancements().InsertAbilEnhancement(mask, initiator, coefficients.Clone());
}

std::vector<eCoeffRef> Character::Get_statChange_Enhancements_forStat(StatChange_EnhancementType takenOrDealt,
                                                                      AbilityGist gist, StatName stat) const {
  // Goes through _combatData directly because the two table getters are not const.
  if (takenOrDealt == StatChange_EnhancementType::Dealt)
    return _combatData->_dealt_statChange_Enhancements.getRelevant_eCoeffs_REFERENCES(gist, stat);
  if (takenOrDealt == StatChange_EnhancementType::Taken)
    return _combatData->_taken_statChange_Enhancements.getRelevant_eCoeffs_REFERENCES(gist, stat);
  return {};
}

void Character::Remove_statChange_Enhancements(StatChange_EnhancementType takenOrDealt, const engine::Object& initiator,
                                               AbilityGist mask, StatName stat,
                                               bool remove_statChanges_whoseInitiatorHasSameType) {
  Abil_StatChangeEnhancements* table = nullptr;
  if (takenOrDealt == StatChange_EnhancementType::Dealt)
    table = &dealt_statChange_Enhancement();
  else if (takenOrDealt == StatChange_EnhancementType::Taken)
    table = &taken_statChange_Enhancements();
  if (!table) return;
  // An unknown stat stands for all stats of the initiator and mask. The same-type flag matters
  // only when a stat is named.
  if (stat != StatName::unknown)
    table->Remove_AbilCoefficient(initiator, mask, stat, remove_statChanges_whoseInitiatorHasSameType);
  else
    table->Remove_AllCoefficientsViaAbility(initiator, mask);
}

// Death ---------------------------------------------------------------------------------------------------

void Character::notify_will_die(bool isWillDieInstantly) {
  // A repeated announcement, or one on an object no longer alive, does nothing.
  if (!alive() || !gameObject().alive() || _is_will_die) return;
  _is_will_die = true;
  // The list is moved out before the calls, so a subscriber that subscribes or unsubscribes
  // meanwhile changes the member and not the list being walked. The clear is needed because a
  // moved-from list may still hold entries.
  WillDieCallback subscribers = std::move(_onIsWillDie);
  _onIsWillDie.clear();
  subscribers(this, isWillDieInstantly);
}

void Character::Destroy_our_GameObj() {
  if (!alive() || !gameObject().alive()) return;
  if (!_is_will_die) engine::log::error("you called Destroy on Character without first calling notify_will_die();");
  // Removed now rather than in OnDestroy_callback, so a scene restart cannot call a character that
  // is already being ended.
  Core::unregister_OnSceneRestart(Callback0(this, &Character::OnSceneRestart_relay));
  world().destroy(&gameObject());
}

void Character::OnCharacterInitCompleted_subscribe(std::type_index type,
                                                   const OneArgFunctionPointer::DelegateType& cb) {
  auto it = subscribersOf(type);
  if (it == initCompletedSubscribers().end())
    it = initCompletedSubscribers().insert(it, InitCompletedSubscribers{type, OneArgFunctionPointer()});
  OneArgFunctionPointer& combined = it->callbacks;
  // Removes until nothing matches, then adds once, so subscribing the same callback twice still
  // gives one call per character.
  while (combined.remove(cb)) {
  }
  combined.add(cb);
}

bool Character::OnCharacterInitCompleted_unsbubscribe(std::type_index type,
                                                      const OneArgFunctionPointer::DelegateType& cb) {
  auto it = subscribersOf(type);
  if (it == initCompletedSubscribers().end()) return false;
  it->callbacks.remove(cb);
  // An empty entry is dropped, so a later unsubscribe for this class returns false. True means
  // only that the class had an entry, not that this callback was in it.
  if (it->callbacks.empty()) initCompletedSubscribers().erase(it);
  return true;
}

// Rim blink ---------------------------------------------------------------------------------------------

engine::Material* Character::blinkMaterial(engine::Renderer& renderer, const Dissolver* dissolver) {
  // Only the first slot blinks; a renderer without a material there gives null.
  const engine::MaterialSlots& slots = renderer.sharedMaterials();
  if (slots.empty() || !slots[0]) return nullptr;
  if (dissolver && dissolver->isCopy(slots[0].get())) return slots[0].get();
  return renderer.material();  // the renderer's own instance: made the first time, the same after
}

void Character::BlinkMaterialWithColor(glm::vec4 colour, float in_duration, float out_duration) {
  // The old count is read before the record is replaced, so calls goes up by one and two identical
  // requests can still be told apart.
  _blinkRequest = BlinkRequest{colour, in_duration, out_duration, world().clock().time, _blinkRequest.calls + 1};
  if (_blink && world().sequences().running(_blink)) return;  // it restarts at its next step
  // The renderers get their own materials before the sequence starts, because rimBlink only looks
  // up what the first slot holds and would otherwise write to the shared asset.
  const Dissolver* const dissolver = dissolveScript();
  for (const auto& h : _renderers)
    if (engine::Renderer* r = h.get()) blinkMaterial(*r, dissolver);
  _blink = startSequence(rimBlink());
}

namespace {

/// The material in the renderer's first slot, read at each step of a blink: a Dissolver that copies
/// the materials after the blink began replaces it, and the blink goes on with the copy.
engine::Material* heldMaterial(const engine::Handle<engine::Renderer>& h) {
  // Null covers a renderer that is gone or has nothing in its first slot; the blink then skips it
  // for that step.
  const engine::Renderer* r = h.get();
  if (!r || r->sharedMaterials().empty()) return nullptr;
  return r->sharedMaterials()[0].get();
}

}  // namespace

engine::Sequence Character::rimBlink() {
  constexpr float kPeak = 1.5f;
  // Each renderer's material as it showed before the blink, and the strength a leg starts from:
  // inside this sequence's frame for the content's few (the frame comes from the sequences' pool).
  struct Shown {
    engine::Handle<engine::Renderer> renderer;
    glm::vec4 rimColour;
    // Read once, before anything is written, so a blink restarted halfway still falls back to the
    // original strength.
    float rimStrength;
    // Where the current leg starts; taken anew at each request and at the peak.
    float from;
  };
  engine::SmallVector<Shown, 16> shown;
  for (const auto& h : _renderers)
    if (const engine::Material* m = heldMaterial(h))
      shown.push_back(
          Shown{h, m->getColor(engine::properties::RimColor), m->getFloat(engine::properties::RimStrength), 0.0f});
  if (shown.empty()) co_return;
  const engine::Clock& clock = world().clock();
  // The count is at least 1 by the time the sequence is started, so the first pass always takes up
  // the request.
  uint32_t taken = 0;
  int leg = 0;  // 0: the rise, 1: the fall, 2: done
  double start = 0.0;
  while (leg < 2) {
    if (taken != _blinkRequest.calls) {  // a call (the first, or one during the blink): rise anew
      taken = _blinkRequest.calls;
      leg = 0;
      // Counts from the call and not from this step, so time that has already passed belongs to
      // the rise.
      start = _blinkRequest.time;
      for (Shown& e : shown)
        if (engine::Material* m = heldMaterial(e.renderer)) {
          m->setColor(engine::properties::RimColor, _blinkRequest.colour);
          e.from = m->getFloat(engine::properties::RimStrength);
        }
    }
    const float duration = leg == 0 ? _blinkRequest.in_duration : _blinkRequest.out_duration;
    // A duration of 0 or less finishes the leg at once and avoids dividing by zero. Rising from
    // 0.5 over 0.2 s, after 0.1 s p is 0.5 and the strength is 0.5 + (1.5 - 0.5) * 0.5 = 1.0.
    const float p = duration <= 0 ? 1.0f : std::clamp(static_cast<float>(clock.time - start) / duration, 0.0f, 1.0f);
    for (const Shown& e : shown)
      if (engine::Material* m = heldMaterial(e.renderer)) {
        const float to = leg == 0 ? kPeak : e.rimStrength;
        // At the end the target itself is written, so no rounding error is left in the restored
        // strength.
        m->setFloat(engine::properties::RimStrength, p >= 1.0f ? to : e.from + (to - e.from) * p);
      }
    if (p < 1.0f) {
      co_await engine::NextFrame{};
      continue;
    }
    // A finished leg goes on without waiting a frame. With both durations 0, the peak and the
    // original strength are written in the same step.
    if (++leg == 1) {  // the peak: the fall starts here, from where each stands
      // The fall is timed from this step: a rise of 0.10 s found finished at 0.13 s starts its
      // fall at 0.13 s, keeping the fall's full length.
      start = clock.time;
      for (Shown& e : shown)
        if (const engine::Material* m = heldMaterial(e.renderer))
          e.from = m->getFloat(engine::properties::RimStrength);
    }
  }
  // The strength is already back from the last step of the fall; the colour waits until here so
  // that the fall keeps the requested colour.
  for (const Shown& e : shown)
    if (engine::Material* m = heldMaterial(e.renderer)) m->setColor(engine::properties::RimColor, e.rimColour);
}

void Character::SetLayerRecursively(engine::GameObject& object, int layer) {
  // Overwrites whatever layer each descendant had; the earlier layers are not kept.
  object.setLayer(layer);
  for (engine::GameObject* child : object.children()) SetLayerRecursively(*child, layer);
}

void Character::describeFields(engine::FieldVisitor& v) {
  // The base class's fields are described first. The visitor knows each field by its string, so
  // that string has to stay the same if the member is renamed.
  Monobehoover::describeFields(v);
  engine::field(v, "_inGameName", _inGameName);
  engine::field(v, "_portrait", _portrait);
  engine::field(v, "_statCurves", _statCurves);
  engine::field(v, "_renderers", _renderers);
  engine::field(v, "_incapacitations", _incapacitations);
  engine::field(v, "_dissolveScript", _dissolveScript);
  engine::field(v, "_currGear_holder", _currGear_holder);
  engine::field(v, "_animEvents_receiver", _animEvents_receiver);
  engine::field(v, "_abilityBrain", _abilityBrain);
  engine::field(v, "_abilityCharger", _abilityCharger);
  engine::field(v, "_animatorComponent", _animatorComponent);
  engine::field(v, "_navAgentComponent", _navAgentComponent);
  engine::field(v, "_locomotion_navChar", _locomotion_navChar);
  engine::field(v, "_talkingAudioSource", _talkingAudioSource);
  engine::field(v, "_selectionMarker", _selectionMarker);
  engine::field(v, "_nameplatesTransf", _nameplatesTransf);
  for (int i = 0; i < kNumCharacterBodyparts; ++i) engine::field(v, kBodyFieldNames[i], _body[static_cast<size_t>(i)]);
}

}  // namespace hw
