#include "game/progression/LootItem_Resources.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/content/content_report.h"
#include "engine/content/data_assets.h"
#include "engine/core/content_paths.h"
#include "engine/core/log.h"
#include "game/progression/LootInfo.h"
#include "game/progression/register_progression.h"

namespace hw {
namespace {

std::unique_ptr<LootItem_Resources> fromText(const std::string& fields) {
  registerProgressionTypes();
  engine::content::ContentReport report;
  auto asset = engine::DataAssets::fromText(
      "LootItem_Resources",
      R"({"format": "hearthward.data", "version": 1, "type": "LootItem_Resources", "fields": )" + fields + "}", report);
  for (const auto& issue : report.issues) ADD_FAILURE() << issue.line();
  return std::unique_ptr<LootItem_Resources>(dynamic_cast<LootItem_Resources*>(asset.release()));
}

TEST(LootItem_Resources, PairsTheTwoListsByIndexAndTheFirstOfARepeatedIdCounts) {
  engine::LogCapture log;
  auto r = fromText(R"({"_itemId_List": [7, 111, 7, 5],
      "_resource_List": [{"_sprite": "loot/7"}, {"_sprite": "loot/111"}, {"_sprite": "loot/other"}]})");
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(log.contains("4 ids but 3 entries"));
  EXPECT_TRUE(log.contains("storage id 7 is listed twice"));
  ASSERT_NE(r->itemId_toResource(7), nullptr);
  EXPECT_EQ(r->itemId_toResource(7)->_sprite.name, "loot/7");
  EXPECT_EQ(r->itemId_toResource(111)->_sprite.name, "loot/111");
  EXPECT_EQ(r->itemId_toResource(5), nullptr) << "unpaired";
  EXPECT_EQ(r->itemId_toResource(0), nullptr);

  r->OnBeforeSerialize();  // the stored lists become the map, in stored order
  EXPECT_EQ(r->_itemId_List, (std::vector<uint32_t>{7, 111}));
  ASSERT_EQ(r->_resource_List.size(), 2u);
  EXPECT_EQ(r->_resource_List[0]._sprite.name, "loot/7");
}

// Every item the game hands out needs a picture: each catalogue row but the empty and
// placeholder items has an entry with a sprite whose image exists, and pick and drop sounds.
TEST(LootItem_Resources, ThePackagedAssetHasAPictureAndSoundsForEveryCatalogueItem) {
  registerProgressionTypes();
  const LootItem_Resources* r = LootItem_Resources::instance();
  ASSERT_NE(r, nullptr);
  for (const auto& [id, row] : Crafting::LootInfo::_id_to_lootItemInfo()) {
    if (row.lootItemEnum() == LIE::NOTHING || row.lootItemEnum() == LIE::SLOT_AVAILABLE) continue;
    const LootItem_resource* e = r->itemId_toResource(id);
    ASSERT_NE(e, nullptr) << "storage id " << id;
    EXPECT_TRUE(std::filesystem::exists(engine::contentRoot() / "images" / (e->_sprite.name + ".png"))) << id;
    EXPECT_FALSE(e->_pickSounds.empty()) << id;
    EXPECT_FALSE(e->_dropSounds.empty()) << id;
  }
  EXPECT_EQ(r->itemIds().size(), 104u);
}

}  // namespace
}  // namespace hw
