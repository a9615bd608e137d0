/*
 * Exposes the columns and row templates to the field visitor, and pairs the registration of a
 * per-frame step with its removal, tracked by one flag.
 */
#include "game/progression/PlayerGamplayInfoDisplayer.h"

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "game/foundation/CoreStepComponent.h"

namespace hw {

void PlayerGamplayInfoDisplayer::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_leftColumn", _leftColumn);
  engine::field(v, "_rightColumn", _rightColumn);
  engine::field(v, "_leftRow_template", _leftRow_template);
  engine::field(v, "_rightRow_template", _rightRow_template);
}

void PlayerGamplayInfoDisplayer::onStart() {
  registerCoreStep(this, &PlayerGamplayInfoDisplayer::OnUpdate);
  _registered = true;
}

void PlayerGamplayInfoDisplayer::onDestroyed() {
  // An object destroyed before onStart ran has no step to remove.
  if (_registered) unregisterCoreStep(this, &PlayerGamplayInfoDisplayer::OnUpdate);
  _registered = false;
}

}  // namespace hw
