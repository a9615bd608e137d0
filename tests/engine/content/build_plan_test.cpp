#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/content/build_plan.h"
#include "engine/content/object_tree.h"
#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/core/object_memory.h"
#include "engine/core/register_types.h"
#include "engine/core/spare_storage.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "tests/engine/content/remember_template.h"
#include "tests/engine/content/tree_dump.h"

namespace engine {
namespace {

using content::ContentReport;
using content::Template;
using content::testing::dumpTree;

struct Spring {
  float stiffness = 1;
  std::vector<std::string> tags;
  void describeFields(FieldVisitor& v) {
    field(v, "stiffness", stiffness);
    field(v, "tags", tags);
  }
};

struct Gear : Component {
  int32_t teeth = 8;
  double ratio = 1;
  glm::vec3 axis{0, 1, 0};
  glm::quat tilt{1, 0, 0, 0};
  Color paint;
  Curve wear;
  Spring spring;
  std::vector<Spring> spares;
  std::vector<bool> flags;
  Handle<GameObject> partner;
  Handle<Gear> driver;
  bool createdWithFields = false;
  void describeFields(FieldVisitor& v) override {
    Component::describeFields(v);
    field(v, "teeth", teeth);
    field(v, "ratio", ratio);
    field(v, "axis", axis);
    field(v, "tilt", tilt);
    field(v, "paint", paint);
    field(v, "wear", wear);
    field(v, "spring", spring);
    field(v, "spares", spares);
    field(v, "flags", flags);
    field(v, "partner", partner);
    field(v, "driver", driver);
  }
  void onCreated() override { createdWithFields = teeth != 8; }
};

// A field description whose shape depends on something outside the component: the case a
// prepared form cannot replay.
int gExtraFields = 0;
struct Shifty : Component {
  float a = 0, b = 0;
  void describeFields(FieldVisitor& v) override {
    field(v, "a", a);
    if (gExtraFields) field(v, "b", b);
  }
};

// Spawns another instance of its own template from its created step, once.
int gSpawnsLeft = 0;
struct Spawner : Component {
  Handle<GameObject> self;
  Handle<GameObject> spawned;
  void describeFields(FieldVisitor& v) override { field(v, "self", self); }
  void onCreated() override {
    if (gSpawnsLeft-- > 0)
      if (const Template* t = Template::find("Spawner")) spawned = t->instantiate(world());
  }
};

// Lists and texts, for builds in the storage of freed instances. `mark` is no field: what the
// constructor gave stays on the elements the list had before it was read.
struct Marked {
  float value = 0;
  int mark = 0;
  std::string note;
  void describeFields(FieldVisitor& v) {
    field(v, "value", value);
    field(v, "note", note);
  }
};
std::vector<size_t>* gListerSizesAtDestroy = nullptr;
struct Lister : Component {
  std::vector<Marked> items{Marked{0, 7, {}}, Marked{0, 7, {}}};
  std::string title = "untitled";
  ObjectMemoryString caption{"no caption"};  // a text field kept in the object memory
  std::vector<std::string> words;
  AssetRef<Template> next;
  void describeFields(FieldVisitor& v) override {
    Component::describeFields(v);
    field(v, "items", items);
    field(v, "title", title);
    field(v, "caption", caption);
    field(v, "words", words);
    field(v, "next", next);
  }
  void onDestroyed() override {
    if (gListerSizesAtDestroy) gListerSizesAtDestroy->push_back(items.size() + words.size() + title.size());
  }
};

const char* kLongLister = R"({
  "format": "hearthward.template", "version": 1,
  "root": {
    "name": "A lister whose name is long", "tag": "A tag that needs its own storage",
    "components": [{ "type": "TestLister", "title": "a title longer than fits inline",
                     "caption": "a caption that takes a block of its own",
                     "items": [{ "value": 1, "note": "the first note, long enough to need storage" },
                               { "value": 2 }, { "value": 3, "note": "third" }],
                     "words": ["alpha alpha alpha alpha", "beta", "gamma gamma gamma gamma gamma", "delta"],
                     "next": "a template name that is long" }],
    "children": [{ "name": "a child with a long name as well",
                   "components": [{ "type": "TestLister", "items": [], "words": ["one word of some length"] }] }]
  }
})";

