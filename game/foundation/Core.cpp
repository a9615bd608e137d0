/*
 * Turns the engine's update, late-update and pre-render calls into passes over callback groups
 * held by the current CoreClassWide. The static functions look that state up on each call, so
 * registration works without a live Core and follows a change of owner. Core runs the two update
 * groups, CoreLate calls back into Core for the late pass and the applying of queued changes, and
 * the camera relay uses Core's frame counter to start the will-render pass. A duplicate of one of
 * these components marks itself in onCreated and stays out of the passes.
 */
#include "game/foundation/Core.h"

#include "engine/core/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/foundation/Extensions.h"

namespace hw {

namespace {

// Returns a reference to the pointer itself, so the constructor and destructor can relink the head
// of the owner chain through it.
CoreClassWide*& currentOwner() {
  static CoreClassWide* owner = nullptr;
  return owner;
}

CoreClassWide& groups() { return CoreClassWide::current(); }

}  // namespace

CoreClassWide::CoreClassWide() : previous_(currentOwner()), installed_(true) { currentOwner() = this; }

// Leaves the owner chain alone, so the process default never hides an owner, and one made later
// takes over at the next lookup.
CoreClassWide::CoreClassWide(bool /*processDefault*/) {}

CoreClassWide::~CoreClassWide() {
  if (!installed_) return;
  // Unlink from the chain of owners (normally the newest one goes first).
  CoreClassWide** link = &currentOwner();
  while (*link && *link != this) link = &(*link)->previous_;
  // With owners A, B and C made in that order, destroying B stops the walk at C's previous_, which
  // then points to A. Destroying C instead makes B current again.
  if (*link == this) *link = previous_;
}

CoreClassWide& CoreClassWide::current() {
  if (CoreClassWide* owner = currentOwner()) return *owner;
  static CoreClassWide processDefault(true);
  static bool told = false;
  if (!told) {
    told = true;
    engine::log::warning("Core: no owner made the class-wide driver state; using the process default");
  }
  return processDefault;
}

Core* Core::instance() { return groups().core.get(); }
bool Core::isPaused() { return groups().isPaused; }
CoreLate* CoreLate::instance() { return groups().coreLate.get(); }
NotifyCore_PlayerCameraWillRender* NotifyCore_PlayerCameraWillRender::instance() {
  return groups().willRenderRelay.get();
}

CallbacksGrp& Core::abilEnhancement_updates() { return groups().abilEnhancement; }
CallbacksGrp& Core::usualUpdates() { return groups().usual; }
CallbacksGrp& Core::lateUpdates() { return groups().late; }
CallbacksGrp& Core::onWillRender() { return groups().willRender; }
CallbacksGrp& Core::onSceneRestart() { return groups().sceneRestart; }

void Core::registerUpdate_abilEnahncements(const Callback0& f) { groups().abilEnhancement.PutFunc_forAdd(f); }
void Core::unregisterUpdate_abilEnhancements(const Callback0& f) { groups().abilEnhancement.PutFunc_forRemoval(f); }
void Core::registerForUpdate(const Callback0& f) { groups().usual.PutFunc_forAdd(f); }
void Core::unregisterForUpdate(const Callback0& f) { groups().usual.PutFunc_forRemoval(f); }
void Core::register_forLateUpdate(const Callback0& f) { groups().late.PutFunc_forAdd(f); }
void Core::unregister_LateUpdate(const Callback0& f) { groups().late.PutFunc_forRemoval(f); }
void Core::register_OnPlayerCameraRender(const Callback0& f) { groups().willRender.PutFunc_forAdd(f); }
void Core::unregister_OnBeforeCameraRender(const Callback0& f) { groups().willRender.PutFunc_forRemoval(f); }
void Core::register_OnSceneRestart(const Callback0& f) { groups().sceneRestart.PutFunc_forAdd(f); }
void Core::unregister_OnSceneRestart(const Callback0& f) { groups().sceneRestart.PutFunc_forRemoval(f); }

// Only stores the function. A step installed after a Core has become the instance does not run
// until another Core takes that place.
void Core::setStartupInit(StartupStep step, void (*init)()) { groups().startup[static_cast<int>(step)] = init; }

void Core::setParticleOps(const ParticleOps& ops) { groups().particles = ops; }

void Core::DelayDisableParticleEmission_WithDestroy(engine::GameObject* go_safeIfNull, float disableEmission_delay,
                                                    float OnEmissionDisabled_destroyDelay_orNegativeToSurvive,
                                                    const Callback0& callback) {
  // Without an installed operation the callback runs at once, ignoring both delays, so a caller
  // waiting for completion still continues.
  if (auto* op = groups().particles.delayDisable) {
    op(go_safeIfNull, disableEmission_delay, OnEmissionDisabled_destroyDelay_orNegativeToSurvive, callback);
  } else {
    engine::log::error("Core: no particle operations installed; running the callback only");
    callback();
  }
}

void Core::ToggleEmission(engine::GameObject* go, bool isOn, float delay) {
  if (auto* op = groups().particles.toggle)
    op(go, isOn, delay);
  else
    engine::log::error("Core: no particle operations installed");
}

void Core::FadeParticleSystem_WithCallback(engine::GameObject* go_safeIfNull, float destinationAlpha,
                                           float waitBeforeStartFading, float fadingDuration, bool useUnscaledTime,
                                           const Callback0& functionToCall_whenComplete) {
  if (auto* op = groups().particles.fade) {
    op(go_safeIfNull, destinationAlpha, waitBeforeStartFading, fadingDuration, useUnscaledTime,
       functionToCall_whenComplete);
  } else {
    engine::log::error("Core: no particle operations installed; running the callback only");
    functionToCall_whenComplete();
  }
}

void Core::PauseGame(bool isGamePaused) {
  CoreClassWide& g = groups();
  engine::World* timeWorld = g.timeWorld;
  // A live Core's world takes precedence over the stored time world.
  if (Core* c = instance()) timeWorld = &c->world();
  if (timeWorld)
    timeWorld->clock().timeScale = isGamePaused ? 0.0001f : 1.0f;
  else
    engine::log::warning("Core.PauseGame: no live Core and no time world; the time scale is unchanged");
  // The flag changes before the listeners run, so one that reads isPaused() sees the new value.
  // Both steps happen even when no world was found, and a repeated call with the same value
  // notifies again.
  g.isPaused = isGamePaused;
  g.onPaused(isGamePaused);
}

void Core::register_OnPaused(const engine::Delegate<void(bool)>& onPaused) { groups().onPaused.add(onPaused); }
void Core::unregister_OnPaused(const engine::Delegate<void(bool)>& onPaused) { groups().onPaused.remove(onPaused); }

void Core::Restart_CurrentScenes() { groups().sceneRestart.InvokeGroup(); }

void Core::onCreated() {
  if (!Extensions::TrySet_SingletonInstance(this, groups().core)) {
    _willSelfDestruct_now = true;
    return;
  }
  engine::GameObject& go = gameObject();
  if (go.parent()) go.setParent(nullptr, true);
  world().keepAcrossLoads(&go);
  Manual_AwakeInits();
}

// The array is indexed by StartupStep, so walking it gives the enum's order; steps without a
// function are skipped.
void Core::Manual_AwakeInits() {
  // Settings, the ability catalogue, the scene-progress record, the scene difficulties.
  for (auto* init : groups().startup)
    if (init) init();
}

void Core::onUpdate() {
  if (_willSelfDestruct_now) return;
  // Counted before the callbacks run, so they and the later will-render check see the same number
  // for this frame.
  ++_frameIx;
  groups().abilEnhancement.InvokeGroup();
  groups().usual.InvokeGroup();
}

void Core::On_CoreLate_LateUpdate() {
  if (_willSelfDestruct_now) return;
  CoreClassWide& g = groups();
  // The late pass comes before the queues are applied, so a callback registered by a late callback
  // joins its group in this same phase and can run next frame.
  g.late.InvokeGroup();
  g.abilEnhancement.rmvAndInsert_ifNeeded();
  g.usual.rmvAndInsert_ifNeeded();
  g.late.rmvAndInsert_ifNeeded();
  g.willRender.rmvAndInsert_ifNeeded();
  g.sceneRestart.rmvAndInsert_ifNeeded();
}

void Core::INTERNAL_onPlayerCameraWillRender() {
  if (_willSelfDestruct_now) return;
  groups().willRender.InvokeGroup();
}

void Core::onDestroyed() {
  // A rejected duplicate leaves early and so does not request the destruction of a CoreLate beside
  // it.
  if (_willSelfDestruct_now) return;
  if (auto* late = gameObject().getComponent<CoreLate>()) world().destroy(late);
}

void CoreLate::onCreated() {
  // A holder whose own Core is gone (destroyed, or its destruction requested) is stale: the next
  // scene's pair takes over even before the old companion's destruction completes.
  engine::Handle<CoreLate>& slot = groups().coreLate;
  if (CoreLate* holder = slot.get(); holder && holder != this) {
    Core* companion = holder->gameObject().getComponent<Core>();
    // The slot has to be emptied before the attempt below, or the new companion would count as a
    // duplicate and its Core would get no late phase.
    if (!companion || companion->willSelfDestruct()) slot.reset();
  }
  if (!Extensions::TrySet_SingletonInstance(this, slot)) {
    _duplicate = true;
    return;
  }
  Core_LateUpdate_Meth = &Core::On_CoreLate_LateUpdate;
}

void CoreLate::onLateUpdate() {
  // The instance check silences an old companion whose slot was taken over while it awaits
  // destruction; otherwise the late phase could run twice in one frame.
  if (_duplicate || !Core_LateUpdate_Meth || instance() != this) return;
  if (Core* core = Core::instance()) (core->*Core_LateUpdate_Meth)();
}

void NotifyCore_PlayerCameraWillRender::onCreated() {
  if (!Extensions::TrySet_SingletonInstance(this, groups().willRenderRelay)) _duplicate = true;
}

void NotifyCore_PlayerCameraWillRender::onPreRender(engine::Camera& /*camera*/) {
  if (_duplicate) return;
  Core* core = Core::instance();
  if (!core) return;
  // Tests for equality, not order, because a new Core counts from 0 again: with 500 recorded and
  // the new Core at frame 1, the pass still runs.
  if (core->frameIx() == _recentFrame) return;
  // Recorded before the pass, so a further pre-render call arriving during the callbacks returns
  // at the check above.
  _recentFrame = core->frameIx();
  core->INTERNAL_onPlayerCameraWillRender();
}

}  // namespace hw
