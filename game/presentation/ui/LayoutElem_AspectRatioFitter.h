// LayoutElem_AspectRatioFitter: drives one minimum dimension of a layout element from the other
// dimension of a rectangle and an aspect (budgeted), and animates it open (Expand, to the wanted
// dimension) or shut (Collapse, to 0). At most one of the two sequences runs. An aspect of 0
// counts as 1.
#pragma once

#include <cstdint>

#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "game/foundation/FastFunc.h"
#include "game/presentation/ui/UI_with_OptimizedUpdates.h"

namespace hw {

class LayoutElem_AspectRatioFitter : public UI_with_OptimizedUpdates {
 public:
  enum class Fitting { none = 0, widthControlsHeight = 1, heightControlsWidth = 2 };
  Fitting _alignment = Fitting::none;
  float _aspect = 1;
  bool _allowModifyLayoutElem = true;
  int32_t _wantedOtherDimension = 0;
  engine::Handle<engine::ui::LayoutElement> _layoutElem;
  engine::Handle<engine::ui::RectTransform> _myRectTransf;
  Callback0 _onExpandComplete;
  Callback0 _onCollapseComplete;
  engine::SequenceHandle _expand_crtn;
  engine::SequenceHandle _collapse_crtn;

  float aspect() const { return _aspect; }
  void Expand(bool forceAtLeastOneFrame, float lerpDuration, bool useUnscaledTime, Callback0 onComplete,
              bool ignorePreviousCallbacks);
  void Collapse(bool forceAtLeastOneFrame, float lerpDuration, bool useUnscaledTime, Callback0 onComplete,
                bool ignorePreviousCallbacks);
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void OnUpdate() override;
  virtual float ChildAdjustAspect_ifNeeded() { return _aspect; }

 private:
  void stopBoth(bool ignorePreviousCallbacks);
  float drivenMin() const;
  void setDrivenMin(float v);
  static engine::Sequence lerpTo(engine::Handle<LayoutElem_AspectRatioFitter> self, bool expand, bool forceFrame,
                                 float duration, bool unscaled);
};

}  // namespace hw
