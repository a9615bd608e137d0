// Data assets by name: content/data/<name>.json
//   {"format": "hearthward.data", "version": 1, "type": "AbilityManager", "fields": {...}}
// Each is loaded once, on first use, and cached for the rest of the run; onAfterLoad runs after
// its fields. A missing or broken file is logged once and gives null.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/content/content_report.h"
#include "engine/core/data_asset.h"
#include "engine/core/fields.h"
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
  /// The asset a reference names, looked up by name (as loadAny) on first use and kept in the
  /// reference while the cache's revision stands and the asset carries that name (see
  /// AssetRefBase); null for an empty name or a missing asset (a missing one is looked up again
  /// at the next call). Calls in play use `ref.get()` instead of load.
  static DataAsset* resolve(const AssetRefBase& ref);
  /// resolve, when the asset is of class T (or derived); null otherwise (a reference declared
  /// for any data asset that play reads as one class).
  template <class T>
  static T* resolveAs(const AssetRefBase& ref) {
    return dynamic_cast<T*>(resolve(ref));
  }
  /// Changes whenever a cached asset may have been destroyed (clearCache).
  static uint64_t revision();
};

/// The data asset of class T (or derived) a reference names (`ref.get()`); null otherwise.
template <class T>
  requires std::is_base_of_v<DataAsset, T>
T* resolveAsset(const AssetRef<T>& ref) {
  return dynamic_cast<T*>(DataAssets::resolve(ref));
}

}  // namespace engine
