/*
 * Stretches a progress bar's fill through its anchors and strips line breaks and tabs from
 * messages. The stretch is computed from the anchors stored at creation, not from the current
 * ones, so repeated calls do not add up and progress may also fall.
 */
#include "game/progression/UploaderPanelHandler.h"

#include <algorithm>
#include <cmath>

#include "engine/core/fields.h"

namespace hw {

void UploaderPanelHandler::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_loadbar_fill", _loadbar_fill);
}

void UploaderPanelHandler::onCreated() {
  if (engine::ui::RectTransform* fill = _loadbar_fill.get()) {
    const glm::vec2 mn = fill->anchorMin();
    const glm::vec2 mx = fill->anchorMax();
    _loadbarFill_startAnchorMinMax = {mn.x, mn.y, mx.x, mx.y};
  }
}

void UploaderPanelHandler::adjustLoadbar(float progress) {
  // Clamping would let NaN through, and an infinite value also falls back to the start look here.
  if (!std::isfinite(progress)) progress = 0;
  progress = std::clamp(progress, 0.0f, 1.0f);
  engine::ui::RectTransform* fill = _loadbar_fill.get();
  if (!fill) return;
  const glm::vec4& s = _loadbarFill_startAnchorMinMax;
  // Start x anchors of 0.2 and 0.4 at progress 0.5 become 0.1 and 0.7.
  const glm::vec2 mn{(1 - progress) * s.x, (1 - progress) * s.y};
  const glm::vec2 mx{s.z + progress * (1 - s.z), s.w + progress * (1 - s.w)};
  fill->setAnchors(mn, mx);
}

void UploaderPanelHandler::e_backslashes(std::string& message) {
  message.erase(std::remove_if(message.begin(), message.end(),
                               [](char c) { return c == '\n' || c == '\t' || c == '\r'; }),
                message.end());
}

}  // namespace hw
