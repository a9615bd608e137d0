// Object memory (the per-thread free lists by size class behind Object's operator new/delete) and
// the storage the world keeps from freed objects for the next ones (lists, names, index).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/huge_page_region.h"
#include "engine/core/object_memory.h"
#include "engine/core/object_memory_allocator.h"
#include "engine/core/random.h"
#include "engine/core/register_types.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace engine {
namespace {

// Components of chosen sizes: each fills its payload with a pattern made from a seed, so an
// object whose memory another one was also given shows a broken pattern.
template <size_t Bytes>
struct Sized : Component {
  explicit Sized(uint32_t seed = 0) { fill(seed); }
  void fill(uint32_t seed) {
    this->seed = seed;
    for (size_t i = 0; i < Bytes; ++i) payload[i] = static_cast<unsigned char>((seed * 131u + i * 7u) & 0xff);
  }
  bool intact() const {
    for (size_t i = 0; i < Bytes; ++i)
      if (payload[i] != static_cast<unsigned char>((seed * 131u + i * 7u) & 0xff)) return false;
    return true;
  }
  uint32_t seed = 0;
  unsigned char payload[Bytes];
};

struct alignas(64) Aligned : Component {
  char bytes[100];
};

int gThrowingMade = 0;
struct Throwing : Component {
  Throwing() {
    ++gThrowingMade;
    throw std::runtime_error("refused");
  }
};
struct SameSizeAsThrowing : Component {};

TEST(ObjectMemory, AFreedBlockIsGivenToTheNextObjectOfItsSizeClass) {
  if (!Object::pooled(sizeof(Sized<40>))) GTEST_SKIP() << "objects go to the heap in this build";
  auto* a = new Sized<40>(1);
  void* where = a;
  delete a;
  auto* b = new Sized<40>(2);
  EXPECT_EQ(static_cast<void*>(b), where);
  auto* c = new Sized<40>(3);
  EXPECT_NE(static_cast<void*>(c), where);
  EXPECT_TRUE(b->intact() && c->intact());
  delete b;
  delete c;
}

TEST(ObjectMemory, ObjectsOfManySizesNeverShareMemoryThroughAnyOrderOfMakingAndFreeing) {
  // Sizes across the classes (and past the largest pooled one), made and freed in random order.
  struct Live {
    Component* object;
    std::function<bool()> intact;
  };
  std::vector<Live> live;
  Random random(11);
  auto make = [&](uint32_t seed) {
    switch (random.range(0, 6)) {
      case 0: {
        auto* o = new Sized<8>(seed);
        live.push_back({o, [o] { return o->intact(); }});
        break;
      }
      case 1: {
        auto* o = new Sized<100>(seed);
        live.push_back({o, [o] { return o->intact(); }});
        break;
      }
      case 2: {
        auto* o = new Sized<600>(seed);
        live.push_back({o, [o] { return o->intact(); }});
        break;
      }
      case 3: {
        auto* o = new Sized<3000>(seed);
        live.push_back({o, [o] { return o->intact(); }});
        break;
      }
      case 4: {
        auto* o = new Sized<Object::kPooledObjectSize>(seed);  // with its header: past the pooled sizes
        live.push_back({o, [o] { return o->intact(); }});
        break;
      }
      default: {
        auto* o = new Sized<1>(seed);
        live.push_back({o, [o] { return o->intact(); }});
        break;
      }
    }
  };
  for (uint32_t round = 0; round < 4000; ++round) {
    if (!live.empty() && random.range(0, 2) == 0) {
      const size_t at = static_cast<size_t>(random.range(0, static_cast<int>(live.size())));
      ASSERT_TRUE(live[at].intact()) << "round " << round;
      delete live[at].object;
      live[at] = std::move(live.back());
      live.pop_back();
    } else {
      make(round);
    }
  }
  std::vector<Component*> addresses;
  for (auto& l : live) {
    EXPECT_TRUE(l.intact());
    addresses.push_back(l.object);
  }
  std::sort(addresses.begin(), addresses.end());
  EXPECT_EQ(std::adjacent_find(addresses.begin(), addresses.end()), addresses.end());
  for (auto& l : live) delete l.object;
}

TEST(ObjectMemory, OverAlignedAndLargeObjectsGetTheirAlignment) {
  std::vector<std::unique_ptr<Aligned>> aligned;
  for (int i = 0; i < 16; ++i) {
    aligned.push_back(std::make_unique<Aligned>());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned.back().get()) % 64, 0u);
  }
  EXPECT_FALSE(Object::pooled(Object::kPooledObjectSize + 1));
  auto big = std::make_unique<Sized<Object::kPooledObjectSize>>(5);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(big.get()) % alignof(std::max_align_t), 0u);
  EXPECT_TRUE(big->intact());
  for (int i = 0; i < 64; ++i) {
    auto small = std::make_unique<Sized<24>>(static_cast<uint32_t>(i));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(small.get()) % alignof(std::max_align_t), 0u);
  }
}

