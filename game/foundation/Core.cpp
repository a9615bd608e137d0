#include "game/foundation/Core.h"

#include "engine/core/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/foundation/Extensions.h"

namespace hw {

engine::Handle<Core> Core::_instance;
bool Core::_isPaused = false;
engine::Multicast<void(bool)> Core::onPaused_callback;
engine::Handle<CoreLate> CoreLate::_coreLate;
engine::Handle<NotifyCore_PlayerCameraWillRender> NotifyCore_PlayerCameraWillRender::_instance;

namespace {

struct Groups {
  CallbacksGrp abilEnhancement{500};
  CallbacksGrp usual{2000};
  CallbacksGrp late{500};
  CallbacksGrp willRender{200};
  CallbacksGrp sceneRestart{500};
  void (*startup[4])() = {nullptr, nullptr, nullptr, nullptr};
  Core::ParticleOps particles;
};

Groups& groups() {
  static Groups g;
  return g;
}

}  // namespace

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

void Core::setStartupInit(StartupStep step, void (*init)()) { groups().startup[static_cast<int>(step)] = init; }

void Core::setParticleOps(const ParticleOps& ops) { groups().particles = ops; }

void Core::DelayDisableParticleEmission_WithDestroy(engine::GameObject* go_safeIfNull, float disableEmission_delay,
                                                    float OnEmissionDisabled_destroyDelay_orNegativeToSurvive,
                                                    const Callback0& callback) {
  if (auto* op = groups().particles.delayDisable) {
    op(go_safeIfNull, disableEmission_delay, OnEmissionDisabled_destroyDelay_orNegativeToSurvive, callback);
  } else {
    engine::log::error("Core: no particle operations installed; running the callback only");
    callback();
  }
}

void Core::ToggleEmission(engine::GameObject* go, bool isOn, float delay) {
  if (auto* op = groups().particles.toggle) op(go, isOn, delay);
  else engine::log::error("Core: no particle operations installed");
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

void Core::ResetClassWide_forTests() {
  groups() = Groups();
  _instance.reset();
  _isPaused = false;
  onPaused_callback.clear();
  CoreLate::_coreLate.reset();
  NotifyCore_PlayerCameraWillRender::_instance.reset();
}

void Core::PauseGame(bool isGamePaused) {
  if (Core* c = instance()) {
    c->world().clock().timeScale = isGamePaused ? 0.0001f : 1.0f;
  } else {
    engine::log::warning("Core.PauseGame without a live Core: the time scale is unchanged");
  }
  _isPaused = isGamePaused;
  onPaused_callback(isGamePaused);
}

void Core::register_OnPaused(const engine::Delegate<void(bool)>& onPaused) { onPaused_callback.add(onPaused); }
void Core::unregister_OnPaused(const engine::Delegate<void(bool)>& onPaused) { onPaused_callback.remove(onPaused); }

void Core::Restart_CurrentScenes() { groups().sceneRestart.InvokeGroup(); }

void Core::onCreated() {
  if (!Extensions::TrySet_SingletonInstance(this, _instance)) {
    _willSelfDestruct_now = true;
    return;
  }
  engine::GameObject& go = gameObject();
  if (go.parent()) go.setParent(nullptr, true);
  world().keepAcrossLoads(&go);
  Manual_AwakeInits();
}

void Core::Manual_AwakeInits() {
  // Settings, the ability catalogue, the scene-progress record, the scene difficulties.
  for (auto* init : groups().startup)
    if (init) init();
}

void Core::onUpdate() {
  if (_willSelfDestruct_now) return;
  ++_frameIx;
  groups().abilEnhancement.InvokeGroup();
  groups().usual.InvokeGroup();
}

void Core::On_CoreLate_LateUpdate() {
  if (_willSelfDestruct_now) return;
  Groups& g = groups();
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
  if (_willSelfDestruct_now) return;
  if (auto* late = gameObject().getComponent<CoreLate>()) world().destroy(late);
}

void CoreLate::onCreated() {
  if (!Extensions::TrySet_SingletonInstance(this, _coreLate)) {
    _duplicate = true;
    return;
  }
  Core_LateUpdate_Meth = &Core::On_CoreLate_LateUpdate;
}

void CoreLate::onLateUpdate() {
  if (_duplicate || !Core_LateUpdate_Meth) return;
  if (Core* core = Core::instance()) (core->*Core_LateUpdate_Meth)();
}

void NotifyCore_PlayerCameraWillRender::onCreated() {
  if (!Extensions::TrySet_SingletonInstance(this, _instance)) _duplicate = true;
}

void NotifyCore_PlayerCameraWillRender::onPreRender(engine::Camera& /*camera*/) {
  if (_duplicate) return;
  Core* core = Core::instance();
  if (!core) return;
  if (core->frameIx() == _recentFrame) return;
  _recentFrame = core->frameIx();
  core->INTERNAL_onPlayerCameraWillRender();
}

}  // namespace hw
