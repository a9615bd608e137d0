// gui3DaspectMorpher: blends the two blend shapes of a 3-D mesh shown in the UI between a wide and
// a tall layout by the aspect of a UI rectangle, once, before its first frame: shape 0 (the wide
// form) gets (1 - t) x 100, shape 1 (the tall form) t x 100, with t as TransformsLocalPosAspectMorpher
// computes it (0 at the wide aspect and above, 1 at the tall aspect and below). Missing pieces are
// taken from its own object; a mesh with fewer than two shapes is left as it is (logged).
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/renderer.h"
#include "engine/ui/rect_transform.h"

namespace hw {

class gui3DaspectMorpher : public engine::Component {
 public:
  engine::Handle<engine::ui::RectTransform> _rectTransform;
  engine::Handle<engine::SkinnedMeshRenderer> _skinnedMeshRenderer;
  float wide_aspect = 2;
  float tall_aspect = 1;

  void lerp_morphs_byAspect();
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  uint32_t engineCalls() const override { return engine::kStartCall; }
  void onStart() override { lerp_morphs_byAspect(); }
};

}  // namespace hw
