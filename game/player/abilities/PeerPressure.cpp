/*
 * Spreads one strike over a group of enemies, with damage that grows with the size of the group.
 * OnAbility_Ready fixes the target list, ordered by distance, and glues the ability to the first;
 * a sequence glues the rest after a short wait. GiveStatChanges computes each hit from the size of
 * that list, so the list must not change after the cast. For display, one effect per target is
 * handed to PeerPressure_PS_Connectors, which runs streams from the effect nearest the pivot to
 * the others and then destroys its own object.
 */
#include "game/player/abilities/PeerPressure.h"

#include <algorithm>
#include <cmath>

#include "engine/core/clamped_cast.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/combat/Character.h"
#include "game/foundation/Core.h"
#include "game/foundation/QuickLayerMask.h"
#include "game/presentation/anim/RandomAudioScriptableObj.h"

namespace hw {

void PeerPressure::describeFields(engine::FieldVisitor& v) {
  CharacterAbility::describeFields(v);
  engine::field(v, "_singleTarg_particleSystem", _singleTarg_particleSystem);
  engine::field(v, "_connectors_vfx", _connectors_vfx);
  engine::field(v, "_audio_abilUsed", _audio_abilUsed);
  engine::field(v, "_audioSrc", _audioSrc);
  engine::field(v, "_maxDmg_cap_perTarg", _maxDmg_cap_perTarg);
}

void PeerPressure::Subscribe_AnimCallback_ifNeeded() {
  _anim.subscribe(_owner(), player_abils::AnimEventLink::Handler(this, &PeerPressure::OnAnimEvent));
}

void PeerPressure::OnAnimEvent(const Guaranteed_AnimEvent& e, const std::string& sender) {
  if (sender == "PeerPressure" && e._stringParam == "shake camera") player_abils::shakeCamera_medium();
}

// With b = -20 and c = 0.5, three targets give -20 + 0.5 * -20 * 2 = -40 each. Eight give -90,
// which a cap of 80 raises to -80; max is right because the values are negative.
float PeerPressure::sharedChange(float b, float c, int32_t n, float cap) {
  const float change = b + c * b * static_cast<float>(n - 1);
  return std::max(change, -cap);
}

void PeerPressure::OnAbility_Ready() {
  // Truncated before negating, so 12.7 becomes -12.
  _baseDamage = -std::trunc(getParameter_value(*this, "_baseDmg"));
  _numTargets = engine::clampedTrunc<int32_t>(getParameter_value(*this, "_numTargets"));
  _maxRange = getParameter_value(*this, "_maxRange");
  _dmgCoeff_extraTargs = getParameter_value(*this, "_dmgPcnt_extraTargs") / 100.0f;

  engine::GameObject* pivot = cdata()._ability_pivot.get();
  const glm::vec3 pivotPos = pivot ? pivot->transform().position() : transform().position();
  FoundCharacters found;
  NearestCharsSphere_numLimited(found, world(), transform().position(), _maxRange, _numTargets,
                                QuickLayerMask::get().enemyOfplayer, true);
  auto d2 = [pivotPos](const Character* c) {
    const glm::vec3 d = c->transform().position() - pivotPos;
    return glm::dot(d, d);
  };
  // The search is centred on the ability itself, while this ranks its result by distance to the
  // pivot. Index 0 becomes the target struck at once, and glueOthersSequence counts on that by
  // starting at 1. Squared distances are enough for ordering.
  stableSortShort(std::span<Character*>(found), [&](const Character* a, const Character* b) { return d2(a) < d2(b); });
  _affectedChars.clear();
  for (Character* c : found) _affectedChars.emplace_back(c);
  // Has to come before front() below, which is undefined on an empty list.
  if (found.empty()) {
    KillAbility();
    return;
  }
  player_abils::playRandom(_audioSrc.get(), _audio_abilUsed);
  found.front()->GlueAbility(*this, 0.0f, 999999);
  AutoKillAfter(2.3f);
  startSequence(glueOthersSequence(this));

  std::vector<engine::Handle<engine::GameObject>> effects;
  for (Character* c : found) {
    engine::GameObject& chest = player_abils::chestObject(*c);
    engine::GameObject* fx = player_abils::spawnEffect(world(), _singleTarg_particleSystem,
                                                       chest.transform().position(), glm::quat(1, 0, 0, 0), &chest);
    if (!fx) continue;
    fx->setName("PeerPressure singleTarg ps ");
    effects.emplace_back(fx);
    // Core runs the delay, so the effect can last its 4 s although the ability ends after 2.3 s.
    Core::DelayDisableParticleEmission_WithDestroy(fx, 4.0f, 0.0f);
  }
  if (engine::GameObject* go = player_abils::spawnEffect(world(), _connectors_vfx, glm::vec3(0), glm::quat(1, 0, 0, 0)))
    if (auto* connectors = go->getComponent<PeerPressure_PS_Connectors>())
      connectors->Launch(std::move(effects), pivotPos);
}

engine::Sequence PeerPressure::glueOthersSequence(PeerPressure* self) {
  co_await engine::WaitSeconds{0.3f};
  for (size_t i = 1; i < self->_affectedChars.size(); ++i) {
    // Handles are resolved only after the wait, since a target may have died or vanished in those
    // 0.3 s.
    Character* c = self->_affectedChars[i].get();
    if (c && !c->is_will_die()) c->GlueAbility(*self, 0.0f, 9999999);
  }
}

std::optional<HealthChange_AbilOutput> PeerPressure::GiveStatChanges(const std::vector<CharacterAbility*>&) {
  Character* target = cdata().currTargChar.get();
  if (!target) return std::nullopt;
  target->UnGlueAbility_manual(*this);
  AggroCurrTarg_atOwner(*target, 7);
  float h =
      sharedChange(_baseDamage, _dmgCoeff_extraTargs, static_cast<int32_t>(_affectedChars.size()), _maxDmg_cap_perTarg);
  sct().health_StatChange_usualAdjust(h);
  return HealthChange_AbilOutput(h, true);
}

void PeerPressure::OnSceneRestart() {
  stopAllSequences();
  KillAbility(0, true);
}

void PeerPressure::OnAbilityDestroy() { _anim.unsubscribe(); }

// PeerPressure_PS_Connectors -------------------------------------------------------------------------

void PeerPressure_PS_Connectors::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "_connectorPS_Prefab", _connectorPS_Prefab);
  engine::fieldInRange(v, "_connector_duration", _connector_duration, 0.0f, 60.0f);  // seconds
}

