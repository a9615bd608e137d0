// Every clip and controller under content/animation loads cleanly with the game's types registered.
#include <gtest/gtest.h>

#include <filesystem>

#include "apps/common/register_game_types.h"
#include "engine/animation/animator_controller.h"
#include "engine/content/content_files.h"
#include "engine/core/content_paths.h"

namespace {

namespace fs = std::filesystem;

TEST(AnimationContent, EveryClipAndControllerLoads) {
  hw::registerGameTypes();
  int files = 0;
  for (const char* kind : {"clips", "controllers"}) {
    fs::path dir = engine::contentRoot() / "animation" / kind;
    if (!fs::is_directory(dir)) continue;
    for (auto& e : fs::directory_iterator(dir)) {
      if (e.path().extension() != ".json") continue;
      ++files;
      engine::content::ContentReport report;
      std::string name = e.path().stem().string();
      if (std::string(kind) == "clips") {
        auto j = engine::content::readContentFile(e.path(), engine::animation::AnimationClip::kContentKind, report);
        if (j) {
          EXPECT_TRUE(engine::animation::AnimationClip::fromJson(*j, name, e.path().string(), report));
        }
      } else {
        auto j =
            engine::content::readContentFile(e.path(), engine::animation::AnimatorController::kContentKind, report);
        if (j) {
          EXPECT_TRUE(engine::animation::AnimatorController::fromJson(*j, name, e.path().string(), report));
        }
        for (auto& [k, n] : report.assetRefs)
          EXPECT_TRUE(fs::exists(engine::contentRoot() / k / (n + ".json"))) << name << " names the clip " << n;
      }
      for (auto& i : report.issues) ADD_FAILURE() << i.line();
    }
  }
  EXPECT_GT(files, 0);
}

}  // namespace
