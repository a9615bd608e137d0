// The path queue of a play scene computed ahead on worker threads against the same queue computed
// on the main thread alone: two worlds load the same scene, one with a worker pool and one
// without, and are given the same rounds of queued requests (reused path objects, the same object
// queued twice, requests put in front, flee paths, ends off the ground) whose callbacks do what
// requesters may do at their turn (queue a later path of the batch again with another request,
// retag a region, compute a path at once, queue a new one). Every callback sees the same path,
// bit for bit, in the same order, whatever the number of threads.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "apps/common/register_game_types.h"
#include "engine/content/scene_manager.h"
#include "engine/core/worker_pool.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_system.h"
#include "engine/physics/physics_world.h"
#include "game/combat/NavTagMasks.h"

namespace {

using engine::navigation::NavPath;
using engine::navigation::NavRegion;
using engine::navigation::PathRequest;

struct Side {
  engine::World world;
  engine::physics::PhysicsWorld physics{world};
  std::unique_ptr<engine::WorkerPool> pool;
  engine::navigation::NavSystem nav;
  engine::content::SceneManager scenes{world};
  std::vector<std::shared_ptr<NavPath>> paths;  // the requesters' own path objects
  std::string log;                              // what every callback saw, in order

  Side(const char* scene, int threads)
      : pool(threads >= 0 ? std::make_unique<engine::WorkerPool>(world, threads) : nullptr), nav(world) {
    EXPECT_NE(scenes.loadScene(scene), nullptr);
    world.step(1.0 / 60);  // the declared graph is built in the late phase
    EXPECT_TRUE(nav.hasActiveGraph());
    for (int i = 0; i < 240; ++i) paths.push_back(nav.lendPath());
  }

  void note(int id, const NavPath& p) {
    log += std::to_string(id) + ':' + std::to_string(int(p.state)) + ':' + p.error + ':';
    log.append(reinterpret_cast<const char*>(p.corners.data()), p.corners.size() * sizeof(glm::vec3));
    log.append(reinterpret_cast<const char*>(p.nodes.data()), p.nodes.size() * sizeof(p.nodes[0]));
    log += '|';
  }
};

// The same script on both sides: drawn from one seed per round, so both draw the same numbers.
struct Script {
  std::vector<glm::vec3> ground;  // points on the scene's graph
  glm::vec3 low{1e30f}, high{-1e30f};

  explicit Script(const engine::navigation::NavSystem& nav) {
    for (const glm::vec3& p : nav.graph(0)->debugMesh().triangles) {
      ground.push_back(p);
      low = glm::min(low, p);
      high = glm::max(high, p);
    }
  }

  PathRequest request(std::mt19937& r) const {
    static const int32_t masks[] = {engine::navigation::kAnyTag, hw::NavTagMasks::playerWalkable,
                                    hw::NavTagMasks::monsterWalkable,
                                    hw::NavTagMasks::playerWalkable | hw::NavTagMasks::monsterWalkable};
    std::uniform_int_distribution<size_t> pick(0, ground.size() - 1);
    std::uniform_real_distribution<float> off(-2, 2), flee(1, 15);
    std::uniform_int_distribution<int> kind(0, 19);
    PathRequest q;
    q.start = ground[pick(r)] + glm::vec3(off(r), off(r) * 0.25f, off(r));
    q.end = ground[pick(r)];
    q.tagMask = q.nearestTagMask = masks[kind(r) % 4];
    const int k = kind(r);
    if (k == 0) {
      q.flee = true;
      q.fleeLength = flee(r);
    } else if (k == 1) {
      q.end = glm::vec3(1e4f, 0, 1e4f);  // no node near the goal
    } else if (k == 2) {
      q.nearestTagMask = engine::navigation::kAnyTag;  // ends among any tag, the path on the mask's
    }
    return q;
  }

