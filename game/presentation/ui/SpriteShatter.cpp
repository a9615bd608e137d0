/*
 * Plays a shatter animation and fades the material away beside it. The start call finds the
 * animator and the material, so it has to come before the shatter; either may be absent, and the
 * other part still runs.
 */
#include "game/presentation/ui/SpriteShatter.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/renderer.h"
#include "engine/tween/tween.h"

namespace hw {

void SpriteShatter::onStart() {
  _animator = engine::Handle<engine::animation::Animator>(gameObject().getComponent<engine::animation::Animator>());
  if (auto* r = gameObject().getComponentInChildren<engine::Renderer>()) _dissolveMat = r->sharedMaterial();
}

void SpriteShatter::Shatter() {
  if (engine::animation::Animator* a = _animator.get()) a->setTrigger(engine::animation::ParamKey("ShatterSlice"));
  // The tween's lambdas copy this shared pointer, so the material stays alive while they exist,
  // even if _dissolveMat is replaced.
  std::shared_ptr<engine::Material> m = _dissolveMat;
  if (!m) return;
  m->setFloat(engine::properties::DissolveAmount, 0);
  // Tweens of the material are kept under this component (the material is not a scene object).
  auto& tw = engine::tween::TweenRunner::ensure(world());
  tw.completeAll(this);
  tw.toFloat(
        this, [m] { return m->getFloat(engine::properties::DissolveAmount); },
        [m](float v) { m->setFloat(engine::properties::DissolveAmount, v); }, 1.0f, 0.35f)
      .setDelay(0.2f);
}

}  // namespace hw
