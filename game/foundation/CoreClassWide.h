// CoreClassWide: the state that Core's static API works on (the five callback groups, the pause
// flag and listeners, the start-up steps, the particle operations and the single-instance slots of
// Core, CoreLate and the will-render relay). It outlives any one Core.
//
// Ownership: the composition root (or a test fixture) owns one and keeps it alive longer than the
// world whose components register with it. Constructing one makes it the current state of Core's
// static API; destroying it restores the one that was current before (so owners nest like scopes).
// When no owner made one, the static API falls back to a process default and says so once in the log.
#pragma once

#include "engine/core/delegate.h"
#include "engine/core/object.h"
#include "game/foundation/CallbacksGrp.h"
#include "game/foundation/FunctionPointers.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace hw {

class Core;
class CoreLate;
class NotifyCore_PlayerCameraWillRender;

class CoreClassWide {
 public:
  CoreClassWide();
  ~CoreClassWide();
  CoreClassWide(const CoreClassWide&) = delete;
  CoreClassWide& operator=(const CoreClassWide&) = delete;

  /// The state Core's static API uses now: the most recently constructed live owner's, or the
  /// process default.
  static CoreClassWide& current();

  /// The world whose clock PauseGame scales while no Core is live (the live Core's world otherwise).
  /// The owner keeps that world alive while it is set; null leaves the time scale alone.
  void setTimeWorld(engine::World* world) { timeWorld = world; }

  struct ParticleOps {
    void (*delayDisable)(engine::GameObject*, float, float, const Callback0&) = nullptr;
    void (*toggle)(engine::GameObject*, bool, float) = nullptr;
    void (*fade)(engine::GameObject*, float, float, float, bool, const Callback0&) = nullptr;
  };

 private:
  friend class Core;
  friend class CoreLate;
  friend class NotifyCore_PlayerCameraWillRender;
  explicit CoreClassWide(bool processDefault);

  CallbacksGrp abilEnhancement{500};
  CallbacksGrp usual{2000};
  CallbacksGrp late{500};
  CallbacksGrp willRender{200};
  CallbacksGrp sceneRestart{500};
  bool isPaused = false;
  engine::Multicast<void(bool)> onPaused;
  void (*startup[4])() = {nullptr, nullptr, nullptr, nullptr};
  ParticleOps particles;
  engine::Handle<Core> core;
  engine::Handle<CoreLate> coreLate;
  engine::Handle<NotifyCore_PlayerCameraWillRender> willRenderRelay;
  engine::World* timeWorld = nullptr;
  CoreClassWide* previous_ = nullptr;
  bool installed_ = false;
};

}  // namespace hw
