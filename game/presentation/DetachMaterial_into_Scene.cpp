/*
 * At creation, clones the material of the renderer it was given and assigns the clone back, so
 * later writes to it leave other users of the original untouched.
 */
#include "game/presentation/DetachMaterial_into_Scene.h"

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/renderer.h"

namespace hw {

void DetachMaterial_into_Scene::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "r", r);
  engine::field(v, "_detachSharedMat_onStart", _detachSharedMat_onStart);
}

void DetachMaterial_into_Scene::onCreated() {
  engine::Renderer* renderer = r.get();
  if (!renderer) {
    engine::log::warning("DetachMaterial_into_Scene on " + std::string(gameObject().name()) +
                         ": no renderer set; nothing detached");
    return;
  }
  // With the flag off or no material assigned, the renderer keeps what it has.
  if (_detachSharedMat_onStart && renderer->sharedMaterial())
    renderer->setSharedMaterial(renderer->sharedMaterial()->clone());
}

}  // namespace hw
