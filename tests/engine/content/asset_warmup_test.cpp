#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/content/asset_warmup.h"
#include "engine/content/object_tree.h"
#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/core/register_types.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace engine {
namespace {

using content::AssetWarmup;
using content::ContentReport;
using content::Template;

// An asset kind of the tests' own, loaded by a loader that writes down what it was asked for. Its
// files are the game's sound files (the loader only needs them to exist).
struct Chime {
  static constexpr const char* kAssetKind = "audio";
};
std::vector<std::string>& chimesLoaded() {
  static std::vector<std::string> names;
  return names;
}

struct Bell : Component {
  AssetRef<Chime> ring;
  AssetRef<Chime> spare;
  void describeFields(FieldVisitor& v) override {
    Component::describeFields(v);
    field(v, "ring", ring);
    field(v, "spare", spare);
  }
};

struct Belfry : Component {
  std::vector<AssetRef<Template>> bells;
  void describeFields(FieldVisitor& v) override {
    Component::describeFields(v);
    field(v, "bells", bells);
  }
};

// "ui_button_tap" and "coin_pickup" are sound files of the game's content; "no_such_chime" is none.
const char* kTapBell = R"({
  "format": "hearthward.template", "version": 1,
  "root": { "name": "Tap Bell", "components": [{ "type": "TestBell", "ring": "ui_button_tap", "spare": "no_such_chime" }] }
})";
const char* kTower = R"({
  "format": "hearthward.template", "version": 1,
  "root": { "name": "Tower", "components": [{ "type": "TestBelfry", "bells": ["Warmup Tap Bell"] }],
            "children": [{ "name": "Top", "components": [{ "type": "TestBell", "ring": "coin_pickup" }] }] }
})";

class Warmups : public ::testing::Test {
 protected:
  void SetUp() override {
    registerCoreTypes();
    auto& r = TypeRegistry::instance();
    r.add<Bell, Component>("TestBell", "Tests");
    r.add<Belfry, Component>("TestBelfry", "Tests");
    AssetWarmup::setLoader("audio", ".wav", [](const std::string& name) { chimesLoaded().push_back(name); });
    chimesLoaded().clear();
    remember("Warmup Tap Bell", kTapBell);
    remember("Warmup Tower", kTower);
  }
  void TearDown() override {
    AssetWarmup::setLoader("audio", ".wav", nullptr);
    Template::clearCache();
  }
  static void remember(const char* name, const char* text) {
    ContentReport report;
    auto t = Template::fromText(name, text, report);
    ASSERT_TRUE(t) << (report.issues.empty() ? "" : report.issues[0].line());
    Template::remember(std::move(t));
  }

  World world;
};

TEST_F(Warmups, AWorldWarmsTheTemplatesItsFieldsNameAndWhatTheirPreparedFormsName) {
  GameObject* hall = world.createObject("Hall");
  hall->addComponent<Belfry>()->bells = {AssetRef<Template>("Warmup Tower")};
  AssetWarmup::warmWorld(world);
  // The hall names the tower; the tower's plan names the tap bell (its own field) and the coin
  // chime (its child's); the tap bell's plan names the tap chime. A missing file is not loaded.
  std::vector<std::string> loaded = chimesLoaded();
  std::sort(loaded.begin(), loaded.end());
  EXPECT_EQ(loaded, (std::vector<std::string>{"coin_pickup", "ui_button_tap"}));
  // Everything it warmed is warm: a second warm-up loads nothing again, as the first use in play.
  chimesLoaded().clear();
  GameObject* tower = Template::find("Warmup Tower")->instantiate(world);
  ASSERT_TRUE(tower);
  EXPECT_TRUE(chimesLoaded().empty());
}

// A resolver for the test kind: it keeps a chime the loader has loaded, and counts the calls that
// had to look for one (a reference not holding it yet).
struct LoadedChime {
  std::string name;
};
int& chimeSearches() {
  static int n = 0;
  return n;
}
bool keepLoadedChime(const AssetRefBase& ref) {
  static std::vector<LoadedChime> kept;
  kept.reserve(8);  // they stay where they are
  if (ref.resolved && static_cast<const LoadedChime*>(ref.resolved)->name == std::string_view(ref.name)) return true;
  ++chimeSearches();
  const std::vector<std::string>& loaded = chimesLoaded();
  if (std::find(loaded.begin(), loaded.end(), std::string_view(ref.name)) == loaded.end()) return false;
  for (const LoadedChime& c : kept)
    if (c.name == std::string_view(ref.name)) {
      ref.keep(&c, 1);
      return true;
    }
  kept.push_back({std::string(ref.name)});
  ref.keep(&kept.back(), 1);
  return true;
}

