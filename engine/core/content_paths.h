// Where the packaged content lives. Order: the HW_CONTENT_DIR environment variable, a "content"
// folder next to the executable or one or two levels above it, then the source tree's content/.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// The content root folder (may not exist when nothing was found; callers log and fall back).
std::filesystem::path contentRoot();
/// A file under the content root.
std::filesystem::path contentPath(const std::string& relative);
/// The names (without `extension`, e.g. ".json") of the files with that extension directly in the
/// content folder `folder`, sorted so that every file system gives the same order; none when the
/// folder is missing.
std::vector<std::string> contentFileStems(const std::string& folder, std::string_view extension);

}  // namespace engine
