/*
 * Registers five component types with the engine's type registry, pairing each with its base type
 * and a name string.
 */
#include "game/screens/register_screens.h"

#include "engine/core/type_registry.h"
#include "game/screens/CharInfoPanel_ExplanationsManager.h"
#include "game/screens/CharInfoPanel_StatButton.h"
#include "game/screens/Char_InfoPanel.h"
#include "game/screens/ExplanationPopupPanel.h"
#include "game/screens/InfoPanel.h"

namespace hw {

void registerScreensTypes() {
  auto& r = engine::TypeRegistry::instance();
  r.add<InfoPanel, engine::Component>("InfoPanel");
  // Names InfoPanel as its base, so it must stay after the line that registers InfoPanel.
  r.add<Char_InfoPanel, InfoPanel>("Char_InfoPanel");
  r.add<ExplanationPopupPanel, engine::Component>("ExplanationPopupPanel");
  r.add<CharInfoPanel_StatButton, engine::Component>("CharInfoPanel_StatButton");
  r.add<CharInfoPanel_ExplanationsManager, engine::Component>("CharInfoPanel_ExplanationsManager");
}

}  // namespace hw
