// ExplanationPopupPanel: one explanation popup of the monster information panel. Fades its
// transparency group in unscaled time; a finished fade to 0 deactivates it (a fade of duration 0
// sets the value at once and leaves it active).
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "engine/ui/canvas.h"

namespace hw {

class ExplanationPopupPanel : public engine::Component {
 public:
  engine::Handle<engine::ui::CanvasGroup> _fadableGrp;
  bool _startAsHidden = true;

  void FadeIn_ifNeeded(float duration);
  void FadeOut_ifNeeded(float duration);
  float alpha() const;

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onCreated() override;

 private:
  void fadeTo(float target, float duration);
  static engine::Sequence fade(engine::Handle<ExplanationPopupPanel> self, float target, float duration);
  engine::SequenceHandle _fade_crtn;
};

}  // namespace hw
