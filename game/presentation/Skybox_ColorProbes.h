// Skybox_ColorProbes: the scene's sky colour probes, one per vertex of a baked tetrahedral mesh.
// UpdateSkybox sets the colour "_Tint" of the sky's material (on `_skyboxRenderer`, the dome) to
// the four probes of the tetrahedron holding a point blended by its weights, all four channels
// alike. When the walk gives up (all four weights 0) the tint stays as it was (not transparent
// black). Also here: SkyboxColorProbe, one probe.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/renderer.h"
#include "game/foundation/geometry/DelaunayMesh.h"

namespace hw {

struct SkyboxColorProbe {
  glm::vec4 _color{1, 1, 1, 1};
  void describeFields(engine::FieldVisitor& v);
};

class Skybox_ColorProbes : public engine::Component, public IDelaunayMesh_EventReceiver {
 public:
  engine::Handle<DelaunayMesh> _DM;
  std::vector<SkyboxColorProbe> _probes;
  /// The renderer whose material is the sky's (its material carries "_Tint").
  engine::Handle<engine::Renderer> _skyboxRenderer;

  DelaunayMesh* DM() const { return _DM.get(); }
  /// Locates the point and sets the sky tint; false (tint kept) when the walk gave up.
  bool UpdateSkybox(glm::vec3 samplePoint, int32_t& curTetraIx);
  glm::vec4 lastTint() const { return _lastTint; }

  // Editor events: keep the list parallel to the mesh's vertices.
  void OnDelaunayBakeComplete() override {}
  void OnDelaunayVertAdded() override { _probes.push_back(SkyboxColorProbe{}); }
  void OnDelaunayVertRemoved(int ix) override;
  void OnDelaunayVertTranslated(int) override {}
  void OnDelaunayVertSelected(int) override {}
  void OnDelaunayVertDeselected(int) override {}

  void describeFields(engine::FieldVisitor& v) override;

 private:
  glm::vec4 _lastTint{1, 1, 1, 1};
};

}  // namespace hw
