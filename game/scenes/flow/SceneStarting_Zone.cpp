/*
 * Turns the first player entry into a one-time start signal guarded by `started`, which
 * OnSceneRestart() clears. The order on entry is the event, then the wall, then the completion
 * judge.
 */
#include "game/scenes/flow/SceneStarting_Zone.h"

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/physics/collider.h"
#include "game/foundation/Core.h"
#include "game/scenes/flow/SceneCompletionManager.h"
#include "game/scenes/flow/SceneStartEnd_GlowingWall.h"

namespace hw {

void SceneStarting_Zone::onCreated() {
  _playerLayer = engine::Layers::project().nameToLayer("Player");
  Core::register_OnSceneRestart(Callback0(this, &SceneStarting_Zone::OnSceneRestart));
}

void SceneStarting_Zone::onDestroyed() {
  Core::unregister_OnSceneRestart(Callback0(this, &SceneStarting_Zone::OnSceneRestart));
}

void SceneStarting_Zone::onTriggerEnter(engine::physics::Collider& other) {
  // The layer index was looked up once in onCreated(), so this is a plain integer comparison.
  if (other.gameObject().layer() == _playerLayer) OnPlayerEntered();
}

void SceneStarting_Zone::OnPlayerEntered() {
  if (started) return;
  // Set before the event is raised, so an entry caused by a subscriber returns at the guard above.
  started = true;
  if (!_onStarted.empty()) _onStarted();
  if (SceneStartEnd_GlowingWall* wall = glowingWall.get()) {
    wall->LerpTo_SecondColor();
    wall->playSound();
  }
  // Colour-only mode still raises the event and lights the wall; it just leaves the judge
  // uninformed.
  if (_onlyColorMode) return;
  if (SceneCompletionManager* judge = SceneCompletionManager::instance()) judge->OnStartingZonePassed();
}

void SceneStarting_Zone::OnSceneRestart() {
  if (SceneStartEnd_GlowingWall* wall = glowingWall.get()) wall->LerpTo_OriginalColor();
  started = false;
}

void SceneStarting_Zone::describeFields(engine::FieldVisitor& v) {
  engine::Component::describeFields(v);
  engine::field(v, "glowingWall", glowingWall);
  engine::field(v, "started", started);
}

}  // namespace hw
