// Animator controller references that keep what they name: an animator made at every spawn of its
// object takes its controller from the reference its build plan handed on, not by name.
// Main thread only, as the controller cache is.
#pragma once

#include "engine/animation/animator_controller.h"
#include "engine/core/fields.h"

namespace engine::animation {

/// The controller a reference names, as AnimatorControllers::load gives it, kept in the reference
/// while the controller cache stands and the kept controller carries that name (see
/// AssetRefBase); null for an empty name or a missing controller (logged once; looked up again at
/// the next call). `ref.get()` calls it.
AnimatorControllerPtr resolveAsset(const AssetRef<AnimatorController>& ref);

/// Keeps in `ref` the controller it names when that is cached already, nothing loaded or logged
/// (what a build plan hands on to the animators it builds): true when `ref` then holds it.
bool keepCachedController(const AssetRefBase& ref);

}  // namespace engine::animation