// Line-aligned objects (a small, a medium and a large size class), with the pattern check of Sized.
template <size_t Bytes>
struct alignas(64) AlignedSized : Sized<Bytes> {
  explicit AlignedSized(uint32_t seed) : Sized<Bytes>(seed) {}
};

TEST(ObjectMemory, LineAlignedObjectsComeFromTheFreeListsOnLinesAndShareClassesSafely) {
  // Made and freed in random order beside plain objects whose sizes fall in the same classes: no two
  // live objects overlap, every aligned one starts on a line.
  struct Live {
    Object* object;
    bool (*intact)(const Object*);
    uintptr_t address, bytes;
    bool lineAligned;
  };
  auto make = [](uint32_t kind, uint32_t seed) -> Live {
    auto live = [](auto* o) {
      using T = std::remove_pointer_t<decltype(o)>;
      return Live{o, [](const Object* x) { return static_cast<const T*>(x)->intact(); }, reinterpret_cast<uintptr_t>(o),
                  sizeof(T), alignof(T) == 64};
    };
    switch (kind) {
      case 0: return live(new AlignedSized<100>(seed));
      case 1: return live(new Sized<600>(seed));
      case 2: return live(new AlignedSized<600>(seed));
      case 3: return live(new AlignedSized<2100>(seed));
      default: return live(new Sized<2100>(seed));
    }
  };
  Random random(11);
  std::vector<Live> live;
  for (uint32_t step = 0; step < 4000; ++step) {
    if (!live.empty() && random.range(0, 2) == 0) {
      const size_t at = static_cast<size_t>(random.range(0, static_cast<int>(live.size())));
      ASSERT_TRUE(live[at].intact(live[at].object));
      delete live[at].object;
      live[at] = live.back();
      live.pop_back();
    } else {
      live.push_back(make(static_cast<uint32_t>(random.range(0, 5)), step));
    }
  }
  std::vector<std::pair<uintptr_t, uintptr_t>> spans;
  for (const Live& l : live) {
    EXPECT_TRUE(l.intact(l.object));
    if (l.lineAligned) {
      EXPECT_EQ(l.address % 64, 0u);
    }
    spans.emplace_back(l.address, l.address + l.bytes);
  }
  std::sort(spans.begin(), spans.end());
  for (size_t i = 1; i < spans.size(); ++i) EXPECT_LE(spans[i - 1].second, spans[i].first);
  for (const Live& l : live) delete l.object;

  if (Object::pooled(sizeof(AlignedSized<600>))) {
    auto* first = new AlignedSized<600>(1);
    const auto firstAddress = reinterpret_cast<uintptr_t>(first);
    delete first;
    auto* next = new AlignedSized<600>(2);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(next), firstAddress) << "a freed aligned block serves the next object of its size";
    delete next;
  }
}

TEST(ObjectMemory, AnAllocatorForALineAlignedTypeGivesLineAlignedBlocks) {
  struct alignas(64) Record {
    int values[40];
  };
  std::vector<std::shared_ptr<Record>> records;
  for (int i = 0; i < 32; ++i) {
    records.push_back(std::allocate_shared<Record>(ObjectMemoryAllocator<Record>{}));
    records.back()->values[39] = i;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(records.back().get()) % 64, 0u);
  }
  for (int i = 0; i < 32; ++i) EXPECT_EQ(records[static_cast<size_t>(i)]->values[39], i);
}

TEST(ObjectMemory, HugePageRegionsStartOnAHugePage) {
  char* region = allocateHugePageRegion(std::size_t(5) << 20);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(region) % (uintptr_t(2) << 20), 0u);
  region[0] = 1;
  region[(std::size_t(5) << 20) - 1] = 2;
  freeHugePageRegion(region);
}

