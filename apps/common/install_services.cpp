#include "apps/common/install_services.h"

#include "game/foundation/Core.h"
#include "game/scenes/SceneDifficulty.h"
#include "game/scenes/SwitchingScenes.h"

namespace hw {

void installStartupServices() {
  Core::setStartupInit(Core::StartupStep::SceneProgress, &SceneLoading::SwitchingScenes::InitByCore_duringAwake);
  Core::setStartupInit(Core::StartupStep::SceneDifficulty, &SceneDifficulty::InitByCore_duringAwake);
}

}  // namespace hw