// Lists of an element type no other test uses, so what the thread keeps for them is this test's.
struct Pulse {
  float at = 0;
  int32_t count = 0;
  void describeFields(FieldVisitor& v) {
    field(v, "at", at);
    field(v, "count", count);
  }
};
struct Pulser : Component {
  std::vector<Pulse> pulses;
  void describeFields(FieldVisitor& v) override {
    Component::describeFields(v);
    field(v, "pulses", pulses);
  }
};

const char* kPulses = R"({
  "format": "hearthward.template", "version": 1,
  "root": {
    "name": "Pulses",
    "components": [{ "type": "TestPulser", "pulses": [{ "at": 0, "count": 3 }, { "at": 1, "count": 2 }, { "at": 2 }] }],
    "children": [{ "name": "More pulses",
                   "components": [{ "type": "TestPulser", "pulses": [{ "count": 1 }, { "count": 2 }, { "count": 3 },
                                                                    { "count": 4 }, { "count": 5 }] }] }]
  }
})";

const char* kShortLister = R"({
  "format": "hearthward.template", "version": 1,
  "root": { "name": "Short", "components": [{ "type": "TestLister", "items": [{ "value": 9 }], "title": "t" }] }
})";

const char* kGearbox = R"({
  "format": "hearthward.template", "version": 1,
  "root": {
    "name": "Gearbox", "id": "box", "layer": "Terrain", "tag": "Machine", "position": [1, 2, 3],
    "rotation": [0, 90, 0], "scale": [2, 2, 2],
    "components": [{ "type": "TestGear", "id": "main", "teeth": 12, "ratio": 0.25, "axis": [1, 0, 0],
                     "tilt": [10, 20, 30], "paint": "#00ff00", "wear": [[0, 1], [2, 0.5]],
                     "spring": { "stiffness": 3, "tags": ["a", "b"] }, "spares": [{ "stiffness": 4 }],
                     "flags": [true, false, true], "partner": "@shaft", "driver": "@small" }],
    "children": [
      { "name": "Shaft", "id": "shaft", "active": false,
        "components": [{ "type": "TestGear", "id": "small", "teeth": 5, "driver": "@main", "partner": "@box" }] },
      { "template": "Cog", "name": "Cog 2", "position": [0, 1, 0],
        "components": [{ "type": "TestGear", "ratio": 4 }] }
    ]
  }
})";

const char* kCog = R"({
  "format": "hearthward.template", "version": 1,
  "root": { "name": "Cog", "components": [{ "type": "TestGear", "id": "g", "teeth": 30, "partner": "@tooth" }],
            "children": [{ "name": "Tooth", "id": "tooth" }] }
})";

class BuildPlans : public ::testing::Test {
 protected:
  void SetUp() override {
    registerCoreTypes();
    auto& r = TypeRegistry::instance();
    r.add<Gear, Component>("TestGear", "Tests");
    r.add<Shifty, Component>("TestShifty", "Tests");
    r.add<Spawner, Component>("TestSpawner", "Tests");
    r.add<Lister, Component>("TestLister", "Tests");
    r.add<Pulser, Component>("TestPulser", "Tests");
    remember("Cog", kCog);
    gearbox = remember("Gearbox", kGearbox);
  }
  void TearDown() override { Template::clearCache(); }

  const Template* remember(const char* name, const char* text) { return test::rememberTemplate(name, text); }

  World world;
  const Template* gearbox = nullptr;
};

TEST_F(BuildPlans, ATemplateInstanceMatchesABuildFromItsContentSettingForSetting) {
  ContentReport report;
  content::BuildOptions held;
  content::BuiltTree fromContent =
      content::buildObjects(world, gearbox->root(), "templates/Gearbox.json", held, report);
  ASSERT_TRUE(fromContent.ok);
  GameObject* planned = gearbox->instantiate(world);
  ASSERT_TRUE(planned);
  EXPECT_EQ(dumpTree(planned), dumpTree(fromContent.roots.front()));
  GameObject* again = gearbox->instantiate(world);
  EXPECT_EQ(dumpTree(again), dumpTree(planned)) << "a second instance replays the same plan";
}

