#include "engine/physics/pair_cache.h"

#include <algorithm>

namespace engine::physics {

void RegionStandIn::grow(std::size_t bytes) {
  // The new block first, then the old one back: the order in which an array grows.
  void* fresh = bulletRegionServes(bytes, 16) ? btAlignedAlloc(bytes, 16) : nullptr;
  release();
  block_ = fresh;
}

void RegionStandIn::release() {
  if (block_) btAlignedFree(block_);
  block_ = nullptr;
}

/// Each proxy's pairs, as lists through the pairs' places. A pair at place p has two nodes:
/// 2p for its first proxy (the lower id, Bullet's m_pProxy0) and 2p + 1 for its second. A proxy
/// with pairs has a slot (open addressing by its id) with its first node and its pair count.
struct PairCache::Links {
  struct Slot {
    int uid = -1;  // -1: empty
    int head = -1;
    int count = 0;
  };
  std::vector<int> next, prev;  // by node
  std::vector<Slot> slots;      // a power of two long
  int used = 0;
  std::vector<int> scratch;  // one call's places

  // What Bullet's own arrays would hold now (they begin with room for two pairs), and the blocks
  // of its regions they would hold: the pair array's, the hash table's and the chain table's.
  int bulletCapacity = 2;
  RegionStandIn pairBlock, hashBlock, nextBlock;

  static uint32_t home(int uid, size_t mask) { return (static_cast<uint32_t>(uid) * 2654435761u) & uint32_t(mask); }

  Slot* find(int uid) {
    const size_t mask = slots.size() - 1;
    for (size_t i = home(uid, mask);; i = (i + 1) & mask) {
      if (slots[i].uid == uid) return &slots[i];
      if (slots[i].uid < 0) return nullptr;
    }
  }
  const Slot* find(int uid) const { return const_cast<Links*>(this)->find(uid); }

  Slot& findOrAdd(int uid) {
    if (2 * (used + 1) > int(slots.size())) regrow(2 * slots.size());
    const size_t mask = slots.size() - 1;
    size_t i = home(uid, mask);
    for (; slots[i].uid >= 0; i = (i + 1) & mask)
      if (slots[i].uid == uid) return slots[i];
    ++used;
    slots[i].uid = uid;
    return slots[i];
  }

  void regrow(size_t size) {
    std::vector<Slot> old;
    old.swap(slots);
    slots.assign(size, Slot{});
    used = 0;
    for (const Slot& s : old)
      if (s.uid >= 0) findOrAdd(s.uid) = s;
  }

  // Removes the slot at i, moving later slots of its run back so that every lookup still finds them.
  void erase(Slot* at) {
    const size_t mask = slots.size() - 1;
    size_t i = size_t(at - slots.data());
    for (size_t j = (i + 1) & mask; slots[j].uid >= 0; j = (j + 1) & mask) {
      const size_t k = home(slots[j].uid, mask);
      // Slot j may move to i unless its home lies cyclically in (i, j].
      const bool stays = i <= j ? (i < k && k <= j) : (i < k || k <= j);
      if (!stays) {
        slots[i] = slots[j];
        i = j;
      }
    }
    slots[i] = Slot{};
    --used;
  }

  void link(int node, int uid) {
    Slot& s = findOrAdd(uid);
    next[node] = s.head;
    prev[node] = -1;
    if (s.head >= 0) prev[s.head] = node;
    s.head = node;
    ++s.count;
  }

  void unlink(int node, int uid) {
    Slot* s = find(uid);
    if (prev[node] >= 0)
      next[prev[node]] = next[node];
    else
      s->head = next[node];
    if (next[node] >= 0) prev[next[node]] = prev[node];
    if (--s->count == 0) erase(s);
  }

