/*
 * Moves a scroll view a little on each update while it is on screen and returns it to its starting
 * position when it appears or disappears. The base update runs first, and the flag set by the two
 * visibility handlers then decides whether to scroll.
 */
#include "game/presentation/ui/ScrollRectAutoScroller.h"

#include <algorithm>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace hw {

void ScrollRectAutoScroller::onStart() {
  scrollRect = engine::Handle<engine::ui::ScrollRect>(gameObject().getComponent<engine::ui::ScrollRect>());
}

void ScrollRectAutoScroller::ClampScrollRectPosition() {
  engine::ui::ScrollRect* sr = scrollRect.get();
  if (!sr) return;
  // Keeps both axes slightly inside the 0 to 1 range, so the view never rests exactly on an end.
  glm::vec2 p = glm::clamp(sr->normalizedPosition(), glm::vec2(0.002f), glm::vec2(0.998f));
  sr->setNormalizedPosition(p);
}

// Acts only on the change from hidden to shown; later calls return early and leave the scroll
// progress alone.
void ScrollRectAutoScroller::OnUpdate_InScreen() {
  if (isShownOnScreen) return;
  isShownOnScreen = true;
  if (engine::ui::ScrollRect* sr = scrollRect.get()) sr->setNormalizedPosition({0, 1});
}

void ScrollRectAutoScroller::OnUpdate_OffScreen() {
  if (!isShownOnScreen) return;
  isShownOnScreen = false;
  if (engine::ui::ScrollRect* sr = scrollRect.get()) sr->setNormalizedPosition({0, 1});
}

void ScrollRectAutoScroller::OnUpdate() {
  UI_OffscreenDetector::OnUpdate();
  engine::ui::ScrollRect* sr = scrollRect.get();
  if (!isShownOnScreen || !sr) return;
  // Clamped before the step so that it starts from a position within limits, and again afterwards
  // because the step may cross them.
  ClampScrollRectPosition();
  glm::vec2 p = sr->normalizedPosition();
  // Unscaled time keeps the scrolling going when game time is slowed or paused. A speed of 0.1
  // over a 0.02 s frame moves the position by 0.002.
  float step = auto_scroll_speed * world().clock().unscaledDeltaTime;
  if (horiz_vert_scroll.bool_a) p.x -= step;
  if (horiz_vert_scroll.bool_b) p.y -= step;
  sr->setNormalizedPosition(p);
  ClampScrollRectPosition();
}

void ScrollRectAutoScroller::describeFields(engine::FieldVisitor& v) {
  UI_OffscreenDetector::describeFields(v);
  engine::field(v, "auto_scroll_speed", auto_scroll_speed);
  if (v.enterRecord("horiz_vert_scroll")) {
    engine::field(v, "bool_a", horiz_vert_scroll.bool_a);
    engine::field(v, "bool_b", horiz_vert_scroll.bool_b);
    v.leave();
  }
}

}  // namespace hw
