// PulsateUI: punches its object's scale periodically (game time). A punch that ends before its
// planned end (killed, or completed early) stops the pulsing; beginPulsating restarts it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/sequence.h"

namespace hw {

class PulsateUI : public engine::Component {
 public:
  float _frequency = 1;
  float _pulseStrength = 0.2f;
  float _pulseDuration = 0.2f;
  bool _pulseAtStart = true;
  float _delay_beforeFirstPulse = 0;
  engine::SequenceHandle _pulsatingRoutine;

  void beginPulsating();
  bool isPulsating();
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  uint32_t engineCalls() const override { return engine::kStartCall; }
  void onStart() override;

 private:
  engine::Sequence pulsate(PulsateUI* self);
  void OnPulseTweenKill_orTweenComplete();
  double _expectedEnd = 0;
};

}  // namespace hw
