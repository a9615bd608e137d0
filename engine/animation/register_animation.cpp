/*
 * Adds three component types to the type registry, each under the name content uses and with
 * Component as its base. The core types are registered first, within the same call.
 */
#include "engine/animation/register_animation.h"

#include "engine/animation/animator.h"
#include "engine/animation/clip_player.h"
#include "engine/animation/limb.h"
#include "engine/core/register_types.h"
#include "engine/core/type_registry.h"

namespace engine::animation {

void registerAnimationTypes() {
  registerCoreTypes();
  TypeRegistry::instance().add<Animator, Component>("Animator", "Engine");
  TypeRegistry::instance().add<ClipPlayer, Component>("ClipPlayer", "Engine");
  TypeRegistry::instance().add<Limb, Component>("Limb", "Engine");
}

}  // namespace engine::animation
