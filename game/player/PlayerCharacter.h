// PlayerCharacter: the knight, the one character the player steers. A Character at level 1 that
// adds the class-wide access point to the local knight (its locomotion, ability brain and gameplay
// camera are reached through it), the class-wide list of every knight, the knight's own death
// hand-over and scene restart, and an optional frame-rate label.
//
// Rules:
// - instance() is not claimed at creation: when the slot is empty (or its knight destroyed) the
//   live knights are searched, the first found binds itself (a local knight takes the slot, then
//   the label "fps debug text" is looked up once). With no knight the search repeats each call.
// - Zero health starts the death sequence (a frame wait on the knight): announce the death, tell
//   the locomotion, then each frame hand over to the death manager once the locomotion is ready.
//   One death hands over once; zero health again while it runs only logs.
// - A scene restart keeps the knight: the death mark is cleared and the stats restored.
// - TryDashTo_NearestEnemy is the autopilot dash; nothing in the game calls it.
#pragma once

#include <span>
#include <vector>

#include "engine/core/camera.h"
#include "engine/core/interface_handle.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "engine/ui/text.h"
#include "game/combat/Character.h"

namespace hw {

class Inventory;
class PlayerKnightLocomotion;

/// Takes over once the knight's death has played (the death manager of the scene).
class I_PlayerDeathManager {
 public:
  virtual ~I_PlayerDeathManager() = default;
  virtual void Launch() = 0;
};

class PlayerCharacter : public Character {
 public:
  PlayerCharacter();

  /// The local knight, found on first use (see the rules above); null when there is none.
  static PlayerCharacter* instance();
  /// Every knight created and not yet destroyed, in creation order (a new list).
  static std::vector<PlayerCharacter*> ST_allPlayers_copy();
  /// The same knights without a copy, for per-frame readers: checked handles in creation order
  /// (read each with get() and skip a null one). The view lasts until a knight is created or
  /// destroyed, so a reader must not keep it across frames or hold it while it spawns or kills.
  static std::span<const engine::Handle<PlayerCharacter>> ST_allPlayers() { return _ST_allPlayers; }
  /// Forgets the slot and the list (tests that run several worlds).
  static void ResetClassWide_forTests();

  PlayerKnightLocomotion* playerLocomotion() const;
  engine::Component* playerAbilBrain() const { return _playerAbilBrain.get(); }
  engine::Camera* playerCamera() const { return _playerCamera.get(); }
  engine::ui::Text* fpsCounter() const { return _fpsCounter.get(); }
  /// The local player's records (the same for every knight).
  Inventory* inventory() const;
  bool isDeathSequenceRunning() const;
  /// The autopilot dash: false while the locomotion dashes or its stop-moving or stop-rotating lock
  /// is held, and with no living monster within `searchRadius` of the knight; else a dash (walkable
  /// tags, ends 1.5 m short, 6 m/s, no callback) to the nearest one (the first found on a tie).
  bool TryDashTo_NearestEnemy(float searchRadius);

  void set_playerLocomotion(PlayerKnightLocomotion* locomotion);
  void set_playerAbilBrain(engine::Component* brain) { _playerAbilBrain = brain; }
  void set_playerCamera(engine::Camera* camera) { _playerCamera = camera; }
  void set_deathManager(engine::Component* manager) {
    _deathManager = engine::InterfaceHandle<I_PlayerDeathManager>(manager);
  }

  bool _isLocalPlayer = true;
  float _autopilot_searchRadius = 11;

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void OnDestroy_callback() override;
  void CharacterUpdate() override;
  void CharacterAwake() override;
  void CharacterStart() override;
  void OnZeroHealth() override;
  void OnHit(float, glm::vec3) override {}
  void OnHealed(float, glm::vec3) override {}
  void OnSceneRestart() override;

 private:
  void InitSingleton_afterFound();
  static engine::Sequence DeathSequence(engine::Handle<PlayerCharacter> self);

  static engine::Handle<PlayerCharacter> _instance;
  static std::vector<engine::Handle<PlayerCharacter>> _ST_allPlayers;

  engine::Handle<engine::ui::Text> _fpsCounter;
  engine::Handle<engine::Component> _playerLocomotion;
  engine::Handle<engine::Component> _playerAbilBrain;
  engine::Handle<engine::Camera> _playerCamera;
  engine::InterfaceHandle<I_PlayerDeathManager> _deathManager;
  engine::SequenceHandle _deathSequence;
  char _fpsText[32] = {};
};

}  // namespace hw
