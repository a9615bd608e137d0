// Scene names resolve only inside the content's scene folder. Regressions: "../scenes/Demo Field"
// loaded the scene from outside the name rules, "/etc/passwd" opened /etc/passwd.json, an empty
// name was taken.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/content/scene_manager.h"
#include "engine/core/content_paths.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace {

namespace fs = std::filesystem;

fs::path contentDir() {
  static const fs::path dir = [] {
    // The content folder of this test process (the other suite of the binary may have set it).
    if (!std::getenv("HW_CONTENT_DIR"))
      ::setenv("HW_CONTENT_DIR", (fs::temp_directory_path() / ("hw-scene-names-" + std::to_string(::getpid()))).c_str(), 1);
    const fs::path d = engine::contentRoot();
    fs::create_directories(d / "scenes");
    fs::create_directories(d / "outside");
    const char* scene = R"({"format": "hearthward.scene", "version": 1, "objects": [{"name": "x"}]})";
    std::ofstream(d / "scenes" / "Field.json") << scene;
    std::ofstream(d / "outside" / "Secret.json") << scene;  // a scene file outside the scene folder
    return d;
  }();
  return dir;
}

struct NameCase {
  std::string name;
  const char* line;  ///< expected in the refusal; null: the name is taken
};

TEST(SceneNames, OnlyNamesOfFilesInTheSceneFolderLoadAndOthersAreRefusedWithOneLine) {
  const fs::path dir = contentDir();
  const NameCase cases[] = {
      {"Field", nullptr},
      {"Field.json", nullptr},  // a name, not a path: looks for "Field.json.json", which is missing
      {"../outside/Secret", "a scene name holds no path"},
      {"../scenes/Field", "a scene name holds no path"},
      {(dir / "outside" / "Secret").string(), "a scene name holds no path"},
      {"/etc/passwd", "loading scene \"/etc/passwd\" refused: a scene name holds no path"},
      {"sub\\Field", "a scene name holds no path"},
      {"", "loading scene \"\" refused: the name is empty"},
      {"..", "refused: \".\" and \"..\" are folders"},
      {".", "are folders"},
      {"Fie\nld", "loading scene \"Fie\\x0ald\" refused: the name holds a control character"},
      {std::string("Fi\x7f" "eld"), "control character"},
      {std::string(300, 'a'), "longer than 200 bytes"},
  };
  for (const NameCase& c : cases) {
    engine::World world;
    engine::content::SceneManager scenes(world);
    engine::LogCapture log;
    engine::Scene* loaded = scenes.loadScene(c.name);
    const bool valid = engine::content::SceneManager::sceneNameProblem(c.name).empty();
    std::string all;
    for (const auto& l : log.lines()) all += l.text + "\n";
    if (!c.line) {
      EXPECT_TRUE(valid) << c.name;
      if (c.name == "Field") {
        EXPECT_NE(loaded, nullptr) << all;
      }
      continue;
    }
    EXPECT_FALSE(valid) << c.name;
    EXPECT_EQ(loaded, nullptr) << c.name;
    EXPECT_FALSE(engine::content::SceneManager::sceneExists(c.name)) << c.name;
    EXPECT_EQ(log.count("refused"), 1) << all;
    EXPECT_TRUE(log.contains(c.line)) << all;
  }
}

TEST(SceneNames, AnAsynchronousLoadOfABadNameFailsWithTheSameLine) {
  contentDir();
  engine::World world;
  engine::content::SceneManager scenes(world);
  engine::LogCapture log;
  auto load = scenes.loadSceneAsync("../scenes/Field");
  world.step(1.0 / 60);
  EXPECT_TRUE(load->failed());
  EXPECT_TRUE(log.contains("loading scene \"../scenes/Field\" refused: a scene name holds no path"));
}

}  // namespace
