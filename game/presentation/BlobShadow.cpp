#include "game/presentation/BlobShadow.h"

#include <algorithm>

#include "engine/animation/property_targets.h"
#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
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
  // A shadow no camera may see needs no fade now: the step catches up in the frame it may show. In
  // a world whose cameras draw nothing no renderer may be seen, and the renderer is not read.
  if (const auto* draws = world().service<engine::animation::CameraDraws>(); draws && draws->drawsNothing) return;
  engine::Renderer* own = _own.get();
  if (!own || !own->mayBeSeenNow()) return;
  engine::Renderer* body = _follow.get();
  if (!body || body->sharedMaterials().empty() || !body->sharedMaterials()[0]) return;
  const float amount = std::clamp(engine::resolveFloat(*body->sharedMaterials()[0], body->propertyBlock(),
                                                       engine::properties::DissolveAmount, 0.0f),
                                  0.0f, 1.0f);
  if (amount == _applied) return;
  _applied = amount;
  engine::MaterialPropertyBlock block;
  own->getPropertyBlock(block);
  block.setColor(engine::properties::TintColor, glm::vec4(glm::vec3(_tint), _tint.a * (1 - amount)));
  own->setPropertyBlock(block);
}

}  // namespace hw