  // The node `from` now lives at `to` (its pair moved there).
  void move(int from, int to, int uid) {
    next[to] = next[from];
    prev[to] = prev[from];
    if (prev[to] >= 0)
      next[prev[to]] = to;
    else
      find(uid)->head = to;
    if (next[to] >= 0) prev[next[to]] = to;
  }
};

static_assert(bulletRegionBlockBytes(sizeof(PairCache)) == bulletRegionBlockBytes(sizeof(btHashedOverlappingPairCache)),
              "the cache takes a block of the same size as Bullet's own");

namespace {
constexpr int kSmallestRoom = 2048;  // arrays this long come from the heap, never from the regions
}

PairCache::PairCache(int room) : links_(new Links) {
  int capacity = kSmallestRoom;
  while (capacity < room) capacity *= 2;
  Links& l = *links_;
  // Bullet's constructor gave the arrays their first blocks (two pairs). Each array now takes its
  // room on the heap and gives that block back, and its stand-in takes the same block again at
  // once (a block given back is the next one of its size taken), so the regions are as they were.
  btBroadphasePairArray& pairs = getOverlappingPairArray();
  pairs.reserve(capacity);
  l.pairBlock.grow(size_t(l.bulletCapacity) * sizeof(btBroadphasePair));
  m_hashTable.resize(capacity);
  l.hashBlock.grow(size_t(l.bulletCapacity) * sizeof(int));
  m_next.resize(capacity);
  l.nextBlock.grow(size_t(l.bulletCapacity) * sizeof(int));
  for (int i = 0; i < capacity; ++i) m_hashTable[i] = m_next[i] = BT_NULL_PAIR;  // no pair yet
  l.next.assign(size_t(2) * capacity, -1);
  l.prev.assign(size_t(2) * capacity, -1);
  l.slots.assign(size_t(2) * capacity, Links::Slot{});
  l.scratch.reserve(1024);
}

PairCache::~PairCache() {
  // Bullet frees its arrays in this order (its members, last first).
  links_->nextBlock.release();
  links_->hashBlock.release();
  links_->pairBlock.release();
  delete links_;
}

btBroadphasePair* PairCache::addOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) {
  const int before = getNumOverlappingPairs();
  btBroadphasePair* pair = btHashedOverlappingPairCache::addOverlappingPair(proxy0, proxy1);
  if (!pair || getNumOverlappingPairs() == before) return pair;  // filtered out, or already there
  Links& l = *links_;
  const size_t nodes = size_t(2) * size_t(getOverlappingPairArray().capacity());
  if (l.next.size() < nodes) {  // more pairs than the room: Bullet grew its arrays on the heap
    l.next.resize(nodes, -1);
    l.prev.resize(nodes, -1);
  }
  l.link(2 * before, pair->m_pProxy0->m_uniqueId);
  l.link(2 * before + 1, pair->m_pProxy1->m_uniqueId);
  if (before == l.bulletCapacity) {
    // Bullet's arrays would grow now, the pair array first, then its two tables.
    l.bulletCapacity *= 2;
    l.pairBlock.grow(size_t(l.bulletCapacity) * sizeof(btBroadphasePair));
    l.hashBlock.grow(size_t(l.bulletCapacity) * sizeof(int));
    l.nextBlock.grow(size_t(l.bulletCapacity) * sizeof(int));
  }
  return pair;
}

void* PairCache::removeOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1,
                                       btDispatcher* dispatcher) {
  btBroadphasePair* pair = btHashedOverlappingPairCache::findPair(proxy0, proxy1);
  if (!pair) return btHashedOverlappingPairCache::removeOverlappingPair(proxy0, proxy1, dispatcher);
  btBroadphasePairArray& pairs = getOverlappingPairArray();
  const int place = int(pair - &pairs[0]);
  const int last = pairs.size() - 1;
  Links& l = *links_;
  l.unlink(2 * place, pair->m_pProxy0->m_uniqueId);
  l.unlink(2 * place + 1, pair->m_pProxy1->m_uniqueId);
  const int lastUid0 = pairs[last].m_pProxy0->m_uniqueId, lastUid1 = pairs[last].m_pProxy1->m_uniqueId;
  void* info = btHashedOverlappingPairCache::removeOverlappingPair(proxy0, proxy1, dispatcher);
  if (place != last) {  // Bullet moved the last pair into the freed place
    l.move(2 * last, 2 * place, lastUid0);
    l.move(2 * last + 1, 2 * place + 1, lastUid1);
  }
  return info;
}

