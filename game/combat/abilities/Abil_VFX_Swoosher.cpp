/*
 * Spawns swing trails and fades them through the alpha of their particle materials. The helper
 * finds an anchor, instantiates the template in the anchor's world and calls Init, which parents
 * the trail. Show and Hide both go through startFade, which replaces the running fade, so one
 * sequence at a time drives the alpha; each of its steps writes through fadeSystems. Hide can also
 * detach the trail first and destroy it once the fade ends.
 */
#include "game/combat/abilities/Abil_VFX_Swoosher.h"

#include <algorithm>

#include "engine/content/object_tree.h"
#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "game/combat/Character.h"
#include "game/combat/I_WornWeapons.h"
#include "game/foundation/Core.h"

namespace hw {

void Abil_VFX_Swoosher::describeFields(engine::FieldVisitor& v) {
  engine::Component::describeFields(v);
  engine::field(v, "_child_ps", _child_ps);
}

void Abil_VFX_Swoosher::Init(engine::Transform* parentTransf) {
  _parent = parentTransf ? &parentTransf->gameObject() : nullptr;
  ForceToParent();
}

void Abil_VFX_Swoosher::ForceToParent() {
  // The parent is resolved from its handle on each call; without one the trail keeps its current
  // place.
  engine::GameObject* p = _parent.get();
  if (!p) return;
  gameObject().setParent(p, false);
  engine::Transform& t = transform();
  // Set after parenting, because these values are relative to the new parent. The quaternion takes
  // w first, so (1, 0, 0, 0) is no rotation.
  t.setLocalScale(glm::vec3(1.0f));
  t.setLocalPosition(glm::vec3(0.0f));
  t.setLocalRotation(glm::quat(1, 0, 0, 0));
}

bool Abil_VFX_Swoosher::isFading() const { return _fade_crtn && world().sequences().running(_fade_crtn); }

void Abil_VFX_Swoosher::Show(float fadeDuration, bool forceReparent) {
  if (forceReparent) ForceToParent();
  startFade(fadeDuration, true, false);
}

void Abil_VFX_Swoosher::Hide(float fadeDuration, bool destroy_whenHidden, bool instant_unparent) {
  // Detached before the fade starts, so the trail stops following the weapon while it vanishes.
  // _parent is kept, so a later Show with forceReparent can attach it again.
  if (instant_unparent) gameObject().setParent(nullptr, true);
  startFade(fadeDuration, false, destroy_whenHidden);
}

void Abil_VFX_Swoosher::startFade(float duration, bool fadeIn, bool destroyAtEnd) {
  if (_fade_crtn) stopSequence(_fade_crtn);
  _fade_crtn = {};
  const engine::SequenceHandle h = startSequence(fade(this, duration, fadeIn, destroyAtEnd));
  // The first step runs inside startSequence, so a fade of 0 s has already ended here. Its handle
  // is stored only while it still runs.
  if (world().sequences().running(h)) _fade_crtn = h;
}

// Runs from one end value to the other whatever the alpha was before. A fade-out of 0.5 s begun at
// time 10.0 has t = 0.4 at 10.2 and writes alpha 0.6.
engine::Sequence Abil_VFX_Swoosher::fade(Abil_VFX_Swoosher* self, float duration, bool fadeIn, bool destroyAtEnd) {
  const engine::Clock& clock = self->world().clock();
  double start = clock.time;
  if (duration <= 0.0f) {
    self->fadeSystems(fadeIn ? 1.0f : 0.0f);
    if (destroyAtEnd) self->world().destroy(&self->gameObject());
    co_return;
  }
  for (;;) {
    // Moving the start along by each paused frame's delta keeps the elapsed time from growing. If
    // the very first step is paused, the elapsed time turns negative and the clamp holds t at 0.
    if (Core::isPaused()) start += clock.deltaTime;
    const float t = std::clamp(static_cast<float>((clock.time - start) / duration), 0.0f, 1.0f);
    self->fadeSystems(fadeIn ? t : 1.0f - t);
    if (t >= 1.0f) {
      self->_fade_crtn = {};
      if (destroyAtEnd) self->world().destroy(&self->gameObject());
      co_return;
    }
    co_await engine::NextFrame{};
  }
}

void Abil_VFX_Swoosher::fadeSystems(float visibility_01) {
  _cached_visibility = visibility_01;
  // Entries whose particle system, renderer or material is missing are skipped, so one gone system
  // does not stop the others from fading.
  for (const auto& h : _child_ps) {
    engine::ParticleSystem* ps = h.get();
    if (!ps) continue;
    auto* r = ps->gameObject().getComponent<engine::Renderer>();
    engine::Material* m = r ? r->material() : nullptr;
    if (!m) continue;
    const engine::PropertyId colour = m->hasProperty(engine::properties::Color)       ? engine::properties::Color
                                      : m->hasProperty(engine::properties::TintColor) ? engine::properties::TintColor
                                                                                      : engine::properties::Color;
    // The colour is read back first so that only alpha changes and the authored red, green and
    // blue stay.
    glm::vec4 c = m->getColor(colour);
    c.a = visibility_01;
    m->setColor(colour, c);
  }
}

// SwooshVFX_helper ------------------------------------------------------------------------------------

engine::Transform* SwooshVFX_helper::getWeapon_SwooshTransf(const Character& c, CharacterBodypart bp) {
  // The result is null both when there is no gear holder and when the holder does not implement
  // I_WornWeapons; callers treat either as no weapon.
  auto* gear = dynamic_cast<I_WornWeapons*>(c.currGear_holder());
  return gear ? gear->weapon_swooshTransf(bp) : nullptr;
}

Abil_VFX_Swoosher* SwooshVFX_helper::try_Instantiate_SwooshTrail(Character& c,
                                                                 const engine::content::Template* swooshPrefab,
                                                                 CharacterBodypart bodyPart,
                                                                 bool attachToBodyPart_ifNoWeapon) {
  engine::Transform* parent = getWeapon_SwooshTransf(c, bodyPart);
  if (!parent && attachToBodyPart_ifNoWeapon) parent = c.interpret_pivot(bodyPart);
  // Having no anchor is an ordinary outcome here and returns quietly, before the overload below
  // would log a warning.
  if (!parent) return nullptr;
  return try_Instantiate_SwooshTrail(parent, swooshPrefab);
}

Abil_VFX_Swoosher* SwooshVFX_helper::try_Instantiate_SwooshTrail(engine::Transform* swooshTransform,
                                                                 const engine::content::Template* swooshPrefab) {
  if (!swooshPrefab || !swooshTransform) {
    engine::log::warning("SwooshVFX_helper: no trail template or no transform; no trail spawned");
    return nullptr;
  }
  engine::GameObject* go = swooshPrefab->instantiate(swooshTransform->gameObject().world());
  auto* trail = go ? go->getComponent<Abil_VFX_Swoosher>() : nullptr;
  if (!trail) {
    engine::log::error("SwooshVFX_helper: the template \"" + std::string(swooshPrefab->name()) +
                       "\" has no Abil_VFX_Swoosher on its root; nothing spawned");
    // The copy already exists in the world at this point, so it is destroyed rather than left
    // behind with nobody holding it.
    if (go) go->world().destroy(go);
    return nullptr;
  }
  trail->Init(swooshTransform);
  return trail;
}

}  // namespace hw
