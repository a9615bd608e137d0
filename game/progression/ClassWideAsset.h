// Ours: the class-wide slot of a data asset that is loaded by name on first use and kept for the
// run, with a stand-in that tests and tools may put in its place (null goes back to the loaded one).
#pragma once

#include <cstdint>

#include "engine/content/data_assets.h"

namespace hw {

template <class T>
class ClassWideAsset {
 public:
  explicit ClassWideAsset(const char* assetName) : _assetName(assetName) {}
  /// The stand-in when set, else the loaded asset (loaded now when absent; null, logged by the
  /// loader, when it is missing or of another type).
  /// The asset is kept with the data asset cache's revision, so one the cache has dropped since
  /// (tests that clear it) is loaded again rather than read.
  T* get() {
    if (_useInstead) return _useInstead;
    if (!_loaded || _loadedRevision != engine::DataAssets::revision()) {
      _loaded = engine::DataAssets::load<T>(_assetName);
      _loadedRevision = engine::DataAssets::revision();
    }
    return _loaded;
  }
  /// The caller keeps the stand-in alive while it is in use.
  void useInstead(T* asset) { _useInstead = asset; }
  /// The loaded asset, or null when none was loaded yet (never loads; the stand-in is not looked at).
  T* loadedIfAny() const { return _loadedRevision == engine::DataAssets::revision() ? _loaded : nullptr; }

 private:
  const char* _assetName;
  T* _loaded = nullptr;
  uint64_t _loadedRevision = 0;
  T* _useInstead = nullptr;
};

}  // namespace hw
