// The ability catalogue: one data asset, "AbilityManager", loaded by name on first use. It maps
// every ability class to its AbilityInfo entry and keeps helper maps from in-game names and class
// names to classes, the set of classes the player may own and the loot item of each player
// ability's card token.
//
// Rules:
// - An ability class is its entry in the type registry (`AbilityClass`); the content names it by
//   its registered class name.
// - Lookups that answer a class or an entry answer none for a name or class the catalogue does not
//   hold; the by-name lookups also log a line (names come from save files).
// - The entries live in `typeToInfo_values` and are never resized after loading, so an entry
//   pointer stays valid for the catalogue's life (the whole run).
// - The live abilities and the charging abilities are run-time state: they live in the world's
//   AbilityRuntime, not here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/data_asset.h"
#include "engine/core/fields.h"
#include "engine/core/type_registry.h"
#include "game/combat/abilities/AbilityInfo.h"

namespace hw {

class AbilityManager : public engine::DataAsset {
 public:
  static constexpr const char* kAssetName = "AbilityManager";

  /// The catalogue: loads the data asset "AbilityManager" when none is in use. Null (logged once
  /// by the loader) when the asset is missing or of another type.
  static AbilityManager* instance();
  /// Uses the given catalogue (one made from text, for tests and tools) instead of the packaged
  /// asset; null goes back to the packaged one. The caller keeps it alive while it is in use.
  static void useCatalogue(AbilityManager* catalogue);
  /// Core's start-up step: `instance` is what makes the catalogue load at scene start.
  static void InitByCore_duringAwake();

  // Lookups ---------------------------------------------------------------------------------------
  const AbilityInfo* getAbilityInfo(AbilityClass abilityClass) const;
  AbilityClass getAbilType_from_inGameName(std::string_view inGameName) const;
  AbilityClass getAbilType_from_className(std::string_view className) const;
  /// The entry of that name; none, with a log line, for a name the catalogue does not hold.
  const AbilityInfo* getAbilInfo_from_InGameName(std::string_view inGameName) const;
  const AbilityInfo* getAbilInfo_from_className(std::string_view className) const;
  /// The LIE value of a player ability's token; none, with a log line, for an unknown name.
  std::optional<int64_t> playerAbil_inGameName_toLIE(std::string_view inGameName) const;
  /// The player ability classes, in catalogue order.
  std::vector<AbilityClass> getPlayerType_abils_copy() const { return _playerType_Abils; }
  /// The same list read in place.
  const std::vector<AbilityClass>& playerType_abils() const { return _playerType_Abils; }
  /// Every entry, in catalogue order.
  const std::vector<AbilityInfo>& entries() const { return typeToInfo_values; }

  /// Rebuilds the in-game-name and class-name maps (a repeated name keeps its first class).
  void reconstruct_HelperDictionaries();

  // Stored form -------------------------------------------------------------------------------------
  void describeFields(engine::FieldVisitor& v) override;
  /// Rebuilds the class map, the name maps, the player set and the token map.
  void onAfterLoad() override;
  /// Refills the stored lists pairwise from the class map.
  void OnBeforeSerialize();

  /// A palette of outline colours (the charging outline takes its colour from the intent).
  std::vector<engine::Color> outlineColors = defaultOutlineColors();
  /// Registered class names of the entries, pairwise with the entries.
  std::vector<std::string> typeToInfo_keys;
  std::vector<AbilityInfo> typeToInfo_values;
  /// A set of class names; no run-time step reads it.
  std::vector<std::string> _abilNamesTo_manualRemove{"PlayerCharacterAbility"};

  static std::vector<engine::Color> defaultOutlineColors();

 private:
  std::unordered_map<AbilityClass, const AbilityInfo*> _AbilType_to_abilInfo;
  std::unordered_map<std::string, AbilityClass, StringHash, std::equal_to<>> _abilInGameName_to_abilType;
  std::unordered_map<std::string, AbilityClass, StringHash, std::equal_to<>> _abilClassName_to_abilType;
  std::vector<AbilityClass> _playerType_Abils;
  std::unordered_map<std::string, int64_t, StringHash, std::equal_to<>> _playerAbil_inGameName_to_LIE;
};

}  // namespace hw
