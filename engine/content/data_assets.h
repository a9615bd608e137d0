// Data assets by name: content/data/<name>.json
//   {"format": "hearthward.data", "version": 1, "type": "AbilityManager", "fields": {...}}
// Each is loaded once, on first use, and cached for the rest of the run; onAfterLoad runs after
// its fields. A missing or broken file is logged once and gives null.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/content/content_report.h"
#include "engine/core/data_asset.h"
#include "engine/core/type_registry.h"

namespace engine {

class DataAssets {
 public:
  /// The asset of that name, when it is of class T (or derived); null otherwise.
  template <class T>
  static T* load(std::string_view name) {
    return dynamic_cast<T*>(loadAny(name));
  }
  /// The asset of that name, of whatever registered class the file names.
  static DataAsset* loadAny(std::string_view name);
  /// Loads a fresh, uncached asset from text (tests and the content check); null on issues.
  static std::unique_ptr<DataAsset> fromText(const std::string& name, const std::string& text,
                                             content::ContentReport& report);
  static void clearCache();
};

}  // namespace engine
