/*
 * Keeps one current lasting effect per victim. A replacement first retires the effect recorded for
 * that victim, then sweeps stale entries out of the map, and only then creates and records the new
 * one. The map is passed in by the caller, so the replacement works on whichever map it is given.
 */
#include "game/combat/abilities/CharacterAbility_withLastableVFX.h"

#include <iterator>

#include "engine/content/object_tree.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "game/combat/Character.h"
#include "game/foundation/Core.h"

namespace hw {

CharacterAbility_withLastableVFX::VictimEffects& CharacterAbility_withLastableVFX::_victim_lastingVFX_instances() {
  // Built on the first call, so it does not depend on the initialisation order of other statics.
  static VictimEffects map;
  return map;
}

void CharacterAbility_withLastableVFX::describeFields(engine::FieldVisitor& v) {
  CharacterAbility::describeFields(v);
  engine::field(v, "_victim_lastingVFX_prefab", _victim_lastingVFX_prefab);
}

engine::GameObject* CharacterAbility_withLastableVFX::applyVFX_dislodgingOldOne(
    VictimEffects& victim_VFX_instances, const engine::content::Template* victim_VFX_prefab, Character& victim,
    float /*destroy_afterOldEmitStopped*/) {
  if (auto it = victim_VFX_instances.find(engine::Handle<Character>(&victim)); it != victim_VFX_instances.end()) {
    Core::DelayDisableParticleEmission_WithDestroy(it->second.get(), 0.0f, 2.0f);
    victim_VFX_instances.erase(it);
  }
  // Victims and effects that are gone leave the map here, so it does not grow over a long session.
  for (auto it = victim_VFX_instances.begin(); it != victim_VFX_instances.end();) {
    if (!it->second.get() || !it->first.get())
      it = victim_VFX_instances.erase(it);
    else
      ++it;
  }
  // The old effect has already been retired here, so a missing template still ends it and leaves
  // the victim without one.
  if (!victim_VFX_prefab) {
    engine::log::warning("CharacterAbility_withLastableVFX: no lasting effect template; nothing placed");
    return nullptr;
  }
  engine::Transform* chest = victim.chestBone_Transf();
  // A victim without a chest bone carries the effect on its own object.
  engine::GameObject* parent = chest ? &chest->gameObject() : &victim.gameObject();
  engine::GameObject* fx = victim_VFX_prefab->instantiate(victim.world(), parent);
  if (!fx) return nullptr;
  fx->transform().setLocalPosition(glm::vec3(0.0f));
  victim_VFX_instances[engine::Handle<Character>(&victim)] = fx;
  return fx;
}

}  // namespace hw
