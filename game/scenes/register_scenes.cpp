/*
 * Registers the inter-scene load screen, which registerSceneFlowTypes() later names as the base of
 * its panel.
 */
#include "game/scenes/register_scenes.h"

#include "engine/core/type_registry.h"
#include "game/foundation/register_foundation.h"
#include "game/scenes/LoadScreen_InterScenes.h"

namespace hw {

void registerScenesTypes() {
  registerFoundationTypes();  // the bases first
  engine::TypeRegistry::instance().add<LoadScreen_InterScenes>("LoadScreen_InterScenes");
}

}  // namespace hw