TEST(ObjectMemory, ObjectsPastSeveralRegionsStayWholeAndLineSizedOnesStartOnALine) {
  // About 18 MiB of objects (more than two of the regions chunks are cut from), of a size that is
  // a multiple of a cache line and of one that is not, made alternately.
  using LineSized = Sized<4092 - sizeof(Component)>;
  static_assert(sizeof(LineSized) == 4096);
  std::vector<LineSized*> lines;
  std::vector<Sized<3000>*> others;
  for (uint32_t i = 0; i < 2600; ++i) {
    lines.push_back(new LineSized(i));
    others.push_back(new Sized<3000>(i + 7));
  }
  for (LineSized* o : lines) {
    EXPECT_TRUE(o->intact());
    if (Object::pooled(sizeof(LineSized))) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(o) % 64, 0u);
    }
  }
  for (Sized<3000>* o : others) EXPECT_TRUE(o->intact());
  for (LineSized* o : lines) delete o;
  for (Sized<3000>* o : others) delete o;
}

// A load keeps room for the chunks play will cut: asking for room that is there changes nothing,
// asking for more than is left takes the next region at once (objects in the old one stay whole),
// and the first objects of a new size then find their chunk there. On a thread of its own: its
// object memory starts with no region.
TEST(ObjectMemory, KeepingRoomTakesTheNextRegionOnlyWhenLessIsLeft) {
  if (!Object::pooled(sizeof(Sized<40>))) GTEST_SKIP() << "objects go to the heap in this build";
  std::thread([] {
    EXPECT_EQ(objectMemoryRoom(), 0u) << "no region yet";
    keepObjectMemoryRoom(std::size_t(1) << 20);
    const std::size_t fresh = objectMemoryRoom();
    EXPECT_GE(fresh, std::size_t(7) << 20) << "a whole region";
    std::vector<Sized<40>*> made;
    for (uint32_t i = 0; i < 100; ++i) made.push_back(new Sized<40>(i));
    const std::size_t afterChunks = objectMemoryRoom();
    EXPECT_LT(afterChunks, fresh) << "their chunks were cut from the region";
    keepObjectMemoryRoom(afterChunks);
    EXPECT_EQ(objectMemoryRoom(), afterChunks) << "enough is left: nothing taken";
    keepObjectMemoryRoom(afterChunks + 1);
    EXPECT_EQ(objectMemoryRoom(), fresh) << "less was left: the next region";
    keepObjectMemoryRoom(std::size_t(64) << 20);
    EXPECT_EQ(objectMemoryRoom(), fresh) << "more than a region holds asks for a whole one, once";
    auto* other = new Sized<500>(7);
    EXPECT_LT(objectMemoryRoom(), fresh) << "a new size's chunk comes from the kept room";
    EXPECT_TRUE(other->intact());
    for (Sized<40>* o : made) EXPECT_TRUE(o->intact());
    delete other;
    for (Sized<40>* o : made) delete o;
  }).join();
}

TEST(ObjectMemory, AConstructorThatThrowsGivesItsBlockBack) {
  static_assert(sizeof(Throwing) == sizeof(SameSizeAsThrowing));
  void* block = nullptr;
  {
    auto* probe = new SameSizeAsThrowing;
    block = probe;
    delete probe;
  }
  EXPECT_THROW(delete new Throwing, std::runtime_error);
  EXPECT_EQ(gThrowingMade, 1);
  auto* next = new SameSizeAsThrowing;
  if (Object::pooled(sizeof(SameSizeAsThrowing))) {
    EXPECT_EQ(static_cast<void*>(next), block);
  }
  delete next;
}

TEST(ObjectMemory, ObjectsMadeOnAnotherThreadCanBeFreedHere) {
  std::vector<Sized<48>*> made;
  std::thread worker([&made] {
    for (uint32_t i = 0; i < 100; ++i) made.push_back(new Sized<48>(i));
  });
  worker.join();
  for (Sized<48>* o : made) {
    EXPECT_TRUE(o->intact());
    delete o;
  }
  std::vector<std::unique_ptr<Sized<48>>> again;
  for (uint32_t i = 0; i < 100; ++i) again.push_back(std::make_unique<Sized<48>>(i + 1000));
  for (auto& o : again) EXPECT_TRUE(o->intact());
}

// The world's kept storage -----------------------------------------------------------------------

