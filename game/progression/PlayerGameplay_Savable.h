// PlayerGameplay_Savable: the saved gold ("pgsinf.dat", tutorial copy "bctpgsinf.dat").
#pragma once

#include <cstdint>
#include <vector>

#include "game/progression/PlayerSavableData.h"

namespace hw {

class PlayerGameplay_Savable : public PlayerSavableData {
 public:
  int32_t _gold = 0;

  /// A loaded amount is used unchanged.
  void OnAfterLoadFromDisk(bool& /*shouldResave*/) override {}

  static PlayerGameplay_Savable Deserialize(engine::serialization::ObjectReader& r);
  std::vector<uint8_t> Serialize() const;
  bool operator==(const PlayerGameplay_Savable& o) const { return _gold == o._gold; }
};

}  // namespace hw
