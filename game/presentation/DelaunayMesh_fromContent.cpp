/*
 * Resolves the target mesh once at creation and hands it to the geometry loader with a path built
 * from the baked name; without a target or a name it logs and loads nothing.
 */
#include "game/presentation/DelaunayMesh_fromContent.h"

#include "engine/core/content_paths.h"
#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/foundation/geometry/GeometryContent.h"

namespace hw {

void DelaunayMesh_fromContent::onCreated() {
  DelaunayMesh* mesh = _mesh.get();
  if (!mesh) mesh = gameObject().getComponent<DelaunayMesh>();
  if (!mesh || _bakedMesh.empty()) {
    engine::log::error("DelaunayMesh_fromContent on " + std::string(gameObject().name()) +
                       ": no mesh component or mesh name");
    return;
  }
  // A baked name of "cave" asks contentPath for "geometry/cave.mesh.json".
  geometry_content::loadMeshInto(*mesh, engine::contentPath("geometry/" + _bakedMesh + ".mesh.json"));
}

void DelaunayMesh_fromContent::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_mesh", _mesh);
  engine::field(v, "_bakedMesh", _bakedMesh);
}

}  // namespace hw
