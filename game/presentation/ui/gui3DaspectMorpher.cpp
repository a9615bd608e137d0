/*
 * Turns the shape of a UI rectangle into two complementary blend weights on a skinned mesh. The
 * work is done in one pass that gives up early, leaving the weights alone, when a component, a
 * blend shape or a usable size is absent.
 */
#include "game/presentation/ui/gui3DaspectMorpher.h"

#include <cmath>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/presentation/ui/ResponsiveUI.h"

namespace hw {

void gui3DaspectMorpher::lerp_morphs_byAspect() {
  // An assigned handle is kept, so the rectangle measured may belong to another object.
  if (!_rectTransform)
    _rectTransform = engine::Handle<engine::ui::RectTransform>(gameObject().getComponent<engine::ui::RectTransform>());
  if (!_skinnedMeshRenderer)
    _skinnedMeshRenderer =
        engine::Handle<engine::SkinnedMeshRenderer>(gameObject().getComponent<engine::SkinnedMeshRenderer>());
  engine::ui::RectTransform* rt = _rectTransform.get();
  engine::SkinnedMeshRenderer* smr = _skinnedMeshRenderer.get();
  if (!rt || !smr) return;
  if (smr->blendShapeCount() < 2) {
    engine::log::warning("gui3DaspectMorpher on \"" + std::string(gameObject().name()) + "\": the mesh has " +
                         std::to_string(smr->blendShapeCount()) + " blend shapes, two are needed");
    return;
  }
  const glm::vec2 size = rt->size();
  // Written as a negation so that a NaN height is refused too, along with zero and negative ones.
  if (!(size.y > 0) || !std::isfinite(size.x)) return;  // no aspect to blend by
  const float aspect = size.x / size.y;
  const float t = TransformsLocalPosAspectMorpher::blendOf(aspect, wide_aspect, tall_aspect);
  // The weights add up to 100: t = 0.25 gives 75 and 25.
  smr->setBlendShapeWeight(0, (1 - t) * 100);
  smr->setBlendShapeWeight(1, t * 100);
}

void gui3DaspectMorpher::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_rectTransform", _rectTransform);
  engine::field(v, "_skinnedMeshRenderer", _skinnedMeshRenderer);
  engine::field(v, "wide_aspect", wide_aspect);
  engine::field(v, "tall_aspect", tall_aspect);
}

}  // namespace hw
