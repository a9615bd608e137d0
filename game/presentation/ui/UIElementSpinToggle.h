// UIElementSpinToggle: turns and shifts a UI element out of its rest pose and back on alternate
// Toggle calls. A toggle while tweens still run stops them and starts from where the element is.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"

namespace hw {

enum class Axis { x = 0, y = 1, z = 2 };

class UIElementSpinToggle : public engine::Component {
 public:
  Axis _axis = Axis::y;
  float _degrees = 20;
  glm::vec3 _movement_percent_relRect{0, 0, 0.3f};
  float _rotateDuration = 0.2f;
  float _moveDuration = 0.2f;
  engine::Handle<engine::ui::RectTransform> _rectTransf;
  bool _isReturning = false;
  glm::vec3 _startLocalPos{0};
  glm::quat _startLocalRot{1, 0, 0, 0};

  void Toggle();
  void Return_toInitialState();
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  uint32_t engineCalls() const override { return engine::kStartCall; }
  void onStart() override;
};

}  // namespace hw
