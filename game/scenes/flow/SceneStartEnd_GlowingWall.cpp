/*
 * Fades the wall's material colour between two states with one sequence that blendTo() replaces on
 * each call. Awake_callback() has to run before a return to the original colours, because it
 * records them. The particle start colour changes at once, while the wall colour is rewritten each
 * frame until the blend ends.
 */
#include "game/scenes/flow/SceneStartEnd_GlowingWall.h"

#include <algorithm>

#include "engine/content/data_assets.h"
#include "engine/core/world.h"
#include "engine/render/material.h"

namespace hw {

void SceneStartEnd_GlowingWall::Awake_callback() {
  if (engine::ParticleSystem* p = _pSystem.get()) _particle_originalColor = p->main.startColor;
  _wall_originalColor = wallColor();
}

glm::vec4 SceneStartEnd_GlowingWall::wallColor() const {
  engine::Renderer* r = _wallRenderer.get();
  std::shared_ptr<engine::Material> m = r ? r->sharedMaterial() : nullptr;
  // Without a renderer or material the colour reads as white, which is then also what gets
  // recorded as the original.
  return m ? m->getColor(engine::properties::Color) : glm::vec4(1);
}

void SceneStartEnd_GlowingWall::setWallColor(glm::vec4 c) {
  engine::Renderer* r = _wallRenderer.get();
  if (!r) return;
  if (engine::Material* m = r->material()) m->setColor(engine::properties::Color, c);
}

void SceneStartEnd_GlowingWall::blendTo(glm::vec4 particle, glm::vec4 wall) {
  // Two blends running together would both write the material colour, so the old one is stopped
  // first.
  stopSequence(_blend);
  if (engine::ParticleSystem* p = _pSystem.get()) p->main.startColor = particle;
  _blend = startSequence(blend(wall));
}

engine::Sequence SceneStartEnd_GlowingWall::blend(glm::vec4 wall) {
  // Starting from the colour shown now avoids a jump when a blend is reversed halfway.
  const glm::vec4 from = wallColor();
  const double start = world().clock().time;
  while (true) {
    // After 0.1 s of the 0.4 s, f is 0.25; the clamp makes a late frame land on the target instead
    // of beyond it.
    const float f = std::clamp(static_cast<float>((world().clock().time - start) / kBlendSeconds), 0.0f, 1.0f);
    setWallColor(from + (wall - from) * f);
    if (f >= 1.0f) break;
    co_await engine::NextFrame{};
  }
}

void SceneStartEnd_GlowingWall::playSound() {
  engine::audio::AudioSource* src = _audioSrc.get();
  RandomAudioScriptableObj* set =
      _onEnterSound.empty() ? nullptr : engine::DataAssets::resolveAs<RandomAudioScriptableObj>(_onEnterSound);
  if (!src || !set) return;
  if (auto clip = set->GetRandomClip()) {
    src->setClip(clip);
    src->play();
  }
}

void SceneStartEnd_GlowingWall::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "_pSystem", _pSystem);
  engine::field(v, "_wallRenderer", _wallRenderer);
  engine::field(v, "_particle_secondColor", _particle_secondColor);
  engine::field(v, "_wall_secondColor", _wall_secondColor);
  engine::field(v, "_onEnterSound", _onEnterSound);
  engine::field(v, "_audioSrc", _audioSrc);
}

}  // namespace hw
