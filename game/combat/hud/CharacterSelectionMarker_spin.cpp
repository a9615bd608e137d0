/*
 * Turns a detached ring toward the player camera and copies the followed object's position, both
 * in one callback registered in onStart. The followed object is held by handle, so once it is
 * gone, or if there was no parent at all, the ring keeps its place and only turns.
 */
#include "game/combat/hud/CharacterSelectionMarker_spin.h"

#include "engine/core/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/combat/hud/PlayerCameraLookup.h"
#include "game/foundation/Core.h"

namespace hw {

void CharacterSelectionMarker_spin::onStart() {
  Core::register_OnPlayerCameraRender(
      Callback0(this, &CharacterSelectionMarker_spin::Update_beforePlayerCameraRenders));
  _registered = true;
  if (engine::Transform* parent = transform().parent()) {
    // The parent has to be stored before the next line detaches the ring, after which it could no
    // longer be found.
    _toFollow = engine::Handle<engine::GameObject>(&parent->gameObject());
    gameObject().setParent(nullptr, true);
  }
}

void CharacterSelectionMarker_spin::onDestroyed() {
  if (_registered)
    Core::unregister_OnBeforeCameraRender(
        Callback0(this, &CharacterSelectionMarker_spin::Update_beforePlayerCameraRenders));
}

engine::Transform* CharacterSelectionMarker_spin::toFollow() const {
  engine::GameObject* g = _toFollow.get();
  return g ? &g->transform() : nullptr;
}

void CharacterSelectionMarker_spin::Update_beforePlayerCameraRenders() {
  Spin_relCamera(playerCamera_of(world()));
  if (engine::Transform* f = toFollow()) transform().setPosition(f->position());
}

void CharacterSelectionMarker_spin::Spin_relCamera(engine::Camera* cam) {
  if (!cam) return;
  glm::vec3 d = cam->transform().position() - transform().position();
  // Dropping the height keeps the ring level: a camera offset of (3, 10, 4) becomes (3, 0, 4) and
  // normalizes to (0.6, 0, 0.8).
  d.y = 0;
  if (glm::dot(d, d) <= 0) return;
  transform().setRotation(engine::lookRotation(glm::normalize(d), glm::vec3(0, 1, 0)));
}

}  // namespace hw