TEST_F(BuildPlans, UnderAParentObjectsWithoutALayerOfTheirOwnTakeItAsABuildFromContentDoes) {
  GameObject* parent = world.createObject("Parent");
  parent->setLayer(5);
  ContentReport report;
  content::BuildOptions under;
  under.parent = parent;
  content::BuiltTree fromContent =
      content::buildObjects(world, Template::find("Cog")->root(), "templates/Cog.json", under, report);
  ASSERT_TRUE(fromContent.ok);
  GameObject* planned = Template::find("Cog")->instantiate(world, parent);
  ASSERT_TRUE(planned);
  EXPECT_EQ(planned->layer(), 5);
  EXPECT_EQ(planned->findChild("Tooth")->layer(), 5);
  EXPECT_EQ(dumpTree(planned), dumpTree(fromContent.roots.front()));
  GameObject* box = gearbox->instantiate(world, parent);
  EXPECT_EQ(box->layer(), 8) << "an authored layer stays";
  EXPECT_EQ(box->findChild("Shaft")->layer(), 8) << "a child without one takes its parent's";
}

TEST_F(BuildPlans, EachInstanceReferencesItsOwnObjectsAndCreatedStepsSeeTheirFields) {
  GameObject* a = gearbox->instantiate(world, {5, 0, 0}, glm::quat(1, 0, 0, 0));
  GameObject* b = gearbox->instantiate(world);
  ASSERT_TRUE(a && b);
  Gear* ga = a->getComponent<Gear>();
  Gear* small = a->findChild("Shaft")->getComponent<Gear>();
  EXPECT_EQ(ga->partner.get(), a->findChild("Shaft"));
  EXPECT_EQ(ga->driver.get(), small);
  EXPECT_EQ(small->driver.get(), ga);
  EXPECT_EQ(small->partner.get(), a);
  EXPECT_NE(b->getComponent<Gear>()->driver.get(), small);
  EXPECT_TRUE(ga->createdWithFields);
  EXPECT_FALSE(small->created()) << "the shaft is authored inactive";
  GameObject* cog = a->findChild("Cog 2");
  ASSERT_TRUE(cog);
  EXPECT_EQ(cog->getComponent<Gear>()->teeth, 30);
  EXPECT_EQ(cog->getComponent<Gear>()->ratio, 4) << "the instance's override";
  EXPECT_EQ(cog->getComponent<Gear>()->partner.get(), cog->findChild("Tooth"));
  EXPECT_EQ(a->transform().position(), glm::vec3(5, 0, 0));
  EXPECT_EQ(b->transform().position(), glm::vec3(1, 2, 3));
}

TEST_F(BuildPlans, AnInstanceHeldInactiveRunsItsCreatedStepsOnlyWhenActivated) {
  GameObject* held = gearbox->instantiate(world, {2, 0, 0}, glm::quat(1, 0, 0, 0), nullptr, true);
  ASSERT_TRUE(held);
  EXPECT_FALSE(held->activeSelf());
  Gear* g = held->getComponent<Gear>();
  ASSERT_TRUE(g);
  EXPECT_FALSE(g->created()) << "nothing runs while held";
  EXPECT_EQ(g->teeth, 12) << "the fields are loaded already";
  EXPECT_EQ(held->transform().position(), glm::vec3(2, 0, 0));
  held->setActive(true);
  EXPECT_TRUE(g->created());
  EXPECT_TRUE(g->createdWithFields);
  EXPECT_FALSE(held->findChild("Shaft")->getComponent<Gear>()->created()) << "an inactive child stays inactive";
  GameObject* usual = gearbox->instantiate(world, {0, 0, 0}, glm::quat(1, 0, 0, 0));
  EXPECT_TRUE(usual->activeSelf());
  EXPECT_TRUE(usual->getComponent<Gear>()->created());
}

