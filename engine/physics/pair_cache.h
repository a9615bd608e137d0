// Internal to engine/physics: the broadphase's pair cache and the room its storage keeps.
// Never included by other modules (Bullet types).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <btBulletCollisionCommon.h>

namespace engine::physics {

/// The bytes a block of `size` takes in Bullet's regions (bullet_memory.cpp: a 16-byte header,
/// then the size rounded up to 16 bytes): blocks of equal takes share their free list.
constexpr std::size_t bulletRegionBlockBytes(std::size_t size) { return (size + 16 + 15) / 16 * 16; }
/// Whether Bullet's memory serves a block of this size and alignment from its regions (false:
/// from the heap, which the regions never see).
bool bulletRegionServes(std::size_t size, int alignment);

/// A block of Bullet's memory held in the place of storage that lives elsewhere.
///
/// Bullet's tree orders its nodes by their addresses (its incremental optimisation swaps a node
/// with its parent when the parent sits higher), and its nodes come from the same regions as
/// every other Bullet block. Storage given room on the heap instead of growing in the regions
/// would hand the tree other blocks from then on, and so other trees, other pair orders and other
/// contacts. A stand-in takes from the regions, at the same moments, the blocks that the grown
/// storage would have taken there: the regions hand out every other block exactly as before.
class RegionStandIn {
 public:
  RegionStandIn() = default;
  RegionStandIn(const RegionStandIn&) = delete;
  RegionStandIn& operator=(const RegionStandIn&) = delete;
  ~RegionStandIn() { release(); }
  /// What growing an array from its present block to `bytes` does to the regions: the new block
  /// is taken, then the old one given back (only blocks the regions serve are taken).
  void grow(std::size_t bytes);
  /// Gives the block back, as freeing the array would.
  void release();
  bool held() const { return block_ != nullptr; }

 private:
  void* block_ = nullptr;
};

/// Bullet's hashed pair cache (its pairs, their order and its lookups are Bullet's own) with two
/// additions that change none of them:
/// - room: the pair array and its hash tables are made with room for `room` pairs (on the heap),
///   so a crowd's pairs allocate nothing until they outnumber it; stand-ins (RegionStandIn) take
///   from Bullet's regions the blocks that the growing arrays would have taken;
/// - each proxy's pairs are known (a list per proxy through the pairs' places), so removing or
///   cleaning a proxy's pairs visits those pairs only, not every pair. They are visited in the
///   order Bullet's walk over the whole array meets them: the walk removes a proxy's pair at the
///   lowest place first, and a removal moves the last pair into the freed place, so when that
///   last pair is the proxy's own too it is met again at the same place.
/// The cache takes the same block as Bullet's (the broadphase allocates and frees it as it would its own).
class PairCache : public btHashedOverlappingPairCache {
 public:
  explicit PairCache(int room);
  ~PairCache() override;

  btBroadphasePair* addOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) override;
  void* removeOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1, btDispatcher* dispatcher) override;
  void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
  void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;

  /// The number of pairs `proxy` is a side of.
  int pairsOf(const btBroadphaseProxy* proxy) const;

  /// Gives the pair array and its tables room for `room` pairs (rounded up to a power of two),
  /// and one proxy's walk room for `proxyPairs`, on the heap: a crowd grown past the room the
  /// cache was made with finds it before its pairs do (the world asks as its colliders' room
  /// grows, outside play's frames). The pairs keep their places and their order; the regions'
  /// stand-ins are untouched (they stand for what Bullet's own arrays would hold).
  void keepRoom(int room, int proxyPairs);

  struct Links;

 private:
  /// The places of `proxy`'s pairs, lowest first, in the scratch list.
  std::vector<int>& placesOf(const btBroadphaseProxy* proxy);
  Links* links_;  // owned (one pointer: the cache stays Bullet's size)
};

}  // namespace engine::physics
