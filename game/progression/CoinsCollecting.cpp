/*
 * Runs a pooled coin through flight, rest, pick-up and return, with one sequence per phase and two
 * flags that tell the trigger callback when it may pay. Fetching resets what the last use left
 * behind. The flight starts the spin and then opens the pick-up, and the pick-up starts the
 * closing sequence that hands the coin back.
 */
#include "game/progression/CoinsCollecting.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "game/foundation/QuickLayerMask.h"
#include "game/progression/Inventory.h"
#include "game/progression/LootSpawn_Manager.h"
#include "game/progression/PlayerGameplay_Info.h"
#include "game/progression/SceneGold_UI_Manager.h"

namespace hw {

void CoinsCollecting::resetMeshScale() {
  if (engine::MeshRenderer* mf = _mf.get()) mf->transform().setLocalScale(glm::vec3(1));
}

void CoinsCollecting::setTrail(bool emitting) {
  if (engine::ParticleSystem* ps = _ps.get()) ps->emission.enabled = emitting;
}

void CoinsCollecting::OnFetchedFromPool_Init(int32_t numGold, glm::vec3 appearFromPos, glm::vec3 landingPos) {
  gameObject().setActive(true);
  resetMeshScale();
  // The spin never ends by itself, and a leftover disappearance could send the coin back to the
  // pool in mid-flight, so old sequences stop before the new flight starts.
  stopAllSequences();
  _numGold = numGold;
  _isFlying = true;
  _isCollected = false;
  if (engine::animation::ClipPlayer* anim = _anim.get()) anim->stop();
  transform().setPosition(appearFromPos);
  startSequence(flyAndLand(appearFromPos, landingPos));
}

void CoinsCollecting::OnReturned_toGameObjPool() {
  stopAllSequences();
  resetMeshScale();
}

engine::Sequence CoinsCollecting::flyAndLand(glm::vec3 appear, glm::vec3 land) {
  const double start = world().clock().time;
  setTrail(true);
  // This point bends the curve but is not on it. Halfway through, the coin gets half of the lift,
  // 0.75 above the straight line.
  const glm::vec3 control = (appear + land) * 0.5f + glm::vec3(0, kArcHeight, 0);
  while (true) {
    // The clamp makes a late frame land exactly: 0.5 s into a 0.4 s flight gives 1.25, cut to 1,
    // which puts the coin on the landing point.
    const float t =
        std::clamp(static_cast<float>(world().clock().time - start) / kFlightDuration_sec, 0.0f, 1.0f);
    const glm::vec3 a = appear + (control - appear) * t;
    const glm::vec3 b = control + (land - control) * t;
    transform().setPosition(a + (b - a) * t);
    if (t >= 1.0f) {
      startSequence(KeepSpin());
      _isFlying = false;
      co_return;
    }
    co_await engine::NextFrame{};
  }
}

engine::Sequence CoinsCollecting::KeepSpin() {
  while (true) {
    if (engine::physics::RigidBody* rb = _rb.get()) {
      const glm::vec3 axis = rb->transform().forward();
      const float angle = glm::radians(world().clock().deltaTime * kSpin_degPerSec);
      // Multiplying on the left turns the coin about a world-space axis. That axis is its own
      // forward direction, so the spin leaves it unchanged. A frame of 0.02 s turns it by 1
      // degree.
      rb->setRotation(glm::angleAxis(angle, axis) * rb->rotation());
    }
    co_await engine::NextFrame{};
  }
}

void CoinsCollecting::onTriggerStay(engine::physics::Collider& other) {
  // This runs again in later physics steps while the collider stays inside, so the second flag is
  // what keeps the payment to one.
  if (_isFlying || _isCollected) return;
  // The layer number becomes a bit: layer 3 tests bit value 8 of the mask.
  if ((QuickLayerMask::get().player_villager & (1u << other.gameObject().layer())) == 0) return;
  const int32_t gold = _numGold;
  if (Inventory* inv = Inventory::getInventory_ofLocalPlayer()) inv->_playerGameplay_info().plusSceneGold_dontSaveYet(gold);
  // The screen coin starts at the coin's point on the player's screen (the world's main camera,
  // which is the knight's in play).
  engine::Camera* cam = world().mainCamera();
  // Only the display depends on the counter and camera; the gold was added before this.
  if (SceneGold_UI_Manager* counter = SceneGold_UI_Manager::instance(); counter && cam)
    counter->Show_lootedGoldCoins_UI(glm::vec2(cam->worldToViewportPoint(transform().position())), gold, 1);
  _isCollected = true;
  _numGold = 0;
  startSequence(Dissapear_afterCollected());
}

engine::Sequence CoinsCollecting::Dissapear_afterCollected() {
  setTrail(false);
  if (engine::animation::ClipPlayer* anim = _anim.get(); anim && !_collected_CLIP.empty())
    anim->play(_collected_CLIP.name);
  // The spin sequence keeps running during this wait.
  co_await engine::WaitSeconds{kDisappear_sec};
  if (LootSpawn_Manager* loot = LootSpawn_Manager::instance()) loot->ReturnGold_toPool(*this);
}

void CoinsCollecting::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_rb", _rb);
  engine::field(v, "_mf", _mf);
  engine::field(v, "_mr", _mr);
  engine::field(v, "_ps", _ps);
  engine::field(v, "_anim", _anim);
  engine::field(v, "_collected_CLIP", _collected_CLIP);
}

}  // namespace hw
