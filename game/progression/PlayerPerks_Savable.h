// PlayerPerks_Savable: equipped and unlocked perks ("pprkssvb.dat", tutorial copy "bctpprkssvb.dat").
// The repair after loading checks the names against the perk catalogue (PlayerPerksManager).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/progression/PlayerSavableData.h"

namespace engine::serialization {
class ObjectReader;
}

namespace hw {

class PlayerPerks_Savable : public PlayerSavableData {
 public:
  std::vector<std::optional<std::string>> _equipped = std::vector<std::optional<std::string>>(2);
  std::vector<std::string> _unlockedPerk_inGameNames;  // a set, in insertion order

  static constexpr std::size_t kSlots = 2;

  /// The repair after loading: unlocked names the catalogue does not know are dropped, slots naming
  /// one are emptied, and a slot list of another length is brought to two slots.
  void OnAfterLoadFromDisk(bool& shouldResave) override;
  /// Neither absent nor "" and known to the perk catalogue as an in-game name.
  static bool isValid_forPlayer(const std::optional<std::string>& perk_inGameName);

  static PlayerPerks_Savable Deserialize(engine::serialization::ObjectReader& r);
  std::vector<uint8_t> Serialize() const;
  bool operator==(const PlayerPerks_Savable& o) const {
    return _equipped == o._equipped && _unlockedPerk_inGameNames == o._unlockedPerk_inGameNames;
  }
};

}  // namespace hw