TEST_F(BuildPlans, ACopyTakesEveryFieldIncludingValuesTextCannotHold) {
  GameObject* a = gearbox->instantiate(world);
  GameObject* outside = world.createObject("Outside");
  Gear* g = a->getComponent<Gear>();
  g->ratio = std::nan("");
  g->axis = {std::numeric_limits<float>::infinity(), 0, 0};
  g->partner = outside;
  g->spares.resize(3);
  g->spares[2].tags = {"x"};
  GameObject* copy = content::instantiateCopy(world, a);
  ASSERT_TRUE(copy);
  Gear* c = copy->getComponent<Gear>();
  EXPECT_TRUE(std::isnan(c->ratio));
  EXPECT_TRUE(std::isinf(c->axis.x));
  EXPECT_EQ(c->partner.get(), outside) << "a reference outside the tree keeps its target";
  EXPECT_EQ(c->driver.get(), copy->findChild("Shaft")->getComponent<Gear>()) << "one inside points at the copy";
  ASSERT_EQ(c->spares.size(), 3u);
  EXPECT_EQ(c->spares[2].tags, (std::vector<std::string>{"x"}));
  EXPECT_EQ(c->flags, (std::vector<bool>{true, false, true}));
}

TEST_F(BuildPlans, CopiesFromOneRecordingAreTheCopiesOfTheOriginalAndAnotherOriginalIsRecordedAnew) {
  GameObject* a = gearbox->instantiate(world);
  a->getComponent<Gear>()->teeth = 20;
  const nlohmann::json expected = dumpTree(content::instantiateCopy(world, a));
  content::LiveCopies copies;
  GameObject* first = copies.copy(world, a);
  GameObject* second = copies.copy(world, a);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(dumpTree(first), expected);
  EXPECT_EQ(dumpTree(second), expected);
  EXPECT_EQ(second->getComponent<Gear>()->driver.get(), second->findChild("Shaft")->getComponent<Gear>())
      << "each copy's references inside the tree point at its own objects";
  // Another object, and the object made after the recorded one was destroyed (its slot reused):
  // each is recorded anew, never copied from the last recording.
  GameObject* b = gearbox->instantiate(world);
  b->getComponent<Gear>()->teeth = 30;
  EXPECT_EQ(copies.copy(world, b)->getComponent<Gear>()->teeth, 30);
  world.destroy(b);
  world.step(1.0 / 60);
  GameObject* successor = gearbox->instantiate(world);
  successor->getComponent<Gear>()->teeth = 40;
  EXPECT_EQ(copies.copy(world, successor)->getComponent<Gear>()->teeth, 40);
  EXPECT_EQ(copies.copy(world, nullptr), nullptr);
}

TEST_F(BuildPlans, AFieldDescriptionThatChangesShapeIsReportedAndTheTemplateBuildsFromContent) {
  gExtraFields = 0;
  const Template* t = remember("Shifty", R"({"format": "hearthward.template", "version": 1,
      "root": {"name": "S", "components": [{"type": "TestShifty", "a": 1}]}})");
  GameObject* first = t->instantiate(world);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->getComponent<Shifty>()->a, 1);
  gExtraFields = 1;
  LogCapture capture;
  GameObject* second = t->instantiate(world);
  gExtraFields = 0;
  ASSERT_TRUE(second);
  EXPECT_EQ(capture.count(LogLevel::Error), 1);
  EXPECT_EQ(second->getComponent<Shifty>()->a, 1) << "built from the content instead";
  EXPECT_EQ(world.findAll<Shifty>().size(), 2u) << "nothing half-built is left behind";
}

TEST_F(BuildPlans, ACreatedStepMaySpawnTheSameTemplateAgain) {
  const Template* t = remember("Spawner", R"({"format": "hearthward.template", "version": 1,
      "root": {"name": "Spawner", "id": "me", "components": [{"type": "TestSpawner", "self": "@me"}]}})");
  gSpawnsLeft = 1;
  GameObject* outer = t->instantiate(world);
  ASSERT_TRUE(outer);
  Spawner* s = outer->getComponent<Spawner>();
  ASSERT_TRUE(s->spawned);
  EXPECT_EQ(s->self.get(), outer);
  EXPECT_EQ(s->spawned->getComponent<Spawner>()->self.get(), s->spawned.get());
}

