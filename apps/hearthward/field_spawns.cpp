#include "apps/hearthward/field_spawns.h"

#include <cstdint>

#include "apps/hearthward/villager_sample.h"
#include "engine/core/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "game/foundation/Monobehoover.h"
#include "game/player/PlayerCharacter.h"

namespace hw::demo {

namespace {

using namespace engine;

// The knight sample's health bar holds the upper left: the villagers' slots go below it.
constexpr float kFieldSlotsLowered = 44.0f;
// Its own finger id: the knight sample's scripted fingers use 0 (the walk) and 1 (button taps).
constexpr int kVillagerFingerId = 2;

/// Presses the ground at kFieldVillagerPoint with a second finger for a while, keeping the finger
/// on that spot of the ground as the camera follows the knight.
class FieldVillagerFinger : public Monobehoover {
 protected:
  void Update_callback() override {
    const int64_t f = frame_++;
    if (f < kFieldVillagerFingerFrame || f > kFieldVillagerFingerFrame + kFieldVillagerFingerHold) return;
    PlayerCharacter* knight = PlayerCharacter::instance();
    Camera* cam = knight ? knight->playerCamera() : world().mainCamera();
    if (!cam) return;
    const glm::vec3 s = cam->worldToScreenPoint(kFieldVillagerPoint);
    Input& in = world().input();
    if (f == kFieldVillagerFingerFrame)
      in.fingerDown(kVillagerFingerId, {s.x, s.y});
    else if (f == kFieldVillagerFingerFrame + kFieldVillagerFingerHold)
      in.fingerUp(kVillagerFingerId, {s.x, s.y});
    else
      in.fingerMove(kVillagerFingerId, {s.x, s.y});
  }

 private:
  int64_t frame_ = 0;
};

}  // namespace

bool enableFieldSpawns(World& world, bool scriptedVillagerFinger) {
  auto& r = TypeRegistry::instance();
  if (!r.find<FieldVillagerFinger>()) r.add<FieldVillagerFinger, Monobehoover>("FieldVillagerFinger");
  GameObject* root = nullptr;
  if (Scene* scene = world.activeScene())
    for (GameObject* g : scene->rootObjects())
      if (g->name() == kFieldSpawnsRoot) root = g;
  if (!root) {
    log::error("field spawns: the scene has no \"Field Spawns\" root");
    return false;
  }
  root->setActive(true);
  addVillagerHud(world, kFieldSlotsLowered);
  if (scriptedVillagerFinger) world.createObject("Villager Finger")->addComponent<FieldVillagerFinger>();
  return true;
}

}  // namespace hw::demo
