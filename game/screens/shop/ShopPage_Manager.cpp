/*
 * Runs the shop page's shared state: the touch blocker, the gold counter's target and the popups.
 * A late step registered with Core reads the knight's saved gold and hands it to LateUpdate, which
 * applies the blocker lock and starts a roll when the gold differs from the last value seen.
 * ShowPopupPanel takes the blocker lock in the panel's name and waits for one touch;
 * onTouch_closePopup gives the lock back under the same name.
 */
#include "game/screens/shop/ShopPage_Manager.h"

#include "engine/core/world.h"
#include "game/foundation/Core.h"
#include "game/foundation/Extensions.h"
#include "game/foundation/touch/TouchHelper.h"
#include "game/progression/Inventory.h"
#include "game/progression/PlayerGameplay_Info.h"
#include "game/progression/PlayerKnight.h"
#include "game/scenes/flow/EndPanel_clips.h"

namespace hw::GameShopPage {

void ShopPage_Manager::Awake_callback() {
  // A second instance leaves here unregistered, and `_registered` then keeps its destruction from
  // unregistering a callback it never added.
  if (!Extensions::TrySet_SingletonInstance(this, _instance)) return;
  _lockAntiClick.reserve(8);
  _lockAutoUpdate.reserve(8);
  Core::register_forLateUpdate(Callback0(this, &ShopPage_Manager::lateStep));
  _registered = true;
}

void ShopPage_Manager::OnDestroy_callback() {
  if (_registered) Core::unregister_LateUpdate(Callback0(this, &ShopPage_Manager::lateStep));
  _registered = false;
  if (TouchHelper* th = TouchHelper::instance())
    th->rmv_onAnyTouchDownONCE(TouchInfoArg_FuncPtr(this, &ShopPage_Manager::onTouch_closePopup));
  if (_instance.get() == this) _instance = {};
}

std::optional<int32_t> ShopPage_Manager::savedGold_ofKnight() {
  if (!PlayerKnight::instance()) return std::nullopt;
  Inventory* inv = Inventory::getInventory_ofLocalPlayer();
  if (!inv) return std::nullopt;
  return inv->_playerGameplay_info()._goldFromDisk();
}

void ShopPage_Manager::LateUpdate(ShopPage_goldHUD_UI* counter, std::optional<int32_t> savedGold, float unscaledNow) {
  // The blocker is settled before the gold test below, so it follows its lock even when no saved
  // gold is available.
  _antiClickShown = _lockAntiClick.isLocked();
  if (engine::GameObject* blocker = _antiClick_behindPanels.get())
    if (blocker->activeSelf() != _antiClickShown) blocker->setActive(_antiClickShown);
  // `_prevNumGold` starts at the lowest 32-bit value, so a first saved gold of 0 still counts as a
  // change and reaches the counter.
  if (!savedGold || *savedGold == _prevNumGold) return;
  if (!_lockAutoUpdate.isLocked() && counter) counter->Roll_GoldText_To(*savedGold, kRollDuration, unscaledNow);
  // Remembered even while locked: if gold goes from 100 to 150 under the lock, the first unlocked
  // frame compares 150 with 150 and returns.
  _prevNumGold = *savedGold;
}

void ShopPage_Manager::lateStep() {
  LateUpdate(ShopPage_goldHUD_UI::instance(), savedGold_ofKnight(), static_cast<float>(world().clock().unscaledTime));
}

void ShopPage_Manager::ShowPopupPanel(AnimateEvenWhenPaused* panelAnim) {
  if (!panelAnim) return;
  _lockAntiClick.Lock(LockOwner(panelAnim));
  panelAnim->ToLastFrame_thenComplete(false);
  panelAnim->gameObject().setActive(true);
  end_panels::playClip(panelAnim, _showPanel_CLIP);
  _popupShown = engine::Handle<AnimateEvenWhenPaused>(panelAnim);
  // Subscribed now, told from the next refresh on: the touch that opened it cannot close it.
  if (TouchHelper* th = TouchHelper::instance())
    th->OnAnyTouchDown_ONCE(TouchInfoArg_FuncPtr(this, &ShopPage_Manager::onTouch_closePopup));
}

void ShopPage_Manager::onTouch_closePopup(const TouchInfoRef& /*touch*/) {
  AnimateEvenWhenPaused* panelAnim = _popupShown.get();
  // Cleared before the null test, so popupWaitsForTouch is false from this touch on, even if the
  // panel has been destroyed.
  _popupShown = {};
  if (!panelAnim) return;
  panelAnim->ToLastFrame_thenComplete(false);
  panelAnim->gameObject().setActive(true);
  const engine::Handle<engine::GameObject> go(&panelAnim->gameObject());
  end_panels::playClip(panelAnim, _hidePanel_CLIP, [go] {
    if (engine::GameObject* g = go.get()) g->setActive(false);
  });
  // The owner must be the animator that ShowPopupPanel locked with, or the blocker would stay up.
  _lockAntiClick.quit_the_lock(LockOwner(panelAnim));
}

void ShopPage_Manager::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "_antiClick_behindPanels", _antiClick_behindPanels);
  engine::field(v, "_cantBuyDuringTutor_panel_anim", _cantBuyDuringTutor_panel_anim);
  engine::field(v, "_NoInternetConnect_panel_anim", _NoInternetConnect_panel_anim);
}

}  // namespace hw::GameShopPage
