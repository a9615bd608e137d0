/*
 * Writes the rectangle's size from the current screen size in a callback that runs from creation
 * to destruction, so a resized window or rotated screen is picked up at the next update.
 */
#include "game/presentation/ui/UI_MatchScreen_dimension.h"

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/foundation/Core.h"

namespace hw {

void UI_MatchScreen_dimension::onCreated() {
  // An assigned rectangle, which may belong to another object, takes precedence over the object's
  // own.
  if (!_myTransf)
    _myTransf = engine::Handle<engine::ui::RectTransform>(gameObject().getComponent<engine::ui::RectTransform>());
  Core::registerForUpdate(Callback0(this, &UI_MatchScreen_dimension::UpdateMe));
}
void UI_MatchScreen_dimension::onDestroyed() {
  Core::unregisterForUpdate(Callback0(this, &UI_MatchScreen_dimension::UpdateMe));
}

void UI_MatchScreen_dimension::UpdateMe() {
  engine::ui::RectTransform* rt = _myTransf.get();
  if (!rt) return;
  // The parent's size plays no part: a screen 1920 wide and a share of 0.5 give 960. Each axis has
  // its own switch, and one that is off is left untouched.
  if (matchWidth) rt->setSizeWithCurrentAnchors(engine::ui::Axis2::Horizontal, world().screenWidth * pcntWidth);
  if (matchHeight) rt->setSizeWithCurrentAnchors(engine::ui::Axis2::Vertical, world().screenHeight * pcntHeight);
}

void UI_MatchScreen_dimension::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_myTransf", _myTransf);
  engine::field(v, "matchHeight", matchHeight);
  engine::field(v, "matchWidth", matchWidth);
  engine::field(v, "pcntWidth", pcntWidth);
  engine::field(v, "pcntHeight", pcntHeight);
}

}  // namespace hw
