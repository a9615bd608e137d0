// CanvasGroupAlphaToggler: fades its canvas group, and a list of extra graphics, in and out.
// Each fade first completes the fades still running on the same target. The extra "sprites" are
// UI graphics (the game draws its 2-D pieces through the UI layer).
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace hw {

class CanvasGroupAlphaToggler : public engine::Component {
 public:
  float _fadeSpeed = 0.2f;
  std::vector<engine::Handle<engine::ui::Graphic>> _extraSpriteRenderersToFade;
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
  void fadeSprite(engine::ui::Graphic* g, float to);
};

}  // namespace hw
