// The gold sample (--gold-sample): two straw training dummies on the demo field stand in for slain
// monsters and pay kill gold. At frame 10 the left one's 12 gold flies from its chest
// point to the gold counter in the bottom right corner as 12 coins; at frame 70 the right one's 30
// gold follows as 30 coins, so a screenshot at frame 100 shows the counter at 12 and the second
// burst of coins on its curved paths. The HUD is the content template "Gold HUD" (the pooled screen
// coins and the counter); the awards go through the scene's LootSpawn_Manager as a kill's do.
#pragma once

#include <glm/vec3.hpp>

#include "engine/core/world.h"

namespace hw::demo {

struct GoldAward {
  glm::vec3 at;  ///< the dummy's feet on the demo field
  int frame;     ///< the frame the gold is paid in
  int gold;
};
inline constexpr GoldAward kGoldAwards[2] = {{{-3.0f, 0.0f, -3.0f}, 10, 12}, {{2.6f, 0.0f, -2.0f}, 70, 30}};
/// The chest point the coins start from, above a dummy's feet.
inline constexpr float kGoldChestHeight = 1.5f;
inline constexpr const char* kGoldCountName = "Gold Count";

void registerGoldSampleTypes();

/// Builds the sample in `world` after its first scene loaded.
void buildGoldSample(engine::World& world);

}  // namespace hw::demo
