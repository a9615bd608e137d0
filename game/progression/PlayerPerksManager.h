// PlayerPerksManager: the perk catalogue, one data asset "PlayerPerksManager" loaded by name on
// first use. It names every perk class (a registered PlayerPerk subclass) with its in-game name,
// description and card picture, and maps in-game names to classes and to the loot item of the
// perk's token ("<class name>_PerkToken").
//
// Rules:
// - The stored form is two parallel lists, `typeToInfo_keys` (registered class names) and
//   `typeToInfo_values`; an unpaired entry or a class that does not exist is left out with a log line.
// - Lookups by in-game name answer none for a name the catalogue does not hold (names come from
//   save files); the entries are never resized after loading, so entry pointers stay valid.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/data_asset.h"
#include "engine/core/fields.h"
#include "engine/core/type_registry.h"
#include "engine/ui/graphic.h"
#include "game/combat/abilities/AbilityInfo.h"
#include "game/progression/LootInfo.h"

namespace hw {

/// A perk class: its entry in the type registry.
using PerkClass = const engine::TypeInfo*;

/// One catalogue entry.
class PlayerPerk_Info {
 public:
  std::string inGameName;
  std::string description;
  engine::AssetRef<engine::ui::Sprite> thumbnail;
  void describeFields(engine::FieldVisitor& v) {
    engine::field(v, "inGameName", inGameName);
    engine::field(v, "description", description);
    engine::field(v, "thumbnail", thumbnail);
  }
};

class PlayerPerksManager : public engine::DataAsset {
 public:
  static constexpr const char* kAssetName = "PlayerPerksManager";

  /// The catalogue: loads the data asset when none is in use. Null (logged by the loader) when the
  /// asset is missing or of another type.
  static PlayerPerksManager* instance();
  /// Uses the given catalogue (made from text, for tests and tools) instead of the packaged asset;
  /// null goes back to the packaged one. The caller keeps it alive while it is in use.
  static void useCatalogue(PlayerPerksManager* catalogue);

  /// Every perk class of the catalogue, in catalogue order.
  std::vector<PerkClass> getPlayerType_perks_copy() const;
  /// Calls `visit(cls)` for the same classes in the same order (no list is made).
  template <class Visit>
  void forEachPlayerType_perk(Visit&& visit) const {
    for (const auto& [cls, info] : _perkType_to_perkInfo) visit(cls);
  }
  size_t perkCount() const { return _perkType_to_perkInfo.size(); }
  const PlayerPerk_Info* getPerkInfo(PerkClass perkType) const;
  /// None for a name the catalogue does not hold.
  const PlayerPerk_Info* getPerkInfo_from_inGameName(std::string_view perk_name_inGame) const;
  PerkClass getPerkType_fromInGameName(std::string_view perk_name_inGame) const;
  /// The loot item of the perk's token; none, with a log line, for an unknown name.
  std::optional<LIE> perk_inGameName_toLIE(std::string_view perk_inGameName) const;

  /// Rebuilds the in-game-name map (a repeated name keeps its first class).
  void reconstruct_HelperDictionaries();

  void describeFields(engine::FieldVisitor& v) override;
  /// Rebuilds the class map, the name map and the token map from the two stored lists.
  void onAfterLoad() override;

  std::vector<std::string> typeToInfo_keys;
  std::vector<PlayerPerk_Info> typeToInfo_values;

 private:
  std::vector<std::pair<PerkClass, const PlayerPerk_Info*>> _perkType_to_perkInfo;  // catalogue order
  std::unordered_map<std::string, PerkClass, StringHash, std::equal_to<>> _perkInGameName_to_perkType;
  std::unordered_map<std::string, LIE, StringHash, std::equal_to<>> _playerPerk_inGameName_to_LIE;
};

}  // namespace hw
