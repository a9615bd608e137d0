/*
 * Enters the tutorial manager and its two scene components in the shared type registry, each under
 * its class name and with its base class as second template argument.
 */
#include "game/scenes/tutorial/register_tutorial.h"

#include "engine/core/type_registry.h"
#include "game/scenes/BasicTutorialManager.h"
#include "game/scenes/tutorial/BasicTutorialManger_sceneObjs.h"

namespace hw {

void registerTutorialTypes() {
  auto& r = engine::TypeRegistry::instance();
  r.add<BasicTutorialManager, Monobehoover>("BasicTutorialManager");
  r.add<BasicTutorialManger_sceneObjs, engine::Component>("BasicTutorialManger_sceneObjs");
  r.add<SingleVillager_TutorialLocation, engine::Component>("SingleVillager_TutorialLocation");
}

}  // namespace hw
