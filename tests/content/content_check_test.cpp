// The content check: every template, scene and data asset under content/ loads without an
// unknown type, unknown field, wrong kind or dangling reference, and every asset it names exists.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "apps/common/register_game_types.h"
#include "engine/content/content_files.h"
#include "engine/content/data_assets.h"
#include "engine/content/object_tree.h"
#include "engine/core/content_paths.h"
#include "engine/content/scene_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_graph_builder.h"
#include "engine/navigation/nav_system.h"
#include "engine/physics/physics_world.h"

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
    std::error_code ec;
    if (!found && fs::is_directory(dir, ec))
      for (auto& e : fs::directory_iterator(dir))
        if (e.path().stem() == fs::path(name).filename() && e.is_regular_file()) found = true;
    EXPECT_TRUE(found) << file << ": names the " << kind << " asset \"" << name << "\", which does not exist";
  }
}

void expectClean(const ContentReport& report, const std::string& what) {
  for (const auto& issue : report.issues) ADD_FAILURE() << what << ": " << issue.line();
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
    auto j = engine::content::readContentFile(file, "hearthward.template", 1, report);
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

TEST_F(ContentCheck, EverySceneBuilds) {
  ASSERT_FALSE(filesIn("scenes").empty()) << "no scenes under " << engine::contentRoot();
  for (const fs::path& file : filesIn("scenes")) {
    engine::World world;
    ContentReport report;
    const std::string name = nameOf(file, "scenes");
    auto j = engine::content::readContentFile(file, "hearthward.scene", 1, report);
    if (j) {
      engine::content::BuildOptions o;
      o.holdActivation = true;
      static const nlohmann::json none = nlohmann::json::array();
      auto objects = j->find("objects");
      engine::content::buildObjects(world, objects == j->end() ? none : *objects, "scenes/" + name + ".json", o, report);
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

}  // namespace
