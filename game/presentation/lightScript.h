// lightScript: a flash: its light starts at a set intensity and dies out, then its object is removed.
// The light loses Sqr x factor x 3600 per second of game time (at 60 frames per second that is
// Sqr x factor x 60 a frame), so the flash lasts as long at any frame rate.
#pragma once

#include "game/foundation/CoreStepComponent.h"

namespace hw {

class lightScript : public CoreStepComponent {
 public:
  bool Impact = false;
  float Sqr = 0;
  explicit lightScript(float startIntensity = 7, float factor = 0.0001f)
      : startIntensity_(startIntensity), factor_(factor) {}
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onStart() override;

 private:
  void step() override;
  float startIntensity_;
  float factor_;
};

}  // namespace hw
