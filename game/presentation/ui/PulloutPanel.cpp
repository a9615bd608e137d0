/*
 * Pulls a carrier rectangle along one axis under a drag and slides it back afterwards. onDrag
 * turns the touch's travel into _pullout_pcnt01, WhileDragging displaces the carrier, and a full
 * pull starts the collapse, whose sequence runs the same fraction down to 0. The halting variant
 * inserts a wait and an OnBeforeCollapse call before the collapse, and also collapses on release.
 */
#include "game/presentation/ui/PulloutPanel.h"

#include <algorithm>

#include "engine/core/fields.h"
#include "engine/core/world.h"
#include "game/foundation/touch/TouchHelper.h"

namespace hw {

// The carrier's size across the pull axis, which scales both the drag distance and the
// displacement.
float PulloutPanel::otherDimension() const {
  engine::ui::RectTransform* c = _carrierTransf.get();
  if (!c) return 0;
  return _isHorizontal ? c->size().y : c->size().x;
}

void PulloutPanel::DisplaceTransf_byPcnt(engine::ui::RectTransform* transf, float dragout_pcnt01) {
  engine::ui::RectTransform* c = _carrierTransf.get();
  (void)transf;  // callers pass the carrier; the carrier is what moves
  if (!c) return;
  // With a cross size of 200, a full displacement of 0.5 and a fraction of 0.4, the carrier sits
  // at 40. The other coordinate is kept.
  float d = _pcntOtherDimension_DisplaceAtFull * dragout_pcnt01 * otherDimension();
  glm::vec2 p = c->anchoredPosition();
  c->setAnchoredPosition(_isHorizontal ? glm::vec2(d, p.y) : glm::vec2(p.x, d));
}

void PulloutPanel::onPointerDown(engine::ui::PointerEventData& e) { basePointerDown(e); }

void PulloutPanel::basePointerDown(engine::ui::PointerEventData& e) {
  _pointerDown = true;
  myTouchId = e.pointerId;
  if (TouchHelper* th = TouchHelper::instance())
    th->OnTouchUp_ONCE(TouchInfoArg_FuncPtr(this, &PulloutPanel::upThunk), myTouchId);
  // A new press stops a running collapse, so the sequence and the drag do not both move the
  // carrier.
  if (_hide_crtn) {
    stopSequence(_hide_crtn);
    _hide_crtn = {};
  }
}

void PulloutPanel::onDrag(engine::ui::PointerEventData& /*e*/) {
  if (!_pointerDown || !_respondToDrag) return;
  TouchHelper* th = TouchHelper::instance();
  if (!th) return;
  TouchInfoRef t = th->getCurrent_TouchInfo_forTouch(myTouchId);
  if (!t) return;
  // Travel is measured from the touch's start, not summed from deltas, so the fraction follows the
  // finger back as well.
  glm::vec2 travel = t->mostRecent_pixelPos - t->start_pixelPos;
  float along = _isHorizontal ? travel.x : travel.y;
  float full = otherDimension() * _pcntOtherDimension_DragOutFull;
  // With a full distance of 300, a travel of 120 gives 0.4 and a negative travel gives 0. If the
  // full distance is 0, any forward travel counts as a full pull.
  float f = full > 0 ? std::clamp(along / full, 0.0f, 1.0f) : (along > 0 ? 1.0f : 0.0f);
  // Stored before WhileDragging, because a collapse started there begins from this value.
  _pullout_pcnt01 = f;
  WhileDragging(f);
}

void PulloutPanel::WhileDragging(float f) {
  DisplaceTransf_byPcnt(_carrierTransf.get(), f);
  if (f >= 1) {
    // Stops further drags from moving the carrier while it collapses under a finger that is still
    // down.
    _respondToDrag = false;
    Collapse_Panel();
  }
}

void PulloutPanel::OnWhileHiding(float f) { DisplaceTransf_byPcnt(_carrierTransf.get(), f); }

void PulloutPanel::Collapse_Panel() {
  if (_hide_crtn) stopSequence(_hide_crtn);
  _hide_crtn = {};
  engine::SequenceHandle h = startSequence(Hide_crtn(engine::Handle<PulloutPanel>(this)));
  // The handle is kept only if the sequence is still running; one that has already ended would
  // otherwise leave a stale handle after clearing the field itself.
  if (world().sequences().running(h)) _hide_crtn = h;
}

engine::Sequence PulloutPanel::Hide_crtn(engine::Handle<PulloutPanel> self) {
  PulloutPanel* p = self.get();
  if (!p) co_return;
  p->OnWhileHiding(p->_pullout_pcnt01);
  while (p->_pullout_pcnt01 > 0) {
    // At a speed of 2 per second and frames of 0.02 s, the fraction falls by 0.04 a frame, so a
    // full pull closes in 25 frames. Unscaled time keeps this independent of the time scale.
    p->_pullout_pcnt01 =
        std::clamp(p->_pullout_pcnt01 - p->_hide_pcntSpeed * p->world().clock().unscaledDeltaTime, 0.0f, 1.0f);
    p->OnWhileHiding(p->_pullout_pcnt01);
    co_await engine::NextFrame{};
    // The panel may be destroyed between frames, so the pointer is fetched again after each wait.
    if (!(p = self.get())) co_return;
  }
  p->_respondToDrag = true;
  p->_hide_crtn = {};
}

void PulloutPanel::ForgetTouch() {
  if (!_pointerDown) return;
  _pointerDown = false;
  myTouchId = emptyTouch;
}

void PulloutPanel::baseRelease() {
  ForgetTouch();
  _respondToDrag = true;
}

void PulloutPanel::OnPointerUp_viaTouchHelper(const TouchInfoRef& /*touch*/) { baseRelease(); }

void PulloutPanel::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_carrierTransf", _carrierTransf);
  engine::field(v, "_isHorizontal", _isHorizontal);
  engine::field(v, "_pcntOtherDimension_DragOutFull", _pcntOtherDimension_DragOutFull);
  engine::field(v, "_pcntOtherDimension_DisplaceAtFull", _pcntOtherDimension_DisplaceAtFull);
  engine::field(v, "_hide_pcntSpeed", _hide_pcntSpeed);
}

