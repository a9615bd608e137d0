// ShopPage_Manager: the shop page's hub (single instance). Each late phase it shows the touch
// blocker exactly while a shop panel holds the blocker lock, and rolls the gold counter to the
// saved gold when that changed (unless the counter's lock is held: a change seen while locked is
// never rolled later). A frame without a knight changes nothing. Its popups (nothing can be bought
// during the tutorial; no internet connection) show until the next new touch anywhere: the
// blocker goes at that touch, while the hide clip still plays.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>

#include "engine/animation/animation_clip.h"
#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "game/foundation/Monobehoover.h"
#include "game/foundation/PermissionsLock.h"
#include "game/foundation/touch/TouchInfo.h"
#include "game/presentation/anim/AnimateEvenWhenPaused.h"
#include "game/screens/shop/ShopPage_goldHUD_UI.h"

namespace hw::GameShopPage {

class ShopPage_Manager : public Monobehoover {
 public:
  static constexpr float kRollDuration = 0.7f;

  engine::Handle<engine::GameObject> _antiClick_behindPanels;
  engine::Handle<AnimateEvenWhenPaused> _cantBuyDuringTutor_panel_anim;
  engine::Handle<AnimateEvenWhenPaused> _NoInternetConnect_panel_anim;
  engine::animation::AnimationClipPtr _showPanel_CLIP, _hidePanel_CLIP;

  static ShopPage_Manager* instance() { return _instance.get(); }
  static void ResetInstance_forTests() { _instance = {}; }

  PermissionsMultiLock& lock_antiClick_behindPanels() { return _lockAntiClick; }
  PermissionsMultiLock& lock_autoUpdateGoldNum_text() { return _lockAutoUpdate; }

  /// The late-phase refresh rule. `savedGold` is none in a frame without a knight (nothing
  /// changes then); `counter` may be null (the number is remembered all the same).
  void LateUpdate(ShopPage_goldHUD_UI* counter, std::optional<int32_t> savedGold, float unscaledNow);

  void ShowPopupPanel(AnimateEvenWhenPaused* panelAnim);
  void Show_cantBuyDuringTutorial_Panel() { ShowPopupPanel(_cantBuyDuringTutor_panel_anim.get()); }
  void Show_NoInternet_panel() { ShowPopupPanel(_NoInternetConnect_panel_anim.get()); }
  /// A popup shown and not yet closed by a touch.
  bool popupWaitsForTouch() const { return static_cast<bool>(_popupShown); }

  bool antiClickShown() const { return _antiClickShown; }
  int32_t prevNumGold() const { return _prevNumGold; }

  /// The local knight's saved gold, none without a knight or its records.
  static std::optional<int32_t> savedGold_ofKnight();

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void Awake_callback() override;
  void OnDestroy_callback() override;

 private:
  void lateStep();
  void onTouch_closePopup(const TouchInfoRef& touch);

  static inline engine::Handle<ShopPage_Manager> _instance;
  PermissionsMultiLock _lockAntiClick, _lockAutoUpdate;
  int32_t _prevNumGold = std::numeric_limits<int32_t>::min();
  bool _antiClickShown = false;
  bool _registered = false;
  engine::Handle<AnimateEvenWhenPaused> _popupShown;
};

}  // namespace hw::GameShopPage