struct KeptA : Component {};
struct KeptB : KeptA {};
struct KeptC : Component {};
struct KeptD : Component {};
template <int K>
struct KeptMany : Component {};

class KeptStorage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    registerCoreTypes();
    auto& r = TypeRegistry::instance();
    r.add<KeptA, Component>("KeptTest.A", "Tests");
    r.add<KeptB, KeptA>("KeptTest.B", "Tests");
    r.add<KeptC, Component>("KeptTest.C", "Tests");
    r.add<KeptD, Component>("KeptTest.D", "Tests");
    r.add<KeptMany<0>, Component>("KeptTest.Many0", "Tests");
    r.add<KeptMany<1>, Component>("KeptTest.Many1", "Tests");
    r.add<KeptMany<2>, Component>("KeptTest.Many2", "Tests");
    r.add<KeptMany<3>, Component>("KeptTest.Many3", "Tests");
    r.add<KeptMany<4>, Component>("KeptTest.Many4", "Tests");
    r.add<KeptMany<5>, Component>("KeptTest.Many5", "Tests");
  }
  void endFrame() { world.step(1.0 / 60); }
  World world;
};

TEST_F(KeptStorage, ObjectsMadeAfterOthersWereFreedStartEmptyAndFindTheirOwnComponents) {
  World fresh;
  // Objects with many component classes and children are freed; objects made afterwards get their
  // storage and must start with none of it.
  for (int round = 0; round < 3; ++round) {
    std::vector<GameObject*> big;
    for (int i = 0; i < 8; ++i) {
      GameObject* g = world.createObject("a rather long object name number " + std::to_string(i));
      g->tag = "a tag longer than the short string room";
      g->addComponent<KeptB>();
      g->addComponent<KeptC>();
      g->addComponent<KeptD>();
      for (int k = 0; k < 5; ++k) world.createObject("child " + std::to_string(k), g);
      big.push_back(g);
    }
    for (GameObject* g : big) world.destroy(g);
    endFrame();
    GameObject* plain = world.createObject("plain");
    EXPECT_EQ(plain->name(), "plain");
    EXPECT_EQ(plain->tag, fresh.createObject("fresh")->tag) << "the tag an object starts with";
    EXPECT_TRUE(plain->children().empty());
    EXPECT_TRUE(plain->components().empty());
    EXPECT_EQ(plain->getComponent<KeptA>(), nullptr);
    EXPECT_EQ(plain->getComponent<KeptC>(), nullptr);
    auto* d = plain->addComponent<KeptD>();
    EXPECT_EQ(plain->getComponent<KeptD>(), d);
    EXPECT_EQ(plain->getComponent<KeptA>(), nullptr);
    EXPECT_EQ(plain->getComponent<KeptC>(), nullptr);
    auto* b = plain->addComponent<KeptB>();
    EXPECT_EQ(plain->getComponent<KeptA>(), b);
    EXPECT_EQ(plain->getComponents<KeptA>().size(), 1u);
    GameObject* kid = world.createObject("kid", plain);
    ASSERT_EQ(plain->children().size(), 1u);
    EXPECT_EQ(plain->child(0), kid);
    EXPECT_EQ(world.activeScene()->rootObjects().size(), size_t(round + 1));
  }
}

