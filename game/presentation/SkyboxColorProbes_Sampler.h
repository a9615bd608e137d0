// SkyboxColorProbes_Sampler: in its first update it finds the scene's Skybox_ColorProbes (when
// none is set) and starts from the mesh's central tetrahedron; every frame (Core's usual group)
// it tints the sky with the probes at its sampling point. Nothing without probes or a mesh.
#pragma once

#include <cstdint>

#include "engine/core/object.h"
#include "game/foundation/Monobehoover.h"
#include "game/presentation/Skybox_ColorProbes.h"

namespace hw {

class SkyboxColorProbes_Sampler : public Monobehoover {
 public:
  engine::Handle<engine::GameObject> _samplingTransform;
  engine::Handle<Skybox_ColorProbes> _skyboxProbes;
  int32_t _currTetra_ix = -1;

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void Start_FirstUpdate() override;
  void Update_callback() override;
};

}  // namespace hw