  void playRound(Side& side, uint32_t seed, int requests) const {
    std::mt19937 r(seed);
    std::uniform_int_distribution<int> action(0, 39);
    std::uniform_int_distribution<size_t> object(0, side.paths.size() - 1);
    std::uniform_real_distribution<float> x(low.x, high.x), z(low.z, high.z), size(2, 12);
    std::uniform_int_distribution<int> tag(0, 4);
    // Which objects this round queues, in order (some twice: a requester queuing again).
    std::vector<size_t> queued;
    for (int i = 0; i < requests; ++i) queued.push_back(object(r));
    for (int i = 0; i < requests; ++i) {
      const size_t o = queued[size_t(i)];
      const PathRequest q = request(r);
      const int a = action(r);
      const int id = i;
      Side* s = &side;
      std::function<void(NavPath&)> done;
      if (a < 24) {
        done = [s, id](NavPath& p) { s->note(id, p); };
      } else if (a < 28 && i + 1 < requests) {
        // Queues a later object of this round again with another request (at its turn it must be
        // computed for that one) and notes it as it is now.
        const size_t later = queued[size_t(i + 1) + r() % size_t(requests - i - 1)];
        const PathRequest again = request(r);
        done = [s, id, later, again](NavPath& p) {
          s->note(id, p);
          s->nav.queuePath(s->paths[later], again);
          s->note(-1, *s->paths[later]);
        };
      } else if (a < 30) {
        // Retags a region: every path after it in the batch sees the new tags.
        const NavRegion region =
            NavRegion::box({x(r), 0, z(r)}, {size(r), 1e4f, size(r)}, float(r() % 90), tag(r));
        done = [s, id, region](NavPath& p) {
          s->note(id, p);
          s->log += "retag " + std::to_string(s->nav.applyRegion(region)) + '|';
        };
      } else if (a < 32) {
        const PathRequest now = request(r);
        done = [s, id, now](NavPath& p) {
          s->note(id, p);
          s->note(-2, *s->nav.computePath(now));
        };
      } else if (a < 34) {
        const PathRequest next = request(r);
        done = [s, id, next](NavPath& p) {
          s->note(id, p);
          s->nav.queuePath(next, false, [s](NavPath& n) { s->note(-3, n); });
        };
      }  // else no callback: the requester reads its path later
      s->nav.queuePath(side.paths[o], q, a == 35, std::move(done));
    }
    side.nav.processQueue();
    // What the requesters without callbacks read afterwards.
    for (size_t o : queued) side.note(-4, *side.paths[o]);
  }
};

class PlaySceneQueue : public ::testing::TestWithParam<const char*> {};

TEST_P(PlaySceneQueue, PathsComputedAheadOnWorkersAreWhatTheMainThreadAloneComputes) {
  hw::registerGameTypes();
  Side alone(GetParam(), -1);
  Side inline0(GetParam(), 0);
  Side three(GetParam(), 3);
  const Script script(alone.nav);
  size_t ahead = 0;
  std::mt19937 sizes(41);
  for (uint32_t round = 0; round < 60; ++round) {
    // Batches below the threshold, at it, and far above it (some above the kept answers' room).
    const int requests = round % 10 == 0 ? int(sizes() % 16) : int(100 + sizes() % 300);
    for (Side* s : {&alone, &inline0, &three}) script.playRound(*s, 1000 + round, requests);
    ahead += three.nav.lastComputedAhead();
    EXPECT_EQ(inline0.nav.lastComputedAhead(), 0u);
    ASSERT_EQ(alone.log.size(), three.log.size()) << "round " << round;
    ASSERT_TRUE(alone.log == three.log) << "round " << round;
    ASSERT_TRUE(alone.log == inline0.log) << "round " << round;
  }
  // Most paths were taken from answers computed ahead (the rest after a retag, a request changed
  // at its turn, or past the room).
  EXPECT_GT(ahead, 2000u);
}

INSTANTIATE_TEST_SUITE_P(Scenes, PlaySceneQueue, ::testing::Values("Suspense Fields", "Immured Vault"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string n;
                           for (const char* c = info.param; *c; ++c)
                             if (*c != ' ') n += *c;
                           return n;
                         });

}  // namespace
