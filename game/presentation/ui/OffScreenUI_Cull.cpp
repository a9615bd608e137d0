/*
 * Applies one on/off value to two lists of handles, chosen by whichever base-class hook runs, in
 * screen or off screen.
 */
#include "game/presentation/ui/OffScreenUI_Cull.h"

#include "engine/core/fields.h"
#include "engine/core/game_object.h"

namespace hw {

void OffScreenUI_Cull::toggleElements_ifNeeded(bool requiredValue) {
  // Handles that no longer resolve are skipped, and the comparison limits setActive to real
  // changes although this runs repeatedly.
  for (auto& h : _optionalGO_to_On_Off)
    if (engine::GameObject* g = h.get())
      if (g->activeSelf() != requiredValue) g->setActive(requiredValue);
  for (auto& h : _optionalComponents_to_On_Off)
    if (engine::Component* c = h.get())
      if (c->enabled() != requiredValue) c->setEnabled(requiredValue);
}

void OffScreenUI_Cull::describeFields(engine::FieldVisitor& v) {
  UI_OffscreenDetector::describeFields(v);
  engine::field(v, "_optionalComponents_to_On_Off", _optionalComponents_to_On_Off);
  engine::field(v, "_optionalGO_to_On_Off", _optionalGO_to_On_Off);
}

}  // namespace hw
