// Demonstration controllers for effect showcases, driven by keyboard and mouse: `Caster` (pick a
// spell effect with the number keys or its button, place it with a click) and
// `PDT_AnimationSets` (a key or a click on the object plays animator states and particles).
#pragma once

#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/content/object_tree.h"
#include "engine/core/fields.h"
#include "engine/render/particle_system.h"
#include "engine/ui/controls.h"
#include "engine/ui/text.h"
#include "game/foundation/Monobehoover.h"

namespace hw {

class Caster : public Monobehoover {
 public:
  struct EffectAnimator {
    engine::Handle<engine::GameObject> transform;
    engine::AssetRef<engine::content::Template> effect;
    float delay = 0;
    bool enable = false;
    void describeFields(engine::FieldVisitor& v);
  };

  std::vector<engine::AssetRef<engine::content::Template>> particleEffect;
  std::vector<engine::Handle<engine::ui::Button>> buttons;
  engine::Handle<engine::ui::Text> activeParticleText;
  std::vector<EffectAnimator> effectAnimators;
  int32_t activeParticleEffect = 0;
  engine::Handle<engine::GameObject> instanciatedEffect;

  /// Selects the template whose index is the button's index among its siblings.
  void ButtonSelector(engine::ui::Button* button);
  /// The label shown for the active effect.
  static std::string label(std::string_view effectName);

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void Start_FirstUpdate() override;
  void Update_callback() override;

 private:
  void select(int index);
  engine::Sequence placeAfter(engine::GameObject* at, std::string effect, float delay);
  engine::GameObject* place(std::string_view effect, glm::vec3 position);
};

class PDT_AnimationSets : public Monobehoover {
 public:
  std::string KeyboardKEY;
  std::vector<engine::Handle<engine::animation::Animator>> animatorList;
  std::vector<std::string> stateName;
  std::vector<engine::Handle<engine::ParticleSystem>> particleList;

  /// Starts each animator's named state from its beginning, then plays every listed particle system.
  void PlayAll();

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void Update_callback() override;
};

}  // namespace hw
