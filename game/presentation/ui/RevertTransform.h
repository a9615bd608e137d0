// RevertTransform: a snapshot of an object's placement (parent, local pose and, for UI
// rectangles, anchors, pivot and size) and optionally a canvas group's alpha, restored on demand.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace hw {

class RevertTransform : public engine::Component {
 public:
  engine::Handle<engine::GameObject> _parent;
  glm::vec2 _anchorMin{0};
  glm::vec2 _anchorMax{0};
  glm::vec3 _sizeDelta{0};
  glm::vec2 _pivot{0};
  glm::vec3 _localPos{0};
  glm::vec3 _localScale{1};
  glm::quat _localRot{1, 0, 0, 0};
  engine::Handle<engine::ui::RectTransform> _this_asRectTransf;
  engine::Handle<engine::ui::CanvasGroup> _revertAlpha_ifNotNull;
  float _canvGrp_alpha = 1;

  void Record();
  /// Restores what the last Record stored (callers record before they revert).
  void Revert();
  void describeFields(engine::FieldVisitor& v) override;
};

}  // namespace hw
