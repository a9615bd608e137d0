// The recipe book: which ability token the crafting table makes from the items laid on it. A recipe
// gives, per colour group, the exact total of items of that group; the items on the table match when
// their per-group totals are exactly the recipe's (same groups, same totals, no other group).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "game/progression/LootInfo.h"

namespace hw::Crafting {

/// One reagent of a recipe: a colour group and its total.
struct CRI {
  LootItemGroup _grp = LootItemGroup::Yellow;
  uint32_t _quantity = 0;
  friend bool operator==(const CRI&, const CRI&) = default;
  uint32_t hash() const { return static_cast<uint32_t>(_grp) * 397u ^ _quantity; }
};

/// What a recipe makes.
struct CRSLT {
  LIE _lootItemEnum = LIE::NOTHING;
  int32_t _quantity = 1;
};

/// One recipe, or a query shaped like one (no result). Equality and hash ignore the result and the
/// order of the reagents.
class CraftCombin {
 public:
  CraftCombin(std::vector<CRI> reagents, std::optional<CRSLT> result)
      : _reagents(std::move(reagents)), _result(result) {}
  const std::vector<CRI>& reagents() const { return _reagents; }
  const std::optional<CRSLT>& result() const { return _result; }
  CraftCombin Clone() const { return *this; }
  bool operator==(const CraftCombin& o) const;
  uint32_t hash() const;

 private:
  std::vector<CRI> _reagents;
  std::optional<CRSLT> _result;
};

/// A token on the table as the book sees it: its storage id and how many items it stands for.
struct CraftTokenAmount {
  uint32_t item_id = 0;
  int32_t quantity = 0;
};

/// The book; class-wide, built once on first use.
class CCC {
 public:
  /// The recipe the tokens make, or null. A storage id without a catalogue row matches nothing (logged).
  static const CraftCombin* tryGetCombination(std::span<const CraftTokenAmount> reagents);
  /// The tokens' totals per colour group, an entry only for groups that occur.
  static std::map<LootItemGroup, int32_t> reagent_distinctCRI(std::span<const CraftTokenAmount> reagents);
  /// Copies of the reagents of every recipe making `resultLIE`, in book order; empty when none does.
  static std::vector<CRI> getCombination_byResult_SLOW_PERFORMANCE(LIE resultLIE);
  /// The recipes in the order they were added.
  static const std::vector<CraftCombin>& recipes();
};

}  // namespace hw::Crafting
