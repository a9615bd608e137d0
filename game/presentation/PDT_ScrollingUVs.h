// PDT_ScrollingUVs: scrolls a texture offset of its renderer's shared material (every object sharing it scrolls).
#pragma once

#include <string>

#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace hw {

class PDT_ScrollingUVs : public engine::Component {
 public:
  glm::vec2 uvAnimationRate{1, 0};
  std::string textureName = "_Distort";
  glm::vec2 uvOffset{0};
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  uint32_t engineCalls() const override { return engine::kLateUpdateCall; }
  void onLateUpdate() override;
};

}  // namespace hw
