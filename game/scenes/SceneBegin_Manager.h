// SceneBegin_Manager: begins every play scene, after its load and after each in-place restart: it
// settles a run left open (an open run counts as lost), raises the class-wide begin event for the
// records that wait for it (`onSceneWithPlayer_Start`, with whether the scene was restarted in
// place), and then shows the begin panel, or, when the first-run tutorial waits to start, hands the
// scene over to the tutorial manager once it is set up (a scene without one plays without it, logged). The event lives for the whole run and survives scene
// loads; the player's records subscribe to it once per holder.
//
// The component is the scene's single instance; its methods live in the scene-flow library
// (game/scenes/flow), the event is all the records need.
#pragma once

#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "game/foundation/FunctionPointers.h"
#include "game/foundation/Monobehoover.h"

namespace hw {

class SceneBegin_Manager : public Monobehoover {
 public:
  static BoolArgFunctionPointer& onSceneWithPlayer_Start() { return _onSceneWithPlayer_Start; }
  static SceneBegin_Manager* instance() { return _instance.get(); }
  static void ResetInstance_forTests() { _instance = {}; }

  bool do_onSceneWithPlayer_Start = true;
  /// Frames a waiting tutorial is given for its manager to set itself up before the scene plays without it.
  static constexpr int kTutorialSetUpFrames = 10;

  void OnSceneRestart();
  /// Settles an open run: it counts as lost; otherwise the current scene becomes latest and stable.
  void Check_if_RecentSession();
  void LaunchCallbacks(bool sceneWasRestarted);
  /// Begins seen since creation (tests and the bot read it).
  int beginsLaunched() const { return _begins; }

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void Awake_callback() override;
  void OnDestroy_callback() override;

 private:
  engine::Sequence OnSceneBegins(bool sceneWasRestarted, float sceneBeganPanel_delay);

  static inline BoolArgFunctionPointer _onSceneWithPlayer_Start;
  static inline engine::Handle<SceneBegin_Manager> _instance;
  bool _claimed = false;
  int _begins = 0;
};

}  // namespace hw