TEST_F(BuildPlans, InstancesBuiltAfterOthersWereFreedMatchTheFirstOnes) {
  // Each round frees the instances of the round before, so later rounds build in their storage
  // (names, tags, lists and texts) in varying orders.
  const Template* longOne = remember("Long Lister", kLongLister);
  const Template* shortOne = remember("Short Lister", kShortLister);
  GameObject* firstLong = longOne->instantiate(world);
  GameObject* firstShort = shortOne->instantiate(world);
  ASSERT_TRUE(firstLong && firstShort);
  const nlohmann::json longDump = dumpTree(firstLong);
  const nlohmann::json shortDump = dumpTree(firstShort);
  std::vector<GameObject*> previous{firstLong, firstShort};
  for (int round = 0; round < 6; ++round) {
    for (GameObject* g : previous) world.destroy(g);
    world.step(1.0 / 60);
    previous.clear();
    const int count = 1 + round % 3;
    for (int i = 0; i < count; ++i) {
      const bool longFirst = (round + i) % 2 == 0;
      GameObject* a = (longFirst ? longOne : shortOne)->instantiate(world);
      GameObject* b = (longFirst ? shortOne : longOne)->instantiate(world);
      ASSERT_TRUE(a && b);
      GameObject* l = longFirst ? a : b;
      GameObject* s = longFirst ? b : a;
      EXPECT_EQ(dumpTree(l), longDump) << "round " << round;
      EXPECT_EQ(dumpTree(s), shortDump) << "round " << round;
      const Lister* lister = l->getComponent<Lister>();
      ASSERT_EQ(lister->items.size(), 3u);
      EXPECT_EQ(lister->items[0].mark, 7);
      EXPECT_EQ(lister->items[1].mark, 7);
      EXPECT_EQ(lister->items[2].mark, 0) << "an element the constructor did not make";
      EXPECT_EQ(lister->items[0].note, "the first note, long enough to need storage");
      EXPECT_EQ(lister->next.name, "a template name that is long");
      EXPECT_EQ(lister->caption, "a caption that takes a block of its own");
      EXPECT_EQ(l->child(0)->getComponent<Lister>()->caption, "no caption") << "the constructor's, not a freed one's";
      EXPECT_EQ(s->getComponent<Lister>()->caption, "no caption");
      EXPECT_EQ(l->name(), "A lister whose name is long");
      EXPECT_EQ(l->tag, "A tag that needs its own storage");
      EXPECT_EQ(s->getComponent<Lister>()->items[0].mark, 7);
      EXPECT_EQ(s->getComponent<Lister>()->items.size(), 1u);
      previous.push_back(a);
      previous.push_back(b);
    }
  }
}

// A tag that fits in the string itself leaves the kept storage of freed tags to the longer tags
// built after it.
TEST_F(BuildPlans, AShortTagLeavesKeptTagStorageToALongerOne) {
  if (!HW_KEEP_SPARE_STORAGE) GTEST_SKIP() << "nothing is kept in this build";
  GameObject* original = world.createObject("original");
  original->tag = "Short";
  world.createObject("child", original)->tag = "A child whose tag is long";
  // The tag kept last among those with room for the long tag (and of its size class).
  GameObject* freed = world.createObject("freed");
  freed->tag = std::string(30, 't');
  const char* kept = freed->tag.data();
  world.destroy(freed);
  world.step(1.0 / 60);
  GameObject* copy = content::instantiateCopy(world, original);
  ASSERT_TRUE(copy && copy->child(0));
  EXPECT_NE(copy->tag.data(), kept);
  EXPECT_EQ(copy->child(0)->tag, "A child whose tag is long");
  EXPECT_EQ(copy->child(0)->tag.data(), kept) << "the long tag takes the storage the short one left";
}

