/*
 * Drives the shop with touches as a state machine: a hook in the Input phase calls the frame
 * function, which runs the current stage. The stages go from waiting for the scene through
 * pausing, swiping to the shop page, opening a gem bag, buying, stepping through the reveal and
 * restoring a scene's difficulty. A stage counter restarts at each change and times the presses
 * and checks. A failed check or the requested stopping point jumps straight to the end.
 */
#include "apps/common/shop_script.h"

#include <cstdio>

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/foundation/Core.h"
#include "game/presentation/ui/Game_PageScroller.h"
#include "game/progression/CraftItems_ofPlayer.h"
#include "game/progression/Inventory.h"
#include "game/progression/LootInfo.h"
#include "game/progression/PlayerGameplay_Info.h"
#include "game/scenes/SceneDifficulty.h"
#include "game/scenes/SceneNeighbours.h"
#include "game/scenes/SwitchingScenes.h"
#include "game/scenes/flow/PauseGame_inspectMonsters.h"
#include "game/scenes/flow/SceneKnight_Rig.h"
#include "game/screens/shop/ShopBuyGems_Panel.h"
#include "game/screens/shop/ShopPage_goldHUD_UI.h"
#include "game/screens/shop/Shop_SceneDifficultyManager.h"

namespace hw::app {

namespace {

using namespace GameShopPage;

constexpr int kFinger = 9;
constexpr int kPullFrames = 10;
/// The scene whose card the script restores (not the scene played, so nothing restarts), unless
/// the script was asked for the scene played ("here").
const char* const kRestoreScene = "Mushroom Grove";

// Gives (-1, -1) when the object or its rectangle is missing.
glm::vec2 centreOf(const engine::GameObject* go) {
  const auto* rt = go ? go->getComponent<engine::ui::RectTransform>() : nullptr;
  return rt ? engine::ui::screenRectOf(*rt, nullptr).center() : glm::vec2(-1);
}
// Searches depth first, a parent before its children, so among objects with the same name the
// first in tree order wins.
engine::GameObject* findIn(engine::GameObject* go, const std::string& name) {
  if (!go) return nullptr;
  if (go->name() == name) return go;
  for (int i = 0; i < go->childCount(); ++i)
    if (engine::GameObject* f = findIn(go->child(i), name)) return f;
  return nullptr;
}
// Searching under the shop page only keeps an object of the same name elsewhere in the HUD from
// being pressed.
engine::GameObject* onShopPage(const std::string& name) {
  Game_PageScroller* s = Game_PageScroller::instance();
  return s && s->shopPage() ? findIn(&s->shopPage()->gameObject(), name) : nullptr;
}
// Reads the recorded gold, not the counter on the page, which may still be rolling. No inventory
// also gives 0.
int32_t savedGold() {
  Inventory* inv = Inventory::getInventory_ofLocalPlayer();
  return inv ? inv->_playerGameplay_info()._goldFromDisk() : 0;
}
// Each entry starts with a space, as in " 111:0 112:3", which is why the callers print "gems%s"
// without one.
std::string gems() {
  Inventory* inv = Inventory::getInventory_ofLocalPlayer();
  std::string out;
  for (int32_t id = 111; id <= 116; ++id)
    out += " " + std::to_string(id) + ":" + std::to_string(inv ? inv->_craftItems_ofPlayer().getQuickCount(id) : 0);
  return out;
}

}  // namespace

ShopScript::ShopScript(engine::World& world, std::string stopAt) : world_(world), stopAt_(std::move(stopAt)) {
  restoreScene_ = kRestoreScene;
  // The hook holds `this`, so the world must outlive the script and the destructor must remove the
  // hook.
  hook_ = world_.addHook(engine::FramePhase::Input, engine::HookOrder::Game, [this](engine::World&) { frame(); });
}

ShopScript::~ShopScript() { world_.removeHook(static_cast<int>(hook_)); }

// Returns void so that the stages can write `return fail(...)` and leave the frame at once.
void ShopScript::fail(const std::string& why) {
  std::printf("shop: %s; the script stops\n", why.c_str());
  ok_ = false;
  step_ = Step::Done;
}

// Leaves the ok flag alone, since stopping where asked is not a failure. On true the caller must
// return, or it would go on acting in a stage that has ended.
bool ShopScript::stopHere(const char* name) {
  if (stopAt_ != name) return false;
  std::printf("shop: stopped at \"%s\"\n", name);
  step_ = Step::Done;
  return true;
}

void ShopScript::tapAt(glm::vec2 p) {
  world_.input().fingerDown(kFinger, p);
  tapAt_ = p;
  // Counted down at the start of later frames: 3, 2, 1, then release, so the finger lifts on the
  // third frame after the press.
  tapFrames_ = 3;
}

void ShopScript::frame() {
  ++frame_;
  ++t_;
  engine::Input& in = world_.input();
  // Comes before the check for the end, so a tap still held when the script finishes is released
  // and no finger stays down.
  if (tapFrames_ > 0 && --tapFrames_ == 0) in.fingerUp(kFinger, tapAt_);
  if (step_ == Step::Done) return;
  Game_PageScroller* scroller = Game_PageScroller::instance();
  // The counter is raised before the switch, so a stage sees 1, not 0, on its first frame.
  const auto next = [this](Step s) {
    step_ = s;
    t_ = 0;
  };
  switch (step_) {
    case Step::Waiting: {
      SceneKnight_Rig* rig = SceneKnight_Rig::instance();
      // The page's parts may appear some frames after the start, so the stage polls for them, and
      // gives up after frame 600.
      if (frame_ < 30 || !rig || !rig->pausePullout() || !scroller || !ShopPage_goldHUD_UI::instance() ||
          !Shop_SceneDifficultyManager::instance() || Shop_SceneDifficultyManager::instance()->cards().empty()) {
        if (frame_ > 600) fail("the scene has no shop page, pause tab or scroller");
        return;
      }
      goldBefore_ = savedGold();
      std::printf("shop: gold record %d, gems%s\n", goldBefore_, gems().c_str());
      if (stopAt_ == "here") restoreScene_ = SceneNeighbours::currentScene();
      // A card is only on offer after a lost run, so one is made up when none is recorded. A scene
      // at difficulty 0 is raised first, because the loss needs a level to take away.
      if (!SceneLoading::SwitchingScenes::IsScene_recentlyDecreased(restoreScene_)) {
        // A lost run at difficulty 1, as the scene flow reports it: the scene's card becomes available.
        if (SceneDifficulty::scene_classicDifficul_0based(restoreScene_) < 1)
          SceneDifficulty::increment_classicDifficulty(restoreScene_, true);
        SceneLoading::SwitchingScenes::OnSceneLost(restoreScene_, restoreScene_);
        std::printf("shop: setup: a run lost in %s at difficulty 1 lowers it to %d\n", restoreScene_.c_str(),
                    SceneDifficulty::scene_classicDifficul_0based(restoreScene_));
      }
      in.fingerDown(kFinger, centreOf(&rig->pausePullout()->_carrierTransf->gameObject()));
      // Kept as the start of the drag. The tap countdown is not set, so the automatic release
      // cannot lift the finger halfway through the pull.
      tapAt_ = centreOf(&rig->pausePullout()->_carrierTransf->gameObject());
      next(Step::Pausing);
      return;
    }
    case Step::Pausing: {
      const glm::vec2 travel(3.0f * SceneKnight_Rig::kPauseTab, 0);
      if (t_ <= kPullFrames) {
        // Moves evenly over ten frames, so at frame 5 the finger is half of the travel along.
        in.fingerMove(kFinger, tapAt_ + travel * (static_cast<float>(t_) / kPullFrames));
      } else if (t_ == kPullFrames + 1) {
        in.fingerUp(kFinger, tapAt_ + travel);
      } else if (t_ > kPullFrames + 30) {
        // Checked about 30 frames after the release, which gives the tab time to settle and pause
        // the game.
        if (!Core::isPaused()) return fail("the pause tab did not pause the game");
        std::printf("shop: paused by the pause tab\n");
        next(Step::Swiping);
      }
      return;
    }
    case Step::Swiping: {
      const float w = static_cast<float>(world_.screenWidth);
      // Both fingers keep 50 units apart and share the same shift, starting at 30 % of the screen
      // width.
      const auto at = [w](int finger, float dx) { return glm::vec2(w * 0.3f + 50.0f * finger + dx, 230.0f); };
      if (t_ == 1) {
        if (scroller->currPage() == scroller->shopPage()) {
          std::printf("shop: the shop page is shown after %d two-finger swipes\n", swipes_);
          next(Step::OnShop);
          return;
        }
        // Tested after the check for arrival, so a fourth swipe that reaches the page still
        // counts.
        if (swipes_ >= 4) return fail("four swipes did not reach the shop page");
        for (int f = 0; f < 2; ++f) in.fingerDown(f, at(f, 0));
      } else if (t_ >= 3 && t_ <= 12) {
        // Shifts by 5 % of the width a frame: 0.05 at frame 3 up to 0.5 at frame 12, which is
        // where the fingers are then lifted.
        for (int f = 0; f < 2; ++f) in.fingerMove(f, at(f, w * 0.05f * static_cast<float>(t_ - 2)));
      } else if (t_ == 13) {
        for (int f = 0; f < 2; ++f) in.fingerUp(f, at(f, w * 0.5f));
        ++swipes_;
      } else if (t_ > 50) {
        // Makes the next frame number 1 again, so the page is checked and, if needed, another
        // swipe begins once the scroller has had time to settle.
        t_ = 0;
      }
      return;
    }
    case Step::OnShop: {
      if (t_ == 50) {
        std::printf("shop: the counter shows %s\n", ShopPage_goldHUD_UI::instance()->text().c_str());
        if (stopHere("page")) return;
        engine::GameObject* bag = onShopPage("Small Pack");
        if (!bag) return fail("the page has no small bag");
        tapAt(centreOf(bag));
      } else if (t_ > 60) {
        // The tap at frame 50 is released at 53, so by frame 61 the panel has had several frames
        // to open.
        ShopBuyGems_Panel* panel = ShopBuyGems_Panel::instance();
        if (!panel || !panel->isShown()) return fail("the small bag's press opened no panel");
        std::printf("shop: the panel says \"%s\", price %d, %d gem kinds, %s\n",
                    std::string(panel->_headerText->text()).c_str(), panel->_price, panel->_numGemTypes,
                    panel->_canAfford ? "affordable" : "not affordable");
        next(Step::BagPanel);
      }
      return;
    }
    case Step::BagPanel: {
      ShopBuyGems_Panel* panel = ShopBuyGems_Panel::instance();
      if (t_ == 40) {
        if (stopHere("panel")) return;
        tapAt(centreOf(onShopPage("Buy Button")));
      } else if (t_ > 44 && t_ <= 74 && (t_ - 45) % 10 == 0) {
        // The outer condition holds at frames 45, 55 and 65. The purchase is checked on the first,
        // two frames after the buy tap is released, and the counter is printed on all three to
        // show it rolling.
        if (t_ == 45) {
          if (!panel->isRevealing()) return fail("the buy button bought nothing (gold " + std::to_string(savedGold()) + ")");
          std::printf("shop: bought: gold record %d -> %d, gems%s\n", goldBefore_, savedGold(), gems().c_str());
        }
        std::printf("shop: the counter rolls: %s\n", ShopPage_goldHUD_UI::instance()->text().c_str());
      } else if (t_ > 74) {
        next(Step::Revealing);
      }
      return;
    }
    case Step::Revealing: {
      ShopBuyGems_Panel* panel = ShopBuyGems_Panel::instance();
      if (panel->isRevealing()) {
        // Waits until the previous tap is released and 20 frames have passed, so one touch cannot
        // skip two gems.
        if (panel->revealWaitsForTouch() && tapFrames_ == 0 && t_ > 20) {
          const size_t i = static_cast<size_t>(gemsShown_);
          // More touches may be asked for than there are kinds; the extra ones are tapped through
          // without a line.
          if (i < panel->boughtKinds().size()) {
            const uint32_t id = Crafting::LootInfo::_lootItemEnum_toID().at(panel->boughtKinds()[i]);
            std::printf("shop: gem %d shown: %s x%d (id %u)\n", gemsShown_ + 1,
                        std::string(panel->_gemNameTxt->text()).c_str(), panel->boughtAmounts()[i], id);
          }
          // The count goes up before the stop is tested, and the stop is considered for the first
          // gem only.
          if (++gemsShown_ == 1 && stopHere("reveal")) return;
          tapAt({20, 20});
          // Restarting the counter makes the 600-frame limit below apply to each gem, not to the
          // whole reveal.
          t_ = 0;
        }
        if (t_ > 600) fail("the reveal did not go on");
        return;
      }
      // The 40 frames count from the last tap, since the counter is not restarted when the reveal
      // ends.
      if (t_ < 40) return;  // the panel's hide clip
      std::printf("shop: the reveal ended after %d gems; the panel is %s; the counter shows %s\n", gemsShown_,
                  panel->isShown() ? "open" : "closed", ShopPage_goldHUD_UI::instance()->text().c_str());
      next(Step::Restoring);
      return;
    }
    case Step::Restoring: {
      Shop_SceneDifficultyCardUI* card = Shop_SceneDifficultyManager::instance()->cardOf(restoreScene_);
      if (!card) return fail("no restore card for " + restoreScene_);
      if (t_ == 1) {
        // Kept so the final line can show the level before and after.
        restoreDifficulty_ = SceneDifficulty::scene_classicDifficul_0based(restoreScene_);
        std::printf("shop: %s card: %s, price %d, shown level %s\n", restoreScene_.c_str(),
                    card->isAvailable() ? "available" : "unavailable", card->price(),
                    std::string(card->_cardDifficulty_text->text()).c_str());
        tapAt(centreOf(&card->gameObject()));
      } else if (t_ == 20) {
        if (!card->asksToConfirm()) return fail("the card did not ask for the confirming tap");
        std::printf("shop: the card asks for a second tap\n");
        if (stopHere("restore")) return;
        // Read again because the bag has already changed the gold; the final line then shows only
        // what the restore took.
        goldBefore_ = savedGold();
        tapAt(centreOf(&card->gameObject()));
      } else if (t_ == 120) {
        std::printf("shop: restored: %s difficulty %d -> %d (shown level %s), gold record %d -> %d, card %s\n",
                    restoreScene_.c_str(), restoreDifficulty_,
                    SceneDifficulty::scene_classicDifficul_0based(restoreScene_),
                    std::string(card->_cardDifficulty_text->text()).c_str(), goldBefore_, savedGold(),
                    card->isAvailable() ? "available" : "unavailable");
        // For the scene being played the stage goes on, as the restart still has to be watched.
        if (stopAt_ != "here") step_ = Step::Done;
      } else if (t_ > 120 && stopAt_ == "here") {
        // The scene played restarts in place, unpaused, on the gameplay page.
        if (!card->buying() && !Core::isPaused() && scroller->currPage() == scroller->mainGameplayPage() &&
            scroller->reachedDestination()) {
          // Counts from the confirming tap at frame 20, taking 60 frames as a second: frame 200
          // gives 3.00 s. The check starts at frame 121, so the smallest time it can print is 1.68
          // s.
          std::printf("shop: the scene restarted in place %.2f s after the confirming tap, unpaused, on the gameplay page\n",
                      static_cast<double>(t_ - 20) / 60.0);
          step_ = Step::Done;
        } else if (t_ > 600) {
          fail("the scene played was not restarted on the gameplay page");
        }
      }
      return;
    }
    case Step::Done: return;
  }
}

}  // namespace hw::app
