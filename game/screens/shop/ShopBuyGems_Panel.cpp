#include "game/screens/shop/ShopBuyGems_Panel.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "game/progression/CraftItems_ofPlayer.h"
#include "game/progression/PlayerGameplay_Info.h"
#include "game/scenes/flow/ClassicScene_Rewards.h"

namespace hw::GameShopPage {



GemsTierInfo gemsTierInfo(GemsProduct_Tier tier) {
  switch (tier) {
    case GemsProduct_Tier::n60: return {"Buy Small Pack of Gems", 60, 3, 4};
    case GemsProduct_Tier::n150: return {"Buy Medium Pack of Gems", 150, 3, 5};
    case GemsProduct_Tier::n350: return {"Buy Massive Pack of Gems", 350, 3, 6};
  }
  return {"", 0, 0, 0};
}

const std::vector<LIE>& gemCandidates() {
  static const std::vector<LIE> k{LIE::AmberGemstone, LIE::DiamondGemstone, LIE::EmeraldGemstone,
                                  LIE::OnyxGemstone,  LIE::RubyGemstone,    LIE::TopazGemstone};
  return k;
}

void ChooseGems(int32_t numGemTypes, int32_t totalNumGems, engine::Random& rng, std::vector<LIE>& kinds_,
                std::vector<int32_t>& amounts_) {
  kinds_.clear();
  std::vector<LIE> candidates = gemCandidates();
  const int32_t n = std::min<int32_t>(numGemTypes, static_cast<int32_t>(candidates.size()));
  amounts_ = n > 0 ? ClassicScene_Rewards::giveQuantities_toTokens(n, totalNumGems) : std::vector<int32_t>{};
  for (int32_t i = 0; i < n; ++i) {
    const int ix = rng.range(0, static_cast<int>(candidates.size()));
    kinds_.push_back(candidates[static_cast<size_t>(ix)]);
    candidates.erase(candidates.begin() + ix);
  }
}

bool buyGems(PlayerGameplay_Info* gold, CraftItems_ofPlayer* items, int32_t price, int32_t numGemTypes,
             int32_t totalNumGems, engine::Random& rng, std::vector<LIE>& kinds_, std::vector<int32_t>& amounts_) {
  kinds_.clear();
  amounts_.clear();
  if (!gold || !items) {
    engine::log::error("ShopBuyGems_Panel: no gold or craft-item record; nothing bought");
    return false;
  }
  if (price < 0 || gold->_goldFromDisk() < price) {
    engine::log::warning("ShopBuyGems_Panel: the saved gold no longer covers " + std::to_string(price) + "; nothing bought");
    return false;
  }
  std::vector<LIE> kinds;
  std::vector<int32_t> amounts;
  ChooseGems(numGemTypes, totalNumGems, rng, kinds, amounts);
  const auto& ids = Crafting::LootInfo::_lootItemEnum_toID();
  for (LIE k : kinds)
    if (!ids.contains(k)) {
      engine::log::error("ShopBuyGems_Panel: a gem without a storage id; nothing bought");
      return false;
    }
  gold->plusGold_directlyToSavable(-price, true);
  for (size_t i = 0; i < kinds.size() && i < amounts.size(); ++i)
    items->AddItem_orAppend_inNewSlot(static_cast<int32_t>(ids.at(kinds[i])), amounts[i]);
  kinds_ = std::move(kinds);
  amounts_ = std::move(amounts);
  return true;
}

}  // namespace hw::GameShopPage
