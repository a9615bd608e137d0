#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/camera.h"
#include "engine/core/delegate.h"
#include "engine/core/frame_driver.h"
#include "engine/core/log.h"
#include "engine/core/object_memory.h"
#include "engine/core/world.h"

namespace engine {
namespace {

struct Recorder : Component {
  std::vector<std::string>* log = nullptr;
  std::string tag;
  uint32_t calls = kNoEngineCalls;
  uint32_t engineCalls() const override { return calls; }
  void note(const std::string& s) {
    if (log) log->push_back(tag + ":" + s);
  }
  void onCreated() override { note("created"); }
  void onEnable() override { note("enable"); }
  void onDisable() override { note("disable"); }
  void onStart() override { note("start"); }
  void onUpdate() override { note("update@" + std::to_string(world().clock().frameCount)); }
  void onLateUpdate() override { note("late@" + std::to_string(world().clock().frameCount)); }
  void onDestroyed() override { note("destroyed"); }
};

struct Other : Component {};
struct Derived : Recorder {};

TEST(World, HandleToDestroyedObjectReadsAbsentInTheSameFrameAndIdsAreNeverReused) {
  World world;
  GameObject* go = world.createObject("a");
  Handle<GameObject> h(go);
  ObjectId first = go->id();
  world.destroy(go);
  EXPECT_FALSE(h);
  EXPECT_EQ(h.get(), nullptr);
  world.step(1.0 / 60);
  GameObject* again = world.createObject("b");
  EXPECT_NE(again->id(), first);
  EXPECT_FALSE(h);  // a reused slot does not bring the old handle back
}

TEST(World, AHandleKeptPastItsWorldReadsAbsent) {
  Handle<GameObject> kept;
  Delegate<void()> call;
  {
    World world;
    GameObject* go = world.createObject("short-lived");
    kept = go;
    call = Delegate<void()>::lambda(go, [] {});
    EXPECT_TRUE(kept);
    EXPECT_TRUE(call.callable());
  }
  World next;  // may reuse the old world's memory
  next.createObject("newcomer");
  EXPECT_FALSE(kept);
  EXPECT_FALSE(call.callable());
}

// A delegate asks its target's table whether the target lives (from the packed live marks); a
// handle resolves the target through its slot. The two answers agree through every change of a
// slot: creation, a component's and a subtree's destruction request, the end-of-frame release,
// the reuse of freed slots, an immediate and a delayed destruction.
TEST(World, ADelegateAndAHandleAgreeWhetherTheTargetLivesThroughEveryChangeOfItsSlot) {
  World world;
  FixedStepDriver driver(world);
  struct Watched {
    Handle<Object> handle;
    Delegate<void()> call;
  };
  std::vector<Watched> watched;
  auto watch = [&](Object* o) { watched.push_back({Handle<Object>(o), Delegate<void()>::lambda(o, [] {})}); };
  auto liveCount = [&] {
    int live = 0;
    for (size_t i = 0; i < watched.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "watched " << i);
      EXPECT_EQ(watched[i].call.callable(), watched[i].handle.get() != nullptr);
      live += watched[i].handle ? 1 : 0;
    }
    return live;
  };
  GameObject* root = world.createObject("root");
  GameObject* child = world.createObject("child", root);
  GameObject* grandchild = world.createObject("grandchild", child);
  GameObject* other = world.createObject("other");
  for (GameObject* go : {root, child, grandchild, other}) {
    watch(go);
    watch(go->addComponent<Recorder>());
    watch(go->addComponent<Other>());
  }
  EXPECT_EQ(liveCount(), 12);

  world.destroy(root->getComponent<Other>());
  EXPECT_EQ(liveCount(), 11);
  world.destroy(child);  // with its grandchild and their components
  EXPECT_EQ(liveCount(), 5);
  driver.runFrame();  // the slots are freed
  EXPECT_EQ(liveCount(), 5);

