/*
 * Turns the object to match the main camera; a step without one leaves its rotation as it was.
 */
#include "game/presentation/BillBoard.h"

#include "engine/core/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/scene_renderer.h"

namespace hw {

void BillBoard::step() {
  if (engine::Camera* cam = engine::mainCamera(world())) transform().setRotation(cam->transform().rotation());
}

}  // namespace hw
