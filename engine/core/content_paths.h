// Where the packaged content lives. Order: the HW_CONTENT_DIR environment variable, a "content"
// folder next to the executable or one or two levels above it, then the source tree's content/.
#pragma once

#include <filesystem>
#include <string>

namespace engine {

/// The content root folder (may not exist when nothing was found; callers log and fall back).
std::filesystem::path contentRoot();
/// A file under the content root.
std::filesystem::path contentPath(const std::string& relative);

}  // namespace engine
