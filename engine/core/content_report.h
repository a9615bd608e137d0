// What a content load found wrong: each issue names the file and the field path. Loaders collect
// issues instead of throwing; at run time the first one is logged as one clear line.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace engine::content {

struct ContentIssue {
  std::string file;
  std::string path;  ///< e.g. "objects[2].components[Camera].fieldOfView"
  std::string message;
  std::string line() const { return file + ": " + (path.empty() ? "" : path + ": ") + message; }
};

struct ContentReport {
  std::vector<ContentIssue> issues;
  /// Asset references met while loading: (kind, name), for the content check to verify.
  std::vector<std::pair<std::string, std::string>> assetRefs;

  /// Values outside what their field allows (fieldInRange), replaced by the nearest allowed value:
  /// they do not stop the load. Loaders log each as an error line; the content check fails on them.
  std::vector<ContentIssue> corrected;

  bool ok() const { return issues.empty(); }
  void add(std::string file, std::string path, std::string message) {
    issues.push_back({std::move(file), std::move(path), std::move(message)});
  }
  void correct(std::string file, std::string path, std::string message) {
    corrected.push_back({std::move(file), std::move(path), std::move(message)});
  }
  /// Logs the corrected values from index `from` on, one error line each (at most 20, then how
  /// many more there were).
  void logCorrected(size_t from = 0) const;
  /// The first issue's line, with how many more there are; "" when ok.
  std::string firstLine() const;
  /// One log line for the first issue (and how many more there are); nothing when ok.
  void logFirst(const std::string& what) const;
};

}  // namespace engine::content
