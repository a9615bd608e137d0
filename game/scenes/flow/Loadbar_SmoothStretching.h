// Loadbar_SmoothStretching: a load bar whose scale eases toward the reported progress. Each report
// (`Lerp`) sets a new target between `_start_scale` and `_final_scale` (progress clamped to 0..1, so
// the loader's ~1.056 fills the bar exactly) and restarts a short streak whose weight grows with
// real time: w = sin(t / `_lerpDuration` x pi/2), t clamped to the duration. While reports keep
// arriving every frame, t is one game-time step and the bar creeps; once they stop, the bar reaches
// its target within `_lerpDuration` of real time.
// The update runs in Core's per-frame group (registered when created, removed when destroyed).
#pragma once

#include <glm/vec3.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace hw {

class Loadbar_SmoothStretching : public engine::Component {
 public:
  /// The object whose scale shows the progress; empty: this component's own object.
  engine::Handle<engine::GameObject> _rTransf;
  float _lerpDuration = 0.4f;
  float _pcnt_01 = 0;
  float _streak_LerpRequestTime = 0;
  glm::vec3 _start_scale{0, 1, 1};
  glm::vec3 _final_scale{1, 1, 1};

  /// A new progress value (any float; non-finite values count as 0).
  void Lerp(float progress01);
  /// The per-frame step (Core's per-frame group calls it).
  void OnUpdate();

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onCreated() override;
  void onDestroyed() override;

 private:
  engine::Transform* bar();
  double _lastRealtime = -1;
};

}  // namespace hw
