// PlayerAbil_Savable: equipped, unlocked and upgraded abilities ("pablsvb.dat", tutorial copy
// "bctcpablsvb.dat"). AbilProgress_Data: one ability's upgrade level.
// The repair after loading checks the names against the ability catalogue (PlayerAbil_repair.cpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/progression/KeyedEntries.h"
#include "game/progression/PlayerSavableData.h"

namespace engine::serialization {
class ObjectReader;
}

namespace hw {

class AbilProgress_Data {
 public:
  AbilProgress_Data() = default;
  explicit AbilProgress_Data(int32_t maxUnockedUpgrade_ix) : _maxUnockedUpgrade_ix(maxUnockedUpgrade_ix) {}
  /// Index of the highest bought upgrade stage, -1 for none.
  int32_t _maxUnockedUpgrade_ix = -1;
  bool operator==(const AbilProgress_Data&) const = default;
};

class PlayerAbil_Savable : public PlayerSavableData {
 public:
  /// The ten abilities every player owns, in the order empty slots take them.
  static const std::vector<std::string>& defaultAbilities();
  static constexpr std::size_t kSlots = 8;

  std::vector<std::optional<std::string>> _default_unlocked;  // not saved
  std::vector<std::optional<std::string>> _equipped = std::vector<std::optional<std::string>>(8);
  std::vector<std::string> _notEquipped;                                      // not saved: a set, in insertion order
  std::vector<std::string> _unlockedAbil_inGameNames;                         // a set, in insertion order
  std::vector<std::pair<std::string, AbilProgress_Data>> _abilProgress_data;  // a dictionary, in insertion order

  /// Adds an ability's upgrade level; false (nothing changed) when the ability has one already.
  bool addAbilProgress(std::string inGameName, AbilProgress_Data data) {
    return addEntry(_abilProgress_data, std::move(inGameName), data);
  }
  /// Sets an ability's upgrade level, adding the ability when it has none.
  void setAbilProgress(std::string inGameName, AbilProgress_Data data) {
    setEntry(_abilProgress_data, std::move(inGameName), data);
  }

  /// The repair after loading: the default abilities, the slots (names the catalogue does not offer
  /// the player are emptied; empty slots take the unequipped defaults), one progress entry per player
  /// ability of the catalogue (others dropped), the defaults unlocked, the unequipped set rebuilt.
  void OnAfterLoadFromDisk(bool& shouldResave) override;
  /// Neither absent nor "", known to the catalogue, usable by the player and not a testing ability.
  static bool isValid_forPlayer(const std::optional<std::string>& abil_inGameName);

  static PlayerAbil_Savable Deserialize(engine::serialization::ObjectReader& r);
  std::vector<uint8_t> Serialize() const;
  /// Equality of the saved fields.
  bool sameSaved(const PlayerAbil_Savable& o) const {
    return _equipped == o._equipped && _unlockedAbil_inGameNames == o._unlockedAbil_inGameNames &&
           _abilProgress_data == o._abilProgress_data;
  }
};

}  // namespace hw
