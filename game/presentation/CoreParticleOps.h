// Ours: a project helper, not one of the game's given classes.
// The frame driver's particle operations, run as sequences hosted on Core::instance() so they
// outlive the ability or effect that started them. Core's static methods of the same names
// forward here. Each returns at once; an object counts as absent when it is none or destroyed,
// and every step checks before using it. Without a live Core nothing runs (logged).
#pragma once

#include "engine/core/game_object.h"
#include "game/foundation/FastFunc.h"

namespace hw {

class CoreParticleOps {
 public:
  /// Collects the particle systems of `go` and its active descendants now; after `delay` seconds
  /// of game time (when above 0) switches the emission of those still present on or off, and
  /// their looping off in both cases.
  static void ToggleEmission(engine::GameObject* go, bool isOn, float delay);

  /// Emission off after `disableEmission_delay`; then, unless the destroy delay is negative, waits
  /// that long and destroys the object if still present; finally runs `callback` (also when the
  /// object was absent from the start).
  static void DelayDisableParticleEmission_WithDestroy(engine::GameObject* go_safeIfNull, float disableEmission_delay,
                                                       float OnEmissionDisabled_destroyDelay_orNegativeToSurvive,
                                                       const Callback0& callback = {});

  /// Fades the colour alpha ("_Color", else "_TintColor") of each particle system's renderer, on
  /// that renderer's own material copy, toward `destinationAlpha` over `fadingDuration` (unscaled
  /// time when asked), after `waitBeforeStartFading`; runs the callback after the duration.
  static void FadeParticleSystem_WithCallback(engine::GameObject* go_safeIfNull, float destinationAlpha,
                                              float waitBeforeStartFading, float fadingDuration, bool useUnscaledTime,
                                              const Callback0& functionToCall_whenComplete = {});
};

}  // namespace hw
