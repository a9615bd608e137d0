// The content check: every template, scene and data asset under content/ loads without an
// unknown type, unknown field, wrong kind or dangling reference, and every asset it names exists.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "apps/common/register_game_types.h"
#include "engine/content/build_plan.h"
#include "engine/content/content_files.h"
#include "engine/content/data_assets.h"
#include "engine/content/json_fields.h"
#include "engine/content/object_tree.h"
#include "engine/content/scene_manager.h"
#include "engine/core/content_paths.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_graph_builder.h"
#include "engine/navigation/nav_system.h"
#include "engine/physics/physics_world.h"
#include "engine/render/renderer.h"
#include "engine/animation/animation_clip.h"
#include "game/combat/abilities/AbilityManager.h"
#include "game/combat/Character.h"
#include "game/monsters/AbilBrain_MatrixBased.h"
#include "game/presentation/Dissolver.h"
#include "tests/engine/content/tree_dump.h"

namespace {

namespace fs = std::filesystem;
using engine::content::ContentReport;

std::vector<fs::path> filesIn(const std::string& kind) {
  std::vector<fs::path> out;
  fs::path dir = engine::contentRoot() / kind;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return out;
  for (auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file() && e.path().extension() == ".json") out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

std::string nameOf(const fs::path& file, const std::string& kind) {
  fs::path rel = fs::relative(file, engine::contentRoot() / kind);
  rel.replace_extension();
  return rel.generic_string();
}

void checkAssetRefs(const ContentReport& report, const std::string& file) {
  for (auto& [kind, name] : report.assetRefs) {
    fs::path dir = engine::contentRoot() / kind;
    bool found = fs::exists(dir / (name + ".json"));
    // Any file of that name and another extension, in the sub-folder the name gives (images/loot/7.png).
    const fs::path folder = (dir / name).parent_path();
    std::error_code ec;
    if (!found && fs::is_directory(folder, ec))
      for (auto& e : fs::directory_iterator(folder))
        if (e.path().stem() == fs::path(name).filename() && e.is_regular_file()) found = true;
    EXPECT_TRUE(found) << file << ": names the " << kind << " asset \"" << name << "\", which does not exist";
  }
}

void expectClean(const ContentReport& report, const std::string& what) {
  for (const auto& issue : report.issues) ADD_FAILURE() << what << ": " << issue.line();
  for (const auto& issue : report.corrected) ADD_FAILURE() << what << ": " << issue.line();
}

class ContentCheck : public ::testing::Test {
 protected:
  void SetUp() override { hw::registerGameTypes(); }
};

TEST_F(ContentCheck, ContentFolderExists) {
  EXPECT_TRUE(fs::is_regular_file(engine::contentRoot() / "layers.json")) << engine::contentRoot();
}

TEST_F(ContentCheck, EveryTemplateBuilds) {
  ASSERT_FALSE(filesIn("templates").empty()) << "no templates under " << engine::contentRoot();
  for (const fs::path& file : filesIn("templates")) {
    engine::World world;
    ContentReport report;
    const std::string name = nameOf(file, "templates");
    auto j = engine::content::readContentFile(file, engine::content::Template::kContentKind, report);
    if (j && j->contains("root")) {
      engine::content::BuildOptions o;
      o.holdActivation = true;  // check the content, do not run it
      engine::content::buildObjects(world, (*j)["root"], "templates/" + name + ".json", o, report);
    } else if (j) {
      report.add(file.string(), "root", "a template needs a \"root\" object");
    }
    expectClean(report, "template " + name);
    checkAssetRefs(report, file.string());
  }
}

TEST_F(ContentCheck, EveryTemplatesPreparedFormBuildsWhatItsContentBuilds) {
  for (const fs::path& file : filesIn("templates")) {
    const std::string name = nameOf(file, "templates");
    const engine::content::Template* t = engine::content::Template::find(name);
    ASSERT_TRUE(t) << name;
    ASSERT_TRUE(t->plan()) << name;
    engine::World world;
    ContentReport report;
    engine::content::BuildOptions held;
    held.holdActivation = true;  // compare what was built, before any of it runs
    auto fromContent = engine::content::buildObjects(world, t->root(), "templates/" + name + ".json", held, report);
    ASSERT_TRUE(fromContent.ok) << name;
    engine::GameObject* planned = t->plan()->build(world, held);
    ASSERT_TRUE(planned) << name;
    EXPECT_EQ(engine::content::testing::dumpTree(planned),
              engine::content::testing::dumpTree(fromContent.roots.front()))
        << "template " << name;
  }
}

TEST_F(ContentCheck, EverySceneBuilds) {
  ASSERT_FALSE(filesIn("scenes").empty()) << "no scenes under " << engine::contentRoot();
  for (const fs::path& file : filesIn("scenes")) {
    engine::World world;
    ContentReport report;
    const std::string name = nameOf(file, "scenes");
    auto j = engine::content::readContentFile(file, engine::content::SceneManager::kContentKind, report);
    if (j) {
      engine::content::BuildOptions o;
      o.holdActivation = true;
      static const nlohmann::json none = nlohmann::json::array();
      auto objects = j->find("objects");
      engine::content::buildObjects(world, objects == j->end() ? none : *objects, "scenes/" + name + ".json", o,
                                    report);
    }
    expectClean(report, "scene " + name);
    checkAssetRefs(report, file.string());
  }
}

TEST_F(ContentCheck, EveryDataAssetLoads) {
  ASSERT_FALSE(filesIn("data").empty()) << "no data assets under " << engine::contentRoot();
  for (const fs::path& file : filesIn("data")) {
    ContentReport report;
    const std::string name = nameOf(file, "data");
    std::ifstream in(file);
    std::stringstream ss;
    ss << in.rdbuf();
    auto asset = engine::DataAssets::fromText(name, ss.str(), report);
    if (!asset && report.ok()) report.add(file.string(), "", "did not load");
    expectClean(report, "data asset " + name);
    checkAssetRefs(report, file.string());
  }
}

// Every ability a player can look at (a catalogue entry with a thumbnail: the knight's, and the
// monsters' on the information panel's pages) says what it does.
TEST_F(ContentCheck, EveryAbilityWithAThumbnailHasADescription) {
  ContentReport report;
  std::ifstream in(engine::contentRoot() / "data" / (std::string(hw::AbilityManager::kAssetName) + ".json"));
  std::stringstream ss;
  ss << in.rdbuf();
  std::unique_ptr<engine::DataAsset> asset = engine::DataAssets::fromText(hw::AbilityManager::kAssetName, ss.str(), report);
  auto* catalogue = dynamic_cast<hw::AbilityManager*>(asset.get());
  ASSERT_TRUE(catalogue);
  int shown = 0;
  for (const hw::AbilityInfo& info : catalogue->entries()) {
    if (info.thumbnail.name.empty() || info._isFor_TestingGame) continue;
    ++shown;
    EXPECT_FALSE(info.description.empty()) << info.inGameName << " has no description";
  }
  EXPECT_GE(shown, 30);
}

// Every ability that says what it does (the ones a player reads about on a card, an action button
// or a monster's information page) shows an icon: its thumbnail names a picture that exists.
TEST_F(ContentCheck, EveryDescribedAbilityHasAnIconPicture) {
  ContentReport report;
  std::ifstream in(engine::contentRoot() / "data" / (std::string(hw::AbilityManager::kAssetName) + ".json"));
  std::stringstream ss;
  ss << in.rdbuf();
  std::unique_ptr<engine::DataAsset> asset = engine::DataAssets::fromText(hw::AbilityManager::kAssetName, ss.str(), report);
  auto* catalogue = dynamic_cast<hw::AbilityManager*>(asset.get());
  ASSERT_TRUE(catalogue);
  int described = 0;
  for (const hw::AbilityInfo& info : catalogue->entries()) {
    if (info.description.empty() || info._isFor_TestingGame) continue;
    ++described;
    ASSERT_FALSE(info.thumbnail.name.empty()) << info.inGameName << " has a description but no icon";
    EXPECT_TRUE(fs::exists(engine::contentRoot() / "images" / (info.thumbnail.name + ".png")))
        << info.inGameName << ": no picture " << info.thumbnail.name;
  }
  EXPECT_GE(described, 60);
}

// A monster's use clip starts when its charge is most of the way done and the ability lands when
// the charge ends: the clip's blow (the sword down, the spear out, the mouth widest) must come at
// that moment, (1 - the use-clip threshold) of the charging time into the clip. A held pose (an
// aim, a staff held out) must be reached by then and still held.
TEST_F(ContentCheck, MonsterUseClipsStrikeWhenTheirAbilityLands) {
  ContentReport report;
  std::ifstream in(engine::contentRoot() / "data" / (std::string(hw::AbilityManager::kAssetName) + ".json"));
  std::stringstream ss;
  ss << in.rdbuf();
  std::unique_ptr<engine::DataAsset> asset = engine::DataAssets::fromText(hw::AbilityManager::kAssetName, ss.str(), report);
  auto* catalogue = dynamic_cast<hw::AbilityManager*>(asset.get());
  ASSERT_TRUE(catalogue);
  const float threshold = hw::AbilChooseRules{}.do_useAnim_when_ChargedPcnt;
  struct Blow {
    const char* ability;
    const char* clip;
    const char* path;
    const char* property;
    int key;       ///< the key of the blow (or the first key of a held pose)
    int heldTo;    ///< the last key of a held pose, or -1
  } blows[] = {
      {"Gash", "skeleton_gash", "Body/Arm R", "localRotation.y", 2, -1},  // the blade across the front
      {"RecklessCut", "skeleton_cut", "Body/Arm R", "localRotation.x", 2, -1},
      {"LuckyJab", "spear_orc_jab", "Body/Arm R", "localRotation.x", 2, -1},
      {"DetainingPoke", "spear_orc_poke", "Body/Arm R", "localRotation.x", 2, -1},
      {"Autosuggestion", "spear_orc_roar", "Body/Head", "localRotation.x", 1, -1},
      {"AimedShot", "archer_orc_shoot", "Body/Arm R", "localRotation.x", 1, 2},
      {"RecklessBarrage", "archer_orc_barrage", "Body/Arm L", "localRotation.y", 1, -1},
      {"BranchScratch", "tree_stump_scratch", "Body/Branch R", "localRotation.x", 1, -1},
      {"ThornKernelToss", "tree_stump_toss", "Body/Branch R", "localRotation.z", 1, -1},
      {"PeskyNip", "beetle_nip", "Body/Head", "localPosition.z", 1, -1},
      {"HardenedCarapace", "beetle_harden", "Body/Shell", "localScale.y", 1, -1},
      {"DozingPollen", "beetle_pollen", "Body/Shell", "localRotation.x", 1, -1},
      {"LashOut", "toad_lash", "Body/Mouth", "localScale.y", 1, -1},
      {"DeterringGrowl", "toad_growl", "Body/Throat", "localScale.x", 1, -1},
      {"Haunt", "enchanter_cast", "Body/Arm R", "localRotation.x", 1, -1},
      {"SoulSteal", "enchanter_cast", "Body/Arm R", "localRotation.x", 1, -1},
      {"SpectralBond", "enchanter_bond", "Body/Arm R", "localRotation.x", 1, 2},
  };
  for (const Blow& b : blows) {
    SCOPED_TRACE(std::string(b.ability) + " / " + b.clip);
    const hw::AbilityInfo* info = catalogue->getAbilInfo_from_className(b.ability);
    ASSERT_NE(info, nullptr);
    engine::animation::AnimationClipPtr clip = engine::animation::AnimationClips::load(b.clip);
    ASSERT_NE(clip, nullptr);
    const float lands = (1 - threshold) * info->chargingTime;
    const engine::animation::ClipCurve* curve = nullptr;
    for (const auto& c : clip->curves)
      if (c.path == b.path && c.property == b.property) curve = &c;
    ASSERT_NE(curve, nullptr) << b.path << " " << b.property;
    const auto keys = curve->curve.keys();
    ASSERT_LT(size_t(std::max(b.key, b.heldTo)), keys.size());
    if (b.heldTo < 0) {
      EXPECT_NEAR(keys[size_t(b.key)].time, lands, 0.03f) << "the blow comes off the moment the ability lands";
    } else {
      EXPECT_LE(keys[size_t(b.key)].time, lands + 0.01f) << "the pose is reached by the time the ability lands";
      EXPECT_GE(keys[size_t(b.heldTo)].time, lands) << "and held through it";
    }
  }
}

// Every scene that declares a navigation graph builds it when it loads, and a walker gets from
// the scene's authored start point to its end point on it.
TEST_F(ContentCheck, EverySceneWithANavigationGraphIsWalkableBetweenItsCheckPoints) {
  int graphs = 0;
  for (const fs::path& file : filesIn("scenes")) {
    const std::string name = nameOf(file, "scenes");
    engine::World world;
    engine::physics::PhysicsWorld physics(world);
    engine::navigation::NavSystem nav(world);
    engine::content::SceneManager scenes(world);
    ASSERT_NE(scenes.loadScene(name), nullptr) << name;
    world.step(1.0 / 60);  // declared graphs are built in the late phase
    for (auto* builder : world.findAll<engine::navigation::NavGraphBuilder>(true)) {
      ++graphs;
      const std::string what = "scene " + name + ", graph \"" + builder->graphName + "\"";
      EXPECT_GE(builder->graphIndex(), 0) << what << " was not built";
      engine::GameObject* a = builder->pathCheckStart.get();
      engine::GameObject* b = builder->pathCheckEnd.get();
      if (!a || !b) {
        ADD_FAILURE() << what << " names no pathCheckStart and pathCheckEnd points";
        continue;
      }
      engine::navigation::PathRequest request;
      request.start = a->transform().position();
      request.end = b->transform().position();
      request.tagMask = builder->pathCheckTagMask;
      auto path = nav.computePath(request);
      ASSERT_TRUE(path->succeeded()) << what << ": " << path->error;
      ASSERT_FALSE(path->corners.empty());
      EXPECT_LT(glm::distance(path->corners.back(), request.end), 1.0f) << what << ": the path stops short";
    }
  }
  EXPECT_GT(graphs, 0) << "no scene declares a navigation graph";
}

// A Dissolver stops writing at the first material without "_DissolveAmount", so a body with one
// such material would never finish dissolving: every material of every renderer a Dissolver of a
// template or scene lists has the property.
TEST_F(ContentCheck, EveryMaterialADissolverDrivesIsDissolvable) {
  int dissolvers = 0;
  auto check = [&dissolvers](engine::World& world, const std::string& what) {
    for (hw::Dissolver* d : world.findAll<hw::Dissolver>(true)) {
      ++dissolvers;
      const std::string where = what + ", Dissolver on \"" + std::string(d->gameObject().name()) + "\"";
      EXPECT_FALSE(d->_renderers_withDissolve.empty()) << where << " lists no renderer";
      for (const auto& h : d->_renderers_withDissolve) {
        engine::Renderer* r = h.get();
        if (!r) {
          ADD_FAILURE() << where << " lists a renderer that does not exist";
          continue;
        }
        EXPECT_FALSE(r->sharedMaterials().empty())
            << where << ": renderer on \"" << r->gameObject().name() << "\" has no material";
        for (const auto& m : r->sharedMaterials())
          EXPECT_TRUE(m && m->hasProperty(hw::Dissolver::kDissolveAmount))
              << where << ": a material of the renderer on \"" << r->gameObject().name() << "\" (shader "
              << (m ? m->shaderName() : std::string("none")) << ") has no " << hw::Dissolver::kDissolveAmount;
      }
    }
  };
  for (const fs::path& file : filesIn("templates")) {
    const std::string name = nameOf(file, "templates");
    engine::World world;
    engine::physics::PhysicsWorld physics(world);
    engine::navigation::NavSystem nav(world);
    const engine::content::Template* t = engine::content::Template::find(name);
    ASSERT_TRUE(t) << name;
    ASSERT_NE(t->instantiate(world), nullptr) << name;
    check(world, "template " + name);
  }
  for (const fs::path& file : filesIn("scenes")) {
    const std::string name = nameOf(file, "scenes");
    engine::World world;
    engine::physics::PhysicsWorld physics(world);
    engine::navigation::NavSystem nav(world);
    engine::content::SceneManager scenes(world);
    ASSERT_NE(scenes.loadScene(name), nullptr) << name;
    check(world, "scene " + name);
  }
  EXPECT_GT(dissolvers, 0) << "no template or scene has a Dissolver";
}

// Writes a different value into every described field (references and curves stay as they are;
// lists and records are walked as the base walks them),
// so a copy that drops or resets a field shows in the comparison below.
class ChangeEveryField final : public engine::FieldWalker {
 public:
  void visit(std::string_view, bool& v) override { v = !v; }
  void visit(std::string_view, int32_t& v) override { v += 3; }
  void visit(std::string_view, uint32_t& v) override { v += 3; }
  void visit(std::string_view, int64_t& v) override { v += 3; }
  void visit(std::string_view, float& v) override { v += 0.25f; }
  void visit(std::string_view, double& v) override { v += 0.5; }
  void visit(std::string_view, std::string& v) override { v += "_copied"; }
  void visit(std::string_view, glm::vec2& v) override { v += glm::vec2(0.25f); }
  void visit(std::string_view, glm::vec3& v) override { v += glm::vec3(0.25f); }
  void visit(std::string_view, glm::vec4& v) override { v += glm::vec4(0.25f); }
  void visit(std::string_view, glm::quat& v) override { v = glm::quat(glm::vec3(0.5f, 0.25f, 0)); }
  void visit(std::string_view, engine::Color& v) override { v = {0.25f, 0.5f, 0.75f, 0.5f}; }
  void visit(std::string_view, engine::Curve&) override {}
  void visitEnum(std::string_view, int64_t& value, const engine::EnumInfo& info) override {
    for (size_t i = 0; i < info.values.size(); ++i)
      if (info.values[i].second == value) {
        value = info.values[(i + 1) % info.values.size()].second;
        return;
      }
  }
  void visitRef(std::string_view, engine::RefSlot) override {}
  void visitAsset(std::string_view, engine::AssetRefBase& ref, const char*) override { ref.name = "copied_asset"; }
  bool isReading() const override { return true; }
};

nlohmann::json describedFieldsOf(engine::Component& c) {
  nlohmann::json out = nlohmann::json::object();
  engine::content::JsonFieldWriter writer(out, [](engine::ObjectId) { return std::string(); });
  c.describeFields(writer);
  return out;
}

// Every registered component keeps every described field through a copy of its object (the way
// pools and spawners make their objects).
TEST_F(ContentCheck, ACopyKeepsEveryDescribedFieldOfEveryComponent) {
  int checked = 0;
  for (const engine::TypeInfo* type : engine::TypeRegistry::instance().all()) {
    if (!type->componentFactory) continue;
    engine::World world;
    engine::LogCapture quiet;  // changed names point at nothing; their loaders may say so
    engine::GameObject* original = world.createObject("original", nullptr, false);  // nothing runs
    engine::Component* c = original->addComponent(type->componentFactory());
    ChangeEveryField change;
    c->describeFields(change);
    const nlohmann::json before = describedFieldsOf(*c);
    engine::GameObject* copy = engine::content::instantiateCopy(world, original);
    ASSERT_NE(copy, nullptr) << type->name;
    engine::Component* copied = nullptr;
    for (engine::Component* k : copy->components())
      if (std::type_index(typeid(*k)) == type->type) copied = k;
    ASSERT_NE(copied, nullptr) << type->name << " is missing from the copy";
    EXPECT_EQ(describedFieldsOf(*copied), before) << type->name;
    ++checked;
  }
  EXPECT_GT(checked, 100) << "the game's component classes are registered";
}

}  // namespace
