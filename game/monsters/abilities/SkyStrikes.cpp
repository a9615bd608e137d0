/*
 * Drops arrows or a meteor on the aimed spot and turns their landing into damage. ArrowShower runs
 * its spawning sequence on Core; an arrow's HitsGround watches its height and calls back into
 * ArrowHitGround, which glues the ability to characters nearby. PlanetCrash runs its sequence on
 * itself and takes the disappearance of the meteor object as the impact. In both, GiveStatChanges
 * supplies the damage for glued characters: repeatedly for the shower, once per character for the
 * crash.
 */
#include "game/monsters/abilities/SkyStrikes.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/content/object_tree.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/combat/Character.h"
#include "game/foundation/Core.h"
#include "game/foundation/QuickLayerMask.h"

namespace hw {

namespace {
constexpr int32_t kVeryManyTicks = 999999;
}  // namespace

// HitsGround --------------------------------------------------------------------------------------------

void HitsGround::onCreated() { Core::registerForUpdate(Callback0(this, &HitsGround::UpdateMe)); }

// Must name the same object and method as the registration in onCreated, or the update would keep
// calling a destroyed component.
void HitsGround::onDestroyed() { Core::unregisterForUpdate(Callback0(this, &HitsGround::UpdateMe)); }

void HitsGround::UpdateMe() {
  if (called || transform().position().y > 0.0f) return;
  // Set before the callback, because the callback may destroy the arrow and must not be called
  // twice. The ground is taken as world height 0, whatever the scene has at that spot.
  called = true;
  if (OnGround) OnGround(transform(), dest);
}

// ArrowShower -------------------------------------------------------------------------------------------

void ArrowShower::describeFields(engine::FieldVisitor& v) {
  CharacterAbility::describeFields(v);
  engine::field(v, "_mainEff", _mainEff);
  engine::field(v, "_abiRadius", _abiRadius);
  engine::field(v, "_dmgRadius", _dmgRadius);
  engine::field(v, "arrowCount", arrowCount);
  engine::field(v, "arrowDelay", arrowDelay);
}

void ArrowShower::OnAbility_Ready() {
  const glm::vec3 destination = cdata()._aimedSpot;
  if (Core* core = Core::instance()) _arrows = core->startSequence(spawnEffects(engine::Handle<ArrowShower>(this), destination));
  engine::log::info("Ability Start end" + typeName());
  // No handle means that no sequence is running, for instance without a Core, and nothing else
  // would end the ability.
  if (!_arrows) KillAbility(0);
}

// self is a by-value parameter and so lives in the coroutine frame, which keeps the reference
// captured by live valid across waits. The delay also follows the last arrow: 10 arrows at 0.1 s
// leave the loop after about 1 s, and the kill comes at about 21 s.
engine::Sequence ArrowShower::spawnEffects(engine::Handle<ArrowShower> self, glm::vec3 destination) {
  // Each step first asks whether its ability is still there and active: a shower that ended (or a
  // restart, which ends it at once) stops dropping arrows.
  auto live = [&self]() -> ArrowShower* {
    ArrowShower* s = self.get();
    return s && s->isActive() ? s : nullptr;
  };
  for (int32_t i = 0;; ++i) {
    ArrowShower* s = live();
    if (!s) co_return;
    if (i >= s->arrowCount) break;
    engine::Random& rnd = engine::Random::shared();
    glm::vec3 dir(rnd.range(-1.0f, 1.0f), 0.0f, rnd.range(-1.0f, 1.0f));
    // A zero vector cannot be normalised, so that draw falls back to the aim itself. The distance
    // is drawn evenly along the radius, which makes arrows denser toward the centre.
    dir = glm::length(dir) > 0.0f ? glm::normalize(dir) : glm::vec3(0.0f);
    const glm::vec3 at = destination + dir * rnd.range(0.0f, s->_abiRadius);
    if (engine::GameObject* arrow = mfx::spawn(s->world(), s->_mainEff, at, glm::quat(1, 0, 0, 0), nullptr, "ArrowShower")) {
      engine::GameObject* first = arrow->child(0);
      HitsGround* hits = first ? first->getComponent<HitsGround>() : nullptr;
      if (hits) {
        hits->dest = destination;
        // Captures the handle, not a pointer, since an arrow may come down after the shower has
        // ended; the callback then does nothing.
        hits->OnGround = [self](engine::Transform& t, glm::vec3 d) {
          if (ArrowShower* a = self.get(); a && a->isActive()) a->ArrowHitGround(t, d);
        };
      } else {
        engine::log::warning("ArrowShower: the arrow template's first child has no HitsGround");
      }
    }
    co_await engine::WaitSeconds{s->arrowDelay};
  }
  co_await engine::WaitSeconds{20.0f};
  if (ArrowShower* s = live()) s->KillAbility(0, false);
}

void ArrowShower::ArrowHitGround(engine::Transform& arrow, glm::vec3 /*destination*/) {
  // The damage sphere sits where the arrow came down.
  ++_landed;
  const uint32_t mask = QuickLayerMask::bit("Villager") | QuickLayerMask::bit("Player");
  CheckCharsBySphere(_found, world(), arrow.position(), _dmgRadius, mask, false);
  // Landing areas can overlap. The check keeps a character caught by several arrows glued once, so
  // the drain does not multiply.
  for (Character* c : _found)
    if (!c->gluedAbilities().isGlued(*this)) c->GlueAbility(*this, 0.0f, kVeryManyTicks);
  // HitsGround sits on the first child of the spawned arrow, so the parent is destroyed to remove
  // the whole object.
  engine::GameObject* root = arrow.gameObject().parent() ? arrow.gameObject().parent() : &arrow.gameObject();
  world().destroy(root);
}

std::optional<HealthChange_AbilOutput> ArrowShower::GiveStatChanges(const std::vector<CharacterAbility*>& /*others*/) {
  return HealthChange_AbilOutput(percent_dmg, true);
}

// The arrow sequence is hosted on Core and ends by itself at its next step, when live finds the
// ability gone or inactive.
void ArrowShower::OnSceneRestart() {
  stopAllSequences();
  KillAbility(0, true);
}

// PlanetCrash -------------------------------------------------------------------------------------------

void PlanetCrash::describeFields(engine::FieldVisitor& v) {
  CharacterAbility::describeFields(v);
  engine::field(v, "effect", effect);
  engine::field(v, "percent_dmg", percent_dmg);
  engine::field(v, "stunRange", stunRange);
  engine::field(v, "dmgRange", dmgRange);
}

void PlanetCrash::OnAbility_Ready() {
  applyDamage.clear();
  aimedSpot = explosionPos = cdata()._aimedSpot;
  if (engine::GameObject* fx = mfx::spawn(world(), effect, aimedSpot, glm::quat(1, 0, 0, 0), nullptr, "PlanetCrash")) {
    instanceEffect = fx->child(0);
    if (!instanceEffect.get()) engine::log::warning("PlanetCrash: the crash effect has no meteor (no first child)");
  }
  startSequence(CheckExplosion(this));
}

// Polls until the meteor's handle goes null, which is the signal for impact. If the effect or its
// first child was missing, the handle is null from the start and the damage is dealt without a
// fall.
engine::Sequence PlanetCrash::CheckExplosion(PlanetCrash* self) {
  while (engine::GameObject* m = self->instanceEffect.get()) {
    self->explosionPos = m->transform().position();
    co_await engine::NextFrame{};
  }
  self->MeteorCollided();
  co_await engine::WaitSeconds{2.0f};
  self->KillAbility(0, false);
}

// dmgRange narrows the result of the stunRange query. With 10 and 5, a character 7 m from the aim
// is found but left alone, and one at exactly 5 m is also spared.
void PlanetCrash::MeteorCollided() {
  CheckCharsBySphere(_found, world(), aimedSpot, stunRange, QuickLayerMask::get().monsterProjectileAbil, false);
  for (Character* c : _found)
    if (glm::distance(c->transform().position(), aimedSpot) < dmgRange) {
      c->GlueAbility(*this, 0.0f, kVeryManyTicks);
      applyDamage.insert(c);
    }
}

std::optional<HealthChange_AbilOutput> PlanetCrash::GiveStatChanges(const std::vector<CharacterAbility*>& /*others*/) {
  Character* c = cdata().currTargChar.get();
  // Erasing doubles as the test: the first request removes the character and returns the damage,
  // later ones find nothing and return no change.
  if (!c || !applyDamage.erase(c)) return std::nullopt;
  return HealthChange_AbilOutput(percent_dmg, true);
}

void PlanetCrash::OnSceneRestart() {
  stopAllSequences();
  KillAbility(0, true);
}

}  // namespace hw