TEST_F(Warmups, PlansRecordedBeforeWhatTheyNameWasLoadedHoldItAfterTheWarmup) {
  // The tower's plan is recorded first and names the coin chime, loaded later in the same warm-up:
  // at its end the plan keeps the chime, so its builds in play search for nothing.
  AssetWarmup::setResolver("audio", &keepLoadedChime);
  GameObject* hall = world.createObject("Hall");
  hall->addComponent<Belfry>()->bells = {AssetRef<Template>("Warmup Tower")};
  AssetWarmup::warmWorld(world);
  chimeSearches() = 0;
  for (int i = 0; i < 3; ++i) {
    GameObject* tower = Template::find("Warmup Tower")->instantiate(world);
    ASSERT_TRUE(tower);
    const Bell* top = tower->findChild("Top")->getComponent<Bell>();
    ASSERT_TRUE(top && top->ring.resolved);
    EXPECT_EQ(static_cast<const LoadedChime*>(top->ring.resolved)->name, "coin_pickup");
  }
  EXPECT_EQ(chimeSearches(), 0);
  AssetWarmup::setResolver("audio", nullptr);
}

TEST_F(Warmups, EachAssetIsVisitedOncePerWarmup) {
  for (int i = 0; i < 3; ++i) world.createObject("Bell")->addComponent<Bell>()->ring = AssetRef<Chime>("coin_pickup");
  AssetWarmup warmup;
  warmup.addWorld(world);
  EXPECT_EQ(warmup.run(), 1u);
  EXPECT_EQ(chimesLoaded(), (std::vector<std::string>{"coin_pickup"}));
}

TEST_F(Warmups, AMissingTemplateIsLeftForItsFirstUseToReport) {
  world.createObject("Hall")->addComponent<Belfry>()->bells = {AssetRef<Template>("No Such Warmup Template")};
  {
    LogCapture quiet;
    AssetWarmup::warmWorld(world);
    EXPECT_TRUE(quiet.lines().empty()) << "the warm-up logs nothing";
  }
  LogCapture log;
  EXPECT_EQ(Template::find("No Such Warmup Template"), nullptr);
  EXPECT_TRUE(log.contains("No Such Warmup Template")) << "the first use still reports the missing template";
}

// A step stands for a table the code makes on first use: here it makes a template known that no
// file holds. It runs before the walk, so the hall's field finds that template and its chime is
// loaded; registered twice, it still runs once a warm-up.
int stepRuns = 0;
bool stepActive = false;  // steps stay registered: later tests' warm-ups pass over this one
void makeStepBell() {
  if (!stepActive) return;
  ++stepRuns;
  ContentReport report;
  Template::remember(Template::fromText("Warmup Step Bell", R"({
    "format": "hearthward.template", "version": 1,
    "root": { "name": "Step Bell", "components": [{ "type": "TestBell", "ring": "coin_pickup" }] }
  })", report));
}

TEST_F(Warmups, RegisteredStepsRunFirstAndWhatTheyMakeKnownIsFollowed) {
  stepActive = true;
  stepRuns = 0;
  AssetWarmup::addStep(&makeStepBell);
  AssetWarmup::addStep(&makeStepBell);
  world.createObject("Hall")->addComponent<Belfry>()->bells = {AssetRef<Template>("Warmup Step Bell")};
  {
    LogCapture quiet;
    AssetWarmup::warmWorld(world);
    EXPECT_TRUE(quiet.lines().empty());
  }
  EXPECT_EQ(stepRuns, 1);
  EXPECT_EQ(chimesLoaded(), (std::vector<std::string>{"coin_pickup"})) << "the step's template was followed";
  AssetWarmup::warmWorld(world);
  EXPECT_EQ(stepRuns, 2) << "every warm-up runs the steps";
  stepActive = false;
}

}  // namespace
}  // namespace engine