TEST_F(KeptStorage, ListsAndIndexesThatGrowIntoKeptStorageKeepEveryComponent) {
  // Objects whose component list and index grow while components are added one by one (past 4
  // components, past 4 classes), made after objects of every size were freed.
  auto fill = [](GameObject* g, int count) {
    std::vector<Component*> added;
    if (count > 0) added.push_back(g->addComponent<KeptMany<0>>());
    if (count > 1) added.push_back(g->addComponent<KeptMany<1>>());
    if (count > 2) added.push_back(g->addComponent<KeptB>());
    if (count > 3) added.push_back(g->addComponent<KeptMany<2>>());
    if (count > 4) added.push_back(g->addComponent<KeptMany<3>>());
    if (count > 5) added.push_back(g->addComponent<KeptMany<4>>());
    if (count > 6) added.push_back(g->addComponent<KeptMany<5>>());
    if (count > 7) added.push_back(g->addComponent<KeptC>());
    if (count > 8) added.push_back(g->addComponent<KeptMany<0>>());  // a second of a class
    return added;
  };
  for (int round = 0; round < 4; ++round) {
    std::vector<GameObject*> made;
    for (int count = 0; count <= 9; ++count) {
      GameObject* g = world.createObject("g");
      const std::vector<Component*> added = fill(g, (count + round * 3) % 10);
      ASSERT_EQ(std::vector<Component*>(g->components().begin(), g->components().end()), added);
      const size_t n = added.size();
      EXPECT_EQ(g->getComponent<KeptMany<0>>(), n > 0 ? added[0] : nullptr);
      EXPECT_EQ(g->getComponent<KeptMany<1>>(), n > 1 ? added[1] : nullptr);
      EXPECT_EQ(g->getComponent<KeptA>(), n > 2 ? added[2] : nullptr);
      EXPECT_EQ(g->getComponent<KeptMany<3>>(), n > 4 ? added[4] : nullptr);
      EXPECT_EQ(g->getComponent<KeptMany<5>>(), n > 6 ? added[6] : nullptr);
      EXPECT_EQ(g->getComponent<KeptC>(), n > 7 ? added[7] : nullptr);
      EXPECT_EQ(g->getComponents<KeptMany<0>>().size(), n > 8 ? 2u : n > 0 ? 1u : 0u);
      EXPECT_EQ(g->getComponent<KeptD>(), nullptr);
      made.push_back(g);
    }
    for (GameObject* g : made) world.destroy(g);
    endFrame();
  }
}

TEST_F(KeptStorage, ChildAndComponentListsPastTheirInlineRoomTakeTheBlocksOfAFreedObjectsLists) {
  // Past the first child and the fourth component an object's lists take object memory blocks,
  // which go back with the object: the next object whose lists grow as far gets the same blocks
  // (nothing from the heap in a steady state that makes and frees such objects).
  if (!Object::pooled(64)) GTEST_SKIP() << "object memory is off in this build";
  auto make = [this] {
    GameObject* g = world.createObject("parent");
    for (int k = 0; k < 5; ++k) world.createObject("child", g);
    g->reserveComponents(6);
    for (int k = 0; k < 6; ++k) g->addComponent<KeptA>();
    return g;
  };
  GameObject* first = make();
  void* children = const_cast<GameObject**>(first->children().data());
  void* components = const_cast<Component**>(first->components().data());
  world.destroy(first);
  endFrame();
  // Back in the object memory, each the newest free block of its size class (8 and 6 pointers).
  void* block64 = Object::operator new(8 * sizeof(void*));
  void* block48 = Object::operator new(6 * sizeof(void*));
  EXPECT_EQ(block64, children);
  EXPECT_EQ(block48, components);
  Object::operator delete(block48, 6 * sizeof(void*));
  Object::operator delete(block64, 8 * sizeof(void*));
  GameObject* second = make();
  EXPECT_EQ(second->children().data(), children);
  EXPECT_EQ(second->components().data(), components);
  ASSERT_EQ(second->children().size(), 5u);
  for (GameObject* k : second->children()) EXPECT_EQ(k->parent(), second);
  EXPECT_EQ(second->getComponents<KeptA>().size(), 6u);
}

TEST_F(KeptStorage, ALongNameLivesInTheObjectMemoryAndGoesBackWithItsObject) {
  // A name past the string's inside room (a page's objects built in code, copies of templates)
  // takes a block of the object memory, which the next long name of its size class gets back.
  if (!Object::pooled(32)) GTEST_SKIP() << "object memory is off in this build";
  const std::string longName(30, 'n');  // 31 bytes with its end: the 32-byte class
  GameObject* first = world.createObject(longName);
  const char* block = first->name().data();
  world.destroy(first);
  endFrame();
  void* again = Object::operator new(longName.size() + 1);
  EXPECT_EQ(again, block) << "the name's block is the newest free one of its class";
  Object::operator delete(again, longName.size() + 1);
  GameObject* second = world.createObject("a name of twenty-one");
  EXPECT_EQ(second->name().data(), block);
  EXPECT_EQ(second->name(), "a name of twenty-one");
  // A rename past the room the name has takes another block; a view of the name taken before it
  // is not used after it (the name is read again).
  second->setName(std::string(40, 'r'));
  EXPECT_NE(second->name().data(), block);
  EXPECT_EQ(second->name(), std::string(40, 'r'));
  second->setName(second->name().substr(0, 5));  // a rename to a part of itself
  EXPECT_EQ(second->name(), "rrrrr");
  EXPECT_EQ(second->findChild("none"), nullptr);
  GameObject* kid = world.createObject(longName, second);
  EXPECT_EQ(second->findChild(std::string_view(longName)), kid);
}

