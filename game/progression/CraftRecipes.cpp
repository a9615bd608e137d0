/*
 * Matches the items laid on a crafting table against a fixed set of recipes by comparing totals
 * per colour group. The recipes are built once from a small table into a Book, which keeps them in
 * order and also indexes them by their reagents. A lookup turns storage ids into groups through
 * the loot catalogue, adds up the quantities and probes that index with a recipe that has no
 * result. The Book is constant once built, so the recipe pointers handed out stay valid while the
 * program runs.
 */
#include "game/progression/CraftRecipes.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "engine/core/log.h"

namespace hw::Crafting {

// Equal sizes plus one-way containment amount to set equality only while no group repeats within a
// list. The Book's rows and the totals in tryGetCombination are both built with one entry per
// group.
bool CraftCombin::operator==(const CraftCombin& o) const {
  if (o._reagents.size() != _reagents.size()) return false;
  return std::all_of(_reagents.begin(), _reagents.end(), [&](const CRI& r) {
    return std::find(o._reagents.begin(), o._reagents.end(), r) != o._reagents.end();
  });
}

uint32_t CraftCombin::hash() const {
  uint32_t sum = 0;
  // Equality ignores order, so the hash must too, or a query listing Red before Yellow would miss
  // its recipe.
  for (const CRI& r : _reagents) sum += r.hash();  // wrapping, order-free
  return sum;
}

namespace {

struct CombinHash {
  std::size_t operator()(const CraftCombin& c) const { return c.hash(); }
};

struct Book {
  std::vector<CraftCombin> ordered;
  // The value is an index into ordered, not a pointer, because ordered reallocates as it grows.
  std::unordered_map<CraftCombin, std::size_t, CombinHash> byReagents;

  void Add_ifNotDuplicate(CraftCombin comb) {
    if (byReagents.count(comb) != 0) {
      engine::log::error("CCC: a second recipe with the same reagents is ignored");
      return;
    }
    // The size before the push is the index the recipe is about to get. comb is copied here, since
    // the next line moves it away.
    byReagents.emplace(comb, ordered.size());
    ordered.push_back(std::move(comb));
  }

  Book() {
    using G = LootItemGroup;
    struct Row {
      LIE result;
      uint32_t totals[6];  // Yellow, Red, Purple, Green, Black, White; 0 = group not used
    };
    const Row rows[] = {
        {LIE::FutureHopes_AbilToken, {2, 2, 0, 6, 0, 0}},  {LIE::RapidPunch_AbilToken, {1, 7, 0, 0, 0, 2}},
        {LIE::ShieldBlock_AbilToken, {4, 0, 1, 2, 0, 3}},  {LIE::PeerPressure_AbilToken, {0, 2, 5, 0, 3, 0}},
        {LIE::Apathy_AbilToken, {0, 2, 4, 0, 2, 2}},       {LIE::RhythmOfFury_AbilToken, {2, 7, 1, 0, 0, 0}},
        {LIE::GroupStrike_AbilToken, {3, 4, 0, 0, 0, 3}},  {LIE::CalmingStar_AbilToken, {6, 0, 0, 2, 0, 2}},
        {LIE::ColdReproach_AbilToken, {2, 0, 5, 0, 0, 3}}, {LIE::GoodManners_AbilToken, {0, 3, 5, 0, 2, 1}},
        {LIE::DenialStomp_AbilToken, {4, 4, 0, 0, 2, 0}},
    };
    for (const Row& row : rows) {
      std::vector<CRI> reagents;
      // Column g stands for group value g + 1, so the columns must keep the enum's order: {2, 2,
      // 0, 6, 0, 0} gives groups 1, 2 and 4 with totals 2, 2 and 6.
      for (int g = 0; g < 6; ++g)
        if (row.totals[g] != 0) reagents.push_back({static_cast<G>(g + 1), row.totals[g]});
      Add_ifNotDuplicate(CraftCombin(std::move(reagents), CRSLT{row.result, 1}));
    }
  }
};

const Book& book() {
  static const Book instance;
  return instance;
}

const LootItemInfo* rowOf(uint32_t itemId) {
  const LootItemInfo* info = LootInfo::_id_to_lootItemInfo().find(itemId);
  if (!info) engine::log::error("CCC: no loot item has the storage id " + std::to_string(itemId));
  return info;
}

}  // namespace

const std::vector<CraftCombin>& CCC::recipes() { return book().ordered; }

const CraftCombin* CCC::tryGetCombination(std::span<const CraftTokenAmount> reagents) {
  std::vector<CRI> totals;
  for (const CraftTokenAmount& token : reagents) {
    const LootItemInfo* info = rowOf(token.item_id);
    if (!info) return nullptr;
    auto it = std::find_if(totals.begin(), totals.end(), [&](const CRI& c) { return c._grp == info->group(); });
    const auto quantity = static_cast<uint32_t>(token.quantity);
    // Tokens of one group merge into one entry, so two Yellow tokens of 1 count as Yellow 2. A
    // token of quantity 0 still enters its group, and no recipe holds a zero total.
    if (it == totals.end())
      totals.push_back({info->group(), quantity});
    else
      *it = CRI{info->group(), it->_quantity + quantity};
  }
  const Book& b = book();
  auto found = b.byReagents.find(CraftCombin(std::move(totals), std::nullopt));
  return found == b.byReagents.end() ? nullptr : &b.ordered[found->second];
}

std::map<LootItemGroup, int32_t> CCC::reagent_distinctCRI(std::span<const CraftTokenAmount> reagents) {
  std::map<LootItemGroup, int32_t> totals;
  // Unlike tryGetCombination, an unknown id is logged and passed over, and the other tokens still
  // count.
  for (const CraftTokenAmount& token : reagents)
    if (const LootItemInfo* info = rowOf(token.item_id)) totals[info->group()] += token.quantity;
  return totals;
}

std::vector<CRI> CCC::getCombination_byResult_SLOW_PERFORMANCE(LIE resultLIE) {
  std::vector<CRI> out;
  // Reagents of several matching recipes are joined end to end with nothing marking where one
  // stops.
  for (const CraftCombin& recipe : book().ordered)
    if (recipe.result() && recipe.result()->_lootItemEnum == resultLIE)
      out.insert(out.end(), recipe.reagents().begin(), recipe.reagents().end());
  return out;
}

}  // namespace hw::Crafting
