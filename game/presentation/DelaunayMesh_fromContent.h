// Ours: a project helper, not one of the game's given classes.
// DelaunayMesh_fromContent: loads a baked tetrahedral mesh (content/geometry/<name>.mesh.json)
// into a DelaunayMesh when created; a missing or broken file leaves the mesh empty (logged), so
// the probes over it do nothing.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/foundation/geometry/DelaunayMesh.h"

namespace hw {

class DelaunayMesh_fromContent : public engine::Component {
 public:
  engine::Handle<DelaunayMesh> _mesh;  ///< none: the DelaunayMesh on the same object
  std::string _bakedMesh;              ///< the name under content/geometry, without ".mesh.json"
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onCreated() override;
};

}  // namespace hw
