/*
 * Accumulates an offset from the rate and the frame time in each late update, then writes it to
 * the shared material.
 */
#include "game/presentation/PDT_ScrollingUVs.h"

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/renderer.h"

namespace hw {

void PDT_ScrollingUVs::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "uvAnimationRate", uvAnimationRate);
  engine::field(v, "textureName", textureName);
}

void PDT_ScrollingUVs::onLateUpdate() {
  // Grows even while the renderer is disabled or absent, so scrolling resumes further along, not
  // where it stopped.
  uvOffset += uvAnimationRate * world().clock().deltaTime;
  auto* renderer = gameObject().getComponent<engine::Renderer>();
  if (renderer && renderer->enabled() && renderer->sharedMaterial())
    renderer->sharedMaterial()->setTextureOffset(textureName, uvOffset);
}

}  // namespace hw
