/*
 * Wraps a holder's two callbacks in delegates once, at construction, and passes those same
 * delegates to every add and remove. The scene-begin event is reached through a static accessor,
 * while the load screen is kept in a handle so that a later call can still find the one to leave.
 * Nothing is subscribed until the two subscribe methods are called.
 */
#include "game/progression/SceneEventHooks.h"

#include "engine/core/log.h"
#include "game/scenes/LoadScreen_InterScenes.h"
#include "game/scenes/SceneBegin_Manager.h"

namespace hw {

SceneEventHooks::SceneEventHooks(std::string holderName, std::weak_ptr<int> alive,
                                 std::function<void(bool)> onSceneBegins, std::function<void()> onBeforeLoadNextScene)
    : _holderName(std::move(holderName)) {
  _onSceneBegins = engine::Delegate<void(bool)>::lambda(nullptr, [alive, f = std::move(onSceneBegins)](bool r) {
    if (!alive.expired()) f(r);
  });
  _onBeforeLoad = engine::Delegate<void()>::lambda(nullptr, [alive, f = std::move(onBeforeLoadNextScene)] {
    if (!alive.expired()) f();
  });
}

SceneEventHooks::~SceneEventHooks() {
  SceneBegin_Manager::onSceneWithPlayer_Start().remove(_onSceneBegins);
  leaveLoadScreen();
}

void SceneEventHooks::subscribeToSceneBegin() {
  auto& event = SceneBegin_Manager::onSceneWithPlayer_Start();
  event.remove(_onSceneBegins);
  event.add(_onSceneBegins);
}

void SceneEventHooks::subscribeToCurrentLoadScreen() {
  // Runs before the lookup, so a scene without a load screen still ends the earlier subscription
  // and leaves the handle empty.
  leaveLoadScreen();
  LoadScreen_InterScenes* screen = LoadScreen_InterScenes::get_screen_ofCurrentScene();
  if (!screen) {
    engine::log::warning(_holderName + ": the scene has no load screen; nothing tells the records before it ends");
    return;
  }
  screen->onBefore_loadNextScene.add(_onBeforeLoad);
  _subscribedScreen = screen;
}

void SceneEventHooks::leaveLoadScreen() {
  if (LoadScreen_InterScenes* old = _subscribedScreen.get()) old->onBefore_loadNextScene.remove(_onBeforeLoad);
  _subscribedScreen.reset();
}

}  // namespace hw
