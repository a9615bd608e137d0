// SceneStarting_Zone: the trigger volume at the start of the road. The knight's first entry in a
// run lights the start wall, plays its sound, raises `onStarted` and (unless the zone only colours
// its wall, as in the tutorial) opens the run through the completion judge. An in-place restart
// dims the wall and makes the zone ready again. Entries by anything not on the "Player" layer, and
// later entries, do nothing.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/physics/trigger_listener.h"
#include "game/foundation/FunctionPointers.h"

namespace hw {

class SceneStartEnd_GlowingWall;

class SceneStarting_Zone : public engine::Component, public engine::physics::TriggerListener {
 public:
  engine::Handle<SceneStartEnd_GlowingWall> glowingWall;
  bool started = false;

  static ZeroArgFunctionPointer& onStarted() { return _onStarted; }
  static bool OnlyColor_mode() { return _onlyColorMode; }
  static void OnlyColor_mode(bool on) { _onlyColorMode = on; }
  static void ResetClassWide_forTests() {
    _onStarted = {};
    _onlyColorMode = false;
  }

  /// What an entry of a "Player" collider does (the trigger callback calls it).
  void OnPlayerEntered();
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onCreated() override;
  void onDestroyed() override;
  void onTriggerEnter(engine::physics::Collider& other) override;

 private:
  void OnSceneRestart();

  static inline ZeroArgFunctionPointer _onStarted;
  static inline bool _onlyColorMode = false;
  int _playerLayer = -1;
};

}  // namespace hw
