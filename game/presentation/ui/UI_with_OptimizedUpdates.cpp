/*
 * Drives a layout step from the shared per-frame update list. Creation and the parent's call both
 * lead to Init, which a flag lets through once. Init registers one of two callbacks, and
 * destruction removes both, so it need not know which was used.
 */
#include "game/presentation/ui/UI_with_OptimizedUpdates.h"

#include "engine/core/fields.h"
#include "game/foundation/Core.h"

namespace hw {

void UI_with_OptimizedUpdates::onCreated() { Init(); }
void UI_with_OptimizedUpdates::InitByParent_DuringStart() { Init(); }

bool UI_with_OptimizedUpdates::CanInvoke_Init() {
  if (_init_invoked) return false;
  _init_invoked = true;
  return true;
}

void UI_with_OptimizedUpdates::Init() {
  if (!CanInvoke_Init()) return;
  if (_stopUpdates_afterNumFrames <= 0) {
    Core::registerForUpdate(every());
    return;
  }
  BudgetedStep();
  Core::registerForUpdate(budgeted());
}

// With a budget of 4, Init makes call 1 and the next three frames calls 2 to 4. The frame after
// that finds 4 < 4 false and only unregisters.
void UI_with_OptimizedUpdates::BudgetedStep() {
  if (optimizedUpdatesRan < _stopUpdates_afterNumFrames) {
    ++optimizedUpdatesRan;
    OnUpdate();
    return;
  }
  Core::unregisterForUpdate(budgeted());
}

void UI_with_OptimizedUpdates::onDestroyed() { OnDestroyByParent(); }

void UI_with_OptimizedUpdates::OnDestroyByParent() {
  if (_destroyCalled) return;
  _destroyCalled = true;
  OnDestroyCallback();
}

void UI_with_OptimizedUpdates::OnDestroyCallback() {
  if (!_init_invoked) return;
  Core::unregisterForUpdate(budgeted());
  Core::unregisterForUpdate(every());
}

void UI_with_OptimizedUpdates::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_stopUpdates_afterNumFrames", _stopUpdates_afterNumFrames);
}

}  // namespace hw
