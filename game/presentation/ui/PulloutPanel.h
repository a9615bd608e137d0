// PulloutPanel: a small UI element the player pulls out with a finger. The pull fraction follows
// the finger's travel from its press along the positive pull axis; the carrier rectangle slides
// out in proportion. A full pull clears drag response and slides back (unscaled time).
// PulloutPanel_withHalt_andAction stays out for a set real time after a full pull, runs its
// action hook, and slides back early when the finger lifts before a full pull.
// The one-shot touch-end subscription is bound to the panel, so it is skipped once the panel is
// destroyed.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "engine/ui/events.h"
#include "engine/ui/rect_transform.h"
#include "game/foundation/PermissionsLock.h"
#include "game/foundation/touch/TouchInfo.h"

namespace hw {

class PulloutPanel : public engine::Component, public engine::ui::DragHandler, public engine::ui::PointerDownHandler {
 public:
  static constexpr int32_t emptyTouch = -9999;

  engine::Handle<engine::ui::RectTransform> _carrierTransf;
  bool _isHorizontal = true;
  float _pcntOtherDimension_DragOutFull = 2;
  float _pcntOtherDimension_DisplaceAtFull = 2;
  float _hide_pcntSpeed = 2;
  float _pullout_pcnt01 = 0;
  bool _pointerDown = false;
  int32_t myTouchId = emptyTouch;
  engine::SequenceHandle _hide_crtn;
  bool _respondToDrag = true;

  void onDrag(engine::ui::PointerEventData& e) override;
  virtual void Collapse_Panel();
  void StopRespondingToDrag() { _respondToDrag = false; }
  void ForgetTouch();
  void DisplaceTransf_byPcnt(engine::ui::RectTransform* transf, float dragout_pcnt01);
  void onPointerDown(engine::ui::PointerEventData& e) override;
  virtual void OnPointerUp_viaTouchHelper(const TouchInfoRef& touch);
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  virtual void WhileDragging(float dragout_pcnt01);
  virtual void OnWhileHiding(float dragout_pcnt01);
  void basePointerDown(engine::ui::PointerEventData& e);
  void baseRelease();
  float otherDimension() const;

 private:
  static engine::Sequence Hide_crtn(engine::Handle<PulloutPanel> self);
  void upThunk(const TouchInfoRef& t) { OnPointerUp_viaTouchHelper(t); }
};

class PulloutPanel_withHalt_andAction : public PulloutPanel {
 public:
  engine::SequenceHandle _halt_crtn;
  float _haltNumSec_beforeCollapse = 0;
  PermissionsMultiLock _onTouchDwn_Lock;

  bool isHalting();
  void onPointerDown(engine::ui::PointerEventData& e) override;
  void OnPointerUp_viaTouchHelper(const TouchInfoRef& touch) override;
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void WhileDragging(float dragout_pcnt01) override;
  /// The action hook for derived panels (runs when a halt begins).
  virtual void OnBeforeCollapse() {}

 private:
  static engine::Sequence Halt_thenCallback(engine::Handle<PulloutPanel_withHalt_andAction> self);
};

}  // namespace hw
