// RandomStringScriptableObject: the shuffle bag of RandomAudioScriptableObj over strings
// (compared by value).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/data_asset.h"
#include "engine/core/fields.h"

namespace hw {

class RandomStringScriptableObject : public engine::DataAsset {
 public:
  /// The next string; empty optional when the authored list is empty.
  std::optional<std::string> GetRandomString();
  int Count() const { return int(_toChooseFrom.size()); }
  void setStrings(std::vector<std::string> strings);

  void describeFields(engine::FieldVisitor& v) override;
  void onAfterLoad() override { setStrings(_toChooseFrom); }

  bool _alwaysTryChooseNew = true;

 private:
  void reInit_ToSelectInFuture_List();
  std::optional<std::string> SelectString(int ix, bool removeAfterSelect);

  std::vector<std::string> _toChooseFrom;
  std::vector<std::string> _toChooseFrom_copy;
  std::vector<std::string> _alreadyChosen;
  bool _neverShuffledYet = true;
};

}  // namespace hw
