/*
 * Locates the content folder once per process and builds every content path from it. The search
 * tries the environment variable, then the executable's folder and its ancestors, then a fallback
 * path that is not checked for existence.
 */
#include "engine/core/content_paths.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace engine {
namespace {

std::filesystem::path executableDir() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : p.parent_path();
}

std::filesystem::path findRoot() {
  if (const char* env = std::getenv("HW_CONTENT_DIR"); env && *env) return env;
  std::filesystem::path exe = executableDir();
  std::error_code ec;
  // A folder counts only if it holds content/layers.json, so an unrelated "content" folder is
  // passed over.
  for (auto dir = exe; !dir.empty(); dir = dir.parent_path()) {
    if (std::filesystem::is_regular_file(dir / "content" / "layers.json", ec)) return dir / "content";
    // The parent of the file system root is the root itself, so without this break the loop would
    // never end.
    if (dir == dir.parent_path()) break;
  }
#ifdef HW_DEFAULT_SOURCE_ROOT
  return std::filesystem::path(HW_DEFAULT_SOURCE_ROOT) / "content";
#else
  return "content";
#endif
}

}  // namespace

std::filesystem::path contentRoot() {
  // Searched on the first call only; later changes to the environment variable have no effect.
  static const std::filesystem::path root = findRoot();
  return root;
}

std::filesystem::path contentPath(const std::string& relative) { return contentRoot() / relative; }

std::vector<std::string> contentFileStems(const std::string& folder, std::string_view extension) {
  std::error_code ec;
  std::vector<std::string> names;
  for (std::filesystem::directory_iterator it(contentPath(folder), ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == extension && it->is_regular_file(ec)) names.push_back(it->path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace engine
