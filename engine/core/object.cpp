#include "engine/core/object.h"

#include <cstdlib>

#include "engine/core/log.h"

namespace engine {

void failAbsentHandleDereference(uint32_t tableId, ObjectId id) {
  log::error("dereferenced an absent handle (world table " + std::to_string(tableId) + ", object " +
             std::to_string(id.index) + " generation " + std::to_string(id.generation) + ")");
  std::abort();
}

}  // namespace engine