PeerPressure_PS_Connectors::ConnectorsAndDestinations::ConnectorsAndDestinations(
    engine::World& world, const std::vector<engine::Handle<engine::GameObject>>& destinations,
    engine::GameObject* mySystem, const engine::AssetRef<engine::content::Template>& connectorPS_Prefab) {
  const glm::vec3 from = mySystem ? mySystem->transform().position() : glm::vec3(0);
  for (const auto& d : destinations) {
    // The source needs no stream to itself: three effects give two streams.
    if (d.get() == mySystem) continue;
    _partSystemDestinations.push_back(d);
    // A failed spawn is stored as an empty handle all the same, which keeps both lists aligned by
    // index.
    _connector_instances.emplace_back(
        player_abils::spawnEffect(world, connectorPS_Prefab, from, glm::quat(1, 0, 0, 0)));
  }
}

void PeerPressure_PS_Connectors::ConnectorsAndDestinations::MoveConnectors(float coeff01) {
  for (size_t i = 0; i < _partSystemDestinations.size() && i < _connector_instances.size(); ++i) {
    engine::GameObject* dest = _partSystemDestinations[i].get();
    engine::GameObject* stream = _connector_instances[i].get();
    if (!dest || !stream) continue;
    const glm::vec3 p = stream->transform().position();
    // Moves by a share of the gap that is left, not of the whole way: from 10 away, 0.1 leaves 9
    // and then 0.2 leaves 7.2. The target's position is read anew each time, so a moving target is
    // followed.
    stream->transform().setPosition(p + (dest->transform().position() - p) * coeff01);
  }
}

void PeerPressure_PS_Connectors::ConnectorsAndDestinations::Cleanup() {
  for (const auto& s : _connector_instances) Core::DelayDisableParticleEmission_WithDestroy(s.get(), 0.0f, 2.0f);
}

void PeerPressure_PS_Connectors::Launch(std::vector<engine::Handle<engine::GameObject>> ps_instances,
                                        glm::vec3 abilCreator_pos) {
  if (_wasLanched) return;
  _wasLanched = true;
  _particleSyst_instances = std::move(ps_instances);
  startSequence(connectSequence(this, abilCreator_pos));
}

engine::Sequence PeerPressure_PS_Connectors::connectSequence(PeerPressure_PS_Connectors* self, glm::vec3 from) {
  engine::GameObject* source = nullptr;
  float best = 0;
  for (const auto& h : self->_particleSyst_instances) {
    engine::GameObject* g = h.get();
    if (!g) continue;
    const glm::vec3 d = g->transform().position() - from;
    const float d2 = glm::dot(d, d);
    // The strict comparison keeps the first of two equally near effects.
    if (!source || d2 < best) {
      source = g;
      best = d2;
    }
  }
  const double start = self->world().clock().time;
  self->_pairs =
      ConnectorsAndDestinations(self->world(), self->_particleSyst_instances, source, self->_connectorPS_Prefab);
  // Keeps the division below away from zero when the duration is set to 0.
  const float duration = std::max(1e-4f, self->_connector_duration);
  for (;;) {
    const float k = static_cast<float>((self->world().clock().time - start) / duration);
    // Leaving before the move keeps the coefficient at 1 or less, so no stream overshoots its
    // target.
    if (k > 1) break;
    self->_pairs.MoveConnectors(k);
    co_await engine::NextFrame{};
  }
  self->_pairs.Cleanup();
  // Slightly longer than the 2 s that Cleanup gives the streams, so this object goes after them.
  co_await engine::WaitSeconds{2.1f};
  self->world().destroy(&self->gameObject());
}

}  // namespace hw
