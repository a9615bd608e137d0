// Core: the single frame driver. Game components do not take the engine's per-frame calls; they
// register no-argument callbacks here, which run in five class-wide groups at fixed points:
//   per frame:   abilEnhancement_updates, then usualUpdates        (Core's engine update)
//   late phase:  lateUpdates, then every group applies its pending changes (CoreLate)
//   will-render: onWillRender, at most once per frame, before the player camera renders
//   restart:     onSceneRestart, only inside Restart_CurrentScenes()
// A registration made during frame N first runs in frame N+1 (will-render: before frame N's
// render); a removal takes effect at once. The groups, the pause flag and the pause listeners
// outlive any one Core and live in a CoreClassWide that the composition root owns (the static API
// below forwards to it); the frame counter belongs to the instance.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/delegate.h"
#include "engine/core/object.h"
#include "game/foundation/CallbacksGrp.h"
#include "game/foundation/CoreClassWide.h"
#include "game/foundation/FunctionPointers.h"

namespace engine {
class GameObject;
}

namespace hw {

class Core : public engine::Component {
 public:
  // Single instance --------------------------------------------------------------------------
  /// The live Core, or null.
  static Core* instance();
  int64_t frameIx() const { return _frameIx; }

  // Registration (class-wide) ----------------------------------------------------------------
  static void registerUpdate_abilEnahncements(const Callback0& func);
  static void unregisterUpdate_abilEnhancements(const Callback0& func);
  static void registerForUpdate(const Callback0& func);
  static void unregisterForUpdate(const Callback0& func);
  static void register_forLateUpdate(const Callback0& func);
  static void unregister_LateUpdate(const Callback0& func);
  static void register_OnPlayerCameraRender(const Callback0& func);
  static void unregister_OnBeforeCameraRender(const Callback0& func);
  static void register_OnSceneRestart(const Callback0& func);
  static void unregister_OnSceneRestart(const Callback0& func);

  static CallbacksGrp& abilEnhancement_updates();
  static CallbacksGrp& usualUpdates();
  static CallbacksGrp& lateUpdates();
  static CallbacksGrp& onWillRender();
  static CallbacksGrp& onSceneRestart();

  // Pause ------------------------------------------------------------------------------------
  static bool isPaused();
  /// Time scale 0.0001 when pausing (1 when resuming), sets the flag, tells the listeners. With no
  /// live Core the time scale of the class-wide state's time world is set.
  static void PauseGame(bool isGamePaused);
  static void register_OnPaused(const engine::Delegate<void(bool)>& onPaused);
  static void unregister_OnPaused(const engine::Delegate<void(bool)>& onPaused);

  /// Runs the scene-restart group now.
  static void Restart_CurrentScenes();

  // Start-up services, called in this order when a Core becomes the instance. The game's
  // composition root installs them (the services live in later subsystems).
  enum class StartupStep { Settings = 0, AbilityCatalogue = 1, SceneProgress = 2, SceneDifficulty = 3 };
  static void setStartupInit(StartupStep step, void (*init)());

  // Particle operations: sequences hosted on the instance that let effects die out. The particle
  // systems live in the presentation kit, which installs the implementations at start-up.
  static void DelayDisableParticleEmission_WithDestroy(engine::GameObject* go_safeIfNull, float disableEmission_delay,
                                                       float OnEmissionDisabled_destroyDelay_orNegativeToSurvive,
                                                       const Callback0& callback = {});
  static void ToggleEmission(engine::GameObject* go, bool isOn, float delay);
  static void FadeParticleSystem_WithCallback(engine::GameObject* go_safeIfNull, float destinationAlpha,
                                              float waitBeforeStartFading, float fadingDuration, bool useUnscaledTime,
                                              const Callback0& functionToCall_whenComplete = {});
  using ParticleOps = CoreClassWide::ParticleOps;
  static void setParticleOps(const ParticleOps& ops);

  // Phases (reached only through CoreLate and NotifyCore_PlayerCameraWillRender) -------------
  void On_CoreLate_LateUpdate();
  void INTERNAL_onPlayerCameraWillRender();

  bool willSelfDestruct() const { return _willSelfDestruct_now; }

 protected:
  uint32_t engineCalls() const override { return engine::kUpdateCall; }
  engine::CallOrder engineCallOrder() const override { return engine::CallOrder::FrameDriver; }
  void onCreated() override;
  void onUpdate() override;
  void onDestroyed() override;

 private:
  friend class CoreLate;
  void Manual_AwakeInits();

  bool _willSelfDestruct_now = false;
  int64_t _frameIx = 0;
};

/// Companion of Core on the same object: relays the engine's late phase to Core.
class CoreLate : public engine::Component {
 public:
  static CoreLate* instance();

 protected:
  uint32_t engineCalls() const override { return engine::kLateUpdateCall; }
  engine::CallOrder engineCallOrder() const override { return engine::CallOrder::FrameDriver; }
  void onCreated() override;
  void onLateUpdate() override;

 private:
  friend class Core;
  void (Core::*Core_LateUpdate_Meth)() = nullptr;
  bool _duplicate = false;
};

/// On the player's camera: relays its pre-render call to Core at most once per frame.
class NotifyCore_PlayerCameraWillRender : public engine::Component {
 public:
  static NotifyCore_PlayerCameraWillRender* instance();
  int64_t recentFrame() const { return _recentFrame; }

 protected:
  void onCreated() override;
  void onPreRender(engine::Camera& camera) override;

 private:
  friend class Core;
  int64_t _recentFrame = -1;
  bool _duplicate = false;
};

}  // namespace hw
