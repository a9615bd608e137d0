/*
 * Drives components through creation, first-update, per-frame and destruction steps by registering
 * callbacks with Core. Two flags make the start and destroy steps run once, whether the engine or
 * a parent triggers them. One subclass passes its own start and destruction on to a list of
 * children, and a smaller separate base ticks each frame without those flags.
 */
#include "game/foundation/Monobehoover.h"

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/foundation/Core.h"

namespace hw {

void Monobehoover::onCreated() {
  Core::registerForUpdate(Callback0::bound<&Monobehoover::OnUpdate>(this));
  Awake_callback();
}

void Monobehoover::OnUpdate() {
  // False when a parent has already started this component; otherwise the start step and the first
  // Update_callback run in the same call.
  if (!_startInvoked) {
    _startInvoked = true;
    Start_FirstUpdate();
  }
  Update_callback();
}

void Monobehoover::onDestroyed() { OnDestroyByParent(); }

void Monobehoover::InitByParent_DuringStart() { tryInvoke_StartFirstUpdate(); }

void Monobehoover::tryInvoke_StartFirstUpdate() {
  if (_startInvoked) return;
  // Set before the call, so a start step that leads back here cannot run twice.
  _startInvoked = true;
  Start_FirstUpdate();
}

void Monobehoover::OnDestroyByParent() {
  // A parent may get here first; the engine's later onDestroyed then finds the flag set and does
  // nothing.
  if (_destroyCalled) return;
  _destroyCalled = true;
  Core::unregisterForUpdate(Callback0::bound<&Monobehoover::OnUpdate>(this));
  OnDestroy_callback();
}

namespace {

// `includingDying`: entries whose destruction is under way count as present (the destroyed walk
// runs while the initializer's object or scene, and with it the listed children, goes down).
template <class Fn>
void walkChildren(const std::vector<engine::Handle<engine::Component>>& list, bool includingDying, Fn fn) {
  for (const auto& h : list) {
    engine::Component* c = includingDying ? h.getIncludingDying() : h.get();
    if (!c) break;  // the walk stops at the first empty entry
    if (auto* child = dynamic_cast<I_inactiveChild_initializable*>(c)) {
      fn(*child);
    } else {
      // An entry of the wrong type is only logged; unlike an empty one, it does not end the walk.
      engine::log::error("InactiveChildren_Initializer: " + std::string(c->gameObject().name()) +
                         " lists a component that cannot be started by its parent");
    }
  }
}

}  // namespace

void InactiveChildren_Initializer::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "_Init_orDestroy_those", _Init_orDestroy_those);
}

void InactiveChildren_Initializer::Start_FirstUpdate() {
  walkChildren(_Init_orDestroy_those, false, [](I_inactiveChild_initializable& c) { c.InitByParent_DuringStart(); });
}

void InactiveChildren_Initializer::OnDestroy_callback() {
  walkChildren(_Init_orDestroy_those, true, [](I_inactiveChild_initializable& c) { c.OnDestroyByParent(); });
}

void UpdateInEditMode_Optimized::onCreated() {
  Core::registerForUpdate(Callback0::bound<&UpdateInEditMode_Optimized::tick>(this));
  OnAwake();
}

void UpdateInEditMode_Optimized::onDestroyed() {
  Core::unregisterForUpdate(Callback0::bound<&UpdateInEditMode_Optimized::tick>(this));
}

}  // namespace hw
