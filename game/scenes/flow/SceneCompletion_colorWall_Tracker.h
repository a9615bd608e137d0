// SceneCompletion_colorWall_Tracker: lights the end wall while the scene can be completed (no
// engaged living monster left) and dims it again when it cannot; checked every frame.
#pragma once

#include "engine/core/object.h"
#include "game/foundation/CoreStepComponent.h"

namespace hw {

class SceneStartEnd_GlowingWall;

class SceneCompletion_colorWall_Tracker : public CoreStepComponent {
 public:
  engine::Handle<SceneStartEnd_GlowingWall> _wall;
  bool canEnter() const { return _canEnter; }
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void step() override;

 private:
  bool _canEnter = false;
};

}  // namespace hw