// A prepared template keeps room for the long texts of its first builds: they take none of the
// freed objects' storage, and later builds do.
TEST_F(BuildPlans, ATemplatesFirstBuildsTakeTheRoomItsPlanKeptForTheirTexts) {
  if (!HW_KEEP_SPARE_STORAGE) GTEST_SKIP() << "nothing is kept in this build";
  const Template* longOne = remember("Long Lister", kLongLister);
  ASSERT_TRUE(longOne->plan());
  // (the root's tag, 32 characters, fits in this one)
  GameObject* freed = world.createObject("freed");
  freed->tag = std::string(40, 't');
  const char* kept = freed->tag.data();
  world.destroy(freed);
  world.step(1.0 / 60);
  GameObject* first = longOne->instantiate(world);
  ASSERT_TRUE(first);
  const nlohmann::json dump = dumpTree(first);
  EXPECT_NE(first->tag.data(), kept);
  for (int i = 1; i < 4; ++i) {
    GameObject* g = longOne->instantiate(world);
    ASSERT_TRUE(g);
    EXPECT_NE(g->tag.data(), kept) << "build " << i;
    EXPECT_EQ(dumpTree(g), dump) << "build " << i;
  }
  // Once the room kept is used up, builds take freed objects' storage.
  int takenAt = 0;
  for (int i = 4; i < 40 && !takenAt; ++i) {
    GameObject* g = longOne->instantiate(world);
    ASSERT_TRUE(g);
    EXPECT_EQ(dumpTree(g), dump) << "build " << i;
    if (g->tag.data() == kept) takenAt = i;
  }
  EXPECT_GE(takenAt, 4);
}

// A prepared template keeps room for the lists of its first builds besides the lists of the trees
// it was recorded from: six instances held at once all fill their lists in storage that was kept
// before the first of them was built (none makes storage of its own).
TEST_F(BuildPlans, ATemplatesFirstInstancesFillTheirListsInStorageKeptForThem) {
  if (!HW_KEEP_SPARE_STORAGE) GTEST_SKIP() << "nothing is kept in this build";
  const Template* pulses = remember("Pulses", kPulses);
  ASSERT_TRUE(pulses->plan());
  // Every list of pulses kept for reuse with room for the shorter of the two lists.
  auto& spares = spareFieldLists<Pulse>();
  std::vector<std::vector<Pulse>> held;
  for (std::vector<Pulse> l = spares.takeWithRoom(3); l.capacity() >= 3; l = spares.takeWithRoom(3))
    held.push_back(std::move(l));
  std::vector<const Pulse*> kept;
  for (auto& l : held) {
    kept.push_back(l.data());
    spares.giveBack(std::move(l));
  }
  auto wasKept = [&kept](const Pulse* p) { return std::find(kept.begin(), kept.end(), p) != kept.end(); };
  std::vector<GameObject*> instances;
  for (int i = 0; i < 6; ++i) {
    GameObject* g = pulses->instantiate(world);
    ASSERT_TRUE(g && g->child(0));
    instances.push_back(g);
    const auto& root = g->getComponent<Pulser>()->pulses;
    const auto& child = g->child(0)->getComponent<Pulser>()->pulses;
    ASSERT_EQ(root.size(), 3u);
    ASSERT_EQ(child.size(), 5u);
    EXPECT_EQ(root[0].count, 3);
    EXPECT_FLOAT_EQ(root[2].at, 2);
    EXPECT_EQ(child[4].count, 5);
    EXPECT_TRUE(wasKept(root.data())) << "instance " << i;
    EXPECT_TRUE(wasKept(child.data())) << "instance " << i;
  }
  // The kept room serves these lists only while they live: freed, they give it back.
  for (GameObject* g : instances) world.destroy(g);
  world.step(1.0 / 60);
  GameObject* again = pulses->instantiate(world);
  ASSERT_TRUE(again);
  EXPECT_TRUE(wasKept(again->getComponent<Pulser>()->pulses.data()));
}

