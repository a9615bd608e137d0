/*
 * Builds a content file's path from the root, the kind's folder and the name.
 */
#include "engine/content/content_files.h"

#include "engine/core/content_paths.h"

namespace engine::content {

std::filesystem::path assetPath(const std::string& kind, const std::string& name) {
  return contentRoot() / kind / (name + ".json");
}

}  // namespace engine::content
