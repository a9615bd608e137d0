/*
 * Picks a size, from the screen unless a reference rectangle is set, takes a share of one
 * dimension and stores it as the element's minimum on one axis.
 */
#include "game/presentation/ui/KeepLayoutElem_PcntOther.h"

#include <cstdint>
#include <utility>

#include "engine/core/fields.h"
#include "engine/core/world.h"

namespace hw {

void KeepLayoutElem_PcntOther::OnUpdate() {
  engine::ui::LayoutElement* le = _elem.get();
  if (!le) return;
  float w = static_cast<float>(world().screenWidth), h = static_cast<float>(world().screenHeight);
  if (engine::ui::RectTransform* r = _reference_nullIfScreen.get()) {
    w = r->size().x;
    h = r->size().y;
  }
  // After the swap h holds the width, so a vertical element with a share of 0.5 on a 1000 x 600
  // reference gets 500 instead of 300.
  if (_reference_oppositeDimension) std::swap(w, h);
  if (_isVertical) {
    // The fraction is cut off, so 540.5 becomes 540 and changes below one unit often cause no
    // write.
    float t = static_cast<float>(static_cast<int32_t>(_pcntDimension * h));
    if (le->minHeight_ != t) le->setMinHeight(t);
  } else {
    float t = static_cast<float>(static_cast<int32_t>(_pcntDimension * w));
    if (le->minWidth_ != t) le->setMinWidth(t);
  }
}

void KeepLayoutElem_PcntOther::describeFields(engine::FieldVisitor& v) {
  UI_with_OptimizedUpdates::describeFields(v);
  engine::field(v, "_elem", _elem);
  engine::field(v, "_pcntDimension", _pcntDimension);
  engine::field(v, "_isVertical", _isVertical);
  engine::field(v, "_reference_oppositeDimension", _reference_oppositeDimension);
  engine::field(v, "_reference_nullIfScreen", _reference_nullIfScreen);
}

}  // namespace hw
