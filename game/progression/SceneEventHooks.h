// Ours: the two scene subscriptions of a player record's holder: the class-wide scene-begin event
// (subscribed once) and the current scene's load screen (an earlier screen is left first). Both are
// removed when the hooks are destroyed, so a replaced holder stops reacting. A call that arrives
// after the holder's end (during the same event pass) is dropped through the holder's alive token.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/delegate.h"
#include "engine/core/object.h"

namespace hw {

class LoadScreen_InterScenes;

class SceneEventHooks {
 public:
  SceneEventHooks(std::string holderName, std::weak_ptr<int> alive, std::function<void(bool)> onSceneBegins,
                  std::function<void()> onBeforeLoadNextScene);
  ~SceneEventHooks();
  SceneEventHooks(const SceneEventHooks&) = delete;
  SceneEventHooks& operator=(const SceneEventHooks&) = delete;

  /// Subscribes to the scene-begin event, once however often it is called.
  void subscribeToSceneBegin();
  /// Subscribes to the current scene's load screen, leaving an earlier one; logged when there is none.
  void subscribeToCurrentLoadScreen();

 private:
  void leaveLoadScreen();

  std::string _holderName;
  engine::Delegate<void(bool)> _onSceneBegins;
  engine::Delegate<void()> _onBeforeLoad;
  engine::Handle<LoadScreen_InterScenes> _subscribedScreen;
};

}  // namespace hw
