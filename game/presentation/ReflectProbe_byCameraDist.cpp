/*
 * Compares the camera's distance with one threshold on each Core update and flips the probe's flag
 * when it is on the wrong side. The camera handle is taken once at creation, so a later change of
 * main camera is not followed. Registering and unregistering build the callback from the same
 * object and method, and a flag pairs the two.
 */
#include "game/presentation/ReflectProbe_byCameraDist.h"

#include "engine/core/camera.h"
#include "engine/core/fields.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/foundation/Core.h"

namespace hw {

void ReflectProbe_byCameraDist::onCreated() {
  _cachedCam = engine::Handle<engine::Camera>(world().mainCamera());
  Core::registerForUpdate(Callback0(this, &ReflectProbe_byCameraDist::OnUpdate));
  _registered = true;
}

void ReflectProbe_byCameraDist::onDestroyed() {
  if (_registered) Core::unregisterForUpdate(Callback0(this, &ReflectProbe_byCameraDist::OnUpdate));
  _registered = false;
}

void ReflectProbe_byCameraDist::OnUpdate() {
  engine::Camera* cam = _cachedCam.get();
  if (!cam) return;
  ApplyDistance(glm::length(cam->transform().position() - transform().position()));
}

void ReflectProbe_byCameraDist::ApplyDistance(float d) {
  ReflectionProbe* probe = _probe.get();
  if (!probe) return;
  // Both tests also look at the current flag, so setEnabled is called on a crossing and not every
  // frame: with a threshold of 50, going from 49 to 51 calls it once.
  if (d < _enable_if_CloserThan && !probe->enabled()) probe->setEnabled(true);
  if (d > _enable_if_CloserThan && probe->enabled()) probe->setEnabled(false);
}

void ReflectProbe_byCameraDist::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_probe", _probe);
  engine::field(v, "_enable_if_CloserThan", _enable_if_CloserThan);
}

}  // namespace hw
