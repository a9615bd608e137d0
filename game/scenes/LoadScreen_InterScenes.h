// LoadScreen_InterScenes: a play scene's load screen, found by the scene it belongs to
// (`get_screen_ofCurrentScene`). Its event `onBefore_loadNextScene` is raised just before the next
// scene loads; the player's records subscribe to it to tell the equipped abilities and perks that
// they are unequipped. Screens join a class-wide list when created and leave it when destroyed.
// The screen a play scene carries is LoadScreen_InterScenes_Panel (game/scenes/flow), which
// overrides `Launch` with the fade, the hints, the load bar and the switch.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/foundation/FunctionPointers.h"

namespace hw {

class LoadScreen_InterScenes : public engine::Component {
 public:
  using Base = engine::Component;

  /// The load screen of the active scene of the live Core's world; null when there is none.
  static LoadScreen_InterScenes* get_screen_ofCurrentScene();

  /// Starts the switch to the named scene behind this screen (the load screen of a play scene
  /// does it; this plain form only logs that it has no screen to show and loads nothing). False
  /// when nothing was started.
  virtual bool Launch(const std::string& destinationScene);

  /// Raises `onBefore_loadNextScene`.
  void tell_beforeLoadNextScene() { onBefore_loadNextScene(); }

  ZeroArgFunctionPointer onBefore_loadNextScene;

 protected:
  void onCreated() override;
  void onDestroyed() override;
};

}  // namespace hw
