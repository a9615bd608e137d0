/*
 * Feeds a sampling object's position to the sky probes on each update and keeps the tetrahedron
 * index between updates, so a search can walk on from the last one. The first-update hook chooses
 * the probes and the starting index; the update hook then passes that index by reference to
 * UpdateSkybox.
 */
#include "game/presentation/SkyboxColorProbes_Sampler.h"

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace hw {

void SkyboxColorProbes_Sampler::Start_FirstUpdate() {
  // A probe set assigned through the fields wins; the scene is searched only when the handle gives
  // nothing.
  if (!_skyboxProbes.get()) _skyboxProbes = engine::Handle<Skybox_ColorProbes>(world().findFirst<Skybox_ColorProbes>());
  if (Skybox_ColorProbes* probes = _skyboxProbes.get())
    if (DelaunayMesh* mesh = probes->DM()) _currTetra_ix = mesh->centralTetra();
}

void SkyboxColorProbes_Sampler::Update_callback() {
  Skybox_ColorProbes* probes = _skyboxProbes.get();
  DelaunayMesh* mesh = probes ? probes->DM() : nullptr;
  engine::GameObject* sample = _samplingTransform.get();
  if (!mesh || mesh->centralTetra() < 0 || !sample) return;
  probes->UpdateSkybox(sample->transform().position(), _currTetra_ix);
}

void SkyboxColorProbes_Sampler::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "_samplingTransform", _samplingTransform);
  engine::field(v, "_skyboxProbes", _skyboxProbes);
}

}  // namespace hw
