// GrayscaleUI_fader: greys an image through its private material's "_EffectAmount". Fades run
// on the frame driver's object in unscaled time, so they go on while the image is inactive and
// while the game is paused; at most one fade runs.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "engine/ui/graphic.h"

namespace hw {

class GrayscaleUI_fader : public engine::Component {
 public:
  engine::Handle<engine::ui::Image> _image;
  float _grayscale_atStart = 0;
  float _brightness_atStart = 1;
  float currGrayscale = 0;
  engine::SequenceHandle _fadeGrayScale_crtn;

  /// Duration <= 0 writes the target at once.
  void FadeGrayScale(float resultGrayscale, float duration);
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onCreated() override;
  void onDestroyed() override;

 private:
  static engine::Sequence fade(engine::Handle<GrayscaleUI_fader> self, float target, float duration);
  void write(float g);
  engine::Handle<engine::Component> _fadeHost;
};

}  // namespace hw
