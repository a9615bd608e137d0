// CoinsCollecting: one gold coin dropped into the world (LootSpawn_Manager keeps a pool of them and
// drops one with DropGold_atCoord). A fetched coin flies in 0.4 s of game time along an arc from
// where it appears to its landing point (the arc's middle raised 1.5 m), its trail emitting, then
// lies spinning at 50 degrees per second about its forward axis. While the knight or a villager
// stays in its trigger volume after the flight, it pays once: the gold goes to the scene's unsaved
// gold at once and one screen coin carries it from the coin's point on the screen to the gold
// counter; the coin then plays its pick-up clip and returns to the pool 0.4 s later.
// The renderer holds the coin's mesh and material (`_mf` and `_mr` may name the same renderer).
#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

#include "engine/animation/animation_clip.h"
#include "engine/animation/clip_player.h"
#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/trigger_listener.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"

namespace hw {

class CoinsCollecting : public engine::Component, public engine::physics::TriggerListener {
 public:
  static constexpr float kFlightDuration_sec = 0.4f;
  static constexpr float kArcHeight = 1.5f;
  static constexpr float kSpin_degPerSec = 50.0f;
  static constexpr float kDisappear_sec = 0.4f;

  engine::Handle<engine::physics::RigidBody> _rb;
  engine::Handle<engine::MeshRenderer> _mf;
  engine::Handle<engine::MeshRenderer> _mr;
  engine::Handle<engine::ParticleSystem> _ps;
  engine::Handle<engine::animation::ClipPlayer> _anim;
  engine::AssetRef<engine::animation::AnimationClip> _collected_CLIP;

  void OnFetchedFromPool_Init(int32_t numGold, glm::vec3 appearFromPos, glm::vec3 landingPos);
  void OnReturned_toGameObjPool();

  int32_t numGold() const { return _numGold; }
  bool isFlying() const { return _isFlying; }
  bool isCollected() const { return _isCollected; }

  // TriggerListener: the pick-up runs in every physics step another collider stays inside.
  void onTriggerStay(engine::physics::Collider& other) override;
  bool wantsTriggerStay() const override { return true; }

  void describeFields(engine::FieldVisitor& v) override;

 private:
  engine::Sequence flyAndLand(glm::vec3 appear, glm::vec3 land);
  engine::Sequence KeepSpin();
  engine::Sequence Dissapear_afterCollected();
  void resetMeshScale();
  void setTrail(bool emitting);

  int32_t _numGold = 0;
  bool _isFlying = true;
  bool _isCollected = false;
};

}  // namespace hw
