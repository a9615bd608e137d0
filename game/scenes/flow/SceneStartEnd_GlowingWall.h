// SceneStartEnd_GlowingWall: the glowing wall of a start or end zone. It blends its material colour
// (and sets its particles' start colour) to its lit colours or back to the colours it was created
// with, over 0.4 s of game time, and plays a random entry sound.
#pragma once

#include <glm/vec4.hpp>

#include "engine/audio/audio_source.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "game/foundation/Monobehoover.h"
#include "game/presentation/anim/RandomAudioScriptableObj.h"

namespace hw {

class SceneStartEnd_GlowingWall : public Monobehoover {
 public:
  static constexpr float kBlendSeconds = 0.4f;

  engine::Handle<engine::ParticleSystem> _pSystem;
  engine::Handle<engine::Renderer> _wallRenderer;
  glm::vec4 _particle_secondColor{1, 1, 1, 1};
  glm::vec4 _wall_secondColor{1, 1, 1, 1};
  engine::AssetRef<RandomAudioScriptableObj> _onEnterSound;
  engine::Handle<engine::audio::AudioSource> _audioSrc;

  void LerpTo_SecondColor() { blendTo(_particle_secondColor, _wall_secondColor); }
  void LerpTo_OriginalColor() { blendTo(_particle_originalColor, _wall_originalColor); }
  void playSound();

  /// The wall material's colour now.
  glm::vec4 wallColor() const;
  glm::vec4 wallOriginalColor() const { return _wall_originalColor; }

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void Awake_callback() override;

 private:
  void blendTo(glm::vec4 particle, glm::vec4 wall);
  engine::Sequence blend(glm::vec4 wall);
  void setWallColor(glm::vec4 c);

  glm::vec4 _particle_originalColor{1, 1, 1, 1};
  glm::vec4 _wall_originalColor{1, 1, 1, 1};
  engine::SequenceHandle _blend;
};

}  // namespace hw
