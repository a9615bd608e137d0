// Shop_SceneDifficultyCardUI: one card of the shop's difficulty restore, bound to a play scene.
// The card of a scene whose difficulty a lost run lowered is available: pressing and releasing it
// asks for a confirming tap, which must land inside the card's click region (anywhere else
// cancels, charging nothing). A confirmed purchase raises the scene's difficulty by one, takes the
// price of the difficulty it had and clears the scene's recently-decreased mark, all in one frame;
// for the scene being played it also banks the run's gold, marks the run stable and, at least
// 1.05 s of real time later, restarts the scene in place, unpaused, on the gameplay page.
//
// Prices by the scene's difficulty (0-based): 200, 300, 450, 600, 700 (700 for any other value).
// Affordability is taken from the saved gold each frame the shop or crafting page is current, again
// at the release of a press, and once more at the confirming tap: a card that no longer covers its
// price there cancels instead of charging, so the saved gold never goes below zero through a card.
// While unavailable, the card's picture is grey (GrayscaleUI_fader at 0.9 of full grey), except
// after a purchase for another scene than the one being played, when it stays in colour until the
// card is next initialised or the scene is won.
#pragma once

#include <cstdint>
#include <string>

#include "engine/animation/animation_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/camera.h"
#include "engine/core/fields.h"
#include "engine/core/sequence.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/presentation/anim/LegacyAnimator_EventReceiver.h"
#include "game/presentation/ui/GrayscaleUI_fader.h"
#include "game/screens/shop/Pressable_ShopOffer_UI.h"

namespace hw::GameShopPage {

class Shop_SceneDifficultyCardUI : public Pressable_ShopOffer_UI {
 public:
  static constexpr float kGreyLevel = 0.9f;
  static constexpr float kRestartGreyWait = 0.25f;   ///< real seconds before the picture greys
  static constexpr float kRestartAfterClip = 0.8f;   ///< real seconds after the bought clip
  static constexpr float kBoughtFade = 0.5f;

  engine::Handle<engine::Camera> _ui_cam;
  engine::Handle<engine::ui::RectTransform> _cardClickRegion;
  engine::Handle<engine::ui::Text> _cardName_text;
  engine::Handle<engine::ui::Text> _cardDifficulty_text;
  engine::Handle<engine::ui::Text> _cardPrice_text;
  engine::Handle<engine::ui::Text> _cardAvailability_text;
  engine::Color _canAffordColor{1, 0.85f, 0.4f, 1};
  engine::Color _cantAffordColor{0.85f, 0.25f, 0.2f, 1};
  engine::Handle<engine::ui::Image> _img;
  engine::Handle<GrayscaleUI_fader> _imgGrayFader;
  engine::AssetRef<engine::animation::AnimationClip> _AskConfirmBuy_CLIP, _buy_sucessful_CLIP, _buy_cancelled_CLIP;
  engine::Handle<LegacyAnimator_EventReceiver> _animEventReceiver;
  engine::Handle<engine::audio::AudioSource> _audioSrc;
  engine::AssetRef<engine::audio::AudioClip> _confirmed_sound;

  /// The price of a restore from difficulty `d` (0-based).
  static int32_t priceFor(int32_t d);

  void Init(const std::string& scene_inGameName);
  void OnSceneDifficul_decreased(const std::string& scene_inGameName);
  void OnSceneWon(const std::string& scene_inGameName);
  void MakeAvailable(float fadeDur);
  void MakeUnavailable(float fadeDur, bool do_fadeToGray);
  void UpdateDifficultyText();
  void ReInitPrice();
  void UnpressSelf(bool performAction) override;
  void OnAnimEvent_updateDifficultyText_UI();
  /// The affordability refresh (runs in the frames the shop or crafting page is current).
  void UpdateByCore();
  void StopRoutines_ifAny();

  const std::string& _scene_inGameName() const { return _sceneName; }
  bool isAvailable() const { return _isAvailable; }
  bool canAfford() const { return _canAfford; }
  int32_t price() const { return _price; }
  /// The card asks for the confirming tap.
  bool asksToConfirm() const { return _asking; }
  /// A purchase is under way (until its clip and, for the scene played, the restart are done).
  bool buying() const { return static_cast<bool>(_bought_crtn); }

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void Awake_callback() override;
  void OnDestroy_callback() override;

 private:
  static engine::Sequence AskToConfirmBuy_crtn(engine::Handle<Shop_SceneDifficultyCardUI> self);
  static engine::Sequence OnBought_crtn(engine::Handle<Shop_SceneDifficultyCardUI> self);
  void onConfirmTouch(const TouchInfoRef& touch);
  void refreshAffordability();
  void bindDifficultyEvent(bool bind);

  std::string _sceneName;
  bool _isAvailable = false;
  bool _canAfford = false;
  int32_t _price = 700;
  bool _buyAnim_complete = false;
  bool _confirmed = false, _cancelled = false;
  bool _asking = false;
  bool _eventBound = false;
  bool _registered = false;
  engine::SequenceHandle _ask_crtn, _bought_crtn;
};

}  // namespace hw::GameShopPage
