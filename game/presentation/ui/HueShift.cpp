/*
 * Copies its fields into the property block of the renderer on its object at each step, so the
 * shared material itself is not changed.
 */
#include "game/presentation/ui/HueShift.h"

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/render/material.h"
#include "game/foundation/Core.h"

namespace hw {

void HueShift::onStart() {
  _renderer = engine::Handle<engine::Renderer>(gameObject().getComponent<engine::Renderer>());
  CoreStepComponent::onStart();
}

void HueShift::Step() {
  // Looked up at each step, so a renderer added or replaced after the start is picked up.
  _renderer = engine::Handle<engine::Renderer>(gameObject().getComponent<engine::Renderer>());
  engine::Renderer* r = _renderer.get();
  if (!r || !r->isActiveAndEnabled() || !r->sharedMaterial()) return;
  engine::MaterialPropertyBlock block;
  // Beginning with the current block carries over overrides set elsewhere under other names.
  r->getPropertyBlock(block);
  block.setFloat("_Inverted", Inverted ? 1.0f : -1.0f);
  block.setFloat("_LimitU", UpperLimit);
  block.setFloat("_LimitL", LowerLimit);
  // Written just for materials that have the property; the others are set without a check.
  if (r->sharedMaterial()->hasProperty("_Saturation")) block.setFloat("_Saturation", Saturation);
  block.setFloat("_Shift", Shift);
  r->setPropertyBlock(block);
}

void HueShift::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "Shift", Shift);
  engine::field(v, "Saturation", Saturation);
  engine::field(v, "LowerLimit", LowerLimit);
  engine::field(v, "UpperLimit", UpperLimit);
  engine::field(v, "Inverted", Inverted);
}

}  // namespace hw
