// QuickLayerMask: collision masks built once from the project's layer names. A layer name the
// project does not define sets no bit (and is logged once).
#pragma once

#include <cstdint>
#include <string_view>

namespace hw {

struct QuickLayerMask {
  uint32_t terrain;
  uint32_t navMeshColliders;
  uint32_t projectileSurface;
  uint32_t monster;
  uint32_t enemyOfplayer;
  uint32_t player;
  uint32_t villager;
  uint32_t player_villager;
  uint32_t friendlyToPlayer;
  uint32_t villagerTouch;
  uint32_t monsterProjectileAbil;

  /// The masks of the project's layers (built on first use).
  static const QuickLayerMask& get();
  /// The bit of one named layer; 0 for an undefined name.
  static uint32_t bit(std::string_view name);
};

}  // namespace hw
