// PlayerPerks_Savable: equipped and unlocked perks ("pprkssvb.dat", tutorial copy "bctpprkssvb.dat").
// The repair after loading needs the perk catalogue and comes with the perks holder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine::serialization {
class ObjectReader;
}

namespace hw {

class PlayerPerks_Savable {
 public:
  std::vector<std::optional<std::string>> _equipped = std::vector<std::optional<std::string>>(2);
  std::vector<std::string> _unlockedPerk_inGameNames;  // a set, in insertion order

  static PlayerPerks_Savable Deserialize(engine::serialization::ObjectReader& r);
  std::vector<uint8_t> Serialize() const;
  bool operator==(const PlayerPerks_Savable&) const = default;
};

}  // namespace hw
