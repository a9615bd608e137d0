/*
 * Derives the grid's cell size from its own rectangle when that rectangle changes, before the base
 * class handles the change, so the base works with the new cells.
 */
#include "game/presentation/ui/GridLayoutGroupContentResizer.h"

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace hw {

void GridLayoutGroupContentResizer::Init() {
  _rectTransf = engine::Handle<engine::ui::RectTransform>(gameObject().getComponent<engine::ui::RectTransform>());
}

void GridLayoutGroupContentResizer::Resize() {
  if (!_rectTransf) Init();
  engine::ui::RectTransform* rt = _rectTransf.get();
  if (!rt) return;
  float ratio;
  if (_orUseScreenAspect) {
    float h = static_cast<float>(world().screenHeight);
    // A screen height of 0 is divided as 1, which keeps the ratio finite.
    ratio = static_cast<float>(world().screenWidth) / (h == 0 ? 1.0f : h);
  } else {
    if (_aspectRatio == 0) _aspectRatio = 1;
    ratio = _aspectRatio;
  }
  glm::vec2 s = rt->size();
  float p = percent_ofOurSize;
  glm::vec2 cell;
  // For a 1000 x 600 rectangle, a share of 0.2 and a ratio of 2, width control gives 200 x 100, or
  // 200 x 600 when stretching; height control gives 240 x 120, or 1000 x 120.
  if (_orientation == Orientation::WidthControllsHeight)
    cell = _dontAspect_butStretchToUs ? glm::vec2(p * s.x, s.y) : glm::vec2(p * s.x, p * s.x / ratio);
  else
    cell = _dontAspect_butStretchToUs ? glm::vec2(s.x, p * s.y) : glm::vec2(p * s.y * ratio, p * s.y);
  if (cellSize != cell) setCellSize(cell);
}

void GridLayoutGroupContentResizer::onRectTransformDimensionsChange() {
  Resize();
  GridLayoutGroup::onRectTransformDimensionsChange();
}

void GridLayoutGroupContentResizer::describeFields(engine::FieldVisitor& v) {
  GridLayoutGroup::describeFields(v);
  engine::field(v, "_orientation", _orientation);
  engine::field(v, "_aspectRatio", _aspectRatio);
  engine::field(v, "_orUseScreenAspect", _orUseScreenAspect);
  engine::field(v, "_dontAspect_butStretchToUs", _dontAspect_butStretchToUs);
  engine::field(v, "percent_ofOurSize", percent_ofOurSize);
}

}  // namespace hw