TEST_F(KeptStorage, FindChildSearchesBreadthFirstAndSkipsDestroyedBranches) {
  GameObject* root = world.createObject("root");
  GameObject* a = world.createObject("a", root);
  GameObject* b = world.createObject("b", root);
  GameObject* deepTarget = world.createObject("target", a);  // depth 2, under the first child
  GameObject* shallow = world.createObject("target", b);     // depth 2 too, later in order
  world.createObject("x", world.createObject("c", root));
  EXPECT_EQ(root->findChild("target"), deepTarget);
  GameObject* nearTarget = world.createObject("target", root);  // depth 1 wins over depth 2
  EXPECT_EQ(root->findChild("target"), nearTarget);
  world.destroy(nearTarget);
  world.destroy(a);  // its subtree goes with it at once for the search
  EXPECT_EQ(root->findChild("target"), shallow);
  EXPECT_EQ(root->findChild("nothing"), nullptr);
  // A search from a destroyed step's reach, in a frame that also frees objects, finds the same.
  endFrame();
  EXPECT_EQ(root->findChild("target"), shallow);
  EXPECT_EQ(root->findChild("x")->name(), "x");
}

TEST_F(KeptStorage, ReparentingMovesTheWholeSubtreeIntoTheNewParentsScene) {
  Scene* other = world.createScene("Other");
  GameObject* home = world.createObject("home");
  world.moveToScene(home, other);
  GameObject* moving = world.createObject("moving");
  GameObject* level1 = world.createObject("l1", moving);
  GameObject* level2 = world.createObject("l2", level1);
  GameObject* level3 = world.createObject("l3", level2);
  GameObject* side = world.createObject("side", moving);
  moving->setParent(home);
  for (GameObject* g : {moving, level1, level2, level3, side}) EXPECT_EQ(g->scene(), other) << g->name();
  moving->setParent(nullptr);
  EXPECT_EQ(level3->scene(), other) << "a detached object stays in its scene";
}

// Destroyed steps that make, activate, deactivate and destroy other objects while the world walks
// its copies of the lists: every step still runs once, in order.
std::vector<std::string>* gSteps = nullptr;
struct Busy : Component {
  std::string label;
  Handle<GameObject> other;
  void onCreated() override { gSteps->push_back("created"); }  // before the label is set
  void onDisable() override { gSteps->push_back("disabled " + label); }
  void onDestroyed() override {
    gSteps->push_back("destroyed " + label);
    if (GameObject* o = other.get()) {
      o->setActive(!o->activeSelf());
      world().destroy(o);
    }
    if (label == "first") {
      GameObject* late = world().createObject("late");
      late->addComponent<Busy>()->label = "late";
      world().destroy(late);
    }
  }
};

TEST_F(KeptStorage, StepsThatChangeTheWorldWhileItFreesObjectsRunOnceEach) {
  std::vector<std::string> steps;
  gSteps = &steps;
  for (int round = 0; round < 3; ++round) {
    steps.clear();
    GameObject* target = world.createObject("target");
    GameObject* targetKid = world.createObject("target kid", target);
    targetKid->addComponent<Busy>()->label = "target kid";
    GameObject* g = world.createObject("g");
    auto* first = g->addComponent<Busy>();
    first->label = "first";
    first->other = target;
    GameObject* kid = world.createObject("kid", g);
    kid->addComponent<Busy>()->label = "kid";
    world.destroy(g);
    endFrame();
    endFrame();
    // The target is deactivated inside the first destroyed step, and destroyed with the late
    // object in the next pass of the same end of frame.
    const std::vector<std::string> expected = {
        "disabled first", "destroyed first", "disabled target kid", "created", "disabled kid",
        "destroyed kid", "destroyed target kid", "disabled late", "destroyed late"};
    std::vector<std::string> ran(steps.begin() + 3, steps.end());  // after the three created steps
    EXPECT_EQ(ran, expected) << "round " << round;
    EXPECT_TRUE(world.activeScene()->rootObjects().empty());
  }
  gSteps = nullptr;
}

}  // namespace
}  // namespace engine
