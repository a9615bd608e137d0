// BlobShadow: the soft shadow disc under a character fades as the character dissolves. Each frame
// it reads the dissolve amount its followed renderer draws with (its material's, or its property
// block's when a clip drives it) and, when that changed, sets its own tint's alpha to the authored
// alpha times (1 - amount) through its property block, so the shared shadow material stays as it
// is. Without a followed renderer (or once it is gone) the shadow keeps its last alpha. While no
// camera may see the shadow (engine::Renderer::mayBeSeen) the step does nothing; it catches up
// in the first frame the shadow may show again.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/object.h"
#include "game/foundation/CoreStepComponent.h"

namespace engine {
class Renderer;
}

namespace hw {

class BlobShadow : public CoreStepComponent {
 public:
  /// A renderer of the character's body whose dissolve the shadow follows.
  engine::Handle<engine::Renderer> _follow;
  void describeFields(engine::FieldVisitor& v) override;

  /// The dissolve amount last applied (0 shown, 1 gone).
  float appliedAmount() const { return _applied; }

 protected:
  void onStart() override;

 private:
  void step() override;

  engine::Handle<engine::Renderer> _own;
  glm::vec4 _tint{1};
  float _applied = 0;
};

}  // namespace hw
