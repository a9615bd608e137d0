/*
 * Raises the progress flag only on the component whose claim to the single instance succeeds.
 */
#include "game/progression/PlayerNetworkSession.h"

#include "game/foundation/Extensions.h"

namespace hw {

void PlayerNetworkSession::onCreated() {
  if (Extensions::TrySet_SingletonInstance(this, _instance)) authentic_inProgress = true;
}

}  // namespace hw
