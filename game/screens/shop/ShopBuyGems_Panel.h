// The shop's gem bags: three bag sizes, each a number of gems in total and a range of gem kinds.
// Buying takes the price off the saved gold and adds the drawn gems to the craft items in the same
// step, and both records are marked for writing in that frame's late phase, before the reveal's
// first frame: a purchase changes gold and items together or not at all. The holders keep their
// rule of never writing over a file they could not read. The reveal only shows what was bought.
//
// Prices (gold), balanced against the kill gold of the bot's runs (tools/bot_outcomes.sh): won runs
// of Suspense Fields at difficulty 0 brought 288 and 216 gold (seeds 1 and 2). The small bag (60
// gems, enough for one or two ability recipes of about ten gems each once the kinds fit) costs
// about one and a half runs, 400 (6.7 gold a gem); the medium bag (150 gems) 900 (6.0 a gem); the
// massive bag (350 gems) 1900 (5.4 a gem), about seven runs: bigger bags pay off, none is a
// one-run purchase.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/progression/LootInfo.h"

namespace engine {
class Random;
}

namespace hw {
class CraftItems_ofPlayer;
class PlayerGameplay_Info;
}

namespace hw::GameShopPage {

enum class GemsProduct_Tier : int32_t { n60 = 10000000, n150 = 20000000, n350 = 30000000 };

struct GemsTierInfo {
  const char* header;
  int32_t totalGems;
  int32_t minKinds, maxKinds;  ///< the kind count is drawn uniformly in [minKinds, maxKinds]
};
/// The table of the bag sizes; an unknown value gives an empty header and no gems.
GemsTierInfo gemsTierInfo(GemsProduct_Tier tier);

/// The authored prices of the three bags.
constexpr int32_t kPrice_n60 = 400;
constexpr int32_t kPrice_n150 = 900;
constexpr int32_t kPrice_n350 = 1900;

/// The six gemstones in the order the draw takes them from.
const std::vector<LIE>& gemCandidates();

/// Draws `numGemTypes` distinct gem kinds and one positive amount per kind adding up to `totalNumGems`.
void ChooseGems(int32_t numGemTypes, int32_t totalNumGems, engine::Random& rng, std::vector<LIE>& kinds_,
                std::vector<int32_t>& amounts_);

/// The purchase. False (nothing changed, logged) when the saved gold no longer covers the price or
/// a record is missing. On success the gold is spent and the gems are added under their storage
/// ids, both records due for this frame's late-phase write. The kinds are drawn with `rng`, the
/// amounts with the shared generator (as the loot containers draw theirs).
bool buyGems(PlayerGameplay_Info* gold, CraftItems_ofPlayer* items, int32_t price, int32_t numGemTypes,
             int32_t totalNumGems, engine::Random& rng, std::vector<LIE>& kinds_,
             std::vector<int32_t>& amounts_);

}  // namespace hw::GameShopPage