// Trees of two plans prepared into one world are alive there at once, so the storage they leave
// adds up: as many instances of both, held at once, all fill their lists in storage kept before
// the first of them was built. (Prepared in worlds of their own, the second plan's trees would take
// the first one's freed lists, leaving room for one crowd only.)
TEST_F(BuildPlans, PlansPreparedIntoOneWorldLeaveStorageForAllTheirBuildsAtOnce) {
  if (!HW_KEEP_SPARE_STORAGE) GTEST_SKIP() << "nothing is kept in this build";
  const Template* pulses = remember("Pulses", kPulses);
  const Template* again = remember("Pulses Again", kPulses);
  ASSERT_TRUE(pulses->plan() && again->plan());
  constexpr int kEach = 12;  // past the room each plan keeps by itself
  {
    World scratch;
    pulses->plan()->prepareBuilds(scratch, kEach);
    again->plan()->prepareBuilds(scratch, kEach);
  }
  auto& spares = spareFieldLists<Pulse>();
  std::vector<std::vector<Pulse>> held;
  for (std::vector<Pulse> l = spares.takeWithRoom(3); l.capacity() >= 3; l = spares.takeWithRoom(3))
    held.push_back(std::move(l));
  EXPECT_GE(held.size(), size_t(4 * kEach)) << "two lists a tree, two plans";
  std::vector<const Pulse*> kept;
  for (auto& l : held) {
    kept.push_back(l.data());
    spares.giveBack(std::move(l));
  }
  auto wasKept = [&kept](const Pulse* p) { return std::find(kept.begin(), kept.end(), p) != kept.end(); };
  for (int i = 0; i < kEach; ++i)
    for (const Template* t : {pulses, again}) {
      GameObject* g = t->instantiate(world);
      ASSERT_TRUE(g && g->child(0));
      EXPECT_EQ(g->child(0)->getComponent<Pulser>()->pulses.size(), 5u);
      EXPECT_TRUE(wasKept(g->getComponent<Pulser>()->pulses.data())) << t->name() << " " << i;
      EXPECT_TRUE(wasKept(g->child(0)->getComponent<Pulser>()->pulses.data())) << t->name() << " " << i;
    }
}

// What the heap holds in use now (the object memory's regions included, cut or not).
size_t heapBytesInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// A recording made in play (a page's row copied, a worn piece's copy) keeps its plan, its lists and
// every text it copied (tags, text fields, asset names set in code) in the object memory: with the
// thread's scratch lists warmed by a first recording, a second one, held, takes nothing from the
// heap, and builds what the original holds.
TEST_F(BuildPlans, ARecordingKeepsItsPlanListsAndTextsInTheObjectMemory) {
  if (!Object::pooled(sizeof(content::BuildPlan)) || !HW_KEEP_SPARE_STORAGE)
    GTEST_SKIP() << "object memory and kept storage are off in this build";
  const Template* longOne = remember("Long Lister", kLongLister);
  GameObject* original = longOne->instantiate(world);
  ASSERT_TRUE(original);
  original->getComponent<Lister>()->next.name = "a template named in code, past a string's room";
  original->child(0)->tag = "a tag set in code, past a string's room";
  keepObjectMemoryRoom(size_t(1) << 20);  // (a new region now, not inside the measured part)
  (void)content::BuildPlan::record(*original, true, {});
  const size_t before = heapBytesInUse();
  std::unique_ptr<content::BuildPlan> plan = content::BuildPlan::record(*original, true, {});
  EXPECT_EQ(heapBytesInUse(), before) << "the plan, its nodes, tapes and texts live in the object memory";
  ASSERT_TRUE(plan);
  GameObject* copy = plan->build(world, {});
  ASSERT_TRUE(copy && copy->child(0));
  EXPECT_EQ(copy->getComponent<Lister>()->next.name, "a template named in code, past a string's room");
  EXPECT_EQ(copy->child(0)->tag, "a tag set in code, past a string's room");
  EXPECT_EQ(dumpTree(copy), dumpTree(original));
  std::vector<std::string> assets;
  plan->forEachAsset(
      [&assets](const char* kind, std::string_view name) { assets.push_back(kind + (":" + std::string(name))); });
  EXPECT_EQ(assets, (std::vector<std::string>{"templates:a template named in code, past a string's room"}));
}

TEST_F(BuildPlans, DestroyedStepsOfAnInstanceSeeItsFieldsWhole) {
  const Template* longOne = remember("Long Lister", kLongLister);
  std::vector<size_t> sizes;
  gListerSizesAtDestroy = &sizes;
  for (int round = 0; round < 2; ++round) {
    GameObject* g = longOne->instantiate(world);
    ASSERT_TRUE(g);
    world.destroy(g);
    world.step(1.0 / 60);
  }
  gListerSizesAtDestroy = nullptr;
  const size_t root = 3 + 4 + std::string("a title longer than fits inline").size();
  const size_t child = 0 + 1 + std::string("untitled").size();
  EXPECT_EQ(sizes, (std::vector<size_t>{root, child, root, child}));
}

}  // namespace
}  // namespace engine
