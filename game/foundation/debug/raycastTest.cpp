/*
 * Logs a pointer-down and hands the event back as unused, whatever mark came in.
 */
#include "game/foundation/debug/raycastTest.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace hw {

void raycastTest::OnPointerDown(bool& eventUsed) {
  engine::log::info("on pointer down on " + std::string(gameObject().name()));
  eventUsed = false;
}

}  // namespace hw
