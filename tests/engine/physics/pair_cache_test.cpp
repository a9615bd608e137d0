// The broadphase's pair cache and the dispatcher's manifold list against Bullet's own: the same
// pairs in the same order after every kind of change, a proxy's pairs removed and cleaned in the
// order Bullet's walk takes them, and the same blocks taken from and given back to Bullet's
// regions at the same moments (Bullet's tree orders its nodes by their addresses, so any other
// block handed to it changes its trees).
//
// This program never makes a physics world: Bullet's memory is a recorder of its own (below),
// installed before any Bullet object exists.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include <btBulletCollisionCommon.h>

#include "engine/physics/bullet_bridge.h"
#include "engine/physics/pair_cache.h"

namespace {

using engine::physics::bulletRegionBlockBytes;
using engine::physics::bulletRegionServes;
using engine::physics::PairCache;

// Bullet's regions as bullet_memory.cpp keeps them, with block numbers for addresses: a block
// given back goes on its size's free list, and a block taken comes off that list (the last one
// given back first) or is a new one. Only blocks the regions would serve are followed.
struct Regions {
  std::map<size_t, std::vector<int>> free;  // by block bytes
  std::map<void*, std::pair<size_t, int>> live;
  int made = 0;
  bool on = false;
  std::vector<int> handed;  // the blocks handed out for what the test itself takes, in order
};
Regions gRegions;

void* regionTake(size_t size, int alignment) {
  void* p = std::aligned_alloc(16, (size + 15) / 16 * 16);
  if (gRegions.on && bulletRegionServes(size, alignment)) {
    const size_t bytes = bulletRegionBlockBytes(size);
    std::vector<int>& list = gRegions.free[bytes];
    int block = gRegions.made;
    if (list.empty()) {
      ++gRegions.made;
    } else {
      block = list.back();
      list.pop_back();
    }
    gRegions.live[p] = {bytes, block};
  }
  return p;
}
void regionGiveBack(void* p) {
  if (auto it = gRegions.live.find(p); it != gRegions.live.end()) {
    gRegions.free[it->second.first].push_back(it->second.second);
    gRegions.live.erase(it);
  }
  std::free(p);
}
const bool installed = [] {
  btAlignedAllocSetCustomAligned(&regionTake, &regionGiveBack);
  return true;
}();

void startRegions() {
  gRegions = {};
  gRegions.on = true;
}
// A block the test takes itself (standing for another Bullet object: a tree node, a shape).
void* takeOther(size_t size) {
  void* p = btAlignedAlloc(size, 16);
  if (auto it = gRegions.live.find(p); it != gRegions.live.end()) gRegions.handed.push_back(it->second.second);
  return p;
}
// What the regions handed out and what their free lists hold at the end.
std::pair<std::vector<int>, std::map<size_t, std::vector<int>>> stopRegions() {
  gRegions.on = false;
  std::map<size_t, std::vector<int>> lists;
  for (auto& [bytes, list] : gRegions.free)
    if (!list.empty()) lists[bytes] = list;
  return {std::move(gRegions.handed), std::move(lists)};
}

// Every pair removed or cleaned, in order (each removal cleans its pair first).
using Log = std::vector<std::pair<int, int>>;
template <class Cache>
struct Logged : Cache {
  using Cache::Cache;
  Log* log = nullptr;
  void cleanOverlappingPair(btBroadphasePair& pair, btDispatcher* dispatcher) override {
    if (log) log->push_back({pair.m_pProxy0->m_uniqueId, pair.m_pProxy1->m_uniqueId});
    Cache::cleanOverlappingPair(pair, dispatcher);
  }
};
struct BulletCache : Logged<btHashedOverlappingPairCache> {};
struct OurCache : Logged<PairCache> {
  explicit OurCache(int room) : Logged<PairCache>(room) {}
};

std::vector<std::pair<int, int>> pairsOf(btOverlappingPairCache& cache) {
  std::vector<std::pair<int, int>> out;
  const btBroadphasePairArray& a = cache.getOverlappingPairArray();
  for (int i = 0; i < a.size(); ++i) out.push_back({a[i].m_pProxy0->m_uniqueId, a[i].m_pProxy1->m_uniqueId});
  return out;
}

// Plays the same changes on any cache: pairs coming and going among `n` proxies, a proxy's pairs
// cleaned or removed (as a removed collider's are), and walks that drop some pairs (as the
// broadphase's clean-up does). `check` runs after each change.
// `adds` of every 100 changes add a pair (the rest remove, clean and walk).
template <class Check>
void play(btOverlappingPairCache& cache, std::vector<btBroadphaseProxy>& proxies, uint32_t seed, int changes,
          unsigned adds, Check&& check) {
  std::mt19937 random(seed);
  const int n = int(proxies.size());
  auto any = [&] { return &proxies[random() % n]; };
  struct Drop : btOverlapCallback {
    int modulus;
    bool processOverlap(btBroadphasePair& p) override {
      return (p.m_pProxy0->m_uniqueId + p.m_pProxy1->m_uniqueId) % modulus == 0;
    }
  };
  for (int i = 0; i < changes; ++i) {
    const unsigned kind = random() % 100 < adds ? 0 : 55 + random() % 45;
    if (kind < 55) {
      btBroadphaseProxy* a = any();
      btBroadphaseProxy* b = any();
      if (a != b) cache.addOverlappingPair(a, b);
    } else if (kind < 75) {
      cache.removeOverlappingPair(any(), any(), nullptr);
    } else if (kind < 86) {
      btBroadphaseProxy* p = any();
      cache.cleanProxyFromPairs(p, nullptr);
      cache.removeOverlappingPairsContainingProxy(p, nullptr);
    } else if (kind < 94) {
      cache.cleanProxyFromPairs(any(), nullptr);
    } else if (kind < 98) {
      Drop drop;
      drop.modulus = 5 + int(random() % 20);
      cache.processAllOverlappingPairs(&drop, nullptr);
    } else {
      cache.removeOverlappingPairsContainingProxy(any(), nullptr);
    }
    check(i);
  }
}

std::vector<btBroadphaseProxy> makeProxies(int n) {
  std::vector<btBroadphaseProxy> proxies(n);
  for (int i = 0; i < n; ++i) {
    proxies[i].m_uniqueId = i + 1;
    proxies[i].m_collisionFilterGroup = -1;
    proxies[i].m_collisionFilterMask = -1;
  }
  return proxies;
}

TEST(PairCache, KeepsBulletsPairsInBulletsOrderThroughEveryKindOfChange) {
  // Few proxies make long lists (removing a proxy's pairs then often meets the last pair as its
  // own); many make pairs beyond the cache's room, so its arrays grow as Bullet's.
  // With `grows`, the cache is given more room four times along the way (as a crowd's growing
  // colliders give it): its pairs keep their places and every later change goes as Bullet's.
  for (auto [n, changes, adds, seed, grows] :
       {std::tuple{6, 3000, 55u, 1u, false}, {24, 6000, 55u, 2u, false}, {160, 20000, 92u, 3u, false},
        {400, 30000, 97u, 4u, false}, {24, 6000, 55u, 2u, true}, {400, 30000, 97u, 4u, true}}) {
    SCOPED_TRACE(testing::Message() << n << " proxies, seed " << seed << (grows ? ", room grown" : ""));
    std::vector<btBroadphaseProxy> ours = makeProxies(n), bullets = makeProxies(n);
    BulletCache bullet;
    OurCache cache(2048);
    Log bulletLog, ourLog;
    bullet.log = &bulletLog;
    cache.log = &ourLog;
    // Bullet's pairs after each change (after every 97th for the large ones), then the same
    // changes on ours, compared at the same points.
    const int stride = n >= 160 ? 97 : 1;
    std::vector<std::vector<std::pair<int, int>>> after;
    size_t most = 0;
    play(bullet, bullets, seed, changes, adds, [&](int i) {
      most = std::max(most, size_t(bullet.getNumOverlappingPairs()));
      if (i % stride == 0) after.push_back(pairsOf(bullet));
    });
    int room = 2048;
    const int growEvery = changes / 5;
    play(cache, ours, seed, changes, adds, [&, n = n, grows = grows](int i) {
      if (grows && i % growEvery == growEvery / 2) {
        room *= 2;
        cache.keepRoom(room, n);
        ASSERT_EQ(cache.getOverlappingPairArray().capacity(), room);
      }
      if (i % stride == 0) {
        ASSERT_EQ(pairsOf(cache), after[size_t(i / stride)]) << "after change " << i;
      }
    });
    // Every pair is found where it is (the tables were laid out again).
    const btBroadphasePairArray& laid = cache.getOverlappingPairArray();
    for (int i = 0; i < laid.size(); ++i)
      ASSERT_EQ(cache.findPair(laid[i].m_pProxy0, laid[i].m_pProxy1), &laid[i]) << "pair at " << i;
    EXPECT_EQ(pairsOf(cache), pairsOf(bullet));
    EXPECT_EQ(ourLog, bulletLog);  // the same pairs cleaned and removed, one by one, in the same order
    // Each proxy's count of pairs is the array's.
    for (btBroadphaseProxy& p : ours) {
      int inArray = 0;
      for (auto [a, b] : pairsOf(cache)) inArray += (a == p.m_uniqueId) + (b == p.m_uniqueId);
      EXPECT_EQ(cache.pairsOf(&p), inArray) << "proxy " << p.m_uniqueId;
    }
    if (n >= 400) {
      EXPECT_GT(most, size_t(2048)) << "the changes should outgrow the room";
    }
  }
}

TEST(PairCache, TakesAndGivesBackTheBlocksOfBulletsRegionsThatBulletsCacheWould) {
  if (!engine::Object::pooled(0)) GTEST_SKIP() << "Bullet's memory has no regions in this build";
  for (auto [proxyCount, changeCount, addShare, seedValue] : {std::tuple{24, 6000, 55u, 5u}, {400, 30000, 85u, 6u}}) {
    // (Lambdas below take copies: a structured binding is not captured by every compiler.)
    const int n = proxyCount, changes = changeCount;
    const unsigned adds = addShare, seed = seedValue;
    SCOPED_TRACE(testing::Message() << n << " proxies, seed " << seed);
    auto run = [&](auto make, std::function<void(btOverlappingPairCache&, int)> during = {}) {
      std::vector<btBroadphaseProxy> proxies = makeProxies(n);
      startRegions();
      // Other blocks of Bullet's, before the cache and between the changes, of every size the
      // cache's arrays take (a tree's nodes and proxies come and go alike).
      constexpr size_t kSizes[] = {8, 24, 56, 64, 120, 128, 248, 504, 1016, 2040, 4088, 8000};
      std::vector<void*> others;
      size_t next = 0;
      for (int i = 0; i < 12; ++i) others.push_back(takeOther(kSizes[next++ % 12]));
      btOverlappingPairCache* cache = make();  // as the broadphase makes its own
      play(*cache, proxies, seed, changes, adds, [&](int i) {
        if (during) during(*cache, i);
        if (i % 2 == 0) others.push_back(takeOther(kSizes[next++ % 12]));
        if (i % 5 == 0 && !others.empty()) {
          btAlignedFree(others[size_t(i) % others.size()]);
          others.erase(others.begin() + std::ptrdiff_t(size_t(i) % others.size()));
        }
      });
      cache->~btOverlappingPairCache();
      btAlignedFree(cache);
      others.push_back(takeOther(120));  // after the cache's blocks went back
      for (void* p : others) btAlignedFree(p);
      return stopRegions();
    };
    const auto bullets = run([] { return new btHashedOverlappingPairCache(); });
    const auto ours = run([] { return new PairCache(4096); });
    ASSERT_GT(bullets.first.size(), size_t(1000));
    EXPECT_EQ(ours.first, bullets.first);    // every other block is the same block
    EXPECT_EQ(ours.second, bullets.second);  // and the regions are left alike
    // A cache given more room along the way (on the heap) leaves the regions alike too.
    int room = 4096;
    const auto grown = run([] { return new PairCache(4096); },
                           [&room, changes](btOverlappingPairCache& cache, int i) {
                             if (i % (changes / 3) == changes / 6) static_cast<PairCache&>(cache).keepRoom(room *= 2, 64);
                           });
    EXPECT_EQ(grown.first, bullets.first);
    EXPECT_EQ(grown.second, bullets.second);
  }
}

TEST(PairCache, TheDispatchersManifoldListTakesTheBlocksOfBulletsRegionsThatBulletsWould) {
  if (!engine::Object::pooled(0)) GTEST_SKIP() << "Bullet's memory has no regions in this build";
  // Manifolds beyond the configuration's pool come from the regions too, so the list's growth
  // sits between them.
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 64;
  auto run = [&](auto make) {
    btDefaultCollisionConfiguration config(info);
    btSphereShape shape(1);
    btCollisionObject a, b;
    a.setCollisionShape(&shape);
    b.setCollisionShape(&shape);
    startRegions();
    {
      std::unique_ptr<btCollisionDispatcher> dispatcher = make(&config);
      std::vector<btPersistentManifold*> manifolds;
      std::mt19937 random(7);
      std::vector<void*> others;
      for (int i = 0; i < 3000; ++i) {
        if (i % 4 == 0) others.push_back(takeOther(size_t(8) << (i / 4 % 10)));
        if (manifolds.empty() || random() % 10 < 7) {
          manifolds.push_back(dispatcher->getNewManifold(&a, &b));
        } else {
          const size_t k = random() % manifolds.size();
          dispatcher->releaseManifold(manifolds[k]);
          manifolds.erase(manifolds.begin() + std::ptrdiff_t(k));
        }
      }
      for (btPersistentManifold* m : manifolds) dispatcher->releaseManifold(m);
      dispatcher.reset();
      others.push_back(takeOther(24));  // after the list's block went back
      for (void* p : others) btAlignedFree(p);
    }
    return stopRegions();
  };
  const auto bullets = run([](btCollisionConfiguration* c) { return std::make_unique<btCollisionDispatcher>(c); });
  const auto ours = run([](btCollisionConfiguration* c) {
    return std::unique_ptr<btCollisionDispatcher>(std::make_unique<engine::physics::StepDispatcher>(c));
  });
  ASSERT_GT(bullets.first.size(), size_t(500));
  EXPECT_EQ(ours.first, bullets.first);
  EXPECT_EQ(ours.second, bullets.second);
}

}  // namespace
