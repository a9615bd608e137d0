/*
 * Runs an endless coroutine that punches the object's scale, waits, and punches again. Each punch
 * records when it should end, and its complete and kill callbacks compare that moment with the
 * clock to tell a natural finish from an interruption. The coroutine, the callbacks and the public
 * calls share one sequence handle, which is cleared when an interruption stops the loop.
 */
#include "game/presentation/ui/PulsateUI.h"

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/tween/tween.h"

namespace hw {

void PulsateUI::onStart() {
  if (_pulseAtStart) beginPulsating();
}

bool PulsateUI::isPulsating() { return _pulsatingRoutine && world().sequences().running(_pulsatingRoutine); }

// Stops the old loop before starting another, so two loops never punch the same scale together.
// The first-pulse delay applies again on each restart.
void PulsateUI::beginPulsating() {
  if (_pulsatingRoutine) stopSequence(_pulsatingRoutine);
  _pulsatingRoutine = startSequence(pulsate(this));
}

engine::Sequence PulsateUI::pulsate(PulsateUI* self) {
  if (self->_delay_beforeFirstPulse > 0) co_await engine::WaitSeconds{self->_delay_beforeFirstPulse};
  for (;;) {
    // Must be set before the punch starts, since the callbacks read it. A punch begun at 10.0 for
    // 0.2 s expects 10.2: ending at 10.1 stops the loop, ending at 10.2 does not.
    self->_expectedEnd = self->world().clock().time + self->_pulseDuration;
    engine::Transform* t = &self->transform();
    float s = self->_pulseStrength;
    engine::tween::TweenRunner::ensure(self->world())
        .punch(
            &self->gameObject(), [t] { return t->localScale(); }, [t](glm::vec3 v) { t->setLocalScale(v); },
            glm::vec3(s), self->_pulseDuration, 10, 1)
        .onComplete([h = engine::Handle<PulsateUI>(self)] {
          if (PulsateUI* p = h.get()) p->OnPulseTweenKill_orTweenComplete();
        })
        .onKill([h = engine::Handle<PulsateUI>(self)] {
          if (PulsateUI* p = h.get()) p->OnPulseTweenKill_orTweenComplete();
        });
    // The wait is in seconds and counts from the start of a punch, so 1 with a 0.2 s punch leaves
    // about 0.8 s of rest. Keep it no shorter than the punch: an overlapping punch moves the
    // expected end later, and the earlier one's normal finish then reads as an interruption.
    co_await engine::WaitSeconds{self->_frequency};
  }
}

void PulsateUI::OnPulseTweenKill_orTweenComplete() {
  // A punch that ended before its planned end means someone cut it short: stop pulsing.
  if (_expectedEnd > world().clock().time + 1e-6 && _pulsatingRoutine) {
    stopSequence(_pulsatingRoutine);
    _pulsatingRoutine = {};
  }
}

void PulsateUI::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_frequency", _frequency);
  engine::field(v, "_pulseStrength", _pulseStrength);
  engine::field(v, "_pulseDuration", _pulseDuration);
  engine::field(v, "_pulseAtStart", _pulseAtStart);
  engine::field(v, "_delay_beforeFirstPulse", _delay_beforeFirstPulse);
}

}  // namespace hw
