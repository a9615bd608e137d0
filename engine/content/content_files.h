// Where content files of a kind live. Reading them goes through engine/core/content_reader.h.
#pragma once

#include <filesystem>
#include <string>

#include "engine/core/content_reader.h"

namespace engine::content {

/// content/<kind>/<name>.json
std::filesystem::path assetPath(const std::string& kind, const std::string& name);

}  // namespace engine::content
