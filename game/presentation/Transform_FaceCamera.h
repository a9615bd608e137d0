// Transform_FaceCamera: keeps one size on screen (scale = distance x `_scale_on_screen`) and faces the main
// camera (or, with `flip`, directly away from it), in Core's per-frame step.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class Camera;
}

namespace hw {

class Transform_FaceCamera : public engine::Component {
 public:
  float _originalScale = 0;
  float _scale_on_screen = 1;
  bool applyScale = true;
  bool flip = false;
  engine::Handle<engine::Camera> _cachedMainCamera;

  void ResetScale_toOriginal() { _scale_on_screen = _originalScale; }
  void ScaleAndRotate_relCamera(engine::Camera* camera);
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onCreated() override;
  void onDestroyed() override;

 private:
  void step();
};

}  // namespace hw
