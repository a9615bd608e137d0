/*
 * Fades a popup's canvas group with a per-frame sequence on the unscaled clock, so slowed or
 * stopped game time does not hold it up. Both fade requests go through fadeTo, which stops a
 * running fade first; the new one starts from the alpha reached so far.
 */
#include "game/screens/ExplanationPopupPanel.h"

#include <algorithm>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace hw {

void ExplanationPopupPanel::onCreated() {
  if (engine::ui::CanvasGroup* g = _fadableGrp.get()) g->alpha = _startAsHidden ? 0.0f : 1.0f;
}

float ExplanationPopupPanel::alpha() const {
  engine::ui::CanvasGroup* g = _fadableGrp.get();
  return g ? g->alpha : 0.0f;
}

void ExplanationPopupPanel::FadeIn_ifNeeded(float duration) {
  gameObject().setActive(true);
  if (alpha() == 1.0f) return;
  fadeTo(1, duration);
}

void ExplanationPopupPanel::FadeOut_ifNeeded(float duration) {
  // Without a canvas group alpha() is 0, so this returns before activating anything.
  if (alpha() == 0.0f) return;
  gameObject().setActive(true);
  fadeTo(0, duration);
}

void ExplanationPopupPanel::fadeTo(float target, float duration) {
  if (_fade_crtn) stopSequence(_fade_crtn);
  _fade_crtn = {};
  if (duration <= 0) {
    if (engine::ui::CanvasGroup* g = _fadableGrp.get()) g->alpha = target;
    return;
  }
  _fade_crtn = startSequence(fade(engine::Handle<ExplanationPopupPanel>(this), target, duration));
}

engine::Sequence ExplanationPopupPanel::fade(engine::Handle<ExplanationPopupPanel> self, float target, float duration) {
  ExplanationPopupPanel* p = self.get();
  if (!p || !p->_fadableGrp.get()) co_return;
  const double start = p->world().clock().unscaledTime;
  const float from = p->_fadableGrp.get()->alpha;
  for (;;) {
    // Looked up again after every wait, because the popup or its group may be destroyed between
    // frames.
    p = self.get();
    engine::ui::CanvasGroup* g = p ? p->_fadableGrp.get() : nullptr;
    if (!g) co_return;
    const float t = std::clamp(static_cast<float>((p->world().clock().unscaledTime - start) / duration), 0.0f, 1.0f);
    // Fading from 0.4 to 1 over 0.15 s, 0.075 s gives t = 0.5 and alpha 0.7.
    g->alpha = from + (target - from) * t;
    if (t >= 1) break;
    co_await engine::NextFrame{};
  }
  p->_fade_crtn = {};
  if (target == 0) p->gameObject().setActive(false);
}

void ExplanationPopupPanel::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_fadableGrp", _fadableGrp);
  engine::field(v, "_startAsHidden", _startAsHidden);
}

}  // namespace hw
