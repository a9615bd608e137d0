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
#include "engine/core/world.h"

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

}  // namespace
