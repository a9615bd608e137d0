/*
 * Computes the wanted second dimension from a rectangle and an aspect on each update, and animates
 * the element's minimum towards it or to 0. OnUpdate() stores the result in _wantedOtherDimension,
 * which lerpTo() reads as the target for opening. Expand() and Collapse() first call stopBoth(),
 * then set the new callback, then start lerpTo(), so the fields describe one run at a time. On
 * completion lerpTo() clears its own handle and callback before it calls back.
 */
#include "game/presentation/ui/LayoutElem_AspectRatioFitter.h"

#include <algorithm>

#include "engine/core/fields.h"
#include "engine/core/world.h"

namespace hw {

void LayoutElem_AspectRatioFitter::OnUpdate() {
  if (_destroyCalled) return;
  engine::ui::RectTransform* rt = _myRectTransf.get();
  if (!rt) return;
  float a = ChildAdjustAspect_ifNeeded();
  if (a == 0) a = 1;
  engine::ui::LayoutElement* le = _layoutElem.get();
  if (_alignment == Fitting::widthControlsHeight) {
    // With a width of 300 and an aspect of 1.5, the wanted height is 200; it is stored even when
    // the element may not be modified, as Expand() still needs it.
    _wantedOtherDimension = static_cast<int32_t>(rt->size().x / a);
    if (_allowModifyLayoutElem && le) le->setMinHeight(static_cast<float>(_wantedOtherDimension));
  } else {
    _wantedOtherDimension = static_cast<int32_t>(a * rt->size().y);
    if (_allowModifyLayoutElem && le) le->setMinWidth(static_cast<float>(_wantedOtherDimension));
  }
}

float LayoutElem_AspectRatioFitter::drivenMin() const {
  engine::ui::LayoutElement* le = _layoutElem.get();
  if (!le) return 0;
  if (_alignment == Fitting::widthControlsHeight) return le->minHeight_;
  if (_alignment == Fitting::heightControlsWidth) return le->minWidth_;
  return 0;
}

void LayoutElem_AspectRatioFitter::setDrivenMin(float v) {
  engine::ui::LayoutElement* le = _layoutElem.get();
  if (!le) return;
  if (_alignment == Fitting::widthControlsHeight) le->setMinHeight(v);
  if (_alignment == Fitting::heightControlsWidth) le->setMinWidth(v);
}

// An interrupted run still reports completion unless the caller asks to ignore it. The handle is
// cleared before the callback, so code called from there does not see the stopped run as active.
void LayoutElem_AspectRatioFitter::stopBoth(bool ignorePreviousCallbacks) {
  if (_expand_crtn) {
    stopSequence(_expand_crtn);
    _expand_crtn = {};
    if (!ignorePreviousCallbacks && _onExpandComplete) _onExpandComplete();
  }
  if (_collapse_crtn) {
    stopSequence(_collapse_crtn);
    _collapse_crtn = {};
    if (!ignorePreviousCallbacks && _onCollapseComplete) _onCollapseComplete();
  }
}

void LayoutElem_AspectRatioFitter::Expand(bool forceAtLeastOneFrame, float lerpDuration, bool useUnscaledTime,
                                          Callback0 onComplete, bool ignorePreviousCallbacks) {
  stopBoth(ignorePreviousCallbacks);
  _onCollapseComplete = {};
  _onExpandComplete = std::move(onComplete);
  engine::SequenceHandle h = startSequence(lerpTo(engine::Handle<LayoutElem_AspectRatioFitter>(this), true,
                                                  forceAtLeastOneFrame, lerpDuration, useUnscaledTime));
  // An instant run has already finished (and cleared the field) inside the start call.
  if (world().sequences().running(h)) _expand_crtn = h;
}

void LayoutElem_AspectRatioFitter::Collapse(bool forceAtLeastOneFrame, float lerpDuration, bool useUnscaledTime,
                                            Callback0 onComplete, bool ignorePreviousCallbacks) {
  stopBoth(ignorePreviousCallbacks);
  _onExpandComplete = {};
  _onCollapseComplete = std::move(onComplete);
  engine::SequenceHandle h = startSequence(lerpTo(engine::Handle<LayoutElem_AspectRatioFitter>(this), false,
                                                  forceAtLeastOneFrame, lerpDuration, useUnscaledTime));
  // A finished handle kept here would make the next stopBoth() treat this run as interrupted.
  if (world().sequences().running(h)) _collapse_crtn = h;
}

engine::Sequence LayoutElem_AspectRatioFitter::lerpTo(engine::Handle<LayoutElem_AspectRatioFitter> self, bool expand,
                                                      bool forceFrame, float duration, bool unscaled) {
  if (forceFrame) co_await engine::NextFrame{};
  LayoutElem_AspectRatioFitter* f = self.get();
  if (!f) co_return;
  // Read again each frame, so opening follows a wanted dimension that changes on the way;
  // capturing f by reference keeps it on the pointer resolved last.
  auto target = [&] { return expand ? static_cast<float>(f->_wantedOtherDimension) : 0.0f; };
  if (duration > 0) {
    auto now = [&] { return unscaled ? f->world().clock().unscaledTime : f->world().clock().time; };
    double start = now();
    float from = f->_alignment == Fitting::none ? 0.0f : static_cast<float>(static_cast<int32_t>(f->drivenMin()));
    for (;;) {
      float t = std::clamp(static_cast<float>((now() - start) / duration), 0.0f, 1.0f);
      // From 0 towards 120, half the duration gives 60; if the wanted value has become 200 by
      // then, it gives 100.
      f->setDrivenMin(from + (target() - from) * t);
      if (t >= 1) break;
      co_await engine::NextFrame{};
      if (!(f = self.get())) co_return;
    }
  } else {
    f->setDrivenMin(target());
  }
  // Copied out and cleared first, so a callback that starts another Expand() or Collapse() does
  // not have its new state wiped on return.
  Callback0 cb;
  if (expand) {
    f->_expand_crtn = {};
    cb = f->_onExpandComplete;
    f->_onExpandComplete = {};
  } else {
    f->_collapse_crtn = {};
    cb = f->_onCollapseComplete;
    f->_onCollapseComplete = {};
  }
  if (cb) cb();
}

void LayoutElem_AspectRatioFitter::describeFields(engine::FieldVisitor& v) {
  UI_with_OptimizedUpdates::describeFields(v);
  engine::field(v, "_alignment", _alignment);
  engine::field(v, "_aspect", _aspect);
  engine::field(v, "_allowModifyLayoutElem", _allowModifyLayoutElem);
  engine::field(v, "_layoutElem", _layoutElem);
  engine::field(v, "_myRectTransf", _myRectTransf);
}

}  // namespace hw
