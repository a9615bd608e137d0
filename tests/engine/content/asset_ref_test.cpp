/*
 * Checks that a reference holding a template's name finds the template on first use, keeps it, and
 * notices when it is replaced, cleared or renamed. The fixture puts a shot template and a launcher
 * template naming it into the shared cache. Tests then read a running lookup counter before and
 * after a step, and the difference shows whether the kept template was used. Later tests follow
 * the reference through a launcher's prepared plan into the objects built from it, and through a
 * world warm-up.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/content/asset_warmup.h"
#include "engine/content/object_tree.h"
#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/core/lookup_counts.h"
#include "engine/core/register_types.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "tests/engine/content/remember_template.h"

namespace engine {
namespace {

using content::Template;

// The name given to field() is the key the JSON templates below use, so "shot" has to match in
// both places.
struct Launcher : Component {
  AssetRef<Template> shot;
  void describeFields(FieldVisitor& v) override {
    Component::describeFields(v);
    field(v, "shot", shot);
  }
};

// The two shot texts differ only in the root's name, which is how a test can tell which of them a
// reference reached.
const char* kShot = R"({ "format": "hearthward.template", "version": 1, "root": { "name": "Shot" } })";
const char* kOtherShot = R"({ "format": "hearthward.template", "version": 1, "root": { "name": "Other Shot" } })";
// "Ref Shot" is the name the shot is remembered under in SetUp, not the "Shot" of its root object.
const char* kLauncher = R"({
  "format": "hearthward.template", "version": 1,
  "root": { "name": "Launcher", "components": [{ "type": "TestRefLauncher", "shot": "Ref Shot" }] }
})";

// A running total that is not reset between tests, so only differences between two readings mean
// anything.
uint64_t templateLookups() { return lookupCount(LookupKind::Template); }

class AssetRefs : public ::testing::Test {
 protected:
  void SetUp() override {
    registerCoreTypes();
    TypeRegistry::instance().add<Launcher, Component>("TestRefLauncher", "Tests");
    shot = remember("Ref Shot", kShot);
    launcher = remember("Ref Launcher", kLauncher);
  }
  // Emptying the cache keeps one test's templates from the next. The world is a member and is
  // destroyed after this, so its objects briefly outlive the templates they were built from.
  void TearDown() override { Template::clearCache(); }

  // The returned pointer is good until the same name is remembered again or the cache is cleared.
  static const Template* remember(const char* name, const char* text) { return test::rememberTemplate(name, text); }

  World world;
  const Template* shot = nullptr;
  const Template* launcher = nullptr;
};

TEST_F(AssetRefs, AReferenceLooksItsTemplateUpOnceAndKeepsIt) {
  AssetRef<Template> ref("Ref Shot");
  const uint64_t before = templateLookups();
  EXPECT_EQ(ref.get(), shot);
  EXPECT_EQ(templateLookups() - before, 1u);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(ref.get(), shot);
  EXPECT_EQ(templateLookups() - before, 1u) << "later uses read the kept template";
  AssetRef<Template> copy = ref;
  EXPECT_EQ(copy.get(), shot);
  EXPECT_EQ(templateLookups() - before, 1u) << "a copy keeps what was resolved";
  EXPECT_EQ(AssetRef<Template>().get(), nullptr) << "an empty reference names nothing";
  EXPECT_EQ(templateLookups() - before, 1u) << "and looks nothing up";
}

TEST_F(AssetRefs, ATemplateReplacedUnderAKeptReferenceIsLookedUpAgain) {
  AssetRef<Template> ref("Ref Shot");
  ASSERT_EQ(ref.get(), shot);
  // The cache destroys the old template; the reference must not read it (ASan would say so).
  const Template* replaced = remember("Ref Shot", kOtherShot);
  // Read after the replacement, so only the reference's own new lookup is counted. The fixture's
  // shot now points to a destroyed template and must not be dereferenced.
  const uint64_t before = templateLookups();
  EXPECT_EQ(ref.get(), replaced);
  EXPECT_EQ(ref.get()->root().value("name", ""), "Other Shot");
  EXPECT_EQ(templateLookups() - before, 1u);
}

TEST_F(AssetRefs, AClearedCacheUnderAKeptReferenceGivesTheFallbackWithOneLogLine) {
  AssetRef<Template> ref("Ref Shot");
  ASSERT_EQ(ref.get(), shot);
  Template::clearCache();  // "Ref Shot" lives in no file: it is missing now
  {
    LogCapture log;
    EXPECT_EQ(ref.get(), nullptr);
    // The second call finds nothing either; it is here to show that a repeated miss adds no second
    // log line.
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_EQ(log.count("Ref Shot"), 1) << "the missing template is reported once";
  }
  // A miss is not kept as a final answer, so the same reference recovers without being made again.
  const Template* back = remember("Ref Shot", kShot);
  EXPECT_EQ(ref.get(), back) << "a missing template is looked up again, and found once it is back";
}

TEST_F(AssetRefs, AMissingTemplateGivesNullEachTimeAndIsLoggedOnce) {
  AssetRef<Template> ref("No Such Ref Template");
  LogCapture log;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ref.get(), nullptr);
  EXPECT_EQ(log.count("No Such Ref Template"), 1);
}

TEST_F(AssetRefs, ARenamedReferenceResolvesItsNewName) {
  AssetRef<Template> ref("Ref Shot");
  ASSERT_EQ(ref.get(), shot);
  // The name is a plain field with no setter, so get() itself has to notice that the kept template
  // belongs to another name. An emptied name must give null and not the template kept before.
  ref.name = "Ref Launcher";
  EXPECT_EQ(ref.get(), launcher);
  ref.name.clear();
  EXPECT_EQ(ref.get(), nullptr);
}

TEST_F(AssetRefs, AnInstanceOfAPreparedTemplateLooksNothingUp) {
  ASSERT_TRUE(launcher->instantiate(world));  // prepares the plan
  // Counts lookups without naming a kind, and starts after the first build so the cost of
  // preparing the plan is left out. The window includes the get() below: the new object must
  // arrive with its reference already resolved.
  const uint64_t before = lookupCount();
  GameObject* second = launcher->instantiate(world);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->getComponent<Launcher>()->shot.get(), shot);
  EXPECT_EQ(lookupCount() - before, 0u);
}

TEST_F(AssetRefs, APlanPreparedBeforeAReplacementBuildsReferencesThatFindTheNewTemplate) {
  ASSERT_TRUE(launcher->instantiate(world));
  // The launcher's plan was prepared with the old shot, which is destroyed here. The next build
  // must give a reference that reaches the new template, not the pointer from when the plan was
  // made.
  const Template* replaced = remember("Ref Shot", kOtherShot);
  GameObject* later = launcher->instantiate(world);
  ASSERT_TRUE(later);
  EXPECT_EQ(later->getComponent<Launcher>()->shot.get(), replaced);
}

TEST_F(AssetRefs, APlanRecordedBeforeItsTemplateWasKnownFindsItOnceAndHandsItOn) {
  const Template* early = remember("Ref Early Launcher", R"({
    "format": "hearthward.template", "version": 1,
    "root": { "name": "Early", "components": [{ "type": "TestRefLauncher", "shot": "Ref Late Shot" }] }
  })");
  // A reference to an unknown template does not stop the build; it stays unresolved in the plan.
  ASSERT_TRUE(early->instantiate(world));  // recorded while "Ref Late Shot" is known nowhere
  const Template* late = remember("Ref Late Shot", kShot);
  const uint64_t before = templateLookups();
  GameObject* first = early->instantiate(world);
  ASSERT_TRUE(first);
  // Checked before any get(), so the one lookup belongs to the build itself.
  EXPECT_EQ(templateLookups() - before, 1u) << "the first build after finds it";
  GameObject* second = early->instantiate(world);
  ASSERT_TRUE(second);
  EXPECT_EQ(first->getComponent<Launcher>()->shot.get(), late);
  EXPECT_EQ(second->getComponent<Launcher>()->shot.get(), late);
  // Still one after a second build and two get() calls: the plan took over what the first build
  // found and passes it to later objects.
  EXPECT_EQ(templateLookups() - before, 1u) << "later builds and their first uses look nothing up";
}

TEST_F(AssetRefs, AWarmedWorldsReferencesLookNothingUpAtTheirFirstUse) {
  // This component is made by hand and not from a template, so no plan can resolve its reference;
  // the warm-up has to find it through the world's fields.
  auto* l = world.createObject("Hall")->addComponent<Launcher>();
  l->shot = AssetRef<Template>("Ref Shot");
  content::AssetWarmup::warmWorld(world);
  // Read after the warm-up, whose own lookups are allowed; only the first use has to be free.
  const uint64_t before = templateLookups();
  EXPECT_EQ(l->shot.get(), shot);
  EXPECT_EQ(templateLookups() - before, 0u);
}

}  // namespace
}  // namespace engine
