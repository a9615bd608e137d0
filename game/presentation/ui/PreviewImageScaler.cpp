/*
 * Stretches an image over its parent each frame, then widens the shorter side until both are
 * equal.
 */
#include "game/presentation/ui/PreviewImageScaler.h"

#include "engine/core/game_object.h"
#include "game/foundation/Core.h"

namespace hw {

void PreviewImageScaler::onCreated() {
  imgComponent = engine::Handle<engine::ui::Image>(gameObject().getComponent<engine::ui::Image>());
  Core::registerForUpdate(Callback0(this, &PreviewImageScaler::Step));
}
void PreviewImageScaler::onDestroyed() { Core::unregisterForUpdate(Callback0(this, &PreviewImageScaler::Step)); }

void PreviewImageScaler::Step() {
  engine::ui::Image* img = imgComponent.get();
  engine::ui::RectTransform* rt = img ? img->rectTransform() : nullptr;
  if (!rt) return;
  // The reset must come before size() is read; otherwise the measurement would include the
  // previous frame's enlargement.
  rt->setAnchors({0, 0}, {1, 1});
  rt->setOffsetMin({0, 0});
  rt->setOffsetMax({0, 0});
  glm::vec2 s = rt->size();
  if (s.x <= s.y) {
    // For a parent of 300 by 500, d is 100; moving both edges out by 100 gives a width of 500.
    float d = (s.y - s.x) / 2;
    rt->setOffsetMin({-d, 0});
    rt->setOffsetMax({d, 0});
  } else {
    float d = (s.x - s.y) / 2;
    rt->setOffsetMin({0, -d});
    rt->setOffsetMax({0, d});
  }
}

}  // namespace hw
