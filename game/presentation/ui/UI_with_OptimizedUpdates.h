// UI_with_OptimizedUpdates: base of the budgeted UI layout widgets. The layout step (OnUpdate)
// runs during initialisation and in the next N - 1 frames (N = _stopUpdates_afterNumFrames,
// default 4), then only through ManuallyUpdate. N <= 0: it runs in every frame after the
// initialisation instead. Disabling does not restart the budget.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "game/foundation/FastFunc.h"
#include "game/foundation/Monobehoover.h"

namespace hw {

class UI_with_OptimizedUpdates : public engine::Component, public I_inactiveChild_initializable {
 public:
  int32_t _stopUpdates_afterNumFrames = 4;
  bool _init_invoked = false;
  bool _destroyCalled = false;
  int32_t optimizedUpdatesRan = 0;

  int32_t stopUpdates_afterNumFrames() const { return _stopUpdates_afterNumFrames; }
  void InitByParent_DuringStart() override;
  void OnDestroyByParent() override;
  /// True (and marks initialisation as done) when it was not done yet.
  bool CanInvoke_Init();
  /// Runs the layout step now, outside the budget (not counted).
  void ManuallyUpdate() { OnUpdate(); }
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onCreated() override;
  void onDestroyed() override;
  virtual void OnDestroyCallback();
  virtual void OnUpdate() = 0;

 private:
  void Init();
  void BudgetedStep();
  void UpdateThunk() { OnUpdate(); }
  Callback0 budgeted() { return Callback0(this, &UI_with_OptimizedUpdates::BudgetedStep); }
  Callback0 every() { return Callback0(this, &UI_with_OptimizedUpdates::UpdateThunk); }
};

}  // namespace hw
