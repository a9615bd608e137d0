// What a monster's locomotion needs of the spawner that created it: its border edges, the
// segments a freshly spawned monster walks toward to leave its spawn area. The spawners implement
// it; the monster learns its creator when it is deployed.
#pragma once

#include <glm/vec3.hpp>

namespace hw {

class I_MonsterSpawnerEdges {
 public:
  virtual ~I_MonsterSpawnerEdges() = default;
  virtual int borderEdgeCount() const = 0;
  /// The point of edge `ix` (world segment) nearest to `reference`.
  virtual glm::vec3 nearestPoint_onBorderEdge(int ix, glm::vec3 reference) const = 0;
};

}  // namespace hw
