/*
 * Blends four probe colours into one sky tint and edits the probe list as mesh vertices come and
 * go. The mesh's vertex numbers index _probes directly, so both must keep the same order.
 */
#include "game/presentation/Skybox_ColorProbes.h"

#include "engine/core/fields.h"
#include "engine/render/material.h"
#include "game/presentation/ProbeBlend.h"

namespace hw {

void SkyboxColorProbe::describeFields(engine::FieldVisitor& v) { engine::field(v, "_color", _color); }

bool Skybox_ColorProbes::UpdateSkybox(glm::vec3 samplePoint, int32_t& curTetraIx) {
  DelaunayMesh* mesh = _DM.get();
  if (!mesh) return false;
  const ProbeBlend b = locateForBlend(*mesh, samplePoint, curTetraIx, _probes.size());
  if (!b.usable) return false;
  glm::vec4 tint(0);
  for (int i = 0; i < 4; ++i) tint += b.weights[i] * _probes[static_cast<size_t>(b.verts[i])]._color;
  // Stored before the renderer is looked up, so lastTint gives the blend even when there is no
  // renderer or material to colour.
  _lastTint = tint;
  if (engine::Renderer* r = _skyboxRenderer.get())
    if (engine::Material* m = r->material()) m->setColor(engine::properties::Tint, tint);
  return true;
}

void Skybox_ColorProbes::OnDelaunayVertRemoved(int ix) {
  // Erasing moves later probes down one place; an index outside the list is ignored.
  if (ix >= 0 && static_cast<size_t>(ix) < _probes.size()) _probes.erase(_probes.begin() + ix);
}

void Skybox_ColorProbes::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_DM", _DM);
  engine::field(v, "_probes", _probes);
  engine::field(v, "_skyboxRenderer", _skyboxRenderer);
}

}  // namespace hw
