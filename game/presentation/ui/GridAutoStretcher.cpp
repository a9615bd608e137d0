/*
 * Each step takes the lowest rect y among the direct children and writes its negation into the y
 * of its own offsetMin, leaving x unchanged.
 */
#include "game/presentation/ui/GridAutoStretcher.h"

#include <algorithm>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"
#include "game/foundation/Core.h"

namespace hw {

void GridAutoStretcher::onStart() { CoreStepComponent::onStart(); }

void GridAutoStretcher::Step() {
  auto* rt = gameObject().getComponent<engine::ui::RectTransform>();
  if (!rt) return;
  // Starting at 0 means positive values are ignored: child values of 15 and -80 give -80, so 80 is
  // written.
  float a = 0;
  for (engine::GameObject* c : gameObject().children())
    if (auto* crt = c->getComponent<engine::ui::RectTransform>()) a = std::min(a, crt->rect().y);
  rt->setOffsetMin({rt->offsetMin().x, -a});
}

void GridAutoStretcher::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_stretchHoriz", _stretchHoriz);
}

}  // namespace hw
