/*
 * Plays a fixed timetable of touches from a hook in the input phase and checks what the game made
 * of them. step() counts frames, turns the count into a time t since the start frame, and a switch
 * on t presses, checks or logs. A tap is begun by tap(), which leaves its point in tapAt_, and
 * ended by a later step() that finds the point there. The steps build on the page and record state
 * left by earlier ones, so the case numbers are an order as well as a schedule. The first failed
 * check ends the run through fail().
 */
#include "apps/common/cards_script.h"

#include <cstdio>

#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/serialization/save_file.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/foundation/Core.h"
#include "game/player/PlayerAbilActionButton.h"
#include "game/player/PlayerAbilActionButton_Manager.h"
#include "game/presentation/ui/Game_PageScroller.h"
#include "game/progression/Inventory.h"
#include "game/progression/LootInfo.h"
#include "game/progression/PlayerAbil_Savable.h"
#include "game/scenes/flow/PauseGame_inspectMonsters.h"
#include "game/scenes/flow/SceneKnight_Rig.h"
#include "game/screens/cards/AbilCardToken_Manager.h"
#include "game/screens/cards/AbilityCard_infoPanel.h"
#include "game/screens/cards/AbilsAndPerks_Ribbon.h"

namespace hw::demo {

namespace {

constexpr int kFinger = 8;
constexpr int kPullFrames = 10;
constexpr float kPullTravel = 3.0f * SceneKnight_Rig::kPauseTab;

// A null component, or one without a rectangle, gives (-1, -1). tap() takes a negative coordinate
// as not found, so lookups can be passed straight in and a missing widget ends the run with a
// message.
glm::vec2 centreOf(const engine::Component* c) {
  const auto* rt = c ? c->gameObject().getComponent<engine::ui::RectTransform>() : nullptr;
  return rt ? engine::ui::screenRectOf(*rt, nullptr).center() : glm::vec2(-1);
}

void say(long frame, const std::string& what) {
  engine::log::info("cards run: frame " + std::to_string(frame) + ": " + what);
}

}  // namespace

CardsScript::CardsScript(engine::World& world, long atFrame) : world_(world), atFrame_(atFrame) {
  // The hook captures this, so the object must stay at one address while the hook lives. The
  // destructor removes it through world_, so the world must outlive the script.
  hook_ = world_.addHook(engine::FramePhase::Input, engine::HookOrder::Game, [this](engine::World&) { step(); });
}

CardsScript::~CardsScript() { world_.removeHook(hook_); }

void CardsScript::fail(const std::string& why) {
  engine::log::error("cards run: " + why);
  // A failure also counts as finished, so a caller waiting on finished() stops. succeeded() stays
  // false, because perksShown_ is set only in the last step, which a failed run never reaches.
  failed_ = finished_ = true;
}

// Only presses: the point kept in tapAt_ makes the next step() lift the finger. The callers in
// step() ignore the result, since a false one has already ended the run through fail().
bool CardsScript::tap(const char* what, glm::vec2 at) {
  if (at.x < 0 || at.y < 0) {
    fail(std::string("no ") + what + " on the screen");
    return false;
  }
  tapAt_ = at;
  world_.input().fingerDown(kFinger, at);
  say(frame_, std::string("tap ") + what);
  return true;
}

void CardsScript::step() {
  ++frame_;
  if (failed_ || finished_) return;
  // frame_ is raised before this, so the first call is frame 1. With atFrame_ 100 the hundredth
  // call has t 0 and pulls the tab; earlier calls have a negative t and do nothing.
  const long t = frame_ - atFrame_;
  if (t < 0) return;
  engine::Input& in = world_.input();
  const float w = static_cast<float>(world_.screenWidth);
  const float h = static_cast<float>(world_.screenHeight);
  // Every tap is a finger down in one frame and up two frames later.
  if (tapAt_.x >= 0 && t > 0) {
    // The lift uses up its whole frame: the return skips the switch, so a case placed on the frame
    // after a tap would never run. The present ones leave at least six frames.
    in.fingerUp(kFinger, tapAt_);
    tapAt_ = glm::vec2(-1);
    return;
  }
  AbilCardToken_Manager* page = AbilCardToken_Manager::instance();
  switch (t) {
    case 0: {
      SceneKnight_Rig* rig = SceneKnight_Rig::instance();
      PauseGame_inspectMonsters* tab = rig ? rig->pausePullout() : nullptr;
      if (!tab) return fail("the scene has no pause tab");
      tabAt_ = centreOf(tab->_carrierTransf.get());
      in.fingerDown(kFinger, tabAt_);
      say(frame_, "pull the pause tab");
      return;
    }
    case kPullFrames + 1:
      in.fingerUp(kFinger, tabAt_ + glm::vec2(kPullTravel, 0));
      return;
    case 16:
      if (!Core::isPaused()) return fail("the game did not pause");
      in.fingerDown(0, {w * 0.6f, h * 0.5f});
      in.fingerDown(1, {w * 0.6f + 40, h * 0.5f});
      say(frame_, "two fingers swipe to the abilities page");
      return;
    case 29:
      in.fingerUp(0, {w * 0.1f, h * 0.5f});
      in.fingerUp(1, {w * 0.1f + 40, h * 0.5f});
      return;
    case 70: {
      Game_PageScroller* pages = Game_PageScroller::instance();
      if (!pages || pages->currPage() != pages->abilitiesPage()) return fail("the abilities page is not shown");
      if (!page || !page->built()) return fail("the ability card page is not built");
      say(frame_, "the ability card page is shown");
      tap("the Cold Reproach card", centreOf(page->tokenOf("Cold Reproach")));
      return;
    }
    case 76: {
      AbilCardToken_UI* t0 = page ? page->tokenOf("Cold Reproach") : nullptr;
      tap("its use button", centreOf(t0 ? t0->_use_button.get() : nullptr));
      return;
    }
    case 82:
      tap("the Denial Stomp card", centreOf(page ? page->tokenOf("Denial Stomp") : nullptr));
      return;
    case 90: {
      Inventory* inv = Inventory::getInventory_ofLocalPlayer();
      std::vector<std::optional<std::string>> names;
      if (inv) names = inv->_playerAbilities_info().get_equipped_inGameNames_copy();
      swapped_ = names.size() > 1 && names[1] == std::optional<std::string>("Cold Reproach");
      say(frame_, std::string("equipped slot 1 is now ") + (names.size() > 1 ? names[1].value_or("empty") : "missing"));
      // Passing here also proves that inv is not null, since names is filled only from it; the
      // token gift below relies on that.
      if (!swapped_) return fail("the swap did not reach the abilities record");
      // The action buttons read the slots again: slot 1 is the back of the first button.
      PlayerAbilActionButton_Manager* buttons = PlayerAbilActionButton_Manager::instance();
      const AbilityInfo* back = nullptr;
      if (buttons)
        for (const auto& h : buttons->_actionButtons)
          if (PlayerAbilActionButton* b = h.get();
              b && b->_actionButtonNumber == PlayerAbilActionButton::PlayerActionButton_number::zero)
            back = b->backAbil();
      char cooldown[32];
      std::snprintf(cooldown, sizeof cooldown, "%.1f", static_cast<double>(buttons ? buttons->globalCooldown_remain() : 0.0f));
      say(frame_, std::string("the first action button's back is ") + (back ? back->inGameName : "none") +
                      ", the global cooldown " + cooldown + " s");
      if (!back || back->inGameName != "Cold Reproach") return fail("the action buttons did not take the swap");
      // The stage's tokens, as a craft would have made them.
      const auto id = Crafting::LootInfo::_lootItemEnum_toID().at(LIE::RapidPunch_AbilToken);
      // The gift has to come before the info button at t 126 and the purchase at t 150, where the
      // first row is expected to offer its button.
      inv->_craftItems_ofPlayer().AddItem_orAppend_inNewSlot(static_cast<int32_t>(id), 4);
      say(frame_, "4 Rapid Punch tokens given to the craft items");
      return;
    }
    case 120:
      tap("the Rapid Punch card", centreOf(page ? page->tokenOf("Rapid Punch") : nullptr));
      return;
    case 126: {
      AbilCardToken_UI* rp = page ? page->tokenOf("Rapid Punch") : nullptr;
      tap("its info button", centreOf(rp ? rp->_info_button.get() : nullptr));
      return;
    }
    case 150: {
      AbilityCard_infoPanel* wnd = page ? page->_abil_infoPanel.get() : nullptr;
      if (!wnd || !wnd->isShowing()) return fail("the ability card window did not open");
      say(frame_, "the Rapid Punch window is open");
      Abil_UpgradeData_Displayer* row = wnd->_upgradePanels.empty() ? nullptr : wnd->_upgradePanels[0].get();
      if (!row || !row->buttonShown()) return fail("the first upgrade row offers no purchase");
      tap("the first stage's upgrade button", centreOf(row->_upgradeButton.get()));
      return;
    }
    case 160: {
      Inventory* inv = Inventory::getInventory_ofLocalPlayer();
      const AbilProgress_Data* p = inv ? inv->_playerAbilities_info().abilName_to_abilProgressData("Rapid Punch") : nullptr;
      // Stages count from 0, so 0 means that the first one was bought. A missing record prints -1
      // and fails.
      bought_ = p && p->_maxUnockedUpgrade_ix == 0;
      say(frame_, "Rapid Punch's bought stage is now " + std::to_string(p ? p->_maxUnockedUpgrade_ix : -1) + ", tokens left " +
                      std::to_string(inv ? inv->_craftItems_ofPlayer().playerAbil_numItemTokens("Rapid Punch") : -1));
      if (!bought_) return fail("the purchase did not reach the abilities record");
      return;
    }
    case 190: {
      // What the abilities file now holds, read back as a next start would read it.
      Inventory* inv = Inventory::getInventory_ofLocalPlayer();
      if (!inv) return fail("no inventory");
      PlayerAbil_Savable onDisk;
      const auto outcome = engine::serialization::loadSaveFile(
          inv->_playerAbilities_info().filePath(),
          [&](engine::serialization::ObjectReader& r) { onDisk = PlayerAbil_Savable::Deserialize(r); });
      // -2 stands for no entry under that name, so a missing record cannot pass for stage 0.
      int32_t stage = -2;
      for (const auto& [name, progress] : onDisk._abilProgress_data)
        if (name == "Rapid Punch") stage = progress._maxUnockedUpgrade_ix;
      const bool slotSaved = onDisk._equipped.size() > 1 && onDisk._equipped[1] == std::optional<std::string>("Cold Reproach");
      saved_ = outcome == engine::serialization::LoadOutcome::Loaded && stage == 0 && slotSaved;
      say(frame_, std::string("the saved abilities record ") + (saved_ ? "holds" : "lacks") +
                      " slot 1 Cold Reproach and Rapid Punch's stage 0");
      if (!saved_) return fail("the records on disk do not hold the swap and the purchase");
      return;
    }
    case 200: {
      AbilityCard_infoPanel* wnd = page ? page->_abil_infoPanel.get() : nullptr;
      tap("the window's close button", centreOf(wnd ? wnd->_closeWindow_button.get() : nullptr));
      return;
    }
    case 220: {
      AbilsAndPerks_Ribbon* ribbon = AbilsAndPerks_Ribbon::instance();
      tap("the ribbon's Perks button", centreOf(ribbon ? ribbon->_perkPage_button.get() : nullptr));
      return;
    }
    case 260: {
      AbilsAndPerks_Ribbon* ribbon = AbilsAndPerks_Ribbon::instance();
      // Asks for both the ribbon's own state and an active page object, so a switch that changed
      // only one of them does not pass.
      perksShown_ = ribbon && ribbon->currPage() == AbilsAndPerks_Ribbon::CurrPage::perks &&
                    ribbon->_perksPage_go && ribbon->_perksPage_go->activeInHierarchy();
      say(frame_, perksShown_ ? "the perk card page is shown; done" : "the perk card page did not show");
      // Set whatever the check found: a missing perk page ends the run without fail(), and
      // succeeded() tells the difference.
      finished_ = true;
      return;
    }
    default:
      break;
  }
  // Reached only on frames whose case did not return. At t 5 the finger is half of kPullTravel to
  // the right of tabAt_, at t 10 the whole of it.
  if (t > 0 && t <= kPullFrames) in.fingerMove(kFinger, tabAt_ + glm::vec2(kPullTravel * static_cast<float>(t) / kPullFrames, 0));
  // The bounds are strict because t 16 and t 29 press and lift the two fingers themselves.
  if (t > 16 && t < 29) {
    // With w 1000, dx at t 28 is -480, which puts the first finger at 120, just short of the lift
    // at 100.
    const float dx = -w * 0.04f * static_cast<float>(t - 16);
    in.fingerMove(0, {w * 0.6f + dx, h * 0.5f});
    in.fingerMove(1, {w * 0.6f + 40 + dx, h * 0.5f});
  }
}

}  // namespace hw::demo
