// CanvasGroupAlphaToggler: fades its canvas group, and a list of extra world sprites, in and out.
// Each fade first completes the fades still running on the same target. A sprite counts as on
// when its colour's alpha is above 0 before the first frame.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/canvas.h"
#include "engine/render/sprite_renderer.h"

namespace hw {

class CanvasGroupAlphaToggler : public engine::Component {
 public:
  float _fadeSpeed = 0.2f;
  std::vector<engine::Handle<engine::SpriteRenderer>> _extraSpriteRenderersToFade;
  bool _isOn = true;
  bool _initialState = false;
  std::vector<bool> _initialStates_Sprites;
  std::vector<bool> _isOn_extraSprites;
  engine::Handle<engine::ui::CanvasGroup> _canv_grp;

  void Toggle();
  void FadeExtraSprites();
  void Return_toInitialState();
  void ReturnExtraSprites_toInitialStates();
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  uint32_t engineCalls() const override { return engine::kStartCall; }
  void onStart() override;

 private:
  void fadeGroup(float to);
  void fadeSprite(engine::SpriteRenderer* s, float to);
};

}  // namespace hw
