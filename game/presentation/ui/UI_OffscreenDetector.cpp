/*
 * Tests each frame whether a rectangle overlaps its viewport and passes control to one of two
 * steps that a derived class supplies. With a camera the overlap test is left to a helper working
 * on world rectangles; without one, screen rectangles are compared here.
 */
#include "game/presentation/ui/UI_OffscreenDetector.h"

#include "engine/core/fields.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "game/foundation/Core.h"
#include "game/foundation/geometry/IntersectionsHelper.h"

namespace hw {

// The registered thunk calls the virtual OnUpdate, so a derived class that overrides it is reached
// without registering again.
void UI_OffscreenDetector::onCreated() { Core::registerForUpdate(Callback0(this, &UI_OffscreenDetector::UpdateThunk)); }
void UI_OffscreenDetector::onDestroyed() {
  Core::unregisterForUpdate(Callback0(this, &UI_OffscreenDetector::UpdateThunk));
}

namespace {
WorldRect worldRectOf(const engine::ui::RectTransform& rt) {
  // Two diagonally opposite corners are enough to describe the rectangle.
  auto c = rt.worldCorners();
  return {c[0], c[2]};
}
}  // namespace

bool UI_OffscreenDetector::isOnScreen() const {
  engine::ui::RectTransform* own = _ownRectTransform.get();
  // A missing rectangle counts as off screen, so the off-screen step runs.
  if (!own) return false;
  engine::ui::RectTransform* vp = _viewport_or_null_if_Screen.get();
  if (engine::Camera* cam = _cam.get()) {
    WorldRect e = worldRectOf(*own);
    WorldRect v = vp ? worldRectOf(*vp) : WorldRect{};
    return IntersectionsHelper::is_rectTransformsOverlap(*cam, e, vp ? &v : nullptr);
  }
  engine::ui::Rect e = engine::ui::screenRectOf(*own, nullptr);
  engine::ui::Rect v =
      vp ? engine::ui::screenRectOf(*vp, nullptr)
         : engine::ui::Rect{0, 0, static_cast<float>(world().screenWidth), static_cast<float>(world().screenHeight)};
  // Shrinking by one on each side keeps mere contact from counting: a screen 1920 wide becomes 1
  // to 1919, so an element starting at x = 1920 is off screen. The comparisons below include
  // equality, so touching the shrunken edge counts as on.
  v = {v.x + 1, v.y + 1, v.width - 2, v.height - 2};
  return e.x <= v.x + v.width && e.x + e.width >= v.x && e.y <= v.y + v.height && e.y + e.height >= v.y;
}

void UI_OffscreenDetector::OnUpdate() {
  if (isOnScreen())
    OnUpdate_InScreen();
  else
    OnUpdate_OffScreen();
}

void UI_OffscreenDetector::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_ownRectTransform", _ownRectTransform);
  engine::field(v, "_viewport_or_null_if_Screen", _viewport_or_null_if_Screen);
  engine::field(v, "_cam", _cam);
}

}  // namespace hw
