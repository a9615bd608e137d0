#include "game/presentation/anim/AnimSpeedMovementSMBehavior.h"

#include <typeinfo>

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "game/foundation/Core.h"

namespace hw {

namespace {
// The character component on the object: the registered class "Character" or a subclass.
engine::Component* findCharacter(engine::GameObject& go) {
  auto& reg = engine::TypeRegistry::instance();
  const engine::TypeInfo* character = reg.findByName("Character");
  if (!character) return nullptr;
  for (engine::Component* c : go.components())
    if (const engine::TypeInfo* t = reg.find(typeid(*c)); c->alive() && t && t->is(*character)) return c;
  return nullptr;
}
}  // namespace

void AnimSpeedMovementSMBehavior::onStateUpdate(engine::animation::Animator& a, const engine::animation::StateInfo&,
                                                int) {
  if (Core::isPaused()) return;
  if (!_hasPrevious) {
    _character = findCharacter(a.gameObject());
    engine::Component* c = _character.get();
    _previousPosition = c ? c->transform().position() : a.transform().position();
    _hasPrevious = true;
  }
  engine::Component* c = _character.get();
  glm::vec3 now = c ? c->transform().position() : a.transform().position();
  float dt = a.world().clock().deltaTime;
  float speed = dt > 0 ? glm::length(now - _previousPosition) / dt : 0.0f;
  float span = _speedOne_magnitudeValue - _speedZero_magnitudeValue;
  if (span != 0) a.setFloat(parameter_to_change, (speed - _speedZero_magnitudeValue) / span);
  _previousPosition = now;
}

}  // namespace hw
