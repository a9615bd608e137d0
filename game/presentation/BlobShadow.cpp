#include "game/presentation/BlobShadow.h"

#include <algorithm>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"

namespace hw {

void BlobShadow::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_follow", _follow);
}

void BlobShadow::onStart() {
  _own = gameObject().getComponent<engine::Renderer>();
  if (engine::Renderer* r = _own.get(); r && r->sharedMaterial())
    _tint = engine::resolveColor(*r->sharedMaterial(), r->propertyBlock(), engine::properties::TintColor, glm::vec4(1));
  CoreStepComponent::onStart();
}

void BlobShadow::step() {
  engine::Renderer* body = _follow.get();
  engine::Renderer* own = _own.get();
  if (!body || !own || !body->sharedMaterial()) return;
  const float amount = std::clamp(
      engine::resolveFloat(*body->sharedMaterial(), body->propertyBlock(), engine::properties::DissolveAmount, 0.0f),
      0.0f, 1.0f);
  if (amount == _applied) return;
  _applied = amount;
  engine::MaterialPropertyBlock block;
  own->getPropertyBlock(block);
  block.setColor(engine::properties::TintColor, glm::vec4(glm::vec3(_tint), _tint.a * (1 - amount)));
  own->setPropertyBlock(block);
}

}  // namespace hw