std::vector<int>& PairCache::placesOf(const btBroadphaseProxy* proxy) {
  Links& l = *links_;
  l.scratch.clear();
  if (const Links::Slot* s = l.find(proxy->m_uniqueId))
    for (int node = s->head; node >= 0; node = l.next[node]) l.scratch.push_back(node / 2);
  std::sort(l.scratch.begin(), l.scratch.end());
  return l.scratch;
}

void PairCache::removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
  // Bullet walks every place from the first and removes the proxy's pairs as it meets them; a
  // removal moves the last pair into the freed place, which the walk then looks at again. So the
  // pair removed next is always the one at the proxy's lowest place; when the last pair moved is
  // the proxy's too, that place holds it and it goes next.
  std::vector<int>& places = placesOf(proxy);
  btBroadphasePairArray& pairs = getOverlappingPairArray();
  size_t lo = 0, hi = places.size();
  while (lo < hi) {
    const int place = places[lo];
    const int last = pairs.size() - 1;
    const bool lastIsOurs = place != last && places[hi - 1] == last;
    btBroadphasePair& pair = pairs[place];
    removeOverlappingPair(pair.m_pProxy0, pair.m_pProxy1, dispatcher);
    if (lastIsOurs)
      --hi;  // it now sits at `place`, still the lowest
    else
      ++lo;
  }
}

void PairCache::cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
  // Bullet's walk cleans the proxy's pairs in the order of their places, and cleaning moves none.
  btBroadphasePairArray& pairs = getOverlappingPairArray();
  for (int place : placesOf(proxy)) cleanOverlappingPair(pairs[place], dispatcher);
}

namespace {
/// Lets every pair in while the pairs are laid out again (each was let in when it was first made).
struct LetAllIn : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy*, btBroadphaseProxy*) const override { return true; }
};
}  // namespace

void PairCache::keepRoom(int room, int proxyPairs) {
  Links& l = *links_;
  if (size_t(proxyPairs) > l.scratch.capacity()) l.scratch.reserve(size_t(proxyPairs));
  btBroadphasePairArray& pairs = getOverlappingPairArray();
  if (room <= pairs.capacity()) return;
  int capacity = pairs.capacity();  // a power of two: Bullet's hash masks with capacity - 1
  while (capacity < room) capacity *= 2;
  // Bullet's hash of a pair is its own (the tables are found with capacity - 1 as the mask): the
  // pairs are emptied out and added again in their order through Bullet's own add, each at the
  // place it had, and each then takes back its whole record (its algorithm and user data).
  std::vector<btBroadphasePair> kept(size_t(pairs.size()));
  for (int i = 0; i < pairs.size(); ++i) kept[size_t(i)] = pairs[i];
  pairs.resizeNoInitialize(0);
  pairs.reserve(capacity);
  m_hashTable.resize(capacity);
  m_next.resize(capacity);
  for (int i = 0; i < capacity; ++i) m_hashTable[i] = m_next[i] = BT_NULL_PAIR;
  btOverlapFilterCallback* filter = getOverlapFilterCallback();
  btOverlappingPairCallback* ghost = m_ghostPairCallback;
  LetAllIn all;
  setOverlapFilterCallback(&all);
  m_ghostPairCallback = nullptr;  // no pair is new
  for (const btBroadphasePair& p : kept) {
    btBroadphasePair* again = btHashedOverlappingPairCache::addOverlappingPair(p.m_pProxy0, p.m_pProxy1);
    *again = p;
  }
  m_ghostPairCallback = ghost;
  setOverlapFilterCallback(filter);
  const size_t nodes = size_t(2) * size_t(capacity);
  l.next.resize(nodes, -1);
  l.prev.resize(nodes, -1);
  if (l.slots.size() < nodes) l.regrow(nodes);
}

int PairCache::pairsOf(const btBroadphaseProxy* proxy) const {
  const Links::Slot* s = links_->find(proxy->m_uniqueId);
  return s ? s->count : 0;
}

}  // namespace engine::physics
