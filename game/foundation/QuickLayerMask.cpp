/*
 * Builds the collision masks on the first call to get() and returns the same constant object from
 * then on, so later changes to the layers are not picked up.
 */
#include "game/foundation/QuickLayerMask.h"

#include "game/foundation/MiscFunctions.h"

namespace hw {

uint32_t QuickLayerMask::bit(std::string_view name) { return MiscFunctions::combineCollisionLayers({name}); }

const QuickLayerMask& QuickLayerMask::get() {
  static const QuickLayerMask m = [] {
    QuickLayerMask q{};
    q.terrain = bit("Terrain");
    q.navMeshColliders =
        MiscFunctions::combineCollisionLayers({"NavMesh-generating Geometry", "Collider to sample NavMesh"});
    // Combined masks must follow their parts: q starts zeroed, so a part read too early would add
    // no bits.
    q.projectileSurface = q.terrain | q.navMeshColliders;
    q.monster = bit("Monster");
    q.enemyOfplayer = q.monster;
    q.player = bit("Player");
    q.villager = bit("Villager");
    q.player_villager = q.player | q.villager;
    q.friendlyToPlayer = q.player_villager;
    q.villagerTouch = q.villager | bit("TouchOnly");
    q.monsterProjectileAbil = q.projectileSurface | q.friendlyToPlayer;
    return q;
  }();
  return m;
}

}  // namespace hw
