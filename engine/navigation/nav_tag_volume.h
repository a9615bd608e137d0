// NavTagVolume: an authored volume that paints a tag onto the graph when it is built. The shape
// is a box around the object's position (turned by the object's yaw), `size` in world metres.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/navigation/nav_types.h"

namespace engine::navigation {

class NavTagVolume final : public Component {
 public:
  glm::vec3 size{1};
  int tag = 0;  ///< 0 to 30

  void describeFields(FieldVisitor& v) override;
  /// The region in world space (also usable for retagging at run time).
  NavRegion region() const;
};

}  // namespace engine::navigation
