// DataAsset: a named block of authored data (catalogues, curves, sets), loaded by name from the
// packaged content once and cached. Subclasses describe their fields and may finish their setup
// in onAfterLoad.
#pragma once

#include <string>

namespace engine {

class FieldVisitor;

class DataAsset {
 public:
  static constexpr const char* kAssetKind = "data";
  virtual ~DataAsset() = default;
  virtual void describeFields(FieldVisitor& /*v*/) {}
  /// Runs once after the fields were loaded.
  virtual void onAfterLoad() {}
  const std::string& assetName() const { return assetName_; }

 private:
  friend class DataAssets;
  std::string assetName_;
};

}  // namespace engine
