/*
 * Drives the crafting screen with touches, as a state machine stepped once a frame by an
 * input-phase hook. A stage typically checks the state it needs, starts a gesture, names the next
 * stage and sets a wait. step() serves these in a fixed order: a gesture under way first, the wait
 * next, and only when both are over the next stage, so a wait is counted from the lift of the
 * finger. Failed and Done both end the run, and crafted_ holds the verdict read from the player's
 * records.
 */
#include "apps/common/craft_script.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "game/foundation/Core.h"
#include "game/progression/CraftItems_ofPlayer.h"
#include "game/progression/Inventory.h"
#include "game/progression/LootInfo.h"
#include "game/progression/PlayerAbils_Info.h"
#include "game/presentation/ui/Game_PageScroller.h"
#include "game/scenes/flow/PauseGame_inspectMonsters.h"
#include "game/scenes/flow/SceneKnight_Rig.h"
#include "game/screens/crafting/CraftingPage_UI.h"

namespace hw::app {

namespace {
constexpr int kFinger = 0, kSecondFinger = 1;
constexpr const char* kAbility = "Rapid Punch";
}  // namespace

// The order of the reagents counts: it sets the order of the drags, the place of each on the table
// and which drag midDragFrame() reports.
CraftScript::CraftScript(engine::World& world) : world_(world) {
  // Rapid Punch's recipe: one yellow gem, seven red ones and two white ones.
  reagents_ = {{113, 1}, {111, 7}, {114, 2}};
  hook_ = world_.addHook(engine::FramePhase::Input, engine::HookOrder::Game, [this](engine::World&) { step(); });
}

CraftScript::~CraftScript() { world_.removeHook(hook_); }

void CraftScript::fail(const std::string& why) {
  std::printf("craft run: %s (frame %ld)\n", why.c_str(), frame_);
  stage_ = Stage::Failed;
}

// Only presses the finger; step() plays the rest through gestureRunning(). Started at frame f with
// 2 moves, it moves at f+1 and f+2 and lifts at f+3. Equal ends make a tap.
void CraftScript::gesture(glm::vec2 from, glm::vec2 to, int moves) {
  from_ = from;
  to_ = to;
  moves_ = moves;
  moved_ = 0;
  world_.input().fingerDown(kFinger, from);
}

// True on the lift frame as well, so no stage runs until a later frame. moved_ is -1 when no
// gesture is under way; with zero moves the finger lifts at once and the division is never
// reached.
bool CraftScript::gestureRunning() {
  if (moved_ < 0) return false;
  engine::Input& in = world_.input();
  if (moved_ < moves_) {
    ++moved_;
    in.fingerMove(kFinger, from_ + (to_ - from_) * (static_cast<float>(moved_) / static_cast<float>(moves_)));
    return true;
  }
  in.fingerUp(kFinger, to_);
  moved_ = -1;
  return true;
}

void CraftScript::step() {
  ++frame_;
  if (finished()) return;
  if (gestureRunning()) return;
  if (wait_ > 0) {
    --wait_;
    return;
  }
  engine::Input& in = world_.input();
  const float w = static_cast<float>(world_.screenWidth), h = static_cast<float>(world_.screenHeight);
  CraftingPage_UI* page = CraftingPage_UI::instance();
  switch (stage_) {
    case Stage::Waiting: {
      if (frame_ > 600) return fail("the crafting page was never built");
      if (!page || !page->built() || frame_ < 20) return;
      Inventory* inv = Inventory::getInventory_ofLocalPlayer();
      if (!inv) return fail("no player records");
      for (const Reagent& r : reagents_) inv->_craftItems_ofPlayer().AddItem_orAppend_inNewSlot(static_cast<int32_t>(r.item), r.amount);
      // The list is changed through a reference into the record, so the change is flagged by hand
      // with markDirty(). std::erase does nothing when the ability is already absent.
      auto& unlocked = inv->_playerAbilities_info().record()._unlockedAbil_inGameNames;
      std::erase(unlocked, std::string(kAbility));
      inv->_playerAbilities_info().markDirty();
      std::printf("craft run: the records get the reagents of %s (1 x 113, 7 x 111, 2 x 114) and the ability is locked\n",
                  kAbility);
      stage_ = Stage::Begin;
      wait_ = 3;
      return;
    }
    case Stage::Begin:
      gesture({w * 0.5f, h * 0.5f}, {w * 0.5f, h * 0.5f}, 2);
      stage_ = Stage::Pause;
      // The tap lifts 3 frames after its press and 40 frames of waiting follow, so the pull starts
      // 44 frames after the press.
      wait_ = 40;
      return;
    case Stage::Pause: {
      SceneKnight_Rig* rig = SceneKnight_Rig::instance();
      PauseGame_inspectMonsters* tab = rig ? rig->pausePullout() : nullptr;
      if (!tab || !tab->_carrierTransf.get()) return fail("the scene has no pause tab");
      const glm::vec2 at = engine::ui::screenRectOf(*tab->_carrierTransf.get(), nullptr).center();
      gesture(at, at + glm::vec2(3 * SceneKnight_Rig::kPauseTab, 0), 10);
      stage_ = Stage::Swipe;
      wait_ = 10;
      return;
    }
    case Stage::Swipe: {
      // reagentStep_ serves here as the swipe's own counter, because gesture() drives one finger
      // only: 0 presses both, 1 to 12 move them, 13 lifts them, and 14 checks the page after the
      // wait.
      if (reagentStep_ == 0) {
        if (!Core::isPaused()) return fail("the pause tab did not pause the game");
        std::printf("craft run: paused at frame %ld\n", frame_);
        in.fingerDown(kFinger, {w * 0.3f, h * 0.45f});
        in.fingerDown(kSecondFinger, {w * 0.3f + 60, h * 0.45f});
        reagentStep_ = 1;
        return;
      }
      if (reagentStep_ <= 13) {
        // The last step gives 13 x 0.04 = 0.52 of the width, so the first finger travels from 0.30
        // to 0.82 of it.
        const float dx = w * 0.04f * static_cast<float>(reagentStep_);
        if (reagentStep_ == 13) {
          in.fingerUp(kFinger, {w * 0.3f + dx, h * 0.45f});
          in.fingerUp(kSecondFinger, {w * 0.3f + 60 + dx, h * 0.45f});
        } else {
          in.fingerMove(kFinger, {w * 0.3f + dx, h * 0.45f});
          in.fingerMove(kSecondFinger, {w * 0.3f + 60 + dx, h * 0.45f});
        }
        ++reagentStep_;
        if (reagentStep_ > 13) wait_ = 45;
        return;
      }
      Game_PageScroller* pages = Game_PageScroller::instance();
      if (!pages || pages->currPage() != pages->craftingPage()) return fail("the two-finger swipe did not reach the crafting page");
      std::printf("craft run: on the crafting page at frame %ld\n", frame_);
      stage_ = Stage::Reagents;
      // Back to 0, which the next stage reads as no token tapped yet.
      reagentStep_ = 0;
      return;
    }
    case Stage::Reagents: {
      if (reagent_ >= reagents_.size()) {
        std::printf("craft run: %zu tokens on the table, the results display shows %s\n",
                    page->craftTable()->itemsOnTable().size(), page->resultShown() ? "a result" : "nothing");
        stage_ = Stage::Craft;
        return;
      }
      const Reagent& r = reagents_[reagent_];
      CraftingTable_UI* table = page->craftTable();
      // The first pass finds the stack by its item; after the tap the highlighted token is
      // followed, so the amount is read from what is really selected.
      TokenId id = reagentStep_ == 0 ? page->slottedTokenOf(r.item) : table->highlighted();
      glm::vec2 at(0);
      if (id == kNoToken || !page->tokenCentre(id, at)) return fail("no token of item " + std::to_string(r.item) + " in the rows (" +
                                                                   std::to_string(table->numRows()) + " rows, token " + std::to_string(id) + ")");
      const CraftLootToken* t = table->token(id);
      // The first pass always taps, to select the stack; later ones tap again while
      // _toDrag_quantity differs from the amount, one tap every 5 frames.
      if (reagentStep_ == 0 || (table->highlighted() == id && t->_toDrag_quantity != r.amount)) {
        gesture(at, at, 1);  // a tap: selects the stack, then cycles the amount
        reagentStep_ = 1;
        wait_ = 2;
        return;
      }
      // The selection is the amount: drag it onto the table.
      const glm::vec2 target = page->tableCentre() + glm::vec2((static_cast<float>(reagent_) - 1) * 120, -60);
      // The targets lie 120 to the left of the table's centre, level with it and 120 to the right
      // for the three reagents, so the stacks are dropped side by side.
      gesture(at, target, 14);
      // The seventh of the 14 moves falls 7 frames after the press, when the token is half way.
      // This has to be set before reagent_ is raised.
      if (reagent_ == 1) midDragFrame_ = frame_ + 7;
      std::printf("craft run: dragging %d of item %u onto the table from frame %ld\n", r.amount, r.item, frame_);
      ++reagent_;
      reagentStep_ = 0;
      wait_ = 6;
      return;
    }
    case Stage::Craft: {
      const glm::vec2 at = page->craftButtonCentre();
      std::printf("craft run: the craft button reads \"%s\"; pressed at frame %ld\n", page->craftButtonLabel().c_str(), frame_);
      gesture(at, at, 2);
      stage_ = Stage::Settle;
      wait_ = 150;
      return;
    }
    case Stage::Settle: {
      Inventory* inv = Inventory::getInventory_ofLocalPlayer();
      const uint32_t token = Crafting::LootInfo::_lootItemEnum_toID().at(LIE::RapidPunch_AbilToken);
      const int32_t tokens = inv ? inv->_craftItems_ofPlayer().getQuickCount(static_cast<int32_t>(token)) : 0;
      // Needs both effects of the craft: the ability unlocked again and at least one token held.
      // Without an inventory it is false.
      crafted_ = inv && inv->_playerAbilities_info().isUnlocked(kAbility) && tokens > 0;
      std::printf("craft run: the craft button reads \"%s\"; %s tokens %d, %s %s (frame %ld)\n",
                  page->craftButtonLabel().c_str(), kAbility, tokens, kAbility, crafted_ ? "unlocked" : "still locked", frame_);
      // Done is reached whether or not the craft worked, so a caller must read crafted() as well
      // as finished().
      stage_ = Stage::Done;
      return;
    }
    default:
      return;
  }
}

}  // namespace hw::app
