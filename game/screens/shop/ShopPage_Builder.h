// ShopPage_Builder (ours): builds the shop page in code under a page rectangle laid out for a
// 1280 x 720 reference: the title and the rolling gold counter, the three gem bags, the row of
// difficulty restore cards (one per play scene, built by Shop_SceneDifficultyManager from its
// template), the touch blocker, the gem panel with its reveal, and the two popups. Clips are the
// content clips "shop_*", pictures content/images/shop (tools/make_shop_pictures.py), sounds the
// synthesised "shop_*" clips and their sets.
//
// As a component of the shop page's content (content/templates/"Shop Page.json", which the scene
// rig puts on the main scroller's shop page) it waits, frame by frame, until the main scroller, the
// knight and its inventory exist, then builds once under its own object (never on missing data).
// The page places no buff card: no buff exists for one to grant (see buildBuffCardsRow).
#pragma once

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/foundation/Monobehoover.h"

namespace hw::GameShopPage {

class Buff_ShopCard;
class ShopPage_Manager;
struct BuffShopCard_initData;

/// Builds the whole page under `page` (a rectangle); returns the page's manager.
ShopPage_Manager* buildShopPage(engine::World& w, engine::GameObject* page);
/// Reads the pictures the page names in code into the shared sprites (a step of the load's
/// warm-up: the page is built in the scene's first frames).
void loadPictures();

/// A row of buff cards under `parent`, one per record (the cards' own cost is the record's cost).
std::vector<Buff_ShopCard*> buildBuffCardsRow(engine::World& w, engine::GameObject* parent,
                                              const std::vector<BuffShopCard_initData>& cards);

class ShopPage_Builder : public Monobehoover {
 public:
  bool built() const { return _built; }

 protected:
  void Update_callback() override;

 private:
  bool _built = false;
};

}  // namespace hw::GameShopPage
