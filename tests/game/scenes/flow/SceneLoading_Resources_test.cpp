// The scene pictures: the map rebuilt from the stored lists, names without pictures, and the
// packaged asset's entries for the play scenes.
#include "game/scenes/flow/SceneLoading_Resources.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/content/content_report.h"
#include "engine/content/data_assets.h"
#include "engine/core/log.h"
#include "engine/render/texture.h"
#include "game/scenes/SwitchingScenes.h"
#include "game/scenes/flow/register_scene_flow.h"

namespace hw::SceneLoading {
namespace {

std::unique_ptr<SceneLoading_Resources> fromText(const std::string& fields) {
  registerSceneFlowTypes();
  engine::content::ContentReport report;
  auto asset = engine::DataAssets::fromText(
      SceneLoading_Resources::kAssetName,
      R"({"format": "hearthward.data", "version": 1, "type": "SceneLoading_Resources", "fields": )" + fields + "}",
      report);
  for (const auto& issue : report.issues) ADD_FAILURE() << issue.line();
  return std::unique_ptr<SceneLoading_Resources>(dynamic_cast<SceneLoading_Resources*>(asset.release()));
}

TEST(SceneLoading_Resources, PairsTheTwoListsByIndexAndTheFirstOfARepeatedNameCounts) {
  engine::LogCapture log;
  auto r = fromText(R"({"_L_sceneNames": ["Suspense Fields", "Immured Vault", "Suspense Fields", "Lost"],
      "_L_sceneInfos": [{"_sceneCard_sprite": "a_card", "_loadscreen_sprite": "a_load"},
                        {"_sceneCard_sprite": "b_card", "_loadscreen_sprite": "b_load"},
                        {"_sceneCard_sprite": "other", "_loadscreen_sprite": "other"}]})");
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(log.contains("4 scene names but 3 entries"));
  EXPECT_TRUE(log.contains("\"Suspense Fields\" is listed twice"));
  ASSERT_NE(r->sceneInfo("Suspense Fields"), nullptr);
  EXPECT_EQ(r->sceneInfo("Suspense Fields")->_sceneCard_sprite.name, "a_card");
  EXPECT_EQ(r->sceneInfo("Immured Vault")->_loadscreen_sprite.name, "b_load");
  EXPECT_EQ(r->sceneInfo("Lost"), nullptr) << "unpaired";

  r->OnBeforeSerialize();  // the stored lists become the map, in its order (by name)
  EXPECT_EQ(r->_L_sceneNames, (std::vector<std::string>{"Immured Vault", "Suspense Fields"}));
  ASSERT_EQ(r->_L_sceneInfos.size(), 2u);
  EXPECT_EQ(r->_L_sceneInfos[1]._sceneCard_sprite.name, "a_card");
}

// A name the asset lacks, or an entry naming no picture, gives no picture and says why.
TEST(SceneLoading_Resources, ANameWithoutAPictureGivesNoneAndALogLine) {
  auto r = fromText(R"({"_L_sceneNames": ["Mushroom Grove"],
      "_L_sceneInfos": [{"_sceneCard_sprite": "scenes/mushroom_grove_card"}]})");
  ASSERT_NE(r, nullptr);
  struct Case {
    const char* scene;
    bool card;
    const char* logged;
  };
  for (const Case& c : {Case{"Nowhere", true, "no pictures for the scene \"Nowhere\"; no card picture"},
                        Case{"Nowhere", false, "no pictures for the scene \"Nowhere\"; no load-screen picture"},
                        Case{"", true, "no pictures for the scene \"\""},
                        Case{"Mushroom Grove", false, "\"Mushroom Grove\" names no load-screen picture"}}) {
    engine::LogCapture log;
    auto sprite = c.card ? r->get_sceneCardSprite(c.scene) : r->get_loadscreenSprite(c.scene);
    EXPECT_EQ(sprite, nullptr) << c.scene;
    EXPECT_EQ(log.count(engine::LogLevel::Error), 1) << c.scene;
    EXPECT_TRUE(log.contains(c.logged)) << c.scene;
  }
  EXPECT_NE(r->get_sceneCardSprite("Mushroom Grove"), nullptr);
}

// Every play scene has both pictures in the packaged asset, read from real images (not the
// placeholder a missing file gives), the card smaller than the load screen; a picture is read once.
TEST(SceneLoading_Resources, ThePackagedAssetPicturesEveryPlayScene) {
  registerSceneFlowTypes();
  engine::LogCapture log;
  const SceneLoading_Resources* r = SceneLoading_Resources::instance();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(SceneLoading_Resources::instance(), r) << "kept after the first use";
  for (const std::string& scene : SwitchingScenes::scene_inGameNames) {
    auto card = r->get_sceneCardSprite(scene);
    auto load = r->get_loadscreenSprite(scene);
    ASSERT_TRUE(card && card->texture && load && load->texture) << scene;
    EXPECT_GE(card->texture->image.width, 200) << scene;
    EXPECT_GT(load->texture->image.width, card->texture->image.width) << scene;
    EXPECT_GT(load->texture->image.height, card->texture->image.height) << scene;
    EXPECT_EQ(r->get_sceneCardSprite(scene), card) << scene;
  }
  EXPECT_EQ(r->sceneNames().size(), SwitchingScenes::scene_inGameNames.size());
  EXPECT_EQ(log.count(engine::LogLevel::Error), 0);
}

}  // namespace
}  // namespace hw::SceneLoading