  GameObject* late = world.createObject("late");  // takes freed slots
  watch(late);
  watch(late->addComponent<Recorder>());
  EXPECT_EQ(liveCount(), 7);
  world.destroyImmediate(other);
  EXPECT_EQ(liveCount(), 4);
  world.destroy(late, 0.1f);
  EXPECT_EQ(liveCount(), 4);
  driver.runFor(0.2);
  EXPECT_EQ(liveCount(), 2);
  watch(world.createObject("last"));
  EXPECT_EQ(liveCount(), 3);
}

TEST(World, CreatedStepRunsInsideCreationWhenActiveAndOnFirstActivationOtherwise) {
  std::vector<std::string> log;
  World world;
  GameObject* active = world.createObject("active");
  auto* a = active->addComponent<Recorder>();
  a->log = &log;  // onCreated already ran (before the pointer was set)
  EXPECT_TRUE(a->created());

  GameObject* parent = world.createObject("parent", nullptr, false);
  GameObject* child = world.createObject("child", parent);
  auto* c = child->addComponent<Recorder>();
  c->tag = "child";
  c->log = &log;
  EXPECT_FALSE(c->created());
  EXPECT_FALSE(child->activeInHierarchy());
  parent->setActive(true);
  EXPECT_EQ(log, (std::vector<std::string>{"child:created", "child:enable"}));
  parent->setActive(false);
  parent->setActive(true);
  EXPECT_EQ(log, (std::vector<std::string>{"child:created", "child:enable", "child:disable", "child:enable"}));
}

TEST(World, EngineCallsStartBeforeTheFirstUpdateAndStopForInactiveComponents) {
  std::vector<std::string> log;
  World world;
  FixedStepDriver driver(world);
  GameObject* go = world.createObject("go");
  auto* r = go->addComponent<Recorder>();
  r->log = &log;
  log.clear();
  auto* u = go->addComponent<Recorder>();  // takes no engine calls: calls is read at creation
  (void)u;
  GameObject* go2 = world.createObject("go2");
  struct Updating : Recorder {
    uint32_t engineCalls() const override { return kUpdateCall | kLateUpdateCall; }
  };
  auto* up = go2->addComponent<Updating>();
  up->log = &log;
  driver.runFrames(2);
  go2->setActive(false);
  driver.runFrames(1);
  EXPECT_EQ(log, (std::vector<std::string>{":start", ":update@1", ":late@1", ":update@2", ":late@2", ":disable"}));
}

TEST(World, DestroyIsDeferredToTheEndOfTheFrameAndDestroyingAParentDestroysChildrenOnce) {
  std::vector<std::string> log;
  World world;
  GameObject* parent = world.createObject("p");
  GameObject* child = world.createObject("c", parent);
  auto* pr = parent->addComponent<Recorder>();
  auto* cr = child->addComponent<Recorder>();
  pr->log = cr->log = &log;
  pr->tag = "p";
  cr->tag = "c";
  log.clear();
  world.destroy(child);
  world.destroy(parent);
  world.destroy(parent);
  EXPECT_FALSE(cr->alive());
  EXPECT_TRUE(log.empty());
  world.step(1.0 / 60);
  EXPECT_EQ(log, (std::vector<std::string>{"p:disable", "p:destroyed", "c:disable", "c:destroyed"}));
}

TEST(World, AComponentAndItsObjectDestroyedInOneFrameAreFinalisedOnce) {
  std::vector<std::string> log;
  World world;
  GameObject* go = world.createObject("go");
  auto* r = go->addComponent<Recorder>();
  r->log = &log;
  GameObject* child = world.createObject("child", go);
  auto* cr = child->addComponent<Recorder>();
  cr->log = &log;
  cr->tag = "c";
  log.clear();
  world.destroy(cr);     // the component first, then its object's parent
  world.destroy(child);  // already dead through the component? no: the object is alive
  world.destroy(go);
  world.step(1.0 / 60);
  EXPECT_EQ(log, (std::vector<std::string>{":disable", ":destroyed", "c:disable", "c:destroyed"}));
}

TEST(World, DestroyAfterDelayAndDestroyOneComponent) {
  World world;
  FixedStepDriver driver(world);
  GameObject* go = world.createObject("go");
  auto* r = go->addComponent<Recorder>();
  auto* o = go->addComponent<Other>();
  world.destroy(o);
  driver.runFrame();
  EXPECT_EQ(go->getComponent<Other>(), nullptr);
  EXPECT_EQ(go->getComponent<Recorder>(), r);
  Handle<GameObject> h(go);
  world.destroy(go, 0.5f);
  driver.runFor(0.4);
  EXPECT_TRUE(h);
  driver.runFor(0.2);
  EXPECT_FALSE(h);
}

TEST(World, ComponentLookupsIncludeSubclassesAndRespectActivity) {
  World world;
  GameObject* root = world.createObject("root");
  GameObject* mid = world.createObject("mid", root);
  GameObject* leaf = world.createObject("leaf", mid);
  auto* d = leaf->addComponent<Derived>();
  EXPECT_EQ(leaf->getComponent<Recorder>(), d);
  EXPECT_EQ(root->getComponentInChildren<Recorder>(), d);
  EXPECT_EQ(leaf->getComponentInParent<Derived>(), d);
  auto* rootRec = root->addComponent<Recorder>();
  EXPECT_EQ(leaf->getComponentInParent<Other>(), nullptr);
  EXPECT_EQ(mid->getComponentInParent<Recorder>(), rootRec);
  mid->setActive(false);
  EXPECT_EQ(root->getComponentsInChildren<Recorder>().size(), 1u);
  EXPECT_EQ(root->getComponentsInChildren<Recorder>(true).size(), 2u);
  EXPECT_EQ(world.findFirst<Derived>(), nullptr);  // inactive
  EXPECT_EQ(world.findFirst<Derived>(true), d);
}

struct Placed : Recorder {
  CallOrder order = CallOrder::Default;
  CallOrder engineCallOrder() const override { return order; }
};

TEST(World, AStartCallAloneGivesOneStartStepInTheFirstEnabledFrameAndNothingAfter) {
  std::vector<std::string> log;  // outlives the world: destroyed steps still write to it
  World world;
  FixedStepDriver driver(world);
  GameObject* go = world.createObject("go", nullptr, false);
  auto* r = go->addComponent<Recorder>();
  r->log = &log;
  r->tag = "r";
  r->calls = kStartCall;
  r->setEnabled(false);
  go->setActive(true);
  driver.runFrames(2);
  EXPECT_EQ(log, (std::vector<std::string>{"r:created"})) << "no start while disabled";
  r->setEnabled(true);
  driver.runFrames(3);
  EXPECT_EQ(log, (std::vector<std::string>{"r:created", "r:enable", "r:start"}));
}

TEST(World, EngineCallsRunByTheirPlaceThenInCreationOrder) {
  std::vector<std::string> log;  // outlives the world: destroyed steps still write to it
  World world;
  FixedStepDriver driver(world);
  GameObject* go = world.createObject("go", nullptr, false);
  auto add = [&](const char* tag, CallOrder order) {  // onto the inactive object: created on activation
    auto* p = go->addComponent<Placed>();
    p->log = &log;
    p->tag = tag;
    p->calls = kUpdateCall | kLateUpdateCall;
    p->order = order;
    return p;
  };
  add("ui", CallOrder::Ui);
  add("a", CallOrder::Default);
  add("driver", CallOrder::FrameDriver);
  add("b", CallOrder::Default);
  go->setActive(true);
  driver.runFrame();
  go = world.createObject("later", nullptr, false);
  add("late driver", CallOrder::FrameDriver);  // joins at its place from the next frame on
  go->setActive(true);
  log.clear();
  driver.runFrame();
  std::vector<std::string> calls;
  for (const std::string& l : log)
    if (l.find("@") != std::string::npos) calls.push_back(l);
  EXPECT_EQ(calls, (std::vector<std::string>{"driver:update@2", "late driver:update@2", "a:update@2", "b:update@2",
                                             "ui:update@2", "driver:late@2", "late driver:late@2", "a:late@2",
                                             "b:late@2", "ui:late@2"}));
}

TEST(World, HooksRunByTheirPlaceWithinAPhaseThenInTheOrderAdded) {
  std::vector<std::string> log;  // outlives the world: destroyed steps still write to it
  World world;
  FixedStepDriver driver(world);
  auto note = [&log](const char* what) { return [&log, what](World&) { log.push_back(what); }; };
  world.addHook(FramePhase::Late, note("game 1"));
  world.addHook(FramePhase::Render, HookOrder::Renderer, note("renderer"));
  world.addHook(FramePhase::Late, HookOrder::Audio, note("audio"));
  int gone = world.addHook(FramePhase::Late, HookOrder::UiDraw, note("removed"));
  world.addHook(FramePhase::Late, HookOrder::SceneLoading, note("scenes"));
  world.addHook(FramePhase::Late, note("game 2"));
  world.addHook(FramePhase::Render, HookOrder::Preferences, note("preferences"));
  world.addHook(FramePhase::Late, HookOrder::Navigation, note("navigation"));
  world.addHook(FramePhase::Fixed, HookOrder::Physics, note("physics"));
  world.removeHook(gone);
  driver.runFrame();
  EXPECT_EQ(log, (std::vector<std::string>{"physics", "scenes", "audio", "navigation", "game 1", "game 2", "renderer",
                                           "preferences"}));
}

TEST(World, FindAllIntoACallerBufferReplacesItsContentsAndCounts) {
  World world;
  GameObject* on = world.createObject("on");
  GameObject* off = world.createObject("off", nullptr, false);
  auto* a = on->addComponent<Derived>();
  auto* b = off->addComponent<Derived>();
  std::vector<Recorder*> buffer{nullptr, nullptr, nullptr};
  EXPECT_EQ(world.findAll<Recorder>(buffer), 1u);
  EXPECT_EQ(buffer, (std::vector<Recorder*>{a}));
  EXPECT_EQ(world.findAll<Recorder>(buffer, true), 2u);
  EXPECT_EQ(buffer, (std::vector<Recorder*>{a, b}));
  world.destroyImmediate(on);
  EXPECT_EQ(world.findAll<Recorder>(buffer), 0u);
  EXPECT_TRUE(buffer.empty());
}

TEST(World, SiblingOrderAndReparenting) {
  World world;
  GameObject* p = world.createObject("p");
  GameObject* a = world.createObject("a", p);
  GameObject* b = world.createObject("b", p);
  GameObject* c = world.createObject("c", p);
  c->setSiblingIndex(0);
  EXPECT_EQ(p->child(0), c);
  EXPECT_EQ(a->siblingIndex(), 1);
  b->setParent(nullptr);
  EXPECT_EQ(p->childCount(), 2);
  EXPECT_EQ(b->parent(), nullptr);
  LogCapture capture;
  p->setParent(a);  // a is p's child: refused
  EXPECT_EQ(p->parent(), nullptr);
  EXPECT_EQ(capture.count(LogLevel::Error), 1);
}

std::vector<GameObject*> childrenOf(const GameObject* g) { return {g->children().begin(), g->children().end()}; }

TEST(World, ChildListsOfEverySizeKeepTheirOrderThroughMovesReparentingAndDestruction) {
  // The list holds its first child inside itself and grows past it: each size runs the same steps
  // against a plain vector kept alongside.
  for (int count : {1, 2, 3, 4, 5, 8, 9, 17}) {
    SCOPED_TRACE(count);
    World world;
    GameObject* p = world.createObject("p");
    GameObject* other = world.createObject("other");
    std::vector<GameObject*> expected;
    for (int i = 0; i < count; ++i) expected.push_back(world.createObject("k" + std::to_string(i), p));
    EXPECT_EQ(childrenOf(p), expected);
    // The last to the front, the first to the back.
    expected.back()->setSiblingIndex(0);
    std::rotate(expected.rbegin(), expected.rbegin() + 1, expected.rend());
    EXPECT_EQ(childrenOf(p), expected);
    expected.front()->setAsLastSibling();
    std::rotate(expected.begin(), expected.begin() + 1, expected.end());
    EXPECT_EQ(childrenOf(p), expected);
    // The middle one to another parent and back: it comes back last.
    GameObject* moved = expected[expected.size() / 2];
    moved->setParent(other);
    EXPECT_EQ(childrenOf(other), (std::vector<GameObject*>{moved}));
    moved->setParent(p);
    expected.erase(std::find(expected.begin(), expected.end(), moved));
    expected.push_back(moved);
    EXPECT_TRUE(other->children().empty());
    EXPECT_EQ(childrenOf(p), expected);
    // Every other one destroyed, then one more added in the same frame.
    std::vector<GameObject*> kept;
    for (size_t i = 0; i < expected.size(); ++i)
      if (i % 2 == 0) world.destroy(expected[i]);
      else kept.push_back(expected[i]);
    GameObject* late = world.createObject("late", p);
    kept.push_back(late);
    EXPECT_EQ(p->child(p->childCount() - 1), late);
    world.step(1.0 / 60);
    EXPECT_EQ(childrenOf(p), kept);
    for (size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(kept[i]->siblingIndex(), static_cast<int>(i));
  }
}

struct CountsUpdates : Component {
  int* updates = nullptr;
  uint32_t engineCalls() const override { return kUpdateCall; }
  void onUpdate() override { ++*updates; }
};

struct SpawnsCallers : Component {
  int count = 0;
  int* updates = nullptr;
  uint32_t engineCalls() const override { return kUpdateCall; }
  void onUpdate() override {
    for (; count > 0; --count) world().createObject("spawned")->addComponent<CountsUpdates>()->updates = updates;
  }
};

TEST(World, CallersJoiningInThePassPastEverySlotTheWorldHadStartNextFrameAndRunOnceAFrame) {
  // More per-frame callers than the world had object slots join during the update pass: the caller
  // lists (and the slots) grow under the pass that is walking them.
  World world;
  int updates = 0;
  auto* spawner = world.createObject("spawner")->addComponent<SpawnsCallers>();
  spawner->count = 3000;
  spawner->updates = &updates;
  world.step(1.0 / 60);
  EXPECT_EQ(updates, 0) << "callers that joined in the pass wait for the next one";
  world.step(1.0 / 60);
  EXPECT_EQ(updates, 3000);
  world.step(1.0 / 60);
  EXPECT_EQ(updates, 6000);
  EXPECT_EQ(world.perFrameCallerCount(), 3001u);
}

struct Ticker : Component {
  uint32_t engineCalls() const override { return kUpdateCall; }
  void onUpdate() override {}
};

// Makes `count` tickers under a new parent in its update, in the frames it is told to.
struct TickerMaker : Component {
  int count = 0;
  int made = 0;
  uint32_t engineCalls() const override { return kUpdateCall; }
  void onUpdate() override {
    if (count == 0) return;
    GameObject* parent = world().createObject("tickers");
    for (int i = 0; i < count; ++i) world().createObject("t", parent)->addComponent<Ticker>();
    made += count;
    count = 0;
  }
};

// A scene's first frames build in code, and play spawns: a world given slot room makes objects up
// to it without growing its table, lists kept by slot index and sized by slotListSize reach every
// slot of that room, and the second frame that starts as many components as the busiest before it
// takes nothing from the heap for its starters' lists (the two lists trade places each frame: the
// one a frame filled grew, the other gets as much room at the frame's end).
TEST(World, SlotRoomCoversWhatIsMadeInItAndAFrameOfAsManyStartersAsBeforeTakesNoHeap) {
  if (!Object::pooled(sizeof(Ticker))) GTEST_SKIP() << "object memory is off in this build";
  World world;
  world.reserveSlotRoom(4096);
  const size_t room = world.slotCapacity();
  ASSERT_GE(room, 4096u);
  EXPECT_GE(world.slotListSize(0, 0), room) << "a list by slot index covers the whole room";
  EXPECT_EQ(world.slotListSize(static_cast<uint32_t>(room) + 9, 16), room + 10);
  auto* maker = world.createObject("maker")->addComponent<TickerMaker>();
  world.step(1.0 / 60);           // (the maker starts)
  constexpr int kStarters = 600;  // past the starters' first room
  maker->count = kStarters;
  world.step(1.0 / 60);                   // the first frame with this many starters: the list they go to grows
  keepObjectMemoryRoom(size_t(1) << 20);  // (a new region now, not inside the measured part)
  maker->count = kStarters;
  const struct mallinfo2 before = mallinfo2();
  world.step(1.0 / 60);
  const struct mallinfo2 after = mallinfo2();
  EXPECT_EQ(after.uordblks + after.hblkhd, before.uordblks + before.hblkhd);
  EXPECT_EQ(maker->made, 2 * kStarters);
  EXPECT_EQ(world.slotCapacity(), room) << "made within its room, the table did not grow";
}

TEST(World, KeptObjectsSurviveUnloadingTheirScene) {
  World world;
  Scene* level = world.activeScene();
  GameObject* kept = world.createObject("kept");
  Handle<GameObject> gone = world.createObject("gone");
  world.keepAcrossLoads(kept);
  Scene* next = world.createScene("next");
  world.setActiveScene(next);
  world.unloadScene(level);
  EXPECT_TRUE(kept->alive());
  EXPECT_TRUE(kept->keptAcrossLoads());
  EXPECT_FALSE(gone);
}

struct PreRender : Component {
  int calls = 0;
  void onPreRender(Camera&) override { ++calls; }
};

TEST(World, CamerasRenderInDepthOrderWithPreRenderCalls) {
  World world;
  std::vector<float> order;
  world.renderBackend = [&order](Camera& c) { order.push_back(c.depth); };
  GameObject* a = world.createObject("a");
  auto* ca = a->addComponent<Camera>();
  ca->depth = 2;
  auto* pr = a->addComponent<PreRender>();
  GameObject* b = world.createObject("b");
  b->addComponent<Camera>()->depth = -1;
  world.step(1.0 / 60);
  EXPECT_EQ(order, (std::vector<float>{-1, 2}));
  EXPECT_EQ(pr->calls, 1);
  ca->setEnabled(false);
  world.step(1.0 / 60);
  EXPECT_EQ(pr->calls, 1);
}

TEST(World, CamerasOfEqualDepthRenderInTheOrderTheyWereEnabled) {
  World world;
  std::vector<std::string> order;
  world.renderBackend = [&order](Camera& c) { order.emplace_back(c.gameObject().name()); };
  for (const char* name : {"a", "b", "c", "d"}) world.createObject(name)->addComponent<Camera>();
  world.step(1.0 / 60);
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST(World, MainCameraIsTheEarliestCreatedLiveEnabledCameraTaggedMainCamera) {
  World world;
  EXPECT_EQ(world.mainCamera(), nullptr);
  GameObject* plain = world.createObject("plain");
  plain->addComponent<Camera>();
  GameObject* first = world.createObject("first");
  first->tag = "MainCamera";
  auto* firstCam = first->addComponent<Camera>();
  GameObject* second = world.createObject("second");
  second->tag = "MainCamera";
  auto* secondCam = second->addComponent<Camera>();
  // Enabled later, created earlier: creation order decides, not enable order.
  firstCam->setEnabled(false);
  firstCam->setEnabled(true);
  EXPECT_EQ(world.mainCamera(), firstCam);

  first->tag = "Untagged";  // the tag is read on every call
  EXPECT_EQ(world.mainCamera(), secondCam);
  first->tag = "MainCamera";
  first->setActive(false);
  EXPECT_EQ(world.mainCamera(), secondCam);
  first->setActive(true);
  world.destroy(first);  // reads absent from the request on
  EXPECT_EQ(world.mainCamera(), secondCam);
  secondCam->setEnabled(false);
  EXPECT_EQ(world.mainCamera(), nullptr);
}

TEST(Camera, WorldToScreenAndScreenToRayAgree) {
  World world;
  GameObject* go = world.createObject("cam");
  auto* cam = go->addComponent<Camera>();
  go->transform().setPosition({0, 5, -10});
  go->transform().lookAt({0, 0, 0});
  glm::vec3 target(1, 0.5f, 2);
  glm::vec3 screen = cam->worldToScreenPoint(target);
  Ray ray = cam->screenPointToRay({screen.x, screen.y});
  glm::vec3 toTarget = glm::normalize(target - ray.origin);
  EXPECT_NEAR(glm::dot(toTarget, ray.direction), 1.0f, 1e-4);
  glm::vec3 back = cam->screenToWorldPoint(screen);
  EXPECT_NEAR(glm::length(back - target), 0, 1e-3);
  glm::vec3 center = cam->worldToViewportPoint({0, 0, 0});
  EXPECT_NEAR(center.x, 0.5f, 1e-5);
  EXPECT_NEAR(center.y, 0.5f, 1e-5);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST(Handle, HandlesIntoTwoWorldsWithTheSameSlotAreDifferentKeys) {
  World first;
  World second;
  GameObject* a = first.createObject("a");
  GameObject* b = second.createObject("b");
  ASSERT_EQ(a->id(), b->id());  // the same slot in both tables
  Handle<GameObject> ha(a), hb(b);
  EXPECT_FALSE(ha == hb);
  EXPECT_TRUE(ha == Handle<GameObject>(a));
  std::unordered_set<Handle<GameObject>> set{ha, hb};
  EXPECT_EQ(set.size(), 2u);
  EXPECT_EQ(set.count(Handle<GameObject>(a)), 1u);
}

TEST(Handle, IdsNeverHandedOutResolveToNothingWhileTheSlotHoldsADyingObject) {
  World world;
  GameObject* go = world.createObject("dying");
  const ObjectId id = go->id();
  Handle<GameObject> h(go);
  world.destroy(go);  // destruction requested: memory lives until the end of the frame
  struct Case {
    const char* what;
    ObjectId id;
  };
  const Case cases[] = {
      {"none", ObjectId{}},
      {"none id on the dying object's slot", ObjectId{id.index, 0}},
      {"the dying object's own id", id},
      {"the highest generation", ObjectId{id.index, 0xffffffffu}},
      {"a later generation", ObjectId{id.index, id.generation + 1}},
      {"a slot past the table", ObjectId{id.index + 1000, id.generation}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(world.resolve(c.id), nullptr);
    EXPECT_FALSE(world.isAlive(c.id));
  }
  EXPECT_FALSE(h);
  EXPECT_EQ(h.getIncludingDying(), go);
  EXPECT_EQ(world.resolveIncludingDying(id), go);
  world.step(1.0 / 60);
  EXPECT_EQ(h.getIncludingDying(), nullptr);
  EXPECT_EQ(world.resolveIncludingDying(id), nullptr);
  GameObject* next = world.createObject("next");  // takes the freed slot, a new generation
  EXPECT_EQ(next->id().index, id.index);
  EXPECT_EQ(world.resolve(next->id()), next);
  EXPECT_EQ(world.resolve(id), nullptr);
  EXPECT_FALSE(h);
}

struct ServiceA {
  int value = 0;
};
struct ServiceB {};
struct ServiceADerived : ServiceA {};

TEST(World, ServicesAreFoundByTheirAttachedTypeInTheirOwnWorldOnly) {
  World first;
  World second;
  ServiceA a1, a2;
  ServiceB b;
  EXPECT_EQ(first.service<ServiceA>(), nullptr);  // never attached anywhere yet
  first.attachService(&a1);
  second.attachService(&a2);
  first.attachService(&b);
  EXPECT_EQ(first.service<ServiceA>(), &a1);
  EXPECT_EQ(second.service<ServiceA>(), &a2);
  EXPECT_EQ(first.service<const ServiceA>(), &a1);  // the same service, asked for read-only
  EXPECT_EQ(first.service<ServiceB>(), &b);
  EXPECT_EQ(second.service<ServiceB>(), nullptr);
  EXPECT_EQ(first.service<ServiceADerived>(), nullptr);  // by the type it was attached as

  first.detachService(&a2);  // not first's: nothing changes
  EXPECT_EQ(first.service<ServiceA>(), &a1);
  first.detachService(&a1);
  EXPECT_EQ(first.service<ServiceA>(), nullptr);
  EXPECT_EQ(second.service<ServiceA>(), &a2);
  EXPECT_EQ(first.service<ServiceB>(), &b);
  World third;  // a world made later knows none of them
  EXPECT_EQ(third.service<ServiceA>(), nullptr);
  EXPECT_EQ(third.service<ServiceB>(), nullptr);
}

TEST(HandleDeathTest, DereferencingAnAbsentHandleStopsWithALogLine) {
  World world;
  Handle<GameObject> h(world.createObject("a"));
  world.destroy(h.get());
  EXPECT_DEATH((void)(*h).name(), "dereferenced an absent handle");
  Handle<GameObject> none;
  EXPECT_DEATH((void)(*none).name(), "dereferenced an absent handle");
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Regression: a camera whose object's destruction was requested earlier in the frame stayed in the
// render list until the end of the frame, and sorting the list by depth read it through a handle
// that already resolved to null (a crash when the start-up road's screen destroyed its root).
TEST(World, ACameraWhoseDestructionWasRequestedThisFrameIsLeftOutOfTheRender) {
  World world;
  auto* keep = world.createObject("Kept Camera")->addComponent<Camera>();
  keep->depth = 1;
  GameObject* going = world.createObject("Going");
  auto* gone = going->addComponent<Camera>();
  gone->depth = 0;
  auto* third = world.createObject("Third")->addComponent<Camera>();
  third->depth = -1;
  const Handle<GameObject> goingHandle(going);
  world.addHook(FramePhase::Late, HookOrder::Game, [goingHandle](World& w) {
    if (GameObject* g = goingHandle.get()) w.destroy(g);
  });
  world.step(1.0 / 60);
  EXPECT_EQ(keep->renderCount, 1);
  EXPECT_EQ(third->renderCount, 1);
  world.step(1.0 / 60);
  EXPECT_EQ(keep->renderCount, 2);
}

}  // namespace
}  // namespace engine