// The halting variant ---------------------------------------------------------------------------

bool PulloutPanel_withHalt_andAction::isHalting() { return _halt_crtn && world().sequences().running(_halt_crtn); }

void PulloutPanel_withHalt_andAction::onPointerDown(engine::ui::PointerEventData& e) {
  // A refused press leaves _pointerDown unset, so the drags that follow it are ignored too.
  if (_onTouchDwn_Lock.isLocked() || isHalting()) return;
  basePointerDown(e);
}

void PulloutPanel_withHalt_andAction::WhileDragging(float f) {
  DisplaceTransf_byPcnt(_carrierTransf.get(), f);
  if (f < 1) return;
  if (_halt_crtn) stopSequence(_halt_crtn);
  _halt_crtn = {};
  engine::SequenceHandle h = startSequence(Halt_thenCallback(engine::Handle<PulloutPanel_withHalt_andAction>(this)));
  if (world().sequences().running(h)) _halt_crtn = h;
}

engine::Sequence PulloutPanel_withHalt_andAction::Halt_thenCallback(
    engine::Handle<PulloutPanel_withHalt_andAction> self) {
  PulloutPanel_withHalt_andAction* p = self.get();
  if (!p) co_return;
  p->_respondToDrag = false;
  p->OnBeforeCollapse();
  // A halt of 0 or less skips the wait, and the collapse starts without one.
  if (p->_haltNumSec_beforeCollapse > 0) co_await engine::WaitRealtimeSeconds{p->_haltNumSec_beforeCollapse};
  if (!(p = self.get())) co_return;
  // Cleared before the collapse so that isHalting no longer reports true.
  p->_halt_crtn = {};
  p->Collapse_Panel();
}

void PulloutPanel_withHalt_andAction::OnPointerUp_viaTouchHelper(const TouchInfoRef& /*touch*/) {
  // During a halt the waiting sequence performs the collapse itself; starting one here would cut
  // the wait short.
  if (!isHalting()) Collapse_Panel();
  baseRelease();
}

void PulloutPanel_withHalt_andAction::describeFields(engine::FieldVisitor& v) {
  PulloutPanel::describeFields(v);
  engine::field(v, "_haltNumSec_beforeCollapse", _haltNumSec_beforeCollapse);
}

}  // namespace hw
