/*
 * Counts frames through a callback of its own, registered at the first update beside the base
 * class's one, and writes the rate to the text whenever a real-time period runs out.
 */
#include "game/foundation/averages/CurrentFPS.h"

#include <cmath>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/foundation/Core.h"

namespace hw {

void CurrentFPS::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "period", period);
  engine::field(v, "text", text);
}

void CurrentFPS::Awake_callback() {
  if (!text) text = gameObject().getComponent<engine::ui::Text>();
}

void CurrentFPS::Start_FirstUpdate() {
  // NaN makes period <= 0 false, so the finite test is needed to catch it.
  if (!std::isfinite(period) || period <= 0) {
    engine::log::error("CurrentFPS: a period of " + std::to_string(period) + " s cannot count frames; using 0.5 s");
    period = 0.5f;
  }
  nextPeriod = static_cast<float>(world().clock().realtimeSinceStartup) + period;
  Core::registerForUpdate(Callback0(this, &CurrentFPS::CountFrame));
}

void CurrentFPS::OnDestroy_callback() { Core::unregisterForUpdate(Callback0(this, &CurrentFPS::CountFrame)); }

void CurrentFPS::CountFrame() {
  ++FPSAcc;
  if (static_cast<float>(world().clock().realtimeSinceStartup) > nextPeriod) {
    // 30 frames with a period of 0.5 s give 60; any fraction is cut off.
    currentFPS = static_cast<int32_t>(static_cast<float>(FPSAcc) / period);
    FPSAcc = 0;
    // Steps from the planned end, not from now, so a late frame does not shift the schedule.
    nextPeriod += period;
    if (engine::ui::Text* t = text.get()) t->setText(std::to_string(currentFPS) + " FPS");
  }
}

}  // namespace hw
