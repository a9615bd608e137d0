// LootInfo: the fixed loot catalogue. Every loot item has a storage id (the number save files,
// craft-item records and tokens carry; 0 is the empty NOTHING item), a LIE value used in code, an
// in-game name, a description, a type and a colour group. The catalogue is built on first use and
// never changes; its storage ids are part of the save-file format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/fields.h"

namespace engine::ui {
class Graphic;
}

namespace hw {

/// A loot item in code (121 members, 0 to 120). Members without a catalogue row have no storage id.
enum class LIE : int32_t {
#define HW_LIE(name, value) name = value,
#include "game/progression/LootItemValues.inc"
#undef HW_LIE
};

/// The member name of a LIE value ("RapidPunch_AbilToken"); empty for a value outside 0..120.
std::string_view lieName(LIE value);
/// Registers LIE by name ("LIE") in the type registry, where the ability catalogue finds each
/// player ability's token item. Call before the catalogue loads; a repeated call changes nothing.
void registerLootItemEnum();

namespace Crafting {

enum class LootItemGroup : int32_t { Yellow = 1, Red = 2, Purple = 3, Green = 4, Black = 5, White = 6 };
enum class LootItemType : int32_t { Reagent = 1, AbilityToken = 2, Item = 3, Gemstone = 4, PerkToken = 5000 };

/// One catalogue row, read-only once made.
class LootItemInfo {
 public:
  LootItemInfo(LIE lootItemEnum, std::string inGameName, std::string description, LootItemType type,
               LootItemGroup group)
      : _LootItemEnum(lootItemEnum),
        _inGameName(std::move(inGameName)),
        _description(std::move(description)),
        _group(group),
        _type(type) {}
  LIE lootItemEnum() const { return _LootItemEnum; }
  const std::string& inGameName() const { return _inGameName; }
  const std::string& description() const { return _description; }
  LootItemGroup group() const { return _group; }
  LootItemType type() const { return _type; }

 private:
  LIE _LootItemEnum;
  std::string _inGameName;
  std::string _description;
  LootItemGroup _group;
  LootItemType _type;
};

/// A fixed map that keeps its insertion order. `at` on a missing key is a programming error: it logs
/// and throws std::out_of_range; `find` answers null instead.
template <class K, class V>
class OrderedTable {
 public:
  explicit OrderedTable(const char* keyKind) : _keyKind(keyKind) {}
  void add(K key, V value) {
    _index.emplace(key, _entries.size());
    _entries.emplace_back(key, std::move(value));
  }
  const V* find(K key) const {
    auto it = _index.find(key);
    return it == _index.end() ? nullptr : &_entries[it->second].second;
  }
  const V& at(K key) const;
  bool contains(K key) const { return _index.count(key) != 0; }
  std::size_t size() const { return _entries.size(); }
  auto begin() const { return _entries.begin(); }
  auto end() const { return _entries.end(); }

 private:
  std::vector<std::pair<K, V>> _entries;
  std::unordered_map<K, std::size_t> _index;
  const char* _keyKind;
};

/// Logs the missing key and throws std::out_of_range.
[[noreturn]] void missingLootKey(const char* table, int64_t key);

template <class K, class V>
const V& OrderedTable<K, V>::at(K key) const {
  if (const V* v = find(key)) return *v;
  missingLootKey(_keyKind, static_cast<int64_t>(key));
}

/// The catalogue; class-wide, built once on first use.
class LootInfo {
 public:
  /// Storage id to row, 107 rows in catalogue order.
  static const OrderedTable<uint32_t, LootItemInfo>& _id_to_lootItemInfo();
  /// LIE value to storage id, 105 entries (no SLOT_AVAILABLE).
  static const OrderedTable<LIE, uint32_t>& _lootItemEnum_toID();

  static constexpr engine::Color YellowItemGrp_color{1.f, 0.665f, 0.f};
  static constexpr engine::Color RedItemGrp_color{1.f, 0.285f, 0.155f};
  static constexpr engine::Color PurpleItemGrp_color{0.781f, 0.363f, 1.f};
  static constexpr engine::Color GreenItemGrp_color{0.269f, 1.f, 0.65f};
  static constexpr engine::Color BlackItemGrp_color{0.475f, 0.526f, 0.556f};
  static constexpr engine::Color WhiteItemGrp_color{1.f, 0.916f, 0.816f};
  static constexpr engine::Color YellowItemGrp_textColor{1.f, 0.743f, 0.212f};
  static constexpr engine::Color RedItemGrp_textColor{1.f, 0.472f, 0.458f};
  static constexpr engine::Color PurpleItemGrp_textColor{0.826f, 0.68f, 1.f};
  static constexpr engine::Color GreenItemGrp_textColor{0.42f, 1.f, 0.6f};
  static constexpr engine::Color WhiteItemGrp_textColor{1.f, 0.995f, 0.92f};
  static constexpr engine::Color BlackItemGrp_textColor{0.57f, 0.567f, 0.567f};

  /// The gem / text colour of a group; none for a value outside 1..6.
  static std::optional<engine::Color> gemColor_ofGroup(int32_t grp);
  static std::optional<engine::Color> textColor_ofGroup(int32_t grp);
  /// Colour a text or image by group; a value outside 1..6 leaves the colour as it is.
  static void setTextColor_via_itemGrp(engine::ui::Graphic& text, int32_t grp);
  static void SetGemColor_via_itemGrp(engine::ui::Graphic& img, int32_t grp);

  /// The member name up to "_AbilToken" / "_PerkToken": the player ability's (perk's) class name.
  /// A value whose name lacks the marker gives the whole member name, with a log line.
  static std::string Ability_ClassName_fromAbilToken(LIE token);
  static std::string Perk_ClassName_fromPerkToken(LIE token);
};

}  // namespace Crafting
}  // namespace hw
